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

#include <QRegularExpression>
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

// How the station names the request a reply answers.
enum class Naming { EchoesIds, AnswersInOrder };
enum Modes { kEchoing = 1, kInOrder = 2, kBothModes = 3 };

enum class Operation {
    Angles,
    BatteryThenAngles,
    BatteryThenFace,
    BatteryThenFrontFace,
    BatteryThenCompensatorThenFaces,
    BatteryThenMeasurementsThenFrontFace,
    Measure,
    MeasureLateThenAgain,
    MeasureLateThenPrismThenAgain,
    SilentPollsThenAnswers,
    UnansweredDeviceConfigurations,
    Start,
    StartAfterAStaleLine,
    LateResyncThenReads,
    AnglesRefusedThenFace
};

// What a case gives on a station of one naming.
struct Expected {
    bool result;
    // A pattern that some log line matches; empty for none.
    const char* logged;
    // Whether the result may be either: on a station that answers in order,
    // a request after a late answer fails at once or, when that answer came
    // in time for the device configuration, succeeds with its own reply.
    bool either = false;
};

struct FaultCase {
    const char* name;
    bool tcpOnly;
    int modes;
    Operation operation;
    // Scripts the fault on the station and sets the driver up for it.
    std::function<void(Station&, RuvavTotalStationLowLevel&, Naming)> fault;
    Expected echoing;
    Expected inOrder;
    // The most clock time the operation may take.
    quint32 boundMs;
    // Whether the link serves the next measurement without a restart.
    bool staysUp;
    // The angles an angles read gives when it succeeds.
    double horizontal = 30.0;
    double vertical = 80.0;
};

