// The AT500's utilities menu, opened by the driver on the simulated AT500.
#include "at500fixture.h"
#include "kestrane/drivers/at500/tkrutilities_ruvavat500.h"
#include "support/lmf/utilitiescases.h"
#include "support/operatorinput.h"

namespace {

using Menu = TkrUtilities_RuvavAT500;

// Takes one shared button case per test; the case says which button is pressed and whether a
// tracker is connected.
class At500UtilitiesTest : public At500Fixture,
                           public ::testing::WithParamInterface<LmfUtilitiesCase> {};

TEST_P(At500UtilitiesTest, EachButtonReachesTheTrackerAndClosesTheMenu) {
    const LmfUtilitiesCase& c = GetParam();
    if (c.connected) {
        ConnectDriver();
    } else {
        // Without ConnectDriver neither driver nor simulator is set, yet the simulator is still
        // needed to prepare the case and to check what reached it, so it is looked up by name.
        sim = lmf::SimTracker::Find(QStringLiteral("at500simulator"));
        driver = std::make_unique<RecordingAT500>(&callback);
    }
    PrepareLmfUtilities(*sim);
    const int button = LmfUtilitiesButton(c, Menu::IDC_GENERATE_LOG_FILE, Menu::IDC_SHUT_DOWN);
    // The menu is opened by the lambda, which PressInMenu is given together with the button.
    ExpectLmfUtilitiesPress(PressInMenu(Menu::IDD, button, [this] { driver->TkrUtilities(); }),
                            "Ruvav AT500 Utilities", "kestrane_TkrUtilities_RuvavAT500", c, *sim);
}

INSTANTIATE_TEST_SUITE_P(Buttons, At500UtilitiesTest, ::testing::ValuesIn(kLmfUtilitiesCases),
                         LmfUtilitiesCaseName);

class At500UtilitiesCloseTest : public At500Fixture {};

// Esc stops processes and closes no window: the operator leaves the menu by
// its Close button, and nothing reaches the tracker.
TEST_F(At500UtilitiesCloseTest, TheCloseButtonLeavesTheMenuAndAsksNothingOfTheTracker) {
    ConnectDriver();
    PrepareLmfUtilities(*sim);
    bool closed = false;
    DialogScript script(Menu::IDD, [&](Dialog& menu) {
        QWidget* close = menu.GetDlgItem(IDCANCEL);
        // A failed ASSERT leaves only this lambda; closed then stays false and the test fails
        // below as well.
        ASSERT_NE(close, nullptr);
        ASSERT_TRUE(close->isVisible());
        OperatorClick(close);
        closed = !menu.isVisible();
    });
    driver->TkrUtilities();
    // Proves the menu did open. Without it the checks for absent calls would pass with no menu at
    // all.
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(sim->Log().contains(QStringLiteral("LmfTracker.GenerateLogFile")));
    EXPECT_FALSE(sim->Log().contains(QStringLiteral("LmfTracker.ShutDown")));
    EXPECT_FALSE(QuitMessagePosted());
}

} // namespace
