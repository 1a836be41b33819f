// The messenger window's hand-offs and timer, Stop, and tracker discovery
// with the lookup of an address by serial number.
#include "at500fixture.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/at500/lmfwindowsmessengerbase.h"
#include "vendor/lmf/simobjects.h"
#include "vendor/lmf/simtrackerobject.h"

using namespace lmf;

// Drives the driver against simulated trackers and judges it by three things: the calls the
// recording callback received, the driver's own fields and the simulator's log of LMF calls. What
// the driver posts to its messenger waits until Deliver turns the event loop, so the messenger
// tests look at the callback before and after that step. The Stop tests set the driver's state
// fields by hand and then read which LMF calls were made. The lookup tests work on the static
// registry of simulated trackers, which has to be reset before a new set of trackers is
// registered.
class At500OperationTest : public At500Fixture {};

// ---- The messenger window -----------------------------------------------------------------------

TEST_F(At500OperationTest, PostedMessagesRunAfterThePostingHandlerReturned) {
    // Two waiting points and a last measurement with values of its own give each of the three
    // messages something to deliver, and the results can be told apart.
    ConnectDriver();
    driver->dataReady.AddPt(Vector(2.0, 10.0, 90.0), 0.0);
    driver->dataReady.AddPt(Vector(2.1, 11.0, 91.0), 0.0);
    driver->m_pLastMeasurement->dhv = Vector(3.0, 20.0, 80.0);
    QStringList seenInHandler;
    // The hook runs while the driver is still handling the position event, so the messages are
    // posted from inside a handler.
    driver->onCall = [&](const QString& call) {
        if (!call.startsWith(QStringLiteral("OnTargetPositionChanged")))
            return;
        auto& messenger = driver->Messenger();
        messenger.PostMessage(LMFWindowsMessengerBase::kDeliverPoints);
        messenger.PostMessage(LMFWindowsMessengerBase::kMatchActiveReflector);
        messenger.PostMessage(LMFWindowsMessengerBase::kDeliverPosition);
        // Copied while the handler is still on the stack: a PostMessage that ran its work directly
        // would already show here.
        seenInHandler = callback.Names();
    };
    sim->DeliverPosition();
    Deliver();
    // The hook holds a reference to a local of this test and the driver outlives that local, so
    // the hook must go before the test returns.
    driver->onCall = nullptr;
    EXPECT_FALSE(seenInHandler.contains(QStringLiteral("OnDataReady")));
    EXPECT_FALSE(seenInHandler.contains(QStringLiteral("OnPosUpdate")));
    // The whole list is compared, so it fixes the order of posting as the order of running, with
    // the buffer text ahead of the points it announces.
    EXPECT_EQ(callback.Names(),
              QStringList({"SetBufferText", "OnDataReady", "SetActiveTargetToMatchActiveReflector",
                           "OnPosUpdate"}));
    EXPECT_EQ(callback.CallsOf("SetBufferText")[0].args, QStringList{"processing 2 pts\n"});
    EXPECT_EQ(callback.CallsOf("SetActiveTargetToMatchActiveReflector")[0].args,
              QStringList{"true"});
    // The first argument is the position itself, checked as a number below; only the two flags are
    // compared as text.
    EXPECT_EQ(callback.CallsOf("OnPosUpdate")[0].args.mid(1), QStringList({"true", "false"}));
    // The distance of 3.0 set above goes out as 3.0 * 39.37 = about 118.11.
    EXPECT_NEAR(callback.lastPosUpdate.x, 3.0 * 39.37007874015748, 1e-9) << "in inches";
}

TEST_F(At500OperationTest, AnEmptyPointSetSendsNothing) {
    ConnectDriver();
    // With dataReady empty, neither the posted message nor the timer tick may reach the host, not
    // even with the buffer text.
    driver->Messenger().PostMessage(LMFWindowsMessengerBase::kDeliverPoints);
    Deliver();
    EXPECT_TRUE(callback.calls.isEmpty());
    driver->Messenger().OnTimer(LMFWindowsMessengerBase::kPointTimer);
    EXPECT_TRUE(callback.calls.isEmpty());
}

