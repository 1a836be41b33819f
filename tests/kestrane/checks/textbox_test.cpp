/*
 * Checks the text box's archive record, its drawing and its mouse geometry. Small builders put
 * together expected records byte by byte, and the tests compare them with what Serialize writes or
 * feed them back to it, including older, newer and damaged records. Drawing tests paint onto a
 * white image and probe single pixels. Corners are stored as fractions of the drawing area, so
 * each geometry test picks an area size that turns them into easily checked pixels.
 */
#include "kestrane/dialogs/textbox.h"

#include "support/recordbytes.h"
#include "ulvo/serializelogfont.h"

#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace RecordBytes;

// The parameter type fixes the field at four bytes, whatever integer type the caller passes.
QByteArray Int32(qint32 value) {
    return LittleEndian(value);
}

// The base library's font record: version 1, five numbers, eight bytes, the face.
QByteArray LogFontRecord(qint32 height, qint32 weight, int italic, const QString& face) {
    // The three zeros after the height are width, escapement and orientation. Of the eight single
    // bytes only the italic one varies; the rest are underline, strikeout, character set, output
    // precision, clipping, quality, and pitch with family.
    return Byte(1) + Int32(height) + Int32(0) + Int32(0) + Int32(0) + Int32(weight) + Byte(italic) +
           Byte(0) + Byte(0) + Byte(0) + Byte(3) + Byte(2) + Byte(1) + Byte(0x12) + String(face);
}

QByteArray Vector2DRecord(double x, double y) {
    return Byte(1) + Double(x) + Double(y);
}

// A record up to the alternative fill, for the version and colours given.
QByteArray Head(int version, const QString& label, int visible) {
    // Colours are COLORREF values with red in the lowest byte, so the default blue text RGB(0, 0,
    // 255) is written as 0x00FF0000. After the two colours come the fill switch, frame colour,
    // frame switch and margin. The alternative fill is left to the caller because version 0 lacks
    // it.
    return Byte(version) + String(label) + Byte(visible) + Dword(0x00FF0000) + Dword(0x00D7D7D7) +
           Byte(1) + Dword(0) + Byte(0) + Float(0.005f);
}

QByteArray Tail(const QStringList& lines) {
    // The order is font, top-left corner, bottom-right corner, then a 16-bit line count ahead of
    // the strings.
    QByteArray bytes = LogFontRecord(-16, 700, 255, QStringLiteral("Book Antiqua")) +
                       Vector2DRecord(0.01, 0.01) + Vector2DRecord(0.25, 0.25) +
                       Word(quint16(lines.size()));
    for (const QString& line : lines)
        bytes += String(line);
    return bytes;
}

