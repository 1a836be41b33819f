// Start-up and initialisation of each driver against the fake server: the
// commands in their order, the progress, the type and laser checks, the
// initialise retries, the level compensator's start-up report, the
// measurement mode after start-up and re-initialising.
#include "esdriverfixture.h"
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/checks/dlevelmonitor.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvaves.h"
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvaves_4xx.h"

#include <QApplication>

using namespace EsCodec;

namespace {

using Reply = FakeEmsconServer::Reply;

// Starts and re-initialises each driver against scripted replies and checks the commands in order,
// the progress, the boxes and the reports to the host. Tests change the tracker or single replies
// before the call; ScriptTracker writes the replies from the tracker, so single overrides come
// after it. Tests for one family of trackers are skipped on the others. Where the driver blocks in
// a wait, the clock's tick hook acts or takes times from inside the call. Failed makes the answer
// that refuses a command with a given status.
Reply Failed(qint32 status) {
    return Reply{true, status, {}, {}};
}

} // namespace

// Adds nothing to the base fixture. The tracker is not started in SetUp, because most tests have
// to prepare replies or the interaction mode before the start and call Start themselves.
template <typename Driver> class EsStartupTest : public EsDriverTest<Driver> {};

TYPED_TEST_SUITE(EsStartupTest, EsDrivers);

