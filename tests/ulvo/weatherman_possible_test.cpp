// What air can be: the one rule that every weather reading passes before it
// is kept or applied to a tracker.
#include "framework/log.h"
#include "ulvo/weatherman.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// One row of the table: a reading, whether it is possible, and a label that names the row when a
// check fails.
struct PossibleCase {
    const char* what;
    double celsius;
    double mmHg;
    double percent;
    bool possible;
};

// NaN compares false with every number, so a rule that only rejects values outside a limit would
// let it through. It needs rows of its own.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// About 3.4028e38. The 3.5e38 used in the tables is an ordinary double but does not fit a float.
constexpr double kFloatMax = double(std::numeric_limits<float>::max());

} // namespace

TEST(WeatherPossible, BothSidesOfEveryRange) {
    // Humidity may equal both its limits, 0 and 100, while pressure must be above 0 and
    // temperature above -273.15. Upwards, temperature and pressure are bounded only by what a
    // float can hold. Each impossible row has a single bad value, which is enough to refuse the
    // whole reading.
    const PossibleCase cases[] = {
        {"ordinary air", 21.5, 760.0, 45.0, true},
        {"humidity 0 %", 21.5, 760.0, 0.0, true},
        {"humidity 100 %", 21.5, 760.0, 100.0, true},
        {"humidity just below 0 %", 21.5, 760.0, -0.001, false},
        {"humidity just above 100 %", 21.5, 760.0, 100.001, false},
        {"humidity 150 %", 21.5, 760.0, 150.0, false},
        {"humidity 400 %", 21.5, 760.0, 400.0, false},
        {"the smallest pressure above 0", 21.5, 1e-3, 45.0, true},
        {"pressure 0", 21.5, 0.0, 45.0, false},
        {"pressure -3 inHg", 21.5, -3.0 * 25.4, 45.0, false},
        {"just above absolute zero", -273.149, 760.0, 45.0, true},
        {"absolute zero", -273.15, 760.0, 45.0, false},
        {"below absolute zero", -300.0, 760.0, 45.0, false},
        {"the largest float temperature", kFloatMax, 760.0, 45.0, true},
        {"a temperature that overflows float", 3.5e38, 760.0, 45.0, false},
        {"a pressure that overflows float", 21.5, 3.5e38, 45.0, false},
        {"1e300 degrees", 1e300, 760.0, 45.0, false},
        {"1e300 mmHg", 21.5, 1e300, 45.0, false},
        {"-1e300 degrees", -1e300, 760.0, 45.0, false},
        {"temperature NaN", kNan, 760.0, 45.0, false},
        {"pressure NaN", 21.5, kNan, 45.0, false},
        {"humidity NaN", 21.5, 760.0, kNan, false},
        {"temperature infinite", kInf, 760.0, 45.0, false},
        {"temperature minus infinite", -kInf, 760.0, 45.0, false},
        {"pressure infinite", 21.5, kInf, 45.0, false},
    };
    for (const PossibleCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WeatherMan::IsPossible(c.celsius, c.mmHg, c.percent), c.possible);
    }
}

TEST(WeatherPossible, ARefusedReadingIsLoggedWithItsSource) {
    EXPECT_TRUE(WeatherMan::Admit(21.5, 760.0, 45.0, QStringLiteral("Thommen HM30")));
    // Drops whatever was logged so far, so the count below belongs to the refused call only.
    AppLog::TakeRecentLines();
    EXPECT_FALSE(WeatherMan::Admit(1e300, 760.0, 45.0, QStringLiteral("Thommen HM30")));
    const QStringList logged = AppLog::TakeRecentLines().filter(QStringLiteral("refused"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("Thommen HM30")));
}

// Humidity is treated more mildly than the other two values. Above 100 and up to 105 it is read as
// 100, so 101.5 gives 100; beyond that, below 0 or as NaN it is replaced by the last good value,
// so 105.1 gives 45, and the reading is still admitted. An impossible temperature or pressure
// refuses the reading as a whole.
TEST(WeatherPossible, AStationsHumidityAboveFullIsFullUpTo105PercentAndElseRefusedAlone) {
    const struct {
        const char* what;
        double celsius;
        double mmHg;
        double percent;
        bool admitted;
        // The humidity the reading gives (the last good is 45 %).
        double read;
    } cases[] = {
        {"humidity 100 %", 21.5, 760.0, 100.0, true, 100.0},
        {"humidity 101.5 %", 21.5, 760.0, 101.5, true, 100.0},
        {"humidity 105 %", 21.5, 760.0, 105.0, true, 100.0},
        {"humidity 105.1 %", 21.5, 760.0, 105.1, true, 45.0},
        {"humidity just below 0 %", 21.5, 760.0, -0.001, true, 45.0},
        {"humidity NaN", 21.5, 760.0, kNan, true, 45.0},
        {"humidity that overflows float", 21.5, 760.0, 3.5e38, true, 45.0},
        {"pressure 0 with humidity 101.5 %", 21.5, 0.0, 101.5, false, 101.5},
        {"temperature NaN with humidity 45 %", kNan, 760.0, 45.0, false, 45.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppLog::TakeRecentLines();
        // A copy, because the call writes the corrected humidity back through this argument.
        double percent = c.percent;
        EXPECT_EQ(WeatherMan::AdmitStationReading(c.celsius, c.mmHg, percent, 45.0,
                                                  QStringLiteral("Thommen HM30")),
                  c.admitted);
        if (c.admitted) {
            EXPECT_EQ(percent, c.read);
        }
        // A refused value, or reading, is logged once; 100 % is no refusal.
        const bool refused = !c.admitted || c.read != 100.0;
        EXPECT_EQ(AppLog::TakeRecentLines().filter(QStringLiteral("refused")).size(),
                  refused ? 1 : 0);
    }
}
