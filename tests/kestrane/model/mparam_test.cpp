// Parameter cells: archive records, text forms, assignment rules.
#include "framework/archive.h"
#include "kestrane/base/units.h"
#include "kestrane/model/mparam.h"
#include "support/recordbytes.h"
#include "ulvo/ulvolang.h"

#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Spells text as UTF-16 with the low byte first: "X" becomes 58 00. This holds for plain ASCII,
// where the high byte is zero. No terminator is added, since the record gives the length in front
// of the text.
QByteArray Utf16(const char* text) {
    QByteArray bytes;
    for (const char* c = text; *c; ++c)
        bytes.append(*c).append('\0');
    return bytes;
}

// Restores the length unit a test changes.
struct UnitGuard {
    // Taken when the guard is created, so the guard must be declared before the unit is changed.
    // The unit is static and shared by all tests, and the destructor puts it back even when an
    // assertion leaves the test early.
    int saved = Units::distunit;
    ~UnitGuard() { Units::distunit = saved; }
};

// The 30 bytes are 1 for the version of the name part, 3 for the string marker FF FE FF, 1 for the
// length, 20 for the ten characters, 1 for the version of the value part and 4 for the value. The
// length 0A counts characters and not bytes, and the value 1 is written low byte first as 01 00 00
// 00.
TEST(MParamRecord, BoolFrontBackTrueIsThirtyBytes) {
    MParamBool cell(QStringLiteral("Front/Back"), 1);
    const QByteArray expected =
        QByteArray::fromHex("00FFFEFF0A") + Utf16("Front/Back") + QByteArray::fromHex("0001000000");
    const QByteArray bytes = StoreRecord(cell);
    EXPECT_EQ(bytes.size(), 30);
    // Compared as hex so that a failure prints readable bytes.
    EXPECT_EQ(bytes.toHex(), expected.toHex());
}

TEST(MParamRecord, EveryKindReadsBackWhatItWrote) {
    MParamBool b(QStringLiteral("Sample On Controller"), 1);
    MParamInt i(QStringLiteral("Points"), -123456);
    MParamDouble d(QStringLiteral("PPM Tolerance"), 20.125);
    MParamDoubleLength l(QStringLiteral("Stable Space"), 0.000381);
    MParamCombo c(QStringLiteral("Accuracy"), 2, 7);
    c.SetOptions({QStringLiteral("Fast"), QStringLiteral("Standard"), QStringLiteral("Precise")});
    MParamButton k(QStringLiteral("Show Regions"), QStringLiteral("Check/Set Regions - OVC"));

    // The receiving cells start with default contents, so the name and value checked below can
    // only come from the record.
    MParamBool b2;
    LoadRecord(StoreRecord(b), b2);
    EXPECT_EQ(b2.GetName(), b.GetName());
    EXPECT_EQ(b2.GetValue(), 1);
    MParamInt i2;
    LoadRecord(StoreRecord(i), i2);
    EXPECT_EQ(i2.GetName(), QStringLiteral("Points"));
    EXPECT_EQ(i2.GetValue(), -123456);
    MParamDouble d2;
    LoadRecord(StoreRecord(d), d2);
    // Exact equality is intended here and for the length below: the double must come back
    // unchanged and not merely close.
    EXPECT_EQ(d2.GetValue(), 20.125);
    MParamDoubleLength l2;
    LoadRecord(StoreRecord(l), l2);
    EXPECT_EQ(l2.GetValue(), 0.000381);
    // A length cell writes the same bytes as a double cell with the same name and value, so
    // nothing in a record tells the two kinds apart.
    MParamDouble sameAsLength(QStringLiteral("Stable Space"), 0.000381);
    EXPECT_EQ(StoreRecord(l), StoreRecord(sameAsLength));
    MParamCombo c2;
    const QStringList kept{QStringLiteral("kept 0"), QStringLiteral("kept 1"),
                           QStringLiteral("kept 2")};
    // These options differ from those of the stored cell, which separates keeping them from
    // loading or clearing them.
    c2.SetOptions(kept);
    LoadRecord(StoreRecord(c), c2);
    EXPECT_EQ(c2.GetName(), QStringLiteral("Accuracy"));
    EXPECT_EQ(c2.GetValue(), 2);
    EXPECT_EQ(c2.GetType(), 7);
    EXPECT_EQ(c2.GetOptions(), kept); // options are not stored
    MParamButton k2;
    LoadRecord(StoreRecord(k), k2);
    EXPECT_EQ(k2.GetName(), QStringLiteral("Show Regions"));
    EXPECT_EQ(k2.GetLabel(), QStringLiteral("Check/Set Regions - OVC"));
}

