// Measurements through the facade: the discrete point by acquisition and by
// arguments, on both faces, with the host's inches, and what the facade
// converts of the results a measurement did or did not write.
#include "kestrane/core/tkruserbox.h"
#include "support/recordbytes.h"

#include "framework/archive.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/process/activeprocessmanager.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/notificationobject.h"
#include "support/kestrane/unitsguard.h"

#include <QTimer>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr double kMetresPerInch = 0.0254;

// The simulator as a tracker that samples discrete points on its controller.
class ControllerSamplingSim : public SimLowLevel {
public:
    explicit ControllerSamplingSim(TrackerLLCallBack* callback) : SimLowLevel(callback, false) {}
    bool HasDiscreteMeasurementOnController() override { return true; }
};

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

// Three samples of each point: one on the position and two 0.01 degree to
// either side, so a tight sigma filter keeps the middle one alone.
class ThreeSampleSim : public SimLowLevel {
public:
    explicit ThreeSampleSim(TrackerLLCallBack* callback) : SimLowLevel(callback, false) {}
    bool MeasureDiscretePt(double, int, bool) override {
        dataReady.Clear();
        const Vector at = currentPosition;
        for (const Vector& sample :
             {at, at + Vector(0.0, 0.01, 0.0), at - Vector(0.0, 0.01, 0.0)}) {
            dataReady.AddPt(sample, 0.0);
            OnDataReady();
        }
        return true;
    }
};

TEST_F(TkrUserBoxMeasurementTest, APointWithoutAnRMSIsNotAvailable) {
    TrackerWrapper& wrapper = *box.GetTrackerWrapper();
    ASSERT_TRUE(wrapper.ReplaceDriver(
        [this](TrackerLLCallBack* callback) {
            auto* three = new ThreeSampleSim(callback);
            sim = three;
            return three;
        },
        5));
    sim->settings.updateRateWhenNotMeasuring = 10.0;
    ASSERT_TRUE(sim->StartTracker());
    sim->simStatus->validDistance = true;
    sim->simStatus->tracking = true;
    sim->simStatus->onRetro = true;
    struct Case {
        const char* name;
        bool outlierRejection;
        bool frontBack;
        bool answer;
        int endCode;
    };
    const QList<Case> cases = {
        {"no outlier rejection", false, false, true, TkrProcessEndState::EndStateOk},
        {"one sample left", true, false, false, TkrProcessEndState::EndStateFailed},
        {"one sample left on each face", true, true, false, TkrProcessEndState::EndStateFailed},
        {"no outlier rejection again, both faces", false, true, true,
         TkrProcessEndState::EndStateOk},
    };
    ResumeWithTheButton();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TkrProcessEndState endState;
        Vector xyz, dhv, backXyz, backDhv;
        double rms = -1.0, backRms = -1.0;
        int count = 0, backCount = 0;
        EXPECT_EQ(box.MeasureDiscretePt(endState, xyz, dhv, rms, count, backXyz, backDhv, backRms,
                                        backCount, 3, 100.0, false, c.frontBack, 0, 1.0e6,
                                        c.outlierRejection, 0.3, false, false, 0.0, true),
                  c.answer);
        EXPECT_EQ(endState.ProcessEndCode, c.endCode);
        if (c.answer) {
            EXPECT_TRUE(std::isfinite(rms));
            EXPECT_NEAR(dhv.x, sim->currentPosition.x / kMetresPerInch, 0.01);
        }
    }
    EXPECT_FALSE(clicks.contains(false));
}

// What a call left in one of the caller's distance-and-angles vectors.
enum class Left { Untouched, MeasuredInches, GivenInches };