void ValidDistanceHeld(Station&, RuvavTotalStationLowLevel& driver, Naming) {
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
// followed by a reply of 31 and 81 degrees, both naming the request's id.
Station::Answer LongAnglesReplyThenNormal(qsizetype length) {
    return Station::RawFor([length](const QByteArray& id) {
        QByteArray line = "%R1P,0," + id + ":0," + Radians(30.0) + "," + Radians(80.0);
        line += QByteArray(length - line.size() - 1, '0') + "\r\n";
        return line + "%R1P,0," + id + ":0," + Radians(31.0) + "," + Radians(81.0) + "\r\n";
    });
}

// The point the station measured before the host asked again, as a late
// answer would bring it.
constexpr double kLateDistance = 77.777;
// The point of the host's next measurement.
constexpr double kNextDistance = 5.5;

// How many battery polls the station leaves unanswered while it is off.
constexpr int kSilentPolls = 8;
// How many measurements a station holds behind a battery poll.
constexpr int kHeldMeasurements = 8;

// The late measurement's line as the log quotes it.
#define LATE_MEASUREMENT R"(late reply dropped: "%R1P,0,\d+:0,0\.174532925)"

const FaultCase kCases[] = {
    {"late battery reply before the angles",
     false,
     kBothModes,
     Operation::BatteryThenAngles,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(5039, {Station::Reply(0, "50").After(3000)});
         s.Script(2107, {AnglesReply(30.0, 80.0)});
     },
     {true, R"(late reply dropped: "%R1P,0,\d+:0,50")"},
     // The device configuration waits behind the battery's answer.
     {false, R"(the link is out of step: %R1Q,5035: asked)", true},
     2000 + 2000 + 6000,
     true},
    {"late battery reply after the angles were asked",
     false,
     kBothModes,
     Operation::BatteryThenAngles,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(5039, {Station::Reply(0, "50").After(4500)});
         s.Script(2107, {AnglesReply(30.0, 80.0).After(1500)});
     },
     {true, R"(late reply dropped: "%R1P,0,\d+:0,50")"},
     {false, R"(the link is out of step: %R1Q,5035: asked)", true},
     2000 + 6000,
     true},
    {"late battery beyond its window then a one-field request",
     false,
     kBothModes,
     Operation::BatteryThenFace,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(5039, {Station::Reply(0, "50").After(3500)});
         s.Script(2026, {Station::Reply(0, "0")});
     },
     {true, R"(late reply dropped: "%R1P,0,\d+:0,50")"},
     {false, R"(the link is out of step: %R1Q,5035: asked)", true},
     2000 + 3000 + 500,
     true},
    // A battery poll never answered; the face read for the front face meets
    // its own answer: the station in face 0 is not turned over.
    {"unanswered battery then the front face",
     false,
     kBothModes,
     Operation::BatteryThenFrontFace,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(5039, {Station::NoReply()});
         s.Script(2026, {Station::Reply(0, "0")});
     },
     {true, R"(no reply to %R1Q,5039: within 2 s)"},
     {true, R"(the link is out of step: %R1Q,5035: asked)"},
     2000 + 500 + 3000,
     true},
    // The battery answers late and the face query never: the face is not
    // read, and the station stays where it is.
    {"late battery and the face never answered then the front face",
     false,
     kBothModes,
     Operation::BatteryThenFrontFace,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(5039, {Station::Reply(0, "87").After(3000)});
         s.Script(2026, {Station::NoReply()});
     },
     {false, R"(the face could not be read; the station is not turned over)"},
     {false, R"(the face could not be read; the station is not turned over)"},
     // The battery's wait, the late answer's second, the face's wait; each
     // wait ends at the first clock step past its time.
     2000 + 1000 + 3000 + 500,
     true},
    // The battery answers during the compensator's request, and the
    // compensator, answering in order, only once the face is asked: the
    // compensator's request fails, its late answer is no face, and the face
    // reads 0 twice without a turn.
    {"late battery then late compensator then the faces",
     false,
     kBothModes,
     Operation::BatteryThenCompensatorThenFaces,
     [](Station& s, RuvavTotalStationLowLevel&, Naming naming) {
         s.Script(5039, {Station::Reply(0, "50").After(3000)});
         // A station that answers in order is asked nothing until it is
         // back in step: it answers after the time instead.
         s.Script(2007,
                  {naming == Naming::EchoesIds ? Station::Reply(0, "1").InOrderUntilRequestOf(2026)
                                               : Station::Reply(0, "1").After(2500)});
         s.Script(2026, {Station::Reply(0, "0")});
     },
     {true, R"(late reply dropped: "%R1P,0,\d+:0,1")"},
     {true, R"(the link is out of step: %R1Q,5035: asked)", true},
     2000 + 2200 + 2000 + 3000 + 3000 + 1000,
     true},
    // A battery poll, then measurements, all held and answered later in the
    // order asked: the front face reads only its own answer. A station that
    // answers in order is asked nothing more until it answers.
    {"battery then eight measurements held then the front face",
     false,
     kBothModes,
     Operation::BatteryThenMeasurementsThenFrontFace,
     [](Station& s, RuvavTotalStationLowLevel&, Naming naming) {
         s.Script(5039,
                  {naming == Naming::EchoesIds ? Station::Reply(0, "87").InOrderUntilRequestOf(2026)
                                               : Station::Reply(0, "87").After(5000)});
         s.Script(2026, {Station::Reply(0, "0")});
     },
     {true, R"(late reply dropped: "%R1P,0,\d+:0,87")"},
     {true, R"(late reply dropped: "%R1P,0,0:0,87")"},
     2000 + kHeldMeasurements * 3000 + 3000,
     true},
    // The station answers the measurement after its time-out, holding the
    // answer until just before its answer to the next one and answering the
    // requests between at once: the next point is its own.
    {"measurement answered late just before the next one",
     false,
     kEchoing,
     Operation::MeasureLateThenAgain,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(2108, {Measured(10.0, 95.0, kLateDistance).AtNextRequestOf(2108),
                         Measured(20.0, 80.0, kNextDistance)});
     },
     {true, LATE_MEASUREMENT},
     {},
     60000,
     true},
    // The same with the prism's name read and a request that returns only a
    // return code between.
    {"measurement answered late with a prism name read between",
     false,
     kEchoing,
     Operation::MeasureLateThenPrismThenAgain,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(2108, {Measured(10.0, 95.0, kLateDistance).AtNextRequestOf(2108),
                         Measured(20.0, 80.0, kNextDistance)});
         s.Script(17022, {Station::Reply(0, "0")});
         s.Script(17031, {Station::Reply(0, "0,\"Round\"")});
     },
     {true, LATE_MEASUREMENT},
     {},
     60000,
     true},
    // The late answer comes and the next measurement's never does.
    {"measurement answered late and the next one never",
     false,
     kEchoing,
     Operation::MeasureLateThenAgain,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(2108,
                  {Measured(10.0, 95.0, kLateDistance).AtNextRequestOf(2108), Station::NoReply()});
     },
     {false, LATE_MEASUREMENT},
     {},
     60000,
     true},
    // The answer comes after the time-out, in order, before the answers to
    // the requests after it.
    {"measurement answered after its time-out in order then the next",
     false,
     kBothModes,
     Operation::MeasureLateThenAgain,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(2108, {Measured(10.0, 95.0, kLateDistance).After(9000),
                         Measured(20.0, 80.0, kNextDistance)});
     },
     {true, LATE_MEASUREMENT},
     {true, R"(late reply dropped: "%R1P,0,0:0,0\.174532925)"},
     60000,
     true},
    // A station switched off for eight battery polls, then on again.
    {"eight silent polls then a station that answers",
     false,
     kBothModes,
     Operation::SilentPollsThenAnswers,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(5039, {Station::NoReply()});
         s.Script(5035, {Station::NoReply()});
     },
     {true, R"(no reply to %R1Q,5039: within 2 s)"},
     {true, R"(%R1Q,5039: not sent: the link is out of step)"},
     (kSilentPolls + 2) * 2000 + 2000,
     true},
    // The device configuration that brings the link back in step is not
    // answered, then answered otherwise than at connect: each time only the
    // request it was asked for fails, at once, and then every request works.
    {"device configuration never answered then answered otherwise",
     false,
     kInOrder,
     Operation::UnansweredDeviceConfigurations,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(5039, {Station::NoReply()});
         s.Script(5035, {Station::NoReply(), Station::Reply(0, "910,9999"),
                         Station::Reply(0, "910,2718")});
     },
     {},
     {true, R"(no answer to %R1Q,5035: as at connect: the link stays out of step)"},
     2000 + 3 * 500 + 6000 + 1000,
     true},
    // A reply of up to 4096 bytes before its line end is read whole and the
    // normal reply after it dropped as late; a longer one is dropped by the
    // link and logged, and the normal reply after it answers.
    {"reply of 4095 bytes then a normal one",
     false,
     kBothModes,
     Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(2107, {LongAnglesReplyThenNormal(4095)});
     },
     {true, R"(late reply dropped: "%R1P,0,\d+:0,0\.541052068)"},
     {true, R"(late reply dropped: "%R1P,0,0:0,0\.541052068)"},
     6000 + 500,
     true},
    {"reply of 4096 bytes then a normal one",
     false,
     kBothModes,
     Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(2107, {LongAnglesReplyThenNormal(4096)});
     },
     {true, R"(late reply dropped: "%R1P,0,\d+:0,0\.541052068)"},
     {true, R"(late reply dropped: "%R1P,0,0:0,0\.541052068)"},
     6000 + 500,
     true},
    {"reply of 4097 bytes then a normal one",
     false,
     kBothModes,
     Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(2107, {LongAnglesReplyThenNormal(4097)});
     },
     {true, R"(a line of 4097 bytes \(longer than 4096\) dropped: %R1P,0,\d+:0,0\.523)"},
     {true, R"(a line of 4097 bytes \(longer than 4096\) dropped: %R1P,0,0:0,0\.523)"},
     6000 + 500,
     true,
     31.0,
     81.0},
    {"reply of 5000 bytes then a normal one",
     false,
     kBothModes,
     Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(2107, {LongAnglesReplyThenNormal(5000)});
     },
     {true, R"(a line of 5000 bytes \(longer than 4096\) dropped: %R1P,0,\d+:0,0\.523)"},
     {true, R"(a line of 5000 bytes \(longer than 4096\) dropped: %R1P,0,0:0,0\.523)"},
     6000 + 500,
     true,
     31.0,
     81.0},
    {"silent station then a second request",
     false,
     kBothModes,
     Operation::BatteryThenAngles,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(5039, {Station::NoReply()});
         s.Script(2107, {Station::NoReply()});
     },
     {false, R"(no reply to %R1Q,2107:1 within 6 s)"},
     {false, R"(no reply to %R1Q,2107:1 within 6 s)"},
     2000 + 500 + 6000 + 1000,
     true},
    {"silent station",
     false,
     kBothModes,
     Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) { s.Script(2107, {Station::NoReply()}); },
     {false, R"(no reply to %R1Q,2107:1 within 6 s)"},
     {false, R"(no reply to %R1Q,2107:1 within 6 s)"},
     6000 + 500,
     true},
    {"connection closed during the request",
     true,
     kBothModes,
     Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) { s.Script(2107, {Station::Close()}); },
     {false, R"(no reply to %R1Q,2107:1)"},
     {false, R"(no reply to %R1Q,2107:1)"},
     6000 + 500,
     false},
    {"connection half-open during the request",
     true,
     kBothModes,
     Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) { s.Script(2107, {Station::HalfOpen()}); },
     {false, R"(no reply to %R1Q,2107:1 within 6 s)"},
     {false, R"(no reply to %R1Q,2107:1 within 6 s)"},
     6000 + 500,
     false},
    {"reply cut off before its line end",
     false,
     kBothModes,
     Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(2107, {Station::Raw("%R1P,0,<id>:0,0.52359")});
     },
     {false, R"(no reply to %R1Q,2107:1 within 6 s)"},
     {false, R"(no reply to %R1Q,2107:1 within 6 s)"},
     6000 + 500,
     false},
    {"reply truncated to one angle",
     false,
     kBothModes,
     Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(2107, {Station::Raw("%R1P,0,<id>:0,0.5235987\r\n")});
     },
     {false, R"(reply refused for %R1Q,2107:1: "%R1P,0,\d+:0,0\.5235987)"},
     {false, R"(reply refused for %R1Q,2107:1: "%R1P,0,0:0,0\.5235987)"},
     6000 + 500,
     true},
    {"oversized reply",
     false,
     kBothModes,
     Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(2107, {Station::Reply(0, OversizedFields())});
     },
     {false, R"(\(longer than 4096\) dropped: %R1P,0,\d+:0,0\.5,0\.5)"},
     {false, R"(\(longer than 4096\) dropped: %R1P,0,0:0,0\.5,0\.5)"},
     6000 + 500,
     true},
    {"garbled reply",
     false,
     kBothModes,
     Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(2107, {Station::Raw("\x15\xfe%R1P;0;0:0;1.5\r\n")});
     },
     {false, R"(malformed reply to %R1Q,2107:1: "\\x15)"},
     {false, R"(malformed reply to %R1Q,2107:1: "\\x15)"},
     6000 + 500,
     true},
    {"angles not a number",
     false,
     kBothModes,
     Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(2107, {Station::Reply(0, "nan,0.5")});
     },
     {false, R"(GetAngle: the reply lacks its values: "nan,0\.5")"},
     {false, R"(GetAngle: the reply lacks its values: "nan,0\.5")"},
     6000 + 500,
     true},
    {"measured horizontal angle infinite",
     false,
     kBothModes,
     Operation::Measure,
     [](Station& s, RuvavTotalStationLowLevel& d, Naming n) {
         ValidDistanceHeld(s, d, n);
         s.Script(2108, {Station::Reply(0, "inf,1.5,10.0")});
     },
     {false, R"(GetSimpleMea: the reply lacks its values: "inf,1\.5,10\.0")"},
     {false, R"(GetSimpleMea: the reply lacks its values: "inf,1\.5,10\.0")"},
     30000,
     true},
    {"measured distance beyond the doubles",
     false,
     kBothModes,
     Operation::Measure,
     [](Station& s, RuvavTotalStationLowLevel& d, Naming n) {
         ValidDistanceHeld(s, d, n);
         s.Script(2108, {Station::Reply(0, "0.5,1.5,1e400")});
     },
     {false, R"(GetSimpleMea: the reply lacks its values: "0\.5,1\.5,1e400")"},
     {false, R"(GetSimpleMea: the reply lacks its values: "0\.5,1\.5,1e400")"},
     30000,
     true},
    {"measurement reply without its distance",
     false,
     kBothModes,
     Operation::Measure,
     [](Station& s, RuvavTotalStationLowLevel& d, Naming n) {
         ValidDistanceHeld(s, d, n);
         s.Script(2108, {Station::Reply(0, "0.5,1.5")});
     },
     {false, R"(GetSimpleMea: the reply lacks its values: "0\.5,1\.5")"},
     {false, R"(GetSimpleMea: the reply lacks its values: "0\.5,1\.5")"},
     30000,
     true},
    {"late serial number while connecting",
     false,
     kBothModes,
     Operation::Start,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(5003, {Station::Reply(0, "123456").AtNextRequest()});
     },
     {true, R"(late reply dropped: "%R1P,0,\d+:0,123456")"},
     {true, R"(late reply dropped: "%R1P,0,0:0,123456")"},
     60000,
     true},
    // A station still finishing a measurement of an earlier connection
    // sends its answer just before the device configuration's: that line
    // is no configuration, and every answer after it is its own request's.
    {"stale measurement before the first configuration answer",
     false,
     kBothModes,
     Operation::StartAfterAStaleLine,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(5035, {Station::RawFor([](const QByteArray& id) {
                             return "%R1P,0,0:0,0.5,1.5,5.5\r\n%R1P,0," + id + ":0,910,2718\r\n";
                         }),
                         Station::Reply(0, "910,2718")});
     },
     {true,
      R"(a line before the device configuration's answer dropped: "%R1P,0,0:0,0\.5,1\.5,5\.5")"},
     {true,
      R"(a line before the device configuration's answer dropped: "%R1P,0,0:0,0\.5,1\.5,5\.5")"},
     60000,
     true},
    // A stale answer of two fields written as integers reads as a device
    // configuration: angles of 0 radians, a prism's constant of 0 and its
    // type. Only an answer naming the request's id, or a second answer that
    // reads the same, is the configuration.
    {"stale zero angles before the first configuration answer",
     false,
     kBothModes,
     Operation::StartAfterAStaleLine,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(5035, {Station::RawFor([](const QByteArray& id) {
                             return "%R1P,0,0:0,0,0\r\n%R1P,0," + id + ":0,910,2718\r\n";
                         }),
                         Station::Reply(0, "910,2718")});
     },
     {true, R"(an unconfirmed device configuration answer dropped: "%R1P,0,0:0,0,0")"},
     {true, R"(an unconfirmed device configuration answer dropped: "%R1P,0,0:0,0,0")"},
     60000,
     true},
    {"stale prism constant and type before the first configuration answer",
     false,
     kBothModes,
     Operation::StartAfterAStaleLine,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(5035, {Station::RawFor([](const QByteArray& id) {
                             return "%R1P,0,0:0,0,1\r\n%R1P,0," + id + ":0,910,2718\r\n";
                         }),
                         Station::Reply(0, "910,2718")});
     },
     {true, R"(an unconfirmed device configuration answer dropped: "%R1P,0,0:0,0,1")"},
     {true, R"(an unconfirmed device configuration answer dropped: "%R1P,0,0:0,0,1")"},
     60000,
     true},
    // The device configuration asked to bring the link back in step is
    // answered only after its 0.5 s, once the next one is asked; that next
    // one's answer comes in turn only once a face read is asked, ahead of
    // the face's own answer. Every read after it has its own value.
    {"resync answered after its time then one-field reads",
     false,
     kBothModes,
     Operation::LateResyncThenReads,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(5039, {Station::NoReply(), Station::Reply(0, "42")});
         s.Script(5035, {Station::Reply(0, "910,2718").InOrderUntilRequestOf(5035),
                         Station::Reply(0, "910,2718").InOrderUntilRequestOf(2026),
                         Station::Reply(0, "910,2718")});
         s.Script(2026, {Station::Reply(0, "55")});
         s.Script(17022, {Station::Reply(0, "3")});
     },
     {true, R"(no reply to %R1Q,5039: within 2 s)"},
     {true, R"(late reply dropped: "%R1P,0,0:0,910,2718")"},
     2000 + 500 + 4 * 3000 + 2000,
     true},
    // The angles are answered by a line of one field, and their own answer
    // comes only with the next request's.
    {"reply of another shape then a read",
     false,
     kBothModes,
     Operation::AnglesRefusedThenFace,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(2107, {Station::Reply(0, "55").FollowedAtNextRequestBy(Radians(12.0) + "," +
                                                                         Radians(20.0))});
         s.Script(2026, {Station::Reply(0, "0")});
     },
     {true, R"(late reply dropped: "%R1P,0,\d+:0,0\.209439510)"},
     {true, R"(late reply dropped: "%R1P,0,0:0,0\.209439510)"},
     6000 + 500 + 3000,
     true},
    // A station that echoes ids answers without one: the line names no
    // request and fails the angles at once. On a station that answers in
    // order that is how every reply names its request.
    {"reply naming id 0",
     false,
     kBothModes,
     Operation::Angles,
     [](Station& s, RuvavTotalStationLowLevel&, Naming) {
         s.Script(2107,
                  {Station::Raw("%R1P,0,0:0," + Radians(30.0) + "," + Radians(80.0) + "\r\n")});
     },
     {false, R"(a reply naming no request dropped: "%R1P,0,0:0,0\.523598776)"},
     {true, ""},
     1000,
     true},
};

