/*
 * Tests the DLiveData window, which polls the position through a TrackerWrapper and shows it
 * either as distance and angles or as X, Y, Z in a working frame. The fixture replaces the
 * wrapper's driver with a PollingSim, whose position, failures and hooks the tests set; Update or
 * a timer tick then polls it, and the watch lines are compared. Positions are given as distance in
 * metres and angles in degrees, while the window shows the length unit set in Units.
 */
#include "kestrane/checks/dlivedata.h"

#include "framework/settings.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "support/dialogdriver.h"

#include <QApplication>
#include <QSlider>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace {

using Dlg = DLiveData;

// The simulator polling its position without noise; its polls can be made
// to fail, or to do what a message pumped during the poll would.
class PollingSim : public SimLowLevel {
public:
    explicit PollingSim(TrackerLLCallBack* callback) : SimLowLevel(callback, false) {}
    // The call is counted before the hook and the failure are looked at, so polls includes the
    // failed ones. The hook is taken out before it runs, so a poll made from inside it does not
    // start it again.
    bool PollPosition(Vector& dhv, bool) override {
        ++polls;
        if (duringPoll) {
            const std::function<void()> hook = std::exchange(duringPoll, nullptr);
            hook();
        }
        if (!pollsOK)
            return false;
        dhv = currentPosition;
        return true;
    }
    // The hook runs before the base class homes, while the window's command is still in progress.
    // Unlike duringPoll it stays set and runs at every call.
    bool Home(const Reflector& reflector, double value) override {
        ++homes;
        if (duringHome)
            duringHome();
        return SimLowLevel::Home(reflector, value);
    }
    int homes = 0;
    int periodWhileHoming = -1;
    std::function<void()> duringHome;
    bool pollsOK = true;
    int polls = 0;
    std::function<void()> duringPoll;
};

class DLiveDataTest : public ::testing::Test {
protected:
    // The units are static, so the old ones are kept for TearDown. sim is null until ReplaceDriver
    // has called the factory, so the position can be set only after that. 2.54 m is 100 inches.
    void SetUp() override {
        saved = {Units::distunit, Units::angunit};
        Units::distunit = 1; // inches
        Units::angunit = 0;  // degrees
        wrapper.ReplaceDriver(
            [this](TrackerLLCallBack* callback) {
                // The fixture keeps a plain pointer to the driver it hands to the wrapper, so the
                // tests can script the same object the window polls. It never deletes it.
                sim = new PollingSim(callback);
                return sim;
            },
            5);
        sim->currentPosition = Vector(2.54, 30.0, 80.0);
    }
    void TearDown() override {
        Units::distunit = saved.first;
        Units::angunit = saved.second;
    }
    // The translation of frame is given in inches; the window converts it.
    std::unique_ptr<Dlg> Open(const Transform& frame = Transform()) {
        auto window = std::make_unique<Dlg>(&wrapper, frame);
        window->Create();
        return window;
    }
    static QStringList Lines(const Dlg& window) { return window.GetWatch()->boxes[0]->lines; }
    static QSlider* Slider(const Dlg& window) {
        return static_cast<QSlider*>(window.GetDlgItem(Dlg::IDC_RATE_SLIDER));
    }

    TrackerWrapper wrapper;
    PollingSim* sim = nullptr;
    std::pair<int, int> saved;
};

