// The tracker's go-and-measure through the facade: what the driver is told,
// the second face, beam events during the command, the host's inches, and
// the simulator that cannot go and measure.
#include "pointmodetestsupport.h"

#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/process/activeprocessmanager.h"
#include "kestrane/process/goandmeasureno.h"
#include "support/kestrane/testowner.h"
#include "support/kestrane/unitsguard.h"

#include <gtest/gtest.h>

namespace {

constexpr double kInchesPerMetre = 39.37007874015748;

class GoAndMeasureTest : public ::testing::Test {
protected:
    void SetUp() override {
        box.SetTrackerType(5);
        box.GetTrackerWrapper()->GetDriver()->settings.updateRateWhenNotMeasuring = 10.0;
        ASSERT_TRUE(box.StartTracker());
        box.GetTrackerWrapper()->ReplaceDriver(
            [](TrackerLLCallBack* callback) { return new PathSim(callback); }, 5);
        sim = static_cast<PathSim*>(box.GetTrackerWrapper()->GetDriver());
        sim->Lock();
        sim->controllerRms = {1.5e-5};
    }

    bool GoAndMeasure(bool frontBack, int sendAs = 0, double seconds = 2.0) {
        return box.RuvavGoAndMeasure(endState, xyz, dhv, value, count, backXyz, backDhv, backValue,
                                     backCount, target, seconds, frontBack, sendAs, 0);
    }
    NotificationObject* Running() const {
        return box.GetTrackerWrapper()->GetProcessManager()->GetProcess();
    }