TYPED_TEST(EsStartupTest, StartsInitialisesAndReadsTheSystem) {
    auto& d = *this->driver;
    // Asked for before the start, this makes the driver send command 7. Without it the healthy
    // tracker counts as initialised and the command is left out, as the next test shows.
    d.TellTkrToInitAtStartUp();
    ASSERT_TRUE(this->Start());

    // The ids alone, without arguments. The whole list is compared, so a missing, additional or
    // exchanged query fails the test; repeated ids are separate commands and must stay.
    QStringList expected;
    if (this->IsAT9xx()) {
        expected = {"90", "1", "7",
                    // initialisation
                    "5", "26", "80", "120", "121.10", "1", "132", "48", "43", "46",
                    // the reflector and probe lists, then the default reflector
                    "42", "103", "24", "40", "138", "47",
                    // the meteo station as the weather source, then its weather
                    "47", "21", "2", "98", "122",
                    // system information
                    "48", "90"};
    } else {
        // The AT40x are asked for 122 and the level compensation in 5002 before the initialise,
        // and their system information is read ahead of the setting-up that begins with 5.
        expected = {"90", "1", "122", "121.5002", "7",
                    // system information
                    "1", "48", "2", "142"};
        if (this->IsAT401())
            expected << "90";
        expected << "5"
                 << "26"
                 << "80";
        expected << "1"
                 << "132"
                 << "121.5001"
                 << "121.5000"
                 << "48"
                 << "121.411";
        // The AT403 has a power-lock mode to read besides the power-lock switch.
        if (this->IsAT403())
            expected << "121.450"
                     << "43";
        else
            expected << "43";
        // The reflector list, the probe list or the tip adapters, then the
        // default reflector.
        expected << "42";
        if (this->IsAT401())
            expected << "103";
        else
            expected << "105"
                     << "106";
        expected << "40";
        // The AT403 reads the switches once, after 47; the AT401 and AT402 also read them before
        // 138.
        if (this->IsAT403())
            expected << "138"
                     << "47"
                     << "48";
        else
            expected << "48"
                     << "138"
                     << "47"
                     << "48";
        // The meteo station as the weather source (the AT401 and AT402 read
        // the switch back), then its weather; the AT401 and AT402 read the
        // part temperature too.
        expected << "47";
        if (!this->IsAT403())
            expected << "48";
        expected << "21";
        if (!this->IsAT403())
            expected << "127";
        expected << "121.5002"
                 << "122"
                 << "98";
        if (this->IsAT403())
            expected << "122";
    }
    EXPECT_EQ(this->SentFrom(), expected);

    QStringList progress;
    for (const auto& call : this->callback.CallsOf("SetBufferProgress")) {
        // The total is 28 for every driver, though the steps differ: the AT403 leaves out 6, and
        // the AT401 and AT402 report 20 but not 25. Each sequence ends at 28, so the bar is full
        // at the end.
        EXPECT_EQ(call.args[1], QStringLiteral("28"));
        progress << call.args[0];
    }
    if (this->IsAT9xx())
        EXPECT_EQ(progress,
                  QStringList({"0", "3", "4", "6", "9", "12", "15", "18", "22", "25", "26", "28"}));
    else if (this->IsAT403())
        EXPECT_EQ(progress,
                  QStringList({"0", "3", "4", "9", "12", "15", "18", "22", "25", "26", "28"}));
    else
        EXPECT_EQ(progress,
                  QStringList({"0", "3", "4", "6", "9", "12", "15", "18", "20", "22", "26", "28"}));

    EXPECT_TRUE(d.GetTkrStatus().started);
    // The request is used up by one start. A later start does not initialise again unless it is
    // asked to.
    EXPECT_FALSE(d.StartParams().initializeTracker) << "the request was taken";
    EXPECT_FALSE(QuitMessagePosted());
    EXPECT_EQ(d.emsconVersionMajor, 3);
    EXPECT_EQ(d.emsconVersionMinor, 8);
    EXPECT_EQ(d.emsconVersionBuild, 300);
    // Major and minor make the number, 3 and 8 giving 3.8; the build appears only in its own field
    // and in the text.
    EXPECT_DOUBLE_EQ(d.emsconVersion, 3.8);
    EXPECT_EQ(d.GetTkrSystemInfo().versionText, QStringLiteral("3.8.300"));
    if (!this->IsAT9xx()) {
        EXPECT_TRUE(d.newerFirmware);
        EXPECT_EQ(d.firmwareGeneration, 3);
        EXPECT_EQ(d.GetTkrSystemInfo().serial, QStringLiteral("391234"));
        EXPECT_TRUE(d.levelCompOn);
        const QStringList status = this->ArgsOf("UpdateVXIRCStatusErrorMsg");
        EXPECT_TRUE(status.contains(QStringLiteral("Tracker Initialized|false")))
            << status.join("\n").toStdString();
        EXPECT_TRUE(this->ArgsOf("SetStatusText")
                        .contains(QStringLiteral("Controller: 80  Sensor: 90 Pct.")));
        // The level is in range: the report goes to the host only.
        EXPECT_TRUE(this->ArgsOf("OnReportDataAvailable")
                        .contains(QStringLiteral("Level Compensator Startup Condition|Level Comp "
                                                 "is ON, and status is ALL OK.")));
    }
    // The meteo station became the weather source without a word.
    EXPECT_TRUE(this->boxes.Boxes().isEmpty());
    EXPECT_EQ(d.GetWeatherSource(), TrackerLowLevel::weatherInternal);
    // The tracker's reflectors are loaded and its default one is set.
    EXPECT_EQ(this->driver->GetCurrentReflectors()->GetActiveReflectorName(), "CCR 1.5in");
    EXPECT_EQ(this->driver->trackerReflectorName, "CCR 1.5in");
}

TYPED_TEST(EsStartupTest, AStartedTrackerIsNotInitialisedAgain) {
    ASSERT_TRUE(this->Start());
    // The opposite of the test above: no request was made, and the tracker reports itself
    // initialised.
    EXPECT_EQ(this->server.CountOf(cmdInitialize), 0);
}

