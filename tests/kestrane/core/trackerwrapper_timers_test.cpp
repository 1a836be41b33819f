// The wrapper's timers and polls: position updates for the host, the
// beam-state check that drives the lights and the beam-break recovery, and
// the weather readings and pushes for each weather source.
#include "kestrane/core/trackerwrapper.h"

#include "framework/clock.h"
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/units.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/trackerllcallbacktw.h"
#include "kestrane/devices/tkrweatherparams.h"
#include "kestrane/process/activeprocessmanager.h"
#include "kestrane/process/notificationobject.h"
#include "support/kestrane/testowner.h"
#include "support/kestrane/teststation.h"
#include "support/kestrane/unitsguard.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using recording::Arg;

namespace {

// The host gets the first component scaled by this factor, so a polled 2.0 becomes about 78.74.
// The other two components go over unscaled.
constexpr double kInches = 39.37007874015748;
// Upper bound for the waits on timers. qWaitFor returns as soon as its condition holds, so the
// full time is spent only when a test fails.
constexpr int kWaitMs = 3000;

const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 30, 15), Qt::LocalTime);

// A process that records the tracker events it receives.
class EventProcess : public NotificationObject {
public:
    // The list is borrowed, so it has to exist whenever an event is delivered.
    explicit EventProcess(QList<int>* events) : m_events(events) {}
    NotificationObject* MakeNewCopy() const override {
        // The copy is built on the same list pointer, so the test sees the events whether the
        // prototype or a copy of it receives them. The assignment then carries over the base class
        // state as well.
        auto* copy = new EventProcess(m_events);
        *copy = *this;
        return copy;
    }
    void OnTrackerEvent(int event) override { m_events->append(event); }

private:
    QList<int>* m_events;
};

// The local time stands still while it lives.
class FixedClock {
public:
    // The time source is global to the program, so it also reaches code that the test does not
    // call directly. Two of these must not be nested: the inner one's destructor would remove the
    // outer one's source too.
    FixedClock() {
        Clock::SetLocalTimeSource([] { return kNow; });
    }
    ~FixedClock() { Clock::SetLocalTimeSource({}); }
};

// The arguments run temperature, pressure, humidity, the order that SetWeather and ReadWeather use
// as well. No time stamp is set here, so a test that checks one is looking at what the reading
// itself stored.
WeatherMan Reading(float t, float p, float h) {
    WeatherMan weather;
    weather.SetTemperature(t);
    weather.SetPressure(p);
    weather.SetHumidity(h);
    return weather;
}

// ---- Position updates ------------------------------------------------------

TEST(WrapperPositionTest, TicksSendThePolledPositionToTheHostInInches) {
    RecordedWrapper w;
    w.wrapper.SetUpdateVXWhenNotMeasuring(true);
    ASSERT_TRUE(w.wrapper.GetWindowsMessenger()->IsWindowCreated());
    // Waiting runs the event loop, without which no timer message would arrive. Two updates are
    // required because one alone would not show that the timer repeats.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w.owner.messenger.Count("OnPosUpdate") >= 2; }, kWaitMs));
    const Vector host(2.0 * kInches, -30.0, 80.0);
    EXPECT_EQ(w.owner.messenger.CallsOf("OnPosUpdate").first(),
              "OnPosUpdate(data" + Arg(host) + ",true)");
    EXPECT_EQ(w.driver->CallsOf("FastPollPosition").first(), "FastPollPosition(false)");
    // The wrapper keeps the position exactly as the driver delivered it. The conversion to inches
    // applies to the host's copy, so the two must not be compared directly.
    EXPECT_EQ(w.wrapper.GetLastGoodTkrPosDHV(), w.driver->polledPosition);
}

TEST(WrapperPositionTest, AFailedOrRefusedPollSendsNothing) {
    RecordedWrapper w;
    w.driver->answers["FastPollPosition"] = false;
    // The tick is called directly, so neither a window nor a running timer is needed to test what
    // it does.
    w.wrapper.OnPositionTimer();
    EXPECT_TRUE(w.owner.messenger.calls.isEmpty());
    EXPECT_TRUE(w.wrapper.GetLastGoodTkrPosDHV().IsZero());

    // A tick inside a running poll does not poll again.
    w.driver->answers["FastPollPosition"] = true;
    // The driver runs this hook in the middle of its own poll, which puts the tick inside a poll
    // that has not returned yet.
    w.driver->duringPoll = [&] { w.wrapper.OnPositionTimer(); };
    Vector dhv;
    ASSERT_TRUE(w.wrapper.PollPosition(dhv, true));
    // The one call counted here is the failed tick from the start of the test. The nested tick
    // added none, and the outer poll is recorded under PollPosition instead.
    EXPECT_EQ(w.driver->Count("FastPollPosition"), 1);
    // The outer poll succeeded and still sent nothing: a poll made by a caller hands its position
    // back, while telling the host is the work of the timer tick.
    EXPECT_TRUE(w.owner.messenger.calls.isEmpty());
}

