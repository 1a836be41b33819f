/*
 * Drives the simulated tracker from both ends: a SimTracker handle scripts targets, beam, failures
 * and durations, while the connected Lmf objects show what a client would see. Events land in
 * recording sinks, which have to be attached before the action that raises them. Some events come
 * during the call; others wait until posted events are sent or simulated time is run with RunFor
 * or RunUntil. A simulator is found by name and keeps its state across connections, so a test that
 * loops over cases clears its sinks, counts on from earlier events or resets everything.
 */
#include "vendor/lmf/simtracker.h"

#include "framework/clock.h"
#include "support/lmf/simfixture.h"
#include "ulvo/ulvomath.h"
#include "vendor/lmf/lmfenums.h"
#include "vendor/lmf/lmfevents.h"

#include <cmath>
#include <stdexcept>

using namespace lmf;
using lmf::test::LmfSimFixture;
using lmf::test::ReceivedEvent;

namespace {

// Widens a typed interface pointer to LmfUnknown through the conversion made for the parameter, so
// one short call serves wherever an event source is passed to Listen or AfxConnectionAdvise.
LmfPtr<LmfUnknown> U(const LmfPtr<LmfUnknown>& object) {
    return object;
}

// Looks a profile up by its name and gives the first match, or an empty pointer when the model has
// none. Tests that call Select on the result directly rely on the name being there; others test
// the result to show that a model lacks a profile.
LmfPtr<LmfMeasurementProfile> Profile(const LmfPtr<LmfTracker>& tracker, const QString& name) {
    const auto profiles = tracker->Measurement()->Profiles();
    for (int i = 0; i < profiles->Count(); ++i)
        if (profiles->Item(i)->Name() == name)
            return profiles->Item(i);
    return nullptr;
}

// Brings the tracker's reports into the units the tests compare in, with angles in degrees: a
// target placed at 3.0 and 88.0 reads back as such. The order of the nine writes is itself checked
// by the test of recorded unit writes, so moving a line here breaks that test.
void SetUnits(const LmfPtr<LmfTracker>& tracker) {
    const auto settings = tracker->Settings();
    const auto units = settings->Units();
    units->SetLengthUnit(0);
    units->SetAngleUnit(3);
    units->SetTemperatureUnit(2);
    units->SetPressureUnit(0);
    units->SetHumidityUnit(0);
    units->SetTimeUnit(0);
    units->SetPercentUnit(0);
    settings->SetDateTimeFormat(0);
    settings->SetOrientationFormat(0);
}

} // namespace

// An empty subclass that names the suite; Connect, Register, Listen and the clock helpers come
// from the fixture.
class SimTrackerTest : public LmfSimFixture {};

TEST_F(SimTrackerTest, SimulatorNamesGiveTheirModelAndOtherAddressesOnlyWhenRegistered) {
    // What sets one model apart from another: its event interface, which of the two extended views
    // it answers, and how many profiles it offers.
    struct Case {
        const char* address;
        IID events;
        bool at9x0View, atsView;
        int profiles;
    };
    const Case cases[] = {
        {"at500simulator", LmfTrackerEvents::kAt500Iid, false, false, 5},
        {"AT960Simulator", LmfTrackerEvents::kAt9x0Iid, true, false, 5},
        {"ats800simulator", LmfTrackerEvents::kAtsLIid, false, true, 9},
        {"ats600simulator", LmfTrackerEvents::kAts600Iid, false, true, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const auto tracker = Connect(QString::fromLatin1(c.address));
        ASSERT_TRUE(tracker);
        EXPECT_EQ(bool(tracker.Query<LmfAT9x0Tracker>()), c.at9x0View);
        EXPECT_EQ(bool(tracker.Query<LmfTrackerAts600>()), c.atsView);
        EXPECT_EQ(tracker->Measurement()->Profiles()->Count(), c.profiles);
        // The sink is made for the model's own event interface, so a successful advise shows that
        // the tracker is a source of exactly that kind of event.
        auto sink = std::make_shared<test::RecordingSink>(QList<IID>{c.events});
        quint32 cookie = 0;
        EXPECT_TRUE(AfxConnectionAdvise(U(tracker), c.events, sink, false, cookie));
    }
    // The two ats models differ in this profile: the one with nine profiles has "Feature Scan",
    // the one with eight has not. "Ring Scan" is on both.
    EXPECT_TRUE(Profile(Connect("ats800simulator"), "Feature Scan"));
    EXPECT_FALSE(Profile(Connect("ats600simulator"), "Feature Scan"));
    EXPECT_TRUE(Profile(Connect("ats600simulator"), "Ring Scan"));

    // An address that is no simulator name gives an empty pointer until it is registered. The same
    // address connects after the next line, as the model registered for it.
    EXPECT_FALSE(Connect("10.0.0.7"));
    Register("10.0.0.7", SimModel::AT9x0)->SetIdentity("Bench", "AT960-123", "AT960");
    const auto registered = Connect("10.0.0.7");
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->SerialNumber(), QStringLiteral("AT960-123"));
    // The view must belong to the registered model, and its quick release reads true without
    // having been set.
    EXPECT_TRUE(registered.Query<LmfAT9x0Tracker>()->QuickRelease()->Value() == VARIANT_TRUE);
}

TEST_F(SimTrackerTest, FinderListsRegisteredTrackersAndCreationCanFail) {
    Register("192.168.0.12", SimModel::AtsL)->SetIdentity("Left", "ATS-12", "ATS800");
    Register("192.168.0.11", SimModel::AT500)->SetIdentity("Right", "AT500-11", "AT500");
    const auto finder = CreateTrackerFinder();
    // Fatal, as the items are read by index below.
    ASSERT_EQ(finder->Count(), 2);
    // The tracker registered second comes first, so the list is not in order of registration: it
    // is ordered by address.
    EXPECT_EQ(finder->Item(0)->Address(), QStringLiteral("192.168.0.11"));
    EXPECT_EQ(finder->Item(0)->SerialNumber(), QStringLiteral("AT500-11"));
    EXPECT_EQ(finder->Item(1)->Name(), QStringLiteral("Left"));
    // The count is 2, so the last valid index is 1. One past it throws and does not give an empty
    // pointer.
    EXPECT_THROW(finder->Item(2), LmfComError);

    // One scripted failure covers one creation, whether of a finder or of a connection. It is
    // armed again for the second call, and the third succeeds without it.
    SimTracker::FailNextCreation();
    EXPECT_FALSE(CreateTrackerFinder());
    SimTracker::FailNextCreation();
    EXPECT_FALSE(CreateConnection());
    EXPECT_TRUE(CreateConnection());
}

