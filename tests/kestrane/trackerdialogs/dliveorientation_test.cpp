/*
 * Drives the live 6D window with a stub driver in place of a tracker, calling its timer handler
 * and Update directly so that no test waits for real time. An update passes from the window to the
 * driver's MeasureContinuous, and the answer comes back as text lines in the first watch box. The
 * later tests cover what can happen in the middle of a measurement, such as a second update or the
 * window closing. Windows are deleted through posted events, so a test that checks for deletion
 * has to deliver those events itself.
 */
#include "kestrane/trackerdialogs/dliveorientation.h"

#include "framework/settings.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/dialogs/textbox.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "support/kestrane/unitsguard.h"
#include "ulvo/ulvomath.h"

#include <QCoreApplication>
#include <QPointer>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace {

using Dlg = DLiveOrientation;

// A driver whose continuous 6D measurement answers what the test gives.
class SixDDriver : public TrackerLowLevel {
public:
    // The count rises before anything else, so failed measurements are counted too. The hook runs
    // before the outputs are written, which puts whatever it does in the middle of the caller's
    // update.
    bool MeasureContinuous(Vector& orientationOut, Vector& positionOut, bool& polarOut) override {
        ++measurements;
        // Runs once; the hook does what a message pumped meanwhile would.
        if (during) {
            // Emptying the member before the call keeps a hook that leads back into this method
            // from running again, and the local copy stays alive while it executes.
            const std::function<void()> hook = std::exchange(during, nullptr);
            hook();
        }
        // A failure leaves the caller's three outputs untouched.
        if (!answer)
            return false;
        orientationOut = orientation;
        positionOut = position;
        polarOut = polar;
        return true;
    }

    bool answer = true;
    // The window shows x as pitch, y as yaw and z as roll. All three values are exact in binary,
    // so the expected digits carry no representation error.
    Vector orientation{10.5, 20.25, -30.125};
    Vector position{2.5, -10.0, 80.0};
    bool polar = true;
    std::function<void()> during;
    int measurements = 0;
};

class DLiveOrientationTest : public ::testing::Test {
protected:
    // The fixture's members are constructed before SetUp runs, so the units guard already exists
    // when these globals change.
    void SetUp() override {
        Units::distunit = 2; // m
        Units::angunit = 0;  // deg
    }

