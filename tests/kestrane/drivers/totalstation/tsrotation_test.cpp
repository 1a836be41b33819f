// The rotation window on the fake station: opening from the station's
// angles, the fields and sliders, "Apply", the direction steps by face, and
// the direction buttons that repeat while held.
#include "framework/messenger.h"
#include "kestrane/drivers/totalstation/druvavrotation.h"
#include "kestrane/drivers/totalstation/rapidfirebutton.h"
#include "support/modelesswindowcheck.h"
#include "support/virtualclock.h"
#include "tslinkfixture.h"

#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <cmath>

using Station = FakeGeoComStation;
using Rotation = DRuvavRotation;

namespace {

// Radians per degree. The station speaks radians, the cases below are written in degrees.
constexpr double kDegree = M_PI / 180.0;

// A 2107 reply with the angles in degrees.
Station::Answer AnglesReply(double horizontal, double vertical) {
    // Fifteen decimals keep the rounding far below a second of arc: 90 degrees goes out as
    // 1.570796326794897.
    return Station::Reply(
        0, QString::asprintf("%.15f,%.15f", horizontal * kDegree, vertical * kDegree).toLatin1());
}

// 123 30' 45" gives 0.5 + 123 + 0.0125 = 123.5125. The order of the sum matters, because the
// slider checks cut the quotient to an integer, and a difference in the last bit can move that by
// one.
double Join(int degrees, int minutes, int seconds) {
    return minutes / 60.0 + degrees + seconds / 3600.0;
}

// Half a second of arc: an angle read back from radians then shows its
// whole seconds whichever way the last bit rounds.
constexpr double kHalfSecond = 0.5 / 3600.0;

} // namespace

// Adds the rotation window to the link fixture. The window is reached through the driver's
// tracker, so its life has to end before the driver's does.
class TotalStationRotationTest : public TotalStationLinkTest {
protected:
    void TearDown() override {
        // The window goes first, then the events its closing leaves behind, and the link last. In
        // another order those events could run after the base has taken down what they use.
        driver->rotationDialogTracker.CloseDialog();
        Drain();
        TotalStationLinkTest::TearDown();
    }

    // Opens the window on the station's angles, the requests forgotten.
    Rotation& Open(double horizontal, double vertical) {
        Start();
        station->Script(2107, {AnglesReply(horizontal, vertical)});
        EXPECT_TRUE(driver->MeasureAllYouCanSee());
        auto* window = static_cast<Rotation*>(driver->rotationDialogTracker.GetDlg());
        // EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_NE(window, nullptr);
        // The requests made by starting and opening are dropped, so a test sees just those its own
        // actions cause. The scripted angles stay in force.
        station->ClearRequests();
        return *window;
    }
    QList<int> Rpcs() const {
        QList<int> rpcs;
        for (const QByteArray& line : station->Requests())
            rpcs.append(Station::RpcOf(line));
        return rpcs;
    }
    static QList<int> Fields(Rotation& w, std::initializer_list<int> ids) {
        QList<int> values;
        for (const int id : ids)
            values.append(int(w.GetDlgItemInt(id)));
        return values;
    }
    static QList<int> Horizontal(Rotation& w) {
        return Fields(w,
                      {Rotation::IDC_H_DEGREES, Rotation::IDC_H_MINUTES, Rotation::IDC_H_SECONDS});
    }
    static QList<int> Vertical(Rotation& w) {
        return Fields(w,
                      {Rotation::IDC_V_DEGREES, Rotation::IDC_V_MINUTES, Rotation::IDC_V_SECONDS});
    }
    // A press and release of the button, as the operator's mouse gives them.
    static void Press(Rotation& w, int id) {
        // The two halves of the click do different things: the press asks the station for its
        // face, the release makes the step.
        QTest::mouseClick(w.DirectionButton(id), Qt::LeftButton);
    }
    QByteArray Turn(double horizontal, double vertical) const {
        // The expected line is built by the same codec the driver uses, so the comparison is exact
        // to the last digit and tests the angles, not the format.
        return GeoCom::TurnToAngles(horizontal * kDegree, vertical * kDegree).toLatin1();
    }
};

