// The total station against a fake station that misbehaves: late, missing,
// cut, oversized, garbled and non-finite replies, a connection closed or
// left half-open in the middle of a request, a late answer while connecting.
// Each fault ends within the time-outs of the requests it hit, leaves a log
// line that names what failed, hands no point on, and leaves a link on
// which the next measurement works, at once or after a restart.
#include "framework/log.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "tslinkfixture.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

using Station = FakeGeoComStation;

namespace {

constexpr double kRadiansPerDegree = M_PI / 180.0;

QByteArray Radians(double degrees) {
    return QByteArray::number(degrees * kRadiansPerDegree, 'f', 9);
}

Station::Answer AnglesReply(double horizontal, double vertical) {
    return Station::Reply(0, Radians(horizontal) + "," + Radians(vertical));
}

// Ends the test program when a case runs for longer than real seconds, so a
// wait that never ends fails the run instead of holding it.
class Watchdog {
public:
    Watchdog(std::string name, int seconds)
        : m_thread([this, name = std::move(name), seconds] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::seconds(seconds),
                                   [this] { return m_over; })) {
                  std::fprintf(stderr, "%s: still waiting after %d s\n", name.c_str(), seconds);
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_over = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_over = false;
    std::thread m_thread;
};

// What an operation under a fault gave.
struct Outcome {
    bool result = false;
    double horizontal = -1.0;
    double vertical = -1.0;
};

enum class Operation {
    Angles,
    BatteryThenAngles,
    BatteryThenFace,
    BatteryThenFrontFace,
    BatteryThenCompensatorThenFaces,
    Measure,
    MeasureLateThenAgain,
    SilentPollsThenAnswers,
    Start
};

struct FaultCase {
    const char* name;
    bool tcpOnly;
    Operation operation;
    // Scripts the fault on the station and sets the driver up for it.
    std::function<void(Station&, RuvavTotalStationLowLevel&)> fault;
    bool result;
    // The most clock time the operation may take.
    quint32 boundMs;
    const char* logged;
    // Whether the link serves the next measurement without a restart.
    bool staysUp;
};

void ValidDistanceHeld(Station&, RuvavTotalStationLowLevel& driver) {
    driver.status.validDistance = true;
}

QByteArray OversizedFields() {
    QByteArray fields = "0.5";
    for (int i = 0; i < 2000; ++i)
        fields += ",0.5";
    return fields;
}

// The prism constant the station holds for every user prism asked for.
constexpr double kUserPrismConstant = 0.0292;

// The angles' reply of 30 and 80 degrees grown to `length` bytes before its
// LF by zeros after the last digit of the vertical angle (the CR counts),
// followed by the same reply as the station sends it.
QByteArray LongAnglesReplyThenNormal(qsizetype length) {
    QByteArray line = "%R1P,0,0:0," + Radians(30.0) + "," + Radians(80.0);
    line += QByteArray(length - line.size() - 1, '0') + "\r\n";
    return line + "%R1P,0,0:0," + Radians(30.0) + "," + Radians(80.0) + "\r\n";
}

// The point the station measured before the host asked again, as a late
// answer would bring it.
constexpr double kLateDistance = 77.777;
// The point of the host's next measurement.
constexpr double kNextDistance = 5.5;

// How many battery polls the station leaves unanswered while it is off.
constexpr int kSilentPolls = 8;

const FaultCase kCases[] = {
    {"late battery reply before the angles", false, Operation::BatteryThenAngles,
     [](Station& s, RuvavTotalStationLowLevel&) {
         s.Script(5039, {Station::Reply(0, "50").After(3000)});
         s.Script(2107, {AnglesReply(30.0, 80.0)});
     },
     true, 2000 + 2000 + 6000, "late reply dropped: %R1P,0,0:0,50", true},
    {"late battery reply after the angles were asked", false, Operation::BatteryThenAngles,
     [](Station& s, RuvavTotalStationLowLevel&) {
         s.Script(5039, {Station::Reply(0, "50").After(4500)});
         s.Script(2107, {AnglesReply(30.0, 80.0).After(1500)});
     },
     true, 2000 + 6000, "late reply dropped: %R1P,0,0:0,50", true},
    // The face request meets the battery's answer first: the device
    // configuration asked after it shows the line after it is the face.
    {"late battery beyond its window then a one-field request", false, Operation::BatteryThenFace,
     [](Station& s, RuvavTotalStationLowLevel&) {
         s.Script(5039, {Station::Reply(0, "50").After(3500)});
         s.Script(2026, {Station::Reply(0, "0")});
     },
     true, 2000 + 3000 + 3000 + 500, "late reply dropped: %R1P,0,0:0,50", true},
    // A battery poll never answered; the face read for the front face meets
    // its own answer, which could have been the battery's: once the station
    // has shown it was the face's, the station in face 0 is not turned over.
    {"owed battery then the front face", false, Operation::BatteryThenFrontFace,
     [](Station& s, RuvavTotalStationLowLevel&) {
         s.Script(5039, {Station::NoReply()});
         s.Script(2026, {Station::Reply(0, "0")});
     },
     true, 2000 + 3000 + 3000 + 500, "%R1P,0,0:0,0 answers %R1Q,2026:", true},
    // The battery answers during the compensator's request, and the
    // compensator, answering in order, only once the face is asked: the
    // compensator's request fails, its late answer is no face, and the face
    // reads 0 twice without a turn.
    {"late battery then late compensator then the faces", false,
     Operation::BatteryThenCompensatorThenFaces,
     [](Station& s, RuvavTotalStationLowLevel&) {
         s.Script(5039, {Station::Reply(0, "50").After(3000)});
         s.Script(2007, {Station::Reply(0, "1").InOrderUntilRequestOf(2026)});
         s.Script(2026, {Station::Reply(0, "0")});
     },
     true, 2000 + 2200 + 2000 + 3000 + 3000 + 1000, "late reply dropped: %R1P,0,0:0,1", true},
    // The station answers the measurement after its time-out, holding the
    // answer until just before its answer to the next one and answering the
    // requests between at once: the next point is its own.
    {"measurement answered late just before the next one", false, Operation::MeasureLateThenAgain,
     [](Station& s, RuvavTotalStationLowLevel&) {
         s.Script(2108, {Measured(10.0, 95.0, kLateDistance).AtNextRequestOf(2108),
                         Measured(20.0, 80.0, kNextDistance)});
     },
     true, 60000, "late reply dropped: %R1P,0,0:0,0.174532925", true},
    // A station switched off for eight battery polls, then on again: the
    // first poll it answers costs one more exchange, no failure.
    {"eight silent polls then a station that answers", false, Operation::SilentPollsThenAnswers,
     [](Station& s, RuvavTotalStationLowLevel&) { s.Script(5039, {Station::NoReply()}); }, true,
     (kSilentPolls + 2) * 2000 + 2000, "%R1P,0,0:0,87 answers %R1Q,5039:; 7 more", true},
    // A reply of up to 4096 bytes before its line end is read whole; a
    // longer one is dropped by the link and logged, and the normal reply
    // after it answers.
    {"reply of 4095 bytes then a normal one", false, Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&) {
         s.Script(2107, {Station::Raw(LongAnglesReplyThenNormal(4095))});
     },
     true, 6000 + 500, "", true},
    {"reply of 4096 bytes then a normal one", false, Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&) {
         s.Script(2107, {Station::Raw(LongAnglesReplyThenNormal(4096))});
     },
     true, 6000 + 500, "", true},
    {"reply of 4097 bytes then a normal one", false, Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&) {
         s.Script(2107, {Station::Raw(LongAnglesReplyThenNormal(4097))});
     },
     true, 6000 + 500, "a line of 4097 bytes (longer than 4096) dropped: %R1P,0,0:0,0.523", true},
    {"reply of 5000 bytes then a normal one", false, Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&) {
         s.Script(2107, {Station::Raw(LongAnglesReplyThenNormal(5000))});
     },
     true, 6000 + 500, "a line of 5000 bytes (longer than 4096) dropped: %R1P,0,0:0,0.523", true},
    {"silent station then a second request", false, Operation::BatteryThenAngles,
     [](Station& s, RuvavTotalStationLowLevel&) {
         s.Script(5039, {Station::NoReply()});
         s.Script(2107, {Station::NoReply()});
     },
     false, 2000 + 6000 + 1000, "no reply to %R1Q,2107:1 within 6 s", true},
    {"silent station", false, Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&) { s.Script(2107, {Station::NoReply()}); }, false,
     6000 + 500, "no reply to %R1Q,2107:1 within 6 s", true},
    {"connection closed during the request", true, Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&) { s.Script(2107, {Station::Close()}); }, false,
     6000 + 500, "no reply to %R1Q,2107:1", false},
    {"connection half-open during the request", true, Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&) { s.Script(2107, {Station::HalfOpen()}); }, false,
     6000 + 500, "no reply to %R1Q,2107:1 within 6 s", false},
    {"reply cut off before its line end", false, Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&) {
         s.Script(2107, {Station::Raw("%R1P,0,0:0,0.52359")});
     },
     false, 6000 + 500, "no reply to %R1Q,2107:1 within 6 s", false},
    {"reply truncated to one angle", false, Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&) {
         s.Script(2107, {Station::Raw("%R1P,0,0:0,0.5235987\r\n")});
     },
     false, 6000 + 500, "reply refused for %R1Q,2107:1: %R1P,0,0:0,0.5235987", true},
    {"oversized reply", false, Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&) {
         s.Script(2107, {Station::Reply(0, OversizedFields())});
     },
     false, 6000 + 500, "(longer than 4096) dropped: %R1P,0,0:0,0.5,0.5", true},
    {"garbled reply", false, Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&) {
         s.Script(2107, {Station::Raw("\x15\xfe%R1P;0;0:0;1.5\r\n")});
     },
     false, 6000 + 500, "malformed reply to %R1Q,2107:1", true},
    {"angles not a number", false, Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&) { s.Script(2107, {Station::Reply(0, "nan,0.5")}); },
     false, 6000 + 500, "GetAngle: the reply lacks its values: nan,0.5", true},
    {"measured horizontal angle infinite", false, Operation::Measure,
     [](Station& s, RuvavTotalStationLowLevel& d) {
         ValidDistanceHeld(s, d);
         s.Script(2108, {Station::Reply(0, "inf,1.5,10.0")});
     },
     false, 30000, "GetSimpleMea: the reply lacks its values: inf,1.5,10.0", true},
    {"measured distance beyond the doubles", false, Operation::Measure,
     [](Station& s, RuvavTotalStationLowLevel& d) {
         ValidDistanceHeld(s, d);
         s.Script(2108, {Station::Reply(0, "0.5,1.5,1e400")});
     },
     false, 30000, "GetSimpleMea: the reply lacks its values: 0.5,1.5,1e400", true},
    {"measurement reply without its distance", false, Operation::Measure,
     [](Station& s, RuvavTotalStationLowLevel& d) {
         ValidDistanceHeld(s, d);
         s.Script(2108, {Station::Reply(0, "0.5,1.5")});
     },
     false, 30000, "GetSimpleMea: the reply lacks its values: 0.5,1.5", true},
    {"late serial number while connecting", false, Operation::Start,
     [](Station& s, RuvavTotalStationLowLevel&) {
         s.Script(5003, {Station::Reply(0, "123456").AtNextRequest()});
     },
     true, 60000, "late reply dropped: %R1P,0,0:0,123456", true},
};

} // namespace