#undef LATE_MEASUREMENT

using FaultParam = std::tuple<FaultCase, FakeGeoComStation::Link, Naming>;

} // namespace

class TotalStationFaultTest : public ::testing::TestWithParam<FaultParam> {
protected:
    const FaultCase& Case() const { return std::get<0>(GetParam()); }
    FakeGeoComStation::Link LinkKind() const { return std::get<1>(GetParam()); }
    Naming StationNaming() const { return std::get<2>(GetParam()); }
    bool InOrder() const { return StationNaming() == Naming::AnswersInOrder; }
    const Expected& Expectation() const { return InOrder() ? Case().inOrder : Case().echoing; }

    void SetUp() override {
        station = std::make_unique<FakeGeoComStation>(LinkKind(), &clock);
        station->EchoNoIds(InOrder());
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

    // A measurement the station answered late, then the next one, with
    // `between` run between them: only the next one's own point is handed on.
    bool MeasureLateThenAgain(const std::function<void()>& between) {
        EXPECT_FALSE(driver->MeasureDiscretePt(1.0, 1, true));
        between();
        // A request that returns only a return code, answered at once; on a
        // station that answers in order it may still wait for the late answer.
        EXPECT_TRUE(driver->SetAtr(false) || InOrder());
        const int before = callback.Count(QStringLiteral("OnDataReady"));
        const bool result = driver->MeasureDiscretePt(1.0, 1, true);
        // The point handed on is the next one's, never the late one.
        EXPECT_EQ(callback.Count(QStringLiteral("OnDataReady")), before + (result ? 1 : 0));
        EXPECT_EQ(callback.lastPoints.GetSize(), result ? 1 : 0);
        if (result && callback.lastPoints.GetSize() == 1) {
            const Vector dhv = callback.lastPoints.GetAt(0)->dhv;
            EXPECT_NEAR(dhv.x, kNextDistance, 1e-9);
            EXPECT_NEAR(dhv.y, 340.0, 1e-6);
            EXPECT_NEAR(dhv.z, 80.0, 1e-6);
        }
        return result;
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
            EXPECT_EQ(face, outcome.result ? QStringLiteral("Face 1") : QString());
            break;
        }
        case Operation::BatteryThenFrontFace:
            EXPECT_FALSE(driver->ReadBattery());
            outcome.result = driver->EnsureInFrontFace();
            break;
        case Operation::BatteryThenCompensatorThenFaces: {
            EXPECT_FALSE(driver->ReadBattery());
            // Neither the battery's answer nor one that came after the time.
            EXPECT_FALSE(driver->LevelCompFlagIsOn());
            // On a station that answers in order the face waits until the
            // station has answered what it was asked before.
            const int face = driver->QueryFaceNumber();
            EXPECT_TRUE(face == 0 || (InOrder() && face == -1)) << face;
            outcome.result = driver->EnsureInFrontFace();
            break;
        }
        case Operation::BatteryThenMeasurementsThenFrontFace:
            EXPECT_FALSE(driver->ReadBattery());
            for (int i = 0; i < kHeldMeasurements; ++i) {
                Vector observation(-1.0, -1.0, -1.0);
                // The station answers the distance's start with no values
                // and the measurement, on a station in step again, with none.
                EXPECT_FALSE(driver->GetSimpleMea(observation, true, false));
            }
            outcome.result = driver->EnsureInFrontFace();
            break;
        case Operation::Measure:
            outcome.result = driver->MeasureDiscretePt(1.0, 1, true);
            break;
        case Operation::MeasureLateThenAgain:
            outcome.result = MeasureLateThenAgain([] {});
            break;
        case Operation::MeasureLateThenPrismThenAgain:
            outcome.result = MeasureLateThenAgain([this] {
                EXPECT_TRUE(driver->PollActiveReflector());
                EXPECT_EQ(station->RequestCount(17031), 1);
            });
            break;
        case Operation::SilentPollsThenAnswers: {
            for (int poll = 0; poll < kSilentPolls; ++poll) {
                const quint32 began = clock.Peek();
                EXPECT_FALSE(driver->ReadBattery());
                // A station switched off costs each poll its own time-out,
                // never a second wait (the clock moves by a tenth of a
                // second at each reading).
                EXPECT_LT(clock.Peek() - began, 2000u + 1000u) << poll;
            }
            station->Script(5035, {Station::Reply(0, "910,2718")});
            station->Script(5039, {Station::Reply(0, "87")});
            outcome.result = driver->ReadBattery();
            EXPECT_EQ(driver->batteryCapacity, 87);
            break;
        }
        case Operation::UnansweredDeviceConfigurations: {
            EXPECT_FALSE(driver->ReadBattery());
            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(i);
                const quint32 began = clock.Peek();
                double horizontal = -1.0;
                double vertical = -1.0;
                // Fails at once: no wait for the angles' own answer (6 s).
                EXPECT_FALSE(driver->GetAngle(horizontal, vertical));
                EXPECT_LE(clock.Peek() - began, 500u + 1000u);
                EXPECT_EQ(horizontal, -1.0);
            }
            EXPECT_EQ(station->RequestCount(2107), 0);
            outcome.result = driver->GetAngle(outcome.horizontal, outcome.vertical);
            break;
        }
        case Operation::Start:
            outcome.result = driver->StartTracker();
            break;
        case Operation::StartAfterAStaleLine:
            outcome.result = driver->StartTracker();
            // Every value of the start is its own request's.
            EXPECT_EQ(driver->deviceClass, 910);
            EXPECT_EQ(driver->deviceTypeBits, 2718);
            EXPECT_EQ(driver->reflectorlessClass, 2);
            EXPECT_EQ(driver->serialNumber, 123456);
            EXPECT_EQ(driver->trackerName, QStringLiteral("\"MS60\""));
            EXPECT_TRUE(driver->levelCompOn);
            break;
        case Operation::LateResyncThenReads: {
            EXPECT_FALSE(driver->ReadBattery());
            // A station that answers in order has not answered the device
            // configuration in its time: the face is not asked.
            const int first = driver->QueryFaceNumber();
            EXPECT_EQ(first, InOrder() ? -1 : 55);
            EXPECT_EQ(driver->QueryFaceNumber(), 55);
            const bool battery = driver->ReadBattery();
            EXPECT_TRUE(battery);
            EXPECT_EQ(driver->batteryCapacity, 42);
            const bool target = driver->ReadTargetType();
            EXPECT_TRUE(target);
            EXPECT_EQ(driver->targetType, 3);
            const int last = driver->QueryFaceNumber();
            EXPECT_EQ(last, 55);
            outcome.result = battery && target && last == 55;
            break;
        }
        case Operation::AnglesRefusedThenFace: {
            double horizontal = -1.0;
            double vertical = -1.0;
            EXPECT_FALSE(driver->GetAngle(horizontal, vertical));
            EXPECT_EQ(horizontal, -1.0);
            const int face = driver->QueryFaceNumber();
            EXPECT_EQ(face, 0);
            outcome.result = face == 0;
            break;
        }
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
    const Expected& expected = Expectation();
    const Watchdog watchdog(c.name, 60);
    if (c.operation != Operation::Start && c.operation != Operation::StartAfterAStaleLine) {
        ASSERT_TRUE(driver->StartTracker());
    }
    c.fault(*station, *driver, StationNaming());
    AppLog::TakeRecentLines();
    const int handedOn = callback.Count(QStringLiteral("OnDataReady"));

