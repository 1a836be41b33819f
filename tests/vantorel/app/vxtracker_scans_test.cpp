// Scans the host asks for, run end to end over loopback with the host
// emulator: a spatial-scan profile on the simulator, a line scan within a
// host perimeter on the path simulator's scripted region scan, and an area
// scan on the simulated ATS-L whose every point reaches the host, in
// stripe clouds or as measured points, also after a temporal scan and after
// the host's camera scan.
#include "hostrequesttestkit.h"
#include "kestrane/base/units.h"
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"
#include "kestrane/model/mareascan.h"
#include "kestrane/model/mlinescan.h"
#include "kestrane/model/mplaneops.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/process/multiptno.h"
#include "support/kestrane/pathsim.h"
#include "support/virtualclock.h"
#include "ulvo/hostlink/packet.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "vendor/lmf/simstate.h"
#include "vendor/lmf/simtracker.h"

#include <limits>

using namespace apptest;

namespace {

class HostScanTest : public HostRequestTest {
protected:
    HostScanTest() { MultiPtNO::ForgetLastSendTime(); }

    // The square area scan's profile of a cloud or of a point operation.
    static QString SquareProfile(bool clouds) {
        return clouds ? QStringLiteral("Square Cloud") : QStringLiteral("Square");
    }
    // How many points the host was sent.
    int PointsSent() const {
        int points = 0;
        for (const QJsonObject& packet : host->Sent(QStringLiteral("VXIPMeasurement")))
            points += int(packet.value(QStringLiteral("data")).toArray().size());
        return points;
    }
    // Pumps until `done`, the clock virtual and the host's heartbeat going on
    // meanwhile. The clock goes on from the real one, so the link's last
    // heartbeat is not in its future. The heartbeat crosses a socket in real
    // time: the clock runs at most ten times faster, so one on its way
    // arrives long before the program would miss it.
    bool PumpOnHostTime(const std::function<bool()>& done) {
        VirtualClock clock(1, Clock::GetTickCount());
        clock.LimitRate(10);
        clock.onTick = [this](quint32 now) {
            if (now % VXInstBase::kHeartbeatPeriodMs == 0)
                host->sim->SendHeartbeat();
        };
        return PumpUntil(done, 600.0);
    }
    // Sends the request and waits for its completion.
    QString RunRequest(const QString& line) {
        const int number = SendRequest(line);
        EXPECT_TRUE(PumpOnHostTime([&] { return !CompletionOf(number).isEmpty(); }));
        return CompletionOf(number);
    }
    // Sends a tool-bar packet, which completes nothing, and waits until its
    // handler says the interface is no longer busy.
    void RunUntilIdle(const QString& line) {
        const auto idle = [this] {
            int count = 0;
            for (const QJsonObject& busy : host->Sent(QStringLiteral("VXIPInterfaceBusy")))
                count += busy.value(QStringLiteral("busy")).toBool() ? 0 : 1;
            return count;
        };
        const int before = idle();
        SendRequest(line);
        EXPECT_TRUE(PumpOnHostTime([&] { return idle() > before; })) << line.toStdString();
    }
    void EnterToolbarMode() {
        QString error;
        EXPECT_TRUE(host->sim->Send(QStringLiteral("VXIPToolbarModeChanged leave=false"), &error))
            << error.toStdString();
        CatchUpWithProgram();
    }
};

TEST_F(HostScanTest, ASpatialScanProfileOnTheSimulatorReachesTheHostWithItsPoints) {
    RunProgram({}, [&](CVantorelDlg&) {
        auto spatial = std::make_unique<MSpatialScan>();
        spatial->samplesPerPt.SetValue(100); // "Points" of a spatial scan
        spatial->SetIncrement(0.001);
        spatial->stopTrigger.SetValue(MultiPtNO::kStopOnPoints);
        spatial->startTrigger.SetValue(0);
        spatial->delayBeforeMeas.SetValue(0.0);
        UseProfile(QStringLiteral("Spatial 100"), std::move(spatial),
                   std::make_unique<MSendPoints>());
        const QString completion = RunRequest(
            QStringLiteral("VXIPMPConfigureAndMeasure profileName=\"Spatial 100\" measure=true "
                           "wait=true"));
        EXPECT_EQ(completion, QStringLiteral("MeasurementDone 2"));
        EXPECT_EQ(PointsSent(), 100);
    });
}

TEST_F(HostScanTest, AShiftedOrProjectedScanWithoutItsPlaneIsReportedOnceAndFails) {
    struct Row {
        const char* what;
        std::function<std::unique_ptr<MOperation>()> operation;
    };
    const QList<Row> rows = {
        {"shifted", [] { return std::make_unique<MPlaneShiftPoints>(); }},
        {"projected", [] { return std::make_unique<MPlaneProjectionPoints>(); }},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            auto spatial = std::make_unique<MSpatialScan>();
            spatial->samplesPerPt.SetValue(50);
            spatial->SetIncrement(0.001);
            spatial->stopTrigger.SetValue(MultiPtNO::kStopOnPoints);
            spatial->startTrigger.SetValue(0);
            spatial->delayBeforeMeas.SetValue(0.0);
            const QString name = QStringLiteral("No Plane %1").arg(QLatin1String(row.what));
            UseProfile(name, std::move(spatial), row.operation());
            const qsizetype points = host->Sent(QStringLiteral("VXIPMeasurement")).size();
            const qsizetype reports = host->Sent(QStringLiteral("VXIPInstReportItem")).size();
            const QString completion = RunRequest(
                QStringLiteral("VXIPMPConfigureAndMeasure profileName=\"%1\" measure=true "
                               "wait=true")
                    .arg(name));
            EXPECT_EQ(completion, QStringLiteral("MeasurementDone 3"));
            // The host's measurements stay as they were: no packet without a point.
            EXPECT_EQ(host->Sent(QStringLiteral("VXIPMeasurement")).size(), points);
            const QList<QJsonObject> sent =
                host->Sent(QStringLiteral("VXIPInstReportItem")).mid(reports);
            ASSERT_EQ(sent.size(), 1);
            EXPECT_TRUE(sent[0]
                            .value(QStringLiteral("title"))
                            .toString()
                            .startsWith(QStringLiteral("Points Not Sent")));
        }
    });
}