TYPED_TEST(EsStartupTest, TheTrackerTypeDecides) {
    struct Case {
        qint32 answered; // -1: the type query is not answered
        bool accepted;
    };
    const bool es = this->IsAT9xx();
    // An unanswered query is not held against the tracker. 6 is accepted by the AT9xx driver and
    // 20 by the others; 0 is accepted by none.
    const QList<Case> cases = {{-1, true}, {6, es}, {20, !es}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answered);
        // Each case judges the quit message of its own start; one left by a refused case would
        // fail the next accepted one.
        ResetQuitMessage();
        this->server.received.clear();
        auto d = std::make_unique<TypeParam>(&this->callback);
        d->SetLinkPort(this->server.Port());
        d->SetTrackerIP(QStringLiteral("127.0.0.1"));
        // The fixture's pointer follows the local driver and is set back to null once that driver
        // is gone, so it does not point at a deleted object.
        this->linked = d.get();
        // Has to come before the type reply is replaced, because it writes the replies of the
        // whole tracker.
        ScriptTracker(this->server, this->tracker);
        if (c.answered < 0)
            this->server.Silence(cmdGetSystemInformation);
        else
            this->server.Script(cmdGetSystemInformation,
                                Reply{true, 0, SystemInformationPayload(c.answered), {}});
        // Boxes and reports pile up over the cases, so the counts before the start tell which of
        // them belong to this one.
        const qsizetype boxesBefore = this->boxes.Boxes().size();
        const int reportsBefore = this->callback.Count("OnReportDataAvailable");
        d->stopFlag = false;
        const bool started = d->StartTracker();
        d.reset();
        this->linked = nullptr;
        EXPECT_EQ(QuitMessagePosted(), !c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(started);
            continue;
        }
        EXPECT_FALSE(started);
        // The type is the first thing asked, and a wrong one ends the start before any other
        // command.
        EXPECT_EQ(this->SentFrom(), QStringList({"90"}));
        ASSERT_EQ(this->boxes.Boxes().size(), boxesBefore + 1);
        EXPECT_EQ(this->boxes.Boxes().last().text,
                  "Incorrect tracker type connected.  App will close.");
        EXPECT_EQ(this->boxes.Boxes().last().caption, "Wrong Type");
        const auto reports = this->callback.CallsOf("OnReportDataAvailable");
        const bool told =
            reports.size() > reportsBefore &&
            reports.last().args[0] == "Incorrect tracker type connected. Interface Closed.";
        // The AT401 and AT402 show the box but send no report to the host. The size is tested
        // first, so last is not called on an empty list.
        EXPECT_EQ(told, es || this->IsAT403());
    }
}

TYPED_TEST(EsStartupTest, NoWrongTypeBoxInModeTwoForTheAT9xxAndTheAT403) {
    this->callback.userInteractionMode = 2;
    // The type of the other family, set before the start. In mode 2 the start still fails and the
    // application is still told to quit; just the box depends on the driver.
    this->tracker.controllerType = this->IsAT9xx() ? 20 : 6;
    EXPECT_FALSE(this->Start());
    EXPECT_TRUE(QuitMessagePosted());
    const bool boxShown = !this->boxes.Boxes().isEmpty();
    EXPECT_EQ(boxShown, !this->IsAT9xx() && !this->IsAT403());
}

TYPED_TEST(EsStartupTest, AT40xRetriesTheInitialiseAtMostThreeTimes) {
    if (this->IsAT9xx())
        GTEST_SKIP() << "the AT9xx start-up does not retry";
    auto& d = *this->driver;
    struct Case {
        int failures; // answers that ask for another attempt before success
        bool started;
        int sent;
    };
    // One attempt and up to three retries. Three failures are made good by the fourth attempt;
    // with four failures the fourth is the last, so the count stays at 4.
    for (const Case c : {Case{1, true, 2}, Case{3, true, 4}, Case{4, false, 4}}) {
        SCOPED_TRACE(c.failures);
        d.TerminateTracker();
        // No initialise is requested here. Clearing the two flags makes the driver find the
        // tracker uninitialised and send the command by itself.
        d.GetTkrStatus().initialized = false;
        d.GetTkrStatus().validDistance = false;
        this->server.received.clear();
        ScriptTracker(this->server, this->tracker);
        int answered = 0;
        // Set after ScriptTracker, which would replace it. The counter goes up with each request:
        // with failures at 1 the first is refused and the second gets the default reply.
        this->server.Respond(cmdInitialize, [&](const QByteArray&) {
            return ++answered <= c.failures ? Failed(12345) : Reply{};
        });
        EXPECT_EQ(d.StartTracker(), c.started);
        EXPECT_EQ(this->server.CountOf(cmdInitialize), c.sent);
    }
    // Each refusal was shown and reported as a failed start.
    EXPECT_EQ(this->boxes.Boxes().first().caption, "Startup Error");
    // The text names the refused command, 7 for the initialise, and the status it came back with.
    EXPECT_EQ(this->boxes.Boxes().first().text, "Could not Start Tracker...\nc 7, stat 12345");
}

