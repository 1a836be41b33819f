// The camera dialogs offscreen, on drivers talking to the fake server: the
// clicks into the picture, the keys, the buttons and the sliders.
#include "esdriverfixture.h"
#include "essentcommands.h"
#include "framework/settings.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/drivers/emscon/ruvaves4xxvideodlg.h"
#include "kestrane/drivers/emscon/ruvavesvideodlg.h"
#include "support/dialogdriver.h"
#include "vendor/ltvideo/ltvideo2ctrl.h"

#include <QSettings>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <numbers>

using namespace EsCodec;
using Reply = FakeEmsconServer::Reply;

namespace {

const QString kVideoSection = QStringLiteral("LTVideo");
constexpr double kDegree = std::numbers::pi / 180.0;

// Radians as degrees to six places, with no negative zero.
double Degrees(double radians) {
    // The tests compare angles as text, so the rounding removes the noise of the conversion from
    // radians. Adding 0.0 turns -0.0 into 0.0, which would otherwise print as "-0".
    return std::round(radians / kDegree * 1e6) / 1e6 + 0.0;
}

// A left click into the picture at the point, as the window system gives it.
void Click(EsVideoDlg& dialog, int x, int y) {
    // Only the press is sent, since the dialog acts on that. sendEvent returns after the event has
    // been handled, so the dialog's state can be checked at once.
    const QPointF at(x, y);
    CLtvideo2ctrl1* video = dialog.VideoControl();
    QMouseEvent press(QEvent::MouseButtonPress, at, video->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(video, &press);
}

// The key goes to the given control, as if it had the focus. The event carries no modifiers, so
// Shift and Ctrl have to be sent as keys of their own.
void Key(QWidget* target, QEvent::Type type, int key) {
    QKeyEvent event(type, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The operator drags a slider to the value and lets it go.
void Release(Dialog& dialog, int id, int value) {
    auto* slider = static_cast<QSlider*>(dialog.GetDlgItem(id));
    // Qt emits sliderReleased only when a slider that is down is let go. Setting the value alone
    // would not look like the end of a drag. The id must belong to a slider, as the cast is not
    // checked.
    slider->setSliderDown(true);
    slider->setValue(value);
    slider->setSliderDown(false);
}

// Notes the keys that reach a control.
class KeySeen : public QObject {
public:
    QList<int> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent*>(event)->key());
        // Returning false lets the event go on to the control, so watching the keys does not
        // change what happens to them.
        return false;
    }
};

} // namespace

template <typename Driver> class EsVideoDlgTest : public EsDriverTest<Driver> {
protected:
    void SetUp() override {
        EsDriverTest<Driver>::SetUp();
        // Saved before anything that can fail, because TearDown also runs after a failed SetUp and
        // writes this value back to the global unit.
        savedUnit = Units::distunit;
        Units::distunit = 2; // metres
        // Stored in the application's settings, so TearDown removes the whole section again to
        // keep it from later tests.
        AppSettings::SetValue(kVideoSection, QStringLiteral("Playback"), false);
        ASSERT_TRUE(this->Start());
        // The tracker's camera values, in its own order.
        this->server.Script(cmdGetCameraParameters,
                            Reply{true, 0, EsWire().Int(11).Int(22).Int(33).Data(), {}});
        this->server.Script(cmdSetCameraParameters, Reply{});
        // The distance is kept in metres whatever unit is displayed: with millimetres chosen, the
        // dialog shows 3000.
        this->driver->settings.admSearchSeedDistance = 3.0;
        this->driver->settings.admSearchRadius = 0.05;
        this->driver->settings.admSearchTimeOut = 25;
        this->callback.calls.clear();
    }
    void TearDown() override {
        Units::distunit = savedUnit;
        AppSettings::Store().remove(kVideoSection);
        EsDriverTest<Driver>::TearDown();
    }

    // Runs the dialog; the script acts on it with the picture at 400 x 300
    // pixels and the server's record cleared.
    template <typename Dlg, typename Fn> void Run(Dlg& dialog, Fn script) {
        // Set when the script has run. Without it, a dialog that never opened would pass, since
        // the checks are all inside the script.
        bool ran = false;
        RunModalWithScript(
            dialog,
            [&](Dlg& shown) {
                // The expected speeds and angles depend on this size, which puts the centre at
                // (200, 150).
                shown.VideoControl()->setFixedSize(400, 300);
                this->server.received.clear();
                script(shown);
                // A failed ASSERT in the script returns only from the script, so the dialog is
                // still closed here and the test does not hang. Commands sent by the closing
                // itself stay in the record for the caller.
                shown.ClickButton(IDCANCEL);
            },
            &ran);
        EXPECT_TRUE(ran);
    }

    // The commands sent since the record was last cleared, with the speeds
    // of a drive, the angles (degrees) of a jog and the values of a setting.
    QStringList Sent() {
        // Waits until both ends of the connection are quiet, so that commands still on their way
        // are counted as well.
        PumpUntil([this] {
            return SocketQuiet(this->server.Client()) &&
                   SocketQuiet(this->driver->GetSocket()->Handle());
        });
        QStringList sent;
        for (const auto& r : this->server.received) {
            const QByteArray& b = r.bytes;
            switch (r.commandId) {
            case cmdVelocityDrive:
                // The values begin at byte 12. Integers follow each other 4 bytes apart and
                // doubles 8 bytes apart, which gives 16 and 20 as the next offsets below.
                sent << QStringLiteral("60:%1,%2").arg(EsIntAt(b, 12)).arg(EsIntAt(b, 16));
                break;
            case cmdJogByAngles:
                sent << QStringLiteral("57:%1,%2")
                            .arg(Degrees(EsDoubleAt(b, 12)))
                            .arg(Degrees(EsDoubleAt(b, 20)));
                break;
            case cmdSetCameraParameters:
                sent << QStringLiteral("83:%1,%2,%3")
                            .arg(EsIntAt(b, 12))
                            .arg(EsIntAt(b, 16))
                            .arg(EsIntAt(b, 20));
                break;
            case cmdFindReflector:
                sent << QStringLiteral("63:%1").arg(EsDoubleAt(b, 12));
                break;
            default:
                // Other commands appear as their bare number. Tests that care about one kind
                // filter by its prefix, such as "60:".
                sent << QString::number(r.commandId);
            }
        }
        // Reading also empties the record, so each call gives only what was sent since the one
        // before. Some tests call it just to discard what came earlier.
        this->server.received.clear();
        return sent;
    }

    int savedUnit = 0;
};

// ---- The AT40x dialog ----------------------------------------------------------------------

using Es4xxVideoDlgTest = EsVideoDlgTest<Ruvav403ESLowLevel>;
using Dlg4xx = RuvavES4xxVideoDlg;

TEST_F(Es4xxVideoDlgTest, OpensWithTheTrackersValuesOnTheSliders) {
    Units::distunit = 4; // mm
    Dlg4xx dialog(driver.get(), true, false);
    Run(dialog, [&](Dlg4xx& d) {
        EXPECT_EQ(d.VideoControl()->GetAddress(), QStringLiteral("127.0.0.1"));
        EXPECT_TRUE(d.VideoControl()->IsStarted());
        EXPECT_TRUE(d.VideoControl()->IsColour());
        auto* brightness = static_cast<QSlider*>(d.GetDlgItem(Dlg4xx::IDC_BRIGHTNESS));
        auto* contrast = static_cast<QSlider*>(d.GetDlgItem(Dlg4xx::IDC_CONTRAST));
        EXPECT_EQ(brightness->minimum(), 1);
        EXPECT_EQ(brightness->maximum(), 255);
        // The tracker gave 11, 22, 33. Brightness is the second of these and contrast the first,
        // so the sliders do not follow the order of the reply.
        EXPECT_EQ(brightness->value(), 22);
        EXPECT_EQ(contrast->value(), 11);
        EXPECT_EQ(d.GetDlgItemText(Dlg4xx::IDC_SEED_UNITS), Units::DistUnitNames[4]);
        // The setting of 3.0 metres is converted to the chosen unit, here millimetres.
        EXPECT_DOUBLE_EQ(d.seedDistance, 3000.0);
        EXPECT_EQ(d.driveMode, EsVideoDlg::velocityDrive);
    });
    // The dialog object is still alive here, so this shows that closing it stops the video, not
    // its destruction.
    EXPECT_FALSE(dialog.VideoControl()->IsStarted()) << "the video stops with the dialog";
}

TEST_F(Es4xxVideoDlgTest, ClicksDriveByVelocityAndStopOnTheNext) {
    Dlg4xx dialog(driver.get(), false, false);
    Run(dialog, [&](Dlg4xx& d) {
        // The speed grows with the distance from the centre, up to 50 at the edge. For (99, 0)
        // that is (99 - 200) / 200 * 50 = -25.25, sent as -25, and (0 - 150) / 150 * 50 = -50. The
        // rows build on each other: a click stops the drive the row before has started, so they
        // cannot be reordered. The last two find a drive running, and a click outside the picture
        // neither stops nor changes it.
        const struct {
            int x, y;
            QStringList sent;
            bool driving;
        } cases[] = {
            {200, 150, {"60:0,0"}, true},   // the centre starts a drive at rest
            {10, 10, {"60:0,0"}, false},    // the next click stops it
            {400, 300, {"60:50,50"}, true}, // the far corner
            {0, 0, {"60:0,0"}, false},
            {99, 0, {"60:-25,-50"}, true}, // truncated toward zero
            {401, 10, {}, true},           // outside the picture
            {10, -1, {}, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
            Click(d, c.x, c.y);
            EXPECT_EQ(Sent().filter(QStringLiteral("60:")), c.sent);
            EXPECT_EQ(d.driving, c.driving);
        }
    });
}

TEST_F(Es4xxVideoDlgTest, JogModeStopsTheDriveAndJogsToTheClickedPoint) {
    Dlg4xx dialog(driver.get(), false, false);
    Run(dialog, [&](Dlg4xx& d) {
        Click(d, 300, 200);
        ASSERT_TRUE(d.driving);
        // Discards the start of the drive, so the next check sees only the stop sent by the change
        // of mode.
        Sent();
        ASSERT_TRUE(d.ClickButton(EsVideoDlg::IDC_JOG_DRIVE));
        EXPECT_EQ(Sent().filter(QStringLiteral("60:")), QStringList{"60:0,0"});
        EXPECT_EQ(d.driveMode, EsVideoDlg::jogDrive);
        const double horizontal = driver->lastGoodPosition.y;
        const double vertical = driver->lastGoodPosition.z;
        // 100 pixels right of and 75 above the centre, with the default 16 x
        // 12 degree picture: 4 degrees right, 3 degrees up.
        Click(d, 300, 75);
        // The 4 degrees are 100 / 400 of 16 and the 3 degrees are 75 / 300 of 12. Going up makes
        // the vertical angle smaller, hence -3. The horizontal angle has the opposite sign on the
        // wire: 4 is sent while the driver's own position changes by -4.
        EXPECT_EQ(Sent().filter(QStringLiteral("57:")), QStringList{"57:4,-3"});
        EXPECT_NEAR(driver->lastGoodPosition.y - horizontal, -4.0, 1e-9);
        EXPECT_NEAR(driver->lastGoodPosition.z - vertical, -3.0, 1e-9);
    });
}

TEST_F(Es4xxVideoDlgTest, AfterASearchTheNextActionOpensTheViewFirst) {
    Dlg4xx dialog(driver.get(), false, false);
    Run(dialog, [&](Dlg4xx& d) {
        d.SetDlgItemText(EsVideoDlg::IDC_SEED_DISTANCE, QStringLiteral("4.25"));
        ASSERT_TRUE(d.ClickButton(Dlg4xx::IDC_FIND_REFLECTOR));
        EXPECT_EQ(Sent().filter(QStringLiteral("63:")), QStringList{"63:4.25"});
        // The search leaves this flag set, and the next action has to send command 9 before
        // anything else.
        EXPECT_TRUE(d.reactivateView);
        Click(d, 200, 150);
        EXPECT_EQ(Sent(), QStringList{"9"}) << "the click only opens the view again";
        EXPECT_FALSE(d.driving);
        Click(d, 200, 150);
        // The first click was used up by opening the view, so only this second one starts the
        // drive.
        EXPECT_EQ(Sent().filter(QStringLiteral("60:")), QStringList{"60:0,0"});

        // A measurement without a distance searches first, then triggers.
        driver->GetTkrStatus().validDistance = false;
        // Without a valid distance, Measure runs the same search as the search button, with the
        // typed 4.25, and so sets the view flag again.
        ASSERT_TRUE(d.ClickButton(Dlg4xx::IDC_MEASURE));
        EXPECT_EQ(Sent().filter(QStringLiteral("63:")), QStringList{"63:4.25"});
        EXPECT_EQ(callback.Count(QStringLiteral("OnTriggerButtonPressed")), 1);
        Release(d, EsVideoDlg::IDC_BRIGHTNESS, 40);
        // Unlike a click, the slider's action is not lost to opening the view: 9 goes out first
        // and the new brightness follows in the same action.
        EXPECT_EQ(Sent(), (QStringList{"9", "83:11,40,33"}));
    });
}

TEST_F(Es4xxVideoDlgTest, ARefusedSeedDistanceStartsNoSearchNorMeasurement) {
    Dlg4xx dialog(driver.get(), false, false);
    Run(dialog, [&](Dlg4xx& d) {
        // With a valid distance Measure would not need the search, and the refused seed would not
        // hold it back.
        driver->GetTkrStatus().validDistance = false;
        // Zero, a negative value, one that is too small and one that is too large. All four are
        // numbers, so it is their range that gets them refused.
        for (const char* typed : {"0", "-2", "0.0000001", "1e9"}) {
            SCOPED_TRACE(typed);
            const qsizetype shown = boxes.Boxes().size();
            d.SetDlgItemText(EsVideoDlg::IDC_SEED_DISTANCE, QString::fromLatin1(typed));
            QTest::mouseClick(d.GetDlgItem(Dlg4xx::IDC_FIND_REFLECTOR), Qt::LeftButton);
            QTest::mouseClick(d.GetDlgItem(Dlg4xx::IDC_MEASURE), Qt::LeftButton);
            // Neither button may send anything, not even a command that prepares the search.
            EXPECT_EQ(Sent(), QStringList{});
            // The operator is told each time, and nothing is measured.
            EXPECT_EQ(boxes.Boxes().size(), shown + 2);
            EXPECT_EQ(callback.Count(QStringLiteral("OnTriggerButtonPressed")), 0);
        }
        // A good distance works straight after the refusals, so they leave nothing behind that
        // blocks the search.
        d.SetDlgItemText(EsVideoDlg::IDC_SEED_DISTANCE, QStringLiteral("4.25"));
        QTest::mouseClick(d.GetDlgItem(Dlg4xx::IDC_FIND_REFLECTOR), Qt::LeftButton);
        EXPECT_EQ(Sent().filter(QStringLiteral("63:")), QStringList{"63:4.25"});
    });
}

TEST_F(Es4xxVideoDlgTest, EachSliderGoesBackToItsPlaceOnTheWire) {
    Dlg4xx dialog(driver.get(), false, false);
    Run(dialog, [&](Dlg4xx& d) {
        // The tracker gave (11, 22, 33): brightness 22, contrast 11.
        Release(d, EsVideoDlg::IDC_BRIGHTNESS, 77);
        // Brightness goes back to the second place. The contrast and the third value, which has no
        // slider in this test, are sent along unchanged, since the command always carries all
        // three.
        EXPECT_EQ(Sent(), QStringList{"83:11,77,33"});
        Release(d, EsVideoDlg::IDC_CONTRAST, 99);
        EXPECT_EQ(Sent(), QStringList{"83:99,77,33"});
        // The dialog keeps brightness first and contrast second, while the wire has them the other
        // way round: 77, 99, 33 here is 99, 77, 33 there.
        EXPECT_EQ(d.cameraValues, (std::array<int, 3>{77, 99, 33}));
        // A setting the tracker refuses keeps the value the dialog had.
        server.Script(cmdSetCameraParameters, Reply{true, 5, {}, {}});
        // The 5 is sent but not kept, so the next change of another slider would send 99 for the
        // contrast again.
        Release(d, EsVideoDlg::IDC_CONTRAST, 5);
        EXPECT_EQ(Sent(), QStringList{"83:5,77,33"});
        EXPECT_EQ(d.cameraValues, (std::array<int, 3>{77, 99, 33}));
    });
}

TEST_F(Es4xxVideoDlgTest, ArrowKeysJogByTheirStepAndTheModifiers) {
    Dlg4xx dialog(driver.get(), false, false);
    Run(dialog, [&](Dlg4xx& d) {
        QWidget* edit = d.GetDlgItem(EsVideoDlg::IDC_SEED_DISTANCE);
        KeySeen seen;
        edit->installEventFilter(&seen);
        // A plain arrow moves 0.2 degrees, with Shift 0.4, with Ctrl 0.02 and with both 1.0. Left
        // counts as positive and right as negative; down is positive and up negative.
        const struct {
            bool shift, ctrl;
            int arrow;
            double horizontal, vertical; // the step's angles, degrees
        } cases[] = {
            {false, false, Qt::Key_Up, 0.0, -0.2},    {false, false, Qt::Key_Down, 0.0, 0.2},
            {false, false, Qt::Key_Left, 0.2, 0.0},   {true, false, Qt::Key_Right, -0.4, 0.0},
            {false, true, Qt::Key_Right, -0.02, 0.0}, {true, true, Qt::Key_Up, 0.0, -1.0},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.arrow << " shift " << c.shift << " ctrl " << c.ctrl);
            // The arrow events carry no modifiers, so the dialog has to learn of Shift and Ctrl
            // from these presses. They are released after the arrow, or the next row would start
            // with them still held.
            if (c.shift)
                Key(edit, QEvent::KeyPress, Qt::Key_Shift);
            if (c.ctrl)
                Key(edit, QEvent::KeyPress, Qt::Key_Control);
            // Each row is measured from where the row before left the position, so the steps do
            // not have to be added up.
            const Vector before = driver->lastGoodPosition;
            Key(edit, QEvent::KeyPress, c.arrow);
            Key(edit, QEvent::KeyRelease, c.arrow);
            EXPECT_NEAR(driver->lastGoodPosition.y - before.y, c.horizontal, 1e-9);
            EXPECT_NEAR(driver->lastGoodPosition.z - before.z, c.vertical, 1e-9);
            // The horizontal step goes out negated.
            EXPECT_EQ(
                Sent().filter(QStringLiteral("57:")),
                QStringList{
                    QStringLiteral("57:%1,%2").arg(-c.horizontal + 0.0).arg(c.vertical + 0.0)});
            if (c.shift)
                Key(edit, QEvent::KeyRelease, Qt::Key_Shift);
            if (c.ctrl)
                Key(edit, QEvent::KeyRelease, Qt::Key_Control);
        }
        // The focus is in an edit field, which would use the arrows for its own cursor if they got
        // through.
        EXPECT_FALSE(seen.keys.contains(Qt::Key_Up)) << "the dialog takes the arrows";
        EXPECT_FALSE(seen.keys.contains(Qt::Key_Right));
        Key(edit, QEvent::KeyPress, Qt::Key_A);
        EXPECT_TRUE(seen.keys.contains(Qt::Key_A)) << "other keys reach the control";
        // An ordinary letter passes to the field and sends nothing to the tracker.
        EXPECT_TRUE(Sent().isEmpty());
    });
}

TEST_F(Es4xxVideoDlgTest, F7RunsTheServicesSearchWithTheSettings) {
    Dlg4xx dialog(driver.get(), false, false);
    Run(dialog, [&](Dlg4xx& d) {
        QWidget* edit = d.GetDlgItem(EsVideoDlg::IDC_SEED_DISTANCE);
        KeySeen seen;
        edit->installEventFilter(&seen);
        Key(edit, QEvent::KeyPress, Qt::Key_F7);
        EXPECT_TRUE(seen.keys.isEmpty()) << "F7 does not reach the control";
        ASSERT_EQ(callback.Count(QStringLiteral("ADMSearchLock")), 1);
        // The arguments are the radius, the seed distance and the time-out, as the fixture put
        // them into the driver's settings.
        EXPECT_EQ(callback.CallsOf(QStringLiteral("ADMSearchLock"))[0].args,
                  (QStringList{"0.05", "3", "25"}));
    });
}

TEST_F(Es4xxVideoDlgTest, TheRightButtonOnTheTitleBarStopsTheDrive) {
    Dlg4xx dialog(driver.get(), false, false);
    Run(dialog, [&](Dlg4xx& d) {
        Click(d, 300, 150);
        // Drops the command that started the drive, so what follows can only come from the right
        // button.
        Sent();
        // The point lies above the dialog's client area, where the title bar is, and the event
        // goes to the dialog itself and not to the picture.
        QMouseEvent press(QEvent::NonClientAreaMouseButtonPress, QPointF(5, -10),
                          d.mapToGlobal(QPointF(5, -10)), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&d, &press);
        EXPECT_EQ(Sent().filter(QStringLiteral("60:")), QStringList{"60:0,0"});
        EXPECT_FALSE(d.driving);
    });
}

// ---- The AT9xx dialog ----------------------------------------------------------------------

using EsESVideoDlgTest = EsVideoDlgTest<RuvavESLowLevel>;
using DlgES = RuvavESVideoDlg;

TEST_F(EsESVideoDlgTest, JogsByDefaultAndSearchesWithTheSettingsRadius) {
    DlgES dialog(driver.get());
    Run(dialog, [&](DlgES& d) {
        // The AT40x dialog opens in velocity mode, so a first click means something different
        // here: it jogs, and at the centre by zero degrees.
        EXPECT_EQ(d.driveMode, EsVideoDlg::jogDrive);
        EXPECT_EQ(d.GetWindowText(), QStringLiteral(" "));
        EXPECT_FALSE(d.VideoControl()->IsColour());
        Click(d, 200, 150);
        EXPECT_EQ(Sent().filter(QStringLiteral("57:")), QStringList{"57:0,0"});
        ASSERT_TRUE(d.ClickButton(DlgES::IDC_FIND_REFLECTOR));
        const QStringList sent = Sent();
        // The seed distance of 3 metres from the settings. The list is only searched for it, so
        // other commands may go out with the search.
        EXPECT_TRUE(sent.contains(QStringLiteral("63:3"))) << sent.join(' ').toStdString();
    });
}

TEST_F(EsESVideoDlgTest, ClosingWithoutADistanceStopsTheDrive) {
    const struct {
        bool validDistance;
        QStringList sent;
    } cases[] = {{false, {"60:0,0"}}, {true, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.validDistance);
        // A new dialog for each case, because the check depends on what its closing does. The
        // driver and its status stay the same.
        DlgES dialog(driver.get());
        Run(dialog, [&](DlgES& d) {
            // Needed because this dialog starts in jog mode, where a click would leave no drive
            // running to be stopped.
            ASSERT_TRUE(d.ClickButton(DlgES::IDC_VELOCITY_DRIVE));
            Click(d, 300, 150);
            ASSERT_TRUE(d.driving);
            Sent();
            // Set as the last act of the script, just before Run closes the dialog, so that the
            // closing finds this state.
            driver->GetTkrStatus().validDistance = c.validDistance;
        });
        // Called after Run, so it holds what the closing sent: a stop without a valid distance,
        // and no drive command with one.
        EXPECT_EQ(Sent().filter(QStringLiteral("60:")), c.sent);
    }
}
