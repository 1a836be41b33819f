// The mouse velocity drive offscreen: the drive box's mouse events arrive as
// posted messages, the drag sets the speeds the driver is given, the buttons
// carry the search values in metres.
#include "kestrane/trackerdialogs/driveadm_mouse_dlg.h"

#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "support/dialogdriver.h"
#include "support/kestrane/recordingcallback.h"
#include "support/kestrane/recordingdriver.h"
#include "support/kestrane/unitsguard.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using Dlg = DriveADM_Mouse_Dlg;

// Records the drive operations the dialog calls, with the settings record
// as the camera view finds it.
class DriveRecordingDriver : public RecordingDriver {
public:
    using RecordingDriver::RecordingDriver;
    // The arguments are logged as the dialog passes them, so the sign of the horizontal speed can
    // be checked against the azimuth shown. Returning true lets the dialog carry on as after an
    // accepted command.
    bool VelocityDrive(int& horizontal, int& vertical, bool cameraView) override {
        Record(QStringLiteral("VelocityDrive"),
               {recording::Arg(horizontal), recording::Arg(vertical), recording::Arg(cameraView)});
        return true;
    }
    // The logged order is radius, seed distance, time-out, all as arguments. PopCameraView below
    // logs seed distance first, so the same values read (0.025,5,40) here and (5,0.025) there.
    bool ADMSearchLock(double radius, double seedDistance, int timeOut) override {
        Record(QStringLiteral("ADMSearchLock"),
               {recording::Arg(radius), recording::Arg(seedDistance), recording::Arg(timeOut)});
        return true;
    }
    // The call takes no arguments, so the settings are logged at the moment of the call. That
    // shows whether the dialog stored its edits before opening the view or only afterwards.
    bool PopCameraView() override {
        Record(QStringLiteral("PopCameraView"), {recording::Arg(settings.admSearchSeedDistance),
                                                 recording::Arg(settings.admSearchRadius)});
        return true;
    }
};

// Asks the event dispatcher for the intervals, in milliseconds, of the timers registered to this
// one object. An empty list means that none is running.
QList<int> TimerPeriods(QObject* window) {
    QList<int> periods;
    for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(window))
        periods.append(timer.interval);
    return periods;
}

// Run builds and closes one dialog per call, while the driver lives for the whole test. Recorded
// calls therefore pile up across drags and runs until a test clears them.
class MouseDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are in metres. With millimetres as the display unit the dialog shows 7620
        // for this distance and 38.1 for the radius.
        driver.settings.admSearchSeedDistance = 7.62;
        driver.settings.admSearchRadius = 0.0381;
        driver.settings.admSearchTimeOut = 40;
    }

    // Runs the dialog; the script acts on it once shown.
    void Run(bool cameraAsButton, bool showReleaseMotors, const std::function<void(Dlg&)>& act) {
        Dlg dialog(&driver, cameraAsButton, showReleaseMotors);
        // The assertions live inside the script, so a dialog that never ran it would pass without
        // checking anything. The flag turns that case into a failure.
        bool ran = false;
        RunModalWithScript(
            dialog,
            [&](Dlg& shown) {
                act(shown);
                // Every script ends here, because the modal loop returns only once the dialog is
                // closed.
                shown.ClickButton(IDCANCEL);
            },
            &ran);
        EXPECT_TRUE(ran);
    }

    static QWidget* Box(Dlg& dialog) { return dialog.GetDlgItem(Dlg::IDC_DRIVE_BOX); }
    // The box's width gives the percent per pixel once timer 1024 fires.
    static void SizeTimer(Dlg& dialog) {
        // The timer must be pending before it is fired by hand, which spares the test the
        // half-second wait. The empty list afterwards shows that the handler stopped it.
        EXPECT_EQ(TimerPeriods(&dialog.Messages()), QList<int>{500});
        dialog.OnTimer(Dlg::kSizeTimer);
        EXPECT_TRUE(TimerPeriods(&dialog.Messages()).isEmpty()) << "the timer runs once";
    }
    // The box's mouse messages are posted: they are delivered, then asserted.
    static void Deliver(Dlg& dialog) { QCoreApplication::sendPostedEvents(&dialog.Messages()); }
    // Both points are in the box's own coordinates. The messages are delivered once, after the
    // release, so the dialog handles press, move and release in order before the caller looks at
    // its state.
    static void Drag(Dlg& dialog, const QPoint& from, const QPoint& to) {
        QTest::mousePress(Box(dialog), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(Box(dialog), to);
        QTest::mouseRelease(Box(dialog), Qt::LeftButton, Qt::NoModifier, to);
        Deliver(dialog);
    }

    RecordingCallBack callback;
    // Declared after the callback because its constructor takes the callback's address; members
    // are built in the order they are declared.
    DriveRecordingDriver driver{&callback};
    UnitsGuard units;
};