TEST_P(TotalStationRotationTest, OpensOnTheStationsAnglesInDegreesMinutesAndSeconds) {
    Rotation& w = Open(Join(123, 30, 45) + kHalfSecond, Join(87, 15, 10) + kHalfSecond);
    EXPECT_EQ(w.GetWindowText(), QStringLiteral("Rotation"));
    EXPECT_EQ(Horizontal(w), QList<int>({123, 30, 45}));
    EXPECT_EQ(Vertical(w), QList<int>({87, 15, 10}));
    // The slider counts 0.0001 degree. It follows the whole seconds in the fields: the raw angle
    // with its extra half second would give 1235126, more than the count expected here.
    EXPECT_EQ(w.Slider(Rotation::IDC_H_SLIDER)->value(), int(Join(123, 30, 45) / 0.0001));
    EXPECT_EQ(w.Slider(Rotation::IDC_V_SLIDER)->value(), int(Join(87, 15, 10) / 0.0001));
    // The end of the slider is 359.9999 degrees, one count short of the full circle.
    EXPECT_EQ(w.Slider(Rotation::IDC_H_SLIDER)->maximum(), 3599999);
    EXPECT_EQ(w.Slider(Rotation::IDC_STEP_SLIDER)->value(), 6);
    EXPECT_EQ(w.Slider(Rotation::IDC_STEP_SLIDER)->maximum(), 10);
    EXPECT_TRUE(w.GetDlgItem(Rotation::IDC_X)->isHidden()) << "the X button stays hidden";
    EXPECT_TRUE(w.GetDlgItem(Rotation::IDC_UP)->font().bold());

    // A second request fetches the open window and opens no other.
    EXPECT_TRUE(driver->MeasureAllYouCanSee());
    EXPECT_EQ(driver->rotationDialogTracker.GetDlg(), &w);
    // An open window is handed back as it is, without reading the station's angles again.
    EXPECT_TRUE(station->Requests().isEmpty());
}

TEST_P(TotalStationRotationTest, EditsMoveTheSlidersAndASliderMovesTheFieldsOnly) {
    Rotation& w = Open(10.0 + kHalfSecond, 90.0 + kHalfSecond);
    w.SetDlgItemInt(Rotation::IDC_H_DEGREES, 200);
    w.SetDlgItemInt(Rotation::IDC_H_MINUTES, 20);
    w.SetDlgItemInt(Rotation::IDC_H_SECONDS, 30);
    // Setting the text from code does not emit editingFinished, so the signal that ends an
    // operator's edit is given by hand. The slider then takes 200 20' 30", which is 200.341667
    // degrees or 2003416 counts.
    emit qobject_cast<QLineEdit*>(w.GetDlgItem(Rotation::IDC_H_SECONDS))->editingFinished();
    EXPECT_EQ(w.Slider(Rotation::IDC_H_SLIDER)->value(), int(Join(200, 20, 30) / 0.0001));
    w.SetDlgItemInt(Rotation::IDC_V_MINUTES, 45);
    emit qobject_cast<QLineEdit*>(w.GetDlgItem(Rotation::IDC_V_MINUTES))->editingFinished();
    // The seconds are still the 0 from opening, since 90 degrees and half a second shows as 90 0
    // 0. With 45 minutes that makes 907500 counts.
    EXPECT_EQ(w.Slider(Rotation::IDC_V_SLIDER)->value(), int(Join(90, 45, 0) / 0.0001));

    w.Slider(Rotation::IDC_V_SLIDER)->setValue(1234567);
    // setValue alone does not count as the operator letting go, so the release is emitted too.
    // 123.4567 degrees splits into 123, then 0.4567 * 60 = 27.402 minutes, then 0.402 * 60 = 24.12
    // seconds, cut to 24.
    emit w.Slider(Rotation::IDC_V_SLIDER)->sliderReleased();
    EXPECT_EQ(Vertical(w), QList<int>({123, 27, 24}));
    EXPECT_EQ(Horizontal(w), QList<int>({200, 20, 30}));
    EXPECT_TRUE(station->Requests().isEmpty()) << "the station does not move";
}