QImage Canvas(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// COLORREF and QRgb hold red and blue at opposite ends, so a colour has to be converted before it
// is compared with image.pixel().
QRgb Rgb(COLORREF colour) {
    return ColorFromRef(colour).rgb();
}

TEST(TextBox, DefaultsAreTheDocumentedOnes) {
    const TextBox box;
    EXPECT_TRUE(box.label.isEmpty());
    EXPECT_EQ(box.visible, 1);
    EXPECT_EQ(box.useAltFill, 0);
    EXPECT_EQ(box.altFillColour, RGB(255, 0, 0));
    EXPECT_EQ(box.textColour, RGB(0, 0, 255));
    EXPECT_EQ(box.fillColour, RGB(215, 215, 215));
    EXPECT_EQ(box.fill, 1);
    EXPECT_EQ(box.frameColour, RGB(0, 0, 0));
    EXPECT_EQ(box.frame, 0);
    EXPECT_FLOAT_EQ(box.margin, 0.005f);
    EXPECT_TRUE(box.lines.isEmpty());
    EXPECT_EQ(box.topLeft, Vector2D(0.01, 0.01));
    EXPECT_EQ(box.bottomRight, Vector2D(0.25, 0.25));
    EXPECT_EQ(box.font.lfHeight, -16);
    EXPECT_EQ(box.font.lfWeight, 700);
    // The italic field is a byte, not a bool, and its default is 255. Turning it into 1 would
    // change the stored record.
    EXPECT_EQ(box.font.lfItalic, 255);
    EXPECT_EQ(box.font.lfPitchAndFamily, 0x12);
    EXPECT_EQ(box.font.lfFaceName, QStringLiteral("Book Antiqua"));
    EXPECT_STREQ(box.GetRuntimeClass()->m_lpszClassName, "TextBox");
    // CreateObject makes the object through its runtime class and hands it to the caller, hence
    // the unique_ptr.
    const std::unique_ptr<CObject> created(RUNTIME_CLASS(TextBox)->CreateObject());
    EXPECT_TRUE(created->IsKindOf(RUNTIME_CLASS(TextBox)));
}

TEST(TextBox, SetLinesGivesCountBlankLines) {
    TextBox box;
    box.lines = {QStringLiteral("old")};
    box.SetLines(3);
    // A blank line is one space, not an empty string, and the old content is gone. A negative
    // count acts like zero.
    EXPECT_EQ(box.lines, QStringList({" ", " ", " "}));
    box.SetLines(0);
    EXPECT_TRUE(box.lines.isEmpty());
    box.SetLines(-2);
    EXPECT_TRUE(box.lines.isEmpty());
}

TEST(TextBox, DefaultRecordIsByteExact) {
    TextBox box;
    const QByteArray expected =
        Head(1, QString(), 1) + Byte(0) + Dword(0x000000FF) + Tail(QStringList());
    EXPECT_EQ(StoreRecord(box).toHex(' '), expected.toHex(' '));
}

TEST(TextBox, FontRecordIsTheBaseLibrarysLayout) {
    LOGFONT font = TextBox().font;
    font.lfFaceName = QStringLiteral("Arial");
    // F0FFFFFF is -16 and BC020000 is 700, both little-endian. FFFEFF marks a Unicode string in an
    // MFC archive; 05 is its length in characters, followed by two bytes for each one.
    const QByteArray expected =
        QByteArray::fromHex("01 F0FFFFFF 00000000 00000000 00000000 BC020000"
                            "FF000000 03020112"
                            "FFFEFF05 4100 7200 6900 6100 6C00");
    const QByteArray bytes = StoreBytes([&](CArchive& ar) { SerializeLOGFONT(ar, font); });
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
    LOGFONT loaded;
    EXPECT_EQ(LoadBytes(bytes, [&](CArchive& ar) { SerializeLOGFONT(ar, loaded); }), 0);
    EXPECT_EQ(loaded, font);
}

TEST(TextBox, FilledRecordIsByteExactAndReadsBack) {
    TextBox box;
    box.label = QStringLiteral("Az");
    box.visible = 0;
    box.useAltFill = 1;
    box.altFillColour = RGB(1, 2, 3);
    box.textColour = RGB(10, 20, 30);
    box.fillColour = RGB(40, 50, 60);
    box.fill = 0;
    box.frameColour = RGB(70, 80, 90);
    box.frame = 1;
    box.margin = 0.25f;
    box.font.lfHeight = 24;
    box.font.lfWeight = 400;
    box.font.lfItalic = 0;
    box.font.lfFaceName = QStringLiteral("Arial");
    box.topLeft = Vector2D(0.5, 0.125);
    box.bottomRight = Vector2D(1.0, 0.75);
    box.lines = {QStringLiteral("a"), QStringLiteral("bc")};

    // The alternative fill comes after the margin, not beside the other colours. RGB(10, 20, 30)
    // shows the byte order: 30 is 1E, 20 is 14 and 10 is 0A, giving 0x001E140A.
    const QByteArray expected =
        Byte(1) + String(QStringLiteral("Az")) + Byte(0) + Dword(0x001E140A) + Dword(0x003C3228) +
        Byte(0) + Dword(0x005A5046) + Byte(1) + Float(0.25f) + Byte(1) + Dword(0x00030201) +
        LogFontRecord(24, 400, 0, QStringLiteral("Arial")) + Vector2DRecord(0.5, 0.125) +
        Vector2DRecord(1.0, 0.75) + Word(2) + String(QStringLiteral("a")) +
        String(QStringLiteral("bc"));
    const QByteArray bytes = StoreRecord(box);
    ASSERT_EQ(bytes.toHex(' '), expected.toHex(' '));

    TextBox loaded;
    EXPECT_EQ(LoadBytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); }), 0);
    EXPECT_EQ(StoreRecord(loaded), bytes);
    EXPECT_EQ(loaded.font, box.font);
    EXPECT_EQ(loaded.lines, box.lines);
}