TYPED_TEST(EsStartupTest, TheLaserCheckOfTheAT9xx) {
    if (!this->IsAT9xx())
        GTEST_SKIP() << "the AT40x start-up has no laser check";
    struct Case {
        int state;
        const char* text;
    };
    // State 2, the laser warming up, is missing here because it leads to a question, which the
    // next test covers. An unknown state such as 7 also stops the start, with an empty box.
    const Case cases[] = {
        {0, "Laser Processor: LCPCommFailed!"},
        {1, "Laser Processor: LCPNotAvail!"},
        {3, "Laser Processor: LaserReady"},
        {4, "Laser Processor: UnableToStabilize!"},
        {5, "Laser Processor: LaserOff!\nTurn Laser On and try again."},
        {7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Changed before ScriptTracker, so that the server's answers carry the new state.
        this->tracker.laserState = c.state;
        // A ready laser that the status still reports cold.
        this->server.received.clear();
        ScriptTracker(this->server, this->tracker);
        if (c.state == 3)
            this->driver->GetTkrStatus().laserWarmedUp = false;
        const qsizetype before = this->boxes.Boxes().size();
        if (c.state == 3) {
            // Its answer sets the flag again; the check passes.
            EXPECT_TRUE(this->driver->StartTracker());
            continue;
        }
        EXPECT_FALSE(this->driver->StartTracker());
        ASSERT_EQ(this->boxes.Boxes().size(), before + 1);
        EXPECT_EQ(this->boxes.Boxes().last().text, c.text);
        EXPECT_EQ(this->boxes.Boxes().last().caption, "Laser Status");
        // The start ends after type and status, before the initialise is sent.
        EXPECT_EQ(this->SentFrom(), QStringList({"90", "1"}));
    }
}

TYPED_TEST(EsStartupTest, TheAT9xxWaitsForTheLaserWhenAsked) {
    if (!this->IsAT9xx())
        GTEST_SKIP() << "the AT40x start-up has no laser check";
    // The laser is warming up. The driver asks the operator, and the planned answer to that box
    // decides whether it waits.
    this->tracker.laserState = 2;
    // No: the start fails at once.
    this->boxes.Plan(IDNO);
    EXPECT_FALSE(this->Start());
    EXPECT_EQ(this->boxes.Boxes().last().caption, "Laser Processor");
    // After No there must be no wait at all; this also means that the single wait counted below
    // belongs to the second start.
    EXPECT_EQ(this->callback.Count("WaitForProcessDoneOrUserStop"), 0);

    // Yes: the wait ends with the warm-up event.
    this->boxes.Plan(IDYES);
    this->server.received.clear();
    // The hook runs on many ticks, but the warm-up event is to be sent once.
    bool warmedUp = false;
    this->clock.onTick = [&](quint32) {
        // The event is held back until the driver says it is waiting for it; sent earlier it could
        // not end the wait.
        if (warmedUp || !this->driver->laserWarmUpPending)
            return;
        warmedUp = true;
        // The laser is made ready before the event goes out, so a status query that follows the
        // event finds it warm.
        this->tracker.laserState = 3;
        ScriptTracker(this->server, this->tracker);
        this->server.Send(EsWire::StatusChange(1));
    };
    EXPECT_TRUE(this->driver->StartTracker());
    // The hook refers to a local variable and is taken off before that goes out of scope.
    this->clock.onTick = nullptr;
    const auto waits = this->callback.CallsOf("WaitForProcessDoneOrUserStop");
    ASSERT_EQ(waits.size(), 1);
    EXPECT_EQ(waits[0].args[1], "Laser Warming Up");
    EXPECT_EQ(waits[0].args[2], "Waiting for Laser Warm Up......");
    EXPECT_TRUE(this->driver->GetTkrStatus().laserWarmedUp);
    EXPECT_TRUE(this->ArgsOf("BeepUser").contains("64"));
}

TYPED_TEST(EsStartupTest, TheLevelCompensatorsStartupReport) {
    // The monitor's script stands ready over the whole loop and counts the modal runs; its body
    // has nothing to do.
    DialogScript monitor(DLevelMonitor::IDD, [](Dialog&) {});
    struct Case {
        int state;
        UINT beep;
        const char* text;
        bool box;
    };
    const Case cases[] = {
        {0, MB_ICONHAND, "Level Comp is ON, and status is ALL OK.", false},
        {1, MB_ICONEXCLAMATION,
         "Level Comp is on, but Level is Out Of Accurate Range.\nLevel the sensor.", true},
        {2, MB_ICONHAND, "Level Comp is on, but Level is Out Of Range!\nLevel the sensor.", true},
        {3, MB_ICONHAND, "Level Comp is on, but No Level is detected!", true},
    };
    // The same four states are run in mode 0 and in mode 2. Beep and report are the same in both;
    // the box is left out in mode 2.
    for (const int mode : {0, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.state);
            this->callback.userInteractionMode = mode;
            // Set in each round, because state 1 clears it. The other states leave it as it was,
            // which the last check of the loop compares.
            this->driver->GetTkrStatus().serverBusy = true;
            // A new recorder for each round, so the count of one beep covers this report alone.
            BeepRecorder beeps;
            const qsizetype boxes = this->boxes.Boxes().size();
            this->driver->ReportLevelCompStartupCondition(c.state);
            ASSERT_EQ(beeps.Calls().size(), 1);
            EXPECT_EQ(beeps.Calls()[0].kind, c.beep);
            const auto reports = this->callback.CallsOf("OnReportDataAvailable");
            EXPECT_EQ(reports.last().args[0],
                      QStringLiteral("Level Compensator Startup Condition|%1")
                          .arg(QString::fromUtf8(c.text)));
            const bool boxShown = this->boxes.Boxes().size() > boxes;
            EXPECT_EQ(boxShown, c.box && mode != 2);
            EXPECT_EQ(this->driver->GetTkrStatus().serverBusy, c.state != 1);
        }
    }
    // Looked at after the last round, which reported state 3, no level detected.
    EXPECT_FALSE(
        static_cast<const RuvavEmsconSystemInfo&>(this->driver->GetTkrSystemInfo()).levelPresent);
    // The level out of its accurate range opened the monitor in both modes:
    // the AT9xx keeps one window open, the AT40x ran it modally.
    if (this->IsAT9xx()) {
        int open = 0;
        // State 1 came up twice, once in each mode, yet one window is visible. It is closed here
        // so that it does not stay open for the following tests.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<DLevelMonitor*>(widget);
                window && window->isVisible()) {
                ++open;
                window->close();
            }
        }
        EXPECT_EQ(open, 1);
    } else {
        // One modal run in mode 0 and one in mode 2.
        EXPECT_EQ(monitor.Runs(), 2);
    }
    // Empties the log first, so the check after it sees just the lines of the next call. A state
    // outside 0 to 3 writes none.
    AppLog::TakeRecentLines();
    this->driver->ReportLevelCompStartupCondition(4);
    EXPECT_TRUE(AppLog::TakeRecentLines().isEmpty());
}

