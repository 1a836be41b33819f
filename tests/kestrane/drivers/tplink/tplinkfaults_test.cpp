// The TP-Link driver against a controller that misbehaves: late, silent,
// cut, oversized, garbled and non-finite replies, and a session closed or
// left half-open in the middle of a command. Whatever the controller does,
// the driver ends its wait by the wait's time-out, says what failed where it
// has words for it, hands nothing wrong on, and a second start (without
// terminating, as the wrapper starts) brings the link back.
#include "framework/log.h"
#include "kestrane/base/tkrdata.h"
#include "support/otherthread.h"
#include "tpdriverfixture.h"

#include <cmath>
#include <limits>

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

using Operation = std::function<bool(RuvavTPLowLevel&)>;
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
};

const Operation kStatus = [](RuvavTPLowLevel& d) { return d.UpdateTkrStatus(); };
const Operation kPoll = [](RuvavTPLowLevel& d) {
    Vector position;
    return d.PollPosition(position, false);
};
const Operation kNivel = [](RuvavTPLowLevel& d) {
    d.tpSystemInfo.levelEnabled = true;
    double x = 0, y = 0;
    bool accurate = false, noData = false;
    return d.ReadNivel(x, y, accurate, noData);
};
const Operation kMeasure = [](RuvavTPLowLevel& d) { return d.MeasureDiscretePt(20.0, 2, false); };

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

// A measurement of two points at 20 a second: 0.1 s of samples, then the
// grace of a stream that stopped.
constexpr quint32 kMeasureTimeOutMs = 3100;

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
    {"PositionTruncated", "M_GET",
     FakeTPController::Reply::Answer(PositionBytes(0.5, 1.0, 2.5).left(24)), kPoll, false, 3000,
     Refused("M_GET", 24), kPositionKept},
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
     kTwoPointsFinite},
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
     }},
    // Every measurement ends: the session dropped (as by a reboot), no
    // sample after the start, an error in place of the samples.
    {"MeasurementSessionClosed", "M_START", FakeTPController::Reply::Close(), kMeasure, false,
     kMeasureTimeOutMs, kSessionLost, kNoPoints},
    {"MeasurementNeverStreams", "M_START", FakeTPController::Reply::None(), kMeasure, false,
     kMeasureTimeOutMs, kMeasurementTimeOut, kNoPoints},
    {"MeasurementAdmTimeOutInPlaceOfSamples", "M_START",
     FakeTPController::Reply::Answer(FakeTPController::ErrorPacket(733)), kMeasure, false,
     kMeasureTimeOutMs, QStringLiteral("ADM timeout"), kNoPoints},
    // One sample, then the stream stops; the controller owes nothing more, so
    // the clock may pass the time-out before or after the sample came.
    {"MeasurementStreamStopsShort", "M_START",
     FakeTPController::Reply::Raw(Framed(FakeTPController::MeasPacket({{'0', 0.5, 1.5, 2.0}}))),
     kMeasure, false, kMeasureTimeOutMs, kMeasurementTimeOut,
     [](const RuvavTPLowLevel& d) { return d.dataReady.GetSize() <= 1 && kPointsFinite(d); }},
    {"MeasurementSessionHalfOpen", "M_START", FakeTPController::Reply::HalfOpen(), kMeasure, false,
     kMeasureTimeOutMs, kMeasurementTimeOut, kNoPoints},
};

class TPLinkPeerFaults : public TPDriverTest, public ::testing::WithParamInterface<FaultCase> {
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

} // namespace

