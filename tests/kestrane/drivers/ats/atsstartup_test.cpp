// The ATS's own part of the start-up and of its end on the simulated
// ATS600: the trackers it refuses, the quick release, the selected target
// and the measurement state read at the start, the failures of shutting
// down and sleeping, and the marks the scan lists' "Changed" events leave.
#include "kestrane/drivers/lmfats/lmfatsstartfixture.h"
#include "vendor/lmf/simmeasurement.h"

using namespace lmf;

class AtsStartTest : public LmfAtsStartTest {
public:
    RuvavLMFATSLowLevel& Ats() { return dynamic_cast<RuvavLMFATSLowLevel&>(*driver); }
    // After the reflectors are reloaded (whose selection reaches the driver by
    // its own event), the start reads the selected target to hand it on.
    bool SelectedTargetHandedOn() const {
        const QStringList log = sim->Log();
        const qsizetype reloaded = log.lastIndexOf(QStringLiteral("LmfReflector.Select"));
        return reloaded >= 0 &&
               log.indexOf(QStringLiteral("LmfTargets.Selected"), reloaded) > reloaded;
    }
};

// ---- Refused trackers ---------------------------------------------------------------------

TEST_P(AtsStartTest, AnAt40xOrATrackerWithoutTheAts600ViewEndsTheProgram) {
    struct Case {
        const char* name;
        SimModel model;
        QString trackerName;
        QString message; // empty: the start goes on
    };
    const Case cases[] = {
        {"AT403", SimModel::Ats600, QStringLiteral("AT403"),
         QStringLiteral("AT403 found at ip 10.0.0.5")},
        {"no ATS600 view", SimModel::AT9x0, QStringLiteral("AT960 Simulator"),
         QStringLiteral("Expecting ATS600, connected to tracker AT960 Simulator at ipaddress "
                        "10.0.0.5")},
        {"ATS600", SimModel::Ats600, QStringLiteral("ATS600"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        const auto tracker = SimTracker::Register(QStringLiteral("10.0.0.5"), c.model);
        tracker->SetIdentity(c.trackerName, QStringLiteral("S-1"), QStringLiteral("P"));
        driver->StartParams().connectToTracker = true;
        ASSERT_TRUE(driver->SetTrackerIP(QStringLiteral("10.0.0.5")));
        MessageBoxScript boxes;
        const quint32 start = Now();
        EXPECT_EQ(driver->StartTracker(), c.message.isEmpty());
        EXPECT_EQ(QuitMessagePosted(), !c.message.isEmpty());
        EXPECT_EQ(driver->trackerName, c.trackerName);
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        if (c.message.isEmpty())
            continue;
        EXPECT_EQ(Lines("OnReportDataAvailable"),
                  QStringList{QStringLiteral("Connection Failed|") + c.message});
        EXPECT_EQ(Lines("SetPromptText").last(), QStringLiteral("Connection Failed"));
        EXPECT_EQ(Lines("SetStatusText").last(), c.message);
        EXPECT_EQ(Lines("SetBufferText"), QStringList{QStringLiteral("App will close.")});
        EXPECT_GE(Now() - start, 3500u);
        EXPECT_FALSE(driver->m_bSinksAdvised) << "given up before the connections";
        EXPECT_TRUE(driver->m_pLmfTracker) << "the refused tracker is kept";
    }
}

TEST_P(AtsStartTest, AnOpenQuickReleaseIsPointedOutAndTheStartGoesOn) {
    sim->SetQuickReleaseClosed(false);
    callback.userInteractionMode = 2;
    MessageBoxScript boxes;
    EXPECT_TRUE(StartOnSimulator());
    ASSERT_EQ(boxes.Boxes().size(), 1) << "shown whatever the interaction mode";
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Quick Release"));
    EXPECT_EQ(
        boxes.Boxes()[0].text,
        QStringLiteral("Tracker mount Quick Release is Open!\nPlease close it, and press OK."));
    EXPECT_EQ(boxes.Boxes()[0].icon, UINT(MB_ICONEXCLAMATION));
}

// ---- The state read at the start ------------------------------------------------------------

TEST_P(AtsStartTest, TheSelectedTargetIsHandedOnOnlyWhileTheStatusReadsReady) {
    struct Case {
        short status;
        bool measuring, scanning;
        bool validDistance, closingCloud, stopsMeasurement;
    };
    const Case cases[] = {
        {0, false, false, true, false, false},  {0, false, true, true, true, false},
        {1, false, false, false, false, false}, {2, true, true, false, false, true},
        {3, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("status %1 measuring %2 scanning %3")
                         .arg(c.status)
                         .arg(c.measuring)
                         .arg(c.scanning)
                         .toStdString());
        Fresh();
        Objects().measurement->status->value = c.status;
        // What an earlier connection left running.
        driver->m_bMeasuring = c.measuring;
        driver->m_bAreaScanActive = c.scanning;
        sim->ClearLog();
        AppLog::TakeRecentLines();
        ASSERT_TRUE(StartOnSimulator());
        EXPECT_EQ(SelectedTargetHandedOn(), c.status == 0);
        EXPECT_EQ(driver->m_status.validDistance, c.validDistance);
        EXPECT_EQ(driver->m_bMeasuring, c.status == 1);
        EXPECT_EQ(driver->m_bAreaScanActive, c.status == 1 && c.scanning);
        EXPECT_EQ(callback.Count("OnScannerMeasurementForVX"), c.closingCloud ? 1 : 0);
        EXPECT_EQ(sim->Log().contains(QStringLiteral("LmfMeasurement.StopMeasurement")),
                  c.stopsMeasurement);
    }
}

// ---- Shutting down and sleeping ---------------------------------------------------------------

TEST_P(AtsStartTest, FailedShutdownsAndSleepsReportPerKindAndALaterLossIsReported) {
    struct Case {
        const char* name;
        const char* member;
        SimFailure failure;
        QStringList reports; // report lines, joined per call
        QString prompt;      // the last prompt text, empty for none
    };
    const Case cases[] = {
        {"shut down, LMF exception", "LmfTracker.ShutDown", SimFailure::LmfException, {}, {}},
        {"shut down, COM error", "LmfTracker.ShutDown", SimFailure::ComError, {}, {}},
        {"sleep, LMF exception", "LmfTracker.SleepUntil", SimFailure::LmfException, {}, {}},
        {"sleep, COM error", "LmfTracker.SleepUntil", SimFailure::ComError, {}, {}},
        {"sleep, other",
         "LmfTracker.SleepUntil",
         SimFailure::Other,
         {QStringLiteral("GoToSleep Failed|Exception when calling GoToSleep")},
         QStringLiteral("GoToSleep Failed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ASSERT_TRUE(StartOnSimulator());
        callback.calls.clear();
        sim->FailNext(QString::fromLatin1(c.member), c.failure, E_FAIL, 200004);
        MessageBoxScript boxes;
        const bool sleep = QString::fromLatin1(c.member).endsWith(QStringLiteral("SleepUntil"));
        EXPECT_FALSE(sleep ? driver->TrackerSleep(QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5)))
                           : driver->ShutDownTracker());
        EXPECT_FALSE(driver->m_bShuttingDown) << "the flag falls after a failure";
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        const QStringList reports = Lines("OnReportDataAvailable");
        if (c.failure == SimFailure::LmfException || c.failure == SimFailure::ComError) {
            ASSERT_EQ(reports.size(), 1);
            EXPECT_EQ(reports[0].count(QLatin1Char('|')), 2) << "three texts";
        } else {
            EXPECT_EQ(reports, c.reports);
        }
        if (!c.prompt.isEmpty()) {
            EXPECT_EQ(Lines("SetPromptText").last(), c.prompt);
            EXPECT_EQ(Lines("SetStatusText").last(),
                      QStringLiteral("Exception when calling GoToSleep"));
        }
        EXPECT_EQ(Lines("SetPromptText").isEmpty(), c.failure == SimFailure::LmfException);
        // The tracker's going away later is a lost connection.
        callback.calls.clear();
        RaiseTracker(LmfTrackerEvents::Disconnected, {TrackerArg(), sim::NoObj()});
        EXPECT_FALSE(driver->m_status.started);
        EXPECT_TRUE(QuitMessagePosted());
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Tracker Connection Lost"));
        ResetQuitMessage();
    }
    // Without a tracker, or while the LAS switch runs, nothing is asked.
    Fresh();
    EXPECT_FALSE(driver->ShutDownTracker());
    EXPECT_FALSE(driver->TrackerSleep(QDateTime::currentDateTime()));
    ASSERT_TRUE(StartOnSimulator());
    LmfAtsDriverBase::s_bSwitchingLmfLas = true;
    sim->ClearLog();
    EXPECT_FALSE(driver->ShutDownTracker());
    EXPECT_FALSE(driver->TrackerSleep(QDateTime::currentDateTime()));
    EXPECT_TRUE(sim->Log().isEmpty());
}

// ---- The scan lists' marks ----------------------------------------------------------------------

TEST_P(AtsStartTest, TheScanListsChangedEventsMarkTheirKindForTheDialogsClosing) {
    ASSERT_TRUE(StartOnSimulator());
    const LmfAtsDriverBase::ProfileKinds kinds = driver->FindProfileKinds();
    ASSERT_TRUE(kinds.areaScan && kinds.lineScan);
    EXPECT_FALSE(driver->m_bRegionsSentToDialog || driver->m_bLinesSentToDialog);
    const LmfPtr<LmfUnknown> regions = kinds.areaScan->Regions();
    sim->RaiseEvent(regions, LmfScanRegionsEvents::kIid, LmfScanRegionsEvents::Changed,
                    {sim::Obj(regions.shared()), sim::NoObj()});
    Deliver();
    EXPECT_TRUE(driver->m_bRegionsSentToDialog);
    EXPECT_FALSE(driver->m_bLinesSentToDialog);
    const LmfPtr<LmfUnknown> lines = kinds.lineScan->Lines();
    sim->RaiseEvent(lines, LmfScanLinesEvents::kIid, LmfScanLinesEvents::Changed,
                    {sim::Obj(lines.shared()), sim::NoObj()});
    Deliver();
    EXPECT_TRUE(driver->m_bLinesSentToDialog);
}

INSTANTIATE_TEST_SUITE_P(Ats, AtsStartTest, ::testing::Values(kLmfAtsDriverRows[1]), LmfAtsRowName);
