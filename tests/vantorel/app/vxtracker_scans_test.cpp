// Scans the host asks for, run end to end over loopback with the host
// emulator: a spatial-scan profile on the simulator, a line scan within a
// host perimeter on the path simulator's scripted region scan, and an area
// scan on the simulated ATS-L whose every point reaches the host.
#include "hostrequesttestkit.h"
#include "kestrane/base/units.h"
#include "kestrane/model/mareascan.h"
#include "kestrane/model/mlinescan.h"
#include "kestrane/model/mplaneops.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/process/multiptno.h"
#include "support/kestrane/pathsim.h"
#include "support/virtualclock.h"
#include "vendor/lmf/simstate.h"
#include "vendor/lmf/simtracker.h"

using namespace apptest;

namespace {

class HostScanTest : public HostRequestTest {
protected:
    HostScanTest() { MultiPtNO::ForgetLastSendTime(); }

    // A profile of the acquisition and operation, made current.
    static void AddCurrentProfile(const QString& name, std::unique_ptr<MAcquisition> acquisition,
                                  std::unique_ptr<MOperation> operation) {
        AddProfile(name, std::move(acquisition), std::move(operation));
        QString reply;
        EXPECT_TRUE(Tracker().SetMeasProfileByName(name, reply)) << reply.toStdString();
    }
    // How many points the host was sent.
    int PointsSent() const {
        int points = 0;
        for (const QJsonObject& packet : host->Sent(QStringLiteral("VXIPMeasurement")))
            points += int(packet.value(QStringLiteral("data")).toArray().size());
        return points;
    }
    // Sends the request and waits for its completion, the clock virtual
    // and the host's heartbeat going on meanwhile. The clock goes on from
    // the real one, so the link's last heartbeat is not in its future.
    QString RunRequest(const QString& line) {
        VirtualClock clock(1, Clock::GetTickCount());
        clock.onTick = [this](quint32 now) {
            if (now % VXInstBase::kHeartbeatPeriodMs == 0)
                host->sim->SendHeartbeat();
        };
        const int number = SendRequest(line);
        EXPECT_TRUE(PumpUntil([&] { return !CompletionOf(number).isEmpty(); }, 600.0));
        return CompletionOf(number);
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
        AddCurrentProfile(QStringLiteral("Spatial 100"), std::move(spatial),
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
            AddCurrentProfile(name, std::move(spatial), row.operation());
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
        AddCurrentProfile(QStringLiteral("Line Template"), std::make_unique<MLineScan>(),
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

} // namespace

TEST_F(HostScanTest, AnAtslAreaScanReachesTheHostAsEveryPointTheTrackerMeasured) {
    int code = -1;
    for (int candidate = 0; candidate < 1000 && code < 0; ++candidate)
        if (DecodeSignOnCode(candidate).trackerType == kTypeATSL)
            code = candidate;
    ASSERT_GE(code, 0);
    // On a fresh program, and after a temporal scan of three points.
    for (const bool afterTemporal : {false, true}) {
        SCOPED_TRACE(afterTemporal ? "after a temporal scan" : "fresh");
        lmf::SimTracker::ResetAll();
        const auto tracker = lmf::SimTracker::Find(QStringLiteral("ats800simulator"));
        ASSERT_TRUE(tracker);
        tracker->SetDuration(QStringLiteral("AreaScanRegion"), 1000);
        tracker->PlaceTarget(0.0, 90.0, 5.0);
        RunProgram({.hostCode = code}, [&](CVantorelDlg&) {
            if (afterTemporal) {
                auto temporal = std::make_unique<MTemporalScan>();
                temporal->sampleRate.SetValue(10.0);
                temporal->stopTrigger.SetValue(0);
                temporal->points.SetValue(3);
                temporal->pauseAtBeamBreak.SetValue(0);
                AddCurrentProfile(QStringLiteral("Three"), std::move(temporal),
                                  std::make_unique<MSendPoints>());
                EXPECT_EQ(
                    RunRequest(QStringLiteral("VXIPMPConfigureAndMeasure "
                                              "profileName=\"Three\" measure=true wait=true")),
                    QStringLiteral("MeasurementDone 2"));
                CatchUpWithProgram();
                EXPECT_EQ(PointsSent(), 3);
            }
            // One square region 20 inches across, 5 m ahead.
            constexpr double kMetresPerInch = 0.0254;
            auto area = std::make_unique<MAreaScan>();
            ScanPerimeter& perimeter = area->scanRegions.AddRegion().AddPerimeter();
            for (const double y : {-10.0, 10.0})
                for (const double z : {-10.0, 10.0})
                    perimeter.points.Add(Vector(5.0 / kMetresPerInch, y, y < 0 ? z : -z));
            AddCurrentProfile(QStringLiteral("Square"), std::move(area),
                              std::make_unique<MSendPoints>());
            const int sentBefore = PointsSent();
            const quint64 measuredBefore = tracker->State()->scanPointsDelivered;
            const QString completion = RunRequest(QStringLiteral(
                "VXIPMPConfigureAndMeasure profileName=\"Square\" measure=true wait=true"));
            EXPECT_EQ(completion, QStringLiteral("MeasurementDone 2"));
            const quint64 measured = tracker->State()->scanPointsDelivered - measuredBefore;
            EXPECT_GT(measured, 0u);
            // Everything the program sent is at the host before it is counted.
            CatchUpWithProgram();
            EXPECT_EQ(quint64(PointsSent() - sentBefore), measured)
                << host->Classes().join(QLatin1Char(' ')).toStdString();
        });
    }
    lmf::SimTracker::ResetAll();
}
