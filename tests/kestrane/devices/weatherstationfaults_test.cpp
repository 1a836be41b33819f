// The weather stations against a station that misbehaves once: an answer
// that never comes or comes late, one cut short, garbled or far too long,
// and numbers that are not finite. The reading fails within its time, hands
// no value on, and the next reading of a station that behaves again works.
// A line that hangs up is closed once and leaves the program idle; a reply
// that never ends costs no memory.
#include "framework/clock.h"
#include "framework/log.h"
#include "framework/memoryusage.h"
#include "framework/ui/messagebox.h"
#include "kestrane/devices/atmeteostation.h"
#include "kestrane/devices/perceptionii.h"
#include "kestrane/devices/thommenhm30.h"
#include "kestrane/devices/thommenhm30_tp.h"
#include "support/fakeweatherstation.h"
#include "support/memorymargin.h"
#include "support/otherthread.h"
#include "support/processcpu.h"
#include "support/serialportmap.h"
#include "support/steppingclock.h"

#include <QElapsedTimer>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The good values each station reports: 21.5 degrees, 760 mmHg, 45 %.
QByteArray LoopPacket(qint16 tenthsF = 707) { // 70.7 F
    QByteArray packet(18, '\0');
    packet[0] = '\x01';
    qToLittleEndian(tenthsF, packet.data() + 1);
    qToLittleEndian(qint16(29921), packet.data() + 8);
    packet[10] = char(45);
    return packet;
}

QByteArray ThommenReadall(const QByteArray& temperature) {
    QByteArray reply = "BARO 760.0 mmHg HUMI 45.0 rh TEMP1 " + temperature +
                       " C TEMP2 21.4 C ALTI 550 ft DEW 9.8 C";
    return reply.leftJustified(100, ' ');
}

QByteArray MeteoValues(const QByteArray& temperature) {
    return "St: 0 T: " + temperature + " W: 1.0 P: 1013.25 H: 45.0";
}

// Clock time that runs ten times as fast as real time: a reading that gets
// no answer ends after a tenth of its time, while an answer on its way still
// arrives within it.
class TenfoldClock {
public:
    TenfoldClock() {
        m_real.start();
        Clock::SetTickSource([this] { return quint32(m_real.elapsed() * 10); });
    }
    ~TenfoldClock() { Clock::SetTickSource({}); }
    TenfoldClock(const TenfoldClock&) = delete;
    TenfoldClock& operator=(const TenfoldClock&) = delete;

private:
    QElapsedTimer m_real;
};

// One station on a fake at the far end of its line.
class Station {
public:
    virtual ~Station() = default;
    // The station's answer to a command; `temperature` is the text of the
    // temperature in its reading.
    virtual QByteArray Answer(const QByteArray& command, const QByteArray& temperature) const = 0;
    // The command whose answer is the reading.
    virtual QByteArray ReadingCommand() const = 0;
    virtual bool Connect(const QString& device) = 0;
    virtual bool Read(double& temperature, double& pressure, double& humidity) = 0;
    // Whether what the fake just sent has reached the station's line.
    virtual bool Arrived(const FakeWeatherStation& fake) { return fake.WaitLineReadable(5000); }
};

class PerceptionStation : public Station {
public:
    // The temperature in tenths of a degree Fahrenheit.
    QByteArray Answer(const QByteArray& command, const QByteArray& temperature) const override {
        const qint16 tenthsF = qint16(qRound((temperature.toDouble() * 9.0 / 5.0 + 32.0) * 10.0));
        return command == ReadingCommand() ? "\x06" + LoopPacket(tenthsF) : QByteArray("!");
    }
    QByteArray ReadingCommand() const override { return QByteArray("LOOP\xFF\xFF", 6); }
    bool Connect(const QString& device) override {
        ports.MapMissing(1, 15);
        ports.Map(16, device);
        return station.SearchAndConnect();
    }
    bool Read(double& t, double& p, double& h) override {
        QString text;
        return station.ReadWeather(t, p, h, text);
    }

private:
    SerialPortMap ports;
    PerceptionII station;
};

// Both Thommen stations answer alike.
class ThommenAnswers : public Station {
public:
    QByteArray Answer(const QByteArray& command, const QByteArray& temperature) const override {
        if (command == ReadingCommand())
            return ThommenReadall(temperature) + "\r";
        return command == "remote" ? QByteArray(" ok\r") : QByteArray("OK\r");
    }
    QByteArray ReadingCommand() const override { return "readall"; }
};

