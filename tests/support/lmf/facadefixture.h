#pragma once
// An LMF driver family through the tracker service: the facade made for the
// family's type, its driver set to run on the simulated tracker and started.
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/msinglept.h"
#include "support/kestrane/recordingmessenger.h"
#include "support/kestrane/unitsguard.h"
#include "support/lmf/simfixture.h"
#include "vendor/lmf/simtracker.h"

#include <QCoreApplication>

#include <optional>

namespace lmf::test {

template <typename Driver> class LmfFacadeFixture : public LmfSimFixture {
protected:
    void SetUp() override {
        LmfSimFixture::SetUp();
        ResetQuitMessage();
    }
    void TearDown() override {
        ResetQuitMessage();
        LmfSimFixture::TearDown();
    }
    // The started driver, or null (with the failure recorded) when the
    // facade made another or the start failed.
    Driver* StartThroughFacade(TkrUserBox& box, TrackerType type) {
        if (!box.SetTrackerType(type)) {
            ADD_FAILURE() << "no facade for type " << int(type);
            return nullptr;
        }
        auto* driver = dynamic_cast<Driver*>(box.GetTrackerWrapper()->GetDriver());
        if (!driver) {
            ADD_FAILURE() << "the facade made another driver";
            return nullptr;
        }
        driver->SetRunInSimulation();
        if (!box.StartTracker()) {
            ADD_FAILURE() << "the start failed";
            return nullptr;
        }
        return driver;
    }

    // A stationary point 5 m straight ahead, delivered on a plain reflector
    // while the camera view is open, reaches the messenger as one
    // observation in the host's inches, and the driver keeps nothing.
    static void ExpectStationaryPointObservation(Driver& driver, SimTracker& sim,
                                                 RecordingMessenger& messenger) {
        lmf::DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
        Reflector plain;
        plain.name = QStringLiteral("RRR 1.5");
        plain.isActive = true;
        driver.reflectors->Clear();
        driver.reflectors->AddReflector(plain);
        // The camera view hands the point over within the event.
        driver.cameraViewOpen = true;
        messenger.calls.clear();
        sim.DeliverResults({{.kind = SimResult::Point3D, .distance = 5.0}});
        lmf::DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
        const auto observations = messenger.CallsOf(QStringLiteral("OnMeasurementForVX"));
        ASSERT_EQ(observations.size(), 1);
        EXPECT_TRUE(
            observations[0].startsWith(QStringLiteral("OnMeasurementForVX((196.850393700787,")))
            << observations[0].toStdString();
        EXPECT_TRUE(driver.dataReady.IsEmpty());
    }

    // One point of a single-point acquisition, three samples on the
    // controller, measured through the facade into a recording processor:
    // its observation's inches and its Cartesian point (inches), or nothing
    // (with the failure recorded) when the process did not end well with
    // one point.
    struct ProcessedPoint {
        Vector dhvInches;
        Vector xyz;
    };
    std::optional<ProcessedPoint> MeasureOnePoint(TkrUserBox& box) {
        MSinglePt acquisition;
        acquisition.sampleOnController.SetValue(true);
        acquisition.samplesPerPt.SetValue(3);
        acquisition.points.SetValue(1);
        UBProcessor processor(true, false, 0.0);
        TkrProcessEndState endState;
        endState.ProcessEndCode = -1;
        box.DoMeasurement(&acquisition, &processor, endState, 0);
        EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
        if (processor.GetStoredDataSet().GetSize() != 1) {
            ADD_FAILURE() << "the processor holds " << processor.GetStoredDataSet().GetSize()
                          << " points";
            return std::nullopt;
        }
        const TkrData& point = *processor.GetStoredDataSet().GetAt(0);
        return ProcessedPoint{point.GetVXdhvInches(), point.Getxyz()};
    }

    UnitsGuard units;
    MessageBoxScript boxes;
};

} // namespace lmf::test
