// The program in-process on the simulated AT960/930, signed on by the host
// emulator: the operator selects the line scanner's tip on the tracker, the
// driver hands the tracker to the scanner service the program started, and
// the scanner's points reach the host as a stripe cloud, thinned as set.
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "mainwindowtestkit.h"
#include "support/pumpuntil.h"
#include "vendor/lmf/simtracker.h"
#include "vendor/rds/rdsservice.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace apptest;

namespace {

constexpr int kAt9x0HostCode = 154;
const QString kScanner = QStringLiteral("LAS 20 7788");
const QString kStripeCloud = QStringLiteral("VXIPScanStripeCloud");

class ScannerLinkProgramTest : public MainWindowTest {
protected:
    ScannerLinkProgramTest() { lmf::SimTracker::ResetAll(); }
    ~ScannerLinkProgramTest() override { lmf::SimTracker::ResetAll(); }
};

} // namespace

TEST_F(ScannerLinkProgramTest, TheScannersTipHandsTheTrackerToTheScannerWhosePointsReachTheHost) {
    // The scanner stands selected on the tracker before the program starts.
    const auto sim = lmf::SimTracker::Find(QStringLiteral("AT960Simulator"));
    sim->AddProbe(kScanner, {{QStringLiteral("Tip 1"), 1}}, 1);
    sim->SetSelectedTarget(kScanner);
    ASSERT_FALSE(Ruvav::Rds::Sim::Service::Current());

    RunProgram({.hostCode = kAt9x0HostCode}, [&](CVantorelDlg&) {
        auto* driver = dynamic_cast<RuvavLMFLowLevel*>(Box().GetTrackerWrapper()->GetDriver());
        ASSERT_NE(driver, nullptr);
        const auto service = Ruvav::Rds::Sim::Service::Current();
        ASSERT_TRUE(service) << "the program runs the simulated scanner service";

        // The operator selects the scanner's tip on the tracker.
        const auto probe = sim->Tracker()->Targets()->FindByName(kScanner).Query<lmf::LmfProbe>();
        ASSERT_TRUE(probe);
        probe->Tips()->Item(0)->Select();
        ASSERT_TRUE(PumpUntil([&] { return driver->IsScannerActive(); }));

        // The scanner scans a row of 25 points, 100 mm apart, 2 m ahead; the
        // default thinning keeps every tenth.
        service->ReportStatusPose({.flags = Ruvav::Rds::Api::kPoseScanStartA});
        std::vector<std::array<double, 3>> row;
        for (int i = 0; i < 25; ++i)
            row.push_back({100.0 * i, 2000.0, 50.0});
        service->ReportPointChunk(int(row.size()), Ruvav::Rds::Sim::Service::PointRecords(row));
        ASSERT_TRUE(PumpUntil([&] { return !host->Sent(kStripeCloud).isEmpty(); }))
            << host->Classes().join(QLatin1Char(' ')).toStdString();
        QList<std::array<double, 3>> received;
        for (const QJsonObject& cloud : host->Sent(kStripeCloud))
            for (const QJsonValue& stripe : cloud.value(QStringLiteral("stripes")).toArray())
                for (const QJsonValue& point : stripe.toObject().value("points").toArray())
                    received.append({point[QStringLiteral("x")].toDouble(),
                                     point[QStringLiteral("y")].toDouble(),
                                     point[QStringLiteral("z")].toDouble()});
        // In the host's inches, the row across its view.
        const double inch = 25.4;
        ASSERT_EQ(received.size(), 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(received[i][0], 2000.0 / inch, 1e-9);
            EXPECT_NEAR(received[i][1], -1000.0 * i / inch, 1e-9);
            EXPECT_NEAR(received[i][2], 50.0 / inch, 1e-9);
        }
    });
    EXPECT_FALSE(Ruvav::Rds::Sim::Service::Current()) << "it ends with the program";
}
