// The messenger handed to a real tracker service on the simulated tracker:
// what the driver reports reaches the program's objects.
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "kestrane/drivers/simulator/simulated4buttonremote.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/process/activeprocessmanager.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/notificationobject.h"
#include "resultstestkit.h"
#include "support/kestrane/unitsguard.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "vantorel/results/programmable4buttonremote.h"
#include "vantorel/results/tkrubmessenger.h"

#include <QCoreApplication>
#include <QTimer>

using namespace resultstest;

// The tests press buttons on the simulated driver, whose reports pass through the tracker wrapper
// to the messenger owned by the box, and from there to the recording tracker object. What they
// check is the calls and status sends recorded at that far end.
class MessengerOnTheSimulator : public ResultsTest {
protected:
    void SetUp() override {
        app.box = &box;
        app.remotes[0] = &triggerRemote;
        ASSERT_TRUE(box.SetTrackerType(5));
        ASSERT_TRUE(box.StartTracker());
        // Type 5 has to give a simulated driver here; with any other kind the cast yields null and
        // the next check stops the test. The pointer is borrowed from the wrapper.
        sim = dynamic_cast<SimLowLevel*>(box.GetTrackerWrapper()->GetDriver());
        ASSERT_NE(sim, nullptr);
        // Reports queued while the tracker starts are delivered first and their records then
        // cleared, so each test sees only what it caused itself.
        QCoreApplication::processEvents();
        tracker.calls.clear();
        tracker.statusSends.clear();
    }

    // Declared before the box and so destroyed after it: the units are put back only once the
    // tracker service is gone.
    UnitsGuard units;
    Programmable4ButtonRemote triggerRemote{0};
    // The tracker service owns its messenger.
    TkrUserBox box{new TkrUBMessenger};
    SimLowLevel* sim = nullptr;
};

TEST_F(MessengerOnTheSimulator, TriggerReportReachesStartMeasurementThroughTheWrappersWindow) {
    sim->OnTriggerButtonPressed();
    // The report is queued and not delivered within the call, so nothing may have arrived until
    // events are pumped.
    EXPECT_TRUE(tracker.CallsOf(QStringLiteral("StartMeasurement")).isEmpty());
    ASSERT_TRUE(PumpUntil(
        [this] { return !tracker.CallsOf(QStringLiteral("StartMeasurement")).isEmpty(); }));
    EXPECT_EQ(tracker.Ops(),
              (QStringList{QStringLiteral("SendUnsolicitedMeasurementNotification"),
                           QStringLiteral("StartMeasurement"),
                           QStringLiteral("SendUnsolicitedMeasurementNotification")}));
}

TEST_F(MessengerOnTheSimulator, SimulatedRemoteButtonsRunTheTriggerRemotesActions) {
    // On the simulator button C moves the host's inspection navigation on.
    triggerRemote.SetDefaultButtons();
    sim->ShowSimulated4ButtonRemote();
    Dialog* remote = sim->remoteTracker.GetDlg();
    ASSERT_NE(remote, nullptr);
    ASSERT_TRUE(remote->ClickButton(Simulated4ButtonRemote::IDC_BUTTON_C));
    EXPECT_TRUE(PumpUntil(
        [this] { return !tracker.CallsOf(QStringLiteral("InspectionNavigation")).isEmpty(); }));
    const QList<TrackerCall> navigated = tracker.CallsOf(QStringLiteral("InspectionNavigation"));
    // The wait above ends at the first call; this makes sure that one press did not send two.
    ASSERT_EQ(navigated.size(), 1);
    EXPECT_EQ(navigated[0].kind, int(VXIPInspectionNavigation::next));
    remote->DestroyWindow();
}

TEST_F(MessengerOnTheSimulator, BeamBreakReachesTheTrafficLight) {
    // Waits for a status whose light is the wanted one, looking only at the latest send and
    // allowing for an empty list.
    const auto lightSent = [this](int light) {
        return PumpUntil([this, light] {
            return !tracker.statusSends.isEmpty() &&
                   tracker.statusSends.last().trafficLight == light;
        });
    };
    sim->OnBeamValidIFMDistance();
    ASSERT_TRUE(lightSent(2));
    EXPECT_TRUE(tracker.statusSends.last().beamLocked);
    // Without this the count below would include the sends made for the valid beam, and would not
    // show that a break sends just one status.
    tracker.statusSends.clear();
    sim->OnBeamBroken();
    ASSERT_TRUE(lightSent(0));
    EXPECT_EQ(tracker.statusSends.size(), 1);
}

