#include "kestrane/devices/seriallineassembler.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

struct AssemblyCase {
    const char* name;
    QByteArray terminators;
    QByteArray input;
    QList<QByteArray> lines;
    QByteArray partial;
};

const QByteArray kDefault("\r\n\x03", 3);

} // namespace

TEST(SerialLineAssembler, CutsLinesAtTheTerminatorsAndKeepsThem) {
    const QByteArray fiveThousand(5000, 'Z');
    const AssemblyCase cases[] = {
        {"CR then LF make two lines", kDefault, "ABC\r\n", {"ABC\r", "\n"}, ""},
        {"LF only makes one line", "\n", "ABC\r\n", {"ABC\r\n"}, ""},
        {"ETX ends a line", kDefault, "X\x03", {"X\x03"}, ""},
        {"no terminators complete nothing", "", "ABC\r\n", {}, "ABC\r\n"},
        {"bytes after the last terminator wait", kDefault, "A\rBC", {"A\r"}, "BC"},
        {"5000 bytes without a terminator keep the first 4096 and drop the rest",
         kDefault,
         fiveThousand,
         {},
         QByteArray(SerialLineAssembler::kLongestLine, 'Z')},
        {"an overlong line ends cut at its terminator and the next comes whole",
         kDefault,
         fiveThousand + "\rAB\r",
         {QByteArray(SerialLineAssembler::kLongestLine, 'Z') + "\r", "AB\r"},
         ""},
    };
    for (const AssemblyCase& c : cases) {
        SCOPED_TRACE(c.name);
        SerialLineAssembler assembler(c.terminators);
        EXPECT_EQ(assembler.Feed(c.input), c.lines);
        EXPECT_EQ(assembler.Partial(), c.partial);
    }
}

TEST(SerialLineAssembler, AnEndlessLineHoldsNoMoreThanItsRoomAndCountsOnce) {
    SerialLineAssembler assembler;
    const QByteArray chunk(1000, 'Y');
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(assembler.Feed(chunk).isEmpty());
    EXPECT_EQ(assembler.Partial().size(), SerialLineAssembler::kLongestLine);
    EXPECT_EQ(assembler.OverlongLines(), 1);
    EXPECT_EQ(assembler.Feed("\n"),
              QList<QByteArray>{QByteArray(SerialLineAssembler::kLongestLine, 'Y') + "\n"});
    // The next overlong line counts again.
    assembler.Feed(QByteArray(5000, 'Y'));
    EXPECT_EQ(assembler.OverlongLines(), 2);
}

TEST(SerialLineAssembler, ALineSplitOverSeveralReadsComesWhole) {
    SerialLineAssembler assembler;
    EXPECT_TRUE(assembler.Feed("GETV").isEmpty());
    EXPECT_TRUE(assembler.Feed("ALUES").isEmpty());
    EXPECT_EQ(assembler.Feed("\r"), QList<QByteArray>{"GETVALUES\r"});
    EXPECT_TRUE(assembler.Partial().isEmpty());
}

TEST(SerialLineAssembler, EveryByteValueRoundTripsThroughTheLineText) {
    QByteArray all;
    for (int value = 0; value < 256; ++value)
        all.append(char(value));
    SerialLineAssembler assembler;
    const QList<QByteArray> lines = assembler.Feed(all);
    QByteArray back;
    for (const QByteArray& line : lines) {
        const QString text = QString::fromLatin1(line);
        EXPECT_EQ(text.size(), line.size());
        back += text.toLatin1();
    }
    back += QString::fromLatin1(assembler.Partial()).toLatin1();
    EXPECT_EQ(back, all);
    // 0x03, 0x0A and 0x0D end the three lines in byte order.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].back(), '\x03');
    EXPECT_EQ(lines[1].back(), '\n');
    EXPECT_EQ(lines[2].back(), '\r');
}