TEST_P(TotalStationRotationTest, ApplyTurnsToTheTypedAnglesAndRefusesAMinuteOf60) {
    Rotation& w = Open(10.0 + kHalfSecond, 90.0 + kHalfSecond);
    w.SetDlgItemInt(Rotation::IDC_H_DEGREES, 45);
    w.SetDlgItemInt(Rotation::IDC_H_MINUTES, 30);
    w.SetDlgItemInt(Rotation::IDC_H_SECONDS, 0);
    w.SetDlgItemInt(Rotation::IDC_V_SECONDS, 0);
    ASSERT_TRUE(w.ClickButton(Rotation::IDC_APPLY));
    // One turn carries both axes, built from the fields: 45 30' 0" is sent as 45.5 degrees.
    EXPECT_EQ(station->Requests(), QList<QByteArray>{Turn(45.5, 90.0)});
    EXPECT_TRUE(w.GetDlgItem(Rotation::IDC_APPLY)->isEnabled());

    station->ClearRequests();
    // The refusal opens a message box, and the answer to it is planned beforehand.
    boxes.Plan(IDOK);
    w.SetDlgItemInt(Rotation::IDC_V_MINUTES, 60);
    ASSERT_TRUE(w.ClickButton(Rotation::IDC_APPLY));
    // A direction button is tried with the bad minute still in its field. The press may ask for
    // the face, so the check looks for the turn, 9027, and not for an empty list.
    Press(w, Rotation::IDC_RIGHT);
    EXPECT_FALSE(Rpcs().contains(9027)) << "no motion";
    EXPECT_GE(boxes.Boxes().size(), 1);
}

TEST_P(TotalStationRotationTest, DirectionStepsByFace) {
    // Each row gives the station's angles and face, the button, the step slider and the angles to
    // turn to. The rows show slider 1 as 1 degree, 2 as 4, 3 as 6 and 10 as 20. Horizontal steps
    // wrap: 359.5 + 1 becomes 0.5, and 0.5 - 1 becomes 359.5. Up lowers the vertical angle on face
    // 0 and raises it on face 1. With the face unknown the vertical angle stays, while the
    // horizontal part of the step is still made.
    const struct {
        const char* label;
        double h, v;
        Station::Answer face;
        int button;
        int slider;
        double turnedH, turnedV;
    } cases[] = {
        {"right past 360", 359.5, 90.0, Station::Reply(0, "0"), Rotation::IDC_RIGHT, 1, 0.5, 90.0},
        {"left past 0", 0.5, 90.0, Station::Reply(0, "0"), Rotation::IDC_LEFT, 1, 359.5, 90.0},
        {"up on face 0", 100.0, 90.0, Station::Reply(0, "0"), Rotation::IDC_UP, 3, 100.0, 84.0},
        {"up on face 1", 100.0, 270.0, Station::Reply(0, "1"), Rotation::IDC_UP, 3, 100.0, 276.0},
        {"down on face 0", 100.0, 90.0, Station::Reply(0, "0"), Rotation::IDC_DOWN, 2, 100.0, 94.0},
        {"down on face 1", 100.0, 270.0, Station::Reply(0, "1"), Rotation::IDC_DOWN, 2, 100.0,
         266.0},
        {"up on an unknown face", 100.0, 90.0, Station::Reply(1), Rotation::IDC_UP, 3, 100.0, 90.0},
        {"up and right on an unknown face", 100.0, 90.0, Station::Reply(1), Rotation::IDC_UP_RIGHT,
         3, 106.0, 90.0},
        {"down and left on face 0", 100.0, 90.0, Station::Reply(0, "0"), Rotation::IDC_DOWN_LEFT,
         10, 80.0, 110.0},
    };
    // One window serves all rows. It may open on any angles, as a step starts from what the
    // station reports at that moment.
    Rotation& w = Open(0.0, 0.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        station->Script(2107, {AnglesReply(c.h, c.v)});
        station->Script(2026, {c.face});
        w.Slider(Rotation::IDC_STEP_SLIDER)->setValue(c.slider);
        // Cleared after the slider is set and right before the click, so the list holds the
        // click's requests alone.
        station->ClearRequests();
        Press(w, c.button);
        // First the face on the press, then the current angles, then the turn. The step needs both
        // readings before it can compute its target.
        EXPECT_EQ(Rpcs(), QList<int>({2026, 2107, 9027}));
        ASSERT_EQ(station->Requests().size(), 3);
        EXPECT_EQ(station->Requests()[2], Turn(c.turnedH, c.turnedV));
        // One count, 0.0001 degree, is allowed for the way through radians and back.
        EXPECT_NEAR(w.Slider(Rotation::IDC_H_SLIDER)->value(), c.turnedH / 0.0001, 1.0);
    }
}

