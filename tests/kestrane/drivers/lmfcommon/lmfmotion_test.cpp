// Every LMF family on its simulated tracker: a move the operator stopped goes
// on turning the head until the tracker reports its end. The next move of any
// kind (and a velocity drive before it) waits for that end. When it does not
// come within the bound, the next move is not sent and fails with its report,
// and only that end (or a new start) lets moves go again.
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "support/lmf/facadefixture.h"
#include "support/lmf/lmffamilies.h"
#include "ulvo/ulvomath.h"

#include <QTimer>
#include <functional>
#include <memory>

using namespace lmf;

namespace {

constexpr quint32 kStopAfterMs = 300;
constexpr quint32 kNextMoveMs = 200;
// How long a move waits for a stopped one's end, and the pause of its report.
constexpr quint32 kBoundMs = 10000;
constexpr quint32 kReportPauseMs = 3500;
constexpr double kToleranceMs = 40.0;
// The longest an ATS family pauses after a positioning while the tracker is
// not ready: twice half a second.
constexpr quint32 kNotReadyPausesMs = 1000;
const QString kNotEnded = QStringLiteral("The tracker did not report the end of the move stopped "
                                         "before");

// The host's horizontal angles of the moves; the tracker turns the head to
// their negatives. The stopped moves go to H 320, the next ones to H 340,
// where the reflector is: both away from home (H 0).
constexpr double kStoppedHostH = 40.0;
constexpr double kNextHostH = 20.0;
constexpr double kHomeH = 0.0;

Vector At(double hostH) {
    return Vector(5.0, hostH, 90.0).RTPtoXYZ();
}

// When the tracker reports the stopped move's end: within the bound, after
// it, or not at all while the row runs.
enum class End { InTime, Late, Never };
constexpr quint32 EndMs(End end) {
    return end == End::InTime ? 3000 : end == End::Late ? 15000 : 600000;
}

struct Move {
    const char* name;
    const char* command; // the simulated tracker's name for its duration
    const char* failureTitle;
    // Stopped, it owes its end; a stopped target search is stopped on the
    // tracker and owes none.
    bool owesItsEnd;
    // Where it leaves the head, sent toward `hostH`.
    std::function<double(double hostH)> headH;
    std::function<bool(TrackerLowLevel&, double hostH)> run;
};

double Toward(double hostH) {
    return 360.0 - hostH;
}
double Home(double) {
    return kHomeH;
}

const Move kPointAt{
    "Point At", "PositionTo", "PositionTo Failed",
    true,       Toward,       [](TrackerLowLevel& d, double h) { return d.PointAt(At(h), false); }};
const Move kHome{
    "Home", "GoHomePosition", "GoHomePosition Failed", true, Home, [](TrackerLowLevel& d, double) {
        return d.Home(Reflector(), 10.0);
    }};
const Move kGoToSearchLock{
    "ADMGoToSearchLock",
    "PositionTo",
    "PositionTo Failed",
    true,
    Toward,
    [](TrackerLowLevel& d, double h) { return d.ADMGoToSearchLock(At(h), 0.1, 10, false); }};
// It finds the reflector, where the next moves aim.
const Move kSearchLock{"ADMSearchLock",
                       "TargetSearch",
                       "Target Search Failed",
                       false,
                       [](double) { return Toward(kNextHostH); },
                       [](TrackerLowLevel& d, double) { return d.ADMSearchLock(0.25, 5.0, 8); }};
const Move kDriveThenPointAt{"a velocity drive, then Point At",
                             "PositionTo",
                             "PositionTo Failed",
                             true,
                             Toward,
                             [](TrackerLowLevel& d, double h) {
                                 int horizontal = 30, vertical = 0;
                                 d.VelocityDrive(horizontal, vertical, false);
                                 return d.PointAt(At(h), false);
                             }};

const Move* const kStoppedMoves[] = {&kPointAt, &kHome, &kGoToSearchLock, &kSearchLock};
const Move* const kNextMoves[] = {&kPointAt, &kHome, &kGoToSearchLock, &kSearchLock,
                                  &kDriveThenPointAt};

RuvavLMF1StartParams& StartParamsOf(TrackerLowLevel& driver) {
    if (auto* at500 = dynamic_cast<RuvavLMFAT500LowLevel*>(&driver))
        return at500->StartParams();
    if (auto* at9x0 = dynamic_cast<RuvavLMFLowLevel*>(&driver))
        return at9x0->StartParams();
    return dynamic_cast<LmfAtsDriverBase&>(driver).StartParams();
}

class LmfStoppedMoveTest : public test::LmfFacadeFixture<TrackerLowLevel> {
protected:
    // The family's driver started on a fresh tracker that takes it as a real
    // one (its moves are waited for), a plain reflector active, the target
    // where the next moves aim.
    void Fresh(const test::LmfFamily& family) {
        box.reset();
        SimTracker::ResetAll();
        sim = SimTracker::Find(QString::fromLatin1(family.simulator));
        ASSERT_TRUE(sim);
        messenger = new RecordingMessenger;
        box = std::make_unique<TkrUserBox>(messenger);
        driver = test::PlaceLmfFamily(*box, family);
        ASSERT_TRUE(driver);
        Start();
        Reflector plain;
        plain.name = QStringLiteral("RRR 1.5");
        plain.reflectorType = 3;
        plain.isActive = true;
        driver->reflectors->Clear();
        driver->reflectors->AddReflector(plain);
        // The beam off the reflector, which lies where the next moves aim.
        sim->BreakBeam();
        sim->PlaceTarget(Toward(kNextHostH), 90.0, 5.0);
        sim->RestoreBeam();
        Deliver();
        messenger->calls.clear();
    }
    // Connects to the simulated tracker, then takes it as a real one, on a
    // host with hardware: its moves and searches are waited for.
    void Start() {
        driver->SetRunInSimulation();
        messenger->answers.remove(QStringLiteral("IsRunWithoutHardwareSet"));
        EXPECT_TRUE(box->StartTracker());
        StartParamsOf(*driver).connectToTracker = true;
        messenger->answers[QStringLiteral("IsRunWithoutHardwareSet")] = false;
    }
    void TearDown() override {
        box.reset();
        test::LmfFacadeFixture<TrackerLowLevel>::TearDown();
    }
    static void Deliver() {
        DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
    }
    // Runs `work` once `ms` of clock time have passed inside a wait.
    void After(quint32 ms, std::function<void()> work) {
        const quint32 at = Now() + ms;
        auto step = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> self = step;
        *step = [this, at, work = std::move(work), self] {
            if (Now() >= at)
                work();
            else if (const auto again = self.lock())
                QTimer::singleShot(0, [again] { (*again)(); });
        };
        QTimer::singleShot(0, [step] { (*step)(); });
    }
    // The moves sent to the tracker so far.
    int MovesSent() const {
        int sent = 0;
        for (const char* call :
             {"LmfTracker.PositionTo", "LmfTracker.GoHomePosition", "LmfTargetSearch.Start"})
            sent += int(SimCallsStartingWith(*sim, QString::fromLatin1(call)).size());
        return sent;
    }
    double HeadH() const { return sim->State()->headH; }
    void ExpectHead(double expected) const {
        EXPECT_NEAR(AngleDifference(HeadH(), expected), 0.0, 1e-6);
    }
    // Runs the next move at once and expects it sent, ended by its own end.
    void ExpectNextMoveGoes(const Move& next) {
        const int sent = MovesSent();
        const quint32 start = Now();
        EXPECT_TRUE(next.run(*driver, kNextHostH));
        EXPECT_NEAR(double(Now() - start), double(kNextMoveMs), kToleranceMs);
        EXPECT_EQ(MovesSent(), sent + 1);
        ExpectHead(next.headH(kNextHostH));
    }