TEST_F(SimTrackerTest, IdentityFirmwareAndUnitWritesAreRecorded) {
    const auto sim = SimTracker::Find("AT960Simulator");
    // The arguments are the installed version, the expected version and whether the two are
    // compatible. All three are read back below.
    sim->SetFirmware("1.5.2", "1.6.0", false);
    const auto tracker = Connect("AT960Simulator");
    EXPECT_EQ(tracker->FirmwareVersion(), QStringLiteral("1.5.2"));
    EXPECT_EQ(tracker->ExpectedFirmwareVersion(), QStringLiteral("1.6.0"));
    EXPECT_EQ(tracker->IsCompatibleWithInstalledFirmware(), VARIANT_FALSE);
    // Cleared so that the entry looked for below can come only from SetUnits.
    sim->ClearLog();
    SetUnits(tracker);
    // The writes are kept in the order they were made: seven units, then the date format and the
    // orientation format. The 3 is the angle unit and the 2 the temperature unit.
    EXPECT_EQ(sim->UnitWrites(), QList<qint32>({0, 3, 2, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(sim->Log().contains(QStringLiteral("LmfUnits.SetAngleUnit")));
}

TEST_F(SimTrackerTest, AsynchronousCommandsEndByEventAfterTheirDuration) {
    struct Case {
        // Serves both as the label in the trace and as the key under which the duration is set, so
        // it must be the name the simulator knows the command by.
        const char* command;
        int dispid;
        // Starts the command without waiting; its end is seen by the event alone.
        std::function<void(const LmfPtr<LmfTracker>&)> start;
    };
    const Case cases[] = {
        {"Initialize", LmfTrackerEvents::InitializeFinished, [](auto t) { t->Initialize(); }},
        {"GoHomePosition", LmfTrackerEvents::GoHomePositionFinished,
         [](auto t) { t->GoHomePosition(); }},
        {"PositionTo", LmfTrackerEvents::PositionToFinished,
         [](auto t) { t->PositionTo(false, false, 10.0, 80.0, 3.0); }},
        {"GetDirection", LmfTrackerEvents::GetDirectionFinished, [](auto t) { t->GetDirection(); }},
    };
    const auto sim = SimTracker::Find("at500simulator");
    const auto tracker = Connect("at500simulator");
    const auto sink = Listen(U(tracker), LmfTrackerEvents::kAt500Iid);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        sim->SetDuration(c.command, 400);
        // The sink is shared by all cases, so events of the former command have to go before the
        // wait below can mean anything.
        sink->events.clear();
        const quint32 start = Now();
        c.start(tracker);
        ASSERT_TRUE(RunUntil([&] { return !sink->events.isEmpty(); }, 2000));
        // The event must not come before the set 400 ms, and may be at most 50 ms late.
        EXPECT_GE(Now() - start, 400u);
        EXPECT_LE(Now() - start, 450u);
        EXPECT_EQ(sink->events[0].dispid, c.dispid);
        // The completion events carry different numbers of arguments but have the exception last,
        // so it is indexed from the end. An empty pointer there means success.
        const auto exception =
            sink->events[0].Arg<LmfPtr<LmfUnknown>>(int(sink->events[0].args.size()) - 1);
        EXPECT_FALSE(exception);
    }
}

TEST_F(SimTrackerTest, AFailedCompletionCarriesItsExceptionObject) {
    const auto sim = SimTracker::Find("at500simulator");
    const auto tracker = Connect("at500simulator");
    const auto sink = Listen(U(tracker), LmfTrackerEvents::kAt500Iid);
    // The failure is scripted by number alone. The title and hint checked below come from the
    // simulator's own text for that number.
    sim->FailNextCompletion("Initialize", 200018);
    // The call itself does not throw. The failure travels in the completion event, as its second
    // argument.
    tracker->Initialize();
    ASSERT_TRUE(RunUntil([&] { return !sink->events.isEmpty(); }, 5000));
    const auto exception = sink->events[0].Arg<LmfPtr<LmfUnknown>>(1).Query<ILmfExceptionCOM>();
    ASSERT_TRUE(exception);
    EXPECT_EQ(exception->Number(), 200018);
    EXPECT_EQ(exception->Title(), QStringLiteral("Laser warming up"));
    EXPECT_FALSE(exception->Hint().isEmpty());
}

TEST_F(SimTrackerTest, ScriptedFailuresReachTheCallerAsThemselves) {
    const auto sim = SimTracker::Find("at500simulator");
    const auto tracker = Connect("at500simulator");
    // The key is the interface name, a dot and the method name. The first part comes back as the
    // error's Interface().
    sim->FailNext("LmfTracker.Name", SimFailure::ComError, E_UNEXPECTED);
    try {
        tracker->Name();
        FAIL();
    } catch (const LmfComError& e) {
        EXPECT_EQ(e.Error(), E_UNEXPECTED);
        EXPECT_EQ(e.Interface(), QStringLiteral("LmfTracker"));
    }
    // This kind throws the smart pointer itself and not a class derived from std::exception, so a
    // handler has to catch LmfPtr<ILmfExceptionCOM> by name to see it.
    sim->FailNext("LmfTracker.Name", SimFailure::LmfException, E_FAIL, 200071);
    try {
        tracker->Name();
        FAIL();
    } catch (const LmfPtr<ILmfExceptionCOM>& e) {
        ASSERT_TRUE(e);
        EXPECT_EQ(e->Number(), 200071);
        EXPECT_EQ(e->Description(), QStringLiteral("The beam does not reach a target."));
    }
    // The pointer thrown may be empty. A handler must therefore test it before asking for a number
    // or description.
    sim->FailNext("LmfTracker.Name", SimFailure::NullException);
    try {
        tracker->Name();
        FAIL();
    } catch (const LmfPtr<ILmfExceptionCOM>& e) {
        EXPECT_FALSE(e);
    }
    sim->FailNext("LmfTracker.Name", SimFailure::Other);
    EXPECT_THROW(tracker->Name(), std::runtime_error);
    // Each failure above was used up by one call, so the fifth call goes through.
    EXPECT_FALSE(tracker->Name().isEmpty());

    // A failing query and an unsupported interface are different things. The first throws; the
    // second, as an at500 has no AT9x0 view, gives an empty pointer.
    sim->FailNextQuery(LmfAT9x0Tracker::kIid, E_UNEXPECTED);
    EXPECT_THROW((void)tracker.Query<LmfAT9x0Tracker>(), LmfComError);
    EXPECT_FALSE(tracker.Query<LmfAT9x0Tracker>());

    // Refuses one advise only. It returns false without throwing, and the same sink and cookie
    // variable can be used to try again.
    sim->RefuseNextAdvise(LmfTrackerEvents::kAt500Iid);
    auto sink = std::make_shared<test::RecordingSink>(QList<IID>{LmfTrackerEvents::kAt500Iid});
    quint32 cookie = 0;
    EXPECT_FALSE(AfxConnectionAdvise(U(tracker), LmfTrackerEvents::kAt500Iid, sink, true, cookie));
    EXPECT_TRUE(AfxConnectionAdvise(U(tracker), LmfTrackerEvents::kAt500Iid, sink, true, cookie));
    EXPECT_TRUE(AfxConnectionUnadvise(U(tracker), LmfTrackerEvents::kAt500Iid, sink, true, cookie));
    const QStringList log = sim->Log();
    // The filter matches parts of words, so "unadvise" counts too: one refused advise, one
    // accepted and one unadvise make three. A refused advise is therefore logged like any other.
    EXPECT_EQ(log.filter("advise").size(), 3);
    EXPECT_TRUE(log.last().startsWith("unadvise"));
}

TEST_F(SimTrackerTest, ErrorDescriptionKnownAndUnknown) {
    const auto tracker = Connect("ats600simulator");
    const auto known = tracker->GetErrorDescription(200071);
    EXPECT_EQ(known->Number(), 200071);
    EXPECT_EQ(known->Title(), QStringLiteral("No target"));
    // A number the simulator has no text for still gives an object, with a title made from the
    // number and an empty hint, so the result can be used without a null check.
    const auto unknown = tracker->GetErrorDescription(424242);
    EXPECT_EQ(unknown->Number(), 424242);
    EXPECT_EQ(unknown->Title(), QStringLiteral("Error 424242"));
    EXPECT_TRUE(unknown->Hint().isEmpty());
}

TEST_F(SimTrackerTest, ShutDownDeliversDisconnectedFirstAndLaterCallsFailUntilConnect) {
    // Both ways of ending the connection must look the same to a client. The second pass also
    // shows that the first left the simulator usable.
    for (bool sleep : {false, true}) {
        SCOPED_TRACE(sleep ? "sleep" : "shut down");
        const auto tracker = Connect("ats800simulator");
        const auto sink = Listen(U(tracker), LmfTrackerEvents::kAtsLIid);
        if (sleep)
            tracker->SleepUntil(45352.5);
        else
            tracker->ShutDown();
        // No events are pumped between the call and this check, so the event must have been
        // delivered before the call returned.
        ASSERT_EQ(sink->events.size(), 1);
        EXPECT_EQ(sink->events[0].dispid, LmfTrackerEvents::Disconnected);
        // The old pointer stays valid as an object, but a call on it now fails with the code for a
        // lost connection.
        try {
            tracker->Name();
            FAIL();
        } catch (const LmfComError& e) {
            EXPECT_EQ(e.Error(), RPC_E_DISCONNECTED);
        }
        const auto again = Connect("ats800simulator");
        // Connecting again gives back the same object, so pointers held from before work once
        // more.
        EXPECT_TRUE(again == tracker);
        EXPECT_EQ(again->Name(), QStringLiteral("ATS800 Simulator"));
    }
}

TEST_F(SimTrackerTest, SelectRaisesSelectedChanged) {
    const auto tracker = Connect("at500simulator");
    const auto profiles = tracker->Measurement()->Profiles();
    const auto sink = Listen(U(profiles), LmfMeasurementProfilesEvents::kIid);
    // Fetched before selecting, so that the event's argument and the list's selection can both be
    // compared with it by identity.
    const auto timed = Profile(tracker, "Continuous Time");
    timed->Select();
    // Select only queues the event. A client that looks at its sink straight after the call sees
    // nothing; the event comes once posted events are sent.
    EXPECT_TRUE(sink->events.isEmpty());
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(sink->events.size(), 1);
    EXPECT_EQ(sink->events[0].dispid, LmfMeasurementProfilesEvents::SelectedChanged);
    EXPECT_TRUE(sink->events[0].Arg<LmfPtr<LmfUnknown>>(1) == timed);
    EXPECT_TRUE(profiles->Selected() == timed);
}

TEST_F(SimTrackerTest, StationaryPointTakesTheTimeOfItsAccuracy) {
    const auto sim = SimTracker::Find("at500simulator");
    // Placed before connecting, so that the tracker is already locked when the connection is made.
    sim->PlaceTarget(3.0, 88.0, 4.0);
    const auto tracker = Connect("at500simulator");
    EXPECT_TRUE(sim->IsLocked());
    SetUnits(tracker);
    const auto measurement = tracker->Measurement();
    const auto sink = Listen(U(measurement), LmfMeasurementEvents::kIid);
    const auto stationary = Profile(tracker, "Stationary").Query<LmfStationaryProfile>();
    ASSERT_TRUE(stationary);
    Profile(tracker, "Stationary")->Select();
    struct Case {
        // The accuracy setting and the time one point must take with it.
        qint32 accuracy;
        quint32 ms;
    };
    for (const Case c : {Case{LmfAccuracy::Precise, 5000}, Case{LmfAccuracy::Standard, 2000},
                         Case{LmfAccuracy::Fast, 500}}) {
        SCOPED_TRACE(c.accuracy);
        sink->events.clear();
        // The setting is written before each start, as the duration is what follows from it.
        stationary->Accuracy()->SetValue(c.accuracy);
        const quint32 start = Now();
        measurement->StartMeasurement();
        // The status changes within the call that starts the measurement; no time needs to run
        // first.
        EXPECT_EQ(measurement->Status()->Value(), LmfMeasurementStatusValue::Measuring);
        // The limit of 6000 ms leaves room for the longest case, Precise at 5000 ms.
        ASSERT_TRUE(RunUntil([&] { return !sink->events.isEmpty(); }, 6000));
        EXPECT_GE(Now() - start, c.ms);
        EXPECT_LE(Now() - start, c.ms + 50);
        const auto results =
            sink->events[0].Arg<LmfPtr<LmfUnknown>>(1).Query<LmfMeasurementResults>();
        ASSERT_EQ(results->Count(), 1);
        const auto point = results->Item(0).Query<LmfPointResult3D>();
        ASSERT_TRUE(point);
        // Compared with a tolerance because the simulator's noise has not been switched off here.
        // The test of units turns it off and can ask for far closer values.
        EXPECT_NEAR(point->Position()->HorizontalAngle()->Value(), 3.0, 0.001);
        EXPECT_NEAR(point->Position()->Distance()->Value(), 4.0, 0.0001);
        // The tracker is ready again by the time the result has arrived, which is what lets the
        // next case start at once.
        EXPECT_EQ(measurement->Status()->Value(), LmfMeasurementStatusValue::Ready);
    }
}

TEST_F(SimTrackerTest, TenMillisecondStreamGivesOneHundredResultsInOneSecond) {
    const auto tracker = Connect("AT960Simulator");
    const auto measurement = tracker->Measurement();
    const auto sink = Listen(U(measurement), LmfMeasurementEvents::kIid);
    const auto timed = Profile(tracker, "Continuous Time").Query<LmfContinuousTimeProfile>();
    // One result every 10 ms over a run of 1000 ms gives the 100 results counted at the end.
    timed->TemporalPeriod()->SetValue(10.0);
    Profile(tracker, "Continuous Time")->Select();
    // A period of zero is refused, and the refused write leaves the 10 ms in place: the count at
    // the end depends on it.
    EXPECT_THROW(timed->TemporalPeriod()->SetValue(0.0), LmfComError);
    measurement->StartMeasurement();
    RunFor(1000);
    measurement->StopMeasurement();
    // Gives results still under way the time to arrive. It also shows that the stream has stopped,
    // as ten more results would otherwise come in this time.
    RunFor(100);
    int results = 0;
    DATE last = 0;
    // One event may carry several results, so results are counted through their lists and not by
    // the number of events.
    for (const auto& event :
         sink->Of(LmfMeasurementEvents::kIid, LmfMeasurementEvents::MeasurementArrived)) {
        const auto list = event.Arg<LmfPtr<LmfUnknown>>(1).Query<LmfMeasurementResults>();
        for (int i = 0; i < list->Count(); ++i) {
            const auto stream = list->Item(i).Query<LmfStreamResult3D>();
            ASSERT_TRUE(stream);
            // The last time is kept across events, so time must rise strictly through the whole
            // stream and not just within one list.
            EXPECT_GT(stream->TimeStamp(), last);
            last = stream->TimeStamp();
            // The finer time stamp is an interface of its own, which stream results do not answer
            // unless the test has scripted it.
            EXPECT_FALSE(list->Item(i).Query<LmfTimeStamp>());
            ++results;
        }
    }
    EXPECT_EQ(results, 100);
}

TEST_F(SimTrackerTest, StreamResultsAreStampedWithTheLocalClockAsOleDates) {
    // Noon local time on 2 January 2026, an hour east of UTC.
    Clock::SetLocalTimeSource(
        [] { return QDateTime(QDate(2026, 1, 2), QTime(12, 0), Qt::OffsetFromUTC, 3600); });
    const auto sim = SimTracker::Find("AT960Simulator");
    const auto tracker = Connect("AT960Simulator");
    const auto sink = Listen(U(tracker->Measurement()), LmfMeasurementEvents::kIid);
    // Three results in one event: the checks below expect a single arrival whose list holds three.
    sim->DeliverMeasurements(3, 3);
    DeliverQueuedEvents();
    // Cleared before the first fatal check. Such a check leaves the test when it fails, and the
    // fixed time would otherwise stay set for the tests after it.
    Clock::SetLocalTimeSource({});
    const auto arrived =
        sink->Of(LmfMeasurementEvents::kIid, LmfMeasurementEvents::MeasurementArrived);
    ASSERT_EQ(arrived.size(), 1);
    const auto list = arrived[0].Arg<LmfPtr<LmfUnknown>>(1).Query<LmfMeasurementResults>();
    ASSERT_EQ(list->Count(), 3);
    // An OLE date counts days from 30 December 1899, with the time of day as the fraction. For 2
    // January 2026 at noon that is 46024.5. Taken in UTC, the time would be 11:00 and the fraction
    // smaller by 1/24, so the exact comparison tells the two apart.
    const double noon = double(QDate(1899, 12, 30).daysTo(QDate(2026, 1, 2))) + 0.5;
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(list->Item(i).Query<LmfStreamResult3D>()->TimeStamp(), noon);
}

TEST_F(SimTrackerTest, BeamLossEndsTheStreamAndTheBeamComesBack) {
    const auto sim = SimTracker::Find("ats600simulator");
    const auto tracker = Connect("ats600simulator");
    const auto measurement = tracker->Measurement();
    const auto status = measurement->Status();
    // Three sinks on three sources: the results, the status value and the list of conditions. All
    // are attached before the stream starts, so the loss of the beam can be followed in each.
    const auto results = Listen(U(measurement), LmfMeasurementEvents::kIid);
    const auto statusSink = Listen(U(status), LmfMeasurementStatusEvents::kIid);
    const auto conditions = Listen(U(status->Conditions()), LmfMeasurementConditionsEvents::kIid);
    Profile(tracker, "Continuous Time")->Select();
    measurement->StartMeasurement();
    // Long enough for several results to arrive, so that the failure comes in the middle of a
    // running stream.
    RunFor(350);
    sim->BreakBeam();
    EXPECT_FALSE(sim->IsLocked());
    RunFor(500);
    const auto arrived = results->events;
    // At least three arrivals with results must come before the last one, which carries the
    // failure.
    ASSERT_GE(arrived.size(), 4);
    // The stream ends with an ordinary arrival event whose third argument holds an exception. A
    // client that reads only the results would miss the end.
    const auto failure = arrived.last().Arg<LmfPtr<LmfUnknown>>(2).Query<ILmfExceptionCOM>();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Number(), LmfConditionNumber::NoTarget);
    EXPECT_EQ(statusSink->events.last().Arg<short>(1), LmfMeasurementStatusValue::NotReady);
    EXPECT_EQ(status->Conditions()->Item(0)->Number(), LmfConditionNumber::NoTarget);
    // The loss of the beam is one change to the conditions and must be reported once.
    EXPECT_EQ(conditions->events.size(), 1);
    // Starting without a target is refused by the call itself and not by a later event. The number
    // is the same one that the condition carries.
    try {
        measurement->StartMeasurement();
        FAIL();
    } catch (const LmfPtr<ILmfExceptionCOM>& e) {
        EXPECT_EQ(e->Number(), LmfConditionNumber::NoTarget);
    }
    // Getting the beam back undoes all of it: the lock, the ready status and the empty list of
    // conditions. The short run after it lets the change take effect.
    sim->RestoreBeam();
    RunFor(10);
    EXPECT_TRUE(sim->IsLocked());
    EXPECT_EQ(status->Value(), LmfMeasurementStatusValue::Ready);
    EXPECT_EQ(status->Conditions()->Count(), 0);
}

TEST_F(SimTrackerTest, LevelMeteoAndPowerEventsArriveAtTheirConstants) {
    const auto sim = SimTracker::Find("at500simulator");
    const auto tracker = Connect("at500simulator");
    SetUnits(tracker);
    const auto sensor = tracker->InclinationSensor();
    const auto monitoring = sensor->Monitoring();
    // One sink stands in for five event interfaces, as a client's single handler object might.
    // Of() later picks the events apart by interface and dispid.
    const QList<IID> levelIids = {LmfInclinationMonitoringEvents::kIid,
                                  LmfBubbleReadoutEvents::kIid, LmfBoolSettingEvents::kIid,
                                  LmfStateFlagEvents::kIid, LmfInclinationSensorEvents::kIid};
    auto level = std::make_shared<test::RecordingSink>(levelIids);
    quint32 cookie = 0;
    ASSERT_TRUE(AfxConnectionAdvise(U(monitoring), LmfInclinationMonitoringEvents::kIid, level,
                                    true, cookie));
    ASSERT_TRUE(AfxConnectionAdvise(U(sensor->ReadoutSource()), LmfBubbleReadoutEvents::kIid, level,
                                    true, cookie));
    ASSERT_TRUE(AfxConnectionAdvise(U(sensor->InclinedToGravity()), LmfBoolSettingEvents::kIid,
                                    level, true, cookie));
    ASSERT_TRUE(AfxConnectionAdvise(U(monitoring->ThresholdExceeded()), LmfStateFlagEvents::kIid,
                                    level, true, cookie));
    ASSERT_TRUE(
        AfxConnectionAdvise(U(sensor), LmfInclinationSensorEvents::kIid, level, true, cookie));

    // Monitoring is switched on and its threshold set before the inclination changes, so that the
    // change is seen and judged. Of the two angles set next, 0.004 is below the threshold of 0.005
    // and 0.006 above it.
    monitoring->Active()->SetValue(VARIANT_TRUE);
    monitoring->Threshold()->SetValue(0.005);
    sim->SetInclination(0.004, 0.006);
    sensor->InclinedToGravity()->SetValue(VARIANT_TRUE);
    // 300 ms is shorter than the 350 ms run below, so the completion event falls within that run.
    sim->SetDuration("GetInclinationToGravity", 300);
    // The object returned is kept, because the completion event must carry this same object.
    const auto gravity = sensor->GetInclinationToGravity();
    EXPECT_NEAR(sensor->InclinationToGravityResult()->FirstAngle()->Value(), 0.004, 1e-12);
    sensor->ReadoutSource()->Start();
    // While the source runs, these 350 ms give three bubble readouts.
    RunFor(350);
    sensor->ReadoutSource()->Stop();

    ASSERT_EQ(level
                  ->Of(LmfInclinationMonitoringEvents::kIid,
                       LmfInclinationMonitoringEvents::InclinationChanged)
                  .size(),
              1);
    // The event for the flag carries the flag object itself as its first argument, which a handler
    // can use to tell flags apart by name.
    const auto flag = level->Of(LmfStateFlagEvents::kIid, LmfStateFlagEvents::Changed);
    ASSERT_EQ(flag.size(), 1);
    EXPECT_EQ(flag[0].Arg<LmfPtr<LmfUnknown>>(0).Query<LmfStateFlag>()->Name(),
              QStringLiteral("Threshold Exceeded"));
    const auto otg = level->Of(LmfBoolSettingEvents::kIid, LmfBoolSettingEvents::Changed);
    ASSERT_EQ(otg.size(), 1);
    EXPECT_TRUE(otg[0].Arg<bool>(1));
    EXPECT_EQ(level->Of(LmfBubbleReadoutEvents::kIid, LmfBubbleReadoutEvents::BubbleReadoutArrived)
                  .size(),
              3);
    const auto finished = level->Of(LmfInclinationSensorEvents::kIid,
                                    LmfInclinationSensorEvents::GetInclinationToGravityFinished);
    ASSERT_EQ(finished.size(), 1);
    // Identity ties the completion to the request that was made, which equal angles alone would
    // not.
    EXPECT_TRUE(finished[0].Arg<LmfPtr<LmfUnknown>>(1) == gravity);
    // Events are told apart by these numbers at the sink, so the values are written out here.
    // Renumbering a constant must fail this test even where the checks above, which use the
    // constants themselves, would still pass.
    EXPECT_EQ(LmfInclinationMonitoringEvents::InclinationChanged, 1);
    EXPECT_EQ(LmfBubbleReadoutEvents::BubbleReadoutArrived, 2);
    EXPECT_EQ(LmfBoolSettingEvents::Changed, 3);
    EXPECT_EQ(LmfStateFlagEvents::Changed, 4);
    EXPECT_EQ(LmfInclinationSensorEvents::GetInclinationToGravityFinished, 5);

    const auto supply = tracker->PowerSource()->PowerSupply();
    // A second sink, so that the power events can be counted and read by position without the
    // level events among them.
    auto power = std::make_shared<test::RecordingSink>(
        QList<IID>{LmfBatteryEvents::kIid, LmfPowerSupplyKindEvents::kIid});
    ASSERT_TRUE(
        AfxConnectionAdvise(U(supply->Battery()), LmfBatteryEvents::kIid, power, true, cookie));
    ASSERT_TRUE(AfxConnectionAdvise(U(supply->SupplyKind()), LmfPowerSupplyKindEvents::kIid, power,
                                    true, cookie));
    sim->SetBattery(64.5);
    sim->SetSupplyKind(LmfSupplyKindValue::Battery);
    const auto meteo = Listen(U(tracker->MeteoStation()), LmfMeteoStationEvents::kIid);
    // The arguments are temperature, pressure and humidity. The event has another order, with
    // humidity before pressure, so 40.0 is its third argument and 755.0 its fourth.
    sim->SetWeather(21.5, 755.0, 40.0);
    // The power and weather events were queued by the setters above and reach their sinks here.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(power->events.size(), 2);
    // Events keep the order in which the script caused them: battery level first, then the kind of
    // supply.
    EXPECT_EQ(power->events[0].dispid, 1);
    EXPECT_DOUBLE_EQ(power->events[0].Arg<double>(1), 64.5);
    EXPECT_EQ(power->events[1].dispid, 2);
    EXPECT_EQ(power->events[1].Arg<qint32>(1), LmfSupplyKindValue::Battery);
    EXPECT_DOUBLE_EQ(supply->Battery()->Value(), 64.5);
    ASSERT_EQ(meteo->events.size(), 1);
    EXPECT_EQ(meteo->events[0].dispid, LmfMeteoStationEvents::EnvironmentalValuesChanged);
    EXPECT_DOUBLE_EQ(meteo->events[0].Arg<double>(1), 21.5);
    EXPECT_DOUBLE_EQ(meteo->events[0].Arg<double>(2), 40.0);
    EXPECT_DOUBLE_EQ(meteo->events[0].Arg<double>(3), 755.0);
}

TEST_F(SimTrackerTest, UnitsChangeWhatTheTrackerReports) {
    const auto sim = SimTracker::Find("at500simulator");
    // Chosen so that the converted values are easy to check: 90 degrees is half of pi, and 2.0
    // becomes 2000 in millimetres.
    sim->PlaceTarget(90.0, 90.0, 2.0);
    // Without noise the results can be held to the very small tolerances below.
    sim->SetNoise(0, 0);
    const auto tracker = Connect("at500simulator");
    SetUnits(tracker);
    // The common units are set first and then three of them overridden, before the measurement is
    // delivered.
    tracker->Settings()->Units()->SetLengthUnit(LmfLengthUnit::Millimeter);
    tracker->Settings()->Units()->SetAngleUnit(LmfAngleUnit::Radian);
    tracker->Settings()->Units()->SetTemperatureUnit(LmfTemperatureUnit::Fahrenheit);
    const auto sink = Listen(U(tracker->Measurement()), LmfMeasurementEvents::kIid);
    sim->DeliverMeasurements(1, 1);
    QCoreApplication::sendPostedEvents();
    const auto stream = sink->events[0]
                            .Arg<LmfPtr<LmfUnknown>>(1)
                            .Query<LmfMeasurementResults>()
                            ->Item(0)
                            .Query<LmfStreamResult3D>();
    EXPECT_NEAR(stream->Position()->Distance()->Value(), 2000.0, 1e-9);
    EXPECT_NEAR(stream->Position()->HorizontalAngle()->Value(), M_PI / 2, 1e-12);
    // The station's own starting temperature is 20 °C, and 20 × 9 / 5 + 32 = 68. The unit applies
    // to readings outside the measurements too.
    EXPECT_NEAR(tracker->MeteoStation()->Temperature()->Value(), 68.0, 1e-9);
}

TEST_F(SimTrackerTest, TriggeredPointsPositionsTriggersAndProbes) {
    const auto sim = SimTracker::Find("AT960Simulator");
    // The number beside each tip chooses its type, and the last argument is the number of faces,
    // read back as 2 below.
    sim->AddProbe("B-Probe", {{"Tip 1", 1}, {"Tip 2", 2}, {"Tip 3", 3}}, 2);
    const auto tracker = Connect("AT960Simulator");
    SetUnits(tracker);
    const auto targets = tracker->Targets();
    // The sinks are attached before the probe and its tip are selected, as those selections are
    // the first two events expected.
    const auto targetSink = Listen(U(targets), LmfTargetsEvents::kIid);
    const auto custom = Profile(tracker, "Custom Trigger");
    const auto triggered = Listen(U(custom), LmfCustomTriggerProfileEvents::kIid);
    const auto triggerSink = Listen(U(tracker->Triggers()), LmfTriggersEvents::kIid);

    const auto probe = targets->FindByName("B-Probe").Query<LmfProbe>();
    ASSERT_TRUE(probe);
    probe->Select();
    const auto tips = probe->Tips();
    ASSERT_EQ(tips->Count(), 3);
    // Tip 1 has no special type, while tips 2 and 3 each answer the interface of their own number.
    EXPECT_FALSE(tips->Item(0).Query<LmfTipType2>());
    EXPECT_TRUE(tips->Item(1).Query<LmfTipType2>());
    EXPECT_TRUE(tips->Item(2).Query<LmfTipType3>());
    EXPECT_EQ(tips->Item(2)->Number()->Value(), 3);
    EXPECT_EQ(probe->Faces()->Count(), 2);
    tips->Item(1)->Select();
    sim->DeliverTriggeredPoints(3);
    sim->DeliverPosition();
    sim->PressTrigger("Remote Control", 1);
    // Delivers everything queued so far in one go. The order checked below is therefore the order
    // of the calls above, kept by the queue.
    QCoreApplication::sendPostedEvents();

    QList<int> dispids;
    for (const auto& e : targetSink->events)
        dispids << e.dispid;
    // Selecting the probe, selecting its tip and delivering a position each give one event, and
    // nothing else may come between them.
    EXPECT_EQ(dispids,
              QList<int>({LmfTargetsEvents::SelectedChanged, LmfTargetsEvents::ActiveTipChanged,
                          LmfTargetsEvents::TargetPositionChanged}));
    EXPECT_TRUE(targetSink->events[2].Arg<LmfPtr<LmfUnknown>>(1).Query<LmfMeasurementResult>());
    const auto list =
        triggered->events.at(0).Arg<LmfPtr<LmfUnknown>>(1).Query<LmfTriggeredMeasurements>();
    // The three points come together in one list within one event, not as three events.
    EXPECT_EQ(list->Count(), 3);
    // A triggered point gives its angles as plain numbers in radians, even though the units set
    // above are degrees. A vertical angle of 90 degrees is therefore checked as half of pi.
    EXPECT_NEAR(list->Item(0)->VerticalAngle(), M_PI / 2, 0.01);
    // The first argument says which trigger was used and the second what happened to it, so both
    // must be read to interpret a press.
    const auto press = triggerSink->events.at(0);
    EXPECT_EQ(press.Arg<LmfPtr<LmfUnknown>>(0).Query<LmfTrigger>()->Name(),
              QStringLiteral("Remote Control"));
    const auto what = press.Arg<LmfPtr<LmfUnknown>>(1).Query<LmfTriggerEvent>();
    EXPECT_EQ(what->State(), LmfTriggerState::Pressed);
    EXPECT_EQ(what->ButtonIndex(), 1);
}

TEST_F(SimTrackerTest, TargetSearchFindsATargetInRangeAndReportsOtherwise) {
    const auto sim = SimTracker::Find("ats800simulator");
    // Away from where the head points on connecting, so the tracker starts without a lock.
    sim->PlaceTarget(40.0, 80.0, 6.0);
    const auto tracker = Connect("ats800simulator");
    SetUnits(tracker);
    EXPECT_FALSE(sim->IsLocked());
    const auto search = tracker->TargetSearch();
    const auto sink = Listen(U(search), LmfTargetSearchEvents::kIid);
    search->Start();
    ASSERT_TRUE(RunUntil([&] { return !sink->events.isEmpty(); }, 3000));
    // A search that finds nothing still ends with its event, this time with an exception as the
    // third argument.
    EXPECT_TRUE(sink->events[0].Arg<LmfPtr<LmfUnknown>>(2).Query<ILmfExceptionCOM>());
    tracker->PositionTo(false, false, 39.0, 80.5, 6.0);
    // Lets the move come to its end before the second search starts. The head then rests 1 degree
    // and 0.5 degrees from the target, near enough to find it.
    RunFor(1100);
    search->Start();
    // The sink is not cleared, so the second search is awaited as the second event.
    ASSERT_TRUE(RunUntil([&] { return sink->events.size() == 2; }, 3000));
    EXPECT_FALSE(sink->events[1].Arg<LmfPtr<LmfUnknown>>(2));
    EXPECT_TRUE(sim->IsLocked());
    // The head was sent to 39.0 and must now point at 40.0: a successful search turns it onto the
    // target and does not merely lock.
    EXPECT_NEAR(tracker->Direction()->HorizontalAngle()->Value(), 40.0, 1e-9);
}

TEST_F(SimTrackerTest, AMoveLocksOntoTheReflectorItComesToRestOn) {
    const auto sim = SimTracker::Find("at500simulator");
    sim->PlaceTarget(0.0, 90.0, 5.0);
    const auto tracker = Connect("at500simulator");
    SetUnits(tracker);
    // The later steps are about losing and regaining the lock, so the test is pointless unless it
    // holds here.
    ASSERT_TRUE(sim->IsLocked());
    const auto status = tracker->Measurement()->Status();
    const auto moves = Listen(U(tracker), LmfTrackerEvents::kAt500Iid);

    // Away from the reflector, beyond the beam's reach of it: the lock is
    // lost, and the tracker says so.
    tracker->PositionTo(false, false, 5.0, 97.0, 10.0);
    // The moves are counted on without clearing the sink, so the three waits in this test look for
    // one, two and three events.
    ASSERT_TRUE(RunUntil([&] { return moves->events.size() == 1; }, 3000));
    EXPECT_FALSE(sim->IsLocked());
    EXPECT_EQ(status->Value(), LmfMeasurementStatusValue::NotReady);
    // Fatal, because the condition is then read by index.
    ASSERT_EQ(status->Conditions()->Count(), 1);
    EXPECT_EQ(status->Conditions()->Item(0)->Number(), LmfConditionNumber::NoTarget);

    // Back onto it without a search: the beam at rest on the reflector locks.
    tracker->PositionTo(false, false, 0.0, 90.0, 5.0);
    ASSERT_TRUE(RunUntil([&] { return moves->events.size() == 2; }, 3000));
    EXPECT_TRUE(sim->IsLocked());
    EXPECT_EQ(status->Value(), LmfMeasurementStatusValue::Ready);
    EXPECT_EQ(status->Conditions()->Count(), 0);

    // Just beside it, but not on it: nothing to lock onto, and a measurement
    // cannot start.
    tracker->PositionTo(false, false, 0.5, 90.0, 5.0);
    // The head is now 0.5 degrees beside the reflector, about 4 cm at a distance of 5 m. That is
    // already too far for a beam at rest to lock.
    ASSERT_TRUE(RunUntil([&] { return moves->events.size() == 3; }, 3000));
    EXPECT_FALSE(sim->IsLocked());
    EXPECT_EQ(status->Value(), LmfMeasurementStatusValue::NotReady);
    Profile(tracker, "Stationary")->Select();
    // The profile can be selected without a lock. It is the start that throws, with the number of
    // the condition shown by the status.
    try {
        tracker->Measurement()->StartMeasurement();
        FAIL();
    } catch (const LmfPtr<ILmfExceptionCOM>& e) {
        EXPECT_EQ(e->Number(), LmfConditionNumber::NoTarget);
    }
}

TEST_F(SimTrackerTest, ScanRegionsAndLinesAreWrittenCommittedAndReadBack) {
    const auto tracker = Connect("ats800simulator");
    SetUnits(tracker);
    const auto area = Profile(tracker, "Area Scan").Query<LmfAreaScanProfile>();
    ASSERT_TRUE(area);
    const auto regions = area->Regions();
    const auto changed = Listen(U(regions), LmfScanRegionsEvents::kIid);
    // Removes the regions that may be there already, so that the count of one and the first item
    // below refer to the region added here.
    regions->Clear();
    const auto region = regions->Add();
    // The spacing has a range of its own: 1.0 is refused by an exception, and the 0.002 written
    // next is taken.
    EXPECT_THROW(region->PointSpacing()->SetValue(1.0), LmfComError);
    region->PointSpacing()->SetValue(0.002);
    region->SetFlag(VARIANT_FALSE);
    const auto perimeter = region->Perimeters()->Add();
    perimeter->Points()->Add(10.0, 80.0, 5.0);
    perimeter->Points()->Add(12.0, 80.0, 5.0);
    perimeter->Points()->Add(11.0, 82.0, 5.0);
    // Ends the edit. The whole of it, from clearing to the last point, must give exactly one
    // change event.
    regions->Commit();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(changed->events.size(), 1);
    ASSERT_EQ(regions->Count(), 1);
    // Fetched anew from the list, so the values compared are those kept by the regions and not
    // those of the object used for writing.
    const auto readBack = regions->Item(0);
    EXPECT_EQ(readBack->Flag(), VARIANT_FALSE);
    EXPECT_DOUBLE_EQ(readBack->PointSpacing()->Value(), 0.002);
    // The list gives a plain perimeter, which has to be queried as a polygon before its points can
    // be reached.
    const auto points = readBack->Perimeters()->Item(0).Query<LmfPerimeterPolygon>()->Points();
    ASSERT_EQ(points->Count(), 3);
    EXPECT_DOUBLE_EQ(points->Item(2)->V()->Value(), 82.0);
    EXPECT_DOUBLE_EQ(area->EstimatedDuration()->TotalSeconds(), 10.0);

    // Lines follow the same pattern as regions: add, fill in, commit, then read back through the
    // list.
    const auto lineProfile = Profile(tracker, "Line Scan").Query<LmfLineScanProfile>();
    const auto lines = lineProfile->Lines();
    const auto line = lines->Add();
    line->LineToLineMode()->SetValue(1);
    line->Polylines()->Add()->Points()->Add(1.0, 90.0, 3.0);
    lines->Commit();
    EXPECT_EQ(lines->Item(0)->Polylines()->Item(0)->Points()->Count(), 1);
    EXPECT_EQ(lines->Item(0)->LineToLineMode()->Value(), 1);
    EXPECT_TRUE(Profile(tracker, "Ring Scan").Query<LmfRingScanProfile>());
    EXPECT_TRUE(Profile(tracker, "Feature Scan").Query<LmfFeatureScanProfile>());
    // A profile of another kind gives an empty pointer, so the successful queries above do tell
    // the kinds apart.
    EXPECT_FALSE(Profile(tracker, "Stationary").Query<LmfAreaScanProfile>());
}

TEST_F(SimTrackerTest, StreamedResultsCarryAPreciseTimeStampWhenScripted) {
    const auto sim = SimTracker::Find("AT960Simulator");
    const auto tracker = Connect("AT960Simulator");
    const auto sink = Listen(U(tracker->Measurement()), LmfMeasurementEvents::kIid);
    sim->DeliverMeasurements(1, 1);
    // Switched on between the two deliveries, so the first result must stay without the finer
    // stamp and only the second have it. Of the five numbers, the first is the hours and the last
    // the microseconds.
    sim->SetPreciseTimeStamps(true, {0, 0, 0, 0, 7});
    sim->DeliverMeasurements(1, 1);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(sink->events.size(), 2);
    const auto first = sink->events[0].Arg<LmfPtr<LmfUnknown>>(1).Query<LmfMeasurementResults>();
    EXPECT_FALSE(first->Item(0).Query<LmfTimeStamp>());
    const auto second = sink->events[1].Arg<LmfPtr<LmfUnknown>>(1).Query<LmfMeasurementResults>();
    const auto stamp = second->Item(0).Query<LmfTimeStamp>();
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->Hours(), 0);
    EXPECT_EQ(stamp->Microseconds(), 7);
    // The finer stamp comes in addition: the same object still answers as a stream result.
    EXPECT_TRUE(second->Item(0).Query<LmfStreamResult3D>());
}