TEST(WrapperPositionTest, PollsAreRefusedDuringAPollExceptForTypesEightAndThirteen) {
    for (const int type : {5, 8, 13, 1}) {
        RecordedWrapper w(type);
        bool inner = false;
        // For types 8 and 13 the nested poll reaches the driver and runs the hook again. Without
        // this flag the polls would nest without end.
        bool once = true;
        w.driver->duringPoll = [&] {
            if (!once)
                return;
            once = false;
            Vector nested;
            inner = w.wrapper.FastPollPosition(nested, false);
        };
        Vector dhv;
        EXPECT_TRUE(w.wrapper.PollPosition(dhv, true)) << type;
        EXPECT_EQ(dhv, w.driver->polledPosition);
        // The nested poll's answer is taken inside the hook, while the outer poll is still under
        // way. Types 5 and 1 refuse it there, and the outer poll succeeds for all four types
        // regardless.
        EXPECT_EQ(inner, type == 8 || type == 13) << type;
        // The measuring flag has to be down once the outer poll returns, whether the nested poll
        // ran or was refused. An IsMeasuring that stayed true would make the wrapper look busy
        // after the poll had ended.
        EXPECT_FALSE(w.wrapper.IsMeasuring()) << type << ": the outer poll's flag was lost";
    }
}

TEST(WrapperPositionTest, OnlyASuccessfulPollBecomesTheLastGoodPosition) {
    RecordedWrapper w;
    // A position the driver does not deliver, so it is plain afterwards whether the failed poll
    // overwrote it.
    w.wrapper.SetLastGoodTkrPos(Vector(9, 9, 9));
    w.driver->answers["PollPosition"] = false;
    Vector dhv;
    EXPECT_FALSE(w.wrapper.PollPosition(dhv, true));
    EXPECT_EQ(w.wrapper.GetLastGoodTkrPosDHV(), Vector(9, 9, 9));
    w.driver->answers["PollPosition"] = true;
    EXPECT_TRUE(w.wrapper.PollPosition(dhv, false));
    EXPECT_EQ(w.wrapper.GetLastGoodTkrPosDHV(), w.driver->polledPosition);
    // The failed poll is recorded too, and the flag reaches the driver as the caller gave it. The
    // last good position was stored with the flag false, so storing does not depend on passing
    // true.
    EXPECT_EQ(w.driver->CallsOf("PollPosition"),
              (QStringList{"PollPosition(true)", "PollPosition(false)"}));
}

TEST(WrapperPositionTest, UpdatesWhenNotMeasuringByTrackerType) {
    struct Case {
        int type;
        bool on;
        bool timer;
        bool streams;
    };
    // Types 5 and 0 are polled by the timer, types 23, 1, 4 and 11 send positions by themselves,
    // and type 25 uses both ways. Switching off leaves no timer, but type 25 still needs the call
    // that tells the driver to stop sending.
    for (const Case& c :
         {Case{5, true, true, false}, Case{25, true, true, true}, Case{23, true, false, true},
          Case{1, true, false, true}, Case{4, true, false, true}, Case{11, true, false, true},
          Case{0, true, true, false}, Case{5, false, false, false}, Case{25, false, false, true}}) {
        RecordedWrapper w(c.type);
        w.wrapper.SetUpdateVXWhenNotMeasuring(c.on);
        // The window is there after the call in the cases that switch the updates off as well.
        EXPECT_TRUE(w.wrapper.GetWindowsMessenger()->IsWindowCreated());
        EXPECT_EQ(w.wrapper.GetUpdateVXWhenNotMeasuring(), c.on) << c.type;
        // The result of KillTimer serves as the probe: it is true when a timer with this id was
        // running. The check also ends the timer, so it can be made once per wrapper.
        EXPECT_EQ(w.wrapper.GetWindowsMessenger()->KillTimer(TrackerWrapper::kPositionTimer),
                  c.timer)
            << c.type;
        EXPECT_EQ(w.driver->CallsOf("ToggleSendReflectorPositions"),
                  c.streams ? QStringList{"ToggleSendReflectorPositions(" + Arg(c.on) + ")"}
                            : QStringList())
            << c.type;
    }
}

TEST(WrapperPositionTest, ThePeriodFollowsTheUpdateRateKeptInRange) {
    struct Case {
        double rate;
        UINT ms;
    };
    // The period is 1000 ms divided by the rate, cut to whole milliseconds and held between 100
    // and 10000. A rate of 1.5 gives 666.67 and so 666, and a rate of 50 would give 20 but is
    // raised to 100. Zero and negative rates, for which the division makes no sense, get the
    // longest period.
    for (const Case& c : {Case{1.5, 666}, Case{10.0, 100}, Case{4.0, 250}, Case{50.0, 100},
                          Case{0.0, 10000}, Case{-2.0, 10000}}) {
        RecordedWrapper w;
        w.driver->settings.updateRateWhenNotMeasuring = c.rate;
        EXPECT_EQ(w.wrapper.PositionTimerPeriod(), c.ms) << c.rate;
    }
}