class TotalStationFaultTest
    : public ::testing::TestWithParam<std::tuple<FaultCase, FakeGeoComStation::Link>> {
protected:
    const FaultCase& Case() const { return std::get<0>(GetParam()); }
    FakeGeoComStation::Link LinkKind() const { return std::get<1>(GetParam()); }

    void SetUp() override {
        station = std::make_unique<FakeGeoComStation>(LinkKind(), &clock);
        ScriptHealthyStation(*station);
        station->Script(2007, {Station::Reply(0, "1")});
        station->Script(17033, {Station::Reply(0, QByteArray::number(kUserPrismConstant) + ",1")});
        station->Script(2107, {AnglesReply(30.0, 80.0)});
        ports.Map(kStationPort, station->DevicePath());
        driver = std::make_unique<RuvavTotalStationLowLevel>(&callback, 17);
        if (LinkKind() == FakeGeoComStation::Link::Tcp) {
            driver->StartParams().port = TkrStartParams::kTcpPort;
            driver->SetTrackerIP(QStringLiteral("127.0.0.1"));
            driver->SetNetworkPort(station->Port());
        } else {
            driver->StartParams().port = kStationPort;
        }
    }
    void TearDown() override {
        driver.reset();
        station.reset();
    }

    Outcome Run(Operation operation) {
        Outcome outcome;
        switch (operation) {
        case Operation::BatteryThenAngles:
            EXPECT_FALSE(driver->ReadBattery());
            [[fallthrough]];
        case Operation::Angles:
            outcome.result = driver->GetAngle(outcome.horizontal, outcome.vertical);
            break;
        case Operation::BatteryThenFace: {
            EXPECT_FALSE(driver->ReadBattery());
            QString face;
            outcome.result = driver->GetCurrentFace(face);
            EXPECT_EQ(face, QStringLiteral("Face 1"));
            break;
        }
        case Operation::BatteryThenFrontFace:
            EXPECT_FALSE(driver->ReadBattery());
            outcome.result = driver->EnsureInFrontFace();
            break;
        case Operation::BatteryThenCompensatorThenFaces:
            EXPECT_FALSE(driver->ReadBattery());
            // Neither the battery's answer nor one that came after the time.
            EXPECT_FALSE(driver->LevelCompFlagIsOn());
            EXPECT_EQ(driver->QueryFaceNumber(), 0);
            outcome.result = driver->EnsureInFrontFace();
            break;
        case Operation::Measure:
            outcome.result = driver->MeasureDiscretePt(1.0, 1, true);
            break;
        case Operation::MeasureLateThenAgain: {
            EXPECT_FALSE(driver->MeasureDiscretePt(1.0, 1, true));
            // A request that returns only a return code, answered at once.
            EXPECT_TRUE(driver->SetAtr(false));
            const int before = callback.Count(QStringLiteral("OnDataReady"));
            outcome.result = driver->MeasureDiscretePt(1.0, 1, true);
            // The point handed on is the next one's, never the late one.
            EXPECT_EQ(callback.Count(QStringLiteral("OnDataReady")),
                      before + (outcome.result ? 1 : 0));
            EXPECT_EQ(callback.lastPoints.GetSize(), outcome.result ? 1 : 0);
            if (outcome.result && callback.lastPoints.GetSize() == 1) {
                const Vector dhv = callback.lastPoints.GetAt(0)->dhv;
                EXPECT_NEAR(dhv.x, kNextDistance, 1e-9);
                EXPECT_NEAR(dhv.y, 340.0, 1e-6);
                EXPECT_NEAR(dhv.z, 80.0, 1e-6);
            }
            break;
        }
        case Operation::SilentPollsThenAnswers: {
            for (int poll = 0; poll < kSilentPolls; ++poll)
                EXPECT_FALSE(driver->ReadBattery());
            station->Script(5039, {Station::Reply(0, "87")});
            // At most one more poll fails; the one after reads the battery.
            const bool first = driver->ReadBattery();
            outcome.result = driver->ReadBattery();
            EXPECT_TRUE(first || outcome.result);
            EXPECT_EQ(driver->batteryCapacity, 87);
            break;
        }
        case Operation::Start:
            outcome.result = driver->StartTracker();
            break;
        }
        return outcome;
    }

    // One measurement on a healthy station: its point, and nothing else, is
    // handed on.
    void ExpectAMeasurementWorks() {
        station->Script(2108, {Measured(10.0, 80.0, 5.0)});
        const int before = callback.Count(QStringLiteral("OnDataReady"));
        ASSERT_TRUE(driver->MeasureDiscretePt(1.0, 1, true));
        ASSERT_EQ(callback.Count(QStringLiteral("OnDataReady")), before + 1);
        ASSERT_EQ(callback.lastPoints.GetSize(), 1);
        const Vector dhv = callback.lastPoints.GetAt(0)->dhv;
        EXPECT_NEAR(dhv.x, 5.0, 1e-9);
        EXPECT_NEAR(dhv.y, 350.0, 1e-6);
        EXPECT_NEAR(dhv.z, 80.0, 1e-6);
    }

    // Clock steps of a tenth of a second keep the time-outs short in real time.
    SharedSteppingClock clock{100};
    SerialPortMap ports;
    std::unique_ptr<FakeGeoComStation> station;
    ThreadRecordingCallBack callback;
    std::unique_ptr<RuvavTotalStationLowLevel> driver;
    MessageBoxScript boxes{QList<int>{}};
};

