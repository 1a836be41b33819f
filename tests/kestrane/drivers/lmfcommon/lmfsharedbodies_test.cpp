// The bodies the LMF families share: rotations from quaternions, tracker
// angles of a point, and the meteo station's values by kind.
#include "kestrane/core/alarms.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfsharedbodies.h"
#include "support/kestrane/recordingcallback.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// A driver that counts its part-temperature readings.
class CountingDriver : public TrackerLowLevel {
public:
    using TrackerLowLevel::TrackerLowLevel;
    // Tells whether a weather change led to a reading of the part temperature, and how often.
    int partTemperatureReads = 0;
    bool ReadPartTemperature(double& value) override {
        ++partTemperatureReads;
        value = 0.0;
        return true;
    }
};

} // namespace

TEST(LmfQuaternionTest, TheRotationMatrixOfEachQuaternion) {
    // A quaternion holds the cosine and sine of half the angle. For 90 degrees both are those of
    // 45 degrees, the square root of one half.
    const double h = std::sqrt(0.5);
    struct Case {
        const char* name;
        double w, x, y, z;
        double m[3][3];
    };
    const Case cases[] = {
        {"identity", 1, 0, 0, 0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"90 about X", h, h, 0, 0, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
        {"90 about Y", h, 0, h, 0, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
        {"90 about Z", h, 0, 0, h, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Transform t = QuaternionToTransform(c.w, c.x, c.y, c.z);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                EXPECT_NEAR(t.GetElement(row, column), c.m[row][column], 1e-12)
                    << row << "," << column;
            // Column 3 of the transform holds the translation, which a pure rotation leaves at
            // exactly zero.
            EXPECT_EQ(t.GetElement(row, 3), 0.0) << "no translation";
        }
    }
}

TEST(LmfTrackerAnglesTest, APointsAnglesComeInZeroTo360) {
    const double r = M_PI / 180.0;
    struct Case {
        const char* name;
        Vector xyz;
        double distance, horizontal, vertical;
    };
    // The horizontal angle grows from +X towards -Y, and the vertical one is measured down from
    // +Z. A point 30 degrees towards +Y thus comes out at -30 and is brought to 330, with 90 for
    // lying in the XY plane. (1, 0, -1) lies 45 degrees below that plane and gives 135.
    const Case cases[] = {
        {"30 degrees left becomes 330", Vector(2 * std::cos(30 * r), 2 * std::sin(30 * r), 0), 2,
         330, 90},
        {"30 degrees right becomes 30", Vector(std::cos(30 * r), -std::sin(30 * r), 0), 1, 30, 90},
        {"straight up", Vector(0, 0, 5), 5, 0, 0},
        {"below, on +X", Vector(1, 0, -1), std::sqrt(2.0), 0, 135},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector rtp;
        ASSERT_TRUE(ConvertXYZToTrackerAngles(c.xyz, rtp));
        EXPECT_NEAR(rtp.x, c.distance, 1e-12);
        EXPECT_NEAR(rtp.y, c.horizontal, 1e-9);
        EXPECT_NEAR(rtp.z, c.vertical, 1e-9);
    }
    Vector untouched(7, 8, 9);
    // The origin has no direction, so the conversion refuses it and leaves the output as it was.
    EXPECT_FALSE(ConvertXYZToTrackerAngles(Vector(0, 0, 0), untouched));
    EXPECT_EQ(untouched.x, 7.0);
    EXPECT_EQ(untouched.z, 9.0);
}

TEST(LmfTrackerAnglesTest, AnAngleIsBroughtIntoZeroTo360ByOneTurn) {
    // Both ends of the range stay as they are: 360 is not folded to 0, while -360 plus one turn
    // gives 0.
    const std::pair<double, double> cases[] = {{370, 10}, {-30, 330}, {30, 30},
                                               {0, 0},    {360, 360}, {-360, 0}};
    for (const auto& [in, out] : cases)
        EXPECT_DOUBLE_EQ(AngleInto0To360(in), out) << in;
}

TEST(LmfWeatherTest, TheMeteoStationsValuesGoToTheRecordOfTheirKind) {
    struct Case {
        int kind;
        bool abort;
        int source; // the driver's weather source afterwards
        const char* record;
    };
    const Case cases[] = {
        {TrackerLowLevel::weatherInternal, false, 1, "internal"},
        {TrackerLowLevel::weatherManual, false, 0, "manual"},
        {TrackerLowLevel::weatherExternal, false, 2, "external"},
        {TrackerLowLevel::weatherExternalLost, false, 3, nullptr},
        {TrackerLowLevel::weatherInternal, true, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        RecordingCallBack callback;
        CountingDriver driver(&callback);
        // Starting from the external source makes the aborted case visible: its source stays 2,
        // where the internal kind would have set 1.
        driver.weatherSource = TrackerLowLevel::weatherExternal;
        driver.abortFlag = c.abort;
        // A value unlike the incoming 21.25, so the manual record matches only when it was really
        // written.
        driver.manualWeather.SetTemperature(5.0f);
        OnLmfEnvironmentalValuesChanged(driver, 21.25, 751.5, 42.0, c.kind);
        EXPECT_EQ(driver.weatherSource, c.source);
        const QString record = c.record ? QString::fromUtf8(c.record) : QString();
        // Exact comparison is sound because 21.25, 751.5 and 42 have exact float values. The time
        // stamp must be set along with them.
        const auto holds = [](const WeatherMan& w) {
            return w.GetTemperature() == 21.25f && w.GetPressure() == 751.5f &&
                   w.GetHumidity() == 42.0f && w.GetTimeStamp() != 0;
        };
        // Each record is compared with the expected name, so this catches both a missing write and
        // a write to the wrong record. An empty name expects no record to match.
        EXPECT_EQ(holds(driver.internalWeather), record == "internal");
        EXPECT_EQ(holds(driver.manualWeather), record == "manual");
        EXPECT_EQ(holds(driver.externalWeather), record == "external");
        // Only the internal kind that is not aborted goes on to the part temperature and the
        // alarms. The manual and external kinds stop at their record.
        const bool live = record == "internal";
        EXPECT_EQ(driver.partTemperatureReads, live ? 1 : 0);
        EXPECT_EQ(driver.alarms->HasReading(Alarms::airTemperature), live);
        if (live) {
            EXPECT_EQ(driver.alarms->GetAirTemperature(), 21.25);
            EXPECT_EQ(driver.alarms->GetAirPressure(), 751.5);
            EXPECT_EQ(driver.alarms->GetHumidity(), 42.0);
        }
    }
}