    const QString nameBefore = driver->trackerName;
    const quint32 began = clock.Peek();
    const Outcome outcome = Run(c.operation);
    const quint32 spent = clock.Peek() - began;

    if (!expected.either) {
        EXPECT_EQ(outcome.result, expected.result);
    }
    EXPECT_LE(spent, c.boundMs);
    QStringList logged = AppLog::TakeRecentLines();
    const bool measures = (c.operation == Operation::MeasureLateThenAgain ||
                           c.operation == Operation::MeasureLateThenPrismThenAgain) &&
                          outcome.result;
    EXPECT_EQ(callback.Count(QStringLiteral("OnDataReady")), handedOn + (measures ? 1 : 0));
    if (c.operation == Operation::Angles || c.operation == Operation::BatteryThenAngles ||
        c.operation == Operation::UnansweredDeviceConfigurations) {
        // Only the station's own angles, never a value of another reply.
        if (outcome.result) {
            EXPECT_NEAR(outcome.horizontal, c.horizontal, 1e-6);
            EXPECT_NEAR(outcome.vertical, c.vertical, 1e-6);
        } else {
            EXPECT_EQ(outcome.horizontal, -1.0);
            EXPECT_EQ(outcome.vertical, -1.0);
        }
    }
    if (c.operation == Operation::Start) {
        // The name request met the late serial number first: it is dropped,
        // and every answer after it belongs to its own request.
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

    // The lines dropped on the way may be logged while the next requests
    // wait, on a station that answers in order.
    logged += AppLog::TakeRecentLines();
    if (*expected.logged) {
        const QRegularExpression pattern(QString::fromLatin1(expected.logged));
        const auto matching = std::count_if(logged.begin(), logged.end(), [&](const QString& line) {
            return pattern.match(line).hasMatch();
        });
        // A dropped line is named once, the other lines at least once.
        if (pattern.pattern().contains(QStringLiteral("late reply dropped")) ||
            pattern.pattern().contains(QStringLiteral("answer dropped")) ||
            pattern.pattern().contains(QStringLiteral("no request dropped")))
            EXPECT_EQ(matching, 1) << expected.logged << "\n"
                                   << logged.join(QLatin1Char('\n')).toStdString();
        else
            EXPECT_GE(matching, 1) << expected.logged << "\n"
                                   << logged.join(QLatin1Char('\n')).toStdString();
    }
    // A line the link dropped for its length is quoted, not logged whole.
    for (const QString& line : logged)
        EXPECT_LT(line.size(), 1000) << line.left(300).toStdString();
    // Each dropped reply is logged once: on a station that echoes, every
    // reply names its own request, so no two are alike.
    QStringList dropped;
    for (const QString& line : logged.filter(QStringLiteral("late reply dropped")))
        dropped.append(line.mid(line.indexOf(QStringLiteral("GeoCOM:"))));
    if (!InOrder()) {
        const qsizetype count = dropped.size();
        dropped.removeDuplicates();
        EXPECT_EQ(dropped.size(), count) << logged.join(QLatin1Char('\n')).toStdString();
    }
}

namespace {

std::vector<FaultParam> CasesOnEveryLinkAndNaming() {
    std::vector<FaultParam> cases;
    for (const FaultCase& c : kCases) {
        for (const Naming naming : {Naming::EchoesIds, Naming::AnswersInOrder}) {
            if (!(c.modes & (naming == Naming::EchoesIds ? kEchoing : kInOrder)))
                continue;
            cases.emplace_back(c, Station::Link::Tcp, naming);
            if (!c.tcpOnly)
                cases.emplace_back(c, Station::Link::Pty, naming);
        }
    }
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<FaultParam>& info) {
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
    name += std::get<1>(info.param) == Station::Link::Tcp ? "_Tcp" : "_Pty";
    return name + (std::get<2>(info.param) == Naming::EchoesIds ? "_Echoing" : "_InOrder");
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Faults, TotalStationFaultTest,
                         ::testing::ValuesIn(CasesOnEveryLinkAndNaming()), CaseName);

// The front face turns the station over only when the face reads exactly 1.
TEST_P(TotalStationLinkTest, TheFrontFaceTurnsOverOnlyOnAFaceOfOne) {
    Start();
    const struct {
        const char* name;
        Station::Answer face;
        bool result;
        int turns;
    } cases[] = {
        {"face 0", Station::Reply(0, "0"), true, 0},
        {"face 1", Station::Reply(0, "1"), true, 1},
        {"a face of 87", Station::Reply(0, "87"), false, 0},
        {"a refused read", Station::Reply(1283), false, 0},
        {"no answer", Station::NoReply(), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        station->ClearRequests();
        station->Script(2026, {c.face});
        EXPECT_EQ(driver->EnsureInFrontFace(), c.result);
        EXPECT_EQ(station->RequestCount(9028), c.turns);
    }
}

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