TEST_F(At500OperationTest, ThePointTimerDeliversAndRearmsWithThePollPeriod) {
    ConnectDriver();
    // Ticks are made by calling OnTimer directly, so nothing waits for real time. Whether a timer
    // is armed is read from KillTimer, which returns true just when there was one to kill.
    auto& messenger = driver->Messenger();
    EXPECT_TRUE(messenger.CreateMessengerWindow());
    EXPECT_TRUE(messenger.IsCreated());
    struct Case {
        double period;
        UINT ms;
    };
    // Seconds become whole milliseconds: 0.0333 s is 33.3 ms and gives 33. The period is read
    // again at each call, so a change of m_dPollPeriod counts from the next arming.
    for (const Case& c : {Case{0.1, 100}, Case{0.0333, 33}, Case{1.5, 1500}}) {
        driver->m_dPollPeriod = c.period;
        EXPECT_EQ(messenger.TickPeriodMs(LMFWindowsMessengerBase::kPointTimer), c.ms);
    }
    driver->dataReady.AddPt(Vector(2.0, 10.0, 90.0), 0.0);
    messenger.OnTimer(LMFWindowsMessengerBase::kPointTimer);
    EXPECT_EQ(callback.Count("OnDataReady"), 1);
    driver->StopLmfPollTimer();
    EXPECT_FALSE(messenger.KillTimer(LMFWindowsMessengerBase::kPointTimer))
        << "the tick re-armed the timer and StopLmfPollTimer killed it";
    // A tick arms the timer even after it was killed, so StopLmfPollTimer has to come after the
    // last tick to keep it off.
    messenger.OnTimer(LMFWindowsMessengerBase::kPointTimer);
    EXPECT_TRUE(messenger.KillTimer(LMFWindowsMessengerBase::kPointTimer)) << "re-armed";
}

TEST_F(At500OperationTest, MessagesPostedToADeletedDriverAreDropped) {
    ConnectDriver();
    driver->dataReady.AddPt(Vector(2.0, 10.0, 90.0), 0.0);
    driver->Messenger().PostMessage(LMFWindowsMessengerBase::kDeliverPoints);
    driver->Messenger().PostMessage(LMFWindowsMessengerBase::kDeliverPosition);
    // The driver goes while two messages are still queued. The callback belongs to the fixture and
    // lives on, so a message that still ran would leave a call in it.
    driver.reset();
    Deliver();
    EXPECT_TRUE(callback.calls.isEmpty());
}

// ---- Stop
// -----------------------------------------------------------------------------------------