    UnitsGuard units;
    MessageBoxScript boxes;
    TkrUserBox box;
    PathSim* sim = nullptr;
    // Inches, as the host gives it: (1.0, 0.5, 0.2) metres.
    Vector target{kInchesPerMetre, 0.5 * kInchesPerMetre, 0.2 * kInchesPerMetre};
    TkrProcessEndState endState;
    Vector xyz, dhv, backXyz, backDhv;
    double value = -1.0;
    double backValue = -1.0;
    int count = 0;
    int backCount = 0;
};

// The driver gets the target in metres, the measuring time of 100 samples at
// the rate the time gives, and the fixed 20.0; the point comes back in
// inches with the controller's RMS.
TEST_F(GoAndMeasureTest, DriverGetsTheTargetInMetresTheTimeAndTheFixedValue) {
    ASSERT_TRUE(GoAndMeasure(false));
    EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
    const QStringList commands = sim->commands.filter(QStringLiteral("RuvavGoAndMeasure"));
    ASSERT_EQ(commands.size(), 1);
    const QString arguments = commands.first().section(QLatin1Char('('), 1).chopped(1);
    const QStringList parts = arguments.split(QLatin1Char(','));
    ASSERT_EQ(parts.size(), 3);
    const QStringList coordinates = parts.at(0).split(QLatin1Char(' '));
    ASSERT_EQ(coordinates.size(), 3);
    EXPECT_NEAR(coordinates.at(0).toDouble(), 1.0, 1e-12);
    EXPECT_NEAR(coordinates.at(1).toDouble(), 0.5, 1e-12);
    EXPECT_NEAR(coordinates.at(2).toDouble(), 0.2, 1e-12);
    EXPECT_EQ(parts.at(1), QStringLiteral("2.0"));
    EXPECT_EQ(parts.at(2), QStringLiteral("20.0"));
    // Inches, at the target.
    EXPECT_NEAR(dhv.x, Vector(1.0, 0.5, 0.2).Length() * kInchesPerMetre, 0.01);
    EXPECT_NEAR(xyz.Distance(target), 0.0, 0.01);
    EXPECT_DOUBLE_EQ(value, 1.5e-5);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

// Every measuring time gives 100 samples at the rate that fills it.
TEST_F(GoAndMeasureTest, MeasuringTimeComesBackFromSamplesAndRate) {
    for (const double seconds : {0.5, 1.0, 2.0, 4.0}) {
        sim->commands.clear();
        ASSERT_TRUE(GoAndMeasure(false, 0, seconds)) << seconds;
        const QStringList commands = sim->commands.filter(QStringLiteral("RuvavGoAndMeasure"));
        ASSERT_EQ(commands.size(), 1);
        EXPECT_EQ(commands.first().section(QLatin1Char(','), 1, 1),
                  QString::number(seconds, 'f', 1));
    }
}

// Both faces: the second face is measured as a discrete point, the tracker
// turns back, and only then is the point processed.
TEST_F(GoAndMeasureTest, FrontBackTurnsMeasuresAndTurnsBackBeforeTheProcessing) {
    const struct {
        int sendAs;
        int handedOverAtReturn; // points the processor held as the tracker turned back
    } cases[] = {{0, 1}, {1, 0}};
    for (const auto& c : cases) {
        sim->commands.clear();
        int heldAtReturn = -1;
        int changes = 0;
        sim->onCommand = [&](const QString& name) {
            if (name != QStringLiteral("ChangeFace") || ++changes != 2)
                return;
            if (NotificationObject* process = Running(); process && process->GetProcessor())
                heldAtReturn = int(process->GetProcessor()->GetStoredDataSet().GetSize());
        };
        ASSERT_TRUE(GoAndMeasure(true, c.sendAs)) << c.sendAs;
        EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
        QStringList names = sim->CommandNames();
        names.removeAll(QStringLiteral("ResetMeasurementState"));
        EXPECT_EQ(names,
                  (QStringList{QStringLiteral("RuvavGoAndMeasure"), QStringLiteral("ChangeFace"),
                               QStringLiteral("MeasureDiscretePt"), QStringLiteral("ChangeFace")}))
            << c.sendAs;
        EXPECT_EQ(heldAtReturn, c.handedOverAtReturn) << c.sendAs;
        EXPECT_EQ(sim->commands.filter(QStringLiteral("MeasureDiscretePt")).first(),
                  QStringLiteral("MeasureDiscretePt(50,100,1)"));
        EXPECT_NEAR(backDhv.x, Vector(1.0, 0.5, 0.2).Length() * kInchesPerMetre, 0.01);
        sim->onCommand = nullptr;
    }
}

// The driver's command keeps the lock itself: a beam lost and found while
// it runs neither pauses the process nor starts a recovery.
TEST_F(GoAndMeasureTest, BeamLossDuringTheCommandNeitherPausesNorRecovers) {
    bool pausedAfterLoss = true;
    sim->onCommand = [&](const QString& name) {
        if (name != QStringLiteral("RuvavGoAndMeasure"))
            return;
        sim->BreakBeam();
        Delay(0.05, 1);
        NotificationObject* process = Running();
        pausedAfterLoss = process && process->IsPaused();
        sim->FindBeam();
        Delay(0.05, 1);
    };
    ASSERT_TRUE(GoAndMeasure(false));
    EXPECT_FALSE(pausedAfterLoss);
    EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
    QStringList names = sim->CommandNames();
    names.removeAll(QStringLiteral("ResetMeasurementState"));
    EXPECT_EQ(names, QStringList{QStringLiteral("RuvavGoAndMeasure")});
}

// The simulator cannot go and measure: the run ends as failed, without the
// old message that no process was available.
TEST(GoAndMeasureOnSimulatorTest, PlainSimulatorEndsAsFailed) {
    UnitsGuard units;
    MessageBoxScript boxes;
    TkrUserBox box;
    box.SetTrackerType(5);
    box.GetTrackerWrapper()->GetDriver()->settings.updateRateWhenNotMeasuring = 10.0;
    ASSERT_TRUE(box.StartTracker());
    TkrProcessEndState endState;
    Vector xyz, dhv, backXyz, backDhv;
    double value = 0.0, backValue = 0.0;
    int count = 0, backCount = 0;
    EXPECT_FALSE(box.CanDoRuvavGoAndMeasure());
    EXPECT_FALSE(box.RuvavGoAndMeasure(endState, xyz, dhv, value, count, backXyz, backDhv,
                                       backValue, backCount, Vector(40.0, 0.0, 0.0), 1.0, false, 0,
                                       0));
    EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateFailed);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

// The position timer is always stopped for the command; afterwards it runs
// again unless the tracker type keeps it off.
TEST(GoAndMeasureWrapperTest, PositionTimerAfterwardsByTrackerType) {
    const struct {
        int type;
        bool timerAfter;
    } cases[] = {{5, true}, {23, true}, {14, false}, {15, false}, {25, false}};
    for (const auto& c : cases) {
        TestOwner owner;
        TrackerWrapper wrapper;
        wrapper.SetOwner(&owner);
        wrapper.ReplaceDriver([](TrackerLLCallBack* callback) { return new PathSim(callback); },
                              c.type);
        auto* sim = static_cast<PathSim*>(wrapper.GetDriver());
        sim->Lock();
        sim->settings.updateRateWhenNotMeasuring = 10.0;
        ASSERT_TRUE(wrapper.EnsureMessengerWindow());
        wrapper.GetWindowsMessenger()->SetTimer(TrackerWrapper::kPositionTimer, 100);
        bool timerDuring = true;
        sim->onCommand = [&](const QString& name) {
            if (name == QStringLiteral("RuvavGoAndMeasure"))
                timerDuring =
                    wrapper.GetWindowsMessenger()->KillTimer(TrackerWrapper::kPositionTimer);
        };
        TkrProcessEndState endState;
        Vector xyz, dhv, backXyz, backDhv;
        double value = 0.0, backValue = 0.0;
        int count = 0, backCount = 0;
        EXPECT_TRUE(wrapper.RuvavGoAndMeasure(endState, xyz, dhv, value, count, backXyz, backDhv,
                                              backValue, backCount, Vector(1.0, 0.5, 0.2), 1.0,
                                              false, 0))
            << c.type;
        EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk) << c.type;
        EXPECT_FALSE(timerDuring) << c.type;
        EXPECT_EQ(wrapper.GetWindowsMessenger()->KillTimer(TrackerWrapper::kPositionTimer),
                  c.timerAfter)
            << c.type;
        wrapper.SetOwner(nullptr);
    }
}

} // namespace
