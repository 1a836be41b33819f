// The TP-Link driver against a controller that misbehaves: late, silent,
// cut, oversized, garbled and non-finite replies, and a session closed or
// left half-open in the middle of a command. Whatever the controller does,
// the driver ends its wait by the wait's time-out, says what failed where it
// has words for it, hands nothing wrong on, and a second start (without
// terminating, as the wrapper starts) brings the link back.
#include "framework/log.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "support/fakeweatherstation.h"
#include "support/otherthread.h"
#include "support/serialportmap.h"
#include "tpdriverfixture.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

QByteArray NivelBytes(double x, double y, double temperature) {
    return QByteArray("M_NIVEL/") + RecordBytes::Int32(0) + '/' + RecordBytes::Double(x) + '/' +
           RecordBytes::Double(y) + '/' + RecordBytes::Double(temperature);
}

// A session message whose header promises more than follows: the receive
// waits for the rest, which never comes.
QByteArray CutFrame(const QByteArray& payload, int sent) {
    return FakeTPController::FrameHeader(0x00, quint32(payload.size())) + payload.left(sent);
}

// A whole session message as the controller sends it.
QByteArray Framed(const QByteArray& payload) {
    return FakeTPController::FrameHeader(0x00, quint32(payload.size())) + payload;
}

bool Finite(const Vector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// What a row acts on: the driver, the controller behind it, the clock and
// what the driver told its owner.
struct Peers {
    RuvavTPLowLevel& driver;
    FakeTPController& controller;
    ReplyClock& clock;
    RecordingCallBack& callback;
};

using Operation = std::function<bool(Peers&)>;
using Check = std::function<bool(const RuvavTPLowLevel&)>;

struct FaultCase {
    const char* name;
    QByteArray command;            // whose reply misbehaves
    FakeTPController::Reply reply; // what the controller does instead
    Operation operation;
    bool result;        // what the operation returns
    quint32 timeOutMs;  // the longest it may wait on the clock
    QString told;       // a status text or log line that says what failed
    Check nothingWrong; // nothing wrong was handed on
    bool releaseHeld = false;
    // The session stays up through the fault: the next measurement, without
    // a restart, takes its own samples.
    bool measuresOn = false;
};

const Operation kStatus = [](Peers& p) { return p.driver.UpdateTkrStatus(); };
const Operation kPoll = [](Peers& p) {
    Vector position;
    return p.driver.PollPosition(position, false);
};
const Operation kNivel = [](Peers& p) {
    p.driver.tpSystemInfo.levelEnabled = true;
    double x = 0, y = 0;
    bool accurate = false, noData = false;
    return p.driver.ReadNivel(x, y, accurate, noData);
};
const Operation kMeasure = [](Peers& p) { return p.driver.MeasureDiscretePt(20.0, 2, false); };

// The status the fixture's controller reported at the start, untouched
// but for whether the tracker counts as started.
bool StatusKept(const RuvavTPLowLevel& d, bool started) {
    const RuvavTPStatus& s = d.tpStatus;
    return s.started == started && s.motorsOn && s.calibrationSet && s.onRetro && s.validDistance &&
           s.laserWarmedUp && s.tracking && s.encodersOK;
}
const Check kStatusKept = [](const RuvavTPLowLevel& d) { return StatusKept(d, true); };
// After a lost session the tracker has to be started again.
const Check kStatusKeptNotStarted = [](const RuvavTPLowLevel& d) { return StatusKept(d, false); };
// The position of the last good poll (0.5, 1.0, 2.0 from the start).
const Check kPositionKept = [](const RuvavTPLowLevel& d) { return d.lastGoodPosition.x == 2.0; };
const Check kLevelKept = [](const RuvavTPLowLevel& d) {
    return d.lastLevelX == 0.0 && d.lastLevelY == 0.0 && d.lastLevelTemperature == 20.0;
};
const Check kPointsFinite = [](const RuvavTPLowLevel& d) {
    for (std::int64_t i = 0; i < d.dataReady.GetSize(); ++i) {
        if (!Finite(d.dataReady.GetAt(i)->dhv))
            return false;
    }
    return true;
};
const Check kTwoPointsFinite = [](const RuvavTPLowLevel& d) {
    return kPointsFinite(d) && d.dataReady.GetSize() == 2;
};

// What the log says of a reply that could not be read.
QString Refused(const char* name, int bytes) {
    return QStringLiteral("TP-Link: a \"%1\" reply of %2 bytes was refused").arg(name).arg(bytes);
}
const QString kSessionLost = QString::fromLatin1(RuvavTPLowLevel::kSessionLostText);
const QString kPollTimeOut = QStringLiteral("Poll Values Timeout Error");
const QString kLevelTimeOut = QStringLiteral("Level Measure Timeout Error");
const QString kMeasurementTimeOut = QStringLiteral("Measurement Timeout Error");

const QByteArray kStatusReply = StatusBytes(false, false, false, 1, 0);

// The measurement took none of the samples: the stream failed before any.
const Check kNoPoints = [](const RuvavTPLowLevel& d) { return d.dataReady.GetSize() == 0; };

// A measurement of two points at 20 a second: silent for three periods of
// 50 ms and the grace, the stream has stopped.
constexpr quint32 kMeasureTimeOutMs = 3150;

// The controller restarts once the stream has begun: it sends one sample,
// then its session ends. The fixture's start is the controller's first
// session, so its commands so far are this session's.
const Operation kMeasureThroughAReboot = [](Peers& p) {
    p.controller.CloseSessionAfter(p.controller.CommandCount() + 1);
    return kMeasure(p);
};

// Three packets of a stream stopped before are queued when the next
// measurement starts.
const Operation kMeasureAfterAStaleStream = [](Peers& p) {
    const QByteArray stale = FakeTPController::MeasPacket({{'0', 1.0, 1.0, 9.0}});
    for (int i = 0; i < 3; ++i) {
        if (!p.controller.Send(stale))
            return false;
    }
    if (!AwaitOtherThread([&] { return p.driver.measurementQueue.Size() == 3; }))
        return false;
    return kMeasure(p);
};
const Check kOnlyItsOwnSamples = [](const RuvavTPLowLevel& d) {
    if (d.dataReady.GetSize() != 2)
        return false;
    const Vector first = d.dataReady.GetAt(0)->dhv;
    return first.x == 3.0 && std::abs(first.y - (360.0 - 0.25 / kDTR)) < 1e-9 &&
           std::abs(first.z - 1.25 / kDTR) < 1e-9 && d.dataReady.GetAt(1)->dhv.x == 3.5;
};

// Every poll is answered with a reply that cannot be read; then a
// measurement is asked for.
const Operation kMeasureAfterMalformedPolls = [](Peers& p) {
    Vector position;
    for (int poll = 0; poll < 3; ++poll) {
        if (p.driver.PollPosition(position, false))
            return false;
    }
    // The controller answered every poll: none is owed, the driver is free.
    if (p.driver.IsTrackerBusy())
        return false;
    p.controller.Script("M_START", FakeTPController::Reply::Answer(FakeTPController::MeasPacket(
                                       {{'0', 0.5, 1.5, 2.0}, {'0', 0.5, 1.5, 2.0}})));
    return kMeasure(p);
};

// The reply to a poll is cut inside its message: its header promises 32
// bytes, 20 come. The poll ends by its time-out with the cut message dropped;
// the next poll is answered, with the rest of the cut message in front of its
// reply when `rest` is not empty. True when that poll took its own position.
Operation PollAfterACutReply(QByteArray rest) {
    return [rest](Peers& p) {
        Vector position;
        if (p.driver.PollPosition(position, false) ||
            p.driver.awaited.Awaiting(TPReply::classPosition))
            return false;
        const QByteArray whole = PositionBytes(0.5, 1.0, 2.5);
        p.controller.Script("M_GET", rest.isEmpty()
                                         ? FakeTPController::Reply::Answer(whole)
                                         : FakeTPController::Reply::AfterRest(rest, whole));
        return p.driver.PollPosition(position, false) && position.x == 2.5 &&
               !p.driver.IsTrackerBusy();
    };
}
// The rest of the cut message comes late, after the next poll went out.
const QByteArray kCutPositionRest = PositionBytes(0.5, 1.0, 2.0).mid(20);
const Check kNextPositionTaken = [](const RuvavTPLowLevel& d) {
    return d.lastGoodPosition.x == 2.5;
};
const QString kCutMessageDropped =
    QStringLiteral("NetBIOS: a message cut at 20 of 32 bytes was dropped");
const QString kEightLateBytesPassedOver =
    QStringLiteral("NetBIOS: the 8 bytes of a dropped message that came late were passed over");

// The request a row runs fails with its reply cut inside its message; the
// poll after it reads its own reply, on a session that stays up: the status
// asked then is answered too.
Operation PollAfterACutReplyTo(Operation cut) {
    return [cut](Peers& p) {
        if (cut(p))
            return false;
        p.controller.Script("M_GET", FakeTPController::Reply::Answer(PositionBytes(0.5, 1.0, 2.5)));
        Vector position;
        const bool polled = p.driver.PollPosition(position, false);
        EXPECT_TRUE(polled);
        EXPECT_EQ(position.x, 2.5);
        p.controller.Script("T_STATUS",
                            FakeTPController::Reply::Answer(StatusBytes(true, true, true, 2)));
        const bool status = p.driver.UpdateTkrStatus();
        EXPECT_TRUE(status);
        return polled && position.x == 2.5 && status && !p.driver.IsTrackerBusy();
    };
}

// Runs the operation, and once the reply to `command` has come cut inside
// its message, `end` ends what it waits for: the operator's stop or the
// controller's end of the session.
Operation EndOnceCut(QByteArray command, Operation operation, std::function<void(Peers&)> end) {
    return [command, operation, end](Peers& p) {
        const qsizetype sent = Named(p.controller.Commands(), command).size();
        QTimer ender;
        QObject::connect(&ender, &QTimer::timeout, [&] {
            if (Named(p.controller.Commands(), command).size() <= sent ||
                p.controller.Owes(command))
                return;
            ender.stop();
            end(p);
        });
        ender.start(0);
        return operation(p);
    };
}
const auto kStop = [](Peers& p) { EXPECT_TRUE(p.driver.Stop(0)); };
const auto kSessionEnd = [](Peers& p) { p.controller.CloseSession(); };

const Operation kPointAt = [](Peers& p) { return p.driver.PointAt(Vector(2.0, 0.0, 0.0), false); };
const Operation kDrive = [](Peers& p) {
    int h = 50, v = 0;
    return p.driver.VelocityDrive(h, v, false);
};
// Replies long enough to be cut after their names.
const QByteArray kPositioningReply = QByteArray("T_POSHZV/") + RecordBytes::Int32(0);
const QByteArray kVelocityDriveReply = QByteArray("T_MOVEHZV/") + RecordBytes::Int32(0);

QString CutDropped(int cut, qsizetype whole) {
    return QStringLiteral("NetBIOS: a message cut at %1 of %2 bytes was dropped")
        .arg(cut)
        .arg(whole);
}

// The outer poll's reply never comes: the controller drops the session once
// it has the command, and a handler polls again inside the wait. True when
// either poll succeeded, or a later request on the lost session did.
const Operation kPollNestedInAPollOnADroppedSession = [](Peers& p) {
    const int before = p.controller.CommandCount();
    bool innerRan = false;
    bool inner = true;
    QTimer nested;
    QObject::connect(&nested, &QTimer::timeout, [&] {
        if (p.controller.CommandCount() <= before)
            return;
        nested.stop();
        p.controller.CloseSession();
        Vector innerPosition;
        innerRan = true;
        inner = p.driver.PollPosition(innerPosition, false);
    });
    nested.start(0);
    Vector position;
    const bool outer = p.driver.PollPosition(position, false);
    EXPECT_TRUE(innerRan);
    return outer || inner || p.driver.UpdateTkrStatus();
};

// The Thommen station on its serial line is the weather source while a point
// is measured; the station goes with the row, so the restart after it takes
// the manual values again.
const QByteArray kThommenReading = "BARO 715.3 HUMI 48.0 TEMP1 21.5 TEMP2 21.4 ALTI 550 DEW 9.8 ";
constexpr int kThommenPort = 3;
// The station answers every reading with `reading`, taken or refused as
// `taken` says; true when the point was measured.
Operation MeasureWithTheThommenReading(const QByteArray& reading, bool taken) {
    return [reading, taken](Peers& p) {
        FakeWeatherStation station([reading](const QByteArray& command) -> QByteArray {
            return command == "readall" ? reading + "\r" : QByteArray("OK\r");
        });
        SerialPortMap ports;
        ports.Map(kThommenPort, station.DevicePath());
        p.driver.weatherStation.portNumber = kThommenPort;
        // The clock moves while the station's answers are read, and only then:
        // the measurement's wait stands still while the controller owes samples.
        const auto stationRead = [&p](const std::function<bool()>& read) {
            p.clock.serialReadRunning = [] { return true; };
            const bool done = read();
            p.clock.serialReadRunning = nullptr;
            return done;
        };
        if (!stationRead([&p] { return p.driver.weatherStation.Activate() == 1; }))
            return false;
        p.driver.weatherSource = TrackerLowLevel::weatherInternal;
        const bool read = stationRead([&p] {
            double temperature = 0, pressure = 0, humidity = 0;
            QString source;
            return p.driver.ReadWeatherSourceStatus(temperature, pressure, humidity, source);
        });
        // The request that sets the refraction from the station fails with it
        // and sends nothing.
        QStringList report;
        const int commands = p.controller.CommandCount();
        const bool set =
            stationRead([&p, &report] { return p.driver.SetWeather(0.0, 0.0, 0.0, report); });
        EXPECT_EQ(read, taken);
        EXPECT_EQ(set, taken);
        if (!set) {
            EXPECT_TRUE(Named(p.controller.Commands().mid(commands), "C_REFRACTION").isEmpty());
        }
        const bool measured = kMeasure(p);
        stationRead([&p] { return p.driver.weatherStation.Deactivate(); });
        p.driver.weatherSource = TrackerLowLevel::weatherManual;
        return measured;
    };
}
const Operation kMeasureWithTheThommenAsSource =
    MeasureWithTheThommenReading(kThommenReading, true);
// What the host reads of the weather is the station's reading.
const Check kStationWeatherForTheHost = [](const RuvavTPLowLevel& d) {
    return kTwoPointsFinite(d) && d.internalWeather.GetTemperature() == 21.5f &&
           d.internalWeather.GetPressure() == 715.3f && d.internalWeather.GetHumidity() == 48.0f;
};
// Before a good reading the host reads the standard atmosphere, not zeros.
const Check kStandardWeatherForTheHost = [](const RuvavTPLowLevel& d) {
    return kTwoPointsFinite(d) && d.internalWeather.AllValid() &&
           d.internalWeather.GetTemperature() == RuvavTPLowLevel::kStandardTemperature &&
           d.internalWeather.GetPressure() == RuvavTPLowLevel::kStandardPressure &&
           d.internalWeather.GetHumidity() == RuvavTPLowLevel::kStandardHumidity;
};

// A velocity drive whose closing poll is refused: the drive is done, and
// nothing goes to the host.
const Operation kVelocityDrive = [](Peers& p) {
    const int before = p.callback.Count(QStringLiteral("OnPosUpdate"));
    int horizontal = 10, vertical = 0;
    return p.driver.VelocityDrive(horizontal, vertical, false) &&
           p.callback.Count(QStringLiteral("OnPosUpdate")) == before;
};

// The first poll on a new session (the wrapper starts again) is refused:
// it ends its own request, and the driver is free.
const Operation kFirstPollAfterAStart = [](Peers& p) {
    MessageBoxScript boxes;
    if (!p.driver.StartTracker())
        return false;
    Vector position;
    return !p.driver.PollPosition(position, false) && !p.driver.IsTrackerBusy();
};

// A poll that is never answered: it keeps the host's requests out no more.
const Operation kPollNeverAnswered = [](Peers& p) {
    Vector position;
    return !p.driver.PollPosition(position, false) && !p.driver.IsTrackerBusy();
};

// The clock stands still while a command or a reply is on its way, and only
// then: what the controller answered earlier holds nothing.
void HoldWhileConversing(Peers& p) {
    p.clock.awaitingReply = [&p] { return p.controller.Conversing() ? 1u : 0u; };
}

// The row's poll is answered late: its time-out passes, and its reply comes
// while the next poll waits, just before that poll's own (3.0 m) reply, or
// in place of it when `ownReply` is false. Replies carry no number: the
// next poll cannot tell which of the two is its own and takes neither; the
// poll after it is answered again. No poll returns the old position.
Operation PollAnsweredLateDuringTheNext(bool ownReply) {
    return [ownReply](Peers& p) {
        Vector position;
        if (p.driver.PollPosition(position, false))
            return false;
        const auto restore = p.clock.awaitingReply;
        HoldWhileConversing(p);
        p.controller.Script("M_GET",
                            ownReply ? FakeTPController::Reply::Held(PositionBytes(0.5, 1.0, 3.0))
                                     : FakeTPController::Reply::None());
        const int sent = p.controller.CommandCount();
        QTimer release;
        QObject::connect(&release, &QTimer::timeout, [&] {
            if (p.controller.CommandCount() <= sent)
                return;
            release.stop();
            p.controller.ReleaseHeld();
        });
        release.start(0);
        Vector next;
        const bool polled = p.driver.PollPosition(next, false);
        p.controller.Script("M_GET", FakeTPController::Reply::Answer(PositionBytes(0.5, 1.0, 3.0)));
        const bool tookNeither = !polled && p.driver.lastGoodPosition.x == 2.0;
        if (!ownReply) {
            p.clock.awaitingReply = restore;
            return polled && next.x == 3.0;
        }
        Vector after;
        const bool answered = p.driver.PollPosition(after, false);
        p.clock.awaitingReply = restore;
        EXPECT_TRUE(tookNeither);
        return tookNeither && answered && after.x == 3.0;
    };
}

// The row's poll is answered late, after the next poll's own (3.0 m) reply:
// the next poll cannot tell its own reply from the late one and takes
// neither; the late position never becomes the head's.
const Operation kPollAnsweredLateAfterTheNext = [](Peers& p) {
    Vector position;
    if (p.driver.PollPosition(position, false))
        return false;
    const auto restore = p.clock.awaitingReply;
    HoldWhileConversing(p);
    p.controller.Script("M_GET", FakeTPController::Reply::Answer(PositionBytes(0.5, 1.0, 3.0)));
    const int sent = p.controller.CommandCount();
    QTimer release;
    QObject::connect(&release, &QTimer::timeout, [&] {
        // Once the next poll's own reply is in the driver's hands.
        if (p.controller.CommandCount() <= sent || p.controller.Conversing())
            return;
        release.stop();
        p.controller.ReleaseHeld();
    });
    release.start(0);
    Vector next;
    const bool polled = p.driver.PollPosition(next, false);
    const bool tookNeither = !polled && p.driver.lastGoodPosition.x == 2.0;
    EXPECT_TRUE(tookNeither) << next.x;
    Vector after;
    const bool answered = p.driver.PollPosition(after, false);
    p.clock.awaitingReply = restore;
    return tookNeither && answered && after.x == 3.0;
};

// A poll whose reply is lost costs the poll after it, whose reply the first
// one takes; the one after that is answered again.
const Operation kPollAfterALostReply = [](Peers& p) {
    Vector position;
    if (p.driver.PollPosition(position, false))
        return false;
    const auto restore = p.clock.awaitingReply;
    HoldWhileConversing(p);
    p.controller.Script("M_GET", FakeTPController::Reply::Answer(PositionBytes(0.5, 1.0, 3.0)));
    const bool costs = !p.driver.PollPosition(position, false) &&
                       p.driver.lastGoodPosition.x == 2.0 && !p.driver.IsTrackerBusy();
    p.clock.awaitingReply = restore;
    return costs && p.driver.PollPosition(position, false) && position.x == 3.0;
};

// A stream that is slow but alive: 20 samples at 100 a second come one
// packet every 210 ms of the clock, each written one byte at a time, ten
// times slower than their rate.
constexpr int kSlowSamples = 20;
constexpr quint32 kSlowPacketMs = 210;
const Operation kSlowStream = [](Peers& p) {
    const auto restore = p.clock.awaitingReply;
    p.clock.awaitingReply = [&p, restore] {
        return (restore ? restore() : 0u) |
               (p.controller.Delivering() || p.driver.measurementQueue.Size() > 0 ? 0x100u : 0u);
    };
    const int sent = p.controller.CommandCount();
    int packets = 0;
    std::optional<quint32> next;
    QTimer stream;
    QObject::connect(&stream, &QTimer::timeout, [&] {
        if (!next && p.controller.CommandCount() <= sent)
            return;
        if (!next)
            next = p.clock.Now() + kSlowPacketMs;
        if (p.clock.Now() < *next)
            return;
        p.controller.SendByteByByte(FakeTPController::MeasPacket({{'0', 0.5, 1.5, 2.0}}));
        *next += kSlowPacketMs;
        if (++packets == kSlowSamples)
            stream.stop();
    });
    stream.start(0);
    const bool measured = p.driver.MeasureDiscretePt(100.0, kSlowSamples, false);
    p.clock.awaitingReply = restore;
    return measured && packets == kSlowSamples;
};
const Check kEverySlowSample = [](const RuvavTPLowLevel& d) {
    return kPointsFinite(d) && d.dataReady.GetSize() == kSlowSamples;
};

// A poll whose reply has valid angles and range 0: the head points, but the
// beam holds no distance (it is off the reflector).
const QByteArray kNoDistance = PositionBytes(0.5, 1.0, 0.0);

// A poll's range-0 reply is cut before its range; the rest (8 zero bytes)
// comes alone after the next send, a reflector's target that awaits no
// reply, while a command waits for its acknowledgement. The rest ends no
// wait: the next poll reads its own reply and the command still waits.
const Operation kPollAfterALoneRangeZeroRest = [](Peers& p) {
    Vector position;
    if (p.driver.PollPosition(position, false) || p.driver.awaited.Awaiting(TPReply::classPosition))
        return false;
    p.driver.waitCommand = true;
    p.controller.Script("C_SETTARGET", FakeTPController::Reply::Raw(kNoDistance.mid(24)));
    p.driver.SetActiveReflector(Reflector());
    p.controller.Script("M_GET", FakeTPController::Reply::Answer(PositionBytes(0.5, 1.0, 2.5)));
    const bool polled = p.driver.PollPosition(position, false);
    const bool stillWaiting = p.driver.waitCommand;
    EXPECT_TRUE(stillWaiting);
    p.driver.waitCommand = false;
    return polled && position.x == 2.5 && stillWaiting;
};
// Where that reply says the head is, in the host's convention.
const Vector kPolledNoDistance(0.0, 360.0 - 0.5 / kDTR, 1.0 / kDTR);
bool SameDirection(const Vector& a, const Vector& b) {
    return a.x == b.x && std::abs(a.y - b.y) < 1e-9 && std::abs(a.z - b.z) < 1e-9;
}

// A position without a distance is no position to a caller that wants a
// valid one, and the head's direction to one that accepts an invalid one.
const Operation kPollWithAndWithoutAcceptingInvalid = [](Peers& p) {
    Vector refused;
    const bool valid = p.driver.PollPosition(refused, false);
    Vector accepted;
    const bool invalid = p.driver.PollPosition(accepted, true);
    EXPECT_FALSE(valid);
    EXPECT_TRUE(invalid);
    EXPECT_TRUE(SameDirection(accepted, kPolledNoDistance))
        << accepted.x << ' ' << accepted.y << ' ' << accepted.z;
    return !valid && invalid && SameDirection(accepted, kPolledNoDistance);
};

// The "T_POSHZV" records the controller received since `from`.
QList<QByteArray> PositioningsSince(const FakeTPController& controller, int from) {
    return Named(controller.Commands().mid(from), "T_POSHZV");
}

// The camera view re-points the beam where the poll says the head is: the
// polled angles in the controller's convention, range 0 with its window,
// mode 0x0002.
const Operation kCameraViewAfterAPollWithoutDistance = [](Peers& p) {
    const int from = p.controller.CommandCount();
    if (!p.driver.PopCameraView())
        return false;
    const QList<QByteArray> sent = PositioningsSince(p.controller, from);
    if (sent.size() != 1 || sent[0].size() != 66)
        return false;
    EXPECT_NEAR(DoubleAt(sent[0], 9), 0.5, 1e-12);
    EXPECT_NEAR(DoubleAt(sent[0], 18), 1.0, 1e-12);
    EXPECT_EQ(sent[0].mid(27), Poshzv(0.5, 1.0, 0.0015, 0x0002, 40.0, 0.0, 0.0).mid(27));
    return std::abs(DoubleAt(sent[0], 9) - 0.5) < 1e-12 &&
           std::abs(DoubleAt(sent[0], 18) - 1.0) < 1e-12;
};

// A camera view whose poll failed moves nothing: it sends no positioning.
const Operation kCameraViewAfterAFailedPoll = [](Peers& p) {
    const int from = p.controller.CommandCount();
    const bool pointed = p.driver.PopCameraView();
    EXPECT_TRUE(PositioningsSince(p.controller, from).isEmpty());
    return pointed || !PositioningsSince(p.controller, from).isEmpty();
};

// A relative jog by (3.0, 5, 5) from the direction the poll gives.
const Operation kRelativeJogFromAPollWithoutDistance = [](Peers& p) {
    const int from = p.controller.CommandCount();
    if (!p.driver.Jog(Vector(3.0, 5.0, 5.0), true, true, false, false))
        return false;
    const QList<QByteArray> sent = PositioningsSince(p.controller, from);
    if (sent.size() != 1)
        return false;
    const Vector target = RuvavTPLowLevel::ConvertToTrackerAngles(
        Vector(3.0, kPolledNoDistance.y + 5.0, kPolledNoDistance.z + 5.0));
    EXPECT_NEAR(DoubleAt(sent[0], 9), target.y * kDTR, 1e-12);
    EXPECT_NEAR(DoubleAt(sent[0], 18), target.z * kDTR, 1e-12);
    EXPECT_EQ(sent[0].mid(27), Poshzv(0, 0, 0.0015, 0x0002, 40.0, 3.0, 0.0).mid(27));
    return std::abs(DoubleAt(sent[0], 9) - target.y * kDTR) < 1e-12 &&
           std::abs(DoubleAt(sent[0], 18) - target.z * kDTR) < 1e-12;
};

// After a velocity drive the host sees where the head points: the polled
// direction at the seed distance, as the host's convention has it.
const Operation kVelocityDriveShowsTheHead = [](Peers& p) {
    int horizontal = 10, vertical = 0;
    if (!p.driver.VelocityDrive(horizontal, vertical, false))
        return false;
    const QList<RecordingCallBack::Call> updates =
        p.callback.CallsOf(QStringLiteral("OnPosUpdate"));
    if (updates.size() != 1)
        return false;
    TkrData expected;
    expected.dhv =
        Vector(p.driver.settings.admSearchSeedDistance, kPolledNoDistance.y, kPolledNoDistance.z);
    const Vector host = expected.GetVXdhvInches();
    const Vector shown = p.callback.lastPosUpdate;
    EXPECT_NEAR(shown.x, host.x, 1e-9);
    EXPECT_NEAR(shown.y, host.y, 1e-9);
    EXPECT_NEAR(shown.z, host.z, 1e-9);
    return std::abs(shown.x - host.x) < 1e-9 && std::abs(shown.y - host.y) < 1e-9 &&
           std::abs(shown.z - host.z) < 1e-9;
};

// The samples of the measurement after a fault the session stays up through.
const QByteArray kNextSamples =
    FakeTPController::MeasPacket({{'0', 0.75, 1.0, 4.0}, {'0', 0.75, 1.0, 4.5}});
const Check kNextPointOnly = [](const RuvavTPLowLevel& d) {
    return d.dataReady.GetSize() == 2 && d.dataReady.GetAt(0)->dhv.x == 4.0 &&
           d.dataReady.GetAt(1)->dhv.x == 4.5;
};

const FaultCase kCases[] = {
    // A reply that cannot be read ends its request as failed at once.
    {"StatusTruncated", "T_STATUS", FakeTPController::Reply::Answer("T_STATUS/"), kStatus, false,
     2500, Refused("T_STATUS", 9), kStatusKept},
    {"StatusCutBeforeLaserState", "T_STATUS",
     FakeTPController::Reply::Answer(kStatusReply.left(35)), kStatus, false, 2500,
     Refused("T_STATUS", 35), kStatusKept},
    {"StatusLate",
     "T_STATUS",
     FakeTPController::Reply::Held(kStatusReply),
     kStatus,
     false,
     2500,
     {},
     kStatusKept,
     true},
    {"StatusNever",
     "T_STATUS",
     FakeTPController::Reply::None(),
     kStatus,
     false,
     2500,
     {},
     kStatusKept},
    // A lost session ends the request at once.
    {"StatusSessionClosed", "T_STATUS", FakeTPController::Reply::Close(), kStatus, false, 2500,
     kSessionLost, kStatusKeptNotStarted},
    {"StatusSessionHalfOpen",
     "T_STATUS",
     FakeTPController::Reply::HalfOpen(),
     kStatus,
     false,
     2500,
     {},
     kStatusKept},
    {"StatusFrameCut",
     "T_STATUS",
     FakeTPController::Reply::Raw(CutFrame(kStatusReply, 20)),
     kStatus,
     false,
     2500,
     {},
     kStatusKept},
    {"StatusFrameGarbled",
     "T_STATUS",
     FakeTPController::Reply::Raw(FakeTPController::FrameHeader(0x99, 4) + "T_ST"),
     kStatus,
     false,
     2500,
     {},
     kStatusKeptNotStarted},
    // A message longer than the block is read as far as the block holds.
    {"StatusOversized",
     "T_STATUS",
     FakeTPController::Reply::Answer(kStatusReply + QByteArray(40000, '\x7F')),
     kStatus,
     true,
     2500,
     {},
     [](const RuvavTPLowLevel& d) {
         return d.tpStatus.started && !d.tpStatus.motorsOn && !d.tpStatus.laserWarmedUp;
     }},
    {"PositionNaN", "M_GET", FakeTPController::Reply::Answer(PositionBytes(kNaN, 1.0, 2.5)), kPoll,
     false, 3000, Refused("M_GET", 32), kPositionKept},
    {"PositionInfinite", "M_GET", FakeTPController::Reply::Answer(PositionBytes(0.5, kInf, 2.5)),
     kPoll, false, 3000, Refused("M_GET", 32), kPositionKept},
    {"PositionRangeMinusInfinite", "M_GET",
     FakeTPController::Reply::Answer(PositionBytes(0.5, 1.0, -kInf)), kPoll, false, 3000,
     Refused("M_GET", 32), kPositionKept},
    // A range no beam travelled is refused like a sample's.
    {"PositionRangeBeyondReach", "M_GET",
     FakeTPController::Reply::Answer(PositionBytes(0.5, 1.0, 1.0e300)), kPoll, false, 3000,
     Refused("M_GET", 32), kPositionKept},
    // A range below 0 is a controller's way of saying it has no distance:
    // the head's direction, as with range 0.
    {"PositionRangeNegative",
     "M_GET",
     FakeTPController::Reply::Answer(PositionBytes(0.5, 1.0, -3.5)),
     kPollWithAndWithoutAcceptingInvalid,
     true,
     3000,
     {},
     kPositionKept},
    {"VelocityDrivePollRangeBeyondReach", "M_GET",
     FakeTPController::Reply::Answer(PositionBytes(0.5, 1.0, 1.0e300)), kVelocityDrive, true, 3000,
     Refused("M_GET", 32), kPositionKept},
    {"VelocityDrivePollRangeNegative",
     "M_GET",
     FakeTPController::Reply::Answer(PositionBytes(0.5, 1.0, -3.5)),
     kVelocityDriveShowsTheHead,
     true,
     3000,
     {},
     kPositionKept},
    {"PositionTruncated", "M_GET",
     FakeTPController::Reply::Answer(PositionBytes(0.5, 1.0, 2.5).left(24)), kPoll, false, 3000,
     Refused("M_GET", 24), kPositionKept},
    // A reply cut inside its session message is dropped when its poll's
    // wait ends; the next poll is read from its own header.
    {"PositionMessageCut", "M_GET", FakeTPController::Reply::Cut(PositionBytes(0.5, 1.0, 2.0), 20),
     PollAfterACutReply({}), true, 3000, kCutMessageDropped, kNextPositionTaken, false, true},
    {"PositionMessageCutItsRestAfterTheNextPoll", "M_GET",
     FakeTPController::Reply::Cut(PositionBytes(0.5, 1.0, 2.0), 20),
     PollAfterACutReply(kCutPositionRest), true, 3000, kCutMessageDropped, kNextPositionTaken,
     false, true},
    // The rest of a range-0 reply (8 zero bytes, as two empty messages'
    // headers read) comes in front of the next poll's reply, or alone after
    // the next send: it is passed over, no empty message is taken and no
    // command wait is ended by one.
    {"PositionRangeZeroCutItsRestInFrontOfTheNextReply", "M_GET",
     FakeTPController::Reply::Cut(kNoDistance, 24), PollAfterACutReply(kNoDistance.mid(24)), true,
     3000, kEightLateBytesPassedOver, kNextPositionTaken, false, true},
    {"PositionRangeZeroCutItsRestAloneAfterTheNextSend", "M_GET",
     FakeTPController::Reply::Cut(kNoDistance, 24), kPollAfterALoneRangeZeroRest, true, 3000,
     kEightLateBytesPassedOver, kNextPositionTaken, false, true},
    // A status, system-information or level reply cut inside its message:
    // its wait drops it, and the next poll reads its own reply.
    {"StatusMessageCutThenAPoll", "T_STATUS", FakeTPController::Reply::Cut(kStatusReply, 20),
     PollAfterACutReplyTo(kStatus), true, 2500,
     QStringLiteral("NetBIOS: a message cut at 20 of 39 bytes was dropped"), kNextPositionTaken,
     false, true},
    {"SystemInformationMessageCutThenAPoll", "D_HWCFG",
     FakeTPController::Reply::Cut(
         HardwareConfigBytes({1234, 0x01F40202, 3, 310, 420, 530, 150, 77, 1, 0, 0}), 30),
     PollAfterACutReplyTo([](Peers& p) { return p.driver.UpdateTkrSystemInfo(); }), true, 2500,
     QStringLiteral("NetBIOS: a message cut at 30 of 62 bytes was dropped"), kNextPositionTaken,
     false, true},
    {"NivelMessageCutThenAPoll", "M_NIVEL",
     FakeTPController::Reply::Cut(NivelBytes(0.0001, 0.0, 21.0), 20), PollAfterACutReplyTo(kNivel),
     true, 3000, QStringLiteral("NetBIOS: a message cut at 20 of 39 bytes was dropped"),
     kNextPositionTaken, false, true},
    // A stop while a reply is half received ends the wait (the status
    // wait, which no stop ends, at its time-out) through the give-up that
    // drops the cut message: the next poll and status read their own
    // replies whole, on the same session.
    {"StatusMessageCutThenAStop", "T_STATUS", FakeTPController::Reply::Cut(kStatusReply, 20),
     PollAfterACutReplyTo(EndOnceCut("T_STATUS", kStatus, kStop)), true, 2500,
     CutDropped(20, kStatusReply.size()), kNextPositionTaken},
    {"NivelMessageCutThenAStop", "M_NIVEL",
     FakeTPController::Reply::Cut(NivelBytes(0.0001, 0.0, 21.0), 20),
     PollAfterACutReplyTo(EndOnceCut("M_NIVEL", kNivel, kStop)), true, 2000, CutDropped(20, 39),
     kNextPositionTaken},
    {"PositioningMessageCutThenAStop", "T_POSHZV",
     FakeTPController::Reply::Cut(kPositioningReply, 10),
     PollAfterACutReplyTo(EndOnceCut("T_POSHZV", kPointAt, kStop)), true, 2000,
     CutDropped(10, kPositioningReply.size()), kNextPositionTaken},
    {"VelocityDriveMessageCutThenAStop", "T_MOVEHZV",
     FakeTPController::Reply::Cut(kVelocityDriveReply, 11),
     PollAfterACutReplyTo(EndOnceCut("T_MOVEHZV", kDrive, kStop)), true, 200,
     CutDropped(11, kVelocityDriveReply.size()), kNextPositionTaken},
    // The session lost while a reply is half received ends the wait at
    // once; the start after it reads its replies whole.
    {"StatusMessageCutThenTheSessionLost", "T_STATUS",
     FakeTPController::Reply::Cut(kStatusReply, 20), EndOnceCut("T_STATUS", kStatus, kSessionEnd),
     false, 200, kSessionLost, kStatusKeptNotStarted},
    {"NivelMessageCutThenTheSessionLost", "M_NIVEL",
     FakeTPController::Reply::Cut(NivelBytes(0.0001, 0.0, 21.0), 20),
     EndOnceCut("M_NIVEL", kNivel, kSessionEnd), false, 2000, kSessionLost, kStatusKeptNotStarted},
    {"PositioningMessageCutThenTheSessionLost", "T_POSHZV",
     FakeTPController::Reply::Cut(kPositioningReply, 10),
     EndOnceCut("T_POSHZV", kPointAt, kSessionEnd), false, 2000, kSessionLost,
     kStatusKeptNotStarted},
    {"VelocityDriveMessageCutThenTheSessionLost", "T_MOVEHZV",
     FakeTPController::Reply::Cut(kVelocityDriveReply, 11),
     EndOnceCut("T_MOVEHZV", kDrive, kSessionEnd), false, 200, kSessionLost, kStatusKeptNotStarted},
    {"PositionSessionClosed", "M_GET", FakeTPController::Reply::Close(), kPoll, false, 3000,
     kSessionLost, kPositionKept},
    {"PositionSessionHalfOpen", "M_GET", FakeTPController::Reply::HalfOpen(), kPoll, false, 3000,
     kPollTimeOut, kPositionKept},
    {"NivelNaN", "M_NIVEL", FakeTPController::Reply::Answer(NivelBytes(kNaN, 0.0, 20.5)), kNivel,
     false, 3000, Refused("M_NIVEL", 39), kLevelKept},
    {"NivelTemperatureInfinite", "M_NIVEL",
     FakeTPController::Reply::Answer(NivelBytes(0.0001, 0.0, kInf)), kNivel, false, 3000,
     Refused("M_NIVEL", 39), kLevelKept},
    {"NivelNever", "M_NIVEL", FakeTPController::Reply::None(), kNivel, false, 3000, kLevelTimeOut,
     kLevelKept},
    // The points that are not finite are left out; the good ones count.
    {"MeasurementWithNonFinitePoints",
     "M_START",
     FakeTPController::Reply::Answer(FakeTPController::MeasPacket({{'0', 0.5, 1.5, 2.0},
                                                                   {'0', kNaN, 1.5, 2.0},
                                                                   {'0', 0.5, 1.5, kInf},
                                                                   {'0', 0.6, 1.6, 2.5}})),
     kMeasure,
     true,
     1000,
     {},
     kTwoPointsFinite,
     false,
     true},
    // A point with a range that is not above zero, or far beyond any
    // tracker's reach, is left out like one that is not finite.
    {"MeasurementWithImpossibleRanges",
     "M_START",
     FakeTPController::Reply::Answer(FakeTPController::MeasPacket({{'0', 0.5, 1.5, 2.0},
                                                                   {'0', 0.5, 1.5, -3.5},
                                                                   {'0', 0.5, 1.5, 0.0},
                                                                   {'0', 0.5, 1.5, 1.0e300},
                                                                   {'0', 0.6, 1.6, 2.5}})),
     kMeasure,
     true,
     1000,
     {},
     [](const RuvavTPLowLevel& d) {
         return kTwoPointsFinite(d) && d.dataReady.GetAt(0)->dhv.x == 2.0 &&
                d.dataReady.GetAt(1)->dhv.x == 2.5;
     },
     false,
     true},
    // Every measurement ends: the session dropped (as by a reboot), no
    // sample after the start, an error in place of the samples.
    {"MeasurementSessionClosed", "M_START", FakeTPController::Reply::Close(), kMeasure, false,
     kMeasureTimeOutMs, kSessionLost, kNoPoints},
    {"MeasurementNeverStreams", "M_START", FakeTPController::Reply::None(), kMeasure, false,
     kMeasureTimeOutMs, kMeasurementTimeOut, kNoPoints, false, true},
    {"MeasurementAdmTimeOutInPlaceOfSamples", "M_START",
     FakeTPController::Reply::Answer(FakeTPController::ErrorPacket(733)), kMeasure, false,
     kMeasureTimeOutMs, QStringLiteral("ADM timeout"), kNoPoints, false, true},
    // One sample, then the stream stops; the controller owes nothing more, so
    // the clock may pass the time-out before or after the sample came.
    {"MeasurementStreamStopsShort", "M_START",
     FakeTPController::Reply::Raw(Framed(FakeTPController::MeasPacket({{'0', 0.5, 1.5, 2.0}}))),
     kMeasure, false, kMeasureTimeOutMs, kMeasurementTimeOut,
     [](const RuvavTPLowLevel& d) { return d.dataReady.GetSize() <= 1 && kPointsFinite(d); }},
    {"MeasurementSessionHalfOpen", "M_START", FakeTPController::Reply::HalfOpen(), kMeasure, false,
     kMeasureTimeOutMs, kMeasurementTimeOut, kNoPoints},
    {"MeasurementControllerRebootsMidStream", "M_START",
     FakeTPController::Reply::Answer(FakeTPController::MeasPacket({{'0', 0.5, 1.5, 2.0}})),
     kMeasureThroughAReboot, false, kMeasureTimeOutMs, kSessionLost,
     [](const RuvavTPLowLevel& d) { return d.dataReady.GetSize() <= 1 && kPointsFinite(d); }},
    // Samples of a stream stopped before are not the new measurement's.
    {"MeasurementAfterAStaleStream",
     "M_START",
     FakeTPController::Reply::Answer(
         FakeTPController::MeasPacket({{'0', 0.25, 1.25, 3.0}, {'0', 0.25, 1.25, 3.5}})),
     kMeasureAfterAStaleStream,
     true,
     1000,
     {},
     kOnlyItsOwnSamples,
     false,
     true},
    // A refused reply ends its poll: measuring goes on.
    {"EveryPollReplyMalformed",
     "M_GET",
     FakeTPController::Reply::Answer(PositionBytes(kNaN, 1.0, 2.5)),
     kMeasureAfterMalformedPolls,
     true,
     1000,
     {},
     [](const RuvavTPLowLevel& d) { return kTwoPointsFinite(d) && kPositionKept(d); },
     false,
     true},
    // One refused poll, the first after a start, and one never answered:
    // each ends its own request, and the next measurement works.
    {"FirstPollAfterAStartMalformed", "M_GET",
     FakeTPController::Reply::Answer(PositionBytes(kNaN, 1.0, 2.5)), kFirstPollAfterAStart, true,
     3000, Refused("M_GET", 32), kPositionKept, false, true},
    {"PollNeverAnswered", "M_GET", FakeTPController::Reply::None(), kPollNeverAnswered, true, 3000,
     kPollTimeOut, kPositionKept, false, true},
    // A reply with the head's angles and range 0 (no distance) is a position
    // to a caller that accepts an invalid one: the poll, the camera view's
    // re-point, a relative jog and a velocity drive use its direction. The
    // last good position keeps its distance.
    {"PollRangeZero",
     "M_GET",
     FakeTPController::Reply::Answer(kNoDistance),
     kPollWithAndWithoutAcceptingInvalid,
     true,
     3000,
     {},
     kPositionKept,
     false,
     true},
    {"CameraViewAfterAPollRangeZero",
     "M_GET",
     FakeTPController::Reply::Answer(kNoDistance),
     kCameraViewAfterAPollWithoutDistance,
     true,
     3000,
     {},
     kPositionKept,
     false,
     true},
    {"RelativeJogAfterAPollRangeZero",
     "M_GET",
     FakeTPController::Reply::Answer(kNoDistance),
     kRelativeJogFromAPollWithoutDistance,
     true,
     3000,
     {},
     kPositionKept,
     false,
     true},
    {"VelocityDriveAfterAPollRangeZero",
     "M_GET",
     FakeTPController::Reply::Answer(kNoDistance),
     kVelocityDriveShowsTheHead,
     true,
     3000,
     {},
     [](const RuvavTPLowLevel& d) { return kStatusKept(d) && kPositionKept(d); },
     false,
     true},
    // A camera view whose poll failed sends nothing, never a default
    // direction.
    {"CameraViewAfterAPollNeverAnswered", "M_GET", FakeTPController::Reply::None(),
     kCameraViewAfterAFailedPoll, false, 3000, kPollTimeOut, kPositionKept, false, true},
    {"CameraViewAfterAPollRefused", "M_GET",
     FakeTPController::Reply::Answer(PositionBytes(kNaN, 1.0, 2.5)), kCameraViewAfterAFailedPoll,
     false, 3000, Refused("M_GET", 32), kPositionKept, false, true},
    // A reply that comes after its poll gave up is the old poll's: the next
    // poll gets its own reply, or fails.
    {"PollReplyLateWhileTheNextWaits", "M_GET",
     FakeTPController::Reply::Held(PositionBytes(0.5, 1.0, 2.5)),
     PollAnsweredLateDuringTheNext(true), true, 3000, kPollTimeOut,
     [](const RuvavTPLowLevel& d) { return d.lastGoodPosition.x == 3.0; }, false, true},
    {"PollReplyLateAfterTheNextOnes", "M_GET",
     FakeTPController::Reply::Held(PositionBytes(0.5, 1.0, 2.5)), kPollAnsweredLateAfterTheNext,
     true, 6000, kPollTimeOut, [](const RuvavTPLowLevel& d) { return d.lastGoodPosition.x == 3.0; },
     false, true},
    {"PollReplyLateInPlaceOfTheNext",
     "M_GET",
     FakeTPController::Reply::Held(PositionBytes(0.5, 1.0, 2.5)),
     PollAnsweredLateDuringTheNext(false),
     false,
     6000,
     {},
     kPositionKept,
     false,
     true},
    {"PollReplyLostCostsTheNextPoll",
     "M_GET",
     FakeTPController::Reply::None(),
     kPollAfterALostReply,
     true,
     6000,
     {},
     [](const RuvavTPLowLevel& d) { return d.lastGoodPosition.x == 3.0; },
     false,
     true},
    // Every sample of a slow stream is measured.
    {"MeasurementStreamByteByByte",
     "M_START",
     FakeTPController::Reply::None(),
     kSlowStream,
     true,
     kSlowSamples* kSlowPacketMs + 200,
     {},
     kEverySlowSample,
     false,
     true},
    // The lost session ends both polls long before a poll's time-out.
    {"PollNestedInAPollOnADroppedSession",
     "M_GET",
     FakeTPController::Reply::None(),
     kPollNestedInAPollOnADroppedSession,
     false,
     1500,
     {},
     [](const RuvavTPLowLevel& d) { return d.sessionLost && kPositionKept(d); }},
    {"ThommenStationAsWeatherSource",
     "M_START",
     FakeTPController::Reply::Answer(
         FakeTPController::MeasPacket({{'0', 0.5, 1.5, 2.0}, {'0', 0.6, 1.6, 2.5}})),
     kMeasureWithTheThommenAsSource,
     true,
     3000,
     {},
     kStationWeatherForTheHost,
     false,
     true},
    // The station's first reading refused, as impossible or not a number.
    {"ThommenFirstReadingImpossible",
     "M_START",
     FakeTPController::Reply::Answer(
         FakeTPController::MeasPacket({{'0', 0.5, 1.5, 2.0}, {'0', 0.6, 1.6, 2.5}})),
     MeasureWithTheThommenReading("BARO 715.3 HUMI 48.0 TEMP1 -300.0 TEMP2 21.4 ALTI 550 DEW 9.8 ",
                                  false),
     true,
     3000,
     {},
     kStandardWeatherForTheHost,
     false,
     true},
    {"ThommenFirstReadingNaN",
     "M_START",
     FakeTPController::Reply::Answer(
         FakeTPController::MeasPacket({{'0', 0.5, 1.5, 2.0}, {'0', 0.6, 1.6, 2.5}})),
     MeasureWithTheThommenReading("BARO nan HUMI 48.0 TEMP1 21.5 TEMP2 21.4 ALTI 550 DEW 9.8 ",
                                  false),
     true,
     3000,
     {},
     kStandardWeatherForTheHost,
     false,
     true},
};

class TPLinkFaultsTest : public TPDriverTest {
protected:
    void SetUp() override {
        TPDriverTest::SetUp();
        // Replies the controller owes hold the clock; a request it leaves
        // unanswered does not, so its wait runs into its time-out.
        clock.awaitingReply = [this] {
            return watched ? AwaitedControllerReplies(*watched, controller,
                                                      {{TPReply::classStatus, "T_STATUS"},
                                                       {TPReply::classHardwareConfig, "D_HWCFG"},
                                                       {TPReply::classPosition, "M_GET"},
                                                       {TPReply::classVelocityDrive, "T_MOVEHZV"},
                                                       kLevelWait,
                                                       kMeasuringWait})
                           : 0u;
        };
    }

    // Starts, polls a good position and reads the status as the controller
    // gives it when it behaves.
    void StartAndPoll() {
        Connect();
        Vector position;
        ASSERT_TRUE(driver->PollPosition(position, false));
        ASSERT_TRUE(driver->UpdateTkrStatus());
        ASSERT_TRUE(kStatusKept(*driver));
    }
};

class TPLinkPeerFaults : public TPLinkFaultsTest,
                         public ::testing::WithParamInterface<FaultCase> {};

} // namespace

