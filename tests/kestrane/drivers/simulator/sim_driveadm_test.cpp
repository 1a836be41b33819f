/*
 * Drives the simulator's jog and search dialog with scripted clicks and key presses, then checks
 * what this did to the simulated head, the settings and the host callback. A script is set up
 * before the dialog opens, runs while the modal dialog is up and has to close it with Cancel, or
 * the opening call would not return. The fixture homes a started simulator first, so every fixture
 * test begins with a valid distance at the nest. The display unit is global state shared with
 * other tests, so it is saved before and restored after each one.
 */
#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/drivers/simulator/driveadm_kbd_dlg.h"
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "support/kestrane/recordingcallback.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

using Dlg = DriveADM_Kbd_Dlg;

// Sends a key as the focused control would receive it.
bool SendKey(QWidget* target, QEvent::Type type, int key) {
    // sendEvent delivers at once, so the accepted flag can be read straight afterwards. It tells
    // whether the dialog consumed the key or let it pass.
    QKeyEvent event(type, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

class SimDriveADMTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the first assertion, so the restoring in TearDown has the right value even
        // when the start fails.
        savedUnit = Units::distunit;
        ASSERT_TRUE(sim.StartTracker());
        Reflector active;
        ASSERT_TRUE(sim.Home(sim.GetActiveReflector(active), 0.0));
    }
    void TearDown() override { Units::distunit = savedUnit; }

    RecordingCallBack callback;
    SimLowLevel sim{&callback, false};
    int savedUnit = 0;
};

TEST_F(SimDriveADMTest, OpensWithOnlyTheSimulatorsControlsAndTheSettingsInDisplayUnits) {
    Units::distunit = 4; // mm
    // Settings are kept in metres and shown in the display unit: 2.5 becomes 2500 mm and 0.0381
    // becomes 38.1 mm.
    sim.settings.admSearchSeedDistance = 2.5;
    sim.settings.admSearchRadius = 0.0381;
    sim.driveDialogSetting = 250;
    DialogScript script(Dlg::IDD, [](Dialog& d) {
        for (int id : {Dlg::IDC_CAMERA, Dlg::IDC_RELEASE_MOTORS, Dlg::IDC_6D_JOG,
                       Dlg::IDC_MEASURE_ALL, Dlg::IDC_SCAN})
            EXPECT_TRUE(d.GetDlgItem(id)->isHidden()) << id;
        EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_SEARCH_LOCK)->isHidden());
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_SEED_UNITS), Units::DistUnitNames[4]);
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_RADIUS_UNITS), Units::DistUnitNames[4]);
        auto& dlg = static_cast<Dlg&>(d);
        EXPECT_DOUBLE_EQ(dlg.seedDistance, 2500.0);
        EXPECT_DOUBLE_EQ(dlg.searchRadius, 38.1);
        auto* slider = static_cast<QSlider*>(d.GetDlgItem(Dlg::IDC_JOG_SLIDER));
        // The range belongs to the dialog, while the position comes from the setting the driver
        // kept.
        EXPECT_EQ(slider->minimum(), 100);
        EXPECT_EQ(slider->maximum(), 500);
        EXPECT_EQ(slider->value(), 250);
        d.ClickButton(IDCANCEL);
    });
    sim.PopDriveADMUI();
    // Shows that the dialog really opened; otherwise none of the checks inside the script would
    // have run.
    EXPECT_EQ(script.Runs(), 1);
}