TEST_F(DLiveDataTest, OpensInTheTrackerFrameWithTheMiddleRate) {
    auto window = Open();
    EXPECT_EQ(window->GetDialogId(), 164);
    EXPECT_EQ(window->GetWindowText(), QStringLiteral("Current Position"));
    EXPECT_EQ(window->IsDlgButtonChecked(Dlg::IDC_SPHERICAL), 1);
    EXPECT_EQ(window->IsDlgButtonChecked(Dlg::IDC_CARTESIAN), 0);
    EXPECT_EQ(window->GetDlgItemText(Dlg::IDC_DECIMALS), QStringLiteral("4"));
    ASSERT_EQ(window->GetWatch()->boxes.GetSize(), 1);
    EXPECT_EQ(Lines(*window), QStringList({" ", " ", " "}));
    EXPECT_EQ(Slider(*window)->minimum(), 20);
    EXPECT_EQ(Slider(*window)->maximum(), 100);
    EXPECT_EQ(Slider(*window)->value(), 50);
    EXPECT_EQ(window->GetDlgItemText(Dlg::IDC_RATE_RIGHT), QStringLiteral("1.25/sec"));
    EXPECT_EQ(window->GetDlgItemText(Dlg::IDC_RATE_LEFT), QStringLiteral("0.25/sec"));
    EXPECT_EQ(window->UpdatePeriod(), 1500);
    EXPECT_TRUE(window->GetDlgItem(Dlg::IDC_DEFAULT)->isHidden());
}

TEST_F(DLiveDataTest, SphericalShowsDistanceInTheLengthUnitAndTheAngles) {
    auto window = Open();
    ASSERT_TRUE(window->Update(false));
    EXPECT_EQ(Lines(*window),
              QStringList({" Dist 100.0000 in ", " Az 30.0000 deg ", " El 80.0000 deg "}));
    Units::distunit = 4; // mm
    // Unit and decimals are changed while the window is open, and the next update picks both up:
    // 2.54 m becomes 2540.0 mm.
    window->SetDlgItemText(Dlg::IDC_DECIMALS, QStringLiteral("1"));
    ASSERT_TRUE(window->Update(false));
    EXPECT_EQ(Lines(*window)[0], QStringLiteral(" Dist 2540.0 mm "));
    EXPECT_EQ(window->decimals, 1);
}

TEST_F(DLiveDataTest, CartesianIsInTheWorkingFrameGivenInInches) {
    // With azimuth 0 and a vertical angle of 90 the point lies on the X axis at 2.54 m, or 100
    // inches, so the frame's offsets can be read straight from the result: 100 + 10 = 110, then
    // -20 and 30.
    sim->currentPosition = Vector(2.54, 0.0, 90.0);
    Transform frame;
    frame.SetTranslation(10.0, -20.0, 30.0);
    auto window = Open(frame);
    // The window holds the frame in metres: 10 inches times 0.0254 is 0.254.
    EXPECT_TRUE(window->GetFrame().GetTranslation().IsEqual(Vector(0.254, -0.508, 0.762), 1e-12));
    ASSERT_TRUE(window->ClickButton(Dlg::IDC_CARTESIAN));
    ASSERT_TRUE(window->Update(false));
    EXPECT_EQ(window->mode, 0);
    EXPECT_EQ(Lines(*window),
              QStringList({" X 110.0000 in ", " Y -20.0000 in ", " Z 30.0000 in "}));
}

TEST_F(DLiveDataTest, AFailedPollLeavesTheLines) {
    auto window = Open();
    ASSERT_TRUE(window->Update(false));
    const QStringList shown = Lines(*window);
    sim->pollsOK = false;
    EXPECT_FALSE(window->Update(false));
    // Clearing polls as well, so it fails with the poll and leaves the old lines standing.
    EXPECT_FALSE(window->Update(true));
    EXPECT_EQ(Lines(*window), shown);
}

TEST_F(DLiveDataTest, ClearingEmptiesTheLines) {
    auto window = Open();
    ASSERT_TRUE(window->Update(false));
    ASSERT_TRUE(window->Update(true));
    EXPECT_EQ(Lines(*window), QStringList({"", "", ""}));
}

TEST_F(DLiveDataTest, TheTimerWaitsWhileTheWrapperIsBusy) {
    auto window = Open();
    sim->busyFlag = true;
    // The tick is dropped before it reaches the driver, as the poll count shows; a tick with
    // another timer id is dropped in the same way.
    window->OnTimer(Dlg::kUpdateTimer);
    EXPECT_EQ(sim->polls, 0);
    sim->busyFlag = false;
    window->OnTimer(1026);
    EXPECT_EQ(sim->polls, 0);
    window->OnTimer(Dlg::kUpdateTimer);
    EXPECT_EQ(sim->polls, 1);
    EXPECT_EQ(Lines(*window)[0], QStringLiteral(" Dist 100.0000 in "));
}

