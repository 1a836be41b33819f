// The processor lent to the tracker service for a measurement on the
// simulated tracker: what the measurement accepts reaches the instrument.
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/process/activeprocessmanager.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/notificationobject.h"
#include "resultstestkit.h"
#include "support/kestrane/unitsguard.h"

using namespace resultstest;

// Google Test builds a new fixture for each test, so the box, its started tracker and the
// acquisition settings do not carry over from one test to the next.
class OnTheSimulator : public ResultsTest {
protected:
    // The driver is cast to the simulator after StartTracker has succeeded. A failed ASSERT here
    // keeps the test body from running at all.
    void SetUp() override {
        app.box = &box;
        box.SetTrackerType(5);
        box.GetTrackerWrapper()->GetDriver()->settings.updateRateWhenNotMeasuring = 10.0;
        ASSERT_TRUE(box.StartTracker());
        auto* sim = dynamic_cast<SimLowLevel*>(box.GetTrackerWrapper()->GetDriver());
        ASSERT_NE(sim, nullptr);
        sim->simStatus->validDistance = true;
        sim->simStatus->tracking = true;
        sim->simStatus->onRetro = true;
        acquisition.sampleOnController.SetValue(false);
        // Three samples for each of two points: the tests below expect two sends and two stored
        // entries, not six.
        acquisition.samplesPerPt.SetValue(3);
        acquisition.points.SetValue(2);
        // The timer has to be running before DoMeasurement is called, because the tests make no
        // other call between starting the run and reading its end code.
        ResumeWithTheButton();
    }

    // The process pauses after each point until the operator resumes it
    // with the dialog's button; a refused click ends the run so that a fault
    // cannot hang the test.
    void ResumeWithTheButton() {
        auto* timer = new QTimer(&timers);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [this] {
            NotificationObject* process =
                box.GetTrackerWrapper()->GetProcessManager()->GetProcess();
            // A tick may come before a process exists, before it has a dialog or while it is
            // measuring. Such a tick does nothing and the next one looks again.
            if (!process || !process->GetDialog() || !process->IsPaused())
                return;
            if (!process->GetDialog()->ClickButton(DProg::IDC_PAUSE))
                process->GetDialog()->ClickButton(IDCANCEL);
        });
        timer->start();
    }

    UnitsGuard units;
    TkrUserBox box;
    MSinglePt acquisition;
    // Declared last and so destroyed first: the timer it owns is gone before the box its callback
    // reads.
    QObject timers;
};

TEST_F(OnTheSimulator, SendPointsMeasurementSendsEachPointUnderTheNextName) {
    MSendPoints operation;
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    TkrProcessEndState endState;
    endState.ProcessEndCode = -1;
    box.DoMeasurement(&acquisition, &processor, endState, 0);
    EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
    const QList<TrackerCall> points = tracker.CallsOf(QStringLiteral("SendMeasurement"));
    // Asserted, not merely expected, because the lines below index both entries.
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points[0].target, QStringLiteral("p1"));
    EXPECT_EQ(points[1].target, QStringLiteral("p2"));
    EXPECT_GT(points[0].polar.x, 0.0);
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 2);
}

// The same acquisition with the other operation: the processor's own count and the calls the
// tracker received must agree on two.
TEST_F(OnTheSimulator, SendUpdatesMeasurementEndsOnTheSentCount) {
    MSendUpdates operation;
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    TkrProcessEndState endState;
    endState.ProcessEndCode = -1;
    box.DoMeasurement(&acquisition, &processor, endState, 0);
    EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
    EXPECT_EQ(processor.GetPointsSent(), 2);
    EXPECT_EQ(tracker.CallsOf(QStringLiteral("SendUpdate")).size(), 2);
}