TYPED_TEST(EsStartupTest, ALevelOutOfRangeIsReportedAtStartUp) {
    if (this->IsAT9xx())
        GTEST_SKIP() << "the AT9xx has no level compensator";
    // Both bits are set before the start, whose own report then gives the out-of-range text, to
    // the host and in a box.
    this->tracker.measurementStatusBits = 0x4000 | 0x10000;
    ASSERT_TRUE(this->Start());
    EXPECT_TRUE(this->ArgsOf("OnReportDataAvailable")
                    .contains(QStringLiteral("Level Compensator Startup Condition|Level Comp is "
                                             "on, but Level is Out Of Range!\nLevel the sensor.")));
    EXPECT_EQ(this->boxes.Boxes().last().text,
              "Level Comp is on, but Level is Out Of Range!\nLevel the sensor.");
}

TYPED_TEST(EsStartupTest, ARefusedHardwareSettingDoesNotEndTheInitialisation) {
    ASSERT_TRUE(this->Start());
    // Refused only after a good start, so the failure meets InitTracker and not the start itself.
    this->server.Script(cmdSetSystemSettings, Failed(4711));
    this->boxes.Plan(IDOK);
    const qsizetype before = this->boxes.Boxes().size();
    // The operator is offered the tracker's own settings.
    DialogScript settings(this->IsAT9xx() ? int(TkrSettingsDlg_RuvavES::IDD)
                                          : int(TkrSettingsDlg_RuvavES_4xx::IDD),
                          [](Dialog& dlg) { dlg.ClickButton(IDCANCEL); });
    // The initialisation reports success although the hardware setting was refused.
    EXPECT_TRUE(this->driver->InitTracker());
    ASSERT_GT(this->boxes.Boxes().size(), before);
    // The first box after the call is checked by its index, as more than one may have been added.
    EXPECT_EQ(this->boxes.Boxes()[before].text,
              "Could not apply Recent Hardware settings.  Be sure hardware is connected and on.");
    EXPECT_EQ(this->boxes.Boxes()[before].icon, MB_ICONERROR);
    EXPECT_GE(settings.Runs(), 1);
}