TEST_F(DLiveDataTest, SliderReleaseSetsTheUpdatePeriod) {
    auto window = Open();
    // As in the level monitor, the period is 75000 divided by the position, and it changes on
    // release, not on setValue.
    for (const auto& [position, period] :
         {std::pair{20, 3750}, std::pair{50, 1500}, std::pair{100, 750}, std::pair{75, 1000}}) {
        Slider(*window)->setValue(position);
        emit Slider(*window)->sliderReleased();
        EXPECT_EQ(window->UpdatePeriod(), period) << position;
    }
}

TEST_F(DLiveDataTest, TheTimerPollsOnItsOwn) {
    auto window = Open();
    Slider(*window)->setValue(100);
    emit Slider(*window)->sliderReleased();
    // The timer needs a running event loop, which qWaitFor provides until the first poll or the
    // time limit. At position 100 a tick is due after 750 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim->polls > 0; }, 3000));
    EXPECT_EQ(Lines(*window)[0], QStringLiteral(" Dist 100.0000 in "));
}

TEST_F(DLiveDataTest, HomeStopsTheUpdatesWhileHomingAndRestartsThemAtTheSlidersRate) {
    auto window = Open();
    Slider(*window)->setValue(100);
    // The slider has moved but was not released, so the old period still holds. Homing then
    // restarts the timer from the slider's position, which gives 75000 / 100 = 750.
    ASSERT_EQ(window->UpdatePeriod(), 1500);
    // Records the period in the middle of homing, where 0 shows that the timer is stopped. After
    // the click it could no longer be seen.
    sim->duringHome = [&] { sim->periodWhileHoming = window->UpdatePeriod(); };
    ASSERT_TRUE(window->ClickButton(Dlg::IDC_HOME));
    EXPECT_EQ(sim->homes, 1);
    EXPECT_EQ(sim->periodWhileHoming, 0);
    EXPECT_EQ(window->UpdatePeriod(), 750);
}

TEST_F(DLiveDataTest, AnUpdateDuringAnotherIsRefused) {
    auto first = Open();
    auto second = Open();
    int nested = -1;
    // The second window asks for an update while the first is inside its poll. The refusal shows
    // that the guard is shared between windows; -1 would mean that the hook never ran.
    sim->duringPoll = [&] { nested = second->Update(false) ? 1 : 0; };
    ASSERT_TRUE(first->Update(false));
    EXPECT_EQ(nested, 0);
    EXPECT_TRUE(second->Update(false));
}

TEST_F(DLiveDataTest, RunsModallyAndKeepsItsRectangleAndDecimals) {
    Dlg window(&wrapper, Transform());
    window.decimals = 2;
    // The checks in the script count only if it runs at all, so this flag is tested after the
    // modal loop ends.
    bool ran = false;
    const int result = RunModalWithScript(window, [&](Dlg& shown) {
        ran = true;
        EXPECT_EQ(shown.GetDlgItemText(Dlg::IDC_DECIMALS), QStringLiteral("2"));
        shown.SetDlgItemText(Dlg::IDC_DECIMALS, QStringLiteral("3"));
        ASSERT_TRUE(shown.Update(false));
        EXPECT_EQ(Lines(shown)[0], QStringLiteral(" Dist 100.000 in "));
        // Enter does not end the window.
        shown.accept();
        EXPECT_TRUE(shown.isVisible());
        shown.resize(640, 520);
        QApplication::processEvents();
        // Ends the modal loop and makes IDCANCEL the result. The decimals typed in the script stay
        // in the member, so the same object would open with them again.
        shown.reject();
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(window.decimals, 3);
    EXPECT_EQ(window.UpdatePeriod(), 0);
    const QRect stored =
        AppSettings::GetValue(QStringLiteral("windows"), QStringLiteral("kestrane_livedatadlg"))
            .toRect();
    EXPECT_EQ(stored.size(), QSize(640, 520));
}

} // namespace