TEST(TextBox, LoadingKeepsTheStoredSwitchBytes) {
    // The switches hold 2 and 3 so that a load which reduced them to 0 or 1 would show up, both in
    // the fields and in the record written back.
    const QByteArray bytes = Head(1, QString(), 2) + Byte(3) + Dword(7) + Tail({"x"});
    TextBox box;
    ASSERT_EQ(LoadBytes(bytes, [&](CArchive& ar) { box.Serialize(ar); }), 0);
    EXPECT_EQ(box.visible, 2);
    EXPECT_EQ(box.useAltFill, 3);
    EXPECT_EQ(StoreRecord(box), bytes);
}

TEST(TextBox, VersionZeroHasNoAlternativeFillAndKeepsOurs) {
    TextBox box;
    // These differ from the defaults, so a load that reset the missing fields instead of leaving
    // them alone would fail the test.
    box.useAltFill = 1;
    box.altFillColour = RGB(9, 8, 7);
    // The font record follows the margin directly.
    const QByteArray bytes = Head(0, QStringLiteral("v0"), 1) + Tail({"line"});
    EXPECT_EQ(LoadBytes(bytes, [&](CArchive& ar) { box.Serialize(ar); }), 0);
    EXPECT_EQ(box.useAltFill, 1);
    EXPECT_EQ(box.altFillColour, RGB(9, 8, 7));
    EXPECT_EQ(box.label, QStringLiteral("v0"));
    EXPECT_EQ(box.font.lfFaceName, QStringLiteral("Book Antiqua"));
    EXPECT_EQ(box.lines, QStringList({"line"}));
}

TEST(TextBox, AHigherVersionReadsTheAlternativeFill) {
    // 255 is the largest value a version byte can hold. Read as a signed number it would be -1 and
    // pass for a version older than 1, without the alternative fill.
    for (int version : {2, 7, 255}) {
        SCOPED_TRACE(version);
        const QByteArray bytes = Head(version, QStringLiteral("later"), 1) + Byte(1) +
                                 Dword(RGB(1, 2, 3)) + Tail({"x", "y"});
        TextBox box;
        EXPECT_EQ(LoadBytes(bytes, [&](CArchive& ar) { box.Serialize(ar); }), 0);
        EXPECT_EQ(box.label, QStringLiteral("later"));
        EXPECT_EQ(box.useAltFill, 1);
        EXPECT_EQ(box.altFillColour, RGB(1, 2, 3));
        EXPECT_EQ(box.font.lfFaceName, QStringLiteral("Book Antiqua"));
        EXPECT_EQ(box.bottomRight.x, 0.25);
        EXPECT_EQ(box.lines, QStringList({"x", "y"}));
        // Written back as the version this program writes.
        QByteArray current = bytes;
        current[0] = char(1);
        EXPECT_EQ(StoreRecord(box), current);
    }
}

TEST(TextBox, RefusedRecordsLeaveTheBoxAsItWas) {
    const QByteArray full = Head(1, QStringLiteral("new"), 1) + Byte(0) + Dword(0) + Tail({"n"});
    QByteArray newerFont = full;
    // The switch byte and the four colour bytes follow the head, so offset 5 past it is the font
    // record's own version byte. Setting it to 2 makes the font newer than the version 1 the
    // reader knows.
    newerFont[Head(1, QStringLiteral("new"), 1).size() + 5] = char(2);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"newer font record", newerFont},
        {"ends in the font", full.left(full.size() - 60)},
        {"ends in the lines", full.left(full.size() - 1)},
    };
    // The label comes early in the record and has been read by the time each of these loads fails.
    // The box must still store the same bytes as before, so a failed load may not leave some
    // fields new and others old.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextBox box;
        box.label = QStringLiteral("old");
        box.lines = {QStringLiteral("kept")};
        const QByteArray before = StoreRecord(box);
        EXPECT_THROW(LoadBytes(c.bytes, [&](CArchive& ar) { box.Serialize(ar); }),
                     CArchiveException);
        EXPECT_EQ(StoreRecord(box), before);
    }
}