TEST_P(TotalStationRotationTest, AStepOf0DoesNothing) {
    Rotation& w = Open(10.0 + kHalfSecond, 90.0 + kHalfSecond);
    station->Script(2026, {Station::Reply(0, "0")});
    w.Slider(Rotation::IDC_STEP_SLIDER)->setValue(0);
    // With a step of 0 the release neither reads the angles nor turns. The face is asked all the
    // same, because that happens on the press, before the step size matters.
    Press(w, Rotation::IDC_RIGHT);
    EXPECT_EQ(Rpcs(), QList<int>{2026}) << "only the face of the press";
}

TEST_P(TotalStationRotationTest, AHeldButtonRepeatsAndStepsOnceMoreOnRelease) {
    Rotation& w = Open(10.0 + kHalfSecond, 90.0 + kHalfSecond);
    // The station reports the same angles however often it is turned, so the test counts the turns
    // and does not follow a position.
    station->Script(2107, {AnglesReply(10.0, 90.0)});
    RapidFireButton* right = w.DirectionButton(Rotation::IDC_RIGHT);
    QTest::mousePress(right, Qt::LeftButton);
    EXPECT_TRUE(right->held);
    EXPECT_TRUE(right->IsRepeatTimerRunning());
    // Events are run until two turns have gone out with the button still down, which proves that
    // the repeat works without a release.
    EXPECT_TRUE(Deliver([&] { return Rpcs().count(9027) >= 2; }));
    // No events run between this count and the release, so the one turn added afterwards can come
    // from the click alone.
    const int repeats = int(Rpcs().count(9027));
    QTest::mouseRelease(right, Qt::LeftButton);
    EXPECT_FALSE(right->held);
    EXPECT_FALSE(right->IsRepeatTimerRunning());
    EXPECT_EQ(Rpcs().count(9027), repeats + 1) << "the click of the release";
    // A repeat still waiting in the event queue would run here and raise the count.
    Drain();
    EXPECT_EQ(Rpcs().count(9027), repeats + 1) << "nothing after the release";
}

TEST_P(TotalStationRotationTest, CancelClosesTheWindowAndANewRequestOpensAnother) {
    Rotation& w = Open(10.0 + kHalfSecond, 90.0 + kHalfSecond);
    w.reject();
    // The tracker forgets the window as soon as it is rejected, before any further events are run,
    // so the next request can't fetch a closed window.
    EXPECT_EQ(driver->rotationDialogTracker.GetDlg(), nullptr);
    Drain();
    station->Script(2107, {AnglesReply(20.0 + kHalfSecond, 80.0)});
    EXPECT_TRUE(driver->MeasureAllYouCanSee());
    auto* again = static_cast<Rotation*>(driver->rotationDialogTracker.GetDlg());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Horizontal(*again), QList<int>({20, 0, 0}));
}