TEST(WrapperPositionTest, LookingForATargetAsksWhetherTheBeamIsOnIt) {
    RecordedWrapper w;
    w.driver->status.onRetro = true;
    EXPECT_TRUE(w.wrapper.LookForTarget(Vector(1, 2, 3)));
    // The order matters: the status says something about the target only when it is fetched after
    // the beam has been pointed there.
    EXPECT_EQ(w.driver->calls, (QStringList{"PointAt((1,2,3),false)", "UpdateTkrStatus()"}));
    // onRetro is still true from the first call. The answer must be false all the same, because a
    // status that could not be updated describes the beam before the move.
    w.driver->answers["UpdateTkrStatus"] = false;
    EXPECT_FALSE(w.wrapper.LookForTarget(Vector(1, 2, 3)));
    w.driver->answers["PointAt"] = false;
    w.driver->calls.clear();
    EXPECT_FALSE(w.wrapper.LookForTarget(Vector(1, 2, 3)));
    // When pointing fails the status is not even asked for. UpdateTkrStatus is still set to fail
    // here, so the recorded calls, not the false result, show which step ended the search.
    EXPECT_EQ(w.driver->calls, QStringList{"PointAt((1,2,3),false)"});
}

// ---- Beam state --------------------------------------------------------------

TEST(WrapperBeamStateTest, ATimerTickActsOnceOnEachNewState) {
    RecordedWrapper w;
    TWWindowsMessenger& window = *w.wrapper.GetWindowsMessenger();
    TrackerLLCallBack& callback = *w.wrapper.GetCallBack();
    // The callback just records the state. The owner hears of it when the window next compares
    // that state with the one it last acted on, which is why the second check below does nothing.
    callback.OnBeamValidADMDistance();
    window.CheckBeamState();
    window.CheckBeamState();
    EXPECT_EQ(w.owner.calls, QStringList{"OnBeamSetADM()"});
    EXPECT_EQ(w.owner.messenger.calls, QStringList{"OnBeamResetComplete()"});

    // Resetting the count makes the next check act again although the state is still the same ADM
    // distance.
    callback.ResetStatusPollCount();
    window.CheckBeamState();
    EXPECT_EQ(w.owner.calls, (QStringList{"OnBeamSetADM()", "OnBeamSetADM()"}));

    callback.OnBeamOnRetro();
    window.CheckBeamState();
    callback.OnBeamValidIFMDistance();
    window.CheckBeamState();
    EXPECT_EQ(w.owner.calls.mid(2), (QStringList{"OnBeamReturn()", "OnBeamSetIFM()"}));
    // Four checks acted but three completions were sent: two for the ADM distance and one for the
    // IFM distance. The return to the reflector on its own does not complete a reset.
    EXPECT_EQ(w.owner.messenger.Count("OnBeamResetComplete"), 3);
}

TEST(WrapperBeamStateTest, TheBeamStateTimerRunsOnTheWindow) {
    RecordedWrapper w;
    // The timer belongs to the messenger's window, so the window has to exist before the timer is
    // set.
    ASSERT_TRUE(w.wrapper.EnsureMessengerWindow());
    w.wrapper.SetCheckStatusTimer(TrackerWrapper::kBeamStatePeriodMs);
    w.driver->OnBeamValidIFMDistance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.owner.Count("OnBeamSetIFM") == 1; }, kWaitMs));
    // A different state is needed to see a second action, since ticks on an unchanged state do
    // nothing.
    w.driver->OnBeamBroken();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.owner.Count("OnBeamBreak") == 1; }, kWaitMs));
    w.wrapper.KillCheckStatusTimer();
    // The state changes once more after the timer is gone. A tick still being handled would turn
    // it into a second OnBeamSetIFM.
    w.driver->OnBeamValidIFMDistance();
    ProcessWaitingMessages();
    EXPECT_EQ(w.owner.Count("OnBeamSetIFM"), 1);
}

TEST(WrapperBeamStateTest, ABrokenBeamBeepsOnlyWhenTheTrackerIsStarted) {
    for (const bool started : {false, true}) {
        RecordedWrapper w;
        w.driver->status.started = started;
        TWWindowsMessenger& window = *w.wrapper.GetWindowsMessenger();
        // The beam is put on the reflector first, so that the break below is a change from an
        // intact beam.
        window.SetBeamState(TWWindowsMessenger::BeamOnRetro);
        window.CheckBeamState();
        // Created after the first check, so what it records belongs to the break alone.
        BeepRecorder beeps;
        window.SetBeamState(TWWindowsMessenger::BeamBroken);
        window.CheckBeamState();
        // The owner is told of the break in both cases; the started flag decides about the sound
        // and nothing else here.
        EXPECT_EQ(w.owner.calls.last(), "OnBeamBreak()") << started;
        ASSERT_EQ(beeps.Calls().size(), started ? 1 : 0);
        if (started) {
            EXPECT_EQ(beeps.Calls()[0].kind, 16u);
        }
    }
}