TEST_P(TotalStationFaultTest, TheDriverSurvivesTheFault) {
    const FaultCase& c = Case();
    const Watchdog watchdog(c.name, 60);
    if (c.operation != Operation::Start) {
        ASSERT_TRUE(driver->StartTracker());
    }
    c.fault(*station, *driver);
    AppLog::TakeRecentLines();
    const int handedOn = callback.Count(QStringLiteral("OnDataReady"));

    const QString nameBefore = driver->trackerName;
    const quint32 began = clock.Peek();
    const Outcome outcome = Run(c.operation);
    const quint32 spent = clock.Peek() - began;

    EXPECT_EQ(outcome.result, c.result);
    EXPECT_LE(spent, c.boundMs);
    const QStringList logged = AppLog::TakeRecentLines();
    if (*c.logged) {
        EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [&](const QString& line) {
            return line.contains(c.logged);
        })) << logged.join(QLatin1Char('\n')).toStdString();
    }
    // A line the link dropped for its length is quoted, not logged whole.
    for (const QString& line : logged)
        EXPECT_LT(line.size(), 1000) << line.left(300).toStdString();
    const bool measures = c.operation == Operation::MeasureLateThenAgain && outcome.result;
    EXPECT_EQ(callback.Count(QStringLiteral("OnDataReady")), handedOn + (measures ? 1 : 0));
    if (c.operation == Operation::Angles || c.operation == Operation::BatteryThenAngles) {
        // Only the station's own angles, never a value of another reply.
        if (outcome.result) {
            EXPECT_NEAR(outcome.horizontal, 30.0, 1e-6);
            EXPECT_NEAR(outcome.vertical, 80.0, 1e-6);
        } else {
            EXPECT_EQ(outcome.horizontal, -1.0);
            EXPECT_EQ(outcome.vertical, -1.0);
        }
    }
    if (c.operation == Operation::Start) {
        // The name request met the late serial number, which could have
        // been its own answer; the device configuration asked after it
        // showed the name's own answer. Every answer after it belongs to its
        // own request.
        EXPECT_EQ(driver->serialNumber, 0);
        EXPECT_NE(driver->trackerName, nameBefore);
        EXPECT_EQ(driver->trackerName, QStringLiteral("\"MS60\""));
        EXPECT_TRUE(driver->levelCompOn);
        Reflector prism;
        ASSERT_TRUE(driver->reflectors->GetReflector(QStringLiteral("Ruvav TBR 0.5"), prism));
        EXPECT_DOUBLE_EQ(prism.distanceOffset, kUserPrismConstant);
    }

    if (!c.staysUp) {
        ScriptHealthyStation(*station);
        station->Script(2107, {AnglesReply(30.0, 80.0)});
        driver->TerminateTracker();
        ASSERT_TRUE(driver->StartTracker());
    }
    // No late value turned the station over.
    EXPECT_EQ(station->RequestCount(9028), 0);
    ExpectAMeasurementWorks();
    // A request of one field afterwards is answered by its own reply.
    station->Script(2026, {Station::Reply(0, "1")});
    EXPECT_EQ(driver->QueryFaceNumber(), 1);
    // The angles afterwards are the station's too.
    station->Script(2107, {AnglesReply(30.0, 80.0)});
    double horizontal = 0.0;
    double vertical = 0.0;
    ASSERT_TRUE(driver->GetAngle(horizontal, vertical));
    EXPECT_NEAR(horizontal, 30.0, 1e-6);
    EXPECT_NEAR(vertical, 80.0, 1e-6);
}

