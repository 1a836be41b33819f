// The one reader of the host's numbers: every field against hostile values,
// the leading-number form of a command's text, and the positions the
// pointing requests may use.
#include "vantorel/app/hostnumbers.h"
#include "vantorel/app/vxtracker.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using HostNumbers::Field;

// The fields are listed by hand, so one added to HostNumbers but not here is skipped by the bounds
// test below without any failure.
const Field* const kEveryField[] = {
    &HostNumbers::kCommandTimeOut,   &HostNumbers::kRetryWait,
    &HostNumbers::kADMTimeout,       &HostNumbers::kIVisionSeconds,
    &HostNumbers::kRobotWaitSeconds, &HostNumbers::kADMSearchRadius,
    &HostNumbers::kJogDistance,      &HostNumbers::kADMSeedDistance,
    &HostNumbers::kPointingAngle,    &HostNumbers::kProfileIncrement,
    &HostNumbers::kFilterAngle,      &HostNumbers::kFilterDistance,
    &HostNumbers::kSleepDays,        &HostNumbers::kSleepHours,
    &HostNumbers::kSleepMinutes,     &HostNumbers::kSleepSeconds,
    &HostNumbers::kTeachIterations,  &HostNumbers::kThinningFactor,
    &HostNumbers::kRobotGo,          &HostNumbers::kSamplesPerPoint,
    &HostNumbers::kSampleRate,       &HostNumbers::kScanIncrement,
};

} // namespace

// Each field is checked on two paths: Holds with the number itself, and Read with text, which has
// to parse before the range is applied.
TEST(HostNumbers, NoFieldHoldsANonFiniteOrHugeValue) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Field* field : kEveryField) {
        SCOPED_TRACE(field->name);
        // Every ordered comparison with NaN is false, so a check that only asks whether a value is
        // below low or above high would let NaN through. 1e308 is finite, so a test for finiteness
        // alone would not refuse it.
        for (const double value : {inf, -inf, nan, 1e308, -1e308})
            EXPECT_FALSE(HostNumbers::Holds(*field, value)) << value;
        // "abc" and the empty text have no leading number to read, while "1e308" is a valid double
        // that only the field's range can refuse.
        for (const char* text : {"inf", "-inf", "nan", "infinity", "1e308", "-1e308", "abc", ""})
            EXPECT_FALSE(HostNumbers::Read(QString::fromLatin1(text), *field)) << text;
        // Its own bounds are held as the field says.
        EXPECT_TRUE(HostNumbers::Holds(*field, field->high));
        // Doubling and adding one lands above any upper bound from 0 up: 3600 gives 7201, and a
        // bound of 0 would give 1 where doubling alone would stay on it.
        EXPECT_FALSE(HostNumbers::Holds(*field, field->high * 2.0 + 1.0));
        // The lower bound may be open or closed: Retry Wait refuses its 0, the thinning factor
        // accepts its 1.
        EXPECT_EQ(HostNumbers::Holds(*field, field->low), field->lowIncluded);
    }
}