TEST_F(HostScanTest, ALineScanWithinAHostPerimeterCompletesOnThePathSimulator) {
    RunProgram({}, [&](CVantorelDlg&) {
        TrackerWrapper& wrapper = *Box().GetTrackerWrapper();
        PathSim* sim = nullptr;
        ASSERT_TRUE(wrapper.ReplaceDriver(
            [&](TrackerLLCallBack* callback) {
                sim = new PathSim(callback);
                return sim;
            },
            wrapper.GetTrackerType()));
        sim->Lock();
        // The beam measures the surface where the scan's lines run.
        MakeActiveReflectorASurface(true);
        const double z = 100.0 * Units::InchesToLocal;
        sim->scriptedBatches = {{Vector(2.54, 0, z), Vector(2.54, 0.01, z), Vector(2.54, 0.02, z)},
                                {Vector(2.54, 0.03, z), Vector(2.54, 0.04, z)}};
        sim->commands.clear();
        RemoveProfilesOfTypes(QStringLiteral("Line Scan"), QStringLiteral("Send Points"));
        UseProfile(QStringLiteral("Line Template"), std::make_unique<MLineScan>(),
                   std::make_unique<MSendPoints>());
        const QString completion = RunRequest(QStringLiteral(
            "VXIPMPScanWithinPerimeter collection=\"C\" group=\"G\" parameterSet=\"mmP5LW2P\" "
            "closed=true boundary=[[100,0,100],[100,10,100],[110,10,100]]"));
        EXPECT_EQ(completion, QStringLiteral("MeasurementDone 2"));
        EXPECT_EQ(PointsSent(), 5);
        // The line through the closed boundary went to the scanner, which
        // scanned until it answered that it had ended.
        const QStringList names = sim->CommandNames();
        EXPECT_TRUE(names.contains(QStringLiteral("LoadCurrentScanLines")));
        EXPECT_TRUE(names.contains(QStringLiteral("MeasureLineScan")));
        EXPECT_EQ(sim->runningQueries, sim->scanRunningPolls + 1);
        // The template keeps its own lines.
        const MeasProfileWrapper& store = Store();
        EXPECT_EQ(store.profiles[store.FindProfile(QStringLiteral("Line Template"))]
                      ->GetAc()
                      ->scanPolyLines.GetPolyLinesCount(),
                  0);
    });
}