TEST(MParamRecord, ComboAndButtonLayouts) {
    // Index and type differ, 1 and 2, so the expected bytes also fix their order: the selected
    // index first, then the type, each as four bytes.
    MParamCombo c(QStringLiteral("X"), 1, 2);
    EXPECT_EQ(StoreRecord(c).toHex(), (QByteArray::fromHex("00FFFEFF01") + Utf16("X") +
                                       QByteArray::fromHex("00"
                                                           "01000000"
                                                           "02000000"))
                                          .toHex());
    // The value part of a button has version 1, unlike the 0 of the combo above, and holds the
    // label as a second string.
    MParamButton k(QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_EQ(StoreRecord(k).toHex(), (QByteArray::fromHex("00FFFEFF01") + Utf16("A") +
                                       QByteArray::fromHex("01FFFEFF01") + Utf16("B"))
                                          .toHex());
}

// The record ends right after the version byte 0 of the value part. A button must accept that as
// complete: it takes the new name, reads no label and keeps the one it had.
TEST(MParamRecord, ButtonRecordOfVersionZeroKeepsTheLabel) {
    MParamButton k(QStringLiteral("old"), QStringLiteral("label"));
    LoadRecord(QByteArray::fromHex("00FFFEFF03") + Utf16("new") + QByteArray::fromHex("00"), k);
    EXPECT_EQ(k.GetName(), QStringLiteral("new"));
    EXPECT_EQ(k.GetLabel(), QStringLiteral("label"));
}

TEST(MParamRecord, ATruncatedRecordLeavesTheCellAsItWas) {
    MParamInt source(QStringLiteral("Retries"), 5);
    const QByteArray bytes = StoreRecord(source);
    MParamInt cell(QStringLiteral("Points"), 50);
    // Dropping two bytes cuts the four-byte value in half while the name before it is still
    // complete. The unchanged name therefore shows that a load stores nothing until the whole
    // record has been read.
    EXPECT_THROW(LoadRecord(bytes.left(bytes.size() - 2), cell), CArchiveException);
    EXPECT_EQ(cell.GetName(), QStringLiteral("Points"));
    EXPECT_EQ(cell.GetValue(), 50);

    MParamButton button(QStringLiteral("caption"), QStringLiteral("label"));
    MParamButton other(QStringLiteral("c2"), QStringLiteral("l2"));
    const QByteArray buttonBytes = StoreRecord(other);
    // One missing byte splits the last character of the label, so the cut comes after the name,
    // the version and nearly all of the text.
    EXPECT_THROW(LoadRecord(buttonBytes.left(buttonBytes.size() - 1), button), CArchiveException);
    EXPECT_EQ(button.GetName(), QStringLiteral("caption"));
    EXPECT_EQ(button.GetLabel(), QStringLiteral("label"));
}

// A cell class must be registered by name and be creatable without arguments. A cell made that way
// is called "no_name", whatever its kind.
TEST(MParamRecord, CellsAreCreatedByClassName) {
    for (const char* name : {"MParam", "MParamBool", "MParamInt", "MParamDouble",
                             "MParamDoubleLength", "MParamCombo", "MParamButton"}) {
        const CRuntimeClass* runtimeClass = CRuntimeClass::FromName(QString::fromLatin1(name));
        ASSERT_NE(runtimeClass, nullptr) << name;
        EXPECT_EQ(runtimeClass->m_wSchema, 0u);
        std::unique_ptr<CObject> object(runtimeClass->CreateObject());
        // The pointer is tested first within the condition, so a failed creation is reported and
        // not dereferenced.
        ASSERT_TRUE(object && object->IsKindOf(RUNTIME_CLASS(CGridCell))) << name;
        EXPECT_EQ(static_cast<MParam*>(object.get())->GetName(), QStringLiteral("no_name"));
    }
}

// Leading spaces and one sign are accepted, and reading stops at the first character that is no
// digit. "3.9" therefore gives 3 without rounding, and "- 4" gives 0 because the space after the
// sign ends the number. Text without a number gives 0, and values beyond the int range stop at
// INT_MAX or INT_MIN.
TEST(MParamText, IntegersReadTheLeadingDecimalNumber) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"42", 42},
                 {"  -7", -7},
                 {"+3", 3},
                 {"12abc", 12},
                 {"abc", 0},
                 {"", 0},
                 {"3.9", 3},
                 {"- 4", 0},
                 {"99999999999", INT_MAX},
                 {"-99999999999", INT_MIN}};
    for (const auto& c : cases) {
        // No row expects 99, so a text that left the cell unchanged would fail. Text without a
        // number must overwrite the old value with 0.
        MParamInt cell(QStringLiteral("n"), 99);
        cell.SetValFromString(QString::fromLatin1(c.text));
        EXPECT_EQ(cell.GetValue(), c.value) << c.text;
    }
    EXPECT_EQ(MParamInt(QStringLiteral("n"), -15).GetValAsString(), QStringLiteral("-15"));
}