class ThommenStation : public ThommenAnswers {
public:
    bool Connect(const QString& device) override {
        ports.MapMissing(1, 15);
        ports.Map(16, device);
        return station.SearchAndConnect();
    }
    bool Read(double& t, double& p, double& h) override {
        QString text;
        return station.ReadWeather(t, p, h, text);
    }

private:
    SerialPortMap ports;
    ThommenHM30 station;
};

class MeteoStation : public Station {
public:
    QByteArray Answer(const QByteArray& command, const QByteArray& temperature) const override {
        if (command == "GETSERIALNO")
            return "GETSERIALNO\r\nSN 4711\r\n";
        if (command == ReadingCommand())
            return "GETVALUES\r\n" + MeteoValues(temperature) + "\r\n";
        return {};
    }
    QByteArray ReadingCommand() const override { return "GETVALUES"; }
    bool Connect(const QString& device) override {
        ports.MapMissing(1, 25);
        ports.Map(26, device);
        return station.SearchAndConnect();
    }
    bool Read(double& t, double& p, double& h) override {
        QString text;
        return station.ReadWeather(t, p, h, text);
    }
    // Its reader thread takes what comes at once.
    bool Arrived(const FakeWeatherStation&) override {
        return AwaitOtherThread([this] { return station.serial.GetLineCount() > 0; });
    }

private:
    SerialPortMap ports;
    ATMeteoStation station;
};

// The TP-Link driver's own Thommen.
class ThommenTpStation : public ThommenAnswers {
public:
    bool Connect(const QString& device) override {
        ports.Map(1, device);
        return station.Activate() == 1;
    }
    bool Read(double& t, double& p, double& h) override {
        if (!station.ReadWeather())
            return false;
        t = station.temperature;
        p = station.pressure;
        h = station.humidity;
        return true;
    }
    // What a failed reading must leave as it was.
    bool Unchanged() const {
        return station.temperature == 20.0 && station.pressure == 715.0 && station.humidity == 50.0;
    }
    bool Arrived(const FakeWeatherStation&) override {
        return AwaitOtherThread([this] { return station.serial.GetLineCount() > 0; });
    }

private:
    SerialPortMap ports;
    ThommenHM30_TP station;
};

enum Kind { perception, thommen, meteo, thommenTp };

// The stations by name, in the order of Kind.
const struct {
    const char* name;
    Kind kind;
} kKinds[] = {{"PerceptionII", perception},
              {"ThommenHM30", thommen},
              {"ATMeteo", meteo},
              {"ThommenTP", thommenTp}};

std::unique_ptr<Station> Make(Kind kind) {
    switch (kind) {
    case perception:
        return std::make_unique<PerceptionStation>();
    case thommen:
        return std::make_unique<ThommenStation>();
    case meteo:
        return std::make_unique<MeteoStation>();
    case thommenTp:
        return std::make_unique<ThommenTpStation>();
    }
    return nullptr;
}

// What the station does with its reading command instead of answering it.
enum Fault { silent, late, cut, garbled, oversized, notANumber, infinite, overflowing };

QByteArray Faulty(Fault fault, const Station& station, const QByteArray& command) {
    switch (fault) {
    case silent:
    case late:
        return station.Answer(command, "21.5");
    case cut: {
        const QByteArray whole = station.Answer(command, "21.5");
        return whole.left(whole.size() / 2);
    }
    case garbled: {
        QByteArray bytes = station.Answer(command, "21.5");
        for (char& byte : bytes)
            byte = char(byte ^ 0x5A);
        return bytes;
    }
    case oversized:
        return QByteArray(5000, 'X');
    case notANumber:
        return station.Answer(command, "nan");
    case infinite:
        return station.Answer(command, "-inf");
    case overflowing:
        return station.Answer(command, "1e400");
    }
    return {};
}

struct FaultCase {
    std::string name;
    Kind kind;
    Fault fault;
};

class WeatherStationFaults : public ::testing::TestWithParam<FaultCase> {
protected:
    MessageBoxScript boxes;
};

} // namespace