// A boundary with a point the tracker cannot be sent to (the tracker's
// origin, not finite, beyond reach) is refused before anything is asked of
// the tracker, with its own report; the same request with a finite
// boundary then scans.
TEST_F(HostScanTest, ABoundaryPointTheTrackerCannotReachRefusesTheScanWithoutMotion) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        Vector point;
        const char* refusal;
    } rows[] = {
        {"the origin", Vector(0, 0, 0), "the distance 0 in is closer than 1 mm."},
        {"NaN", Vector(nan, 10, 100), "the point (nan, 10, 100) is not finite."},
        {"inf", Vector(100, inf, 100), "the point (100, inf, 100) is not finite."},
        {"1e308", Vector(1e308, 10, 100), " in is beyond 100000 in."},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        TrackerWrapper& wrapper = *Box().GetTrackerWrapper();
        PathSim* sim = nullptr;
        ASSERT_TRUE(wrapper.ReplaceDriver(
            [&](TrackerLLCallBack* callback) {
                sim = new PathSim(callback);
                return sim;
            },
            wrapper.GetTrackerType()));
        sim->Lock();
        MakeActiveReflectorASurface(true);
        const double z = 100.0 * Units::InchesToLocal;
        RemoveProfilesOfTypes(QStringLiteral("Line Scan"), QStringLiteral("Send Points"));
        UseProfile(QStringLiteral("Line Template"), std::make_unique<MLineScan>(),
                   std::make_unique<MSendPoints>());
        const auto scan = [&](const Vector& second) {
            VXIPMPScanWithinPerimeter request;
            request.collection = QStringLiteral("C");
            request.group = QStringLiteral("G");
            request.parameterSet = QStringLiteral("mmP5LW2P");
            request.closed = true;
            request.boundary.Add(Vector(100, 0, 100));
            request.boundary.Add(second);
            request.boundary.Add(Vector(110, 10, 100));
            CatchUpWithProgram();
            const int number = 1000 + int(host->Sent(QStringLiteral("VXIPMeasurementDone")).size());
            SetRequestNumber(request, std::uint32_t(number));
            QString error;
            EXPECT_TRUE(host->sim->Send(request, &error)) << error.toStdString();
            EXPECT_TRUE(PumpOnHostTime([&] { return !CompletionOf(number).isEmpty(); }));
            return CompletionOf(number);
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            sim->commands.clear();
            const qsizetype reports = host->Sent(QStringLiteral("VXIPInstReportItem")).size();
            EXPECT_EQ(scan(row.point), QStringLiteral("MeasurementDone 3"));
            EXPECT_EQ(host->Sent(QStringLiteral("VXIPInstReportItem")).size(), reports + 1);
            const QStringList report = LastReport();
            ASSERT_EQ(report.size(), 1);
            EXPECT_TRUE(report[0].startsWith(QStringLiteral("Boundary point 2 refused: the ")))
                << report[0].toStdString();
            EXPECT_TRUE(report[0].endsWith(QLatin1String(row.refusal))) << report[0].toStdString();
            // Nothing was asked of the tracker: no lines loaded, no scan, no move.
            EXPECT_EQ(sim->CommandNames(), QStringList());
        }
        // The next boundary, finite, is scanned.
        sim->scriptedBatches = {{Vector(2.54, 0, z), Vector(2.54, 0.01, z), Vector(2.54, 0.02, z)},
                                {Vector(2.54, 0.03, z), Vector(2.54, 0.04, z)}};
        sim->commands.clear();
        EXPECT_EQ(scan(Vector(100, 10, 100)), QStringLiteral("MeasurementDone 2"));
        EXPECT_EQ(PointsSent(), 5);
        EXPECT_TRUE(sim->CommandNames().contains(QStringLiteral("MeasureLineScan")));
    });
}

