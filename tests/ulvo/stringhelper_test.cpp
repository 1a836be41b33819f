#include "ulvo/stringhelper.h"
#include "ulvo/ulvomath.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Outer blanks and letter case are ignored, while a blank inside the name still counts: " Pt1 "
// matches "PT1", but "Pt 1" does not match "Pt1".
TEST(NameCompare, TrimmedAndCaseInsensitive) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Pt1", "Pt1", true},   {"Pt1", "pt1", true},
        {" Pt1 ", "PT1", true}, {"Pt1", "Pt10", false},
        {"Pt 1", "Pt1", false}, {"", "", true},
        {"", " ", true},        {"1.5\" SMR", "1.5\" smr", true},
        {"Ä", "ä", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // NameCompare answers nonzero for a match, the reverse of strcmp. The texts are read as
        // UTF-8 because of the "Ä" row, where Latin-1 would turn the one letter into two
        // characters.
        EXPECT_EQ(StringHelper::NameCompare(QString::fromUtf8(c.a), QString::fromUtf8(c.b)) != 0,
                  c.same);
    }
}

// One digit on either side of the point is enough, so "5." and "+.5" pass and "." fails; an
// exponent needs digits of its own, so "1e" fails. Hex, "inf" and "nan" are refused although
// strtod would take them.
TEST(IsValidNumString, AcceptsDecimalNumbersOnly) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"192", true},   {"-3.5", true}, {"+.5", true},  {"5.", true},   {"1e-3", true},
        {" 42 ", true},  {"", false},    {" ", false},   {".", false},   {"1.2.3", false},
        {"0x10", false}, {"inf", false}, {"nan", false}, {"12a", false}, {"1e", false},
        {"--1", false},  {"1 2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringHelper::IsValidNumString(QString::fromLatin1(c.text)), c.valid);
    }
}