TEST_P(WeatherStationFaults, AReadingFailsInTimeHandsNothingOnAndTheNextOneWorks) {
    const FaultCase& c = GetParam();
    const std::unique_ptr<Station> station = Make(c.kind);
    const QByteArray reading = station->ReadingCommand();
    FakeWeatherStation fake(
        [&](const QByteArray& command) { return station->Answer(command, "21.5"); });
    ASSERT_TRUE(station->Connect(fake.DevicePath()));

    fake.SetAnswer([&](const QByteArray& command) {
        if (command != reading)
            return station->Answer(command, "21.5");
        return c.fault == silent ? QByteArray() : Faulty(c.fault, *station, command);
    });
    if (c.fault == late)
        fake.Hold();
    double t = -1, p = -1, h = -1;
    {
        // The AT meteo station's waits are short pauses that an injected
        // clock would skip; the others wait a tenth of their time.
        std::optional<TenfoldClock> fast;
        if (c.kind != meteo)
            fast.emplace();
        QElapsedTimer real;
        real.start();
        EXPECT_FALSE(station->Read(t, p, h));
        EXPECT_LT(real.elapsed(), 3000);
    }
    EXPECT_EQ(t, -1.0);
    EXPECT_EQ(p, -1.0);
    EXPECT_EQ(h, -1.0);
    if (c.kind == thommenTp) {
        EXPECT_TRUE(static_cast<const ThommenTpStation&>(*station).Unchanged());
    }

    fake.SetAnswer([&](const QByteArray& command) { return station->Answer(command, "21.5"); });
    fake.ReleaseHeld();
    // What came late or cut may stand in front of the next answer; within a
    // few readings the station's own values come through.
    bool read = false;
    for (int attempt = 0; attempt < 3 && !read; ++attempt)
        read = station->Read(t, p, h);
    ASSERT_TRUE(read);
    EXPECT_NEAR(t, 21.5, 0.01);
    EXPECT_NEAR(p, 760.0, 0.01);
    EXPECT_EQ(h, 45.0);
}

namespace {

std::vector<FaultCase> AllCases() {
    const struct {
        const char* name;
        Fault fault;
    } faults[] = {{"Silent", silent},
                  {"Late", late},
                  {"Cut", cut},
                  {"Garbled", garbled},
                  {"Oversized", oversized},
                  {"NaN", notANumber},
                  {"Infinite", infinite},
                  {"Overflowing", overflowing}};
    std::vector<FaultCase> cases;
    for (const auto& k : kKinds) {
        for (const auto& f : faults) {
            // The Perception II sends binary numbers: none is ever not finite.
            if (k.kind == perception && f.fault >= notANumber)
                continue;
            cases.push_back({std::string(k.name) + f.name, k.kind, f.fault});
        }
    }
    return cases;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Faults, WeatherStationFaults, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return info.param.name;
                         });

namespace {

// What stands on the line before a reading: a reading of other values (11.5
// degrees instead of 21.5) that came too late for the request before, the
// same without its end character, or one the station sent unasked.
enum StaleKind { lateReply, unendedReply, unaskedReply };

struct StaleCase {
    std::string name;
    Kind kind;
    StaleKind stale;
};

class StaleWeatherReplies : public ::testing::TestWithParam<StaleCase> {
protected:
    MessageBoxScript boxes;
};

} // namespace

TEST_P(StaleWeatherReplies, AReadingIsTheAnswerToItsOwnRequestAndSoIsTheNext) {
    const StaleCase& c = GetParam();
    const std::unique_ptr<Station> station = Make(c.kind);
    const QByteArray reading = station->ReadingCommand();
    const auto fresh = [&](const QByteArray& command) { return station->Answer(command, "21.5"); };
    FakeWeatherStation fake(fresh);
    ASSERT_TRUE(station->Connect(fake.DevicePath()));
    double t = -1, p = -1, h = -1;

    if (c.stale == unaskedReply) {
        ASSERT_TRUE(fake.Send(station->Answer(reading, "11.5")));
    } else {
        fake.SetAnswer([&](const QByteArray& command) {
            const QByteArray stale = station->Answer(command, "11.5");
            return command == reading && c.stale == unendedReply
                       ? FakeAnswers::Unended(stale, c.kind == perception)
                       : stale;
        });
        // The answer comes after the request has given up on it.
        fake.Hold();
        {
            std::optional<TenfoldClock> fast;
            if (c.kind != meteo)
                fast.emplace();
            EXPECT_FALSE(station->Read(t, p, h));
        }
        fake.SetAnswer(fresh);
        fake.ReleaseHeld();
    }
    // The stale reply stands on the line when the next request goes out.
    ASSERT_TRUE(station->Arrived(fake));

    for (const char* which : {"the next reading", "the one after it"}) {
        SCOPED_TRACE(which);
        ASSERT_TRUE(station->Read(t, p, h));
        EXPECT_NEAR(t, 21.5, 0.01);
        EXPECT_NEAR(p, 760.0, 0.01);
        EXPECT_EQ(h, 45.0);
    }
}

