// The program signed on by the host reads its weather from the Perception II
// and the Thommen HM30 over a pseudo-terminal: a normal reading reaches the host
// exact; a reading whose answer comes late, with other values, with or
// without its end character, ends 3, and the next request and the next
// measurement carry the station's fresh values, not the late ones. The AT
// meteo station's reading waits half a second of real time, which a loaded
// machine can outlast: its late and unended answers are rows of the
// stations' own fault table.
#include "framework/clock.h"
#include "hostrequesttestkit.h"
#include "kestrane/core/trackerlowlevel.h"
#include "support/fakeweatherstation.h"
#include "support/serialportmap.h"
#include "ulvo/ulvolang.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace apptest;

namespace {

// One reading in Celsius, mmHg and percent.
struct Air {
    double celsius;
    double mmHg;
    double humidity;
};

// The three readings of a row: the first, the late one, and the fresh one
// after it. Each station says them in its own units.
const Air kFirst{21.5, 760.0, 45.0};
const Air kLate{11.5, 770.0, 60.0};
const Air kFresh{25.0, 750.0, 30.0};

// The Perception II's packet: tenths of a degree Fahrenheit, thousandths of
// an inch of mercury, the humidity byte.
QByteArray LoopPacket(const Air& air) {
    QByteArray packet(18, '\0');
    packet[0] = '\x01';
    qToLittleEndian(qint16(qRound((air.celsius * 9.0 / 5.0 + 32.0) * 10.0)), packet.data() + 1);
    qToLittleEndian(qint16(qRound(air.mmHg / 25.4 * 1000.0)), packet.data() + 8);
    packet[10] = char(qRound(air.humidity));
    return packet;
}

QByteArray Readall(const Air& air) {
    const QByteArray reply = "BARO " + QByteArray::number(air.mmHg, 'f', 1) + " mmHg HUMI " +
                             QByteArray::number(air.humidity, 'f', 1) + " rh TEMP1 " +
                             QByteArray::number(air.celsius, 'f', 1) +
                             " C TEMP2 21.4 C ALTI 550 ft DEW 9.8 C";
    return reply.leftJustified(100, ' ');
}

struct StationCase {
    std::string name;
    int kind;    // the driver's station number
    int highest; // the port the station answers on, the last one searched
    std::function<FakeWeatherStation::Answer(const Air&)> answers;
};

const StationCase kStations[] = {
    {"PerceptionII", TrackerLowLevel::stationPerceptionII, 16,
     [](const Air& air) { return FakeAnswers::PerceptionII(LoopPacket(air)); }},
    {"ThommenHM30", TrackerLowLevel::stationThommenHM30, 16,
     [](const Air& air) { return FakeAnswers::Thommen(Readall(air)); }},
};

// A case: a station whose late answer comes whole or without its end
// character (the Perception II's acknowledgement, the others' CR and LF).
struct LateCase {
    std::string name;
    const StationCase* station;
    bool unended;
};

void PrintTo(const LateCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<LateCase> LateCases() {
    std::vector<LateCase> cases;
    for (const StationCase& station : kStations) {
        cases.push_back({station.name + "Late", &station, false});
        cases.push_back({station.name + "LateUnended", &station, true});
    }
    return cases;
}

// The station's answers without the end character that closes each.
FakeWeatherStation::Answer Unended(const StationCase& station, FakeWeatherStation::Answer whole) {
    const bool acknowledged = station.kind == TrackerLowLevel::stationPerceptionII;
    return [acknowledged, whole](const QByteArray& command) {
        return FakeAnswers::Unended(whole(command), acknowledged);
    };
}

// Clock time that follows real time from where the real clock stood, and
// on request runs faster for a while: a reading that waits for an answer
// the station holds back ends in a fraction of its time. It never goes
// back, so no time stamp the program took ever lies in the future.
class HurriedClock {
public:
    HurriedClock() : m_from(Clock::GetTickCount()) {
        m_real.start();
        Clock::SetTickSource([this] { return Now(); });
    }
    ~HurriedClock() { Clock::SetTickSource({}); }
    HurriedClock(const HurriedClock&) = delete;
    HurriedClock& operator=(const HurriedClock&) = delete;

    // From now on clock time runs `ratio` times as fast as real time.
    void SetRatio(quint32 ratio) {
        const QMutexLocker lock(&m_mutex);
        m_from = NowLocked();
        m_realFrom = m_real.elapsed();
        m_ratio = ratio;
    }

private:
    quint32 Now() {
        const QMutexLocker lock(&m_mutex);
        return NowLocked();
    }
    quint32 NowLocked() const {
        return m_from + quint32((m_real.elapsed() - m_realFrom) * m_ratio);
    }

    QMutex m_mutex;
    QElapsedTimer m_real;
    quint32 m_from;
    qint64 m_realFrom = 0;
    quint32 m_ratio = 1;
};

class ExternalWeatherProgramTest : public HostRequestTest,
                                   public ::testing::WithParamInterface<LateCase> {
protected:
    QJsonObject LastSent(const QString& className) const {
        const QList<QJsonObject> sent = host->Sent(className);
        return sent.isEmpty() ? QJsonObject() : sent.last();
    }
    // The weather of the host's read, or of the last point measured, in
    // degrees Fahrenheit, inches of mercury and percent, against the reading.
    static void ExpectWeather(const QJsonObject& weather, const Air& air, double mmHg) {
        EXPECT_NEAR(weather.value(QStringLiteral("temperature")).toDouble(),
                    air.celsius * 9.0 / 5.0 + 32.0, 1e-3);
        EXPECT_NEAR(weather.value(QStringLiteral("pressure")).toDouble(), mmHg / 25.4, 1e-4);
        EXPECT_NEAR(weather.value(QStringLiteral("humidity")).toDouble(), air.humidity, 1e-4);
    }

    // Installed once the program runs and kept until it has gone.
    std::optional<HurriedClock> clock;
};

} // namespace

TEST_P(ExternalWeatherProgramTest, ALateAnswerEndsItsRequestAndTheNextOnesCarryFreshValues) {
    const StationCase& c = *GetParam().station;
    // The station and its port outlive the program, which says goodbye to
    // the station as it closes.
    FakeWeatherStation fake(c.answers(kFirst));
    SerialPortMap ports;
    ports.MapMissing(1, c.highest - 1);
    ports.Map(c.highest, fake.DevicePath());
    // The pressure the station reports for a reading, rounded as its units
    // round it: the Perception II's barometer counts thousandths of an inch
    // of mercury.
    const auto reported = [&](const Air& air) {
        return c.kind == TrackerLowLevel::stationPerceptionII
                   ? qRound(air.mmHg / 25.4 * 1000.0) * 25.4 / 1000.0
                   : air.mmHg;
    };

    RunProgram({}, [&](CVantorelDlg&) {
        RequestSim& driver = UseRequestSim<RequestSim>();
        ASSERT_TRUE(driver.CreateExternalWeatherSource(c.kind));
        driver.weatherSource = TrackerLowLevel::weatherExternal;

        // A normal reading reaches the host exact.
        EXPECT_EQ(Request(QStringLiteral("VXIPGetAirTemperature"), true).completion,
                  QStringLiteral("ProcessCompleted 2"));
        EXPECT_EQ(LastSent(QStringLiteral("VXIPGetAirTemperature"))
                      .value(QStringLiteral("value"))
                      .toDouble(),
                  21.5);
        EXPECT_EQ(Request(QStringLiteral("VXIPSetWeather"), true).completion,
                  QStringLiteral("ProcessCompleted 2"));
        ExpectWeather(
            LastSent(QStringLiteral("VXIPSetWeather")).value(QStringLiteral("weather")).toObject(),
            kFirst, reported(kFirst));

        // The station answers the next reading only after it has given up.
        // The reading waits a twentieth of its time.
        clock.emplace().SetRatio(20);
        fake.SetAnswer(GetParam().unended ? Unended(c, c.answers(kLate)) : c.answers(kLate));
        fake.Hold();
        EXPECT_EQ(Request(QStringLiteral("VXIPSetWeather"), true).completion,
                  QStringLiteral("ProcessCompleted 3"));
        clock->SetRatio(1);
        fake.SetAnswer(c.answers(kFresh));
        fake.ReleaseHeld();
        // The late answer stands on the line when the next request goes.
        ASSERT_TRUE(fake.WaitLineReadable(5000));

        EXPECT_EQ(Request(QStringLiteral("VXIPSetWeather"), true).completion,
                  QStringLiteral("ProcessCompleted 2"));
        ExpectWeather(
            LastSent(QStringLiteral("VXIPSetWeather")).value(QStringLiteral("weather")).toObject(),
            kFresh, reported(kFresh));

        QString reply;
        ASSERT_TRUE(Tracker().SetMeasProfileByName(Tr("Single Pt. To VX"), reply));
        EXPECT_EQ(
            Request(QStringLiteral("VXIPInstrumentAction actionCode=0 position=[100,30,80]"), true)
                .completion,
            QStringLiteral("MeasurementDone 2"));
        ExpectWeather(
            LastSent(QStringLiteral("VXIPMeasurement")).value(QStringLiteral("weather")).toObject(),
            kFresh, reported(kFresh));
        EXPECT_EQ(Request(QStringLiteral("VXIPGetAirTemperature"), true).completion,
                  QStringLiteral("ProcessCompleted 2"));
        EXPECT_EQ(LastSent(QStringLiteral("VXIPGetAirTemperature"))
                      .value(QStringLiteral("value"))
                      .toDouble(),
                  25.0);
    });
}

INSTANTIATE_TEST_SUITE_P(Stations, ExternalWeatherProgramTest, ::testing::ValuesIn(LateCases()),
                         [](const ::testing::TestParamInfo<LateCase>& info) {
                             return info.param.name;
                         });