TEST(WrapperBeamStateTest, DuringAProcessTheBeamStateBecomesAProcessEvent) {
    RecordedWrapper w;
    QList<int> events;
    EventProcess prototype(&events);
    ASSERT_TRUE(w.wrapper.GetProcessManager()->StartProcess(&w.wrapper, prototype));
    // With these two settings a break outside a process leaves a recovery pending. The missing
    // recovery at the end therefore comes from the running process, not from recovery being off.
    w.driver->autoRecoverAfterBeamBreak = 1;
    w.driver->settings.beamBreakBehavior = 2;
    TWWindowsMessenger& window = *w.wrapper.GetWindowsMessenger();
    window.SetBeamState(TWWindowsMessenger::BeamValidIFM);
    window.CheckBeamState();
    window.SetBeamState(TWWindowsMessenger::BeamBroken);
    window.CheckBeamState();
    window.SetBeamState(TWWindowsMessenger::BeamOnRetro);
    window.CheckBeamState();
    window.SetBeamState(TWWindowsMessenger::BeamValidADM);
    window.CheckBeamState();
    // Four state changes give three events. The IFM distance gives 1 and the break gives 0, while
    // the return and the ADM distance together add a single 1. The messenger's calls follow the
    // same pattern, with completed, initiated and completed.
    EXPECT_EQ(events, (QList<int>{1, 0, 1}));
    EXPECT_EQ(
        w.owner.messenger.calls,
        (QStringList{"OnBeamResetComplete()", "OnBeamResetInitiated()", "OnBeamResetComplete()"}));
    EXPECT_FALSE(w.wrapper.IsBeamRecoveryPending()) << "no recovery while a process runs";
}

TEST(WrapperBeamStateTest, WithoutAnOwnerTheBeamStateIsOnlyLogged) {
    TrackerWrapper wrapper;
    // Taking the lines empties the log of what earlier tests wrote, so the match below can come
    // only from this wrapper.
    AppLog::TakeRecentLines();
    wrapper.GetWindowsMessenger()->SetBeamState(TWWindowsMessenger::BeamValidADM);
    wrapper.GetWindowsMessenger()->CheckBeamState();
    // The 3 is the numeric value of BeamValidADM, which the log prints in place of the name.
    EXPECT_TRUE(AppLog::TakeRecentLines().join("\n").contains("beam state 3 without an owner"));
}

// ---- Beam-break recovery -----------------------------------------------------

TEST(WrapperRecoveryPostingTest, ABrokenBeamOutsideAProcessPostsTheRecoveryOfTheBehaviour) {
    struct Case {
        int behavior;
        UINT message; // 0: none
    };
    // Behaviour 1 posts WM_APP + 5 and behaviour 2 posts WM_APP + 6. Behaviour 0 posts nothing
    // even though automatic recovery is on, so both settings have to agree before a recovery
    // starts.
    for (const Case& c : {Case{1, WM_APP + 5}, Case{2, WM_APP + 6}, Case{0, 0}}) {
        RecordedWrapper w;
        // The recovery is posted as a message to this window and is handled later, not inside
        // CheckBeamState. The window must therefore exist before the beam breaks.
        ASSERT_TRUE(w.wrapper.EnsureMessengerWindow());
        MessageSpy spy(*w.wrapper.GetWindowsMessenger());
        w.driver->autoRecoverAfterBeamBreak = 1;
        w.driver->settings.beamBreakBehavior = c.behavior;
        TWWindowsMessenger& window = *w.wrapper.GetWindowsMessenger();
        window.SetBeamState(TWWindowsMessenger::BeamOnRetro);
        window.CheckBeamState();
        window.SetBeamState(TWWindowsMessenger::BeamBroken);
        window.CheckBeamState();
        // The recovery counts as pending from the moment it is posted, before its message has been
        // handled.
        EXPECT_EQ(w.wrapper.IsBeamRecoveryPending(), c.message != 0) << c.behavior;
        // Switched off meanwhile, a posted home only ends the recovery; the
        // recoveries themselves are tested with the wrapper's processes.
        w.driver->autoRecoverAfterBeamBreak = 0;
        ProcessWaitingMessages();
        // The spy writes the message number in hexadecimal, followed by its two parameters. WM_APP
        // is 0x8000, so behaviour 1 is expected as 0x8005,0,0.
        EXPECT_EQ(spy.seen, c.message
                                ? QStringList{QStringLiteral("0x%1,0,0").arg(c.message, 0, 16)}
                                : QStringList())
            << c.behavior;
        // Handling the message has to clear the pending mark even when no recovery was carried
        // out. A mark left standing would block later recoveries, as the next test shows for a
        // second request.
        EXPECT_FALSE(w.wrapper.IsBeamRecoveryPending()) << c.behavior;
    }
}

TEST(WrapperRecoveryPostingTest, NoRecoveryWhenOffForA6DTargetOrWhileOneIsPending) {
    {
        RecordedWrapper w;
        w.wrapper.EnsureMessengerWindow();
        // A behaviour is chosen but automatic recovery is left at its initial value, so this block
        // shows that the behaviour alone is not enough.
        w.driver->settings.beamBreakBehavior = 2;
        w.wrapper.AutoIFM();
        EXPECT_FALSE(w.wrapper.IsBeamRecoveryPending()) << "automatic recovery off";
    }
    {
        RecordedWrapper w;
        w.wrapper.EnsureMessengerWindow();
        // Recovery is on here, which leaves the 6D target as the reason for the refusal.
        w.driver->autoRecoverAfterBeamBreak = 1;
        Reflector probe;
        probe.name = "T-Probe";
        probe.is6D = true;
        w.driver->GetCurrentReflectors()->AddReflector(probe);
        // Adding the reflector is not enough: the one that is active decides, and it is selected
        // by its name.
        w.driver->GetCurrentReflectors()->SetActiveReflectorInUI("T-Probe");
        w.wrapper.AutoIFM();
        EXPECT_FALSE(w.wrapper.IsBeamRecoveryPending()) << "6D target";
    }
    RecordedWrapper w;
    w.wrapper.EnsureMessengerWindow();
    MessageSpy spy(*w.wrapper.GetWindowsMessenger());
    w.driver->autoRecoverAfterBeamBreak = 1;
    w.wrapper.AutoIFM();
    // The first request's message has not been handled yet, because no messages are processed
    // between the two calls. The second request finds the pending mark and posts nothing.
    w.wrapper.AutoIFM();
    ProcessWaitingMessages();
    EXPECT_EQ(spy.seen.size(), 1);
}