TEST_F(SimTrackerTest, IoControlBoxHandShakesWithTheRobot) {
    // An at500 has no control box, and asking for one gives an empty pointer and no exception.
    EXPECT_FALSE(CreateIoConnector()->Connect("at500simulator", 0));
    const auto box = CreateIoConnector()->Connect("AT960Simulator", 0);
    ASSERT_TRUE(box);
    const auto channels = box->Channels();
    LmfPtr<LmfDigitalOutput> go;
    LmfPtr<LmfPositionReachedInput> reached;
    // The channels are found by name, so the test does not depend on their order or number. The
    // query then gives the kind of channel needed for writing or reading.
    for (int i = 0; i < channels->Count(); ++i) {
        const auto channel = channels->Item(i);
        if (channel->Name() == QStringLiteral("Robot Go"))
            go = channel.Query<LmfDigitalOutput>();
        if (channel->Name() == QStringLiteral("Robot Position Reached"))
            reached = channel.Query<LmfPositionReachedInput>();
    }
    ASSERT_TRUE(go);
    ASSERT_TRUE(reached);
    // At rest the robot counts as having reached its position, so this input is already true
    // before any move.
    EXPECT_EQ(reached->State(), VARIANT_TRUE);
    go->SetState(VARIANT_TRUE);
    EXPECT_EQ(go->State(), VARIANT_TRUE);
    // The input has to be seen to fall before its rise is awaited. Waiting only for true would
    // succeed at once on the state left from before the move.
    ASSERT_TRUE(RunUntil([&] { return reached->State() == VARIANT_FALSE; }, 1000));
    ASSERT_TRUE(RunUntil([&] { return reached->State() == VARIANT_TRUE; }, 3000));
    EXPECT_EQ(box->Disconnect(), S_OK);
    // After a successful disconnect the box object still exists, but calls on it throw.
    EXPECT_THROW(box->Name(), LmfComError);
}

