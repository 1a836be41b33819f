// The AT9xx's utilities menu on the fake server: park and self-test reach
// the tracker, and the 6D watch it opens shows the pose of a 6D target as
// the server measures it, one watch at a time.
#include "esmeasurefixture.h"
#include "essentcommands.h"
#include "framework/settings.h"
#include "kestrane/dialogs/textbox.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "kestrane/drivers/emscon/tkrutilities_ruvaves.h"
#include "kestrane/trackerdialogs/dliveorientation.h"
#include "support/kestrane/unitsguard.h"
#include "support/kestrane/utilitiesmenu.h"

#include <QPointer>

using namespace EsCodec;
using namespace EsResults;

namespace {

using Menu = TkrUtilities_RuvavES;
using Watch = DLiveOrientation;

// The text of the watch's first box, one string per line. The watch must already have a box.
QStringList Lines(const Watch& watch) {
    return watch.GetWatch()->boxes[0]->lines;
}

// The watches the menu shows.
QList<Watch*> WatchesOf(const Dialog& menu) {
    // The search goes through all descendants of the menu and would also find a watch that is
    // closed but not yet destroyed. The visibility test keeps such a one out of the count.
    QList<Watch*> shown;
    for (Watch* watch : menu.findChildren<Watch*>()) {
        if (watch->isVisible())
            shown.append(watch);
    }
    return shown;
}

// Null for no watch and also for more than one, so a test that asserts a result has shown that
// exactly one is open.
Watch* WatchOf(const Dialog& menu) {
    const QList<Watch*> shown = WatchesOf(menu);
    return shown.size() == 1 ? shown.first() : nullptr;
}

struct UtilitiesCase {
    const char* name;
    int button;
    QStringList sent;
    int watches;
};

class EsUtilitiesTest : public EsMeasureTest<RuvavESLowLevel>,
                        public ::testing::WithParamInterface<UtilitiesCase> {
protected:
    // The record is cleared after the probe is chosen, so commands caused by the choice do not
    // count in the tests.
    void UseSixDProbe() {
        Reflector probe;
        probe.is6D = true;
        UseReflector(*driver, probe);
        server.received.clear();
    }

    UnitsGuard units;
};

TEST_P(EsUtilitiesTest, EachButtonReachesTheTrackerAndTheMenuStaysOpen) {
    const UtilitiesCase& c = GetParam();
    const MenuPress press = PressInMenu(Menu::IDD, c.button, [this] { driver->TkrUtilities(); });
    // The other fields of the press mean something only if the menu was really opened, so the test
    // ends here if it was not.
    ASSERT_EQ(press.runs, 1);
    EXPECT_EQ(press.caption, QStringLiteral("RuvavES Utilities"));
    EXPECT_TRUE(press.clicked);
    EXPECT_TRUE(press.stayedOpen);
    EXPECT_EQ(EsCommandsFrom(server), c.sent);
    EXPECT_EQ(press.windowsShown, c.watches);
    EXPECT_TRUE(AppSettings::GetValue("windows", "kestrane_TkrUtilities_RuvavES").isValid());
}

// The last argument turns each case's name into the end of the test name, as in ".../Park". The
// names must therefore be unique and hold only letters, digits and underscores. The watch button
// sends nothing and opens a window; the other two send commands and open none.
INSTANTIATE_TEST_SUITE_P(
    Buttons, EsUtilitiesTest,
    ::testing::Values(UtilitiesCase{"Park", Menu::IDC_PARK, {"10", "1"}, 0},
                      UtilitiesCase{"InitSelfTest", Menu::IDC_INIT_SELF_TEST, {"7", "1"}, 0},
                      UtilitiesCase{"SixDDataWatch", Menu::IDC_6D_DATA_WATCH, {}, 1}),
    [](const ::testing::TestParamInfo<UtilitiesCase>& info) { return info.param.name; });

using EsUtilitiesMenuTest = EsUtilitiesTest;

// The tests from here on use the parameterized fixture without a parameter, so they must not call
// GetParam.
TEST_F(EsUtilitiesMenuTest, OpeningTheMenuResetsTheMeasurementState) {
    driver->stopFlag = true;
    // Starts as true so that the check fails too if the script never reads the flag. It is read
    // while the menu is open, which shows that the reset comes before the menu and not after it.
    bool stoppedWhenShown = true;
    DialogScript script(Menu::IDD, [&](Dialog&) { stoppedWhenShown = driver->stopFlag; });
    driver->TkrUtilities();
    ASSERT_EQ(script.Runs(), 1);
    EXPECT_FALSE(stoppedWhenShown);
    EXPECT_TRUE(server.received.isEmpty());
}

TEST_F(EsUtilitiesMenuTest, ASecondPressOpensNoSecondWatchAndTheWatchClosesWithTheMenu) {
    // A QPointer becomes null when its widget is destroyed. That lets the test look at the watches
    // after the menu has gone, and keeps the comparison below right even if a new watch gets the
    // old one's address.
    QPointer<Watch> first;
    QPointer<Watch> second;
    int afterTwoPresses = 0;
    bool anotherWatch = false;
    DialogScript script(Menu::IDD, [&](Dialog& menu) {
        menu.ClickButton(Menu::IDC_6D_DATA_WATCH);
        first = WatchOf(menu);
        menu.ClickButton(Menu::IDC_6D_DATA_WATCH);
        afterTwoPresses = int(WatchesOf(menu).size());

        // Once the watch is closed, the button opens a new one.
        ASSERT_TRUE(first);
        first->reject();
        menu.ClickButton(Menu::IDC_6D_DATA_WATCH);
        second = WatchOf(menu);
        anotherWatch = second && second != first;
    });
    driver->TkrUtilities();
    ASSERT_EQ(script.Runs(), 1);
    EXPECT_EQ(afterTwoPresses, 1);
    EXPECT_TRUE(anotherWatch);
    EXPECT_FALSE(second) << "the menu took its watch with it";
}

TEST_F(EsUtilitiesMenuTest, TheWatchShowsTheStreamedPoseOnEachTick) {
    // Metres and degrees make the watch show the numbers of the shots unchanged.
    Units::distunit = 2; // m
    Units::angunit = 0;  // deg
    UseSixDProbe();
    driver->settings.updateHostWhenNotMeasuring = true;
    QStringList firstLines;
    QStringList secondLines;
    DialogScript script(Menu::IDD, [&](Dialog& menu) {
        menu.ClickButton(Menu::IDC_6D_DATA_WATCH);
        Watch* watch = WatchOf(menu);
        ASSERT_NE(watch, nullptr);
        // Adds the distance and the two angles to the rotations. Without this button the watch has
        // only the three rotation lines, as the next test shows.
        ASSERT_TRUE(watch->ClickButton(Watch::IDC_SHOW_BOTH));
        // The timers are fired by hand, so the test does not wait for the 200 ms period that the
        // start timer sets.
        watch->OnTimer(Watch::kStartTimer);
        ASSERT_EQ(watch->TimerPeriod(Watch::kUpdateTimer), 200);

        server.Send(SixD(Shot{20.0, 70.0, 6.0}, Rotations{5.0, 6.0, 7.0}));
        // The tick may come only when the driver has taken in the pose. The limit lies below the
        // new value, 5, and the later limit of 7 lies between 5 and 8, so the old pose cannot end
        // the second wait.
        ASSERT_TRUE(PumpUntil([&] { return driver->lastProbeOrientation.x > 4.0; }));
        watch->OnTimer(Watch::kUpdateTimer);
        firstLines = Lines(*watch);

        server.Send(SixD(Shot{25.0, 75.0, 6.5}, Rotations{8.0, 9.0, 10.0}));
        ASSERT_TRUE(PumpUntil([&] { return driver->lastProbeOrientation.x > 7.0; }));
        watch->OnTimer(Watch::kUpdateTimer);
        secondLines = Lines(*watch);
    });
    driver->TkrUtilities();
    ASSERT_EQ(script.Runs(), 1);
    // The rotations are given as pitch, yaw, roll but shown as pitch, roll, yaw: of 5, 6, 7 the 7
    // appears in the second of the three lines.
    EXPECT_EQ(firstLines,
              (QStringList{" Dist  6.0000 m ", " Horiz 20.0000 deg ", " Vert  70.0000 deg ",
                           " Pitch 5.0000 deg ", " Roll  7.0000 deg ", " Yaw   6.0000 deg "}));
    EXPECT_EQ(secondLines,
              (QStringList{" Dist  6.5000 m ", " Horiz 25.0000 deg ", " Vert  75.0000 deg ",
                           " Pitch 8.0000 deg ", " Roll  10.0000 deg ", " Yaw   9.0000 deg "}));
    EXPECT_TRUE(server.received.isEmpty()) << "streamed poses need no measurement";
}

TEST_F(EsUtilitiesMenuTest, WithoutAStreamATickMeasuresTheSixDPose) {
    Units::angunit = 0; // deg
    UseSixDProbe();
    // With this setting off, the tick has to start a measurement of its own, which the scripted
    // record answers.
    driver->settings.updateHostWhenNotMeasuring = false;
    AfterStart(1, {ProbeMulti({Record{Shot{20.0, 70.0, 6.0}, 1, 0, 0, {5.0, 6.0, 7.0}}})});
    QStringList lines;
    DialogScript script(Menu::IDD, [&](Dialog& menu) {
        menu.ClickButton(Menu::IDC_6D_DATA_WATCH);
        Watch* watch = WatchOf(menu);
        ASSERT_NE(watch, nullptr);
        watch->OnTimer(Watch::kStartTimer);
        watch->OnTimer(Watch::kUpdateTimer);
        lines = Lines(*watch);
    });
    driver->TkrUtilities();
    ASSERT_EQ(script.Runs(), 1);
    EXPECT_EQ(lines,
              (QStringList{" Pitch 5.0000 deg ", " Roll  7.0000 deg ", " Yaw   6.0000 deg "}));
    // Guards the call of first() below, which needs a list that is not empty.
    ASSERT_FALSE(Sent(cmdSetMeasurementMode).isEmpty());
    EXPECT_EQ(Sent(cmdSetMeasurementMode).first(), CommandBytes(24, EsWire().Int(7)))
        << "continuous 6D";
    EXPECT_GE(Starts(), 1);
}

using Es403UtilitiesTest = EsDriverTest<Ruvav403ESLowLevel>;

TEST_F(Es403UtilitiesTest, TheAT4xxTrackersHaveNoUtilitiesMenu) {
    // The script would count a run if the menu opened, so zero runs proves that the call returned
    // without one.
    DialogScript menu(Menu::IDD, [](Dialog&) {});
    driver->TkrUtilities();
    EXPECT_EQ(menu.Runs(), 0);
}

} // namespace