TEST_P(TPLinkPeerFaults, TheDriverEndsItsWaitHandsNothingWrongOnAndStartsAgain) {
    const FaultCase& c = GetParam();
    StartAndPoll();
    controller.Script(c.command, c.reply);
    AppLog::TakeRecentLines();
    callback.calls.clear();

    const quint32 before = clock.Now();
    Peers peers{*driver, controller, clock, callback};
    EXPECT_EQ(c.operation(peers), c.result);
    // The wait's time-out, the one-second pause after a time-out text and a
    // last tick of the loop.
    EXPECT_LE(clock.Now() - before, c.timeOutMs + 1200);
    EXPECT_TRUE(c.nothingWrong(*driver));
    if (!c.told.isEmpty()) {
        const QStringList told = StatusTexts() + AppLog::TakeRecentLines();
        EXPECT_TRUE(told.filter(c.told).size() == 1) << told.join('\n').toStdString();
    }
    // A measurement that failed tells the host why.
    if (c.command == QByteArray("M_START") && !c.result) {
        const QStringList reports = callback.ReportLines();
        EXPECT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports.value(0).contains(c.told)) << reports.join('\n').toStdString();
    }
    if (c.releaseHeld)
        controller.ReleaseHeld();
    if (c.measuresOn) {
        controller.Script("M_START", FakeTPController::Reply::Answer(kNextSamples));
        EXPECT_TRUE(driver->MeasureDiscretePt(20.0, 2, false));
        EXPECT_TRUE(kNextPointOnly(*driver));
    }

    // The wrapper's start, without a termination before it. The faulty wait
    // may still be up from before; the controller owes it nothing, so it
    // holds the clock no longer, while every reply of the restart does.
    ScriptReplies();
    const int sessions = controller.SessionsAccepted();
    MessageBoxScript boxes;
    ASSERT_TRUE(driver->StartTracker());
    EXPECT_TRUE(WaitFor([&] { return controller.SessionsAccepted() == sessions + 1; }));
    Vector position;
    EXPECT_TRUE(driver->PollPosition(position, false));
    EXPECT_EQ(position.x, 2.0);
    EXPECT_TRUE(driver->UpdateTkrStatus());
    EXPECT_TRUE(kStatusKept(*driver));
}