TYPED_TEST(EsStartupTest, ApplyMeasurementModeByTheStationaryTime) {
    if (this->IsAT9xx())
        GTEST_SKIP() << "the AT9xx keeps the base form";
    auto& d = *this->driver;
    ASSERT_TRUE(this->Start());
    // This flag selects the path with modes 20 to 22; the next test covers the other one.
    d.newerFirmware = true;
    struct Case {
        double seconds;
        int mode;
        double kept;
    };
    // The last column is the time the driver keeps, the lower end of the mode's range: 1.99
    // becomes 0.5 and 4.99 becomes 2.0, while 2.0 and 5.0 are already there.
    const Case cases[] = {{1.99, 20, 0.5}, {2.0, 21, 2.0}, {4.99, 21, 2.0}, {5.0, 22, 5.0}};
    ScriptTracker(this->server, this->tracker);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        this->server.received.clear();
        // The tracker reports mode 0, which is none of the three, so the driver has to set one in
        // each case.
        this->server.Script(cmdGetMeasurementMode, Reply{true, 0, EsWire().Int(0).Data(), {}});
        d.stationaryMeasTime = c.seconds;
        EXPECT_TRUE(d.ApplyMeasurementMode());
        // The query comes first and the command second. The assertion also guards the access to
        // the second packet below.
        ASSERT_EQ(this->SentFrom(), QStringList({"25", "24"}));
        // The first argument of a command starts at byte 12 of the packet; here it is the mode.
        EXPECT_EQ(qFromLittleEndian<qint32>(this->server.received[1].bytes.constData() + 12),
                  c.mode);
        EXPECT_EQ(d.measurementMode, c.mode);
        EXPECT_DOUBLE_EQ(d.stationaryMeasTime, c.kept);
    }
    // A tracker in mode 23 is left as it is.
    this->server.received.clear();
    // Mode 23 is the outdoor mode. The query is enough and no command follows, whatever the
    // measuring time.
    this->server.Script(cmdGetMeasurementMode, Reply{true, 0, EsWire().Int(23).Data(), {}});
    EXPECT_TRUE(d.ApplyMeasurementMode());
    EXPECT_EQ(this->SentFrom(), QStringList({"25"}));
    // A refused mode: a warning beep and a box.
    this->server.Script(cmdGetMeasurementMode, Reply{true, 0, EsWire().Int(0).Data(), {}});
    this->server.Script(cmdSetMeasurementMode, Failed(4711));
    // Five seconds lead to mode 22, the one the box calls PRECISE.
    d.stationaryMeasTime = 5.0;
    EXPECT_FALSE(d.ApplyMeasurementMode());
    EXPECT_EQ(this->boxes.Boxes().last().text, "Could not set PRECISE measurement mode in ES");
    EXPECT_EQ(this->boxes.Boxes().last().caption, "Error");
    EXPECT_TRUE(this->ArgsOf("BeepUser").contains("48"));
}

