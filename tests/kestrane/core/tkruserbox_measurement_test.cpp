// Measurements through the facade: the discrete point by acquisition and by
// arguments, on both faces, with the host's inches.
#include "kestrane/core/tkruserbox.h"

#include "framework/archive.h"
#include "framework/ui/messagebox.h"
#include "kestrane/core/simlowlevel.h"
#include "kestrane/core/tkrprocessendstate.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/process/activeprocessmanager.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/notificationobject.h"
#include "support/unitsguard.h"

#include <QBuffer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr double kMetresPerInch = 0.0254;

// The simulator as a tracker that samples discrete points on its controller.
class ControllerSamplingSim : public SimLowLevel {
public:
    explicit ControllerSamplingSim(TrackerLLCallBack* callback) : SimLowLevel(callback, false) {}
    bool HasDiscreteMeasurementOnController() override { return true; }
};

QByteArray Record(CObject& object) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        object.Serialize(ar);
        ar.Flush();
    }
    return buffer.data();
}

void Read(CObject& object, const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    object.Serialize(ar);
}

class TkrUserBoxMeasurementTest : public ::testing::Test {
protected:
    void SetUp() override {
        box.SetTrackerType(5);
        // Fast position updates keep the wrapper's end short.
        box.GetTrackerWrapper()->GetDriver()->settings.updateRateWhenNotMeasuring = 10.0;
        ASSERT_TRUE(box.StartTracker());
        sim = dynamic_cast<SimLowLevel*>(box.GetTrackerWrapper()->GetDriver());
        ASSERT_NE(sim, nullptr);
        sim->simStatus->validDistance = true;
        sim->simStatus->tracking = true;
        sim->simStatus->onRetro = true;
    }

    // The operator resumes each pause with the dialog's button; a refused
    // click ends the run so that a fault cannot hang the test.
    void ResumeWithTheButton() {
        auto* timer = new QTimer(&timers);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [this] {
            NotificationObject* process =
                box.GetTrackerWrapper()->GetProcessManager()->GetProcess();
            if (!process || !process->GetDialog() || !process->IsPaused())
                return;
            const bool clicked = process->GetDialog()->ClickButton(DProg::IDC_PAUSE);
            clicks.append(clicked);
            if (!clicked)
                process->GetDialog()->ClickButton(IDCANCEL);
        });
        timer->start();
    }

    UnitsGuard units;
    MessageBoxScript boxes;
    TkrUserBox box;
    SimLowLevel* sim = nullptr;
    QObject timers;
    QList<bool> clicks;
};

TEST_F(TkrUserBoxMeasurementTest, TwoPointsOnBothFacesAsSeparateObservationsGiveFour) {
    MSinglePt acquisition;
    acquisition.sampleOnController.SetValue(false);
    acquisition.samplesPerPt.SetValue(3);
    acquisition.points.SetValue(2);
    acquisition.frontBack.SetValue(true);
    acquisition.sendFtBkPointsAs.SetValue(0);
    UBProcessor processor(true, false, 0.0);
    TkrProcessEndState endState;
    endState.ProcessEndCode = -1;
    ResumeWithTheButton();
    box.DoMeasurement(&acquisition, &processor, endState, 0);
    EXPECT_EQ(endState.ProcessEndCode, 0);
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 4);
    EXPECT_EQ(clicks, QList<bool>{true});
}

TEST_F(TkrUserBoxMeasurementTest, DiscretePointOnBothFacesComesBackInInches) {
    const double inches = sim->currentPosition.x / kMetresPerInch;
    TkrProcessEndState endState;
    Vector xyz, dhv, backXyz, backDhv;
    double rms = -1.0, backRms = -1.0;
    int count = 0, backCount = 0;
    ResumeWithTheButton();
    EXPECT_TRUE(box.MeasureDiscretePt(endState, xyz, dhv, rms, count, backXyz, backDhv, backRms,
                                      backCount, 3, 100.0, false, true, 0, 1.0e6, false, 3.0, false,
                                      false, 0.0, true));
    EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
    EXPECT_NEAR(dhv.x, inches, 0.01);
    EXPECT_NEAR(backDhv.x, inches, 0.01);
}

// "Send Ft/Bk Points As " read from a file with index 99: the point on both
// faces is measured as the cell's default ("Separate Obs") and nothing is
// thrown out of the dialog.
TEST_F(TkrUserBoxMeasurementTest, AStoredComboIndexOutsideItsOptionsIsMeasuredAsTheDefault) {
    box.GetTrackerWrapper()->ReplaceDriver(
        [](TrackerLLCallBack* callback) { return new ControllerSamplingSim(callback); }, 5);
    sim = dynamic_cast<SimLowLevel*>(box.GetTrackerWrapper()->GetDriver());
    ASSERT_NE(sim, nullptr);
    sim->settings.updateRateWhenNotMeasuring = 10.0;
    ASSERT_TRUE(box.StartTracker());
    sim->simStatus->validDistance = true;
    sim->simStatus->tracking = true;
    sim->simStatus->onRetro = true;

    MSinglePt written;
    written.sampleOnController.SetValue(true);
    written.samplesPerPt.SetValue(3);
    written.points.SetValue(1);
    written.frontBack.SetValue(true);
    written.sendFtBkPointsAs.SetValue(99);
    const QByteArray bytes = Record(written);
    MSinglePt acquisition;
    Read(acquisition, bytes);
    ASSERT_EQ(Record(acquisition), bytes) << "read back as stored";

    UBProcessor processor(true, false, 0.0);
    TkrProcessEndState endState;
    endState.ProcessEndCode = -1;
    ResumeWithTheButton();
    EXPECT_NO_THROW(box.DoMeasurement(&acquisition, &processor, endState, 0));
    EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 2) << "both faces as separate points";
    EXPECT_EQ(Record(acquisition), bytes);
}

} // namespace