// ---- Weather -----------------------------------------------------------------

TEST(WrapperWeatherTest, ReadingFromEachSource) {
    // Both guards are declared before the wrapper, so they are destroyed after it and still apply
    // while it shuts down.
    FixedClock clock;
    TestStationKind stationKind(TrackerLowLevel::stationPerceptionII);
    RecordedWrapper w;
    // The three sources hold different numbers, so a value taken from the wrong one cannot pass
    // unnoticed.
    w.driver->manualWeather = Reading(19.0f, 740.0f, 30.0f);
    w.driver->stationReading = Reading(22.0f, 765.0f, 50.0f);
    ASSERT_TRUE(w.driver->CreateExternalWeatherSource(TrackerLowLevel::stationPerceptionII));
    // latest refers to the station made last, so it can be set up only after the source has been
    // created.
    TestStation::latest->temperature = 23.5;
    TestStation::latest->pressure = 750.5;
    TestStation::latest->humidity = 41.0;

    struct Case {
        int source;
        bool read;
        double t, p, h;
        QString text;
    };
    for (const Case& c :
         {Case{0, true, 19.0, 740.0, 30.0, "Manually Input Values"},
          Case{1, true, 22.0, 765.0, 50.0, "Internal Station"},
          Case{2, true, 23.5, 750.5, 41.0, "Test Station"}, Case{3, false, 0, 0, 0, "unchanged"},
          Case{4, false, 0, 0, 0, "unchanged"}}) {
        w.driver->weatherSource = c.source;
        double t = 0.0;
        double p = 0.0;
        double h = 0.0;
        // A marker text: for sources 3 and 4 it must come back untouched, which shows that a
        // refused reading does not name a source.
        QString text = "unchanged";
        MessageBoxScript boxes;
        EXPECT_EQ(w.wrapper.ReadWeather(t, p, h, text), c.read) << c.source;
        EXPECT_EQ(text, c.text) << c.source;
        if (!c.read)
            continue;
        EXPECT_DOUBLE_EQ(t, c.t) << c.source;
        EXPECT_DOUBLE_EQ(p, c.p) << c.source;
        EXPECT_DOUBLE_EQ(h, c.h) << c.source;
        // The alarm ranges were tested against the reading.
        EXPECT_DOUBLE_EQ(w.driver->alarms->GetAirTemperature(), c.t) << c.source;
        EXPECT_DOUBLE_EQ(w.driver->alarms->GetAirPressure(), c.p) << c.source;
        EXPECT_DOUBLE_EQ(w.driver->alarms->GetHumidity(), c.h) << c.source;
    }
    // The external reading was kept with the time it was taken.
    EXPECT_EQ(w.driver->externalWeather.GetTimeStamp(), kNow.toSecsSinceEpoch());
    EXPECT_FLOAT_EQ(w.driver->externalWeather.GetTemperature(), 23.5f);
}

TEST(WrapperWeatherTest, AFailedReadingIsFalse) {
    RecordedWrapper w;
    w.driver->weatherSource = 1;
    w.driver->answers["ReadWeatherSourceStatus"] = false;
    double t = 0.0;
    double p = 0.0;
    double h = 0.0;
    QString text;
    EXPECT_FALSE(w.wrapper.ReadWeather(t, p, h, text));
    WeatherMan weather = Reading(1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(w.wrapper.ReadWeather(weather, text));
    // The caller's record already held values, so the failure leaves them as they were.
    EXPECT_EQ(weather, Reading(1.0f, 2.0f, 3.0f));
    // A failed reading must not reach the alarm ranges, or they would be tested against values
    // that were not measured.
    EXPECT_FALSE(w.driver->alarms->HasReading(Alarms::airTemperature));
    // A caller that holds no weather (a measurement's) gets the source's last
    // good one, never zeros.
    w.driver->internalWeather = Reading(18.0f, 700.0f, 45.0f);
    // A default-constructed record counts as holding no weather, unlike the one with 1, 2 and 3
    // above, and so it is filled even though the call returns false.
    WeatherMan none;
    EXPECT_FALSE(w.wrapper.ReadWeather(none, text));
    EXPECT_EQ(none, w.driver->internalWeather);

    // An external source without a station tells the operator and reads nothing.
    w.driver->weatherSource = 2;
    MessageBoxScript boxes;
    EXPECT_FALSE(w.wrapper.ReadWeather(t, p, h, text));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, "No External Source connected!");
}

