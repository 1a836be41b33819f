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
#include "kestrane/model/mareascan.h"
#include "kestrane/model/mlinescan.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mtemporalscan.h"
#include "ostwick/scanregions.h"
#include "support/kestrane/recordingmessenger.h"
#include "support/kestrane/unitsguard.h"
#include "support/lmf/lmftestkit.h"
#include "support/lmf/simfixture.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "vendor/lmf/simscanplan.h"
#include "vendor/lmf/simstate.h"
#include "vendor/lmf/simtracker.h"

#include <QCoreApplication>

#include <optional>

namespace lmf::test {

// Keeps what reaches the host, in order: each stripe cloud and each point
// cloud it is sent.
class CloudMessenger : public RecordingMessenger {
public:
    struct Delivery {
        bool pointCloud = false; // the cloud that closes a scan; else stripes
        std::size_t points = 0;
        bool advanceGroup = false;
        int stripes = 0;        // stripes with points
        int unposedStripes = 0; // of them, those with no sensor pose
    };
    QList<Delivery> deliveries;

    void OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes,
                                          bool advanceGroup) override {
        RecordingMessenger::OnLineScannerMeasurementE57ForVX(stripes, advanceGroup);
        Delivery delivery{.advanceGroup = advanceGroup};
        for (const auto& stripe : stripes.stripes) {
            delivery.points += stripe.points.size();
            if (stripe.points.empty())
                continue;
            ++delivery.stripes;
            if (stripe.sensorPose.IsIdentity())
                ++delivery.unposedStripes;
        }
        deliveries.append(delivery);
    }
    void OnScannerMeasurementForVX(VXIPCloud& cloud, bool advanceGroup) override {
        RecordingMessenger::OnScannerMeasurementForVX(cloud, advanceGroup);
        deliveries.append(
            {.pointCloud = true, .points = cloud.GetPointCount(), .advanceGroup = advanceGroup});
    }
};

