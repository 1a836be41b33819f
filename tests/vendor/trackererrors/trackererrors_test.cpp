// The tracker error table: the fields of each line, the lines skipped, the
// escapes, and the look-ups without a table.
#include "support/trackererrortable.h"
#include "vendor/trackererrors/trackererrors.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The texts start as "-" so that an output left untouched can be told from one set to an empty
// text.
struct LookUp {
    bool known = false;
    std::string text1 = "-", text2 = "-", text3 = "-";
    bool autoRecover = false;
};

// Starts from fresh outputs on each call, so no text of an earlier look-up can pass for a result.
LookUp Find(int code) {
    LookUp l;
    l.known = GetTPIErrorDescription_VB(code, l.text1, l.text2, l.text3, l.autoRecover);
    return l;
}

} // namespace

TEST(TrackerErrorsTest, WithoutATableEveryCodeIsUnknownAndTheOutputsStay) {
    // A table read by an earlier test may still be in memory; removing the file alone would not
    // make its codes unknown.
    TrackerErrors::Unload();
    QFile::remove(TrackerErrorTable::Path());
    const LookUp l = Find(731);
    EXPECT_FALSE(l.known);
    EXPECT_EQ(l.text1, "-");
    EXPECT_EQ(l.text3, "-");
}

TEST(TrackerErrorsTest, TheFieldsOfEachLine) {
    // The doubled backslashes put a backslash and a letter into the file, so the reader has to
    // resolve the escapes itself. The first entry ends in a carriage return that must not end up
    // in its third text.
    const TrackerErrorTable table("# a comment\tline\n"
                                  "\n"
                                  "731\t1\tDistance error\tThe distance was lost.\tResetting.\r\n"
                                  "-5\t0\tNegative\tBody\n"
                                  "40\t0\tEmpty more\tBody\t\n"
                                  "41\t0\tLine\\nbreak\tBack\\\\slash\n"
                                  "42\t0\tFirst\tBody\n"
                                  "42\t1\tSecond\tBody\n");
    struct Case {
        int code;
        const char* text1;
        const char* text2;
        const char* text3;
        bool autoRecover;
    };
    // Code 42 stands in the table twice and the later line wins, flag included. Code 40 ends in a
    // tab with nothing behind it, which gives the same empty third text as leaving the field out.
    const Case cases[] = {
        {731, "Distance error", "The distance was lost.", "Resetting.", true},
        {-5, "Negative", "Body", "", false},
        {40, "Empty more", "Body", "", false},
        {41, "Line\nbreak", "Back\\slash", "", false},
        {42, "Second", "Body", "", true},
    };
    for (const Case& c : cases) {
        const LookUp l = Find(c.code);
        // Stops at an unknown code, since comparing its untouched texts would only add noise.
        ASSERT_TRUE(l.known) << c.code;
        EXPECT_EQ(l.text1, c.text1) << c.code;
        EXPECT_EQ(l.text2, c.text2) << c.code;
        EXPECT_EQ(l.text3, c.text3) << c.code;
        EXPECT_EQ(l.autoRecover, c.autoRecover) << c.code;
    }
}

TEST(TrackerErrorsTest, MalformedLinesAreSkipped) {
    // A good line has four or five fields. Code 3 has three and code 4 has six; the flag 2 is
    // neither 0 nor 1.
    const TrackerErrorTable table("x1\t0\tNot a code\tBody\n"
                                  "2\t2\tBad flag\tBody\n"
                                  "3\t0\tToo few\n"
                                  "4\t0\tToo\tmany\tfields\there\n"
                                  "5\t0\tGood\tBody\n");
    // Code 1 is asked for to show that "x1" is not read as 1.
    for (const int code : {1, 2, 3, 4})
        EXPECT_FALSE(Find(code).known) << code;
    // The good line stands last, so a bad line must not end the reading.
    EXPECT_TRUE(Find(5).known);
}

TEST(TrackerErrorsTest, TheTableIsReadAtTheFirstLookUpAndKept) {
    const TrackerErrorTable table("7\t0\tSeven\tBody\n");
    EXPECT_TRUE(Find(7).known);
    // With the file gone, only the table in memory can answer the next look-up; Unload drops that
    // one, and the look-up after it finds no file to read.
    QFile::remove(TrackerErrorTable::Path());
    EXPECT_TRUE(Find(7).known) << "kept after the first read";
    TrackerErrors::Unload();
    EXPECT_FALSE(Find(7).known) << "read again after unloading";
}
