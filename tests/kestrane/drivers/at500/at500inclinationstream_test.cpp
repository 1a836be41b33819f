// The AT500's inclination stream window on the simulated tracker.
#include "at500connectedfixture.h"
#include "framework/log.h"
#include "framework/settings.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "kestrane/drivers/at500/inclinationstreamdialog.h"
#include "support/modelesswindowcheck.h"

#include <QCoreApplication>
#include <QSettings>
#include <memory>

namespace {

using Window = InclinationStreamDialog;

// An AT500 whose busy answer the test sets.
class BusyAT500 : public RuvavLMFAT500LowLevel {
public:
    using RuvavLMFAT500LowLevel::RuvavLMFAT500LowLevel;
    // Answers from the field alone, so a test can make the driver busy without a tracker.
    bool IsTrackerBusy() override { return busy; }
    bool busy = false;
};

class At500InclinationStreamTest : public At500ConnectedTest {
public:
    void TearDown() override {
        // The flag is static and outlives a test. If an assertion ends a test while it is set,
        // ticks in later tests would show nothing.
        Window::updating = false;
        At500ConnectedTest::TearDown();
        // Deferred deletions have to be asked for by type here: outside an event loop, a plain
        // sendPostedEvents leaves them queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Asks the driver's holder afresh on each call; null means that no window is open.
    Window* Open() { return qobject_cast<Window*>(driver->m_BubbleDlgTracker.GetDlg()); }
    // Counts entries equal to the whole name over the tracker's entire log, so the expected
    // numbers add up across openings.
    int Logged(const QString& member) const { return int(sim->Log().count(member)); }
    static QStringList Lines(const Window& window) { return window.GetWatch()->boxes[0]->lines; }
};

} // namespace

TEST_F(At500InclinationStreamTest, TheStreamRunsWhileTheOneWindowIsOpen) {
    // Clears stored window entries first, so that the later check for empty keys sees only what
    // this test's window might write.
    AppSettings::Store().remove(QStringLiteral("windows"));
    ASSERT_TRUE(driver->BubbleLevel());
    Window* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->GetWindowText(), "Inclination Value Stream");
    EXPECT_EQ(window->UpdatePeriod(), Window::kUpdatePeriod);
    EXPECT_EQ(Lines(*window).size(), 2);
    EXPECT_EQ(Logged("LmfBubbleReadoutSource.Start"), 1);

    // Open already: nothing new opens and the stream is not started again.
    EXPECT_TRUE(driver->BubbleLevel());
    EXPECT_EQ(Open(), window);
    EXPECT_EQ(Logged("LmfBubbleReadoutSource.Start"), 1);

    window->reject();
    EXPECT_EQ(Logged("LmfBubbleReadoutSource.Stop"), 1);
    // The closed window can still be read because its deletion is deferred until the
    // DeferredDelete flush below, whereas the holder lets go of it at once. A period of 0 shows
    // that the update timer has ended.
    EXPECT_EQ(window->UpdatePeriod(), 0);
    EXPECT_EQ(Open(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QSettings& settings = AppSettings::Store();
    settings.beginGroup(QStringLiteral("windows"));
    EXPECT_TRUE(settings.childKeys().isEmpty()) << "no placement kept";
    // Leaves the group again because the store is shared; keys used later would otherwise be
    // looked up under "windows".
    settings.endGroup();

    ASSERT_TRUE(driver->BubbleLevel());
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Logged("LmfBubbleReadoutSource.Start"), 2);

    // The driver going closes the window without touching the tracker.
    driver.reset();
    // Still the one stop from the first window's reject, although a second window was open. The
    // fixture's own pointer keeps the tracker's log readable after the driver has gone.
    EXPECT_EQ(Logged("LmfBubbleReadoutSource.Stop"), 1);
}

TEST_F(At500InclinationStreamTest, WithoutATrackerNothingOpens) {
    driver->m_pTracker = nullptr;
    EXPECT_FALSE(driver->BubbleLevel());
    EXPECT_EQ(Open(), nullptr);
}

// Covers the four combinations of the two flags: green when both hold, yellow when neither does,
// red when exactly one does.
TEST_F(At500InclinationStreamTest, EachTickShowsTheReadingColouredByItsRanges) {
    const struct {
        bool working;
        bool valid;
        COLORREF ground;
        const char* workingText;
        const char* validText;
    } cases[] = {
        {true, true, RGB(0, 255, 0), "In Working Range", "In Valid Range"},
        {true, false, RGB(255, 0, 0), "In Working Range", "NOT In Valid Range"},
        {false, true, RGB(255, 0, 0), "NOT In Working Range", "In Valid Range"},
        {false, false, RGB(255, 255, 0), "NOT In Working Range", "NOT In Valid Range"},
    };
    ASSERT_TRUE(driver->BubbleLevel());
    Window* window = Open();
    ASSERT_NE(window, nullptr);
    // 15 March 2023, 12:00:00 and 750 milliseconds.
    const double date = 45000.5 + 0.75 / 86400.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.working).arg(c.valid).toStdString());
        driver->OnBubbleReadoutArrived(-12.0, 7.25, date, c.working, c.valid);
        // Set beforehand so that the check after the tick proves that the tick itself cleared it.
        driver->abortFlag = true;
        window->OnTimer(Window::kUpdateTimer);
        EXPECT_FALSE(driver->abortFlag);
        EXPECT_EQ(Lines(*window), QStringList({"L Value: -12.000000", "T Value: 7.250000"}));
        // The date counts days from 30 December 1899: 45000 is 15 March 2023, the half day is
        // noon, and 0.75 / 86400 of a day gives the 750 milliseconds.
        EXPECT_EQ(window->GetDlgItemText(Window::IDC_TIME), "15.3.2023 12:00:00:750");
        EXPECT_EQ(window->GetDlgItemText(Window::IDC_WORKING_RANGE), c.workingText);
        EXPECT_EQ(window->GetDlgItemText(Window::IDC_VALID_RANGE), c.validText);
        EXPECT_EQ(window->GetWatch()->backColour, c.ground);
        EXPECT_EQ(Window::RangeColour(c.working, c.valid), c.ground);
    }
    // Minutes and seconds below ten keep their two digits; the milliseconds
    // keep their own form.
    driver->OnBubbleReadoutArrived(-12.0, 7.25, 45000.0 + (18 * 3600 + 2 * 60 + 5.25) / 86400.0,
                                   true, true);
    window->OnTimer(Window::kUpdateTimer);
    // The seconds add up to 64800 + 120 + 5.25, hence 18:02:05 and 250 milliseconds.
    EXPECT_EQ(window->GetDlgItemText(Window::IDC_TIME), "15.3.2023 18:02:05:250");
    window->reject();
}