TEST_F(MouseDriveTest, EachOpenerShowsItsCameraAndMotorControls) {
    const struct {
        bool cameraAsButton;
        bool releaseMotors;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        Run(c.cameraAsButton, c.releaseMotors, [&](Dlg& d) {
            // The button and the check are two forms of the same control, so exactly one of them
            // is hidden in either case.
            EXPECT_EQ(d.GetDlgItem(Dlg::IDC_CAMERA)->isHidden(), !c.cameraAsButton);
            EXPECT_EQ(d.GetDlgItem(Dlg::IDC_CAMERA_VIEW)->isHidden(), c.cameraAsButton);
            EXPECT_EQ(d.GetDlgItem(Dlg::IDC_RELEASE_MOTORS)->isHidden(), !c.releaseMotors);
            EXPECT_EQ(d.GetWindowText(), QStringLiteral("Mouse Velocity Drive / ADM"));
        });
    }
}

TEST_F(MouseDriveTest, ADragSetsTheSpeedsByThePercentPerPixelOfTheBoxWidth) {
    Run(true, true, [&](Dlg& d) {
        // A fixed starting value applies until the timer has measured the box, so tests that
        // compare speeds call SizeTimer first.
        EXPECT_DOUBLE_EQ(d.percentPerPixel, 0.1) << "before the timer";
        SizeTimer(d);
        const int width = Box(d)->contentsRect().width();
        // The drags below reach x = 190, and a narrower box would put some of their points outside
        // it.
        ASSERT_GT(width, 200);
        EXPECT_DOUBLE_EQ(d.percentPerPixel, 100.0 / width);
        const struct {
            QPoint from, to;
        } drags[] = {
            {{150, 100}, {50, 100}},  // left
            {{150, 100}, {190, 100}}, // right
            {{150, 50}, {150, 170}},  // down
            {{150, 170}, {120, 60}},  // up and left
        };
        for (const auto& drag : drags) {
            // Cleared for each drag, so that the expected list holds the one command this drag
            // sends.
            driver.calls.clear();
            Drag(d, drag.from, drag.to);
            // Fractions are cut towards zero. In a box 400 pixels wide, the drag from x = 150 to
            // 120 gives 30 * 0.25 = 7.5, so azimuth 7, and its y from 170 to 60 gives -27.5, so
            // zenith -27.
            const int azimuth = int(std::trunc((drag.from.x() - drag.to.x()) * 100.0 / width));
            // The vertical speed is scaled by the width as well, not by the height, so a pixel
            // means the same percentage in both directions.
            const int zenith = int(std::trunc((drag.to.y() - drag.from.y()) * 100.0 / width));
            EXPECT_EQ(
                d.GetDlgItemText(Dlg::IDC_VELOCITY),
                QString::asprintf("Velocity (Direction and Pct. Speed): Azimuth %d, Zenith %d",
                                  azimuth, zenith));
            // The azimuth shown is the negative of the commanded speed.
            EXPECT_EQ(driver.CallsOf(QStringLiteral("VelocityDrive")),
                      QStringList(
                          QStringLiteral("VelocityDrive(%1,%2,false)").arg(-azimuth).arg(zenith)));
            // The release ends the drag but not the drive: the commanded speed stays in force
            // until another command replaces it.
            EXPECT_TRUE(d.driving);
            EXPECT_FALSE(d.dragging);
        }
    });
}