// What reached the host from one packet on: the points of its measurement
// packets and of its stripe clouds.
struct ScanAtHost {
    quint64 measuredPoints = 0;
    quint64 stripePoints = 0;
    int stripes = 0;          // stripes with points
    int unposedStripes = 0;   // of them, those with no sensor pose
    QSet<QString> cloudNames; // "collection/group" of the stripe clouds
};

bool IsIdentityTransform(const QJsonArray& numbers) {
    for (int i = 0; i < 16; ++i)
        if (numbers.at(i).toDouble() != (i % 5 == 0 ? 1.0 : 0.0))
            return false;
    return true;
}

ScanAtHost ScanSince(const Host& host, qsizetype from) {
    ScanAtHost scan;
    for (qsizetype i = from; i < host.received.size(); ++i) {
        const QString name = host.received[i].value(QStringLiteral("class")).toString();
        const QJsonObject fields = host.received[i].value(QStringLiteral("fields")).toObject();
        if (name == QStringLiteral("VXIPMeasurement"))
            scan.measuredPoints += quint64(fields.value(QStringLiteral("data")).toArray().size());
        if (name != QStringLiteral("VXIPScanStripeCloudE57"))
            continue;
        scan.cloudNames << fields.value(QStringLiteral("collection")).toString() +
                               QLatin1Char('/') + fields.value(QStringLiteral("group")).toString();
        for (const QJsonValue value : fields.value(QStringLiteral("stripes")).toArray()) {
            const QJsonObject stripe = value.toObject();
            const qsizetype points = stripe.value(QStringLiteral("points")).toArray().size();
            if (points == 0)
                continue;
            scan.stripePoints += quint64(points);
            ++scan.stripes;
            if (IsIdentityTransform(stripe.value(QStringLiteral("sensorPose")).toArray()))
                ++scan.unposedStripes;
        }
    }
    return scan;
}

// What ran in the session before the area scans.
enum class ScanBefore { Nothing, TemporalScan, CameraScan };

class HostAtslScanTest : public HostScanTest, public ::testing::WithParamInterface<ScanBefore> {};

} // namespace

