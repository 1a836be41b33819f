/*
 * Feeds bytes to the line assembler and checks what comes out on its three ways: finished lines
 * returned by Feed, the unfinished rest in Partial, and reports of overlong lines in TakeDropped.
 * State carries over from one Feed to the next, so a line may arrive in one read or in many.
 * Terminators stay on the lines they end, but do not count towards the length limit.
 */
#include "kestrane/devices/seriallineassembler.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace {

// One Feed on a fresh assembler: the input cut at the given terminators must give these lines and
// leave this partial rest.
struct AssemblyCase {
    const char* name;
    QByteArray terminators;
    QByteArray input;
    QList<QByteArray> lines;
    QByteArray partial;
};

// An assembler built without arguments ends lines at these same three bytes, as the last test
// shows.
const QByteArray kDefault("\r\n\x03", 3);

} // namespace

TEST(SerialLineAssembler, CutsLinesAtTheTerminatorsAndKeepsThem) {
    // Each terminator byte ends a line by itself, so under kDefault "ABC\r\n" gives "ABC\r" and
    // then a lone "\n". In the last case 5000 bytes exceed the limit of 4096, so Partial is
    // already empty although the line has not ended.
    const AssemblyCase cases[] = {
        {"CR then LF make two lines", kDefault, "ABC\r\n", {"ABC\r", "\n"}, ""},
        {"LF only makes one line", "\n", "ABC\r\n", {"ABC\r\n"}, ""},
        {"ETX ends a line", kDefault, "X\x03", {"X\x03"}, ""},
        {"no terminators complete nothing", "", "ABC\r\n", {}, "ABC\r\n"},
        {"bytes after the last terminator wait", kDefault, "A\rBC", {"A\r"}, "BC"},
        {"5000 bytes without a terminator keep nothing", kDefault, QByteArray(5000, 'Z'), {}, ""},
    };
    for (const AssemblyCase& c : cases) {
        SCOPED_TRACE(c.name);
        SerialLineAssembler assembler(c.terminators);
        EXPECT_EQ(assembler.Feed(c.input), c.lines);
        EXPECT_EQ(assembler.Partial(), c.partial);
    }
}

// A line of up to 4096 bytes before its terminator comes whole; a longer one
// is dropped whole, terminator and all, and reported with its length and
// its head; the line after it comes as it was sent, in the same read or not.
TEST(SerialLineAssembler, ALineLongerThanItsRoomIsDroppedWholeAndTheNextComes) {
    for (const qsizetype length : {4095, 4096, 4097, 5000}) {
        for (const bool oneRead : {true, false}) {
            SCOPED_TRACE(std::to_string(length) + (oneRead ? " in one read" : " byte by byte"));
            SerialLineAssembler assembler("\n");
            // Four bytes of HEAD, length - 5 fillers and the CR add up to length. LF is the sole
            // terminator here, so the CR counts as content: with 4096 the line just fits, with
            // 4097 it is dropped.
            const QByteArray line = "HEAD" + QByteArray(length - 5, 'x') + "\r";
            ASSERT_EQ(line.size(), length);
            const QByteArray bytes = line + "\nOK\r\n";
            QList<QByteArray> lines;
            if (oneRead) {
                lines = assembler.Feed(bytes);
            } else {
                for (const char byte : bytes)
                    lines += assembler.Feed(QByteArrayView(&byte, 1));
            }
            const QList<SerialLineAssembler::DroppedLine> dropped = assembler.TakeDropped();
            if (length <= SerialLineAssembler::kLongestLine) {
                EXPECT_EQ(lines, (QList<QByteArray>{line + "\n", "OK\r\n"}));
                EXPECT_TRUE(dropped.isEmpty());
                continue;
            }
            EXPECT_EQ(lines, QList<QByteArray>{"OK\r\n"});
            ASSERT_EQ(dropped.size(), 1);
            EXPECT_EQ(dropped[0].length, length);
            EXPECT_TRUE(dropped[0].ended);
            EXPECT_EQ(dropped[0].head, line.left(SerialLineAssembler::kQuotedBytes));
            const QString text = dropped[0].Text();
            EXPECT_TRUE(text.startsWith(
                QStringLiteral("a line of %1 bytes (longer than 4096) dropped: HEADxx")
                    .arg(length)))
                << text.toStdString();
            // The text quotes the head and not the line, so it stays short even for 5000 bytes.
            EXPECT_LT(text.size(), 300);
        }
    }
}

TEST(SerialLineAssembler, AnEndlessLineHoldsNoMoreThanItsHeadAndIsReportedOnce) {
    SerialLineAssembler assembler;
    const QByteArray chunk(1000, 'Y');
    // The fifth chunk brings the line to 5000 bytes and so past its room. From then on the bytes
    // are counted but not kept, and no report appears until the LF: 100 times 1000 gives the
    // length 100000.
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(assembler.Feed(chunk).isEmpty());
    EXPECT_TRUE(assembler.Partial().isEmpty());
    EXPECT_TRUE(assembler.TakeDropped().isEmpty());
    EXPECT_EQ(assembler.Feed("\nNEXT\n"), QList<QByteArray>{"NEXT\n"});
    QList<SerialLineAssembler::DroppedLine> dropped = assembler.TakeDropped();
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped[0].length, 100000);
    // One cleared before its end is reported with what came of it.
    assembler.Feed(QByteArray(5000, 'Y'));
    // Clearing finishes the report without a terminator, so the true length is unknown and the
    // text says "at least". The single entry also shows that the earlier TakeDropped removed its
    // report.
    assembler.ClearPartial();
    dropped = assembler.TakeDropped();
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_FALSE(dropped[0].ended);
    EXPECT_EQ(dropped[0].length, 5000);
    EXPECT_TRUE(dropped[0].Text().startsWith(
        QStringLiteral("a line of at least 5000 bytes (longer than 4096) dropped unended: YYY")));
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
        // Latin-1 maps each byte value to one character and back, so no byte is lost or widened.
        // The lines hold 4, 7 and 3 bytes, and the remaining 242 wait in Partial.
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
