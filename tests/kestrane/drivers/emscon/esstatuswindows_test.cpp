// The status windows of the four emScon drivers on the fake server: the
// AT9xx's modal window and the AT40x's modeless ones, their indicators,
// texts and bars from the tracker's answers, "Initialize", the polling on
// the test clock, one window per driver, the operator's mouse and keys under
// the main dialog, and a window closed while an update waits for the server.
#include "esdriverfixture.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/drivers/emscon/tkrstatusdlg_ruvaves_402.h"
#include "kestrane/trackerdialogs/tkrstatusdlg_ruvaves.h"
#include "support/kestrane/statuswindowshown.h"
#include "support/modelesswindowcheck.h"

#include <QPointer>
#include <vector>

using namespace EsCodec;

namespace {

using Window = TkrStatusDlg_RuvavES_402;
using ModalWindow = TkrStatusDlg_RuvavES;
using Reply = FakeEmsconServer::Reply;

// One row for each driver under test. The modal flag picks the branch a test takes, because a
// modal window has to be examined from inside a script while a modeless one can be examined after
// the call returns.
struct Opener {
    const char* name;
    std::function<std::unique_ptr<RuvavESBase>(TrackerLLCallBack*)> make;
    qint32 controllerType;
    bool modal;
    int idd;
    const char* caption;
    int initializeId;
};

// The instantiations share one signature although their driver classes differ, so the table can
// hold them all in the same std::function type.
template <typename Driver> std::unique_ptr<RuvavESBase> Make(TrackerLLCallBack* callback) {
    return std::make_unique<Driver>(callback);
}

// The controller type is given to the simulated tracker in SetUp before the driver starts. The ES
// row alone is modal, and the suite of modeless windows is filtered from this same table.
const Opener kOpeners[] = {
    {"ES", Make<RuvavESLowLevel>, 6, true, 1032, "Ruvav Tracker Status",
     ModalWindow::IDC_INITIALIZE},
    {"AT402", Make<RuvavPathfinderESLowLevel>, 20, false, 3292, "emScon 402 Status", 3346},
    {"AT403", Make<Ruvav403ESLowLevel>, 20, false, 285, "emScon 403 Status", 3378},
    {"AT401", Make<RuvavLittleESLowLevel>, 20, false, 3055, "emScon 401 Status", 3268}};

// The three indicators of an AT40x window, the laser text, then each
// battery's text and bar, sensor first.
QString AT40xShown(const Dialog& w) {
    // PairShown gives 1 when the yes icon is shown and 0 for the no icon, so a healthy tracker
    // reads "1 1 1 | Ready | 90 90 | 80 80". Comparing the whole line at once also catches an
    // indicator that changed when it should not have.
    return QStringLiteral("%1 %2 %3 | %4 | %5 %6 | %7 %8")
        .arg(PairShown(w, Window::IDC_INITIALIZED_YES, Window::IDC_INITIALIZED_NO))
        .arg(PairShown(w, Window::IDC_LEVEL_YES, Window::IDC_LEVEL_NO))
        .arg(PairShown(w, Window::IDC_SENSOR_BATTERY_YES, Window::IDC_SENSOR_BATTERY_NO))
        .arg(w.GetDlgItemText(Window::IDC_LASER_STATE))
        .arg(w.GetDlgItemText(Window::IDC_SENSOR_TEXT))
        .arg(BatteryBarValue(w, Window::IDC_SENSOR_BAR))
        .arg(w.GetDlgItemText(Window::IDC_CONTROLLER_TEXT))
        .arg(BatteryBarValue(w, Window::IDC_CONTROLLER_BAR));
}

Reply Answer(const QByteArray& payload) {
    return Reply{true, 0, payload, {}};
}

class EsStatusWindowTest : public ::testing::TestWithParam<Opener> {
protected:
    // The server must listen before its port can be handed to the driver, and the answers must be
    // scripted before StartTracker, which already asks for them.
    void SetUp() override {
        ResetQuitMessage();
        ASSERT_TRUE(server.Listen());
        tracker.controllerType = GetParam().controllerType;
        driver = GetParam().make(&callback);
        driver->SetLinkPort(server.Port());
        driver->SetTrackerIP(QStringLiteral("127.0.0.1"));
        ScriptTracker(server, tracker);
        server.Script(cmdInitialize, Answer({}));
        ASSERT_TRUE(driver->StartTracker());
        // The start sends commands of its own. Dropping them here lets Received count from zero,
        // so that a count of 1 after opening a window means the one update made by the opening.
        server.received.clear();
    }
    void TearDown() override {
        // The driver goes first, and the deferred deletions are then sent by hand, because no
        // event loop runs here to carry them out. A window left to deleteLater would otherwise
        // live on into the next test.
        driver.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetQuitMessage();
    }