    // A window shown the way the utilities menu shows it; it owns itself.
    QPointer<Dlg> Open(const QString& note = QString()) {
        // The raw pointer is never deleted by the tests. The returned QPointer turns null once the
        // window is destroyed, which is how a test sees the deletion.
        auto* window = new Dlg(&driver, tracker, note);
        window->ShowModeless();
        return window;
    }
    static QStringList Lines(const Dlg& window) { return window.GetWatch()->boxes[0]->lines; }
    // Lets the windows deleted later go.
    static void DeliverDeletions() {
        // No event loop runs in these tests to carry out deferred deletes, so they are sent by
        // hand; the null receiver means those of every object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    UnitsGuard units;
    SixDDriver driver;
    // Declared after the driver and so destroyed before it: a window still open is closed by the
    // tracker's end while its driver exists.
    ModelessDialogTracker tracker;
};

// Opening arms only the 500 ms start timer. The three lines of the orientation mode are already
// there, though the driver has not been asked for anything.
TEST_F(DLiveOrientationTest, OpensOnTheOrientationWithFourDecimalsAndWaitsHalfASecond) {
    const QPointer<Dlg> window = Open(QStringLiteral("Watch the probe"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetDialogId(), 3035);
    EXPECT_EQ(window->GetWindowText(), QStringLiteral("6D Target Position/Orientation"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(tracker.GetDlg(), window.data());
    EXPECT_EQ(window->GetDlgItemText(Dlg::IDC_DECIMALS), QStringLiteral("4"));
    EXPECT_EQ(window->GetDlgItemText(Dlg::IDC_NOTE), QStringLiteral("Watch the probe"));
    EXPECT_EQ(window->IsDlgButtonChecked(Dlg::IDC_ORIENTATION_ONLY), 1);
    EXPECT_EQ(window->IsDlgButtonChecked(Dlg::IDC_SHOW_BOTH), 0);
    EXPECT_EQ(window->IsDlgButtonChecked(Dlg::IDC_POSITION_ONLY), 0);
    ASSERT_EQ(window->GetWatch()->boxes.GetSize(), 1);
    EXPECT_EQ(Lines(*window).size(), 3);
    EXPECT_EQ(window->TimerPeriod(Dlg::kStartTimer), 500);
    EXPECT_EQ(window->TimerPeriod(Dlg::kUpdateTimer), 0);
    EXPECT_EQ(driver.measurements, 0);
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    window->DestroyWindow();
}

TEST_F(DLiveOrientationTest, TheFirstTimerHandsOverToTheUpdatesEveryFifthOfASecond) {
    const QPointer<Dlg> window = Open();
    window->OnTimer(Dlg::kStartTimer);
    EXPECT_EQ(window->TimerPeriod(Dlg::kStartTimer), 0);
    EXPECT_EQ(window->TimerPeriod(Dlg::kUpdateTimer), 200);
    // The first tick only swaps the timers; measuring begins with the first update tick.
    EXPECT_EQ(driver.measurements, 0);

    window->OnTimer(Dlg::kUpdateTimer);
    EXPECT_EQ(driver.measurements, 1);
    // Roll comes before yaw on screen, although yaw is the y component and roll the z.
    EXPECT_EQ(Lines(*window),
              (QStringList{" Pitch 10.5000 deg ", " Roll  -30.1250 deg ", " Yaw   20.2500 deg "}));
    window->OnTimer(Dlg::kUpdateTimer);
    EXPECT_EQ(driver.measurements, 2);
    EXPECT_EQ(window->TimerPeriod(Dlg::kUpdateTimer), 200) << "it keeps ticking";
    window->DestroyWindow();
}

struct DecimalsCase {
    const char* text;
    int shown;
};

class DLiveOrientationDecimals : public DLiveOrientationTest,
                                 public ::testing::WithParamInterface<DecimalsCase> {};

TEST_P(DLiveOrientationDecimals, OutsideOneToNineteenFourAreShown) {
    const QPointer<Dlg> window = Open();
    window->SetDlgItemText(Dlg::IDC_DECIMALS, QString::fromLatin1(GetParam().text));
    ASSERT_TRUE(window->Update());
    // The expected text is computed because a literal for 19 decimals would have to spell out
    // every digit of the adjusted double.
    const QString pitch =
        QString::asprintf("%.*f", GetParam().shown, AdjustDoubleForRounding(10.5));
    EXPECT_EQ(Lines(*window).value(0).toStdString(),
              QStringLiteral(" Pitch %1 deg ").arg(pitch).toStdString());
    window->DestroyWindow();
}

// 1 and 19 are the ends of the accepted range, 0 and 20 lie just outside it, and "two" is no
// number; the last three all fall back to 4.
INSTANTIATE_TEST_SUITE_P(Texts, DLiveOrientationDecimals,
                         ::testing::Values(DecimalsCase{"0", 4}, DecimalsCase{"25", 4},
                                           DecimalsCase{"6", 6}, DecimalsCase{"1", 1},
                                           DecimalsCase{"19", 19}, DecimalsCase{"20", 4},
                                           DecimalsCase{"two", 4}));

struct ModeCase {
    const char* name;
    int radio;
    bool polar;
    QStringList lines;
};

class DLiveOrientationModes : public DLiveOrientationTest,
                              public ::testing::WithParamInterface<ModeCase> {};

// The click changes the number of lines without a measurement, and the following update fills in
// the values.
TEST_P(DLiveOrientationModes, TheModeChosenIsShownAtTheNextUpdate) {
    const ModeCase& c = GetParam();
    Units::distunit = 4; // mm
    driver.polar = c.polar;
    // The polar case has a horizontal angle of 370, which must be shown as 10.00. In the cartesian
    // case 0.0035 m becomes 3.50 mm.
    driver.position = c.polar ? Vector(2.5, 370.0, 80.0) : Vector(1.0, -2.0, 0.0035);
    const QPointer<Dlg> window = Open();
    window->SetDlgItemText(Dlg::IDC_DECIMALS, QStringLiteral("2"));
    ASSERT_TRUE(window->ClickButton(c.radio));
    EXPECT_EQ(Lines(*window).size(), c.lines.size()) << "the lines change at once";
    ASSERT_TRUE(window->Update());
    EXPECT_EQ(Lines(*window), c.lines);
    window->DestroyWindow();
}

// The roll of -30.125 is an exact tie at two decimals, and the expected text rounds it away from
// zero to -30.13.
INSTANTIATE_TEST_SUITE_P(
    Modes, DLiveOrientationModes,
    ::testing::Values(ModeCase{"BothPolar",
                               Dlg::IDC_SHOW_BOTH,
                               true,
                               {" Dist  2500.00 mm ", " Horiz 10.00 deg ", " Vert  80.00 deg ",
                                " Pitch 10.50 deg ", " Roll  -30.13 deg ", " Yaw   20.25 deg "}},
                      ModeCase{"BothCartesian",
                               Dlg::IDC_SHOW_BOTH,
                               false,
                               {" X 1000.00 mm ", " Y -2000.00 mm ", " Z 3.50 mm ",
                                " Pitch 10.50 deg ", " Roll  -30.13 deg ", " Yaw   20.25 deg "}},
                      ModeCase{"OrientationOnly",
                               Dlg::IDC_ORIENTATION_ONLY,
                               true,
                               {" Pitch 10.50 deg ", " Roll  -30.13 deg ", " Yaw   20.25 deg "}},
                      ModeCase{"PositionOnlyPolar",
                               Dlg::IDC_POSITION_ONLY,
                               true,
                               {" Dist  2500.00 mm ", " Horiz 10.00 deg ", " Vert  80.00 deg "}},
                      ModeCase{"PositionOnlyCartesian",
                               Dlg::IDC_POSITION_ONLY,
                               false,
                               {" X 1000.00 mm ", " Y -2000.00 mm ", " Z 3.50 mm "}}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

TEST_F(DLiveOrientationTest, AFailedMeasurementLeavesTheLines) {
    const QPointer<Dlg> window = Open();
    ASSERT_TRUE(window->Update());
    const QStringList shown = Lines(*window);
    driver.answer = false;
    // The driver returns false before writing its outputs, so these values never reach the window
    // and the first update's lines must stand.
    driver.orientation = Vector(1.0, 2.0, 3.0);
    EXPECT_FALSE(window->Update());
    EXPECT_EQ(Lines(*window), shown);
    window->DestroyWindow();
}

// The refusal holds across windows, so the second one gets its own tracker and tries to update
// while the first is measuring.
TEST_F(DLiveOrientationTest, AnUpdateDuringAnotherOfAnyWatchIsRefused) {
    ModelessDialogTracker otherTracker;
    const QPointer<Dlg> first = Open();
    auto* second = new Dlg(&driver, otherTracker, QString());
    second->ShowModeless();
    // Starting at -1 tells a hook that never ran from an update that was refused, which gives 0.
    int nested = -1;
    driver.during = [&] { nested = second->Update() ? 1 : 0; };
    EXPECT_TRUE(first->Update());
    EXPECT_EQ(nested, 0);
    // The nested update was turned away before it reached the driver.
    EXPECT_EQ(driver.measurements, 1);
    // Once the first update has returned, the block is lifted for the other window.
    EXPECT_TRUE(second->Update());
    first->DestroyWindow();
}

// The driver still answers true after the hook has closed the window, yet the result is dropped
// and the lines stay blank. The object must outlive the update that is running inside it, so it
// goes only when the deferred deletion is delivered.
TEST_F(DLiveOrientationTest, AWindowClosedDuringItsMeasurementIsLeftAlone) {
    const QPointer<Dlg> window = Open();
    window->OnTimer(Dlg::kStartTimer);
    driver.during = [&] { window->reject(); };
    window->OnTimer(Dlg::kUpdateTimer);
    ASSERT_TRUE(window) << "deleted later, not under the update";
    EXPECT_TRUE(window->closing);
    EXPECT_EQ(Lines(*window), (QStringList{" ", " ", " "}));
    EXPECT_EQ(window->TimerPeriod(Dlg::kUpdateTimer), 0);
    EXPECT_EQ(tracker.GetDlg(), nullptr);
    EXPECT_FALSE(window->Update()) << "a closed window measures no more";
    EXPECT_EQ(driver.measurements, 1);
    DeliverDeletions();
    EXPECT_FALSE(window);
}

TEST_F(DLiveOrientationTest, ClosingDeletesTheWindowAndKeepsItsPlacement) {
    const QPointer<Dlg> window = Open();
    window->reject();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(tracker.GetDlg(), nullptr);
    EXPECT_EQ(window->TimerPeriod(Dlg::kStartTimer), 0);
    DeliverDeletions();
    EXPECT_FALSE(window);
    EXPECT_TRUE(AppSettings::GetValue("windows", "kestrane_liveorientationdlg").isValid());
}

// Accepting copies the controls into the fields without closing the window or measuring. Position
// only, the last of the three radio buttons, reads as mode 2.
TEST_F(DLiveOrientationTest, EnterOnlyReadsTheControls) {
    const QPointer<Dlg> window = Open();
    window->SetDlgItemText(Dlg::IDC_DECIMALS, QStringLiteral("7"));
    window->CheckRadioButton(Dlg::IDC_SHOW_BOTH, Dlg::IDC_POSITION_ONLY, Dlg::IDC_POSITION_ONLY);
    window->accept();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->decimalPlaces, QStringLiteral("7"));
    EXPECT_EQ(window->mode, 2);
    EXPECT_EQ(driver.measurements, 0);
    window->DestroyWindow();
}

TEST_F(DLiveOrientationTest, TheTrackersEndClosesTheWindow) {
    // Declared outside the inner block so that the window can still be examined after its tracker
    // is gone: hidden and marked closing, but not yet deleted.
    QPointer<Dlg> window;
    {
        ModelessDialogTracker owner;
        window = new Dlg(&driver, owner, QString());
        window->ShowModeless();
        ASSERT_TRUE(window->isVisible());
    }
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->closing);
    DeliverDeletions();
    EXPECT_FALSE(window);
}

} // namespace