// Every point the simulated ATS-L measures reaches the host: an area scan
// of a cloud operation in posed stripe clouds under one group, one of a
// point operation in measurement packets, and the host's camera scan in
// posed stripe clouds; nothing stays in the driver.
TEST_P(HostAtslScanTest, AnAreaScanReachesTheHostAsEveryPointTheTrackerMeasured) {
    const ScanBefore before = GetParam();
    int code = -1;
    for (int candidate = 0; candidate < 1000 && code < 0; ++candidate)
        if (DecodeSignOnCode(candidate).trackerType == kTypeATSL)
            code = candidate;
    ASSERT_GE(code, 0);
    lmf::SimTracker::ResetAll();
    const auto tracker = lmf::SimTracker::Find(QStringLiteral("ats800simulator"));
    ASSERT_TRUE(tracker);
    tracker->SetDuration(QStringLiteral("AreaScanRegion"), 1000);
    tracker->PlaceTarget(0.0, 90.0, 5.0);
    RunProgram({.hostCode = code}, [&](CVantorelDlg&) {
        auto* driver = dynamic_cast<RuvavLMFATSLLowLevel*>(Box().GetTrackerWrapper()->GetDriver());
        ASSERT_TRUE(driver);
        // One square region 20 inches across, 5 m ahead, for a cloud and
        // for a point operation.
        for (const bool clouds : {true, false}) {
            constexpr double kMetresPerInch = 0.0254;
            auto area = std::make_unique<MAreaScan>();
            ScanPerimeter& perimeter = area->scanRegions.AddRegion().AddPerimeter();
            for (const double y : {-10.0, 10.0})
                for (const double z : {-10.0, 10.0})
                    perimeter.points.Add(Vector(5.0 / kMetresPerInch, y, y < 0 ? z : -z));
            std::unique_ptr<MOperation> operation;
            if (clouds)
                operation = std::make_unique<MSendCloudPts>();
            else
                operation = std::make_unique<MSendPoints>();
            UseProfile(SquareProfile(clouds), std::move(area), std::move(operation));
        }

        if (before == ScanBefore::TemporalScan) {
            auto temporal = std::make_unique<MTemporalScan>();
            temporal->sampleRate.SetValue(10.0);
            temporal->stopTrigger.SetValue(0);
            temporal->points.SetValue(3);
            temporal->pauseAtBeamBreak.SetValue(0);
            UseProfile(QStringLiteral("Three"), std::move(temporal),
                       std::make_unique<MSendPoints>());
            EXPECT_EQ(RunRequest(QStringLiteral("VXIPMPConfigureAndMeasure "
                                                "profileName=\"Three\" measure=true wait=true")),
                      QStringLiteral("MeasurementDone 2"));
            CatchUpWithProgram();
            EXPECT_EQ(PointsSent(), 3);
        }
        if (before == ScanBefore::CameraScan) {
            // The square goes to the controller, whose camera-scan
            // target is selected; the host's camera scan scans it.
            tracker->AddScanTarget(QStringLiteral("Cam A"), lmf::SimTargetKind::CameraScan);
            tracker->SetSelectedTarget(QStringLiteral("Cam A"));
            EnterToolbarMode();
            RunUntilIdle(QStringLiteral("VXIPOVCScan profileName=\"%1\" loadOnly=true")
                             .arg(SquareProfile(true)));
            const qsizetype from = host->received.size();
            const quint64 measuredBefore = tracker->State()->scanPointsDelivered;
            RunUntilIdle(QStringLiteral("VXIPOVCScan profileName=\"OVC Scan\""));
            CatchUpWithProgram();
            const quint64 measured = tracker->State()->scanPointsDelivered - measuredBefore;
            EXPECT_GT(measured, 0u);
            const ScanAtHost scan = ScanSince(*host, from);
            EXPECT_EQ(scan.stripePoints, measured);
            EXPECT_EQ(scan.unposedStripes, 0);
            EXPECT_EQ(scan.measuredPoints, 0u);
            EXPECT_TRUE(driver->m_pStripeCloud->stripes.empty());
        }

        for (const bool clouds : {true, false}) {
            SCOPED_TRACE(clouds ? "stripe clouds" : "points");
            const qsizetype from = host->received.size();
            const quint64 measuredBefore = tracker->State()->scanPointsDelivered;
            const QString completion = RunRequest(
                QStringLiteral("VXIPMPConfigureAndMeasure collection=\"Part A\" "
                               "group=\"Square\" profileName=\"%1\" measure=true wait=true")
                    .arg(SquareProfile(clouds)));
            EXPECT_EQ(completion, QStringLiteral("MeasurementDone 2"));
            const quint64 measured = tracker->State()->scanPointsDelivered - measuredBefore;
            EXPECT_GT(measured, 0u);
            // Everything the program sent is at the host before it is counted.
            CatchUpWithProgram();
            const ScanAtHost scan = ScanSince(*host, from);
            if (clouds) {
                EXPECT_EQ(scan.stripePoints, measured);
                // A grid line may go out in parts while the scan runs.
                EXPECT_GE(scan.stripes, 20);
                EXPECT_EQ(scan.unposedStripes, 0);
                EXPECT_EQ(scan.cloudNames, QSet<QString>{QStringLiteral("Part A/Square")});
                EXPECT_EQ(scan.measuredPoints, 0u);
            } else {
                EXPECT_EQ(scan.measuredPoints, measured);
                EXPECT_EQ(scan.stripePoints, 0u);
            }
            EXPECT_TRUE(driver->m_pStripeCloud->stripes.empty());
        }
    });
    lmf::SimTracker::ResetAll();
}

INSTANTIATE_TEST_SUITE_P(Sessions, HostAtslScanTest,
                         ::testing::Values(ScanBefore::Nothing, ScanBefore::TemporalScan,
                                           ScanBefore::CameraScan),
                         [](const ::testing::TestParamInfo<ScanBefore>& info) {
                             switch (info.param) {
                             case ScanBefore::Nothing:
                                 return std::string("Fresh");
                             case ScanBefore::TemporalScan:
                                 return std::string("AfterATemporalScan");
                             case ScanBefore::CameraScan:
                                 return std::string("AfterACameraScan");
                             }
                             return std::string();
                         });