    bool Modal() const { return GetParam().modal; }
    // Gives the modeless window that the driver holds, or null once it has been closed. Fetch it
    // again after a close and a new opening, since an earlier pointer refers to the old window.
    Dialog* Open() const { return driver->statusDialogTracker.GetDlg(); }
    int Received(qint32 commandId) const {
        int count = 0;
        for (const auto& r : server.received)
            count += r.commandId == commandId;
        return count;
    }
    // The tracker's answers change: level out of range, the sensor on
    // external power, the controller on power over Ethernet, an unknown
    // laser state.
    void ChangeTracker() {
        // The next update turns the healthy line into "1 0 1 | Unknown status | External 0 | PoE
        // 0": the level pair falls to 0, 110 in parameter 5001 gives the sensor "External", and
        // 120 in 5000 gives the controller "PoE". The other two pairs stay at 1.
        tracker.measurementStatusBits = 0x4000 | 0x10000;
        tracker.parameters[5001] = 110;
        tracker.parameters[5000] = 120;
        tracker.laserState = 6;
        ScriptTracker(server, tracker);
    }

    FakeEmsconServer server;
    HealthyTracker tracker;
    WaitingCallBack callback;
    MessageBoxScript boxes;
    std::unique_ptr<RuvavESBase> driver;
    // The condition looks at both ends of the link. It is declared after the server and the driver
    // it reads, so it is destroyed before them, and the null checks cover the time before SetUp
    // makes the driver and after TearDown resets it.
    LinkClock clock{[this] {
        return SocketQuiet(server.Client()) &&
               (!driver || !driver->GetSocket() || SocketQuiet(driver->GetSocket()->Handle()));
    }};
};

TEST_P(EsStatusWindowTest, TheIndicatorsFollowTheTracker) {
    const Opener& o = GetParam();
    if (Modal()) {
        QStringList seen;
        // DisplayTkrStatus does not return while the modal window is open, so the script does the
        // looking and collects what it saw for one comparison afterwards.
        DialogScript script(o.idd, [&](Dialog& shown) {
            auto& window = static_cast<ModalWindow&>(shown);
            seen.append(window.GetWindowText());
            EXPECT_TRUE(PumpUntil([&] {
                return PairShown(window, ModalWindow::IDC_MOTORS_YES, ModalWindow::IDC_MOTORS_NO) ==
                       1;
            }));
            seen.append(QString::number(window.UpdatePeriod()));
            // Motors off, the beam gone.
            tracker.statusBits = 8;
            ScriptTracker(server, tracker);
            // The motors pair serves as the signal that a refresh with the new answers has
            // arrived. The remaining pairs are then read without another wait.
            EXPECT_TRUE(PumpUntil([&] {
                return PairShown(window, ModalWindow::IDC_MOTORS_YES, ModalWindow::IDC_MOTORS_NO) ==
                       0;
            }));
            for (const auto& [yes, no] :
                 {std::pair{ModalWindow::IDC_INITIALIZED_YES, ModalWindow::IDC_INITIALIZED_NO},
                  std::pair{ModalWindow::IDC_REFLECTOR_YES, ModalWindow::IDC_REFLECTOR_NO},
                  std::pair{ModalWindow::IDC_INTERFEROMETER_YES,
                            ModalWindow::IDC_INTERFEROMETER_NO}})
                seen.append(QString::number(PairShown(window, yes, no)));
        });
        driver->DisplayTkrStatus();
        // In order: the caption, the period of 1500 ms, then initialized still yes (1) and both
        // reflector and interferometer now no (0).
        EXPECT_EQ(seen, QStringList({o.caption, "1500", "1", "0", "0"}));
        EXPECT_EQ(script.Runs(), 1);
        return;
    }
    driver->DisplayTkrStatus();
    Dialog* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetDialogId(), o.idd);
    EXPECT_EQ(window->GetWindowText(), QString::fromLatin1(o.caption));
    EXPECT_FALSE(window->isHidden());
    // No events are pumped before this line, so the window must have been filled by the time
    // DisplayTkrStatus returned.
    EXPECT_EQ(AT40xShown(*window), QStringLiteral("1 1 1 | Ready | 90 90 | 80 80"));
    ChangeTracker();
    // Closing and opening again shows the new answers through the first update of a fresh window,
    // without waiting for the polling timer.
    window->ClickButton(IDCANCEL);
    driver->DisplayTkrStatus();
    window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(AT40xShown(*window), QStringLiteral("1 0 1 | Unknown status | External 0 | PoE 0"));
}

