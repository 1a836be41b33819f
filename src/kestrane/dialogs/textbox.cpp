/*
 * Keeps a rectangle of text lines by fractions of the area it lies in, so one box suits an area of
 * any size. Draw turns the fractions into pixels, measures the lines at the stored font height and
 * scales the font to the room inside the margins. MoveBox and SizeBox apply a pixel delta and
 * store fractions again, while FindNearestCorner and GetCenter only read them. Draw may also write
 * bottomRight, so painting a very small box changes what Serialize stores afterwards.
 */
#include "kestrane/dialogs/textbox.h"

#include "framework/archive.h"
#include "ulvo/serializelogfont.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cstdlib>

IMPLEMENT_SERIAL(TextBox, CObject, 1)

namespace {

constexpr BYTE kTextBoxVersion = 1;
constexpr int kMinimumBoxPixels = 10;

// The font a description stands for, at the given height. A cell height
// (positive) is taken as the character height: the difference is the
// internal leading, which the boxes do not need.
QFont FontFromLogFont(const LOGFONT& description, LONG height) {
    QFont font;
    if (!description.lfFaceName.isEmpty())
        font.setFamily(description.lfFaceName);
    // The pixel size must be positive, so the sign is dropped: -16 gives 16 pixels. A height of 0
    // leaves the size QFont starts with.
    if (height != 0)
        font.setPixelSize(std::abs(height));
    // Weight 0 means no preference in a LOGFONT and keeps QFont's own. Others are held to 1 to
    // 1000, the range QFont takes.
    if (description.lfWeight > 0)
        font.setWeight(QFont::Weight(std::clamp(int(description.lfWeight), 1, 1000)));
    font.setItalic(description.lfItalic != 0);
    font.setUnderline(description.lfUnderline != 0);
    font.setStrikeOut(description.lfStrikeOut != 0);
    return font;
}

} // namespace

TextBox::TextBox() {
    font.lfHeight = -16;
    font.lfWeight = 700;
    font.lfItalic = 255;
    font.lfOutPrecision = 3;
    font.lfClipPrecision = 2;
    font.lfQuality = 1;
    font.lfPitchAndFamily = 0x12;
    font.lfFaceName = QStringLiteral("Book Antiqua");
}

TextBox::~TextBox() = default;

void TextBox::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // The loading half below reads the same fields in the same order, so a field added here
        // needs a new version number and a matching read there.
        ar << kTextBoxVersion << label << visible << std::uint32_t(textColour)
           << std::uint32_t(fillColour) << fill << std::uint32_t(frameColour) << frame << margin
           << useAltFill << std::uint32_t(altFillColour);
        SerializeLOGFONT(ar, font);
        topLeft.Serialize(ar);
        bottomRight.Serialize(ar);
        ar.SerializeStrings(lines);
        return;
    }
    // Every version after 0 carries the alternative fill; a version-0 record
    // has none, and the loaded copy keeps ours.
    BYTE version = 0;
    ar >> version;
    // Reads go into a copy that replaces this box only after the last one, so an exception thrown
    // midway changes nothing here.
    TextBox loaded(*this);
    std::uint32_t text = 0;
    std::uint32_t fillRef = 0;
    std::uint32_t frameRef = 0;
    ar >> loaded.label >> loaded.visible >> text >> fillRef >> loaded.fill >> frameRef >>
        loaded.frame >> loaded.margin;
    loaded.textColour = text;
    loaded.fillColour = fillRef;
    loaded.frameColour = frameRef;
    if (version != 0) {
        std::uint32_t alt = 0;
        ar >> loaded.useAltFill >> alt;
        loaded.altFillColour = alt;
    }
    SerializeLOGFONT(ar, loaded.font);
    loaded.topLeft.Serialize(ar);
    loaded.bottomRight.Serialize(ar);
    ar.SerializeStrings(loaded.lines);
    *this = loaded;
}

// A count of 0 or less leaves no lines, which Draw accepts.
void TextBox::SetLines(int count) {
    lines.clear();
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral(" "));
}

