// What every LMF family reads of its tracker the same way, through the
// tracker service on the family's simulated tracker: the system
// information, the battery, and the tracker's log file.
#include "kestrane/core/tkrsysteminfo.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "support/lmf/facadefixture.h"
#include "support/lmf/lmffamilies.h"

using namespace lmf;

namespace {

// The tracker's text each family shows as its model.
const char* ModelShown(const test::LmfFamily& family) {
    const QString name = QString::fromLatin1(family.name);
    return name.startsWith(QStringLiteral("ATS")) ? "Name N" : "Product P";
}

// The family's own log-file operation.
void GenerateFamilyLogFile(TrackerLowLevel& driver) {
    if (auto* at500 = dynamic_cast<RuvavLMFAT500LowLevel*>(&driver))
        at500->GenerateLogFile();
    else if (auto* at9x0 = dynamic_cast<RuvavLMFLowLevel*>(&driver))
        at9x0->GenerateLogFile();
    else if (auto* ats = dynamic_cast<LmfAtsDriverBase*>(&driver))
        ats->GenerateLogFile();
    else
        ADD_FAILURE() << "no LMF driver";
}

using LmfStatusBodiesTest = test::LmfFacadeFixture<TrackerLowLevel>;

} // namespace

TEST_F(LmfStatusBodiesTest, EveryFamilyReportsItsTrackerBatteryAndLogFileAlike) {
    const QString logFile = QStringLiteral("/no/such/folder/tracker.lmflog");
    for (const test::LmfFamily& family : test::kLmfFamilies) {
        SCOPED_TRACE(family.name);
        SimTracker::ResetAll();
        const auto sim = SimTracker::Find(QString::fromLatin1(family.simulator));
        ASSERT_TRUE(sim);
        sim->SetIdentity(QStringLiteral("Name N"), QStringLiteral("S-4711"),
                         QStringLiteral("Product P"));
        sim->SetFirmware(QStringLiteral("1.2.3.4"), QStringLiteral("1.2"), true);
        sim->SetLogFilePath(logFile);
        auto* messenger = new RecordingMessenger;
        TkrUserBox box(messenger);
        TrackerLowLevel* placed = test::PlaceLmfFamily(box, family);
        ASSERT_TRUE(placed);
        TrackerLowLevel& driver = *placed;

        // Before the start nothing is asked of the tracker.
        QStringList lines;
        EXPECT_FALSE(box.GetSysInfo(lines));
        int level = -1, state = -1;
        EXPECT_FALSE(driver.FetchControllerData(level, state));
        EXPECT_EQ(level, -1);
        GenerateFamilyLogFile(driver);
        EXPECT_FALSE(sim->Log().contains(QStringLiteral("LmfTracker.GenerateLogFile")));

        MessageBoxScript boxes;
        ASSERT_TRUE(box.StartTracker());
        lmf::DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();

        ASSERT_TRUE(box.GetSysInfo(lines));
        const QStringList identity = lines.mid(0, 4);
        EXPECT_EQ(identity, (QStringList{QStringLiteral("Tracker Model: ") +
                                             QLatin1String(ModelShown(family)),
                                         QStringLiteral("Tracker Serial: S-4711"),
                                         QStringLiteral("LMF DLL Version: ") + LayerVersion(),
                                         QStringLiteral("Tracker Firmware: 1.2.3.4")}));
        const TkrSystemInfo& info = driver.GetTkrSystemInfo();
        EXPECT_TRUE(info.admCapable);
        EXPECT_FALSE(info.ifmCapable);
        EXPECT_EQ(driver.systemInfo.serial, QStringLiteral("S-4711"));

        // The level is cut towards zero; the power source's state as it is.
        sim->SetBattery(55.7);
        sim->SetSupplyKind(1);
        lmf::DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(driver.FetchControllerData(level, state));
        EXPECT_EQ(level, 55);
        EXPECT_EQ(state, 1);

        // A log file in a folder that is not here: the host learns where it is.
        messenger->calls.clear();
        sim->ClearLog();
        GenerateFamilyLogFile(driver);
        EXPECT_EQ(sim->Log().count(QStringLiteral("LmfTracker.GenerateLogFile")), 1);
        const auto reports = messenger->CallsOf(QStringLiteral("OnReportDataAvailable"));
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].contains(QStringLiteral("Tracker log file: ") + logFile))
            << reports[0].toStdString();
        EXPECT_TRUE(box.TerminateTracker());
    }
}