TEST_P(EsStatusWindowTest, TheWindowPollsOnTheTestClock) {
    if (Modal()) {
        QList<quint32> refreshedAt;
        DialogScript script(GetParam().idd, [&](Dialog&) {
            const quint32 opened = clock.Now();
            // Each refresh asks twice: for the status, then for its report.
            for (int count = 1; count <= 3; count += 2) {
                // With two requests for each refresh, count 1 is reached by the first refresh and
                // count 3 by the second, so the loop records the start of both.
                EXPECT_TRUE(PumpUntil([&] { return Received(cmdGetSystemStatus) >= count; }));
                refreshedAt.append(clock.Now() - opened);
            }
        });
        driver->DisplayTkrStatus();
        ASSERT_EQ(refreshedAt.size(), 2);
        // A period of 1500 ms puts the first refresh at 1500 or later and the second at 3000 or
        // later. The upper bound on the first shows that no tick was missed.
        EXPECT_GE(refreshedAt[0], 1500u);
        EXPECT_LT(refreshedAt[0], 3000u);
        EXPECT_GE(refreshedAt[1], 3000u);
        return;
    }
    driver->DisplayTkrStatus();
    auto* window = static_cast<Window*>(Open());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->UpdatePeriod(), 3500);
    // The opening makes one update itself; the request that raises the count to 2 below must
    // therefore come from the timer.
    EXPECT_EQ(Received(cmdGetMeasurementStatus), 1);
    const quint32 opened = clock.Now();
    ChangeTracker();
    ASSERT_TRUE(PumpUntil([&] { return Received(cmdGetMeasurementStatus) == 2; }));
    EXPECT_GE(clock.Now() - opened, 3500u);
    // The count rises when the request reaches the server, before the window has its answers.
    // Waiting for the new controller text keeps the comparison below from reading a half-updated
    // window.
    ASSERT_TRUE(
        PumpUntil([&] { return window->GetDlgItemText(Window::IDC_CONTROLLER_TEXT) == "PoE"; }));
    EXPECT_EQ(AT40xShown(*window), QStringLiteral("1 0 1 | Unknown status | External 0 | PoE 0"));
    EXPECT_EQ(window->UpdatePeriod(), 3500);
}

// A modal window ends before another request can come: only the modeless
// windows are asked twice.
using EsModelessStatusWindowTest = EsStatusWindowTest;