TEST_F(TkrUserBoxMeasurementTest, EveryDistanceCrossesTheFacadeInInchesOnlyWhenWritten) {
    // The caller's own values before each call; a measurement that does not
    // write a vector must leave them exactly, unconverted.
    const Vector kCallersOwn(123.0, 45.0, 67.0);
    const Vector kGiven(250.0, 30.0, 80.0); // inches
    const double measuredInches = sim->currentPosition.x / kMetresPerInch;

    auto measure = [this](Vector& dhv, Vector& backDhv, bool frontBack) {
        TkrProcessEndState endState;
        Vector xyz, backXyz;
        double rms = 0.0, backRms = 0.0;
        int count = 0, backCount = 0;
        return box.MeasureDiscretePt(endState, xyz, dhv, rms, count, backXyz, backDhv, backRms,
                                     backCount, 3, 100.0, false, frontBack, 0, 1.0e6, false, 3.0,
                                     false, false, 0.0, true);
    };

    const struct {
        const char* name;
        std::function<bool(Vector& dhv, Vector& backDhv)> call;
        bool result;
        Left front;
        Left back;
    } cases[] = {
        {"refused while another point is measured",
         [&](Vector& dhv, Vector& backDhv) {
             bool nested = true;
             // Runs inside the running point's progress dialog; the context
             // drops it should it not have run by the end of this call.
             QObject context;
             QTimer::singleShot(0, &context, [&] { nested = measure(dhv, backDhv, true); });
             Vector running, runningBack;
             EXPECT_TRUE(measure(running, runningBack, false));
             return nested;
         },
         false, Left::Untouched, Left::Untouched},
        {"Front/Back off",
         [&](Vector& dhv, Vector& backDhv) { return measure(dhv, backDhv, false); }, true,
         Left::MeasuredInches, Left::Untouched},
        {"Front/Back on", [&](Vector& dhv, Vector& backDhv) { return measure(dhv, backDhv, true); },
         true, Left::MeasuredInches, Left::MeasuredInches},
        {"go-and-measure, which the simulated tracker cannot do",
         [&](Vector& dhv, Vector& backDhv) {
             TkrProcessEndState endState;
             Vector xyz, backXyz;
             double rms = 0.0, backRms = 0.0;
             int count = 0, backCount = 0;
             return box.RuvavGoAndMeasure(endState, xyz, dhv, rms, count, backXyz, backDhv, backRms,
                                          backCount, Vector(40.0, 0.0, 0.0), 1.0, true, 0, 0);
         },
         false, Left::Untouched, Left::Untouched},
        {"last good position round trip",
         [&](Vector& dhv, Vector&) {
             Vector given = kGiven;
             box.SetLastGoodTkrPos(given);
             EXPECT_EQ(given, kGiven) << "the caller's vector is not converted in place";
             EXPECT_NEAR(sim->lastGoodPosition.x, kGiven.x * kMetresPerInch, 1e-12)
                 << "the driver keeps metres";
             dhv = box.GetLastGoodTkrPosDHV();
             return true;
         },
         true, Left::GivenInches, Left::Untouched},
    };

    auto expectLeft = [&](const char* face, const Vector& v, Left left) {
        SCOPED_TRACE(face);
        switch (left) {
        case Left::Untouched:
            EXPECT_EQ(v, kCallersOwn) << v.x << ", " << v.y << ", " << v.z;
            break;
        case Left::MeasuredInches:
            EXPECT_NEAR(v.x, measuredInches, 0.01);
            break;
        case Left::GivenInches:
            EXPECT_NEAR(v.x, kGiven.x, 1e-9);
            EXPECT_EQ(v.y, kGiven.y);
            EXPECT_EQ(v.z, kGiven.z);
            break;
        }
    };

    ResumeWithTheButton();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vector dhv = kCallersOwn;
        Vector backDhv = kCallersOwn;
        EXPECT_EQ(c.call(dhv, backDhv), c.result);
        expectLeft("front face", dhv, c.front);
        expectLeft("back face", backDhv, c.back);
    }
    EXPECT_FALSE(clicks.contains(false));
}

// A scan started without a process that the driver ends by itself at its
// point limit leaves the tracker free for the next measurement.
TEST_F(TkrUserBoxMeasurementTest, ABackgroundScanEndedAtItsPointLimitLetsTheNextMeasurementRun) {
    MTemporalScan scan;
    scan.sampleRate.SetValue(1000.0);
    scan.stopTrigger.SetValue(0);
    scan.points.SetValue(5);
    ASSERT_TRUE(box.DoMeasurementNoUI(&scan));
    EXPECT_EQ(sim->dataReady.GetSize(), 5);
    EXPECT_FALSE(box.IsMeasuring());

    MSinglePt acquisition;
    acquisition.sampleOnController.SetValue(false);
    acquisition.samplesPerPt.SetValue(3);
    acquisition.points.SetValue(1);
    acquisition.frontBack.SetValue(false);
    UBProcessor processor(true, false, 0.0);
    TkrProcessEndState endState;
    endState.ProcessEndCode = -1;
    ResumeWithTheButton();
    box.DoMeasurement(&acquisition, &processor, endState, 0);
    EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 1);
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
    const QByteArray bytes = StoreRecord(written);
    MSinglePt acquisition;
    LoadRecord(bytes, acquisition);
    ASSERT_EQ(StoreRecord(acquisition), bytes) << "read back as stored";

    UBProcessor processor(true, false, 0.0);
    TkrProcessEndState endState;
    endState.ProcessEndCode = -1;
    ResumeWithTheButton();
    EXPECT_NO_THROW(box.DoMeasurement(&acquisition, &processor, endState, 0));
    EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 2) << "both faces as separate points";
    EXPECT_EQ(StoreRecord(acquisition), bytes);
}

} // namespace