    std::unique_ptr<TkrUserBox> box;
    RecordingMessenger* messenger = nullptr;
    TrackerLowLevel* driver = nullptr;
    std::shared_ptr<SimTracker> sim;
};

} // namespace

TEST_F(LmfStoppedMoveTest, TheNextMoveNeverGoesWhileAStoppedOneStillTurnsTheHead) {
    SetClockStep(10);
    MessageBoxScript boxes;
    for (const test::LmfFamily& family : test::kLmfFamilies) {
        for (const Move* stopped : kStoppedMoves) {
            for (const End end : {End::InTime, End::Late, End::Never}) {
                // A stopped search owes nothing, however long it would run.
                if (!stopped->owesItsEnd && end != End::InTime)
                    continue;
                for (const Move* next : kNextMoves) {
                    SCOPED_TRACE(testing::Message()
                                 << family.name << ": " << stopped->name << " stopped, its end "
                                 << int(end) << ", then " << next->name);
                    Fresh(family);
                    if (HasFatalFailure())
                        return;
                    sim->SetDuration(QString::fromLatin1(stopped->command), EndMs(end));
                    After(kStopAfterMs, [this] { EXPECT_TRUE(driver->Stop(0)); });
                    const quint32 sentAt = Now();
                    quint32 start = sentAt;
                    EXPECT_FALSE(stopped->run(*driver, kStoppedHostH));
                    // The stop ends the wait at once; after a positioning an
                    // ATS family pauses while the tracker is not ready.
                    EXPECT_GE(double(Now() - start), double(kStopAfterMs) - kToleranceMs);
                    EXPECT_LE(double(Now() - start),
                              double(kStopAfterMs + kNotReadyPausesMs) + kToleranceMs);
                    for (const char* command : {"PositionTo", "GoHomePosition", "TargetSearch"})
                        sim->SetDuration(QString::fromLatin1(command), kNextMoveMs);

                    if (!stopped->owesItsEnd) {
                        ExpectNextMoveGoes(*next);
                        continue;
                    }
                    if (end == End::InTime) {
                        // Sent once the stopped move's end came.
                        const int sent = MovesSent();
                        start = Now();
                        EXPECT_TRUE(next->run(*driver, kNextHostH));
                        EXPECT_NEAR(double(Now() - start),
                                    double(EndMs(end) - (start - sentAt) + kNextMoveMs),
                                    kToleranceMs);
                        EXPECT_EQ(MovesSent(), sent + 1);
                        ExpectHead(next->headH(kNextHostH));
                        continue;
                    }
                    // The bound runs out: not sent, failed with its report,
                    // the host's wait bounded.
                    const int sent = MovesSent();
                    messenger->calls.clear();
                    start = Now();
                    EXPECT_FALSE(next->run(*driver, kNextHostH));
                    EXPECT_NEAR(double(Now() - start), double(kBoundMs + kReportPauseMs),
                                kToleranceMs);
                    EXPECT_EQ(MovesSent(), sent);
                    EXPECT_EQ(messenger->CallsOf(QStringLiteral("UpdateVXIRCStatusErrorMsg")),
                              QStringList{QStringLiteral("UpdateVXIRCStatusErrorMsg('%1',true)")
                                              .arg(QString::fromLatin1(next->failureTitle))});
                    EXPECT_EQ(messenger->CallsOf(QStringLiteral("OnReportDataAvailable"))
                                  .filter(kNotEnded)
                                  .size(),
                              1);
                    if (end == End::Late) {
                        // Its end comes: the head goes where the stopped move
                        // was going, and moves go again.
                        RunFor(EndMs(end) + quint32(kToleranceMs) - (Now() - sentAt));
                        Deliver();
                        ExpectHead(stopped->headH(kStoppedHostH));
                    } else {
                        // No end comes: a new start owes none.
                        Start();
                        Deliver();
                    }
                    ExpectNextMoveGoes(*next);
                }
            }
        }
    }
}