TEST_F(At500InclinationStreamTest, ATickWhileTheConnectedDriverIsBusyDoesNothing) {
    BusyAT500 busy(&callback);
    // Made here rather than by the opener, the window is the test's to delete.
    const auto window = std::make_unique<Window>(&busy, busy.m_BubbleDlgTracker);
    // Emptied just before Create, so that the line looked for next must come from the opening.
    AppLog::TakeRecentLines();
    window->Create();
    // Without a tracker the stream cannot start; the window opens all the same.
    EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains("EnableInclinationStream"));
    EXPECT_TRUE(window->isVisible());
    busy.OnBubbleReadoutArrived(1.0, 2.0, 45000.0, true, true);
    // A tick is skipped only when the driver is both busy and started; either one alone lets it
    // through.
    const struct {
        bool busy;
        bool started;
        bool updates;
    } cases[] = {{true, true, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.busy).arg(c.started).toStdString());
        busy.busy = c.busy;
        busy.m_Status.started = c.started;
        busy.abortFlag = true;
        // Blanked for each case, since a time left by an earlier case would look like an update.
        window->SetDlgItemText(Window::IDC_TIME, QString());
        window->OnTimer(Window::kUpdateTimer);
        // A skipped tick leaves the abort flag set as well, so the busy check comes before the
        // flag is cleared.
        EXPECT_EQ(busy.abortFlag, !c.updates);
        EXPECT_EQ(window->GetDlgItemText(Window::IDC_TIME).isEmpty(), !c.updates);
    }
    window->reject();
}

TEST_F(At500InclinationStreamTest, OneUpdateFlagServesEveryWindow) {
    ASSERT_TRUE(driver->BubbleLevel());
    Window* window = Open();
    ASSERT_NE(window, nullptr);
    driver->OnBubbleReadoutArrived(3.0, 4.0, 45000.0, true, true);
    // Another window's update is running.
    Window::updating = true;
    driver->abortFlag = true;
    window->OnTimer(Window::kUpdateTimer);
    // Unlike a tick on a busy driver, this one still clears the abort flag; the update flag only
    // holds back the display.
    EXPECT_FALSE(driver->abortFlag);
    EXPECT_TRUE(window->GetDlgItemText(Window::IDC_TIME).isEmpty()) << "nothing shown";
    Window::updating = false;
    // The reading was kept through the skipped tick, so the next one shows it without a new
    // arrival.
    window->OnTimer(Window::kUpdateTimer);
    // Exactly midnight: hours and milliseconds are not padded and show a single 0, while minutes
    // and seconds keep two digits.
    EXPECT_EQ(window->GetDlgItemText(Window::IDC_TIME), "15.3.2023 0:00:00:0");
    EXPECT_FALSE(Window::updating);
    window->reject();
}

class At500InclinationStreamWindowTest : public At500InclinationStreamTest,
                                         public ::testing::WithParamInterface<CloseWay> {};

// The window has no buttons: the operator clicks its readings and closes it
// by Escape or its close box; the stream stops with it and starts again with
// the next window.
TEST_P(At500InclinationStreamWindowTest, TakesTheOperatorsClickAndClosesWhileTheMainDialogRuns) {
    int opened = 0;
    WorkModelessWindowUnderTheMainDialog(
        [&]() -> Dialog* {
            EXPECT_TRUE(driver->BubbleLevel());
            ++opened;
            // The opener runs once per window, so the running total of starts must equal the
            // number of openings: 1, then 2.
            EXPECT_EQ(Logged("LmfBubbleReadoutSource.Start"), opened);
            return Open();
        },
        kClickWindowBody, GetParam());
    EXPECT_EQ(opened, 2);
    // Each of the two windows stopped the stream once as it closed, whichever way of closing was
    // used.
    EXPECT_EQ(Logged("LmfBubbleReadoutSource.Stop"), 2);
    EXPECT_EQ(Open(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, At500InclinationStreamWindowTest,
                         ::testing::Values(CloseWay::EscapeKey, CloseWay::CloseBox),
                         [](const ::testing::TestParamInfo<CloseWay>& info) {
                             // Names each case after its way of closing instead of its index; the
                             // test framework needs these names to be unique and free of spaces.
                             return CloseWayName(info.param);
                         });