TEST(WrapperWeatherTest, AStoredNotReadHumidityIsTakenAsItStandsIntoAWeatherRecord) {
    FixedClock clock;
    TestStationKind stationKind(TrackerLowLevel::stationThommenHM30);
    RecordedWrapper w;
    w.driver->stationReading = Reading(22.0f, 765.0f, 50.0f);
    ASSERT_TRUE(w.driver->CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30));
    // Counted after the station was created, so reads made while connecting are not mistaken for
    // reads made by ReadWeather.
    const int stationReads = TestStation::latest->reads;

    for (const int source : {1, 2}) {
        w.driver->weatherSource = source;
        // A reference to the driver's own record: assigning to it below changes what the driver
        // holds for this source.
        WeatherMan& stored = source == 1 ? w.driver->internalWeather : w.driver->externalWeather;
        stored = Reading(18.0f, 700.0f, WeatherMan::kNotRead);
        // Cleared in each round, so the count below covers this source alone. The three-value
        // reading at the end of the previous round may have asked the driver.
        w.driver->calls.clear();

        WeatherMan weather;
        QString text = "kept";
        EXPECT_TRUE(w.wrapper.ReadWeather(weather, text)) << source;
        EXPECT_EQ(weather, stored) << source;
        // The stored record is handed over without naming a source, so the caller's text stays as
        // it was.
        EXPECT_EQ(text, "kept") << source;
        EXPECT_EQ(w.driver->Count("ReadWeatherSourceStatus"), 0) << source;
        EXPECT_EQ(TestStation::latest->reads, stationReads) << source;
        // Taking over the stored record is not a reading, so its 18 degrees are not passed to the
        // alarms.
        EXPECT_NE(w.driver->alarms->GetAirTemperature(), 18.0) << source;

        // Three values are always read afresh.
        double t = 0.0;
        double p = 0.0;
        double h = 0.0;
        EXPECT_TRUE(w.wrapper.ReadWeather(t, p, h, text)) << source;
        EXPECT_NE(h, double(WeatherMan::kNotRead)) << source;
    }
    // The calls were last cleared at the start of the round for source 2. The zero thus shows that
    // an external station is read without going through ReadWeatherSourceStatus.
    EXPECT_EQ(w.driver->Count("ReadWeatherSourceStatus"), 0);
    w.driver->weatherSource = 1;
    double t = 0.0;
    double p = 0.0;
    double h = 0.0;
    QString text;
    // The fresh reading in the loop may have replaced the stored humidity, so the not-read mark is
    // put back. Even with it in place, the overload with three values asks the driver once.
    w.driver->internalWeather = Reading(18.0f, 700.0f, WeatherMan::kNotRead);
    EXPECT_TRUE(w.wrapper.ReadWeather(t, p, h, text));
    EXPECT_EQ(w.driver->Count("ReadWeatherSourceStatus"), 1);
}

TEST(WrapperWeatherTest, AFreshReadingIntoAWeatherRecordCarriesItsTime) {
    FixedClock clock;
    RecordedWrapper w;
    w.driver->weatherSource = 1;
    w.driver->stationReading = Reading(22.0f, 765.0f, 50.0f);
    WeatherMan weather;
    QString text;
    // No humidity is marked as not read here, so this overload does take a reading: it fills in
    // the source text, stamps the time and feeds the alarms.
    EXPECT_TRUE(w.wrapper.ReadWeather(weather, text));
    EXPECT_EQ(text, "Internal Station");
    EXPECT_FLOAT_EQ(weather.GetTemperature(), 22.0f);
    EXPECT_EQ(weather.GetTimeStamp(), kNow.toSecsSinceEpoch());
    EXPECT_DOUBLE_EQ(w.driver->alarms->GetHumidity(), 50.0);
}

TEST(WrapperWeatherTest, WeatherParameters) {
    RecordedWrapper w;
    w.driver->weatherSource = 0;
    w.driver->manualWeather = Reading(19.0f, 740.0f, 30.0f);
    const TkrWeatherParams first = w.wrapper.GetWeatherParams();
    EXPECT_EQ(first.GetSource(), "Manually Input Values");
    EXPECT_FLOAT_EQ(first.weather.GetPressure(), 740.0f);

    // Once read, the stored reading is handed out without reading again.
    w.driver->manualWeather = Reading(25.0f, 700.0f, 60.0f);
    // The manual pressure is already 700, yet the stored 740 comes back. A caller that needs
    // current values has to refresh first.
    EXPECT_FLOAT_EQ(w.wrapper.GetWeatherParams().weather.GetPressure(), 740.0f);
    EXPECT_TRUE(w.wrapper.RefreshWeatherParams());
    EXPECT_FLOAT_EQ(w.wrapper.GetWeatherParams().weather.GetPressure(), 700.0f);

    // A failed refresh leaves the values and marks them unread.
    w.driver->weatherSource = 1;
    w.driver->answers["ReadWeatherSourceStatus"] = false;
    EXPECT_FALSE(w.wrapper.RefreshWeatherParams());
    // The object returned belongs to the caller, hence the unique_ptr. It is handed out even when
    // the reading failed, so its read flag has to be checked before its values are used.
    std::unique_ptr<TkrWeatherParams> fresh(w.wrapper.ReadWeatherParams());
    EXPECT_FALSE(fresh->read);
    EXPECT_EQ(fresh->GetSource(), "Could Not Read!");
    w.driver->answers["ReadWeatherSourceStatus"] = true;
    w.driver->stationReading = Reading(21.0f, 760.0f, 45.0f);
    fresh.reset(w.wrapper.ReadWeatherParams());
    EXPECT_TRUE(fresh->read);
    EXPECT_EQ(fresh->GetSource(), "Internal Station");
    EXPECT_FLOAT_EQ(fresh->weather.GetHumidity(), 45.0f);
}

