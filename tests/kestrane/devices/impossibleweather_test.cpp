// Readings that air cannot give (not finite as a float, no pressure, a
// temperature at or below absolute zero) from each weather station on its
// line: the driver base refuses the reading and keeps the last good weather,
// and the TP-Link driver's Thommen keeps its values; the next good reading is
// taken again. A humidity a little above 100 % is read as 100 %; any other
// humidity that air cannot have is refused alone: the reading's temperature
// and pressure are taken with the last good humidity.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/devices/thommenhm30_tp.h"
#include "support/fakeweatherstation.h"
#include "support/kestrane/recordingcallback.h"
#include "support/serialportmap.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

enum Kind { perception, thommen, meteo, thommenTp };

// A reading in the station's own words and units.
struct Values {
    QByteArray temperature; // degrees Celsius (Perception: tenths of a degree Fahrenheit)
    QByteArray pressure;    // mmHg (AT meteo: hPa; Perception: thousandths of an inHg)
    QByteArray humidity;    // percent
};

const Values kGood[] = {{"21.5", "760.0", "45.0"},
                        {"21.5", "760.0", "45.0"},
                        {"21.5", "1013.25", "45.0"},
                        {"21.5", "760.0", "45.0"}};
const Values kGoodPerception{"707", "29921", "45"};

QByteArray LoopPacket(const Values& v) {
    QByteArray packet(18, '\0');
    packet[0] = '\x01';
    qToLittleEndian(qint16(v.temperature.toInt()), packet.data() + 1);
    qToLittleEndian(qint16(v.pressure.toInt()), packet.data() + 8);
    packet[10] = char(quint8(v.humidity.toInt()));
    return packet;
}

QByteArray Readall(const Values& v) {
    const QByteArray reply = "BARO " + v.pressure + " mmHg HUMI " + v.humidity + " rh TEMP1 " +
                             v.temperature + " C TEMP2 21.4 C ALTI 550 ft DEW 9.8 C";
    return reply.leftJustified(100, ' ');
}

FakeWeatherStation::Answer Answers(Kind kind, const Values& v) {
    switch (kind) {
    case perception:
        return FakeAnswers::PerceptionII(LoopPacket(v));
    case thommen:
    case thommenTp:
        return FakeAnswers::Thommen(Readall(v));
    case meteo:
        return FakeAnswers::AtMeteo("St: 0 T: " + v.temperature + " W: 1.0 P: " + v.pressure +
                                    " H: " + v.humidity);
    }
    return {};
}

struct ImpossibleCase {
    std::string name;
    Kind kind;
    Values values;
    bool possible;
    // The station's text holds no number the codec reads ("nan", "inf",
    // 1e400): the reading fails there, before the rule for air is asked.
    bool unreadable = false;
    // The humidity alone is refused: the reading stands with the last good
    // humidity.
    bool humidityRefused = false;
};

class ImpossibleWeather : public ::testing::TestWithParam<ImpossibleCase> {
protected:
    MessageBoxScript boxes;
    RecordingCallBack callback;
};

// One station, found on its highest port, read through the driver base (the
// external stations) or directly (the TP-Link driver's Thommen).
class Reader {
public:
    Reader(Kind kind, const QString& device, RecordingCallBack& callback)
        : m_kind(kind), m_driver(&callback) {
        const int highest = kind == meteo ? 26 : kind == thommenTp ? 1 : 16;
        if (highest > 1)
            m_ports.MapMissing(1, highest - 1);
        m_ports.Map(highest, device);
        m_driver.weatherSource = TrackerLowLevel::weatherExternal;
    }
    bool Connect() {
        if (m_kind == thommenTp)
            return m_tp.Activate() == 1;
        const int station = m_kind == perception ? TrackerLowLevel::stationPerceptionII
                            : m_kind == thommen  ? TrackerLowLevel::stationThommenHM30
                                                 : TrackerLowLevel::stationATMeteoStation;
        return m_driver.CreateExternalWeatherSource(station);
    }
    bool Read(double& t, double& p, double& h) {
        if (m_kind == thommenTp) {
            if (!m_tp.ReadWeather())
                return false;
            t = m_tp.temperature;
            p = m_tp.pressure;
            h = m_tp.humidity;
            return true;
        }
        QString text;
        return m_driver.ReadExternalWeatherSource(t, p, h, text);
    }
    // The weather the tracker would be given now.
    WeatherMan Kept() const {
        WeatherMan kept;
        if (m_kind != thommenTp)
            return m_driver.externalWeather;
        kept.SetTemperature(float(m_tp.temperature));
        kept.SetPressure(float(m_tp.pressure));
        kept.SetHumidity(float(m_tp.humidity));
        return kept;
    }

private:
    Kind m_kind;
    SerialPortMap m_ports;
    TrackerLowLevel m_driver;
    ThommenHM30_TP m_tp;
};

} // namespace