TEST_F(MouseDriveTest, ADownwardDragCommandsAPositiveVerticalSpeedWithTheCameraViewCheck) {
    Run(false, false, [&](Dlg& d) {
        SizeTimer(d);
        // The check is only shown when the dialog is opened with cameraAsButton false, hence the
        // arguments to Run above.
        ASSERT_TRUE(d.ClickButton(Dlg::IDC_CAMERA_VIEW));
        EXPECT_EQ(d.cameraView, 1) << "the check reads the controls";
        // Both points share x = 100, so the horizontal speed is 0 and only the 200 pixels
        // downwards count. At 400 pixels of width that would be 50 percent.
        Drag(d, {100, 20}, {100, 220});
        const int zenith = int(std::trunc(200 * d.percentPerPixel));
        ASSERT_GT(zenith, 0);
        EXPECT_EQ(driver.CallsOf(QStringLiteral("VelocityDrive")),
                  QStringList(QStringLiteral("VelocityDrive(0,%1,true)").arg(zenith)));
    });
}

TEST_F(MouseDriveTest, TheDragIsDrawnWhileItRunsAndNothingMovesBeforeTheRelease) {
    Run(true, true, [&](Dlg& d) {
        SizeTimer(d);
        QTest::mousePress(Box(d), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QTest::mouseMove(Box(d), QPoint(60, 100));
        // Delivered without a release, which leaves the dialog in the middle of the drag for the
        // checks below.
        Deliver(d);
        EXPECT_TRUE(d.dragging);
        EXPECT_FALSE(d.driving);
        EXPECT_EQ(d.dragStart, QPoint(100, 100));
        EXPECT_EQ(d.dragEnd, QPoint(60, 100));
        EXPECT_EQ(driver.Count(QStringLiteral("VelocityDrive")), 0);
        const QImage drawn = Box(d)->grab().toImage();
        EXPECT_EQ(drawn.pixelColor(5, 5), QColor(100, 240, 255)) << "the box's ground";
        // The point lies halfway between the ends at x = 60 and x = 100, on the line itself and
        // clear of both.
        EXPECT_EQ(drawn.pixelColor(80, 100), QColor(0, 0, 255)) << "the drag line, blue";
        // Fifteen pixels above the start, off the horizontal drag line, so only the upright of the
        // cross can colour it.
        EXPECT_EQ(drawn.pixelColor(100, 85), QColor(0, 0, 255)) << "the cross at the start";
        QTest::mouseRelease(Box(d), Qt::LeftButton, Qt::NoModifier, QPoint(60, 100));
        Deliver(d);
        // The same pixel as before the release, so the change of colour comes from the change of
        // state and not from another place on the line.
        EXPECT_EQ(Box(d)->grab().toImage().pixelColor(80, 100), QColor(0, 100, 0))
            << "dark green while driving";
    });
}

TEST_F(MouseDriveTest, ARightClickStopsAndClears) {
    Run(true, true, [&](Dlg& d) {
        SizeTimer(d);
        Drag(d, {150, 100}, {50, 100});
        // A speed must be on show first, or the empty text after the right click would prove
        // nothing.
        ASSERT_FALSE(d.GetDlgItemText(Dlg::IDC_VELOCITY).isEmpty());
        driver.calls.clear();
        QTest::mouseClick(Box(d), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
        Deliver(d);
        // The whole call list is compared, not just the drive commands, so the click must send one
        // stop and nothing else.
        EXPECT_EQ(driver.calls, QStringList(QStringLiteral("VelocityDrive(0,0,false)")));
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_VELOCITY), QString());
        EXPECT_EQ(d.dragStart, QPoint(0, 0));
        EXPECT_EQ(d.dragEnd, QPoint(0, 0));
        EXPECT_FALSE(d.driving);
        // The cleared drag starts and ends at the origin, so a line or cross still being drawn
        // would show up at this corner.
        EXPECT_EQ(Box(d)->grab().toImage().pixelColor(0, 0), QColor(100, 240, 255));
    });
}