INSTANTIATE_TEST_SUITE_P(Faults, TPLinkPeerFaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

// A velocity drive stopped while its reply is half received drops the cut
// message as its own wait ends, not at a later wait's time-out: the poll
// after it is answered at once.
TEST_F(TPLinkFaultsTest, AStoppedVelocityDriveDropsItsCutReplyAsItsWaitEnds) {
    StartAndPoll();
    controller.Script("T_MOVEHZV", FakeTPController::Reply::Cut(kVelocityDriveReply, 11));
    AppLog::TakeRecentLines();
    Peers peers{*driver, controller, clock, callback};
    EXPECT_FALSE(EndOnceCut("T_MOVEHZV", kDrive, kStop)(peers));
    const QStringList logged = AppLog::TakeRecentLines();
    EXPECT_EQ(logged.filter(CutDropped(11, kVelocityDriveReply.size())).size(), 1)
        << logged.join('\n').toStdString();

    controller.Script("M_GET", FakeTPController::Reply::Answer(PositionBytes(0.5, 1.0, 2.5)));
    const quint32 before = clock.Now();
    Vector position;
    EXPECT_TRUE(driver->PollPosition(position, false));
    EXPECT_EQ(position.x, 2.5);
    // A poll answered at once takes about 100 ms of this clock; one that
    // waits out its time-out first, 3 s.
    EXPECT_LT(clock.Now() - before, 1000u);
}

TEST_F(TPDriverTest, EachStartWithoutTerminatingReceivesOnItsNewSession) {
    Connect();
    ASSERT_TRUE(driver->UpdateTkrStatus());
    MessageBoxScript boxes;
    for (const qint32 tracking : {4, 3, 4}) {
        const int sessions = controller.SessionsAccepted();
        ASSERT_TRUE(driver->StartTracker());
        EXPECT_TRUE(WaitFor([&] { return controller.SessionsAccepted() == sessions + 1; }));
        controller.Script("T_STATUS", FakeTPController::Reply::Answer(
                                          StatusBytes(true, true, true, 2, tracking)));
        EXPECT_TRUE(driver->UpdateTkrStatus()) << tracking;
        EXPECT_EQ(driver->tpStatus.tracking, tracking == 4);
    }
}

TEST_F(TPDriverTest, AStartAfterTheControllerDroppedTheSessionReceivesAgain) {
    Connect();
    controller.CloseSession();
    ASSERT_TRUE(WaitFor([&] { return !controller.HasSession(); }));
    MessageBoxScript boxes;
    ASSERT_TRUE(driver->StartTracker());
    Vector position;
    EXPECT_TRUE(driver->PollPosition(position, false));
    EXPECT_TRUE(driver->UpdateTkrStatus());
    EXPECT_EQ(controller.SessionsAccepted(), 2);
}

// The controller ends each stopped stream with an end record. Packets of a
// stopped stream that come after the next measurement started, before that
// record, are passed over: the next point is made of its own samples only.
TEST_F(TPDriverTest, PacketsOfAStoppedStreamBeforeItsEndAreNotTheNextMeasurements) {
    Connect();
    // The clock stands still while samples are on their way or queued.
    clock.awaitingReply = [this] {
        return AwaitedControllerReplies(*driver, controller,
                                        {{TPReply::classStatus, "T_STATUS"}, kMeasuringWait}) |
               (controller.Delivering() || driver->measurementQueue.Size() > 0 ? 0x100u : 0u);
    };
    const QByteArray end = FakeTPController::MeasPacket({{'4', 0.0, 0.0, 0.0}});
    const QByteArray old = FakeTPController::MeasPacket({{'0', 1.0, 1.0, 9.0}});
    controller.Script("M_START", FakeTPController::Reply::Answer(FakeTPController::MeasPacket(
                                     {{'0', 1.0, 1.0, 9.0}, {'0', 1.0, 1.0, 9.0}})));
    controller.Script("M_STOP", FakeTPController::Reply::Answer(end));
    ASSERT_TRUE(driver->MeasureDiscretePt(20.0, 2, false));
    ASSERT_TRUE(WaitFor([&] { return !driver->streamEndOwed; }));
    // This time the stream's end comes late, behind three more of its packets.
    controller.Script("M_STOP", FakeTPController::Reply::Held(end));
    ASSERT_TRUE(driver->MeasureDiscretePt(20.0, 2, false));

    controller.Script("M_START", FakeTPController::Reply::None());
    const int sent = controller.CommandCount();
    QTimer late;
    QObject::connect(&late, &QTimer::timeout, [&] {
        if (controller.CommandCount() <= sent)
            return;
        late.stop();
        for (int i = 0; i < 3; ++i)
            controller.Send(old);
        controller.ReleaseHeld();
        controller.Send(kNextSamples);
    });
    late.start(0);
    EXPECT_TRUE(driver->MeasureDiscretePt(20.0, 2, false));
    EXPECT_TRUE(kNextPointOnly(*driver));
}