TEST_P(EsModelessStatusWindowTest, ASecondRequestOpensNoSecondWindow) {
    driver->DisplayTkrStatus();
    // A QPointer turns null when its object is deleted, which lets the test tell a window that is
    // closed from one that is destroyed.
    QPointer<Dialog> first = Open();
    ASSERT_TRUE(first);
    driver->DisplayTkrStatus();
    EXPECT_EQ(Open(), first.data());
    EXPECT_EQ(Received(cmdGetMeasurementStatus), 1) << "no second window made an update";
    first->ClickButton(IDCANCEL);
    // The driver lets go of the window at the click, but the object itself remains until the
    // deferred deletion is sent on the next line.
    EXPECT_EQ(Open(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    driver->DisplayTkrStatus();
    EXPECT_NE(Open(), nullptr);
}

TEST_P(EsModelessStatusWindowTest, TakesTheOperatorsClickAndCloseWhileTheMainDialogRuns) {
    // Each pass hands over a function that opens the window, the id of the button to press and the
    // way to close. The window is opened anew inside, so a close that left the driver holding the
    // old window would show up in a later step.
    for (const CloseWay way : {CloseWay::CancelButton, CloseWay::EscapeKey, CloseWay::CloseBox}) {
        SCOPED_TRACE(CloseWayName(way));
        WorkModelessWindowUnderTheMainDialog(
            [&] {
                driver->DisplayTkrStatus();
                return Open();
            },
            GetParam().initializeId, way);
    }
    // Six requests over three ways of closing make two clicks for each way.
    EXPECT_EQ(Received(cmdInitialize), 6) << "one for each window's click";
}

TEST_P(EsStatusWindowTest, InitializeShowsTheNoIconAtOnceAndInitialisesAgain) {
    const Opener& o = GetParam();
    // Neither start value can pass the expectations of 0 below, so the test fails if the server is
    // not asked to initialise at all.
    int shownWhileInitializing = -2;
    int periodWhileInitializing = -1;
    const std::function<int()> initializedShown = [&]() -> int {
        if (Modal())
            return -2;
        return PairShown(*Open(), Window::IDC_INITIALIZED_YES, Window::IDC_INITIALIZED_NO);
    };
    EightIndicatorStatusDlg* modal = nullptr;
    // The responder runs while the driver is still waiting for its answer, so it sees the window
    // in the middle of the command. A period of 0 there means that polling is stopped and no
    // refresh can cut into the initialisation.
    server.Respond(cmdInitialize, [&](const QByteArray&) {
        shownWhileInitializing = initializedShown();
        periodWhileInitializing =
            Modal() ? modal->UpdatePeriod() : static_cast<Window*>(Open())->UpdatePeriod();
        return Answer({});
    });
    if (Modal()) {
        DialogScript script(o.idd, [&](Dialog& shown) {
            // The pointer must be set before the click, because the responder reads the period
            // through it while the click is being handled.
            modal = static_cast<EightIndicatorStatusDlg*>(&shown);
            EXPECT_TRUE(shown.ClickButton(o.initializeId));
            EXPECT_EQ(modal->UpdatePeriod(), 1500);
        });
        driver->DisplayTkrStatus();
        EXPECT_EQ(Received(cmdInitialize), 1);
        EXPECT_EQ(periodWhileInitializing, 0);
        return;
    }
    driver->DisplayTkrStatus();
    auto* window = static_cast<Window*>(Open());
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(initializedShown(), 1);
    ASSERT_TRUE(window->ClickButton(o.initializeId));
    EXPECT_EQ(Received(cmdInitialize), 1);
    EXPECT_EQ(shownWhileInitializing, 0);
    EXPECT_EQ(periodWhileInitializing, 0);
    // A successful command does not bring the yes icon back by itself. The pair goes 1, 0, 0 and
    // returns to 1 with the next poll, which is the second measurement status request.
    EXPECT_EQ(initializedShown(), 0) << "until the next update";
    EXPECT_EQ(window->UpdatePeriod(), 3500);
    ASSERT_TRUE(PumpUntil([&] { return Received(cmdGetMeasurementStatus) == 2; }));
    ASSERT_TRUE(PumpUntil([&] { return initializedShown() == 1; }));
}

TEST_P(EsStatusWindowTest, AWindowClosedWhileAnUpdateWaitsIsLeftAlone) {
    if (Modal()) {
        // The operator closes the window while its refresh waits for the
        // system status; the refresh ends and no other follows.
        QPointer<Dialog> shown;
        bool closed = false;
        DialogScript script(GetParam().idd, [&](Dialog& dialog) {
            shown = &dialog;
            // The script keeps the modal window open until a refresh has reached the responder;
            // returning earlier would end the window with no update in progress.
            EXPECT_TRUE(PumpUntil([&] { return closed; }));
        });
        server.Respond(cmdGetSystemStatus, [&](const QByteArray&) {
            // The click must happen once, and not before the script has stored the window, because
            // the responder runs for every system status request.
            if (shown && !closed) {
                closed = true;
                shown->ClickButton(IDCANCEL);
            }
            return Answer(SystemStatusPayload(tracker));
        });
        driver->DisplayTkrStatus();
        EXPECT_TRUE(closed);
        const int asked = Received(cmdGetSystemStatus);
        const quint32 returned = clock.Now();
        // More than 5000 ms covers three periods of 1500 ms, enough for a timer that survived the
        // window to show itself.
        PumpUntil([&] { return clock.Now() - returned > 5000; });
        EXPECT_EQ(Received(cmdGetSystemStatus), asked);
        return;
    }
    driver->DisplayTkrStatus();
    QPointer<Window> window = static_cast<Window*>(Open());
    ASSERT_TRUE(window);
    // The sensor's level is asked for last: the window goes while the
    // driver waits for its answer.
    tracker.parameters[5001] = 10;
    ScriptTracker(server, tracker);
    // The parameters are copied into the responder, which answers 10 for 5001. The window keeps
    // showing the 90 from its opening, so a 10 in the text would mean that the late answer was
    // still written to the closed window.
    server.Respond(121, [&, parameters = tracker.parameters](const QByteArray& packet) {
        const qint32 parameter = ParameterOf(packet);
        if (parameter == 5001)
            driver->statusDialogTracker.CloseDialog();
        return Answer(EsWire().Int(parameter).Int(parameters.value(parameter)).Data());
    });
    ASSERT_TRUE(PumpUntil([&] { return !window || window->IsClosing(); }));
    // The update is still on the call stack and uses the window after its answer arrives, so the
    // object has to outlive the close until that call has returned.
    ASSERT_TRUE(window) << "deleted only once the update has returned";
    ASSERT_TRUE(PumpUntil([&] { return Received(121) >= 2; }));
    EXPECT_EQ(window->GetDlgItemText(Window::IDC_SENSOR_TEXT), QStringLiteral("90"));
    EXPECT_EQ(window->UpdatePeriod(), 0);
    ASSERT_TRUE(PumpUntil([&] { return !window; }));
    const int asked = Received(cmdGetMeasurementStatus);
    const quint32 closed = clock.Now();
    // More than 8000 ms is over two periods of 3500 ms, so a timer started again by the
    // interrupted update would have asked by then.
    PumpUntil([&] { return clock.Now() - closed > 8000; });
    EXPECT_EQ(Received(cmdGetMeasurementStatus), asked) << "no timer was started again";
    EXPECT_EQ(Open(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Openers, EsStatusWindowTest, ::testing::ValuesIn(kOpeners),
                         [](const auto& info) { return std::string(info.param.name); });
// The alias gives the same fixture class a second suite name, and with it a parameter list of its
// own. The lambda is called on the spot, and ValuesIn copies the rows out of the temporary vector.
INSTANTIATE_TEST_SUITE_P(Openers, EsModelessStatusWindowTest, ::testing::ValuesIn([] {
                             std::vector<Opener> modeless;
                             for (const Opener& opener : kOpeners)
                                 if (!opener.modal)
                                     modeless.push_back(opener);
                             return modeless;
                         }()),
                         [](const auto& info) { return std::string(info.param.name); });

struct BatteryCase {
    int level;
    const char* text;
    int bar;
};

// EsDriverTest already brings the gtest base class, so the parameter comes from
// WithParamInterface; TestWithParam would bring that base in a second time.
class EsBatteryLevelTest : public EsDriverTest<RuvavPathfinderESLowLevel>,
                           public ::testing::WithParamInterface<BatteryCase> {};

TEST_P(EsBatteryLevelTest, ShowsTheLevelOrThePowerSource) {
    const BatteryCase& c = GetParam();
    // Both batteries get the same level, so one row checks the sensor's and the controller's text
    // and bar together. The values are set ahead of Start and need no second ScriptTracker call
    // here.
    tracker.parameters[5001] = c.level;
    tracker.parameters[5000] = c.level;
    ASSERT_TRUE(Start());
    driver->DisplayTkrStatus();
    Dialog* window = driver->statusDialogTracker.GetDlg();
    ASSERT_NE(window, nullptr);
    const QString bar = QString::number(c.bar);
    // The section from index 2 drops the indicators and the laser text. For level 110 it leaves
    // "External 0 | External 0"; for 105 the texts are empty and only the bars show 100.
    EXPECT_EQ(AT40xShown(*window).section(QStringLiteral(" | "), 2),
              QStringLiteral("%1 %2 | %1 %2").arg(QString::fromLatin1(c.text), bar));
}

INSTANTIATE_TEST_SUITE_P(Levels, EsBatteryLevelTest,
                         ::testing::Values(BatteryCase{100, "100", 100},
                                           BatteryCase{110, "External", 0},
                                           BatteryCase{120, "PoE", 0},
                                           // The bar cannot show 105: it is full.
                                           BatteryCase{105, "", 100}, BatteryCase{0, "0", 0}));

class EsLaserStateTest : public EsDriverTest<Ruvav403ESLowLevel>,
                         public ::testing::WithParamInterface<std::pair<int, const char*>> {};

TEST_P(EsLaserStateTest, ShowsTheLaserProcessorState) {
    ASSERT_TRUE(Start());
    tracker.laserState = GetParam().first;
    // The state changed after the start, so the answers are scripted again, and this has to happen
    // before the window opens because its first update fills the text.
    ScriptTracker(server, tracker);
    driver->DisplayTkrStatus();
    Dialog* window = driver->statusDialogTracker.GetDlg();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetDlgItemText(Window::IDC_LASER_STATE),
              QString::fromLatin1(GetParam().second));
}

// States 0 to 5 have texts of their own, and 6 stands for a value outside them.
INSTANTIATE_TEST_SUITE_P(States, EsLaserStateTest,
                         ::testing::Values(std::pair{0, "LCP Comm Failed!"},
                                           std::pair{1, "LCP Not Available!"},
                                           std::pair{2, "Heating Up"}, std::pair{3, "Ready"},
                                           std::pair{4, "Unable to Stabilize!"},
                                           std::pair{5, "OFF!"}, std::pair{6, "Unknown status"}));

} // namespace