TEST_F(SimTrackerTest, TheIoControlBoxDoesAsTheTestSays) {
    const auto sim = SimTracker::Find(QStringLiteral("AT960Simulator"));
    const auto box = CreateIoConnector()->Connect("AT960Simulator", 0);
    ASSERT_TRUE(box);
    // A channel taken away closes the gap; the others keep their order.
    sim->RemoveIoChannel(QStringLiteral("Robot Program Active"));
    const auto channels = box->Channels();
    ASSERT_EQ(channels->Count(), 2);
    // "Robot Position Reached" has moved up to index 1, where a client that relied on fixed
    // positions would not expect it.
    EXPECT_EQ(channels->Item(1)->Name(), QStringLiteral("Robot Position Reached"));
    EXPECT_THROW(channels->Item(2), LmfComError);

    // A refused value leaves the output as it was: no move starts.
    const auto go = channels->Item(0).Query<LmfDigitalOutput>();
    // Makes the box refuse the value true. The write itself does not throw, so the refusal shows
    // only when the state is read back.
    sim->RefuseRobotGo(true);
    go->SetState(VARIANT_TRUE);
    EXPECT_EQ(go->State(), VARIANT_FALSE);
    // Taken, it starts no move while the robot's program is stopped.
    sim->RefuseRobotGo(std::nullopt);
    sim->SetRobotProgramActive(false);
    go->SetState(VARIANT_TRUE);
    // The output has taken the value this time, so the lack of movement below is due to the
    // stopped program and not to a refusal.
    EXPECT_TRUE(sim->RobotGo());
    // The wait must run out: for 5000 ms the input never falls, which it would do if a move began.
    EXPECT_FALSE(RunUntil([&] { return !sim->RobotPositionReached(); }, 5000));

    // A disconnect answers the scripted code once; a failure code throws.
    sim->SetIoDisconnectCode(1);
    EXPECT_EQ(box->Disconnect(), 1);
    EXPECT_NO_THROW(box->Name());
    sim->SetIoDisconnectCode(E_FAIL);
    EXPECT_THROW(box->Disconnect(), LmfComError);
    // The scripted codes are used up and the failed attempt left the connection standing, so this
    // call is the one that really disconnects.
    EXPECT_EQ(box->Disconnect(), S_OK);
    EXPECT_THROW(box->Name(), LmfComError);
}

