// The total station's status window against the fake GeoCOM station: the
// battery under the station's caption, polled on the test clock, one
// window at a time, and a window closed while its update waits for the
// station.
#include "kestrane/drivers/totalstation/ruvavtotalstationwindowsmessenger.h"
#include "kestrane/trackerdialogs/tkrstatusdlg_singlebattery.h"
#include "support/kestrane/statuswindowshown.h"
#include "tslinkfixture.h"

#include <QPointer>
#include <functional>
#include <utility>

namespace {

using Station = FakeGeoComStation;
using Window = TkrStatusDlg_SingleBattery;

// Runs a hook inside the driver's battery report, which comes while the
// window's update is still inside the driver.
class BatteryHookCallBack : public ThreadRecordingCallBack {
public:
    void OnBatteryStatus(const double& level, const double& second) override {
        if (duringReport)
            std::exchange(duringReport, nullptr)();
        ThreadRecordingCallBack::OnBatteryStatus(level, second);
    }
    std::function<void()> duringReport;
};

class TotalStationStatusWindowTest : public TotalStationLinkTest {
protected:
    void SetUp() override {
        TotalStationLinkTest::SetUp();
        driver = std::make_unique<RuvavTotalStationLowLevel>(&hooked, 17);
        PointAtStation(*driver);
        Start();
        // The driver's own polls run on real time, which a loaded machine
        // stretches past their periods: the battery requests counted here
        // are the window's alone.
        driver->Messenger()->StopTimers();
    }
    void TearDown() override {
        TotalStationLinkTest::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Dialog* Open() const { return driver->statusDialogTracker.GetDlg(); }

    BatteryHookCallBack hooked;
};

TEST_P(TotalStationStatusWindowTest, ShowsTheBatteryAndPollsItOnTheTestClock) {
    driver->DisplayTkrStatus();
    QPointer<Dialog> window = Open();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetDialogId(), 283);
    EXPECT_EQ(window->GetWindowText(), QStringLiteral("Ruvav Total Station Status"));
    EXPECT_EQ(PowerShown(*window), QStringLiteral("87 '87' Battery %"));
    EXPECT_EQ(station->RequestCount(5039), 1);
    station->Script(5039, {Station::Reply(0, "64")});
    const quint32 opened = clock.Peek();
    ASSERT_TRUE(
        Deliver([&] { return PowerShown(*window) == QStringLiteral("64 '64' Battery %"); }));
    EXPECT_GE(clock.Peek() - opened, 5000u);
    EXPECT_EQ(station->RequestCount(5039), 2);

    driver->DisplayTkrStatus();
    EXPECT_EQ(Open(), window.data()) << "a second request opens no second window";
    EXPECT_EQ(station->RequestCount(5039), 2);
    window->ClickButton(IDCANCEL);
    EXPECT_EQ(Open(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

TEST_P(TotalStationStatusWindowTest, AWindowClosedInsideItsUpdateIsLeftAlone) {
    driver->DisplayTkrStatus();
    QPointer<Window> window = static_cast<Window*>(Open());
    ASSERT_TRUE(window);
    station->Script(5039, {Station::Reply(0, "12")});
    bool closedInside = false;
    hooked.duringReport = [&] {
        driver->statusDialogTracker.CloseDialog();
        // Still inside the update: the window is closing, not yet gone.
        closedInside = window && window->IsClosing();
    };
    ASSERT_TRUE(Deliver([&] { return !window || window->IsClosing(); }));
    EXPECT_TRUE(closedInside) << "deleted only once the update has returned";
    // The update that met the close left the window as it was; once the
    // update has returned, the window may already have gone.
    if (window) {
        EXPECT_EQ(PowerShown(*window), QStringLiteral("87 '87' Battery %"));
        EXPECT_EQ(window->UpdatePeriod(), 0);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    const int asked = station->RequestCount(5039);
    const quint32 closed = clock.Peek();
    Deliver([&] { return clock.Peek() - closed > 11000; });
    EXPECT_EQ(station->RequestCount(5039), asked) << "no timer was started again";
}

INSTANTIATE_TEST_SUITE_P(Links, TotalStationStatusWindowTest,
                         ::testing::Values(Station::Link::Tcp, Station::Link::Pty),
                         [](const auto& info) {
                             return info.param == Station::Link::Tcp ? std::string("Tcp")
                                                                     : std::string("Pty");
                         });

} // namespace