TEST(WrapperWeatherTest, SettingTheWeatherReportsToTheHostOnSuccess) {
    RecordedWrapper w;
    // The list goes in with a line already in it, and the report holds that line followed by the
    // driver's own. What the caller passes thus becomes the start of the report.
    QStringList lines{"first"};
    EXPECT_TRUE(w.wrapper.SetWeather(20.0, 760.0, 40.0, lines));
    EXPECT_EQ(w.driver->CallsOf("SetWeather"), QStringList{"SetWeather(20,760,40)"});
    EXPECT_EQ(w.owner.messenger.calls, QStringList{"OnReportDataAvailable([first|weather set])"});
    w.driver->answers["SetWeather"] = false;
    EXPECT_FALSE(w.wrapper.SetWeather(20.0, 760.0, 40.0, lines));
    // Still the one report from the first call: a failed SetWeather tells the host nothing.
    EXPECT_EQ(w.owner.messenger.calls.size(), 1);
}

// Weather that air cannot be, from any source, is neither read nor applied
// to the tracker; the driver's records keep their last good values.
TEST(WrapperWeatherTest, ImpossibleWeatherIsNeitherReadNorApplied) {
    FixedClock clock;
    TestStationKind stationKind(TrackerLowLevel::stationPerceptionII);
    RecordedWrapper w;
    ASSERT_TRUE(w.driver->CreateExternalWeatherSource(TrackerLowLevel::stationPerceptionII));
    // A copy of the record as it stands after connecting, to compare with once the station
    // delivers its impossible temperature.
    const WeatherMan external = w.driver->externalWeather;
    // Each source gets one impossible value among plausible ones: 150 percent humidity, a pressure
    // of 0, and a temperature of 1e300. The last is a valid double but far outside the range of
    // float, so the limits must hold for the value before it is narrowed.
    w.driver->manualWeather = Reading(21.0f, 760.0f, 150.0f);
    w.driver->stationReading = Reading(21.0f, 0.0f, 45.0f);
    TestStation::latest->temperature = 1e300;
    TestStation::latest->pressure = 760.0;
    TestStation::latest->humidity = 45.0;
    for (const int source : {TrackerLowLevel::weatherManual, TrackerLowLevel::weatherInternal,
                             TrackerLowLevel::weatherExternal}) {
        SCOPED_TRACE(source);
        w.driver->weatherSource = source;
        double t = 0.0;
        double p = 0.0;
        double h = 0.0;
        QString text;
        EXPECT_FALSE(w.wrapper.ReadWeather(t, p, h, text));
        WeatherMan weather = Reading(1.0f, 2.0f, 3.0f);
        EXPECT_FALSE(w.wrapper.ReadWeather(weather, text));
    }
    EXPECT_FALSE(w.driver->alarms->HasReading(Alarms::airTemperature));
    EXPECT_EQ(w.driver->externalWeather, external);

    QStringList lines;
    // Minus 300 degrees Celsius lies below absolute zero. The 3.5e38 in the next call is just
    // above the largest float, about 3.4e38.
    EXPECT_FALSE(w.wrapper.SetWeather(-300.0, 760.0, 40.0, lines));
    EXPECT_FALSE(w.wrapper.SetWeather(20.0, 3.5e38, 40.0, lines));
    w.driver->weatherSource = TrackerLowLevel::weatherExternal;
    // The push has no return value, so the driver's count is what shows that neither this call nor
    // the two direct ones got through.
    w.wrapper.SetWeatherFromSource();
    EXPECT_EQ(w.driver->Count("SetWeather"), 0);
}

TEST(WrapperWeatherTest, ThePeriodicPushRunsOnlyForAConnectedExternalStation) {
    TestStationKind stationKind(TrackerLowLevel::stationATMeteoStation);
    struct Case {
        int source;
        bool station;
        bool busy;
        bool process;
        bool pushed;
        bool pending;
    };
    // An external source with a station is pushed at once when the tracker is free. If the tracker
    // is busy or a process runs, the push is marked as pending instead of being lost. The manual
    // and internal sources and a missing station give neither a push nor a mark.
    for (const Case& c :
         {Case{0, true, false, false, false, false}, Case{1, true, false, false, false, false},
          Case{2, true, false, false, true, false}, Case{2, true, true, false, false, true},
          Case{2, true, false, true, false, true}, Case{2, false, false, false, false, false}}) {
        RecordedWrapper w;
        w.driver->manualWeather = Reading(19.0f, 740.0f, 30.0f);
        w.driver->busy = c.busy;
        if (c.station)
            w.driver->CreateExternalWeatherSource(TrackerLowLevel::stationATMeteoStation);
        w.driver->weatherSource = c.source;
        QList<int> events;
        EventProcess prototype(&events);
        // Started before the push, as it is the running process that turns the push into a pending
        // one.
        if (c.process)
            w.wrapper.GetProcessManager()->StartProcess(&w.wrapper, prototype);
        MessageBoxScript boxes;
        w.wrapper.SetWeatherFromSource();
        EXPECT_EQ(w.driver->CallsOf("SetWeather"),
                  c.pushed ? QStringList{"SetWeather(19,740,30)"} : QStringList())
            << c.source << c.busy << c.process;
        EXPECT_EQ(w.owner.messenger.calls,
                  c.pushed ? QStringList{"OnReportDataAvailable([weather set])"} : QStringList());
        EXPECT_EQ(w.driver->weatherUpdatePending, c.pending);
    }
}