TEST_F(MouseDriveTest, SearchLockAndCameraTakeTheSearchValuesInMetres) {
    // Set before Run, because the dialog is built there and fills its edits in the current unit.
    Units::distunit = 4; // mm
    Run(true, true, [&](Dlg& d) {
        EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_SEED_UNITS), Units::DistUnitName(4));
        EXPECT_DOUBLE_EQ(d.GetDlgItemText(Dlg::IDC_SEED_DISTANCE).toDouble(), 7620.0);
        EXPECT_DOUBLE_EQ(d.GetDlgItemText(Dlg::IDC_SEARCH_RADIUS).toDouble(), 38.1);
        // 5000 mm becomes 5 m and 25 mm becomes 0.025 m in the calls below. The time-out of 40 has
        // no edit here and comes from the settings.
        d.SetDlgItemText(Dlg::IDC_SEED_DISTANCE, QStringLiteral("5000"));
        d.SetDlgItemText(Dlg::IDC_SEARCH_RADIUS, QStringLiteral("25"));
        ASSERT_TRUE(d.ClickButton(Dlg::IDC_SEARCH_LOCK));
        EXPECT_EQ(driver.CallsOf(QStringLiteral("ADMSearchLock")),
                  QStringList(QStringLiteral("ADMSearchLock(0.025,5,40)")));
        // The search gets the edited values as arguments, so the settings can stay as they were.
        // The camera view has no such arguments, which is why its button writes the edits to the
        // settings first.
        EXPECT_DOUBLE_EQ(driver.settings.admSearchSeedDistance, 7.62)
            << "the search leaves the settings";
        ASSERT_TRUE(d.ClickButton(Dlg::IDC_CAMERA));
        EXPECT_EQ(driver.CallsOf(QStringLiteral("PopCameraView")),
                  QStringList(QStringLiteral("PopCameraView(5,0.025)")))
            << "the settings hold the values before the view opens";
        ASSERT_TRUE(d.ClickButton(Dlg::IDC_RELEASE_MOTORS));
        EXPECT_EQ(driver.CallsOf(QStringLiteral("ToggleMotors")).size(), 1);
    });
}

// A seed distance the tracker cannot search at (nearer than 1 mm, below 0,
// beyond the seed bound) is refused with a box and nothing moves; the next,
// a distance it can, searches. (An edit that is no finite number is refused
// by the dialog's own reading.)
TEST_F(MouseDriveTest, ASeedDistanceTheTrackerCannotSearchAtIsRefused) {
    Units::distunit = 4; // mm
    MessageBoxScript boxes(QList<int>{});
    Run(true, true, [&](Dlg& d) {
        // 0.99 mm is 0.00099 m, just short of the limit. 1e308 still reads as a finite number, so
        // it is turned away for its size and not as unreadable text.
        for (const char* seed : {"0", "0.99", "-5000", "1e308"}) {
            SCOPED_TRACE(seed);
            // Counted before each click, so every seed has to raise exactly one box of its own and
            // cannot pass on an earlier one.
            const qsizetype shown = boxes.Boxes().size();
            d.SetDlgItemText(Dlg::IDC_SEED_DISTANCE, QString::fromLatin1(seed));
            ASSERT_TRUE(d.ClickButton(Dlg::IDC_SEARCH_LOCK));
            EXPECT_TRUE(driver.CallsOf(QStringLiteral("ADMSearchLock")).isEmpty());
            ASSERT_EQ(boxes.Boxes().size(), shown + 1);
            EXPECT_TRUE(boxes.Boxes().last().text.startsWith(QStringLiteral("Seed Distance: ")))
                << boxes.Boxes().last().text.toStdString();
        }
        // 2 mm is just above the lower limit and goes out as 0.002 m. It also shows that the
        // refusals before it left the dialog able to search.
        d.SetDlgItemText(Dlg::IDC_SEED_DISTANCE, QStringLiteral("2"));
        d.SetDlgItemText(Dlg::IDC_SEARCH_RADIUS, QStringLiteral("25"));
        ASSERT_TRUE(d.ClickButton(Dlg::IDC_SEARCH_LOCK));
        EXPECT_EQ(driver.CallsOf(QStringLiteral("ADMSearchLock")),
                  QStringList(QStringLiteral("ADMSearchLock(0.025,0.002,40)")));
    });
}

} // namespace