TEST_P(ImpossibleWeather, IsRefusedAndTheLastGoodWeatherStays) {
    const ImpossibleCase& c = GetParam();
    const Values& good = c.kind == perception ? kGoodPerception : kGood[c.kind];
    FakeWeatherStation fake(Answers(c.kind, good));
    Reader reader(c.kind, fake.DevicePath(), callback);
    ASSERT_TRUE(reader.Connect());
    double t = -1, p = -1, h = -1;
    ASSERT_TRUE(reader.Read(t, p, h));
    const WeatherMan before = reader.Kept();
    EXPECT_NEAR(before.GetTemperature(), 21.5, 0.01);

    fake.SetAnswer(Answers(c.kind, c.values));
    AppLog::TakeRecentLines();
    t = p = h = -1;
    EXPECT_EQ(reader.Read(t, p, h), c.possible);
    if (c.possible) {
        EXPECT_GT(t, WeatherMan::kAbsoluteZeroCelsius);
        EXPECT_GE(h, 0.0);
        EXPECT_LE(h, 100.0);
        if (c.humidityRefused) {
            EXPECT_EQ(h, 45.0);
            EXPECT_FLOAT_EQ(reader.Kept().GetHumidity(), 45.0f);
            EXPECT_EQ(AppLog::TakeRecentLines().filter(QStringLiteral("refused")).size(), 1);
        }
    } else {
        EXPECT_EQ(t, -1.0);
        EXPECT_EQ(p, -1.0);
        EXPECT_EQ(h, -1.0);
        EXPECT_EQ(reader.Kept(), before);
        if (!c.unreadable) {
            EXPECT_EQ(AppLog::TakeRecentLines().filter(QStringLiteral("refused")).size(), 1);
        }
    }

    // The station's good values come through again.
    fake.SetAnswer(Answers(c.kind, good));
    ASSERT_TRUE(reader.Read(t, p, h));
    EXPECT_NEAR(t, 21.5, 0.01);
    EXPECT_NEAR(p, 760.0, 0.01);
    EXPECT_NEAR(h, 45.0, 1e-9);
}

namespace {

std::vector<ImpossibleCase> Cases() {
    const struct {
        const char* name;
        Values values;
        bool possible;
        bool humidityRefused = false;
    } text[] = {
        {"Humidity100", {"21.5", "760.0", "100.0"}, true},
        {"Humidity0", {"21.5", "760.0", "0.0"}, true},
        {"HumidityAbove100", {"21.5", "760.0", "100.5"}, true},
        {"Humidity400", {"21.5", "760.0", "400"}, true, true},
        {"HumidityBelow0", {"21.5", "760.0", "-0.5"}, true, true},
        {"PressureJustAbove0", {"21.5", "0.01", "45.0"}, true},
        {"Pressure0", {"21.5", "0", "45.0"}, false},
        {"PressureBelow0", {"21.5", "-76.2", "45.0"}, false},
        {"JustAboveAbsoluteZero", {"-273.1", "760.0", "45.0"}, true},
        {"AbsoluteZero", {"-273.15", "760.0", "45.0"}, false},
        {"BelowAbsoluteZero", {"-300", "760.0", "45.0"}, false},
        {"Temperature1e300", {"1e300", "760.0", "45.0"}, false},
        {"TemperatureOverflowingFloat", {"3.5e38", "760.0", "45.0"}, false},
        {"Pressure1e300", {"21.5", "1e300", "45.0"}, false},
        {"HumidityOverflowingFloat", {"21.5", "760.0", "-3.5e38"}, true, true},
        {"HumidityAndPressureImpossible", {"21.5", "0", "400"}, false},
    };
    const struct {
        const char* name;
        Values values;
    } unreadable[] = {
        {"TemperatureNaN", {"nan", "760.0", "45.0"}},
        {"TemperatureMinusInfinite", {"-inf", "760.0", "45.0"}},
        {"PressureInfinite", {"21.5", "inf", "45.0"}},
        {"PressureNaN", {"21.5", "nan", "45.0"}},
        {"HumidityNaN", {"21.5", "760.0", "nan"}},
        {"HumidityInfinite", {"21.5", "760.0", "inf"}},
        {"TemperatureOverflowingDouble", {"1e400", "760.0", "45.0"}},
    };
    // The Perception II's binary numbers: tenths of a degree Fahrenheit,
    // thousandths of an inch of mercury, a humidity byte.
    const struct {
        const char* name;
        Values values;
        bool possible;
        bool humidityRefused = false;
    } binary[] = {
        {"Humidity100", {"707", "29921", "100"}, true},
        {"Humidity0", {"707", "29921", "0"}, true},
        {"Humidity101", {"707", "29921", "101"}, true},
        {"Humidity150", {"707", "29921", "150"}, true, true},
        {"PressureJustAbove0", {"707", "1", "45"}, true},
        {"Pressure0", {"707", "0", "45"}, false},
        {"PressureBelow0", {"707", "-1000", "45"}, false},
        {"DashedValues", {"32767", "0", "150"}, false},
    };
    // Meteo pressures are hPa: the mmHg texts of the rows stand for hPa
    // there, which keeps every row on the same side of its range.
    std::vector<ImpossibleCase> cases;
    const struct {
        const char* name;
        Kind kind;
    } kinds[] = {{"ThommenHM30", thommen}, {"ATMeteo", meteo}, {"ThommenTP", thommenTp}};
    for (const auto& k : kinds) {
        for (const auto& row : text)
            cases.push_back({std::string(k.name) + row.name, k.kind, row.values, row.possible,
                             false, row.humidityRefused});
        for (const auto& row : unreadable)
            cases.push_back({std::string(k.name) + row.name, k.kind, row.values, false, true});
    }
    for (const auto& row : binary)
        cases.push_back({std::string("PerceptionII") + row.name, perception, row.values,
                         row.possible, false, row.humidityRefused});
    return cases;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Readings, ImpossibleWeather, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ImpossibleCase>& info) {
                             return info.param.name;
                         });