TEST_F(SimDriveADMTest, ArrowKeysJogByTheSliderRateScaledByShiftAndCtrl) {
    Units::distunit = 2; // m
    struct Case {
        int slider;
        bool shift;
        bool ctrl;
        int arrow;
        double dh;
        double dv;
    };
    // The plain steps agree with 0.2 degrees times the square of slider/100: 100 gives 0.2 and 200
    // gives 0.8. Shift doubles the step, Ctrl takes a tenth (1.8 becomes 0.18 at 300), and both
    // together give five times (5 becomes 25 at 500). Up lowers the vertical angle and Left raises
    // the horizontal one.
    const Case cases[] = {
        {100, false, false, Qt::Key_Up, 0.0, -0.2},  {100, true, false, Qt::Key_Up, 0.0, -0.4},
        {500, true, true, Qt::Key_Left, 25.0, 0.0},  {300, false, true, Qt::Key_Right, -0.18, 0.0},
        {200, false, false, Qt::Key_Down, 0.0, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        // Set again for each case because a jog takes its distance from here, as the check for 3.0
        // below shows.
        sim.settings.admSearchSeedDistance = 3.0;
        const Vector before = sim.currentPosition;
        Dlg dialog(&sim, false, false, false, c.slider, false, false, false, false, true);
        DialogScript script(Dlg::IDD, [&](Dialog& d) {
            // The keys go to the slider, which would move on arrow keys by itself if the dialog
            // did not take them first.
            QWidget* focus = d.GetDlgItem(Dlg::IDC_JOG_SLIDER);
            if (c.shift) {
                // The modifiers are noted but not consumed, unlike the arrow key that follows.
                EXPECT_FALSE(SendKey(focus, QEvent::KeyPress, Qt::Key_Shift));
            }
            if (c.ctrl) {
                EXPECT_FALSE(SendKey(focus, QEvent::KeyPress, Qt::Key_Control));
            }
            EXPECT_TRUE(SendKey(focus, QEvent::KeyPress, c.arrow));
            d.ClickButton(IDCANCEL);
        });
        dialog.DoModal();
        EXPECT_NEAR(sim.currentPosition.y - before.y, c.dh, 1e-12);
        EXPECT_NEAR(sim.currentPosition.z - before.z, c.dv, 1e-12);
        EXPECT_DOUBLE_EQ(sim.currentPosition.x, 3.0);
        // The slider stays where it was: keys never reach it.
        EXPECT_EQ(dialog.jogStepScale, c.slider);
    }
}

TEST_F(SimDriveADMTest, ReleasingAModifierStopsItsScaling) {
    const Vector before = sim.currentPosition;
    DialogScript script(Dlg::IDD, [](Dialog& d) {
        // These keys go to the dialog itself, so the modifiers are tracked without any control
        // having the focus.
        SendKey(&d, QEvent::KeyPress, Qt::Key_Shift);
        SendKey(&d, QEvent::KeyRelease, Qt::Key_Shift);
        SendKey(&d, QEvent::KeyPress, Qt::Key_Left);
        d.ClickButton(IDCANCEL);
    });
    // At 100 the plain step is 0.2 degrees; a Shift still held would have made it 0.4.
    sim.driveDialogSetting = 100;
    sim.PopDriveADMUI();
    EXPECT_NEAR(sim.currentPosition.y - before.y, 0.2, 1e-12);
}

TEST_F(SimDriveADMTest, SearchLockByButtonOrF7UsesTheEditsInMetres) {
    Units::distunit = 3; // cm
    for (bool byKey : {false, true}) {
        DialogScript script(Dlg::IDD, [byKey](Dialog& d) {
            // The text is only typed in, with nothing else to commit it. The search has to read
            // the edit itself and convert it: 450 cm is 4.5 m.
            d.SetDlgItemText(Dlg::IDC_SEED_DISTANCE, QStringLiteral("450"));
            if (byKey)
                EXPECT_TRUE(
                    SendKey(d.GetDlgItem(Dlg::IDC_SEED_DISTANCE), QEvent::KeyPress, Qt::Key_F7));
            else
                d.ClickButton(Dlg::IDC_SEARCH_LOCK);
            d.ClickButton(IDCANCEL);
        });
        // Moved away from 4.5 before each pass, so the second pass cannot succeed on the result of
        // the first.
        sim.currentPosition.x = 1.0;
        callback.calls.clear();
        EXPECT_TRUE(sim.PopDriveADMUI()) << "an ADM lock leaves a valid distance";
        EXPECT_DOUBLE_EQ(sim.currentPosition.x, 4.5);
        EXPECT_DOUBLE_EQ(sim.settings.admSearchSeedDistance, 4.5);
        EXPECT_GE(callback.Count("OnBeamValidADMDistance"), 1);
    }
}

// A seed distance the tracker cannot search at is refused with a box, by
// the button and by F7 alike, and the head stays where it was.
TEST_F(SimDriveADMTest, ASeedDistanceTheTrackerCannotSearchAtIsRefused) {
    Units::distunit = 3; // cm
    // Lives through all eight passes, so the boxes add up and each pass compares with the count
    // before it.
    MessageBoxScript boxes(QList<int>{});
    for (bool byKey : {false, true}) {
        // Zero, 0.09 cm (0.0009 m), a negative value and one far beyond any range: both ends of
        // what can be typed are covered.
        for (const char* seed : {"0", "0.09", "-3", "1e308"}) {
            SCOPED_TRACE(testing::Message() << seed << (byKey ? " by F7" : " by the button"));
            DialogScript script(Dlg::IDD, [byKey, seed](Dialog& d) {
                d.SetDlgItemText(Dlg::IDC_SEED_DISTANCE, QString::fromLatin1(seed));
                if (byKey)
                    EXPECT_TRUE(SendKey(d.GetDlgItem(Dlg::IDC_SEED_DISTANCE), QEvent::KeyPress,
                                        Qt::Key_F7));
                else
                    d.ClickButton(Dlg::IDC_SEARCH_LOCK);
                d.ClickButton(IDCANCEL);
            });
            sim.currentPosition.x = 1.0;
            const qsizetype shown = boxes.Boxes().size();
            callback.calls.clear();
            // The return value is left unchecked, since it reports the state of the beam and not
            // whether the search was refused.
            sim.PopDriveADMUI();
            EXPECT_DOUBLE_EQ(sim.currentPosition.x, 1.0);
            EXPECT_EQ(callback.Count("OnBeamValidADMDistance"), 0);
            ASSERT_EQ(boxes.Boxes().size(), shown + 1);
            EXPECT_TRUE(boxes.Boxes().last().text.startsWith(QStringLiteral("Seed Distance: ")));
        }
    }
}

TEST_F(SimDriveADMTest, JoggingLeavesNoValidDistanceAndTheSliderIsKept) {
    DialogScript script(Dlg::IDD, [](Dialog& d) {
        auto* slider = static_cast<QSlider*>(d.GetDlgItem(Dlg::IDC_JOG_SLIDER));
        slider->setValue(420);
        // setValue alone does not emit this signal, so the end of a drag is imitated by hand.
        Q_EMIT slider->sliderReleased();
        SendKey(&d, QEvent::KeyPress, Qt::Key_Up);
        d.ClickButton(IDCANCEL);
    });
    sim.driveDialogSetting = 300;
    sim.currentPosition.Set(2.0, 10.0, 90.0);
    // The jog breaks the lock gained before, and the result tells the caller that no valid
    // distance is left.
    EXPECT_FALSE(sim.PopDriveADMUI());
    EXPECT_EQ(sim.driveDialogSetting, 420);
    // The last good position still describes the place before the jog, about 2 m away at 10
    // degrees, within the noise of a reading.
    EXPECT_GT(sim.lastGoodPosition.x, 1.9);
    EXPECT_NEAR(sim.lastGoodPosition.y, 10.0, 0.01);
}

TEST(SimDriveADMNotStartedTest, NoDialogBeforeTheTrackerStarts) {
    // There is no callback here, so the refusal also has to work without a host.
    SimLowLevel sim(nullptr, false);
    DialogScript script(Dlg::IDD, [](Dialog& d) { d.ClickButton(IDCANCEL); });
    EXPECT_FALSE(sim.PopDriveADMUI());
    EXPECT_EQ(script.Runs(), 0);
}

} // namespace