// Only digits at the very end count, so "Pt1_offset" is not numbered. The number stays text, which
// keeps the leading zero of "012" and lets nineteen digits through.
TEST(DivideNumberedName, SplitsTheTrailingNumber) {
    const struct {
        const char* name;
        bool numbered;
        const char* stem;
        const char* number;
    } cases[] = {
        {"Pt012", true, "Pt", "012"},
        {"Target 7", true, "Target ", "7"},
        {"42", true, "", "42"},
        {"Pt1_offset", false, "", ""},
        {"Pt", false, "", ""},
        {"", false, "", ""},
        {"A1234567890123456789", true, "A", "1234567890123456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset so that a refusal that still writes to the caller's stem is noticed below.
        QString stem = QStringLiteral("unchanged");
        QString number = QStringLiteral("unchanged");
        EXPECT_EQ(StringHelper::DivideNumberedName(QString::fromLatin1(c.name), stem, number),
                  c.numbered);
        if (c.numbered) {
            EXPECT_EQ(stem, QString::fromLatin1(c.stem));
            EXPECT_EQ(number, QString::fromLatin1(c.number));
        } else {
            EXPECT_EQ(stem, QStringLiteral("unchanged"));
        }
    }
}

// Leading zeros fix the width and a carry may use them up: Pt009 gives Pt010, Pt099 gives Pt100,
// and Pt999 has to grow to Pt1000. Without leading zeros the text may shrink, as from Pt10 to Pt9.
// Counting down stops at 0. A name with no trailing number counts as if from 0, so "Pt" becomes
// "Pt1" going up and stays as it is going down.
TEST(IncrementName, CountsTheTrailingNumber) {
    const struct {
        const char* before;
        int step;
        const char* after;
    } cases[] = {
        {"pt0", 1, "pt1"},      {"Pt9", 1, "Pt10"},
        {"Pt10", -1, "Pt9"},    {"Pt009", 1, "Pt010"},
        {"Pt010", -1, "Pt009"}, {"Pt099", 1, "Pt100"},
        {"Pt999", 1, "Pt1000"}, {"Pt0", -1, "Pt0"},
        {"Pt3", -5, "Pt0"},     {"Pt", 1, "Pt1"},
        {"Pt", -1, "Pt"},       {"", 1, "1"},
        {"G 5", 2, "G 7"},      {"Pt1_offset", 1, "Pt1_offset1"},
        {"9", 1, "10"},         {"Pt00", 1, "Pt01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " " + std::to_string(c.step));
        QString name = QString::fromLatin1(c.before);
        StringHelper::IncrementName(name, c.step);
        EXPECT_EQ(name, QString::fromLatin1(c.after));
    }
}

// Twenty nines lie beyond a 64-bit integer, so these rows hold only if the count is carried out on
// the digits themselves. The smallest int is among the steps because its magnitude does not fit in
// an int: negating the step as an int would overflow. It is written as -2147483647 - 1 since the
// literal 2147483648 is not an int.
TEST(IncrementName, CountsNumbersOfAnyLengthOnTheirDigits) {
    const struct {
        const char* before;
        int step;
        const char* after;
    } cases[] = {
        {"p99999999999999999999", 1, "p100000000000000000000"},
        {"p100000000000000000000", -1, "p99999999999999999999"},
        {"p12345678901234567890", 1, "p12345678901234567891"},
        {"p12345678901234567890", -1, "p12345678901234567889"},
        {"p00000000000000000009", 1, "p00000000000000000010"},
        {"p00000000000000000010", -1, "p00000000000000000009"},
        {"p9999999999999999999999999999999999999999", 1,
         "p10000000000000000000000000000000000000000"},
        {"p10000000000000000000000000000000000000000", -1,
         "p9999999999999999999999999999999999999999"},
        {"p1234567890123456789012345678901234567890", 250,
         "p1234567890123456789012345678901234568140"},
        {"p1234567890123456789012345678901234567890", -900,
         "p1234567890123456789012345678901234566990"},
        {"p0000000000000000000000000000000000000001", -1,
         "p0000000000000000000000000000000000000000"},
        {"p100", -1, "p99"},
        {"p1000", -1, "p999"},
        {"p0", -1, "p0"},
        {"p00", -1, "p00"},
        {"p5", -5, "p0"},
        {"p5", -2147483647 - 1, "p0"},
        {"p1", 2147483647, "p2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " " + std::to_string(c.step));
        QString name = QString::fromLatin1(c.before);
        StringHelper::IncrementName(name, c.step);
        EXPECT_EQ(name, QString::fromLatin1(c.after));
    }
}

// Unlike IncrementName, which turns "Pt1_offset" into "Pt1_offset1", this one counts the last run
// of digits and cuts what follows it. In "A1B2c" the 2 becomes 3, the "c" goes and the earlier 1
// stays.
TEST(IncrementTargetName, DropsTheSuffixAfterTheNumber) {
    const struct {
        const char* before;
        int step;
        const char* after;
    } cases[] = {
        {"Pt12_offset", 1, "Pt13"}, {"Pt12", 1, "Pt13"},    {"Pt12", -1, "Pt11"},
        {"A1B2c", 1, "A1B3"},       {"Probe", 1, "Probe1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        QString name = QString::fromLatin1(c.before);
        StringHelper::IncrementTargetName(name, c.step);
        EXPECT_EQ(name, QString::fromLatin1(c.after));
    }
}

TEST(PathHelpers, FilenameAndDirectory) {
    EXPECT_EQ(StringHelper::ExtractFilenameFromPathname(QStringLiteral("C:\\Vexlar Data\\pts.txt")),
              QStringLiteral("pts.txt"));
    EXPECT_EQ(StringHelper::ExtractFilenameFromPathname(QStringLiteral("/home/a/b.csv")),
              QStringLiteral("b.csv"));
    EXPECT_EQ(StringHelper::ExtractFilenameFromPathname(QStringLiteral("plain")),
              QStringLiteral("plain"));

    QString directory, filename;
    // Both kinds of separator may occur in one path. The last one splits it and belongs to neither
    // part, so the backslashes inside the directory survive.
    ASSERT_TRUE(StringHelper::ExtractDirectoryAndFilenameFromPath(
        QStringLiteral("C:\\Vexlar Data\\Scans/st1.pts"), directory, filename));
    EXPECT_EQ(directory, QStringLiteral("C:\\Vexlar Data\\Scans"));
    EXPECT_EQ(filename, QStringLiteral("st1.pts"));
    // A path that ends in a separator has no filename and is refused, as is an empty path.
    EXPECT_FALSE(StringHelper::ExtractDirectoryAndFilenameFromPath(QStringLiteral("C:\\dir\\"),
                                                                   directory, filename));
    EXPECT_FALSE(StringHelper::ExtractDirectoryAndFilenameFromPath(QString(), directory, filename));
}

TEST(TextHelpers, ReplaceBlankAndDissect) {
    QString text = QStringLiteral("a/b:c*d");
    // The second argument is a set of single characters, not a substring, and the result is the
    // number of characters replaced.
    EXPECT_EQ(StringHelper::ReplaceCharacters(text, QStringLiteral("/:*"), QLatin1Char('_')), 3);
    EXPECT_EQ(text, QStringLiteral("a_b_c_d"));
    EXPECT_TRUE(StringHelper::IsBlank(QStringLiteral(" \t")));
    EXPECT_FALSE(StringHelper::IsBlank(QStringLiteral(" x ")));

    QString collection, name;
    EXPECT_TRUE(StringHelper::DissectOptionalCollectionAndGroupName(QStringLiteral("Part::Photo"),
                                                                    collection, name));
    EXPECT_EQ(collection, QStringLiteral("Part"));
    EXPECT_EQ(name, QStringLiteral("Photo"));
    // Without "::" the answer is false, yet the outputs are still written: the whole text becomes
    // the name, and the "Part" left by the call above must be cleared.
    EXPECT_FALSE(StringHelper::DissectOptionalCollectionAndGroupName(QStringLiteral("Photo"),
                                                                     collection, name));
    EXPECT_TRUE(collection.isEmpty());
    EXPECT_EQ(name, QStringLiteral("Photo"));
}

TEST(GetLastErrorTrace, NamesTheExceptionInFlight) {
    try {
        throw std::runtime_error("dialog already gone");
    } catch (...) {
        // Called inside the handler, because the exception in flight can be reached only while it
        // is being handled.
        EXPECT_EQ(StringHelper::GetLastErrorTrace(QStringLiteral("EndOK")),
                  QStringLiteral("EndOK: dialog already gone"));
    }
    // No exception is being handled here. Only a non-empty text is asked for, as the system's
    // wording for an error code differs between platforms.
    errno = ENOENT;
    EXPECT_FALSE(StringHelper::GetLastErrorTrace().isEmpty());
}

// 2.675 is stored slightly below its written value, so plain "%.2f" prints 2.67. The adjustment
// has to lift such values just past the half, away from zero on both sides, so that -2.675 shows
// as -2.68.
TEST(AdjustDoubleForRounding, DecimalHalvesRoundAsWritten) {
    const struct {
        double value;
        int decimals;
        const char* shown;
    } cases[] = {
        {2.675, 2, "2.68"},    {1.005, 2, "1.01"},         {-2.675, 2, "-2.68"},
        {0.125, 2, "0.13"},    {0.1 + 0.2, 6, "0.300000"}, {1.0, 1, "1.0"},
        {0.0, 3, "0.000"},     {0.875, 1, "0.9"},          {123456.7895, 3, "123456.790"},
        {1e-9, 6, "0.000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const double adjusted = AdjustDoubleForRounding(c.value);
        EXPECT_EQ(QString::asprintf("%.*f", c.decimals, adjusted), QString::fromLatin1(c.shown));
        // The bound is relative to the value, so zero must come back as exactly zero.
        EXPECT_LE(std::fabs(adjusted - c.value), std::fabs(c.value) * 1e-14);
    }
    EXPECT_TRUE(std::isnan(AdjustDoubleForRounding(std::nan(""))));
}

} // namespace
