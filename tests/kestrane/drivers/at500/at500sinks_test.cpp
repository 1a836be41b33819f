// The AT500's event sinks on the simulated tracker: the set-up's fifteen
// connections, each sink's events as the driver receives them, and the
// driver's going, after which no event reaches it.
#include "at500fixture.h"
#include "kestrane/core/alarms.h"
#include "kestrane/drivers/at500/lmfeventsinks.h"
#include "kestrane/drivers/lmfcommon/lmfsharedbodies.h"
#include "vendor/lmf/simobjects.h"
#include "vendor/lmf/simtrackerobject.h"

using namespace lmf;

namespace {

// One expected entry of the driver's cookie list. The tests compare both fields by position, so a
// change in the order of the connections fails them as surely as a missing one.
struct Connection {
    IID iid;
    bool holdsSink;
};

// The set-up's connections in their order, without the custom-trigger one.
const QList<Connection> kWithoutCustomTrigger = {
    {LmfTrackerEvents::kAt500Iid, false},
    {LmfMeasurementConditionsEvents::kIid, true},
    {LmfMeasurementEvents::kIid, true},
    {LmfMeasurementStatusEvents::kIid, false},
    {LmfMeasurementProfilesEvents::kIid, false},
    {LmfTargetsEvents::kIid, false},
    {LmfTargetSearchEvents::kIid, false},
    {LmfMeteoStationEvents::kIid, false},
    {LmfTriggersEvents::kIid, false},
    {LmfBoolSettingEvents::kIid, true},
    {LmfStateFlagEvents::kIid, true},
    {LmfInclinationMonitoringEvents::kIid, false},
    {LmfInclinationSensorEvents::kIid, true},
    {LmfBubbleReadoutEvents::kIid, true},
};

// Copies the shared list and inserts the custom-trigger entry at index 3, between the measurement
// events (index 2) and the measurement status. The 14 entries become 15, and each later connection
// moves up by one.
QList<Connection> WithCustomTrigger() {
    QList<Connection> all = kWithoutCustomTrigger;
    all.insert(3, {LmfCustomTriggerProfileEvents::kIid, true});
    return all;
}

// Keeps the log's order and cuts the 7 characters of "advise " from each match, which leaves the
// interface's text. Entries that begin with "unadvise" do not start with the prefix, so releases
// are not counted.
QStringList AdvisedInterfaces(const SimTracker& sim) {
    QStringList advised;
    for (const QString& entry : sim.Log())
        if (entry.startsWith(QStringLiteral("advise ")))
            advised.append(entry.mid(7));
    return advised;
}

} // namespace

class At500SinkTest : public At500Fixture {
protected:
    SimObjects& Objects() const { return *sim->State()->objects; }
    // The names of the callback's calls, from the n-th on.
    QStringList CallbackNamesFrom(int n) const { return callback.Names().mid(n); }
};

// ---- The set-up's connections ------------------------------------------------------------------

TEST_F(At500SinkTest, TheSetUpMakesItsConnectionsInOrderWithTheirHoldsFlags) {
    struct Case {
        int customTriggerProfiles;
        QList<Connection> expected;
    };
    const Case cases[] = {
        {0, kWithoutCustomTrigger}, {1, WithCustomTrigger()}, {2, WithCustomTrigger()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.customTriggerProfiles);
        // The reset comes first, so the simulator must be looked up again: the pointer from the
        // previous case would name a tracker from before the reset.
        SimTracker::ResetAll();
        sim = SimTracker::Find(QStringLiteral("at500simulator"));
        auto& profiles = Objects().measurement->profiles->items;
        std::shared_ptr<sim::Profile> last;
        // Walks from the end because removeAt moves the later items down; going backwards, the
        // indexes still to be visited stay valid.
        for (qsizetype i = profiles.size() - 1; i >= 0; --i) {
            if (std::dynamic_pointer_cast<sim::CustomTriggerProfile>(profiles[i]))
                profiles.removeAt(i);
        }
        for (int i = 0; i < c.customTriggerProfiles; ++i) {
            last = sim::Make<sim::CustomTriggerProfile>(std::weak_ptr<SimState>(sim->State()));
            profiles.append(last);
        }
        // Drops whatever the arrangement above logged, so the advise entries compared below come
        // from ConnectDriver alone.
        sim->ClearLog();
        ConnectDriver();

        const auto& cookies = driver->AdviseCookies();
        // An ASSERT, because the loop below indexes the cookies by the expected list's length and
        // would read past the end of a shorter one.
        ASSERT_EQ(int(cookies.size()), c.expected.size());
        QStringList expectedIids;
        for (int i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(cookies[i].iid, c.expected[i].iid) << "connection " << i + 1;
            EXPECT_EQ(cookies[i].holdsSink, c.expected[i].holdsSink) << "connection " << i + 1;
            expectedIids.append(c.expected[i].iid.toString());
        }
        EXPECT_EQ(AdvisedInterfaces(*sim), expectedIids);
        EXPECT_TRUE(driver->m_bSinksAdvised);
        EXPECT_NE(driver->m_pTargetSink, nullptr);
        // With no custom-trigger profile last stays null and index 3 is the measurement status.
        // With two profiles it is the second one appended, and index 3 is where WithCustomTrigger
        // puts its entry.
        if (last) {
            // Only the profile with the highest index is joined.
            EXPECT_EQ(cookies[3].source.lock(), std::shared_ptr<LmfUnknown>(last));
            EXPECT_EQ(last->ConnectionCount(LmfCustomTriggerProfileEvents::kIid), 1);
        }
        driver.reset();
    }
}

