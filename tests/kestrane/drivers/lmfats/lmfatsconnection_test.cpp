// The ends of the connection the ATS-L and ATS share: undoing the
// connections, terminating, shutting down, stopping and initialising, the
// Tracker Pilot checks, and the discovery of trackers and its lookup.
#include "framework/settings.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/core/alarms.h"
#include "kestrane/drivers/ats/tkropchecksdlg_ruvav_lmf_ats.h"
#include "lmfatsstartfixture.h"
#include "vendor/lmf/simmeasurement.h"
#include "vendor/lmf/simscheduler.h"

#include <QSettings>

using namespace lmf;

namespace {

// The pilot test removes this key before it starts and again at its end, so its first part finds
// no stored path and nothing stays behind.
const QString kPilotKey = QStringLiteral("SOFTWARE\\TrackerPilotATS6xx");

// How many sinks listen to the object's interface now.
int Listeners(const std::shared_ptr<LmfUnknown>& object, const IID& iid) {
    // The cast yields null both for an empty pointer and for an object without connection points.
    // The answer is then -1 rather than 0, so a test expecting no listeners fails instead of
    // passing on the wrong object.
    const auto* points = dynamic_cast<const ConnectionPointContainer*>(object.get());
    return points ? points->ConnectionCount(iid) : -1;
}

} // namespace

// ---- Undoing the connections ------------------------------------------------------------------

namespace {

// The rows a disconnect undoes first: the target collection, then the
// tracker events where the scanner never takes the tracker over.
QList<int> FirstUndoneRows(const LmfAtsDriverBase& driver) {
    // Callers append the remaining rows in ascending order. With a shared tracker row 1 is missing
    // from the whole list, which makes 19 undone rows instead of 20.
    return driver.Traits().sharesTrackerWithScanner ? QList<int>{9} : QList<int>{9, 1};
}

} // namespace