namespace {

std::vector<StaleCase> StaleCases() {
    const struct {
        const char* name;
        StaleKind stale;
    } stales[] = {{"Late", lateReply}, {"Unended", unendedReply}, {"Unasked", unaskedReply}};
    std::vector<StaleCase> cases;
    for (const auto& k : kKinds) {
        for (const auto& s : stales) {
            // The TP-Link Thommen's line shows nothing until its end comes.
            if (s.stale == unendedReply && k.kind == thommenTp)
                continue;
            cases.push_back({std::string(k.name) + s.name, k.kind, s.stale});
        }
    }
    return cases;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Stale, StaleWeatherReplies, ::testing::ValuesIn(StaleCases()),
                         [](const ::testing::TestParamInfo<StaleCase>& info) {
                             return info.param.name;
                         });

namespace {

class VanishedStationPort : public ::testing::TestWithParam<Kind> {
protected:
    MessageBoxScript boxes;
};

} // namespace

// The station's line hangs up under the program: the reading fails, the
// port is closed once, the program stays idle, and the next reading fails
// at once.
TEST_P(VanishedStationPort, TheReadingFailsAndTheProgramIdlesOverOneSecondOfRealTime) {
    const std::unique_ptr<Station> station = Make(GetParam());
    FakeWeatherStation fake(
        [&](const QByteArray& command) { return station->Answer(command, "21.5"); });
    ASSERT_TRUE(station->Connect(fake.DevicePath()));
    double t = -1, p = -1, h = -1;
    ASSERT_TRUE(station->Read(t, p, h));
    AppLog::TakeRecentLines();

    fake.Vanish();
    t = p = h = -1;
    EXPECT_FALSE(station->Read(t, p, h));
    EXPECT_LT(CpuPerSecondWhileIdle(1000), 0.25);

    const SteppingClock clock(1);
    EXPECT_FALSE(station->Read(t, p, h));
    EXPECT_LE(clock.Now(), 4u);
    EXPECT_EQ(t, -1.0);
    EXPECT_EQ(AppLog::TakeRecentLines().filter(QStringLiteral("is closed")).size(), 1);
}

namespace {

std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
    return kKinds[info.param].name;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Stations, VanishedStationPort,
                         ::testing::Values(perception, thommen, meteo, thommenTp), KindName);

namespace {

class EndlessStationReply : public ::testing::TestWithParam<Kind> {
protected:
    MessageBoxScript boxes;
};

} // namespace

// The station answers a reading with 64 MiB that hold no end character: the
// readings meanwhile fail, memory stays within 10 MB of where it was, and the
// next reading brings the station's values.
TEST_P(EndlessStationReply, CostsNoMemoryAndTheNextReadingWorks) {
    const Kind kind = GetParam();
    const std::unique_ptr<Station> station = Make(kind);
    FakeWeatherStation fake(
        [&](const QByteArray& command) { return station->Answer(command, "21.5"); });
    ASSERT_TRUE(station->Connect(fake.DevicePath()));
    double t = -1, p = -1, h = -1;
    ASSERT_TRUE(station->Read(t, p, h));
    const MemoryUsage before = MemoryUsage::OfThisProcess();
    ASSERT_TRUE(before.IsKnown());

    fake.AnswerEndlessly(station->ReadingCommand(), qint64(64) << 20);
    t = p = h = -1;
    if (kind == meteo || kind == thommenTp) {
        // The line's reader thread takes the stream in whatever the owner
        // does; a second failure in a row would close the AT meteo line.
        EXPECT_FALSE(station->Read(t, p, h));
        EXPECT_EQ(t, -1.0);
        ASSERT_TRUE(AwaitOtherThread([&] { return fake.EndlessSent(); }, 60000));
    } else {
        // These lines are read only while a reading waits; the reading during
        // which the stream ends may get the station's answer.
        const TenfoldClock fast;
        while (!fake.EndlessSent()) {
            if (station->Read(t, p, h)) {
                EXPECT_TRUE(fake.EndlessSent());
                EXPECT_NEAR(t, 21.5, 0.01);
            }
        }
    }
    const MemoryUsage after = MemoryUsage::OfThisProcess();
    if (kMemoryComparable) {
        EXPECT_LT(after.currentKb - before.currentKb, 10 * 1024) << qPrintable(after.Text());
    }

    ASSERT_TRUE(station->Read(t, p, h));
    EXPECT_NEAR(t, 21.5, 0.01);
    EXPECT_NEAR(p, 760.0, 0.01);
    EXPECT_EQ(h, 45.0);
}

INSTANTIATE_TEST_SUITE_P(Stations, EndlessStationReply,
                         ::testing::Values(perception, thommen, meteo, thommenTp), KindName);