TEST(TextBox, BoxWithoutLinesDrawsFrameAndFillOnly) {
    TextBox box;
    box.topLeft = Vector2D(0.1, 0.1);
    box.bottomRight = Vector2D(0.5, 0.5);
    box.frame = 1;
    box.frameColour = RGB(255, 0, 0);
    box.fillColour = RGB(0, 128, 0);
    QImage image = Canvas(200, 100);
    {
        // The inner block destroys the painter, which ends the drawing before the pixels are read.
        QPainter painter(&image);
        box.Draw(&painter, QRect(0, 0, 200, 100), 0);
    }
    // Edges at x 20 and 100, y 10 and 50.
    EXPECT_EQ(image.pixel(20, 10), Rgb(box.frameColour));
    EXPECT_EQ(image.pixel(60, 10), Rgb(box.frameColour));
    EXPECT_EQ(image.pixel(100, 30), Rgb(box.frameColour));
    EXPECT_EQ(image.pixel(60, 50), Rgb(box.frameColour));
    EXPECT_EQ(image.pixel(21, 11), Rgb(box.fillColour));
    EXPECT_EQ(image.pixel(60, 30), Rgb(box.fillColour));
    EXPECT_EQ(image.pixel(99, 49), Rgb(box.fillColour));
    // The frame lies on the edge pixels themselves, so x = 100 has the frame colour and x = 101 is
    // already outside.
    EXPECT_EQ(image.pixel(101, 30), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(60, 51), qRgb(255, 255, 255));
}

TEST(TextBox, FillChoicesAndVisibility) {
    // Visibility comes first, then the alternative fill, which paints even with the fill switch
    // off, and last the ordinary fill. The red in the table is the default altFillColour, which
    // the loop never sets.
    const struct {
        const char* name;
        int visible;
        int fill;
        int useAltFill;
        QRgb centre;
    } cases[] = {
        {"fill", 1, 1, 0, qRgb(0, 128, 0)},
        {"alternative fill wins", 1, 1, 1, qRgb(255, 0, 0)},
        {"alternative fill with fill off", 1, 0, 1, qRgb(255, 0, 0)},
        {"no fill", 1, 0, 0, qRgb(255, 255, 255)},
        {"invisible", 0, 1, 1, qRgb(255, 255, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextBox box;
        box.visible = BYTE(c.visible);
        box.fill = BYTE(c.fill);
        box.useAltFill = BYTE(c.useAltFill);
        box.fillColour = RGB(0, 128, 0);
        QImage image = Canvas(100, 100);
        {
            QPainter painter(&image);
            box.Draw(&painter, QRect(0, 0, 100, 100), 0);
        }
        // The default corners 0.01 and 0.25 span pixels 1 to 25 here, so (12, 12) is well inside,
        // and a box without lines has no text to cover it.
        EXPECT_EQ(image.pixel(12, 12), c.centre);
    }
}

TEST(TextBox, HighlightDrawsADottedFrameWithoutTheFrameSwitch) {
    TextBox box;
    box.topLeft = Vector2D(0.1, 0.1);
    box.bottomRight = Vector2D(0.9, 0.9);
    // Fill is off and the frame switch keeps its default 0, so whatever is drawn comes from the
    // highlight argument alone.
    box.fill = 0;
    box.frameColour = RGB(0, 0, 255);
    QImage image = Canvas(100, 100);
    {
        QPainter painter(&image);
        box.Draw(&painter, QRect(0, 0, 100, 100), 1);
    }
    int inked = 0;
    int blank = 0;
    // The top edge covers x = 10 to 90 at y = 10, 81 pixels in all. Requiring more than 10 of each
    // kind proves a broken line without fixing the exact dot pattern.
    for (int x = 10; x <= 90; ++x)
        (image.pixel(x, 10) == qRgb(0, 0, 255) ? inked : blank)++;
    EXPECT_GT(inked, 10);
    EXPECT_GT(blank, 10);
}

TEST(TextBox, TextIsScaledToFillTheBox) {
    // The same font has to fit a large and a small area, so a fixed pixel height would not do for
    // both.
    for (const QRect& area : {QRect(0, 0, 400, 200), QRect(0, 0, 100, 50)}) {
        SCOPED_TRACE(area.width());
        TextBox box;
        box.topLeft = Vector2D(0.0, 0.0);
        box.bottomRight = Vector2D(1.0, 1.0);
        box.fill = 0;
        box.margin = 0.0f;
        box.lines = {QStringLiteral("Wide"), QStringLiteral("Text")};
        QImage image = Canvas(area.width(), area.height());
        {
            QPainter painter(&image);
            box.Draw(&painter, area, 0);
        }
        // The limits start reversed, so an image without text leaves maxX at -1 and the assertion
        // after the loop stops the test.
        int minX = area.width();
        int maxX = -1;
        int minY = area.height();
        int maxY = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The default text colour is blue. The half-way thresholds accept partly blended
                // edge pixels, while the white background fails on its red value.
                if (qBlue(image.pixel(x, y)) > 128 && qRed(image.pixel(x, y)) < 128) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            }
        }
        ASSERT_GE(maxX, 0) << "no text drawn";
        // One extent fills most of the box, whichever limits the scale.
        const double widthShare = double(maxX - minX + 1) / area.width();
        const double heightShare = double(maxY - minY + 1) / area.height();
        // Only the larger share is tested: the text keeps its proportions, so one direction may
        // leave space unused.
        EXPECT_GT(std::max(widthShare, heightShare), 0.6);
        EXPECT_LE(maxX, area.width() - 1);
        // The stored height is not changed by the scaling.
        EXPECT_EQ(box.font.lfHeight, -16);
    }
}