TEST_P(TPLinkPeerFaults, TheDriverEndsItsWaitHandsNothingWrongOnAndStartsAgain) {
    const FaultCase& c = GetParam();
    StartAndPoll();
    controller.Script(c.command, c.reply);
    AppLog::TakeRecentLines();
    callback.calls.clear();

    const quint32 before = clock.Now();
    EXPECT_EQ(c.operation(*driver), c.result);
    // The wait's time-out, the one-second pause after a time-out text and a
    // last tick of the loop.
    EXPECT_LE(clock.Now() - before, c.timeOutMs + 1200);
    EXPECT_TRUE(c.nothingWrong(*driver));
    if (!c.told.isEmpty()) {
        const QStringList told = StatusTexts() + AppLog::TakeRecentLines();
        EXPECT_TRUE(told.filter(c.told).size() == 1) << told.join('\n').toStdString();
    }
    if (c.releaseHeld)
        controller.ReleaseHeld();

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

TEST_F(TPDriverTest, APollNestedInAPollOnADroppedSessionEndsBothAsFailed) {
    Connect();
    Vector position;
    ASSERT_TRUE(driver->PollPosition(position, false));
    // The outer poll's reply never comes: the controller drops the session
    // once it has the command, and a handler polls again inside the wait.
    controller.Script("M_GET", FakeTPController::Reply::None());
    const int before = controller.CommandCount();
    bool innerRan = false;
    bool inner = true;
    QTimer nested;
    QObject::connect(&nested, &QTimer::timeout, [&] {
        if (controller.CommandCount() <= before)
            return;
        nested.stop();
        controller.CloseSession();
        Vector innerPosition;
        innerRan = true;
        inner = driver->PollPosition(innerPosition, false);
    });
    nested.start(0);
    const quint32 start = clock.Now();
    EXPECT_FALSE(driver->PollPosition(position, false));
    EXPECT_TRUE(innerRan);
    EXPECT_FALSE(inner);
    // The lost session ended both polls, long before a poll's time-out.
    EXPECT_LT(clock.Now() - start, 3000u);
    // A later request on the lost session fails at once.
    EXPECT_FALSE(driver->UpdateTkrStatus());

    ScriptReplies();
    MessageBoxScript boxes;
    ASSERT_TRUE(driver->StartTracker());
    EXPECT_TRUE(driver->PollPosition(position, false));
    EXPECT_EQ(position.x, 2.0);
}

TEST_F(TPDriverTest, MalformedPollRepliesEndTheirPollsAndMeasuringGoesOn) {
    Connect();
    controller.Script("M_GET", FakeTPController::Reply::Answer(PositionBytes(kNaN, 1.0, 2.5)));
    Vector position;
    for (int poll = 0; poll < 3; ++poll)
        EXPECT_FALSE(driver->PollPosition(position, false)) << poll;
    // The controller answered every poll: none is owed, the driver is free.
    EXPECT_FALSE(driver->IsTrackerBusy());
    controller.Script("M_START", FakeTPController::Reply::Answer(FakeTPController::MeasPacket(
                                     {{'0', 0.5, 1.5, 2.0}, {'0', 0.5, 1.5, 2.0}})));
    clock.awaitingReply = [this] {
        return AwaitedControllerReplies(*driver, controller, {kMeasuringWait});
    };
    EXPECT_TRUE(driver->MeasureDiscretePt(20.0, 2, false));
    EXPECT_EQ(driver->dataReady.GetSize(), 2);
}

TEST_F(TPDriverTest, AMeasurementTakesOnlyTheSamplesOfItsOwnStream) {
    Connect();
    clock.awaitingReply = [this] {
        return AwaitedControllerReplies(*driver, controller, {kMeasuringWait});
    };
    const QByteArray first = FakeTPController::MeasPacket({{'0', 0.5, 1.5, 2.0}});
    controller.Script("M_START", FakeTPController::Reply::Answer(first));
    ASSERT_TRUE(driver->MeasureDiscretePt(20.0, 1, false));

    // The first stream sends on after its stop; its packets are queued
    // before the host asks for the next point.
    const QByteArray late = FakeTPController::MeasPacket({{'0', 1.0, 1.0, 9.0}});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(controller.Send(late));
    ASSERT_TRUE(AwaitOtherThread([&] { return driver->measurementQueue.Size() == 3; }));

    const QByteArray second = FakeTPController::MeasPacket({{'0', 0.25, 1.25, 3.0}});
    controller.Script("M_START", FakeTPController::Reply::Answer(second));
    ASSERT_TRUE(driver->MeasureDiscretePt(20.0, 1, false));
    ASSERT_EQ(driver->dataReady.GetSize(), 1);
    const Vector point = driver->dataReady.GetAt(0)->dhv;
    EXPECT_EQ(point.x, 3.0);
    EXPECT_DOUBLE_EQ(point.y, 360.0 - 0.25 / kDTR);
    EXPECT_DOUBLE_EQ(point.z, 1.25 / kDTR);
}