TEST_F(At500SinkTest, AFailureAtConnectionKKeepsTheEarlierOnesUntilTheDriverGoes) {
    struct Case {
        int failingConnection;
        const char* member;
    };
    // The numbers are one-based places in the order with the custom trigger included. Targets, for
    // example, has index 5 in the shorter list, so it is the seventh connection here, and a
    // failure there leaves 6 cookies.
    const Case cases[] = {{2, "LmfMeasurementStatus.Conditions"},
                          {7, "LmfTracker.Targets"},
                          {11, "LmfInclinationSensor.InclinedToGravity"},
                          {15, "LmfInclinationSensor.ReadoutSource"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        SimTracker::ResetAll();
        sim = SimTracker::Find(QStringLiteral("at500simulator"));
        // The driver is built and given its tracker by hand, so that the test itself calls
        // AdviseLmfEventSinks and sees the exception it throws.
        driver = std::make_unique<RecordingAT500>(&callback);
        driver->m_pTracker = ConnectInDriverUnits(QStringLiteral("at500simulator"));
        sim->FailNext(QString::fromUtf8(c.member), SimFailure::ComError, E_FAIL);
        EXPECT_THROW(driver->AdviseLmfEventSinks(RuvavLMFBase::kModelAT500), LmfComError);
        EXPECT_EQ(int(driver->AdviseCookies().size()), c.failingConnection - 1);
        EXPECT_FALSE(driver->m_bSinksAdvised);

        const auto tracker = Objects().tracker;
        const int before = tracker->ConnectionCount(LmfTrackerEvents::kAt500Iid);
        EXPECT_EQ(before, 1);
        // The warning is raised while the first connection still stands, but Deliver runs only
        // after the driver is gone. The count is taken after the raise, so a call made during the
        // raise itself would not be mistaken for a late one.
        sim->RaiseWarning(LmfMessageNumber::kLevelChanged);
        const int callsBefore = int(callback.calls.size());
        driver.reset();
        EXPECT_EQ(tracker->ConnectionCount(LmfTrackerEvents::kAt500Iid), 0);
        EXPECT_EQ(Objects().measurement->ConnectionCount(LmfMeasurementEvents::kIid), 0);
        Deliver();
        EXPECT_EQ(int(callback.calls.size()), callsBefore) << "an event reached a deleted driver";
    }
}

// A refused join differs from a failing member: nothing is thrown, the one connection is skipped,
// and 15 - 1 = 14 cookies remain with the set-up marked as complete.
TEST_F(At500SinkTest, ARefusedJoinIsLeftOutAndTheSetUpGoesOn) {
    sim = SimTracker::Find(QStringLiteral("at500simulator"));
    sim->RefuseNextAdvise(LmfTargetsEvents::kIid);
    ConnectDriver();
    EXPECT_EQ(driver->AdviseCookies().size(), size_t(14));
    EXPECT_TRUE(driver->m_bSinksAdvised);
    for (const auto& connection : driver->AdviseCookies())
        EXPECT_NE(connection.iid, LmfTargetsEvents::kIid);
}

TEST_F(At500SinkTest, TheBaseDisconnectReleasesTheSetUpsConnections) {
    RecordingAT500 idle(&callback);
    EXPECT_TRUE(idle.RuvavLMFBase::DisconnectTracker()) << "no tracker";
    ConnectDriver();
    const auto tracker = Objects().tracker;
    // The qualified name calls the base's own version even where a derived class overrides it.
    // This version releases the tracker's own events as well, unlike the low-level driver's
    // disconnect, which keeps that one connection.
    EXPECT_TRUE(driver->RuvavLMFBase::DisconnectTracker());
    EXPECT_TRUE(driver->AdviseCookies().empty());
    EXPECT_EQ(tracker->ConnectionCount(LmfTrackerEvents::kAt500Iid), 0);
    EXPECT_EQ(Objects().inclination->ConnectionCount(LmfInclinationSensorEvents::kIid), 0);
    EXPECT_TRUE(driver->m_pTracker) << "the tracker stays";
}

// ---- A deleted driver
// ------------------------------------------------------------------------------

TEST_F(At500SinkTest, ADeletedDriverGetsNoLaterEvent) {
    ConnectDriver();
    // A sink the connections hold, joined by hand as the start-up joins its own.
    auto power = std::make_shared<PowerSupplyEventSink>(driver.get());
    // The local pointer keeps this sink alive beyond driver.reset(), so the silence checked at the
    // end cannot come from the sink itself having been destroyed.
    driver->Advise(RuvavLMFBase::kDriverConnection, Objects().power->supplies[0]->battery,
                   LmfBatteryEvents::kIid, power, true);
    // One event from each of several sources, raised with the connections in place and left
    // undelivered until the driver has been deleted.
    sim->RaiseWarning(LmfMessageNumber::kLevelChanged);
    sim->SetWeather(21.0, 750.0, 40.0);
    sim->PressTrigger(QStringLiteral("Remote Control"), 0);
    sim->SetBattery(40.0);
    sim->SetInclination(0.001, 0.002);
    const int callsBefore = int(callback.calls.size());
    driver.reset();
    Deliver();
    EXPECT_EQ(int(callback.calls.size()), callsBefore);
    EXPECT_EQ(Objects().power->supplies[0]->battery->ConnectionCount(LmfBatteryEvents::kIid), 0);
}