TYPED_TEST(EsStartupTest, OlderSmallTrackersSetTheStationaryParameters) {
    if (this->IsAT9xx() || this->IsAT403())
        GTEST_SKIP() << "only the AT401 and AT402 have the older path";
    auto& d = *this->driver;
    ASSERT_TRUE(this->Start());
    // The older path does not ask for the current mode. It sends the mode and then the parameters
    // with 28, and the driver ends in mode 0, where 1.25 seconds would give mode 20 on the newer
    // path.
    d.newerFirmware = false;
    d.stationaryMeasTime = 1.25;
    this->server.received.clear();
    EXPECT_TRUE(d.ApplyMeasurementMode());
    EXPECT_EQ(this->SentFrom(), QStringList({"24", "28"}));
    EXPECT_EQ(d.measurementMode, 0);
}

TYPED_TEST(EsStartupTest, ReInitialising) {
    auto& d = *this->driver;
    ASSERT_TRUE(this->Start());
    this->server.received.clear();
    // Without waiting: true as soon as the command is sent.
    this->server.Silence(cmdInitialize);
    // The command stays unanswered, so a true result can come only from having sent it.
    EXPECT_TRUE(d.ReInitTracker(false));
    // The call may return before the server has read the packet, so events are processed until it
    // arrives.
    EXPECT_TRUE(PumpUntil([&] { return this->server.CountOf(cmdInitialize) == 1; }));
    EXPECT_EQ(this->callback.Count("WaitForProcessDoneOrUserStop"), 0);
    // Waiting: the process wait on the initialise flag.
    ScriptTracker(this->server, this->tracker);
    // Answers the initialise again after the silence above, so that the wait can end.
    this->server.Script(cmdInitialize, Reply{});
    EXPECT_TRUE(d.ReInitTracker(true));
    const auto waits = this->callback.CallsOf("WaitForProcessDoneOrUserStop");
    // One wait in the whole test: the call with false has added none.
    ASSERT_EQ(waits.size(), 1);
    EXPECT_EQ(waits[0].args[1], "Initialize Tracker");
    EXPECT_EQ(waits[0].args[2], "Initializing Tracker......");
    // Without a link the command cannot go out.
    d.TerminateTracker();
    // Even without waiting the result is false when the command cannot be sent.
    EXPECT_FALSE(d.ReInitTracker(false));
}

TYPED_TEST(EsStartupTest, TheInitialisationWaitsOutAnUnansweredStatisticsMode) {
    ASSERT_TRUE(this->Start());
    this->server.Silence(cmdSetStatisticsMode);
    this->server.received.clear();
    // Zero means not seen yet; each time is taken once, at the first tick that finds its condition
    // true.
    quint32 sent = 0;
    quint32 next = 0;
    this->clock.onTick = [&](quint32 now) {
        if (sent == 0 && this->server.CountOf(cmdSetStatisticsMode) == 1)
            sent = now;
        // The initialisation opens with 5, 26 and 80, so a fourth packet shows that it has gone on
        // after the wait.
        if (next == 0 && this->server.received.size() > 3)
            next = now;
    };
    // The initialisation succeeds although the command was not answered: the time-out costs time
    // but does not end it.
    EXPECT_TRUE(this->driver->InitTracker());
    this->clock.onTick = nullptr;
    EXPECT_EQ(this->SentFrom().mid(0, 3), QStringList({"5", "26", "80"}));
    // Ten seconds of the clock, then the next step (after the pause of the
    // AT9xx and of the AT401 and AT402).
    const quint32 pause = this->IsAT9xx() ? 1000 : this->IsAT403() ? 0 : 1500;
    // One millisecond less than ten seconds is allowed because the times are taken on ticks. The
    // AT9xx must lie from 10999 to 11099, the AT403 from 9999 to 10099, and the AT401 and AT402
    // from 11499 to 11599.
    EXPECT_GE(next - sent, 9999u + pause);
    EXPECT_LT(next - sent, 10100u + pause);
}
