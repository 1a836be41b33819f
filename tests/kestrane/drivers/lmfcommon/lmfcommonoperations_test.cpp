// The operations every LMF family runs the same way: version comparisons,
// rounding, OLE dates with milliseconds and the firmware check on the
// simulated tracker.
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "support/kestrane/recordingcallback.h"
#include "support/lmf/simfixture.h"
#include "vendor/lmf/simtracker.h"

#include <gtest/gtest.h>

using namespace lmf;

// Checks the small helpers for versions, rounding and dates on plain values, then the firmware
// check on a connected simulated tracker. The helper tests are tables of inputs and results chosen
// around the borders where a simpler method would give another answer. The firmware test sets a
// pair of versions on the simulator, asks for the comparison and checks that both strings come
// back, then makes the read fail.
TEST(LmfVersionTest, IsVersionAtLeastReadsTheFirstTwoNumbers) {
    struct Case {
        const char* version;
        int major, minor;
        bool atLeast;
    };
    // The parts are compared as whole numbers, so 1.10 is above 1.9 although it is smaller as a
    // decimal. A part that cannot be read counts as 0: "x.5" passes for 0.5, and an empty string
    // fails for 0.1.
    const Case cases[] = {
        {"1.1", 1, 1, true},    {"1.2.3", 1, 1, true}, {"2.0", 1, 1, true},
        {"1.0.9", 1, 1, false}, {"0.9", 1, 1, false},  {"1.10", 1, 9, true},
        {"10.0", 9, 0, true},   {"x.5", 0, 5, true},   {"", 0, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsVersionAtLeast(QString::fromUtf8(c.version), c.major, c.minor), c.atLeast)
            << c.version << " against " << c.major << "." << c.minor;
}

TEST(LmfRoundingTest, RoundToDecimalPlaces) {
    struct Case {
        double value;
        int places;
        double result;
    };
    // Negative places round left of the point: 1234.5 by -2 gives 1200. Places of 5 and -5 give 0
    // and not the value. Halves go upwards, so -2.5 becomes -2, where std::round would give -3.
    const Case cases[] = {
        {2.34567, 2, 2.35}, {1234.5, -2, 1200.0}, {7.77, 5, 0.0},
        {7.77, -5, 0.0},    {2.5, 0, 3.0},        {-2.5, 0, -2.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundToDecimalPlaces(c.value, c.places), c.result)
            << c.value << " by " << c.places;
}

TEST(LmfOleDateTest, MillisecondsAreKeptNotRoundedIntoTheNextSecond) {
    struct Case {
        int hour, minute, second, ms;
    };
    // Rounding to whole seconds would turn 23:59:59.999 into midnight of the next day and
    // 12:00:00.750 into 12:00:01.
    const Case cases[] = {{12, 0, 0, 750}, {23, 59, 59, 999}, {6, 30, 15, 0}, {0, 0, 0, 1}};
    for (const Case& c : cases) {
        // Near 46000 a double moves in steps of about 0.6 microseconds, so the fraction may fall
        // just short of the intended millisecond and simply cutting it off could lose one.
        const DATE date =
            46000.0 + (c.hour * 3600.0 + c.minute * 60.0 + c.second + c.ms / 1000.0) / 86400.0;
        SYSTEMTIME time;
        ASSERT_TRUE(OleDateToSystemTime(date, time));
        EXPECT_EQ(time.wHour, c.hour);
        EXPECT_EQ(time.wMinute, c.minute);
        EXPECT_EQ(time.wSecond, c.second);
        EXPECT_EQ(time.wMilliseconds, c.ms);
    }
    SYSTEMTIME time;
    ASSERT_TRUE(OleDateToSystemTime(45000.5, time));
    // Day 45000 after 30 December 1899 is 15 March 2023, and the half day is noon.
    EXPECT_EQ(QList<int>({time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                          time.wSecond, time.wMilliseconds}),
              QList<int>({2023, 3, 15, 12, 0, 0, 0}));
    EXPECT_FALSE(OleDateToSystemTime(1e9, time)) << "beyond the year 9999";
}

class LmfFirmwareTest : public lmf::test::LmfSimFixture {};

TEST_F(LmfFirmwareTest, CheckLmfFirmwareVersionSaysWhetherTheInstalledIsNewer) {
    RecordingCallBack callback;
    TrackerLowLevel driver(&callback);
    QString installed, expected;
    EXPECT_FALSE(CheckLmfFirmwareVersion(driver, nullptr, installed, expected)) << "no tracker";

    struct Case {
        const char* installed;
        const char* expected;
        bool newer;
    };
    const Case cases[] = {
        {"1.3.0", "1.2.5", true},  {"1.2.5", "1.2.5", false}, {"2.0.1", "1.9.9", true},
        {"1.2.9", "1.3.0", false}, {"2.0", "1.9", true},      {"1.5", "1.4", true},
        {"1.4", "1.4", false},     {"1.3", "1.4", false},     {"0.9", "1.0", false},
        {"1.10", "1.9", true},     {"10.0", "9.0", true},     {"1.4.2.7", "1.4", false},
        {"1.5.0.1", "1.4", true},
    };
    const auto sim = SimTracker::Find(QStringLiteral("at500simulator"));
    const auto tracker = Connect(QStringLiteral("at500simulator"));
    for (const Case& c : cases) {
        sim->SetFirmware(QString::fromUtf8(c.installed), QString::fromUtf8(c.expected), false);
        EXPECT_EQ(CheckLmfFirmwareVersion(driver, tracker, installed, expected), c.newer)
            << c.installed << " against " << c.expected;
        // Both strings are filled in whatever the comparison says, so a caller can show them in
        // either case.
        EXPECT_EQ(installed, QString::fromUtf8(c.installed));
        EXPECT_EQ(expected, QString::fromUtf8(c.expected));
    }

    sim->FailNext(QStringLiteral("LmfTracker.FirmwareVersion"), SimFailure::LmfException, E_FAIL,
                  200004);
    // False therefore means "not newer" or "could not be read"; a failed read shows itself through
    // the host's report and not through the result.
    EXPECT_FALSE(CheckLmfFirmwareVersion(driver, tracker, installed, expected));
    EXPECT_EQ(callback.Count("OnReportDataAvailable"), 1) << "the exception's lines alone";
    EXPECT_EQ(callback.Count("SetPromptText"), 0);
}