namespace {

std::vector<std::tuple<FaultCase, FakeGeoComStation::Link>> CasesOnEveryLink() {
    std::vector<std::tuple<FaultCase, FakeGeoComStation::Link>> cases;
    for (const FaultCase& c : kCases) {
        cases.emplace_back(c, Station::Link::Tcp);
        if (!c.tcpOnly)
            cases.emplace_back(c, Station::Link::Pty);
    }
    return cases;
}

std::string
CaseName(const ::testing::TestParamInfo<std::tuple<FaultCase, FakeGeoComStation::Link>>& info) {
    std::string name;
    bool upper = true;
    for (const char* p = std::get<0>(info.param).name; *p; ++p) {
        if (*p == ' ' || *p == '-') {
            upper = true;
            continue;
        }
        name += upper ? char(std::toupper(static_cast<unsigned char>(*p))) : *p;
        upper = false;
    }
    return name + (std::get<1>(info.param) == Station::Link::Tcp ? "_Tcp" : "_Pty");
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Faults, TotalStationFaultTest, ::testing::ValuesIn(CasesOnEveryLink()),
                         CaseName);

TEST(TotalStationPointingTest, APointThatIsNotFiniteHasNoTrackerAngles) {
    RecordingCallBack callback;
    RuvavTotalStationLowLevel driver(&callback, 17);
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        Vector xyz;
        bool converted;
    } cases[] = {
        {"infinite x", Vector(kInfinity, 0.0, 0.0), false},
        {"infinite y", Vector(1.0, -kInfinity, 0.0), false},
        {"not a number", Vector(1.0, 0.0, kNaN), false},
        {"beyond the doubles once squared", Vector(1e200, 1e200, 0.0), false},
        {"on the x axis", Vector(2.0, 0.0, 0.0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vector angles(-1.0, -1.0, -1.0);
        EXPECT_EQ(driver.ConvertXYZToTrackerAngles(c.xyz, angles), c.converted);
        if (c.converted) {
            EXPECT_DOUBLE_EQ(angles.x, 2.0);
            EXPECT_DOUBLE_EQ(angles.y, 0.0);
            EXPECT_DOUBLE_EQ(angles.z, 90.0);
        }
    }
}