// The window has no Cancel button: Escape is its Cancel.
TEST_P(TotalStationRotationTest, TakesTheOperatorsClickAndCloseWhileTheMainDialogRuns) {
    Start();
    // Both ways of closing are tried on a fresh window, which also shows that the first closing
    // left the tracker ready for another.
    for (const CloseWay way : {CloseWay::EscapeKey, CloseWay::CloseBox}) {
        SCOPED_TRACE(CloseWayName(way));
        station->ClearRequests();
        WorkModelessWindowUnderTheMainDialog(
            [&]() -> Dialog* {
                // The angles are scripted inside the opener, so they are in place when the window
                // reads them under the running main dialog.
                station->Script(2107, {AnglesReply(20.0 + kHalfSecond, 80.0 + kHalfSecond)});
                EXPECT_TRUE(driver->MeasureAllYouCanSee());
                return static_cast<Rotation*>(driver->rotationDialogTracker.GetDlg());
            },
            Rotation::IDC_APPLY, way);
        // The turn goes to 20 and 80 degrees exactly, since the half second is cut off in the
        // fields. Two such turns are expected per window, and closing it adds none.
        EXPECT_EQ(station->Requests().count(Turn(20.0, 80.0)), 2);
        EXPECT_EQ(driver->rotationDialogTracker.GetDlg(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, TotalStationRotationTest,
                         ::testing::Values(Station::Link::Tcp, Station::Link::Pty),
                         [](const auto& info) {
                             return info.param == Station::Link::Tcp ? std::string("Tcp")
                                                                     : std::string("Pty");
                         });

// The repeat on the program's clock, without a station.
TEST(RapidFireButtonTest, AHeldButtonCommandsEvery100MsAndClicksOnRelease) {
    VirtualClock clock;
    MessengerWindow window;
    QList<UINT> messages;
    // Records the message in order with the commands and checks that the button passes its own id.
    window.OnMessage(RapidFireButton::kPressed, [&](WPARAM id, LPARAM) {
        messages.append(RapidFireButton::kPressed);
        EXPECT_EQ(id, WPARAM(42));
        return LRESULT(0);
    });
    window.OnMessage(WM_COMMAND, [&](WPARAM id, LPARAM) {
        messages.append(WM_COMMAND);
        EXPECT_EQ(id, WPARAM(42));
        return LRESULT(0);
    });
    RapidFireButton button(QStringLiteral(">"));
    button.resize(40, 30);
    button.show();
    // From here on the button reports to this window under id 42, the value both handlers expect.
    button.SetWindow(&window, 42);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });

    QTest::mousePress(&button, Qt::LeftButton);
    // The message has arrived when mousePress returns, with no events run in between.
    EXPECT_EQ(messages, QList<UINT>{RapidFireButton::kPressed});
    const quint32 start = clock.Now();
    // A limit in real time for both loops below, so that a clock that stands still ends in a
    // failed check and not in a hang.
    const QDeadlineTimer deadline(5000);
    // At 1050 ms the repeats of 100 to 1000 ms have come due, ten in number, and the eleventh is
    // still 50 ms away.
    while (clock.Now() - start < 1050 && !deadline.hasExpired())
        QCoreApplication::processEvents();
    EXPECT_EQ(messages.count(WM_COMMAND), 10) << "one command per 100 ms of the clock";
    // The repeats reach the window as commands and do not count as clicks of the button.
    EXPECT_EQ(clicks, 0);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    const quint32 released = clock.Now();
    while (clock.Now() - released < 300 && !deadline.hasExpired())
        QCoreApplication::processEvents();
    // Had the timer gone on, 300 ms would have added about three commands. The click of the
    // release is a signal of the button and sends no WM_COMMAND here.
    EXPECT_EQ(messages.count(WM_COMMAND), 10);

    // A right button only presses.
    QTest::mouseClick(&button, Qt::RightButton);
    // The count is still the one from the left press, so the right button starts no repeat either.
    EXPECT_EQ(messages.count(RapidFireButton::kPressed), 1);
}