TEST(HostNumbers, ATextIsReadByItsLeadingNumberAndCheckedAgainstItsField) {
    struct Row {
        const char* text;
        const Field* field;
        // No value means the text is refused, which is distinct from a 0 that was read and
        // accepted, as for kRobotGo.
        std::optional<double> value;
    };
    // The same text can pass one field and fail another: 2.5 suits kRetryWait but not
    // kThinningFactor, which takes whole numbers. Pairs such as 3600 and 3601 or 60 and 61 sit on
    // either side of an upper bound. The twenty nines exceed any 64-bit integer.
    const Row rows[] = {
        {"2.5", &HostNumbers::kRetryWait, 2.5},
        {"2.5 sec", &HostNumbers::kRetryWait, 2.5},
        {" 7", &HostNumbers::kCommandTimeOut, 7.0},
        {"0", &HostNumbers::kRetryWait, std::nullopt},
        {"-1", &HostNumbers::kRetryWait, std::nullopt},
        {"3600", &HostNumbers::kRetryWait, 3600.0},
        {"3601", &HostNumbers::kRetryWait, std::nullopt},
        {"0", &HostNumbers::kRobotGo, 0.0},
        {"abc", &HostNumbers::kRobotGo, std::nullopt},
        {"3", &HostNumbers::kThinningFactor, 3.0},
        {"1e3", &HostNumbers::kThinningFactor, 1000.0},
        {"2.5", &HostNumbers::kThinningFactor, std::nullopt},
        {"0", &HostNumbers::kThinningFactor, std::nullopt},
        {"99999999999999999999", &HostNumbers::kTeachIterations, std::nullopt},
        {"60", &HostNumbers::kSleepDays, 60.0},
        {"61", &HostNumbers::kSleepDays, std::nullopt},
        {"-2", &HostNumbers::kSleepHours, -2.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<double> read =
            HostNumbers::Read(QString::fromLatin1(row.text), *row.field);
        // Once both sides agree on having a value, the dereference of row.value below is valid. A
        // mismatch ends the test, so later rows are not tried.
        ASSERT_EQ(read.has_value(), row.value.has_value());
        if (read) {
            EXPECT_DOUBLE_EQ(*read, *row.value);
        }
    }
}

TEST(HostNumbers, ARefusalNamesTheValueAndTheRange) {
    // The wording follows the field: an open lower bound reads "above 0", a closed one "at least
    // 1", and a whole-number field says so.
    EXPECT_EQ(
        HostNumbers::RefusalLine(HostNumbers::kRetryWait, -1.0),
        QStringLiteral("Retry Wait -1 refused: it must be a number above 0 and at most 3600."));
    // The upper bound of 1000000 appears as 1e+06, the form a double takes with six significant
    // digits, so a change of number format breaks this text.
    EXPECT_EQ(HostNumbers::RefusalLine(HostNumbers::kThinningFactor, 0.0),
              QStringLiteral("factor 0 refused: it must be a whole number of at least 1 and at "
                             "most 1e+06."));
}

TEST(HostPosition, APositionIsPointableWithAFiniteLengthOfAtLeastOneMillimetre) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(VXTracker::IsPointablePosition(Vector(100.0, 30.0, 80.0)));
    EXPECT_TRUE(VXTracker::IsPointablePosition(Vector(0.04, -180.0, 90.0)));
    EXPECT_TRUE(VXTracker::IsPointablePosition(Vector(100000.0, 359.99, 90.0)));
    // One millimetre exactly is the nearest, 100000 in the farthest.
    const double millimetre = 1.0 / 25.4;
    EXPECT_TRUE(VXTracker::IsPointablePosition(Vector(millimetre, 0.0, 90.0)));
    // The neighbouring double towards zero is already refused, so the limit is inclusive and has
    // no tolerance.
    EXPECT_FALSE(
        VXTracker::IsPointablePosition(Vector(std::nextafter(millimetre, 0.0), 0.0, 90.0)));
    EXPECT_FALSE(VXTracker::IsPointablePosition(Vector(0.039, 0.0, 90.0)));
    EXPECT_FALSE(VXTracker::IsPointablePosition(Vector(std::nextafter(100000.0, 1e6), 30.0, 80.0)));
    // A negative length is refused even when its magnitude is in range, as with -4.248. 5e-324 is
    // the smallest positive double, which a mere test for above zero would accept. The last rows
    // keep a good length and spoil one of the other components, so each of those is checked too.
    for (const Vector& position :
         {Vector(0.0, 0.0, 90.0), Vector(-4.248, 30.0, 80.0), Vector(-0.001, 0.0, 90.0),
          Vector(0.001, -180.0, 90.0), Vector(1e-6, 0.0, 90.0), Vector(5e-324, 0.0, 90.0),
          Vector(1e-300, 0.0, 90.0), Vector(100000.5, 0.0, 90.0), Vector(inf, 30.0, 80.0),
          Vector(nan, 30.0, 80.0), Vector(1e308, 30.0, 80.0), Vector(100.0, nan, 80.0),
          Vector(100.0, 30.0, -inf), Vector(100.0, 1e308, 80.0)}) {
        SCOPED_TRACE(testing::Message() << position.x << " " << position.y << " " << position.z);
        EXPECT_FALSE(VXTracker::IsPointablePosition(position));
    }
}