TEST_F(At500OperationTest, StopSetsItsFlagsAndEndsWhatRuns) {
    // The first four values after the name are the state and the argument Stop gets; the rest is
    // what it must return, set and call.
    struct Case {
        const char* name;
        bool connected;
        int endState;
        bool measuring;
        bool searching;
        bool result, stopFlag, abortFlag;
        QStringList lmfCalls;
    };
    // Without a tracker Stop returns false and touches neither flag, although a measurement and a
    // search are marked as running. With one, stopFlag is set in every case, while abortFlag stays
    // false for end state 2 and is set for 0 and 3.
    const Case cases[] = {
        {"not connected", false, 0, true, true, false, false, false, {}},
        {"end state 0", true, 0, false, false, true, true, true, {}},
        {"end state 3", true, 3, false, false, true, true, true, {}},
        {"end state 2", true, 2, false, false, true, true, false, {}},
        {"measuring", true, 2, true, false, true, true, false, {"LmfMeasurement.StopMeasurement"}},
        {"searching", true, 0, false, true, true, true, true, {"LmfTargetSearch.Stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectDriver();
        if (!c.connected)
            driver->m_pTracker = nullptr;
        driver->m_bLmfMeasurementInProgress = c.measuring;
        // Set in every case, so that a false afterwards can come only from Stop.
        driver->m_bMeasuring = true;
        // State 0 counts as a search under way: it is the value with which Stop calls
        // LmfTargetSearch.Stop.
        driver->m_nTargetSearchState = c.searching ? 0 : 1;
        // Armed in every case too; the KillTimer check below finds out whether Stop took it down.
        driver->Messenger().SetTimer(LMFWindowsMessengerBase::kPointTimer, 100);
        // Drops the calls made while connecting, so that the log holds those of Stop.
        sim->ClearLog();
        EXPECT_EQ(driver->Stop(c.endState), c.result);
        EXPECT_EQ(driver->stopFlag, c.stopFlag);
        EXPECT_EQ(driver->abortFlag, c.abortFlag);
        QStringList stops;
        // Stop may also ask the tracker for objects on its way; just the calls that end something
        // are compared.
        for (const QString& entry : sim->Log())
            if (entry.endsWith(QStringLiteral(".Stop")) ||
                entry.endsWith(QStringLiteral(".StopMeasurement")))
                stops.append(entry);
        EXPECT_EQ(stops, c.lmfCalls);
        // Ending an LMF measurement is what clears m_bMeasuring and kills the point timer. Ending
        // a search, or having nothing to end, leaves both alone.
        const bool stoppedMeasuring = c.connected && c.measuring;
        EXPECT_EQ(driver->m_bMeasuring, !stoppedMeasuring);
        EXPECT_EQ(driver->m_bLmfMeasurementInProgress, c.measuring) << "left as it was";
        EXPECT_EQ(driver->Messenger().KillTimer(LMFWindowsMessengerBase::kPointTimer),
                  !stoppedMeasuring);
        driver.reset();
    }
}

TEST_F(At500OperationTest, AnLmfFailureInsideStopEndsItLoggedWithFalse) {
    ConnectDriver();
    // Makes Stop reach StopMeasurement, the call that is told to fail. Stop leaves this flag as it
    // is, so the second round below gets there as well.
    driver->m_bLmfMeasurementInProgress = true;
    sim->FailNext(QStringLiteral("LmfMeasurement.StopMeasurement"), SimFailure::ComError, E_FAIL);
    // Taking the lines empties the buffer, so the check after Stop cannot be met by an older line.
    AppLog::TakeRecentLines();
    EXPECT_FALSE(driver->Stop(0));
    EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains("Stop failed"));
    sim->FailNext(QStringLiteral("LmfMeasurement.StopMeasurement"), SimFailure::LmfException,
                  E_FAIL, 200060);
    EXPECT_FALSE(driver->Stop(0));
    EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains("LMF exception 200060"));
}

// ---- Discovery and lookup
// --------------------------------------------------------------------------

