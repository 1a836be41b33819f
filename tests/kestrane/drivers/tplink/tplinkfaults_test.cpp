// The TP-Link driver against a controller that misbehaves: late, silent,
// cut, oversized, garbled and non-finite replies, and a session closed or
// left half-open in the middle of a command. Whatever the controller does,
// the driver ends its wait by the wait's time-out, says what failed where it
// has words for it, hands nothing wrong on, and a second start (without
// terminating, as the wrapper starts) brings the link back.
#include "framework/log.h"
#include "kestrane/base/tkrdata.h"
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

bool Finite(const Vector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

using Operation = std::function<bool(RuvavTPLowLevel&)>;
using Check = std::function<bool(const RuvavTPLowLevel&)>;

struct FaultCase {
    const char* name;
    QByteArray command;            // whose reply misbehaves
    FakeTPController::Reply reply; // what the controller does instead
    // The wait a refused reply leaves up, which then runs into its time-out;
    // none when the reply is taken or none comes.
    TPWaitFlag flag;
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

// The status the fixture's controller reported at the start, untouched.
const Check kStatusKept = [](const RuvavTPLowLevel& d) {
    const RuvavTPStatus& s = d.tpStatus;
    return s.started && s.motorsOn && s.calibrationSet && s.onRetro && s.validDistance &&
           s.laserWarmedUp && s.tracking && s.encodersOK;
};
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
    return d.dataReady.GetSize() == 2;
};

const QString kStatusRefused =
    QStringLiteral("TP-Link: a \"T_STATUS\" reply of %1 bytes was refused");
const QString kPollTimeOut = QStringLiteral("Poll Values Timeout Error");
const QString kLevelTimeOut = QStringLiteral("Level Measure Timeout Error");

const QByteArray kStatusReply = StatusBytes(false, false, false, 1, 0);

const FaultCase kCases[] = {
    {"StatusTruncated", "T_STATUS", FakeTPController::Reply::Answer("T_STATUS/"),
     &RuvavTPLowLevel::waitStatus, kStatus, false, 2500, kStatusRefused.arg(9), kStatusKept},
    {"StatusCutBeforeLaserState", "T_STATUS",
     FakeTPController::Reply::Answer(kStatusReply.left(35)), &RuvavTPLowLevel::waitStatus, kStatus,
     false, 2500, kStatusRefused.arg(35), kStatusKept},
    {"StatusLate",
     "T_STATUS",
     FakeTPController::Reply::Held(kStatusReply),
     &RuvavTPLowLevel::waitStatus,
     kStatus,
     false,
     2500,
     {},
     kStatusKept,
     true},
    {"StatusNever",
     "T_STATUS",
     FakeTPController::Reply::None(),
     &RuvavTPLowLevel::waitStatus,
     kStatus,
     false,
     2500,
     {},
     kStatusKept},
    {"StatusSessionClosed",
     "T_STATUS",
     FakeTPController::Reply::Close(),
     &RuvavTPLowLevel::waitStatus,
     kStatus,
     false,
     2500,
     {},
     kStatusKept},
    {"StatusSessionHalfOpen",
     "T_STATUS",
     FakeTPController::Reply::HalfOpen(),
     &RuvavTPLowLevel::waitStatus,
     kStatus,
     false,
     2500,
     {},
     kStatusKept},
    {"StatusFrameCut",
     "T_STATUS",
     FakeTPController::Reply::Raw(CutFrame(kStatusReply, 20)),
     &RuvavTPLowLevel::waitStatus,
     kStatus,
     false,
     2500,
     {},
     kStatusKept},
    {"StatusFrameGarbled",
     "T_STATUS",
     FakeTPController::Reply::Raw(FakeTPController::FrameHeader(0x99, 4) + "T_ST"),
     &RuvavTPLowLevel::waitStatus,
     kStatus,
     false,
     2500,
     {},
     kStatusKept},
    // A message longer than the block is read as far as the block holds.
    {"StatusOversized",
     "T_STATUS",
     FakeTPController::Reply::Answer(kStatusReply + QByteArray(40000, '\x7F')),
     nullptr,
     kStatus,
     true,
     2500,
     {},
     [](const RuvavTPLowLevel& d) {
         return d.tpStatus.started && !d.tpStatus.motorsOn && !d.tpStatus.laserWarmedUp;
     }},
    {"PositionNaN", "M_GET", FakeTPController::Reply::Answer(PositionBytes(kNaN, 1.0, 2.5)),
     &RuvavTPLowLevel::waitPositionPoll, kPoll, false, 3000, kPollTimeOut, kPositionKept},
    {"PositionInfinite", "M_GET", FakeTPController::Reply::Answer(PositionBytes(0.5, kInf, 2.5)),
     &RuvavTPLowLevel::waitPositionPoll, kPoll, false, 3000, kPollTimeOut, kPositionKept},
    {"PositionRangeMinusInfinite", "M_GET",
     FakeTPController::Reply::Answer(PositionBytes(0.5, 1.0, -kInf)),
     &RuvavTPLowLevel::waitPositionPoll, kPoll, false, 3000, kPollTimeOut, kPositionKept},
    {"PositionTruncated", "M_GET",
     FakeTPController::Reply::Answer(PositionBytes(0.5, 1.0, 2.5).left(24)),
     &RuvavTPLowLevel::waitPositionPoll, kPoll, false, 3000, kPollTimeOut, kPositionKept},
    {"PositionSessionClosed", "M_GET", FakeTPController::Reply::Close(),
     &RuvavTPLowLevel::waitPositionPoll, kPoll, false, 3000, kPollTimeOut, kPositionKept},
    {"PositionSessionHalfOpen", "M_GET", FakeTPController::Reply::HalfOpen(),
     &RuvavTPLowLevel::waitPositionPoll, kPoll, false, 3000, kPollTimeOut, kPositionKept},
    {"NivelNaN", "M_NIVEL", FakeTPController::Reply::Answer(NivelBytes(kNaN, 0.0, 20.5)),
     &RuvavTPLowLevel::waitLevel, kNivel, false, 3000, kLevelTimeOut, kLevelKept},
    {"NivelTemperatureInfinite", "M_NIVEL",
     FakeTPController::Reply::Answer(NivelBytes(0.0001, 0.0, kInf)), &RuvavTPLowLevel::waitLevel,
     kNivel, false, 3000, kLevelTimeOut, kLevelKept},
    // The points that are not finite are left out; the good ones count.
    {"MeasurementWithNonFinitePoints",
     "M_START",
     FakeTPController::Reply::Answer(FakeTPController::MeasPacket({{'0', 0.5, 1.5, 2.0},
                                                                   {'0', kNaN, 1.5, 2.0},
                                                                   {'0', 0.5, 1.5, kInf},
                                                                   {'0', 0.6, 1.6, 2.5}})),
     nullptr,
     kMeasure,
     true,
     1000,
     {},
     kPointsFinite},
};

class TPLinkPeerFaults : public TPDriverTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override {
        TPDriverTest::SetUp();
        // Replies the controller owes hold the clock; the faulty request's
        // reply, refused while the faulty operation runs, does not, so its
        // wait runs into its time-out.
        clock.awaitingReply = [this] {
            return watched ? AwaitedControllerReplies(
                                 *watched, controller,
                                 {{&RuvavTPLowLevel::waitStatus, "T_STATUS"},
                                  {&RuvavTPLowLevel::waitHardwareConfig, "D_HWCFG"},
                                  {&RuvavTPLowLevel::waitPositionPoll, "M_GET"},
                                  kLevelWait,
                                  kMeasuringWait},
                                 m_refused)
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

    TPWaitFlag m_refused = nullptr;
};

} // namespace

TEST_P(TPLinkPeerFaults, TheDriverEndsItsWaitHandsNothingWrongOnAndStartsAgain) {
    const FaultCase& c = GetParam();
    StartAndPoll();
    controller.Script(c.command, c.reply);
    m_refused = c.flag;
    AppLog::TakeRecentLines();
    callback.calls.clear();

    const quint32 before = clock.Now();
    EXPECT_EQ(c.operation(*driver), c.result);
    m_refused = nullptr;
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