// An exponent counts only when it has digits, so "1e" reads as 1. The decimal sign is the point,
// so "12,5" stops at the comma and gives 12.
TEST(MParamText, DoublesReadTheLeadingNumberAndShowSixDecimals) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"2", 2.0},   {"1.5e2", 150.0}, {" -3.25xyz", -3.25}, {".5", 0.5},
                 {"abc", 0.0}, {"1e", 1.0},      {"12,5", 12.0},       {"", 0.0}};
    for (const auto& c : cases) {
        MParamDouble cell(QStringLiteral("d"), 99.0);
        cell.SetValFromString(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(cell.GetValue(), c.value) << c.text;
    }
    EXPECT_EQ(MParamDouble(QStringLiteral("d"), 2.0).GetValAsString(), QStringLiteral("2.000000"));
    EXPECT_EQ(MParamDouble(QStringLiteral("d"), 2.675).GetValAsString(),
              QStringLiteral("2.675000"));
    // The half in the seventh decimal is rounded up and not dropped to 0.000000.
    EXPECT_EQ(MParamDouble(QStringLiteral("d"), 0.0000005).GetValAsString(),
              QStringLiteral("0.000001"));
    // Negative zero keeps its sign in the text, as it does with printf.
    EXPECT_EQ(MParamDouble(QStringLiteral("d"), -0.0).GetValAsString(),
              QStringLiteral("-0.000000"));
}