TEST(WrapperWeatherTest, ALostStationStopsThePushAndTurnsTheSourceLost) {
    TestStationKind stationKind(TrackerLowLevel::stationPerceptionII);
    RecordedWrapper w;
    ASSERT_TRUE(w.driver->CreateExternalWeatherSource(TrackerLowLevel::stationPerceptionII));
    w.driver->weatherSource = 2;
    // The source exists but reports no connection, which differs from having no station at all:
    // here the operator is told the station's name and the source itself changes.
    TestStation::latest->connected = false;
    MessageBoxScript boxes;
    w.wrapper.SetWeatherFromSource();
    EXPECT_EQ(w.driver->Count("SetWeather"), 0);
    EXPECT_EQ(w.driver->weatherSource, TrackerLowLevel::weatherExternalLost);
    // The loss is shown on the auxiliary light, and no beam call reaches the owner.
    EXPECT_EQ(w.owner.calls, QStringList{"OnSmallAuxLightRed()"});
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, "Test Station has lost its connection!");
}

TEST(WrapperWeatherTest, TheWeatherTimerPushesOnTheWindow) {
    TestStationKind stationKind(TrackerLowLevel::stationPerceptionII);
    RecordedWrapper w;
    ASSERT_TRUE(w.driver->CreateExternalWeatherSource(TrackerLowLevel::stationPerceptionII));
    w.driver->weatherSource = 2;
    ASSERT_TRUE(w.wrapper.EnsureMessengerWindow());
    // A period of 20 ms lets several pushes fit easily into the wait. The window was created first
    // because the timer runs on it.
    w.wrapper.GetCallBack()->SetGetWeatherTimer(20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.driver->Count("SetWeather") >= 2; }, kWaitMs));
    w.wrapper.KillGetWeatherTimer();
    // Counted after the timer was stopped, since more than two pushes may have come in by then.
    // The number must simply not grow any further.
    const int pushes = w.driver->Count("SetWeather");
    ProcessWaitingMessages();
    EXPECT_EQ(w.driver->Count("SetWeather"), pushes);
}

TEST(WrapperWeatherTest, CurrentValuesAndSourceInTheDisplayUnits) {
    // The display units are global, so the guard puts them back for the tests that follow.
    UnitsGuard guard;
    Units::tempunit = 1;
    Units::pressunit = 2;
    RecordedWrapper w;
    w.driver->weatherSource = 0;
    // The values are chosen to convert evenly: 20 degrees Celsius is 68 Fahrenheit, and 762 mm of
    // mercury divided by 25.4 is 30 inches. Humidity has no unit setting and stays at 40.
    w.driver->manualWeather = Reading(20.0f, 762.0f, 40.0f);
    {
        MessageBoxScript boxes;
        w.wrapper.ShowCurrentWeatherValuesAndSource();
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].text,
                  QString::asprintf("Temperature=68.000000 %s\nPressure=30.000000 %s\n"
                                    "Humidity=40.000000 %%\n\nSource: Manually Input Values\n",
                                    qUtf8Printable(Units::TempUnitNames[1]),
                                    qUtf8Printable(Units::PressUnitNames[2])));
        EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONINFORMATION);
    }
    {
        w.driver->weatherSource = 1;
        w.driver->answers["ReadWeatherSourceStatus"] = false;
        MessageBoxScript boxes;
        w.wrapper.ShowCurrentWeatherValuesAndSource();
        ASSERT_EQ(boxes.Boxes().size(), 1);
        // The reading failed before a source was named, so the place for the name between the line
        // break and the full stop stays empty.
        EXPECT_EQ(boxes.Boxes()[0].text, "Could not Read Weather from\n.");
        EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONEXCLAMATION);
    }
}

TEST(WrapperWeatherTest, TheAlarmsDialogOpensOnAFreshReading) {
    RecordedWrapper w;
    w.driver->weatherSource = 1;
    w.driver->stationReading = Reading(22.0f, 765.0f, 50.0f);
    w.wrapper.PopAlarmsDlg();
    EXPECT_EQ(w.driver->CallsOf("ReadWeatherSourceStatus").size(), 1);
    // The dialog is the driver's last call, so the reading came first and the alarms already hold
    // the new pressure when the dialog opens.
    EXPECT_EQ(w.driver->calls.last(), "PopAlarmsDlg()");
    EXPECT_DOUBLE_EQ(w.driver->alarms->GetAirPressure(), 765.0);
}

} // namespace