TEST(TextBox, TooSmallBoxIsEnlargedToTenPixelsAndKeepsIt) {
    TextBox box;
    box.topLeft = Vector2D(0.1, 0.1);
    box.bottomRight = Vector2D(0.12, 0.13);
    QImage image = Canvas(220, 120);
    {
        QPainter painter(&image);
        // left 30, right 34 -> 40; top 15, bottom 18 -> 25.
        box.Draw(&painter, QRect(10, 5, 200, 100), 0);
    }
    // Draw writes the enlarged corner back as a fraction without the area's origin: (40 - 10) /
    // 200 = 0.15 and (25 - 5) / 100 = 0.2.
    EXPECT_DOUBLE_EQ(box.bottomRight.x, 0.15);
    EXPECT_DOUBLE_EQ(box.bottomRight.y, 0.2);
    EXPECT_EQ(image.pixel(39, 24), Rgb(box.fillColour));
    // Without a frame the fill stops one pixel short of the right edge at 40.
    EXPECT_EQ(image.pixel(40, 24), qRgb(255, 255, 255));
}

TEST(TextBox, EmptyAreaDrawsNothingAndChangesNothing) {
    TextBox box;
    // The box is far below the minimum size, so any drawing would enlarge it. The zero width has
    // to be caught before that step, because turning pixels back into fractions divides by it.
    box.bottomRight = Vector2D(0.011, 0.011);
    QImage image = Canvas(10, 10);
    {
        QPainter painter(&image);
        box.Draw(&painter, QRect(0, 0, 0, 10), 0);
    }
    EXPECT_EQ(box.bottomRight, Vector2D(0.011, 0.011));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(TextBox, MoveBoxShiftsBothCornersInSinglePrecision) {
    TextBox box;
    box.topLeft = Vector2D(0.1, 0.2);
    box.bottomRight = Vector2D(0.5, 0.6);
    box.MoveBox(QPoint(10, -5), QPoint(200, 100));
    // The left edge is 0.1 * 200 = 20 pixels, plus 10 gives 30. The comparison is exact, and 30 /
    // 200 worked out in double would differ from the widened float, so the precision of the
    // calculation is part of what is tested.
    EXPECT_EQ(box.topLeft.x, double(30.0f / 200.0f));
    EXPECT_EQ(box.topLeft.y, double(15.0f / 100.0f));
    EXPECT_EQ(box.bottomRight.x, double(110.0f / 200.0f));
    EXPECT_EQ(box.bottomRight.y, double(55.0f / 100.0f));
    // No limit: the box may leave the area.
    box.MoveBox(QPoint(-100, 0), QPoint(200, 100));
    // The left edge goes from 30 to -70 pixels, which is -0.35 of the width.
    EXPECT_LT(box.topLeft.x, 0.0);
    // A drawing area without width or height gives no fractions.
    const Vector2D topLeft = box.topLeft;
    box.MoveBox(QPoint(5, 5), QPoint(0, 100));
    EXPECT_EQ(box.topLeft, topLeft);
}

TEST(TextBox, SizeBoxMovesOneCornerOrRefusesWhole) {
    // Corner 0 is top-left, 1 bottom-left, 2 top-right and 3 bottom-right; 4 names no corner and
    // changes nothing. On a 100 by 100 area a delta of (5, 10) is 0.05 and 0.1. In the last case
    // the bottom moves from 50 to 10, equal to the top, and that is refused as well as a crossing.
    const struct {
        int corner;
        QPoint delta;
        Vector2D topLeft;
        Vector2D bottomRight;
    } cases[] = {
        {0, {5, 10}, {0.15, 0.2}, {0.5, 0.5}},
        {1, {5, 10}, {0.15, 0.1}, {0.5, 0.6}},
        {2, {5, 10}, {0.1, 0.2}, {0.55, 0.5}},
        {3, {5, 10}, {0.1, 0.1}, {0.55, 0.6}},
        {4, {5, 10}, {0.1, 0.1}, {0.5, 0.5}},
        // Dragging corner 0 past the bottom-right corner, and corner 3 onto
        // the top edge, would empty or invert the box.
        {0, {50, 0}, {0.1, 0.1}, {0.5, 0.5}},
        {3, {0, -40}, {0.1, 0.1}, {0.5, 0.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.corner << " " << c.delta.x() << "," << c.delta.y());
        TextBox box;
        box.topLeft = Vector2D(0.1, 0.1);
        box.bottomRight = Vector2D(0.5, 0.5);
        box.SizeBox(c.corner, c.delta, QPoint(100, 100));
        EXPECT_NEAR(box.topLeft.x, c.topLeft.x, 1e-12);
        EXPECT_NEAR(box.topLeft.y, c.topLeft.y, 1e-12);
        EXPECT_NEAR(box.bottomRight.x, c.bottomRight.x, 1e-12);
        EXPECT_NEAR(box.bottomRight.y, c.bottomRight.y, 1e-12);
    }
    TextBox box;
    box.SizeBox(3, QPoint(5, 5), QPoint(100, 0));
    EXPECT_EQ(box.bottomRight, Vector2D(0.25, 0.25));
}

TEST(TextBox, FindNearestCornerPrefersTheCornerTestedFirst) {
    TextBox box;
    box.topLeft = Vector2D(0.0, 0.0);
    box.bottomRight = Vector2D(1.0, 1.0);
    // Distances are squared pixels: (1, 2) gives 1 + 4 = 5. The ties show the test order 0, 1, 3,
    // 2, since (100, 50) lies equally far from corners 2 and 3 and yields 3. A corner must be
    // nearer than 1.0e6: (1100, 0) is exactly that far from corner 2 and gives -1 with the limit
    // as distance, while 900² + 10² = 810100 still counts.
    const struct {
        QPoint point;
        int corner;
        float distance;
    } cases[] = {
        {{1, 2}, 0, 5.0f},       {{0, 50}, 0, 2500.0f},       {{50, 100}, 1, 2500.0f},
        {{100, 50}, 3, 2500.0f}, {{50, 0}, 0, 2500.0f},       {{99, 1}, 2, 2.0f},
        {{1100, 0}, -1, 1.0e6f}, {{-900, -10}, 0, 810100.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        float distance = 0.0f;
        EXPECT_EQ(box.FindNearestCorner(c.point, QPoint(100, 100), &distance), c.corner);
        EXPECT_FLOAT_EQ(distance, c.distance);
    }
}

TEST(TextBox, GetCenterTruncatesEachCornerThenTheMean) {
    TextBox box;
    box.topLeft = Vector2D(0.1, 0.2);
    box.bottomRight = Vector2D(0.5, 0.7);
    QPoint centre;
    // x: (50 + 10) / 2; y: (10 + 35) / 2 = 22.5.
    box.GetCenter(QPoint(101, 51), centre);
    EXPECT_EQ(centre, QPoint(30, 22));
}

} // namespace