namespace {

// A humidity at and a little above 100 % with a good temperature and
// pressure (18.5 degrees, 750 mmHg), in the station's own words.
struct HumidityCase {
    std::string name;
    Kind kind;
    Values values;
    // The humidity the reading gives: 100 % up to 105 %, the last good one
    // beyond.
    double humidity;
};

class StationHumidity : public ::testing::TestWithParam<HumidityCase> {
protected:
    MessageBoxScript boxes;
    RecordingCallBack callback;
};

} // namespace

TEST_P(StationHumidity, UpTo105PercentIsFullAndBeyondOnlyTheHumidityIsRefused) {
    const HumidityCase& c = GetParam();
    const Values& good = c.kind == perception ? kGoodPerception : kGood[c.kind];
    FakeWeatherStation fake(Answers(c.kind, good));
    Reader reader(c.kind, fake.DevicePath(), callback);
    ASSERT_TRUE(reader.Connect());
    double t = -1, p = -1, h = -1;
    ASSERT_TRUE(reader.Read(t, p, h));
    EXPECT_EQ(h, 45.0);

    fake.SetAnswer(Answers(c.kind, c.values));
    AppLog::TakeRecentLines();
    ASSERT_TRUE(reader.Read(t, p, h));
    EXPECT_NEAR(t, 18.5, 0.02);
    EXPECT_NEAR(p, 750.0, 0.02);
    EXPECT_EQ(h, c.humidity);
    const WeatherMan kept = reader.Kept();
    EXPECT_FLOAT_EQ(kept.GetTemperature(), float(t));
    EXPECT_FLOAT_EQ(kept.GetPressure(), float(p));
    EXPECT_FLOAT_EQ(kept.GetHumidity(), float(c.humidity));
    // Only a refused humidity is logged, once.
    EXPECT_EQ(AppLog::TakeRecentLines().filter(QStringLiteral("refused")).size(),
              c.humidity == 100.0 ? 0 : 1);
}

namespace {

std::vector<HumidityCase> HumidityCases() {
    const struct {
        const char* name;
        const char* humidity;
        double read;
    } rows[] = {{"100", "100.0", 100.0},
                {"101_5", "101.5", 100.0},
                {"105", "105.0", 100.0},
                {"105_1", "105.1", 45.0}};
    std::vector<HumidityCase> cases;
    const struct {
        const char* name;
        Kind kind;
        QByteArray pressure; // 750 mmHg in the station's unit
    } kinds[] = {{"ThommenHM30", thommen, "750.0"},
                 {"ATMeteo", meteo, "999.918700"},
                 {"ThommenTP", thommenTp, "750.0"}};
    for (const auto& k : kinds) {
        for (const auto& row : rows)
            cases.push_back({std::string(k.name) + "Humidity" + row.name, k.kind,
                             Values{"18.5", k.pressure, row.humidity}, row.read});
    }
    // The Perception II's humidity is a whole percent: 100, 101, 105, 106.
    // 65.3 F is 18.5 C; 29.528 inHg is 750.0 mmHg.
    const struct {
        const char* name;
        const char* humidity;
        double read;
    } wholes[] = {
        {"100", "100", 100.0}, {"101", "101", 100.0}, {"105", "105", 100.0}, {"106", "106", 45.0}};
    for (const auto& row : wholes)
        cases.push_back({std::string("PerceptionIIHumidity") + row.name, perception,
                         Values{"653", "29528", row.humidity}, row.read});
    return cases;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Readings, StationHumidity, ::testing::ValuesIn(HumidityCases()),
                         [](const ::testing::TestParamInfo<HumidityCase>& info) {
                             return info.param.name;
                         });
