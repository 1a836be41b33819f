// The station's transfer blocks and PTS point files, byte for byte.
#include "kestrane/drivers/totalstation/scanfilecodec.h"

#include <gtest/gtest.h>

using namespace ScanFileCodec;

namespace {
// Any one of these characters, anywhere in a line, makes ReadPts skip that line.
const QString kComments = QStringLiteral("/*'&");
} // namespace

TEST(HexBlockTest, DecodesPairsOfDigitsAndRefusesAnythingElse) {
    const struct {
        const char* text;
        bool valid;
        // Built with explicit lengths, because a \x00 would otherwise end the literal early.
        QByteArray bytes;
    } cases[] = {
        {"0A0B", true, QByteArray("\x0A\x0B", 2)},
        {"00ff7Fa0", true, QByteArray("\x00\xFF\x7F\xA0", 4)},
        {"", true, QByteArray()},
        {"0A,0B", false, QByteArray()},
        {"0A0", false, QByteArray()},
        {"0G", false, QByteArray()},
        {" 0A", false, QByteArray()},
        {"0x0A", false, QByteArray()},
        {"-1", false, QByteArray()},
    };
    for (const auto& c : cases) {
        // Filled beforehand to show that a refused block empties the output.
        QByteArray bytes("left over");
        EXPECT_EQ(DecodeHexBlock(QString::fromLatin1(c.text), bytes), c.valid) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
}

TEST(PtsFileTest, TheCountMustMatchThePointsAndCommentsAreSkippedAnywhere) {
    // The first line announces 1000 points, padded with blanks, but only 999 follow at first.
    QByteArray full = "1000        \r\n";
    for (int i = 0; i < 999; ++i)
        full += QByteArray::number(i) + ".000000 1.000000 2.000000 0 0 0 0\r\n";
    QList<PtsPoint> points;
    EXPECT_FALSE(ReadPts(full, kComments, points));
    // A wrong count returns false yet leaves the points read so far in the list.
    EXPECT_EQ(points.size(), 999);
    full += "999.000000 1.000000 2.000000 0 0 0 0\r\n";
    EXPECT_TRUE(ReadPts(full, kComments, points));
    // The list is replaced, not extended: 1000 points, not 1999.
    EXPECT_EQ(points.size(), 1000);

    // Blank lines and the four lines with a comment character do not count, also before the count
    // line, which leaves two points.
    const QByteArray commented = "// made by a test\r\n"
                                 "\r\n"
                                 "2           \r\n"
                                 "1.5 2.5 3.5 100 0 0 0\r\n"
                                 "9 9 9 1 /* not a point */\r\n"
                                 "9 9 9 'quoted\r\n"
                                 "9 9& 9\r\n"
                                 "   \r\n"
                                 "4 5 6\r\n";
    ASSERT_TRUE(ReadPts(commented, kComments, points));
    ASSERT_EQ(points.size(), 2);
    EXPECT_DOUBLE_EQ(points[0].x, 1.5);
    EXPECT_DOUBLE_EQ(points[0].z, 3.5);
    EXPECT_EQ(points[0].intensity, 100);
    // A missing intensity repeats the one before.
    EXPECT_EQ(points[1].intensity, 100);
    EXPECT_DOUBLE_EQ(points[1].y, 5.0);

    // Refused are a count of 0, empty input, a count that is no number and a point with two
    // coordinates.
    EXPECT_FALSE(ReadPts("0\r\n", kComments, points));
    EXPECT_FALSE(ReadPts("", kComments, points));
    EXPECT_FALSE(ReadPts("many\r\n1 2 3\r\n", kComments, points));
    EXPECT_FALSE(ReadPts("1\r\n1 2\r\n", kComments, points));
}

// The range -2048 to 2047 is spread over 0 to 255, so 0 lands on 128; values beyond it are
// clamped.
TEST(PtsFileTest, IntensityGivesAGreyFromBlackToWhite) {
    const struct {
        int intensity;
        int grey;
    } cases[] = {{-2048, 0}, {0, 128}, {2047, 255}, {-30000, 0}, {30000, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(GreyOfIntensity(c.intensity), c.grey) << c.intensity;
}