// The cell holds metres and converts only when text is shown or read, using the unit set at that
// moment. 0.0254 m thus shows as 1 in inches and 25.4 in millimetres without the value changing.
TEST(MParamText, LengthsShowAndReadInTheCurrentUnit) {
    UnitGuard guard;
    MParamDoubleLength cell(QStringLiteral("Patch Size"), 0.0254);
    Units::distunit = 1; // inches
    EXPECT_EQ(cell.GetValAsString(), QStringLiteral("1.000000"));
    Units::distunit = 2; // metres
    EXPECT_EQ(cell.GetValAsString(), QStringLiteral("0.025400"));
    Units::distunit = 4; // millimetres
    EXPECT_EQ(cell.GetValAsString(), QStringLiteral("25.400000"));
    Units::distunit = 1;
    cell.SetValFromString(QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(cell.GetValue(), 0.0254);
    Units::distunit = 0; // feet
    // The text is taken in feet: 2 times 0.3048 is 0.6096 metres.
    cell.SetValFromString(QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(cell.GetValue(), 0.6096);
}

TEST(MParamText, BoolsShowTheTranslatedWordAndReadItBack) {
    MParamBool cell(QStringLiteral("Front/Back"), 1);
    EXPECT_EQ(cell.GetValAsString(), QStringLiteral("True"));
    for (const char* text : {"True", "TRUE", "true", " True "}) {
        // Starts from the opposite value, so the 1 must come from the text. The loop below does
        // the same the other way round.
        cell.SetValue(0);
        cell.SetValFromString(QString::fromLatin1(text));
        EXPECT_EQ(cell.GetValue(), 1) << text;
    }
    // Text that is not the word for true reads as 0, and this includes "1" and "yes" as well as
    // the empty string.
    for (const char* text : {"False", "yes", "1", ""}) {
        cell.SetValue(1);
        cell.SetValFromString(QString::fromLatin1(text));
        EXPECT_EQ(cell.GetValue(), 0) << text;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Deutsch.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each line of a language file holds the English word, a tab and its translation.
    file.write("True\tWahr\nFalse\tFalsch\n");
    file.close();
    ASSERT_TRUE(UlvoLang.LoadLanguageFile(path));
    cell.SetValue(1);
    const QString shown = cell.GetValAsString();
    EXPECT_EQ(shown, QStringLiteral("Wahr"));
    cell.SetValFromString(shown);
    EXPECT_EQ(cell.GetValue(), 1);
    // The English word is still understood, in any case, while a translation is loaded.
    cell.SetValFromString(QStringLiteral("TRUE"));
    EXPECT_EQ(cell.GetValue(), 1);
    cell.SetValue(0);
    EXPECT_EQ(cell.GetValAsString(), QStringLiteral("Falsch"));
    cell.SetValFromString(QStringLiteral("Falsch"));
    EXPECT_EQ(cell.GetValue(), 0);
    // The language table is global, so it is emptied to give later tests the English words again.
    UlvoLang.Clear();
}

// An option is found by its text without regard to case, and the selection is its index. Text that
// matches no option leaves the selection alone, as "W" does here.
TEST(MParamText, CombosSelectTheLastMatchingOption) {
    MParamCombo cell(QStringLiteral("Working Frame Axis"), 2, 0);
    cell.SetOptions({QStringLiteral("   X"), QStringLiteral("   Y"), QStringLiteral("   Z")});
    EXPECT_EQ(cell.GetValAsString(), QStringLiteral("   Z"));
    cell.SetValFromString(QStringLiteral("   Y"));
    EXPECT_EQ(cell.GetValue(), 1);
    cell.SetValFromString(QStringLiteral("W"));
    EXPECT_EQ(cell.GetValue(), 1);
    cell.SetOptions({QStringLiteral("Same"), QStringLiteral("Other"), QStringLiteral("Same")});
    // "same" matches the options at 0 and 2, and the later one wins.
    cell.SetValFromString(QStringLiteral("same"));
    EXPECT_EQ(cell.GetValue(), 2);

    // Without options the index 0 points at nothing. Reading text leaves it at 0, but asking for
    // the text throws, as it does for the index -1 below.
    MParamCombo empty(QStringLiteral("Frames To Send "), 0, 0);
    empty.SetValFromString(QStringLiteral("All"));
    EXPECT_EQ(empty.GetValue(), 0);
    EXPECT_THROW(empty.GetValAsString(), std::invalid_argument);
    empty.SetOptions({QStringLiteral("one")});
    empty.SetValue(-1);
    EXPECT_THROW(empty.GetValAsString(), std::invalid_argument);
}

TEST(MParamText, ButtonsAndThePlainCellHaveNoValueText) {
    MParamButton button(QStringLiteral("Select Pts"), QStringLiteral("Add Patch(es)-VX Pts"));
    EXPECT_TRUE(button.GetValAsString().isEmpty());
    // A button has no value to read into, and the text must not end up as its name.
    button.SetValFromString(QStringLiteral("ignored"));
    EXPECT_EQ(button.GetName(), QStringLiteral("Select Pts"));
    MParam plain;
    EXPECT_EQ(plain.GetName(), QStringLiteral("no_name"));
    EXPECT_TRUE(plain.GetValAsString().isEmpty());
}

// Text set through the grid is parsed into the value, and the cell then shows the value's own form
// and not what was typed: "2" becomes "2.000000" and "7 points" becomes "7".
TEST(MParamText, TheGridTextIsShownNormalisedAndMarksTheCellModified) {
    UnitGuard guard;
    // Inches, so the "1" given to the length cell below is held as 0.0254 metres.
    Units::distunit = 1;
    MParamDouble d(QStringLiteral("d"), 0.0);
    d.SetText(QStringLiteral("2"));
    EXPECT_EQ(d.GetText(), QStringLiteral("2.000000"));
    EXPECT_EQ(d.GetValue(), 2.0);
    EXPECT_EQ(d.GetState() & GVIS_MODIFIED, GVIS_MODIFIED);
    MParamDoubleLength l(QStringLiteral("l"), 0.0);
    l.SetText(QStringLiteral("1"));
    EXPECT_EQ(l.GetText(), QStringLiteral("1.000000"));
    EXPECT_DOUBLE_EQ(l.GetValue(), 0.0254);
    MParamInt i(QStringLiteral("i"), 0);
    i.SetText(QStringLiteral("7 points"));
    EXPECT_EQ(i.GetText(), QStringLiteral("7"));
}

TEST(MParamAssign, CopiesNameAndValueButNeitherPrecisionNorMark) {
    MParamDouble source(QStringLiteral("Stable Time"), 2.5);
    // Precision and mark are moved off their defaults in the source, so the 4 and 0 found in the
    // target show that neither was copied.
    source.SetPrecision(7);
    source.SetModified(0x80);
    MParamDouble target(QStringLiteral("other"), 0.0);
    // Assigning through the base reference uses the virtual assignment, which has to find the
    // value of the actual kind as well as the name.
    MParam& asBase = target;
    asBase = source;
    EXPECT_EQ(target.GetName(), QStringLiteral("Stable Time"));
    EXPECT_EQ(target.GetValue(), 2.5);
    EXPECT_EQ(target.GetPrecision(), 4);
    EXPECT_EQ(target.GetModified(), 0);

    MParamCombo combo(QStringLiteral("Accuracy"), 1, 3);
    combo.SetOptions({QStringLiteral("Fast"), QStringLiteral("Standard")});
    MParamCombo copy(QStringLiteral("c"), 0, 0);
    copy.SetOptions({QStringLiteral("old")});
    // Assignment carries the options along with index and type, whereas a stored record leaves the
    // options out.
    static_cast<MParam&>(copy) = combo;
    EXPECT_EQ(copy.GetName(), QStringLiteral("Accuracy"));
    EXPECT_EQ(copy.GetValue(), 1);
    EXPECT_EQ(copy.GetType(), 3);
    EXPECT_EQ(copy.GetOptions(), combo.GetOptions());

    MParamButton button(QStringLiteral("Settings"), QStringLiteral("Fit Profile"));
    MParamButton buttonCopy;
    buttonCopy = button;
    EXPECT_EQ(buttonCopy.GetName(), QStringLiteral("Settings"));
    EXPECT_EQ(buttonCopy.GetLabel(), QStringLiteral("Fit Profile"));

    // Another kind gives its name only.
    MParamInt number(QStringLiteral("n"), 5);
    MParamBool flag(QStringLiteral("Points"), 1);
    // An integer cell does not take the value of a bool cell, so the 5 stays although the name
    // changes.
    static_cast<MParam&>(number) = flag;
    EXPECT_EQ(number.GetName(), QStringLiteral("Points"));
    EXPECT_EQ(number.GetValue(), 5);

    MParamDoubleLength length(QStringLiteral("len"), 0.5);
    MParamDoubleLength lengthCopy;
    lengthCopy = length;
    EXPECT_EQ(lengthCopy.GetValue(), 0.5);
}

TEST(MParamAssign, NamedSettersKeepTheValue) {
    MParamCombo combo(QStringLiteral("a"), 1, 0);
    // With two arguments SetText sets the name and the options, not the grid text. The selected
    // index stays 1 and now means "y" from the new list.
    combo.SetText(QStringLiteral("b"), {QStringLiteral("x"), QStringLiteral("y")});
    EXPECT_EQ(combo.GetName(), QStringLiteral("b"));
    EXPECT_EQ(combo.GetValue(), 1);
    EXPECT_EQ(combo.GetValAsString(), QStringLiteral("y"));
    MParamButton button;
    // For a button the two texts are the name and the label, in that order.
    button.SetText(QStringLiteral("cap"), QStringLiteral("lab"));
    EXPECT_EQ(button.GetName(), QStringLiteral("cap"));
    EXPECT_EQ(button.GetLabel(), QStringLiteral("lab"));
}

} // namespace
