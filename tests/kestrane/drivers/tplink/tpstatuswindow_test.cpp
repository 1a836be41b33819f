// The TP-Link driver's status window against the fake controller: its
// eight indicators follow the controller's status replies.
#include "framework/ui/dialogscript.h"
#include "kestrane/trackerdialogs/tkrstatusdlg_ruvavtp.h"
#include "support/kestrane/statuswindowshown.h"
#include "tpdriverfixture.h"

namespace {

using Window = TkrStatusDlg_RuvavTP;

// In the rows' order: initialized, calibration set, tracking, laser ready,
// reflector found, interferometer locked, motors on, encoders OK; 1 the
// yes icon, 0 the no icon, -1 neither or both.
QList<int> Shown(const Dialog& dialog) {
    const std::pair<int, int> pairs[] = {
        {Window::IDC_INITIALIZED_YES, Window::IDC_INITIALIZED_NO},
        {Window::IDC_CALIBRATION_YES, Window::IDC_CALIBRATION_NO},
        {Window::IDC_TRACKING_YES, Window::IDC_TRACKING_NO},
        {Window::IDC_LASER_YES, Window::IDC_LASER_NO},
        {Window::IDC_REFLECTOR_YES, Window::IDC_REFLECTOR_NO},
        {Window::IDC_INTERFEROMETER_YES, Window::IDC_INTERFEROMETER_NO},
        {Window::IDC_MOTORS_YES, Window::IDC_MOTORS_NO},
        {Window::IDC_ENCODERS_YES, Window::IDC_ENCODERS_NO}};
    QList<int> shown;
    for (const auto& [yes, no] : pairs)
        shown.append(PairShown(dialog, yes, no));
    return shown;
}

TEST_F(TPDriverTest, TheStatusWindowFollowsTheControllersStatus) {
    Connect();
    QList<QList<int>> seen;
    int period = -1;
    DialogScript script(Window::IDD, [&](Dialog& shown) {
        auto& window = static_cast<Window&>(shown);
        EXPECT_EQ(window.GetWindowText(), QStringLiteral("Ruvav Tracker Status"));
        period = window.UpdatePeriod();
        EXPECT_TRUE(WaitFor([&] { return Shown(window)[6] == 1; }));
        seen.append(Shown(window));
        // Motors off, no beam, the laser warming up, not tracking.
        controller.Script("T_STATUS",
                          FakeTPController::Reply::Answer(StatusBytes(false, false, false, 1, 0)));
        EXPECT_TRUE(WaitFor([&] { return Shown(window)[6] == 0; }));
        seen.append(Shown(window));
    });
    driver->DisplayTkrStatus();
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_EQ(period, 1500);
    EXPECT_EQ(seen, (QList<QList<int>>{{1, 1, 1, 1, 0, 1, 1, 1}, {1, 1, 0, 0, 0, 0, 0, 1}}));
}

} // namespace