// Compares the interface ids in the simulator's log with the expected row order, then checks what
// is left: the driver's own records, its tracker pointer and the listeners on the tracker object.
TEST_P(LmfAtsStartTest, DisconnectUndoesTheRowsInItsOrderAndKeepsTheTrackerEventsIfShared) {
    ASSERT_TRUE(StartOnSimulator());
    // The start fills the log as well; emptying it leaves just the calls of the disconnect to
    // compare.
    sim->ClearLog();
    EXPECT_TRUE(driver->DisconnectTracker());
    const bool keeps = driver->Traits().sharesTrackerWithScanner;
    EXPECT_EQ(AdvisedInterfaces(sim->Log(), QStringLiteral("unadvise")),
              RowIids(FirstUndoneRows(*driver) +
                      QList<int>{2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    // A row that was not undone must stay recorded, because the record holds the sink and cookie
    // needed to undo it later.
    EXPECT_EQ(RecordedRows(), keeps ? QList<int>{1} : QList<int>{});
    // Disconnecting drops the event connections but not the tracker itself; letting go of that is
    // the business of terminating.
    EXPECT_TRUE(driver->m_pLmfTracker);
    EXPECT_EQ(Listeners(Objects().tracker, *driver->Traits().trackerEvents), keeps ? 1 : 0);
    sim->ClearLog();
    EXPECT_TRUE(driver->DisconnectTracker()) << "a second run finds nothing left to undo";
    EXPECT_TRUE(AdvisedInterfaces(sim->Log(), QStringLiteral("unadvise")).isEmpty());
}

// The profile rows are looked up again when they are undone. With the area and line scan profiles
// gone, rows 5 and 6 are skipped and their records remain, while the later rows are still undone.
TEST_P(LmfAtsStartTest, ProfileRowsAreUndoneOnlyForTheProfilesFoundThen) {
    ASSERT_TRUE(StartOnSimulator());
    auto& profiles = Objects().measurement->profiles->items;
    // Takes the two profile kinds out of the simulator's collection after the start has connected
    // to them, so the driver holds records for objects it can no longer find.
    profiles.erase(std::remove_if(profiles.begin(), profiles.end(),
                                  [](const auto& profile) {
                                      return std::dynamic_pointer_cast<LmfAreaScanProfile>(
                                                 profile) ||
                                             std::dynamic_pointer_cast<LmfLineScanProfile>(profile);
                                  }),
                   profiles.end());
    sim->ClearLog();
    EXPECT_TRUE(driver->DisconnectTracker());
    EXPECT_EQ(AdvisedInterfaces(sim->Log(), QStringLiteral("unadvise")),
              RowIids(FirstUndoneRows(*driver) +
                      QList<int>{2, 3, 4, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(RecordedRows(), driver->Traits().sharesTrackerWithScanner ? QList<int>({1, 5, 6})
                                                                        : QList<int>({5, 6}));
}

// The scanner flag stays set throughout, so a shared tracker uses up the full wait. The disconnect
// then goes ahead and still returns true; without sharing the flag causes no delay.
TEST_P(LmfAtsStartTest, DisconnectWaitsUpToTenSecondsForASharedScanner) {
    ASSERT_TRUE(StartOnSimulator());
    driver->m_bScannerActive = true;
    const quint32 start = Now();
    sim->ClearLog();
    EXPECT_TRUE(driver->DisconnectTracker());
    const bool shared = driver->Traits().sharesTrackerWithScanner;
    if (shared)
        EXPECT_GE(Now() - start, 10000u);
    else
        EXPECT_LT(Now() - start, 100u);
    // The wait running out does not change the set of rows: 19 with row 1 kept for the scanner,
    // otherwise 20.
    EXPECT_EQ(AdvisedInterfaces(sim->Log(), QStringLiteral("unadvise")).size(), shared ? 19 : 20);
}

TEST_P(LmfAtsStartTest, DisconnectWithoutTrackerOrConnectionsTouchesNothing) {
    EXPECT_TRUE(driver->DisconnectTracker());
    // Setting the pointer directly bypasses the start, so there is a tracker but no recorded
    // connection. The empty log shows that the driver does not even query it.
    driver->m_pLmfTracker = ConnectInDriverUnits(QString::fromLatin1(GetParam().simulator));
    sim->ClearLog();
    EXPECT_TRUE(driver->DisconnectTracker());
    EXPECT_TRUE(sim->Log().isEmpty());
}

TEST_P(LmfAtsStartTest, ADeletedDriverIsReachedByNoEvent) {
    ASSERT_TRUE(StartOnSimulator());
    ASSERT_TRUE(driver->DisconnectTracker());
    // This shared pointer keeps the tracker object alive once the driver is gone, so that an event
    // can still be raised on it below.
    const auto tracker = Objects().tracker;
    driver.reset();
    // Both event interfaces are counted, whichever model is under test. A count of -1 from an
    // unsuitable object would also break the sum of 0.
    EXPECT_EQ(Listeners(tracker, LmfTrackerEvents::kAtsLIid) +
                  Listeners(tracker, LmfTrackerEvents::kAts600Iid),
              0);
    MessageBoxScript boxes;
    // A loss of connection is the telling event here: a driver still listening would answer it
    // with a message box, a report and a quit message.
    sim->RaiseEvent(LmfPtr<LmfUnknown>(tracker),
                    GetParam().model == SimModel::AtsL ? LmfTrackerEvents::kAtsLIid
                                                       : LmfTrackerEvents::kAts600Iid,
                    LmfTrackerEvents::Disconnected, {sim::Obj(tracker), sim::NoObj()});
    Deliver();
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_FALSE(QuitMessagePosted());
    EXPECT_TRUE(callback.calls.isEmpty() || callback.Count("OnReportDataAvailable") == 0);
}

// The first start gets as far as connecting its sinks before it is given up. If the second one
// added to them, the driver would hear each event twice.
TEST_P(LmfAtsStartTest, ASecondStartAfterAFailedOneHearsEachEventOnce) {
    sim->SetLaserWarmedUp(false);
    {
        // Answering No ends the wait for the cold laser and makes the start fail.
        MessageBoxScript boxes(QList<int>{IDNO});
        ASSERT_FALSE(StartOnSimulator()) << "given up at the laser, after the connections";
    }
    sim->SetLaserWarmedUp(true);
    // Events still queued from the failed start are handed out before the next one begins.
    Deliver();
    ASSERT_TRUE(StartOnSimulator());
    // Twenty records, one per row, show that none is doubled; the listener counts below check the
    // same from the side of the tracker and the measurement.
    EXPECT_EQ(RecordedRows(), Rows(1, 20));
    for (const IID& iid : {*driver->Traits().trackerEvents, LmfMeasurementEvents::kIid})
        EXPECT_EQ(Listeners(iid == LmfMeasurementEvents::kIid
                                ? std::shared_ptr<LmfUnknown>(Objects().measurement)
                                : Objects().tracker,
                            iid),
                  1);
    // What the start's own target selection raised comes first.
    Deliver();
    callback.calls.clear();
    // One information event must give exactly one beep; a leftover sink from the first start would
    // make it two.
    sim->RaiseInformation(QStringLiteral("Once"));
    Deliver();
    EXPECT_EQ(callback.Count("BeepUser"), 1);
}

// ---- Terminate, shut down, sleep and stop ------------------------------------------------------

TEST_P(LmfAtsStartTest, TerminateEndsOnDisconnectedOrAfterTenSeconds) {
    // At an address: "Disconnected" ends the wait and lets the tracker go.
    UseAddress(QStringLiteral("10.0.0.5"));
    ASSERT_TRUE(driver->StartTracker());
    MessageBoxScript boxes;
    EXPECT_TRUE(driver->TerminateTracker());
    EXPECT_FALSE(driver->m_pLmfTracker);
    EXPECT_FALSE(driver->m_status.started);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_FALSE(QuitMessagePosted());

    // Deaf to the tracker: the wait gives up after ten seconds.
    Fresh();
    UseAddress(QStringLiteral("10.0.0.5"));
    ASSERT_TRUE(driver->StartTracker());
    // The tracker events must be the first record, as the tag check confirms. Undoing another row
    // would leave the driver able to hear "Disconnected" and the wait would end early.
    const auto row1 = driver->AdviseRecords().front();
    ASSERT_EQ(row1.tag, 1);
    // Undone behind the driver's back with its own sink and cookie, so the driver goes on as if it
    // were still listening.
    AfxConnectionUnadvise(driver->m_pLmfTracker, row1.iid, row1.sink, row1.holdsSink, row1.cookie);
    quint32 start = Now();
    // Running out of time gives false, unlike the disconnect above, which returns true after its
    // wait for the scanner.
    EXPECT_FALSE(driver->TerminateTracker());
    EXPECT_GE(Now() - start, 10000u);

    // "Connect To Tracker" off: the first poll ends it.
    Fresh();
    ASSERT_TRUE(StartOnSimulator());
    start = Now();
    EXPECT_TRUE(driver->TerminateTracker());
    EXPECT_LE(Now() - start, 100u);
}

// Without a tracker there is nothing to end, so the answer is true. With the scanner active,
// sharing decides: a shared tracker is refused before any call reaches it, an unshared one is
// disconnected as usual.
TEST_P(LmfAtsStartTest, TerminateAnswersAtOnceWithoutTrackerOrWhileASharedScannerHoldsIt) {
    EXPECT_TRUE(driver->TerminateTracker());
    ASSERT_TRUE(StartOnSimulator());
    driver->m_bScannerActive = true;
    sim->ClearLog();
    if (driver->Traits().sharesTrackerWithScanner) {
        EXPECT_FALSE(driver->TerminateTracker());
        EXPECT_TRUE(sim->Log().isEmpty());
    } else {
        EXPECT_TRUE(driver->TerminateTracker());
        EXPECT_TRUE(sim->Log().contains(QStringLiteral("LmfTracker.Disconnect")));
    }
}

// Both operations end in a "Disconnected" event that the driver itself brought about. It must tidy
// up as for a loss, releasing the tracker and clearing the started flag, but without a box, an
// error status or a quit message.
TEST_P(LmfAtsStartTest, DisconnectedDuringShutDownOrSleepIsQuiet) {
    const std::pair<const char*, std::function<bool(LmfAtsDriverBase&)>> cases[] = {
        {"shut down", [](LmfAtsDriverBase& d) { return d.ShutDownTracker(); }},
        {"sleep",
         [](LmfAtsDriverBase& d) {
             return d.TrackerSleep(QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5)));
         }},
    };
    for (const auto& [name, operation] : cases) {
        SCOPED_TRACE(name);
        Fresh();
        ASSERT_TRUE(StartOnSimulator());
        MessageBoxScript boxes;
        EXPECT_TRUE(operation(*driver));
        // Hands out whatever is still queued, so a late event cannot slip past the checks.
        Deliver();
        EXPECT_FALSE(driver->m_pLmfTracker);
        EXPECT_FALSE(driver->m_status.started);
        EXPECT_FALSE(driver->m_bShuttingDown);
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        EXPECT_FALSE(QuitMessagePosted());
        EXPECT_EQ(callback.Count("UpdateVXIRCStatusErrorMsg"), 0);
    }
}

// The counterpart to the quiet case: when the operation fails, the tracker stays connected and the
// next "Disconnected" is an unexpected one. Four kinds of failure are tried for both operations,
// since each may leave by its own path.
TEST_P(LmfAtsStartTest, AFailedShutDownOrSleepLeavesALaterLossReportedAsLost) {
    struct Case {
        const char* name;
        const char* member;
        SimFailure failure;
    };
    const Case cases[] = {
        {"shut down, LMF exception", "LmfTracker.ShutDown", SimFailure::LmfException},
        {"shut down, COM error", "LmfTracker.ShutDown", SimFailure::ComError},
        {"shut down, null LMF exception", "LmfTracker.ShutDown", SimFailure::NullException},
        {"shut down, other", "LmfTracker.ShutDown", SimFailure::Other},
        {"sleep, LMF exception", "LmfTracker.SleepUntil", SimFailure::LmfException},
        {"sleep, COM error", "LmfTracker.SleepUntil", SimFailure::ComError},
        {"sleep, null LMF exception", "LmfTracker.SleepUntil", SimFailure::NullException},
        {"sleep, other", "LmfTracker.SleepUntil", SimFailure::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ASSERT_TRUE(StartOnSimulator());
        // Arms a single failure for the next call of the named member, so the start before it and
        // the event after it run normally.
        sim->FailNext(QString::fromLatin1(c.member), c.failure, E_FAIL, 200004);
        MessageBoxScript boxes;
        // The member's name also selects the operation to run, which keeps the two from getting
        // out of step in the table.
        const bool sleep = QString::fromLatin1(c.member).endsWith(QStringLiteral("SleepUntil"));
        EXPECT_FALSE(sleep ? driver->TrackerSleep(QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5)))
                           : driver->ShutDownTracker());
        // The flag has to fall on the failing path too; the loss raised below must not pass for a
        // wanted end.
        EXPECT_FALSE(driver->m_bShuttingDown);
        EXPECT_TRUE(driver->m_status.started) << "the tracker is still there";
        // The failure may have shown boxes of its own, so the loss is measured against this count
        // and must add exactly one.
        const qsizetype shown = boxes.Boxes().size();
        callback.calls.clear();
        // The cable is pulled later: that is a lost connection.
        RaiseTracker(LmfTrackerEvents::Disconnected, {TrackerArg(), sim::NoObj()});
        EXPECT_FALSE(driver->m_status.started);
        ASSERT_EQ(boxes.Boxes().size(), shown + 1);
        EXPECT_EQ(boxes.Boxes().last().caption, QStringLiteral("Tracker Connection Lost"));
        EXPECT_EQ(Lines("UpdateVXIRCStatusErrorMsg"),
                  QStringList{QStringLiteral("Tracker Sensor Disconnected!|true")});
        EXPECT_EQ(Lines("OnReportDataAvailable"),
                  QStringList{QStringLiteral(
                      "Tracker Connection Lost|Cable or WiFi connection should be checked.")});
        EXPECT_TRUE(QuitMessagePosted());
        // Cleared so that the next case cannot mistake this quit message for its own.
        ResetQuitMessage();
    }
}

// End state 0 raises the stop and abort flags, end state 2 the stop flag alone. The measurement is
// stopped only while one runs, but the target search is stopped in all three cases.
TEST_P(LmfAtsStartTest, StopRaisesTheFlagsOfItsEndStateAndStopsWhatRuns) {
    struct Case {
        int endState;
        bool measuring;
        bool abort;
    };
    for (const Case c : {Case{0, true, true}, Case{2, false, false}, Case{2, true, false}}) {
        SCOPED_TRACE(QStringLiteral("end state %1 measuring %2")
                         .arg(c.endState)
                         .arg(c.measuring)
                         .toStdString());
        Fresh();
        ASSERT_TRUE(StartOnSimulator());
        driver->m_bMeasuring = c.measuring;
        // Set in each case to see who clears it: stopping a running measurement does, while a stop
        // with nothing running leaves it set.
        driver->m_bMeasurementPending = true;
        sim->ClearLog();
        EXPECT_TRUE(driver->Stop(c.endState));
        EXPECT_TRUE(driver->stopFlag);
        EXPECT_EQ(driver->abortFlag, c.abort);
        EXPECT_EQ(sim->Log().contains(QStringLiteral("LmfMeasurement.StopMeasurement")),
                  c.measuring);
        EXPECT_EQ(driver->m_bMeasurementPending, !c.measuring);
        EXPECT_TRUE(sim->Log().contains(QStringLiteral("LmfTargetSearch.Stop")));
    }
    // Reuses the driver of the last case. With the scanner active the stop is refused, whether or
    // not the model shares its tracker.
    driver->m_bScannerActive = true;
    EXPECT_FALSE(driver->Stop(0));
}

// ---- Initialisation -------------------------------------------------------------------------

TEST_P(LmfAtsStartTest, AFailingInitialiseReturnsFalseWithoutTheWait) {
    struct Case {
        const char* name;
        SimFailure failure;
        bool waits;
    };
    // A COM error or an LMF exception ends the call with false and one report. The null exception
    // gives no report, and the driver goes on to wait as if the command had been sent.
    const Case cases[] = {
        {"COM error", SimFailure::ComError, false},
        {"LMF exception", SimFailure::LmfException, false},
        {"null LMF exception", SimFailure::NullException, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ASSERT_TRUE(StartOnSimulator());
        callback.calls.clear();
        sim->FailNext(QStringLiteral("LmfTracker.Initialize"), c.failure, E_FAIL, 200004);
        // The operator's stop ends a wait that no initialisation will end.
        const quint64 stop =
            SimScheduler::Instance().After(1000, [&] { driver->m_bInitInProgress = false; });
        MessageBoxScript boxes;
        EXPECT_EQ(driver->InitTracker(), c.waits);
        // In the cases without a wait the callback is still pending. Left alone, it could clear
        // the flag in the middle of the next case.
        SimScheduler::Instance().Cancel(stop);
        EXPECT_EQ(callback.Count("WaitForProcessDoneOrUserStop"), c.waits ? 1 : 0);
        EXPECT_FALSE(driver->m_bInitInProgress);
        EXPECT_EQ(callback.Count("OnReportDataAvailable"), c.waits ? 0 : 1);
    }
}

// An abort flag left over from an earlier stop must not survive into the new initialisation. The
// elapsed time shows that the call returns after the simulated 2000 have passed, not as soon as
// the command is sent.
TEST_P(LmfAtsStartTest, InitialiseClearsTheAbortFlagAndWaitsForItsEnd) {
    ASSERT_TRUE(StartOnSimulator());
    sim->SetDuration(QStringLiteral("Initialize"), 2000);
    driver->abortFlag = true;
    const quint32 start = Now();
    EXPECT_TRUE(driver->InitTracker());
    EXPECT_FALSE(driver->abortFlag);
    EXPECT_GE(Now() - start, 2000u);
    const auto waits = callback.CallsOf(QStringLiteral("WaitForProcessDoneOrUserStop"));
    ASSERT_EQ(waits.size(), 1);
    EXPECT_TRUE(waits[0].args.contains(QStringLiteral("Initialize Tracker")));
    // An active scanner makes the call return false for both models.
    driver->m_bScannerActive = true;
    EXPECT_FALSE(driver->InitTracker());
}

// ---- Tracker Pilot checks ---------------------------------------------------------------------

TEST_P(LmfAtsStartTest, TheTrackerPilotChecksReleaseAndRestartTheTracker) {
    AppSettings::Store().remove(kPilotKey);
    ASSERT_TRUE(StartOnSimulator());
    {
        // Without a stored path the driver asks the operator; No ends the checks with false.
        MessageBoxScript boxes(QList<int>{IDNO});
        EXPECT_FALSE(driver->TrackerSpecificOpChecks_Cals());
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(
            QStringLiteral("Unable to query registry entry for Tracker Pilot path.")));
    }
    AppSettings::Store().setValue(kPilotKey + QStringLiteral("/ApplicationPathAndFilename"),
                                  QStringLiteral("/opt/pilot/TrackerPilot"));
    // The tracker service starts the tracker again as it would.
    callback.restartTracker = [this] { return driver->StartTracker(); };
    {
        MessageBoxScript boxes;
        // The unattended menu is cancelled at once.
        DialogScript menu(TkrOpChecksDlg_Ruvav_LMF_ATS::IDD, [](Dialog&) {});
        EXPECT_TRUE(driver->TrackerSpecificOpChecks_Cals());
        // Only models with a checks menu open the dialog; the others go straight on, and both
        // restart the tracker once.
        EXPECT_EQ(menu.Runs(), GetParam().checksMenu ? 1 : 0);
        EXPECT_EQ(driver->m_trackerPilotPath, QStringLiteral("/opt/pilot/TrackerPilot"));
        EXPECT_EQ(callback.Count("RestartTracker"), 1);
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        EXPECT_TRUE(driver->m_status.started);
        // The checks let go of the tracker on purpose, so neither a stop flag nor a quit message
        // may remain after the restart.
        EXPECT_FALSE(driver->stopFlag);
        EXPECT_FALSE(QuitMessagePosted());
    }
    // A restart that fails tells the operator and ends the program.
    callback.restartTracker = nullptr;
    MessageBoxScript boxes;
    // The result is true even though the restart fails; the failure shows in the box and the quit
    // message instead.
    EXPECT_TRUE(driver->TrackerSpecificOpChecks_Cals());
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("Could not re-start the tracker after running TMac Tracker Pilot."));
    EXPECT_TRUE(QuitMessagePosted());
    AppSettings::Store().remove(kPilotKey);
}

// ---- Discovery ----------------------------------------------------------------------------------

TEST_P(LmfAtsStartTest, EachDiscoveryReplacesTheListWithOneLinePerTracker) {
    SimTracker::Register(QStringLiteral("10.0.0.5"), GetParam().model)
        ->SetIdentity(QStringLiteral("ATS A"), QStringLiteral("S-1"), "ATS");
    driver->DiscoverLmfTrackers();
    // A line is the address, the name and the serial number with blanks between them. The lookup
    // relies on the address coming first.
    EXPECT_EQ(driver->StartParams().discoveredTrackers,
              QStringList{QStringLiteral("10.0.0.5 ATS A S-1")});
    SimTracker::Register(QStringLiteral("10.0.0.6"), GetParam().model)
        ->SetIdentity(QStringLiteral("ATS B"), QStringLiteral("S-2"), "ATS");
    driver->DiscoverLmfTrackers();
    // The first tracker is found again here. Appending would give three lines, replacing gives
    // two.
    EXPECT_EQ(driver->StartParams().discoveredTrackers.size(), 2);
    // When the finder cannot be created, the earlier list is kept rather than emptied, so it still
    // holds two lines.
    SimTracker::FailNextCreation();
    driver->DiscoverLmfTrackers();
    EXPECT_EQ(driver->StartParams().discoveredTrackers.size(), 2) << "no finder leaves it";
}

TEST_P(LmfAtsStartTest, TheLookupTakesTheFirstLineHoldingTheText) {
    driver->StartParams().discoveredTrackers = {QStringLiteral("10.0.0.5 ATS A S-1"),
                                                QStringLiteral("10.0.0.6 ATS B S-1")};
    EXPECT_TRUE(driver->LookupDiscoveredTracker(QStringLiteral("S-1")));
    EXPECT_EQ(driver->GetTrackerIP(), QStringLiteral("10.0.0.5"));
    EXPECT_TRUE(driver->LookupDiscoveredTracker(QString()));
    EXPECT_EQ(driver->GetTrackerIP(), QStringLiteral("10.0.0.5"));
    EXPECT_FALSE(driver->LookupDiscoveredTracker(QStringLiteral("S-3")));
    driver->StartParams().discoveredTrackers = {QStringLiteral("Tracker")};
    EXPECT_FALSE(driver->LookupDiscoveredTracker(QStringLiteral("Tracker")))
        << "a line without a blank holds no address";
    // An address set directly replaces the one the lookup stored, without needing a line in the
    // list.
    EXPECT_TRUE(driver->SetTrackerIP(QStringLiteral("10.1.2.3")));
    EXPECT_EQ(driver->GetTrackerIP(), QStringLiteral("10.1.2.3"));
}

// ---- Firmware, level compensation, part temperature, re-initialisation --------------------------

TEST_P(LmfAtsStartTest, TheFirmwareComparesItsDottedNumbers) {
    QString installed, expected;
    EXPECT_FALSE(driver->CheckLmfFirmwareVersion(installed, expected)) << "no tracker";
    ASSERT_TRUE(StartOnSimulator());
    const struct {
        const char* installed;
        const char* expected;
        // The pairs with 10 and 9 rule out a comparison as text, which would put "10.0" before
        // "9.0" and reverse both answers.
        bool newer;
    } cases[] = {
        {"2.1", "2.0", true}, {"2.0", "2.0", false}, {"10.0", "9.0", true}, {"9.0", "10.0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installed);
        sim->SetFirmware(QString::fromLatin1(c.installed), QString::fromLatin1(c.expected), false);
        EXPECT_EQ(driver->CheckLmfFirmwareVersion(installed, expected), c.newer);
        EXPECT_EQ(installed, QString::fromLatin1(c.installed));
        EXPECT_EQ(expected, QString::fromLatin1(c.expected));
    }
    callback.calls.clear();
    // A version that cannot be read counts as not newer, so the caller sees false just as for
    // equal versions.
    sim->FailNext(QStringLiteral("LmfTracker.FirmwareVersion"), SimFailure::LmfException, E_FAIL,
                  200004);
    EXPECT_FALSE(driver->CheckLmfFirmwareVersion(installed, expected));
    EXPECT_EQ(callback.Names(), QStringList{QStringLiteral("OnReportDataAvailable")})
        << "an LMF exception gives its three texts as report lines only";
}

TEST_P(LmfAtsStartTest, TheLevelCompensationStateNeedsAnIdleConnectedTracker) {
    EXPECT_FALSE(driver->GetLmfLevelCompensationState());
    ASSERT_TRUE(StartOnSimulator());
    Objects().inclination->InclinedToGravity()->SetValue(VARIANT_TRUE);
    Deliver();
    EXPECT_TRUE(driver->GetLmfLevelCompensationState());
    // The inclination has not changed since the true answer above; the switching flag alone turns
    // it into false.
    LmfAtsDriverBase::s_bSwitchingLmfLas = true;
    EXPECT_FALSE(driver->GetLmfLevelCompensationState());
}

// A missing sensor matters only after one has been seen. Before that a failed read leaves the
// alarms without a reading; afterwards it passes them -100.0.
TEST_P(LmfAtsStartTest, ThePartTemperatureIsCheckedOnceASensorWasSeen) {
    // The flag is static and outlives the driver, so it is reset here and at the end to keep tests
    // independent of each other.
    LmfAtsDriverBase::s_bPartTemperatureSeen = false;
    // The ATS leaves its "not read" value, the ATS-L the caller's.
    const double notRead = GetParam().model == SimModel::AtsL ? 7.0 : -42.0;
    double value = 7.0;
    EXPECT_FALSE(driver->ReadPartTemperature(value));
    EXPECT_DOUBLE_EQ(value, 7.0) << "untouched without a tracker";
    ASSERT_TRUE(StartOnSimulator());
    sim->SetPartTemperature(23.5, false);
    EXPECT_FALSE(driver->ReadPartTemperature(value));
    EXPECT_DOUBLE_EQ(value, notRead);
    EXPECT_FALSE(driver->alarms->HasReading(Alarms::partTemperature)) << "nothing checked yet";
    sim->SetPartTemperature(23.5, true);
    EXPECT_TRUE(driver->ReadPartTemperature(value));
    EXPECT_DOUBLE_EQ(value, 23.5);
    EXPECT_DOUBLE_EQ(driver->alarms->GetPartTemperature(), 23.5);
    EXPECT_TRUE(LmfAtsDriverBase::s_bPartTemperatureSeen);
    sim->SetPartTemperature(23.5, false);
    // Put back to 7.0 because the last good read left 23.5, which would hide whether the caller's
    // value was kept.
    value = 7.0;
    EXPECT_FALSE(driver->ReadPartTemperature(value));
    EXPECT_DOUBLE_EQ(value, notRead);
    EXPECT_DOUBLE_EQ(driver->alarms->GetPartTemperature(), -100.0);
    LmfAtsDriverBase::s_bPartTemperatureSeen = false;
}

// The argument chooses between sending the command and returning at once, and waiting for its end.
// An active scanner refuses the call before anything reaches the tracker.
TEST_P(LmfAtsStartTest, AShortReInitialisationSendsTheCommandWithoutWaiting) {
    ASSERT_TRUE(StartOnSimulator());
    driver->m_bScannerActive = true;
    sim->ClearLog();
    EXPECT_FALSE(driver->ReInitTracker(false));
    EXPECT_TRUE(sim->Log().isEmpty());
    driver->m_bScannerActive = false;
    callback.calls.clear();
    EXPECT_TRUE(driver->ReInitTracker(false));
    EXPECT_TRUE(sim->Log().contains(QStringLiteral("LmfTracker.Initialize")));
    EXPECT_EQ(callback.Count("WaitForProcessDoneOrUserStop"), 0);
    EXPECT_TRUE(driver->ReInitTracker(true));
    // The calls were not cleared after the short run, so a count of 1 belongs to the long run
    // alone.
    EXPECT_EQ(callback.Count("WaitForProcessDoneOrUserStop"), 1);
}

// The parameters passed in are a blank object; the name and the tracker list checked below come
// from the driver itself.
TEST_P(LmfAtsStartTest, EditingTheStartParametersDiscoversFirst) {
    SimTracker::Register(QStringLiteral("10.0.0.2"), GetParam().model)
        ->SetIdentity(QStringLiteral("ATS B"), QStringLiteral("S-222"), "ATS");
    RuvavLMF1StartParams unused;
    MessageBoxScript boxes;
    driver->SetStartParams(unused);
    // The second call repeats the discovery with the same tracker registered, so an appending list
    // would show its line twice.
    driver->SetStartParams(unused);
    EXPECT_EQ(driver->StartParams().name, driver->trackerName);
    EXPECT_EQ(driver->StartParams().discoveredTrackers, QStringList{"10.0.0.2 ATS B S-222"})
        << "each discovery replaces the list";
}
