// The TP-Link driver's status window against the fake controller: its
// eight indicators follow the controller's status replies.
#include "framework/ui/dialogscript.h"
#include "kestrane/trackerdialogs/tkrstatusdlg_ruvavtp.h"
#include "support/kestrane/statuswindowshown.h"
#include "tpdriverfixture.h"

namespace {

using Window = TkrStatusDlg_RuvavTP;

TEST_F(TPDriverTest, TheStatusWindowFollowsTheControllersStatus) {
    Connect();
    QList<QList<int>> seen;
    int period = -1;
    DialogScript script(Window::IDD, [&](Dialog& shown) {
        auto& window = static_cast<Window&>(shown);
        EXPECT_EQ(window.GetWindowText(), QStringLiteral("Ruvav Tracker Status"));
        period = window.UpdatePeriod();
        // A refresh comes one period of the clock after the last; the waits
        // allow two.
        const quint32 refresh = 2 * quint32(window.UpdatePeriod());
        EXPECT_TRUE(WaitForClockTime([&] { return EightShown(window)[6] == 1; }, refresh));
        seen.append(EightShown(window));
        // Motors off, no beam, the laser warming up, not tracking.
        controller.Script("T_STATUS",
                          FakeTPController::Reply::Answer(StatusBytes(false, false, false, 1, 0)));
        EXPECT_TRUE(WaitForClockTime([&] { return EightShown(window)[6] == 0; }, refresh));
        seen.append(EightShown(window));
    });
    driver->DisplayTkrStatus();
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_EQ(period, 1500);
    EXPECT_EQ(seen, (QList<QList<int>>{{1, 1, 1, 1, 0, 1, 1, 1}, {1, 1, 0, 0, 0, 0, 0, 1}}));
}

} // namespace
