// The host's named parameter sets: unit, codes, suffix and scan kind, and
// the sets refused.
#include "vantorel/app/namedparameterset.h"

#include <gtest/gtest.h>

namespace {

struct SetCase {
    const char* text = "";
    bool parses = false;
    bool lineScan = false;
    bool sendPoints = false;
    double pointSpacing = 0.0;
    double lineWidth = 0.0;
    double lineToLine = 0.0;
    double growShrinkWidth = 0.0;
};

constexpr double kUnchanged = NamedParameterSet::kUnchanged;

TEST(NamedParameterSet, EachSetGivesItsKindAndLengthsInMetres) {
    const SetCase cases[] = {
        {"mmP5LW2LtoL3P", true, true, true, 0.005, 0.002, 0.003, kUnchanged},
        {"inP1", true, false, false, 0.0254, 0.0254, 0.0, kUnchanged},
        {"mmP2GSW-4C", true, false, false, 0.002, 0.0254, 0.0, -0.004},
        {"inP0.5GSW1P", true, false, true, 0.0127, 0.0254, 0.0, 0.0254},
        // Any other start counts as inches.
        {"xxP2LW1", true, true, false, 0.0508, 0.0254, 0.0, kUnchanged},
        // Only the number right behind the first "P" is the spacing.
        {"mmP5L7", true, false, false, 0.005, 0.0254, 0.0, kUnchanged},
        {"mmP5LW2", true, true, false, 0.005, 0.002, 0.0, kUnchanged},
        // "LW" first is no line scan.
        {"LW2P5", true, false, false, 0.127, 0.0254, 0.0, kUnchanged},
        // Refused: short, missing, negative, zero and non-numeric values.
        {"mm", false},
        {"mmP", false},
        {"mmGSW2", false},
        {"mmP-5", false},
        {"mmP0LW2", false},
        {"mmPxLW2", false},
        {"mmP5LW", false},
        {"mmP5LW-2", false},
        {"mmP5LWabc", false},
        {"mmP5LW2LtoL-1", false},
        {"mmP5LW2LtoLz", false},
        {"mmP5GSW", false},
        {"mmP5GSW.", false},
        {"", false},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.text);
        NamedParameterSet set;
        set.pointSpacing = 99.0;
        ASSERT_EQ(NamedParameterSet::Parse(QString::fromLatin1(c.text), set), c.parses);
        if (!c.parses) {
            EXPECT_EQ(set.pointSpacing, 99.0);
            continue;
        }
        EXPECT_EQ(set.lineScan, c.lineScan);
        EXPECT_EQ(set.sendPoints, c.sendPoints);
        EXPECT_DOUBLE_EQ(set.pointSpacing, c.pointSpacing);
        EXPECT_DOUBLE_EQ(set.lineWidth, c.lineWidth);
        EXPECT_DOUBLE_EQ(set.lineToLine, c.lineToLine);
        EXPECT_DOUBLE_EQ(set.growShrinkWidth, c.growShrinkWidth);
    }
}

TEST(NamedParameterSet, KindAndSuffixAreReadBeforeParsing) {
    EXPECT_TRUE(NamedParameterSet::IsLineScan(QStringLiteral("mmP5LW2")));
    EXPECT_FALSE(NamedParameterSet::IsLineScan(QStringLiteral("LW2P5")));
    EXPECT_FALSE(NamedParameterSet::IsLineScan(QStringLiteral("inP1GSW2")));
    EXPECT_TRUE(NamedParameterSet::SendsPoints(QStringLiteral("inP1P")));
    EXPECT_FALSE(NamedParameterSet::SendsPoints(QStringLiteral("inP1C")));
    EXPECT_FALSE(NamedParameterSet::SendsPoints(QStringLiteral("inP1")));
}

} // namespace