// Directions compare as directions: a reflector on either side of the zero
// direction, or at 180° written either way, is found by a head sent to it
// written the other way, and the search reaches as far round the zero
// direction as elsewhere.
TEST_F(SimTrackerTest, LockCaptureAndSearchFindTheReflectorWhicheverWayItsDirectionIsWritten) {
    // Each pair is one direction written two ways, a full turn apart: 359.999 - 360 = -0.001, and
    // 180 - 360 = -180. Subtracting the plain numbers would give 360 where the true difference is
    // 0.
    const struct {
        double reflector; // where the reflector rests, H degrees
        double head;      // the same direction written the other way
    } cases[] = {{0.0, 360.0}, {359.999, -0.001}, {180.0, -180.0}, {-180.0, 180.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("reflector at H %1, head sent to H %2")
                         .arg(c.reflector)
                         .arg(c.head)
                         .toStdString());
        // All cases use the same simulator, so the target, the durations and the head's direction
        // left by the former case have to go.
        SimTracker::ResetAll();
        const auto sim = SimTracker::Find("at500simulator");
        // Short durations keep the many moves and searches of each case well within the waits of
        // 1000 ms.
        sim->SetDuration("PositionTo", 10);
        sim->SetDuration("TargetSearch", 10);
        // Placed before the connection is made. The tracker may therefore hold the reflector
        // already, which is why every check below begins by leaving it.
        sim->PlaceTarget(c.reflector, 90.0, 5.0);
        const auto tracker = ConnectInDriverUnits("at500simulator");
        const auto moves = Listen(U(tracker), LmfTrackerEvents::kAt500Iid);
        const auto search = tracker->TargetSearch();
        // A radius of 5 cm reaches 5° round, as far as a searching move.
        search->Radius()->SetValue(0.05);
        const auto searches = Listen(U(search), LmfTargetSearchEvents::kIid);
        // A move to H, searching or not; whether it ended without an error.
        const auto move = [&](bool searching, double h) {
            // Events are gathered over the whole case, so a new one is recognised by the count
            // growing. The last event is then the one for this move.
            const auto before = moves->events.size();
            tracker->PositionTo(searching, false, h, 90.0, 5.0);
            EXPECT_TRUE(RunUntil([&] { return moves->events.size() > before; }, 1000));
            // The third argument of the event is its exception; an empty one means that the move
            // succeeded.
            return !moves->events.last().Arg<LmfPtr<LmfUnknown>>(2);
        };
        const auto searched = [&] {
            const auto before = searches->events.size();
            search->Start();
            EXPECT_TRUE(RunUntil([&] { return searches->events.size() > before; }, 1000));
            return !searches->events.last().Arg<LmfPtr<LmfUnknown>>(2);
        };
        // A lock alone is not enough: the head must also point at the reflector. The angles are
        // compared by AngleDifference, since the tracker may report 0 where the reflector was
        // placed at 360, or the reverse.
        const auto onReflector = [&] {
            const auto direction = tracker->Direction();
            return sim->IsLocked() &&
                   std::abs(AngleDifference(direction->HorizontalAngle()->Value(), c.reflector)) <
                       1e-9;
        };
        // Turns the head a quarter turn away so that the next check starts without a lock. The
        // fatal check inside ends only this helper and not the test.
        const auto leave = [&] {
            move(false, c.head + 90.0);
            ASSERT_FALSE(sim->IsLocked());
        };

        // Capture: a beam at rest on the reflector locks.
        leave();
        // The move does not search. It locks because the head comes to rest on the reflector,
        // given in the other notation.
        EXPECT_TRUE(move(false, c.head));
        EXPECT_TRUE(onReflector());
        // A searching move and a search from beside it, 5° round either way.
        for (const double away : {5.0, -5.0}) {
            leave();
            // The searching move is sent to a point beside the reflector and must end on it. For a
            // reflector at 0 with the head sent to 360, the two passes aim at 365 and 355.
            EXPECT_TRUE(move(true, c.head + away)) << away;
            EXPECT_TRUE(onReflector()) << away;
            leave();
            // Now without searching, so the head stays 5 degrees away and the separate search has
            // to do the finding.
            move(false, c.head + away);
            EXPECT_TRUE(searched()) << away;
            EXPECT_TRUE(onReflector()) << away;
        }
        // 6° round is beyond the search.
        for (const double away : {6.0, -6.0}) {
            leave();
            // A searching move that finds nothing ends with an error in its event, though the move
            // itself was made.
            EXPECT_FALSE(move(true, c.head + away)) << away;
            EXPECT_FALSE(sim->IsLocked()) << away;
            // Started from where the failed move left the head, still 6 degrees away, so the
            // separate search has the same reach as the searching move.
            EXPECT_FALSE(searched()) << away;
            EXPECT_FALSE(sim->IsLocked()) << away;
        }
        // Lock: a beam that comes back finds the reflector within the search
        // range, round the zero direction too.
        leave();
        // The head rests 5 degrees beside the reflector, unlocked, when the beam is broken and
        // restored.
        move(false, c.head + 5.0);
        sim->BreakBeam();
        sim->RestoreBeam();
        // Checked without running any time: restoring the beam both locks it and turns the head
        // onto the reflector before the call returns.
        EXPECT_TRUE(onReflector());
    }
}