TEST_F(At500OperationTest, DiscoveryAndLookupFindTheAddressOfATracker) {
    // noFinder makes the creation of the discovery object fail; discovered is the length of the
    // driver's list afterwards.
    struct Case {
        const char* name;
        const char* text;
        bool noFinder;
        bool result;
        const char* address;
        int discovered;
    };
    // An address skips discovery, hence 0 entries although two trackers are registered. Other
    // texts are compared with the serial numbers, with regard to case. When nothing matches, the
    // call returns false and the address is the one a new driver reports.
    const Case cases[] = {
        {"an address is taken as it is", "10.0.0.5", false, true, "10.0.0.5", 0},
        {"a serial number", "S-222", false, true, "10.0.0.2", 2},
        {"an empty text takes the first entry", "", false, true, "10.0.0.1", 2},
        {"an unknown serial number", "S-999", false, false, "192.168.0.1", 2},
        {"the case counts", "s-222", false, false, "192.168.0.1", 2},
        {"no finder", "S-222", true, false, "192.168.0.1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The registry is static, so trackers of the previous case would otherwise still be there.
        SimTracker::ResetAll();
        Register(QStringLiteral("10.0.0.2"), SimModel::AT500)
            ->SetIdentity(QStringLiteral("AT500 B"), QStringLiteral("S-222"), "AT500");
        Register(QStringLiteral("10.0.0.1"), SimModel::AT500)
            ->SetIdentity(QStringLiteral("AT500 A"), QStringLiteral("S-111"), "AT500");
        RecordingAT500 at500(&callback);
        // Set right before the lookup, so that the failure falls on the object discovery creates.
        if (c.noFinder)
            SimTracker::FailNextCreation();
        EXPECT_EQ(at500.SetTrackerIP(QString::fromUtf8(c.text)), c.result);
        EXPECT_EQ(at500.GetTrackerIP(), QString::fromUtf8(c.address));
        EXPECT_EQ(at500.StartParams().discoveredTrackers.size(), c.discovered);
    }
    RecordingAT500 at500(&callback);
    ASSERT_TRUE(at500.SetTrackerIP(QStringLiteral("S-111")));
    // The tracker registered second comes first: the entries stand in the order of their
    // addresses, which is also why an empty text took that one above. An entry is address, name
    // and serial number with spaces between.
    EXPECT_EQ(at500.StartParams().discoveredTrackers,
              QStringList({"10.0.0.1 AT500 A S-111", "10.0.0.2 AT500 B S-222"}));
}

TEST_F(At500OperationTest, ASecondDiscoveryReplacesTheListSoAMovedTrackerIsFoundAnew) {
    Register(QStringLiteral("10.0.0.2"), SimModel::AT500)
        ->SetIdentity(QStringLiteral("AT500 B"), QStringLiteral("S-222"), "AT500");
    RecordingAT500 at500(&callback);
    ASSERT_TRUE(at500.SetTrackerIP(QStringLiteral("S-222")));
    EXPECT_EQ(at500.GetTrackerIP(), QStringLiteral("10.0.0.2"));

    // The tracker moves to another address; discovering again lists it once.
    SimTracker::ResetAll();
    Register(QStringLiteral("10.0.0.9"), SimModel::AT500)
        ->SetIdentity(QStringLiteral("AT500 B"), QStringLiteral("S-222"), "AT500");
    // If discovery added to the list, the old address would stay ahead of the new one under the
    // same serial number and the lookup could return it.
    at500.DiscoverTrackers();
    EXPECT_EQ(at500.StartParams().discoveredTrackers, QStringList{"10.0.0.9 AT500 B S-222"});
    ASSERT_TRUE(at500.SetTrackerIP(QStringLiteral("S-222")));
    EXPECT_EQ(at500.GetTrackerIP(), QStringLiteral("10.0.0.9"));

    // Without a finder the list stays as it was.
    SimTracker::FailNextCreation();
    at500.DiscoverTrackers();
    // The one entry is from the discovery before: the list may not be emptied until there is a
    // finder to fill it.
    EXPECT_EQ(at500.StartParams().discoveredTrackers.size(), 1);
}

TEST_F(At500OperationTest, EditingTheStartParametersDiscoversFirst) {
    Register(QStringLiteral("10.0.0.2"), SimModel::AT500)
        ->SetIdentity(QStringLiteral("AT500 B"), QStringLiteral("S-222"), "AT500");
    RecordingAT500 at500(&callback);
    RuvavLMF1StartParams unused;
    // Answers any message box, so that editing the parameters cannot leave the test waiting for a
    // user.
    MessageBoxScript boxes;
    at500.SetStartParams(unused);
    // The second call would leave two entries for the one tracker if the list were added to.
    at500.SetStartParams(unused);
    EXPECT_EQ(at500.StartParams().name, at500.trackerName);
    EXPECT_EQ(at500.StartParams().discoveredTrackers, QStringList{"10.0.0.2 AT500 B S-222"})
        << "each discovery replaces the list";
}