// A processor whose host takes the scan as cloud points.
class CloudProcessor : public UBProcessor {
public:
    CloudProcessor() : UBProcessor(true, false, 0.0) {}
    bool SendingCloudPts() override { return true; }
};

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

    // The reflector 5 m straight ahead, the beam locked on it.
    static bool LockFiveMetresAhead(SimTracker& sim) {
        sim.PlaceTarget(0.0, 90.0, 5.0);
        lmf::DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
        return sim.IsLocked();
    }
    // Three points at 10 Hz.
    static void LimitToThreePoints(MTemporalScan& scan) {
        scan.sampleRate.SetValue(10.0);
        scan.stopTrigger.SetValue(0);
        scan.points.SetValue(3);
    }

    // A temporal scan the host runs without a process, on the reflector 5 m
    // ahead, limited to three points: the driver stops the tracker at the
    // limit and says so, so the host can measure again at once, and again
    // after a second limited scan.
    void ExpectPointLimitedScansLeaveTheTrackerFree(TkrUserBox& box, SimTracker& sim) {
        ASSERT_TRUE(LockFiveMetresAhead(sim));
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            MTemporalScan scan;
            LimitToThreePoints(scan);
            ASSERT_TRUE(box.DoMeasurementNoUI(&scan));
            // The host's pause after the start covers the three points.
            lmf::DeliverQueuedEvents();
            QCoreApplication::sendPostedEvents();
            EXPECT_FALSE(box.IsMeasuring());
            EXPECT_TRUE(MeasureOnePoint(box));
        }
    }

    // Two temporal-scan processes in one session, the second started well
    // after the first: each run's times count from its own first point.
    void ExpectEachTemporalScanStartsAtTimeZero(TkrUserBox& box, SimTracker& sim) {
        ASSERT_TRUE(LockFiveMetresAhead(sim));
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            MTemporalScan scan;
            LimitToThreePoints(scan);
            scan.pauseAtBeamBreak.SetValue(0);
            UBProcessor processor(true, false, 0.0);
            TkrProcessEndState endState;
            box.DoMeasurement(&scan, &processor, endState, 0);
            EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
            const TkrDataSet& points = processor.GetStoredDataSet();
            ASSERT_EQ(points.GetSize(), 3);
            EXPECT_DOUBLE_EQ(points.GetAt(0)->timeStamp, 0.0);
            EXPECT_GT(points.GetAt(2)->timeStamp, points.GetAt(0)->timeStamp);
            EXPECT_LT(points.GetAt(2)->timeStamp, 1.0);
            RunFor(5000);
        }
    }

    // The simulated tracker's area scan: a region takes a second, on a
    // surface 5 m straight ahead; the messenger that keeps its clouds, with
    // the tracker's hardware there, so the controller's profiles are chosen
    // on it.
    static CloudMessenger* PrepareAreaScan(SimTracker& sim) {
        sim.SetDuration(QStringLiteral("AreaScanRegion"), 1000);
        sim.SetNoise(0.0, 0.0);
        sim.PlaceTarget(0.0, 90.0, 5.0);
        auto* messenger = new CloudMessenger;
        messenger->answers.insert(QStringLiteral("IsRunWithoutHardwareSet"), false);
        return messenger;
    }

    // What the host got since `from` deliveries and `measuredFrom` points of
    // the tracker's scans: every point the tracker measured since, in stripe
    // clouds whose stripes are all posed, sent during the scan, and then one
    // empty closing cloud, the only delivery that may advance the group.
    // Answers how many stripes held points.
    static int ExpectStripesThenOneClosingCloud(const CloudMessenger& messenger, qsizetype from,
                                                const SimTracker& sim, quint64 measuredFrom) {
        const quint64 measured = sim.State()->scanPointsDelivered - measuredFrom;
        EXPECT_GT(measured, 0u);
        const QList<CloudMessenger::Delivery> got = messenger.deliveries.mid(from);
        if (got.isEmpty()) {
            ADD_FAILURE() << "nothing reached the host";
            return 0;
        }
        EXPECT_TRUE(got.last().pointCloud);
        EXPECT_EQ(got.last().points, 0u);
        quint64 inStripes = 0;
        int stripeClouds = 0;
        int stripes = 0;
        for (qsizetype i = 0; i + 1 < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(got[i].pointCloud) << "a cloud before the closing one";
            EXPECT_FALSE(got[i].advanceGroup);
            EXPECT_EQ(got[i].unposedStripes, 0);
            inStripes += got[i].points;
            stripeClouds += got[i].points > 0 ? 1 : 0;
            stripes += got[i].stripes;
        }
        EXPECT_EQ(inStripes, measured);
        EXPECT_GT(stripeClouds, 1) << "stripes go out while the scan runs";
        return stripes;
    }

    // An area scan process of one square region 5 m ahead, on a surface
    // there, run through the facade of the started driver: the region goes
    // to the controller and is scanned line by line, every point reaches
    // the messenger in posed stripe clouds and one empty closing cloud comes
    // last; the driver keeps nothing.
    static void ExpectAreaScanReachesHost(TkrUserBox& box, Driver& driver, SimTracker& sim,
                                          CloudMessenger& messenger) {
        constexpr double kMetresPerInch = 0.0254;
        MAreaScan acquisition;
        ScanPerimeter& perimeter = acquisition.scanRegions.AddRegion().AddPerimeter();
        for (const double y : {-10.0, 10.0})
            for (const double z : {-10.0, 10.0})
                perimeter.points.Add(Vector(5.0 / kMetresPerInch, y, y < 0 ? z : -z));
        CloudProcessor processor;
        TkrProcessEndState endState;
        endState.ProcessEndCode = -1;
        sim.ClearLog();
        const qsizetype from = messenger.deliveries.size();
        const quint64 measuredFrom = sim.State()->scanPointsDelivered;
        box.DoMeasurement(&acquisition, &processor, endState, 0);
        EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
        EXPECT_EQ(
            SimCallsStartingWith(sim, QStringLiteral("LmfMeasurement.StartMeasurement")).size(), 1);

        const auto regions = ProfileNamed(driver.m_pLmfTracker, QStringLiteral("Area Scan"))
                                 .template Query<LmfAreaScanProfile>()
                                 ->Regions();
        ASSERT_EQ(regions->Count(), 1);
        EXPECT_EQ(regions->Item(0)
                      ->Perimeters()
                      ->Item(0)
                      .template Query<LmfPerimeterPolygon>()
                      ->Points()
                      ->Count(),
                  4);
        // Twenty inches across as the host draws it, straight ahead, so the
        // region lies across the tracker's zero direction. Seen from where
        // the tracker stands it is turned a little and spans a little over
        // twenty inches of its height at the corners' distance: a line each
        // inch makes 21 lines, the first touching the lowest corner alone.
        EXPECT_EQ(ExpectStripesThenOneClosingCloud(messenger, from, sim, measuredFrom), 21);
        EXPECT_FALSE(driver.m_bAreaScanActive);
        EXPECT_TRUE(driver.m_pStripeCloud->stripes.empty());
    }

    // Every road by which a region scan's start is refused (the driver
    // refuses the shape, the controller a point of it or the scan's start,
    // for an area scan and a line scan) ends the measurement as failed,
    // with the refusal reported; the next scan then runs.
    void ExpectARefusedScanStartEndsTheMeasurement(TkrUserBox& box, Driver& driver, SimTracker& sim,
                                                   CloudMessenger& messenger) {
        constexpr double kMetresPerInch = 0.0254;
        // 5 m out in the direction (degrees), `up` metres above the tracker.
        const auto at = [](double direction, double up) {
            const double radians = direction * M_PI / 180.0;
            return Vector(std::cos(radians), std::sin(radians), 0.0) * (5.0 / kMetresPerInch) +
                   Vector(0.0, 0.0, up / kMetresPerInch);
        };
        const VectorArray ahead = [&] {
            VectorArray points;
            for (const double corner : {-5.0, 5.0})
                points.Add(at(corner, -0.5));
            for (const double corner : {5.0, -5.0})
                points.Add(at(corner, 0.5));
            return points;
        }();
        const VectorArray roundTheTracker = [&] {
            VectorArray points;
            for (const double corner : {0.0, 120.0, 240.0})
                points.Add(at(corner, corner == 120.0 ? 0.5 : -0.5));
            return points;
        }();
        enum class Refusal { Shape, Point, Start };
        const struct {
            const char* what;
            bool lineScan;
            Refusal refusal;
            const char* reported;
        } rows[] = {
            {"an area scan of a region round the tracker", false, Refusal::Shape,
             "winds round the tracker"},
            {"an area scan with a point refused", false, Refusal::Point, "Scan shape edge"},
            {"an area scan whose start is refused", false, Refusal::Start, "Scan shape edge"},
            {"a line scan with a point refused", true, Refusal::Point, "Scan shape edge"},
            {"a line scan whose start is refused", true, Refusal::Start, "Scan shape edge"},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            std::unique_ptr<MAcquisition> acquisition;
            if (row.lineScan) {
                auto line = std::make_unique<MLineScan>();
                line->scanPolyLines.ClearLinesAndAddLineFromVectorArray(ahead, Transform());
                acquisition = std::move(line);
            } else {
                auto area = std::make_unique<MAreaScan>();
                area->scanRegions.AddRegion().AddPerimeter().points =
                    row.refusal == Refusal::Shape ? roundTheTracker : ahead;
                acquisition = std::move(area);
            }
            if (row.refusal == Refusal::Point)
                sim.FailNext(QStringLiteral("LmfShapePoints.Add"), SimFailure::LmfException, E_FAIL,
                             sim::kShapeEdgeEitherWayRound);
            if (row.refusal == Refusal::Start)
                sim.FailNext(QStringLiteral("LmfMeasurement.StartMeasurement"),
                             SimFailure::LmfException, E_FAIL, sim::kShapeEdgeEitherWayRound);
            CloudProcessor processor;
            TkrProcessEndState endState;
            endState.ProcessEndCode = -1;
            sim.ClearLog();
            messenger.calls.clear();
            const qsizetype shown = boxes.Boxes().size();
            box.DoMeasurement(acquisition.get(), &processor, endState, 0);
            EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateFailed);
            EXPECT_EQ(
                SimCallsStartingWith(sim, QStringLiteral("LmfMeasurement.StartMeasurement")).size(),
                row.refusal == Refusal::Start ? 1 : 0);
            // Reported to the program (a report, the status or the error
            // line) or to the operator.
            QStringList reported = messenger.calls;
            for (qsizetype i = shown; i < boxes.Boxes().size(); ++i)
                reported.append(boxes.Boxes().at(i).text);
            EXPECT_TRUE(reported.join(QLatin1Char('\n')).contains(QLatin1String(row.reported)))
                << reported.join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(driver.m_bAreaScanActive);
        }
        ExpectAreaScanReachesHost(box, driver, sim, messenger);
    }

    // The one-button camera scan of one region the controller holds, on a
    // target of the family's camera-scan kind that the library knows: its
    // points reach the host as the area scan's do, and the driver keeps
    // nothing.
    static void ExpectCameraScanReachesHost(TkrUserBox& box, Driver& driver, SimTracker& sim,
                                            CloudMessenger& messenger, SimTargetKind kind) {
        sim.AddScanTarget(QStringLiteral("Cam A"), kind);
        sim.SetSelectedTarget(QStringLiteral("Cam A"));
        Reflector camera;
        camera.name = QStringLiteral("Cam A");
        driver.reflectors->AddReflector(camera);
        const auto points = ProfileNamed(driver.m_pLmfTracker, QStringLiteral("Area Scan"))
                                .template Query<LmfAreaScanProfile>()
                                ->Regions()
                                ->Add()
                                ->Perimeters()
                                ->Add()
                                ->Points();
        points->Add(0, 90, 5);
        points->Add(1, 90, 5);
        points->Add(1, 91, 5);
        lmf::DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
        const qsizetype from = messenger.deliveries.size();
        const quint64 measuredFrom = sim.State()->scanPointsDelivered;
        EXPECT_TRUE(box.MeasureCameraScan());
        ExpectStripesThenOneClosingCloud(messenger, from, sim, measuredFrom);
        EXPECT_TRUE(driver.m_pStripeCloud->stripes.empty());
    }

    UnitsGuard units;
    MessageBoxScript boxes;
};

} // namespace lmf::test