void TextBox::Draw(QPainter* dc, const QRect& area, unsigned char highlight) {
    const int w = area.width();
    const int h = area.height();
    // An empty area has no pixels, and a corner kept as a fraction of it
    // would be a division by zero.
    if (!visible || !dc || w <= 0 || h <= 0)
        return;
    dc->save();
    dc->setPen(ColorFromRef(textColour));
    dc->setBackgroundMode(Qt::TransparentMode);

    // Measured for the device being painted on, since the same font can have other metrics on a
    // screen than on a printer.
    const QFontMetrics unscaled(FontFromLogFont(font, font.lfHeight), dc->device());
    int widest = 0;
    int tall = 0;
    for (const QString& line : std::as_const(lines)) {
        widest = std::max(widest, unscaled.horizontalAdvance(line));
        tall += unscaled.height();
    }

    // Fractions are cut to whole pixels: in an area 400 wide starting at 0, a topLeft.x of 0.25
    // gives left 100.
    const int top = int(h * topLeft.y + area.top());
    const int left = int(w * topLeft.x + area.left());
    int bottom = int(h * bottomRight.y + area.top());
    int right = int(w * bottomRight.x + area.left());
    // The enlarged edge is stored back as a fraction. With an area 200 wide, left 50 and right 54,
    // right becomes 60 and bottomRight.x becomes 0.3.
    if (std::abs(right - left) < kMinimumBoxPixels) {
        right = left + kMinimumBoxPixels;
        bottomRight.x = double(right - area.left()) / w;
    }
    if (std::abs(bottom - top) < kMinimumBoxPixels) {
        bottom = top + kMinimumBoxPixels;
        bottomRight.y = double(bottom - area.top()) / h;
    }

    // The margin is a share of the area, not of the box: 0.005 of a width of 400 is 2 pixels,
    // however narrow the box.
    const float mx = float(w) * margin;
    const float my = float(h) * margin;
    const int textTop = int(float(top) + my);
    const int textLeft = int(float(left) + mx);
    const int roomHeight = int(float(bottom) - my) - textTop;
    const int roomWidth = int(float(right) - mx) - textLeft;

    // Highlight draws the outline even with frame off. The cosmetic pen stays one pixel wide under
    // any painter scaling.
    if (frame || highlight) {
        QPen pen(ColorFromRef(frameColour), 1, highlight ? Qt::DotLine : Qt::SolidLine);
        pen.setCosmetic(true);
        dc->setPen(pen);
        const QPoint outline[] = {
            {left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
        dc->drawPolyline(outline, 5);
        // drawText uses the current pen, so the text colour has to come back after the outline.
        dc->setPen(ColorFromRef(textColour));
    }
    // The fill begins one pixel inside the outline drawn before it, so the frame stays visible:
    // edges at 100 and 200 fill 101 to 199.
    if (fill || useAltFill)
        dc->fillRect(
            QRect(left + 1, top + 1, std::abs(right - left) - 1, std::abs(bottom - top) - 1),
            ColorFromRef(useAltFill ? altFillColour : fillColour));

    // The text grows as well as shrinks to fill the room.
    const float sx = widest == 0 ? 1.0f : float(roomWidth) / float(widest);
    // The smaller factor wins, so the text fits both ways. Lines measuring 150 by 40 in a room of
    // 300 by 100 give 2 and 2.5, so a height of -16 becomes -32. No text to measure gives 1.
    const float sy = tall == 0 ? 1.0f : float(roomHeight) / float(tall);
    const float s = std::min(sx, sy);
    const LONG scaledHeight = LONG(float(font.lfHeight) * s);
    // No room inside the margins, or too little for a pixel of text.
    if (s <= 0.0f || (font.lfHeight != 0 && scaledHeight == 0)) {
        dc->restore();
        return;
    }
    const QFont scaled = FontFromLogFont(font, scaledHeight);
    const QFontMetrics metrics(scaled, dc->device());
    dc->setFont(scaled);
    int y = textTop;
    for (const QString& line : std::as_const(lines)) {
        // drawText places the baseline, so the ascent is added to put the top of the first line at
        // textTop.
        dc->drawText(QPoint(textLeft, y + metrics.ascent()), line);
        y += metrics.height();
    }
    dc->restore();
}

void TextBox::MoveBox(QPoint delta, QPoint size) {
    const int w = size.x();
    const int h = size.y();
    if (w == 0 || h == 0)
        return;
    // The old edge is cut to a whole pixel before the shift: 0.25 of 400 is 100, and a delta of 50
    // gives 150 / 400 = 0.375. The result is not held to 0 to 1, so a box can be moved past the
    // area's edge.
    const auto shifted = [](double old, int extent, int d) {
        return double(float(int(extent * old) + d) / float(extent));
    };
    topLeft.x = shifted(topLeft.x, w, delta.x());
    bottomRight.x = shifted(bottomRight.x, w, delta.x());
    topLeft.y = shifted(topLeft.y, h, delta.y());
    bottomRight.y = shifted(bottomRight.y, h, delta.y());
}

void TextBox::SizeBox(int corner, QPoint delta, QPoint size) {
    const double w = size.x();
    const double h = size.y();
    if (w == 0.0 || h == 0.0)
        return;
    const Vector2D oldTopLeft = topLeft;
    const Vector2D oldBottomRight = bottomRight;
    // Unlike MoveBox, this keeps parts of a pixel, so repeated small drags do not lose them.
    const auto moveX = [&](double& x) { x = (w * x + delta.x()) / w; };
    const auto moveY = [&](double& y) { y = (h * y + delta.y()) / h; };
    switch (corner) {
    case 0:
        moveX(topLeft.x);
        moveY(topLeft.y);
        break;
    case 1:
        moveX(topLeft.x);
        moveY(bottomRight.y);
        break;
    case 2:
        moveX(bottomRight.x);
        moveY(topLeft.y);
        break;
    case 3:
        moveX(bottomRight.x);
        moveY(bottomRight.y);
        break;
    default:
        break;
    }
    // Both corners go back even if only one axis failed. Equal edges count as empty.
    if (bottomRight.x <= topLeft.x || bottomRight.y <= topLeft.y) {
        topLeft = oldTopLeft;
        bottomRight = oldBottomRight;
    }
}

int TextBox::FindNearestCorner(const QPoint& point, const QPoint& size, float* distance) const {
    const int w = size.x();
    const int h = size.y();
    const int x1 = int(w * topLeft.x);
    const int y1 = int(h * topLeft.y);
    const int x2 = int(w * bottomRight.x);
    const int y2 = int(h * bottomRight.y);
    const struct {
        int corner;
        int x;
        int y;
    } corners[] = {{0, x1, y1}, {1, x1, y2}, {3, x2, y2}, {2, x2, y1}};
    // This is 1000 squared, as squared distances are compared. The strict comparison below
    // excludes a corner exactly 1000 pixels away, and *distance keeps this value when none is
    // nearer.
    float nearest = 1000000.0f;
    int result = -1;
    for (const auto& c : corners) {
        // 64 bits keep the squares of large coordinate differences from overflowing an int.
        const qint64 dx = qint64(point.x()) - c.x;
        const qint64 dy = qint64(point.y()) - c.y;
        const float squared = float(dx * dx + dy * dy);
        if (squared < nearest) {
            nearest = squared;
            result = c.corner;
        }
    }
    if (distance)
        *distance = nearest;
    return result;
}

void TextBox::GetCenter(const QPoint& size, QPoint& centre) const {
    const int w = size.x();
    const int h = size.y();
    // Edges are cut to pixels first, as in FindNearestCorner: 0.25 and 0.5 of 200 give 50 and 100,
    // so the centre is 75.
    centre.setX(int((int(w * bottomRight.x) + int(w * topLeft.x)) * 0.5));
    centre.setY(int((int(h * topLeft.y) + int(h * bottomRight.y)) * 0.5));
}