// The process pauses after each point; the tracker's measure button, not
// the dialog's, resumes it. A beam broken while measuring shows as waiting.
TEST_F(MessengerOnTheSimulator, TriggerOnAPausedProcessResumesItAndABeamBreakShowsWaiting) {
    sim->simStatus->validDistance = true;
    sim->simStatus->tracking = true;
    sim->simStatus->onRetro = true;
    MSinglePt acquisition;
    acquisition.sampleOnController.SetValue(false);
    // Three samples make up one point and two points are wanted, so the run must end with two
    // SendMeasurement calls and not six.
    acquisition.samplesPerPt.SetValue(3);
    acquisition.points.SetValue(2);
    int resumed = 0;
    int lightWhileMeasuring = -1;
    QTimer press;
    press.setInterval(5);
    QObject::connect(&press, &QTimer::timeout, [&] {
        NotificationObject* process = box.GetTrackerWrapper()->GetProcessManager()->GetProcess();
        // Ticks that come before a process exists or while it is sampling do nothing; only a
        // paused process is pressed on.
        if (!process || !process->IsPaused())
            return;
        // The -1 means that no light has been read yet, so the beam is broken only on the first
        // paused tick and later ticks just press the button.
        if (lightWhileMeasuring < 0) {
            box.GetMessenger()->OnBeamBreak();
            lightWhileMeasuring = tracker.statusSends.last().trafficLight;
        }
        // A press that does not resume ends the run, so a fault cannot hang
        // the test.
        if (++resumed > 20 && process->GetDialog())
            process->GetDialog()->ClickButton(IDCANCEL);
        else
            box.GetMessenger()->OnTriggerButtonPressed();
    });
    press.start();
    MSendPoints operation;
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    TkrProcessEndState endState;
    endState.ProcessEndCode = -1;
    // Blocks until the process ends. The timer above still fires because events are handled during
    // the run, so it has to be started before this call.
    box.DoMeasurement(&acquisition, &processor, endState, 0);
    EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
    EXPECT_GE(resumed, 1);
    EXPECT_EQ(lightWhileMeasuring, 5);
    EXPECT_EQ(tracker.CallsOf(QStringLiteral("SendMeasurement")).size(), 2);
    // Each press must have resumed the paused process; taken as an idle press it would have asked
    // the tracker for a new measurement.
    EXPECT_TRUE(tracker.CallsOf(QStringLiteral("StartMeasurement")).isEmpty());
}

// The store's current profile measures with the given operation; the
// measurement runs two points, the dialog's button resuming after each, and
// the tracker's measure button is pressed once while it measures.
class TriggerWhileMeasuring : public MessengerOnTheSimulator {
protected:
    // Returns whether the button was pressed while measuring.
    bool MeasureAndPress(MOperation& operation) {
        // The flag is read inside the callback right after the press, so the tests see it as it
        // was then and not at the end of the run.
        return MeasureTwoPointsAndPress(box, operation, endState, [this] {
            flagAfterPress = tracker.sendMeasWithUpdate;
            box.GetMessenger()->OnTriggerButtonPressed();
            flagAfterPress = tracker.sendMeasWithUpdate;
        });
    }

    TkrProcessEndState endState;
    bool flagAfterPress = false;
};

TEST_F(TriggerWhileMeasuring, UpdateStreamWithDistanceSendsItsNextSampleAsAPoint) {
    sim->simStatus->validDistance = true;
    sim->simStatus->tracking = true;
    sim->simStatus->onRetro = true;
    UseProfileWith<MSendUpdates>();
    MSendUpdates operation;
    ASSERT_TRUE(MeasureAndPress(operation));
    // With a valid distance the press only marks the running stream to send a measurement with an
    // update; no second measurement is started.
    EXPECT_TRUE(flagAfterPress);
    EXPECT_TRUE(tracker.CallsOf(QStringLiteral("StartMeasurement")).isEmpty());
}

TEST_F(TriggerWhileMeasuring, UpdateStreamWithTheBeamBrokenStops) {
    sim->simStatus->validDistance = false;
    UseProfileWith<MSendUpdates>();
    MSendUpdates operation;
    ASSERT_TRUE(MeasureAndPress(operation));
    // Without a distance the press must not set the flag. It ends the measurement instead, and no
    // update has gone out.
    EXPECT_FALSE(flagAfterPress);
    EXPECT_FALSE(box.IsMeasuring());
    EXPECT_TRUE(tracker.CallsOf(QStringLiteral("SendUpdate")).isEmpty());
}
