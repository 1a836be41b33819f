// The total station's utilities menu against a fake station over TCP and a
// pseudo-terminal: power off when the operator confirms, and reopen the line.
#include "framework/settings.h"
#include "framework/ui/quitmessage.h"
#include "kestrane/drivers/totalstation/tkrutilities_ruvavtotalstation.h"
#include "support/kestrane/utilitiesmenu.h"
#include "tslinkfixture.h"

using Station = FakeGeoComStation;
using Menu = TkrUtilities_RuvavTotalStation;

// Adds nothing to the link fixture; the separate name keeps these tests a suite of their own, with
// its own instantiation below.
class TotalStationUtilitiesTest : public TotalStationLinkTest {};

TEST_P(TotalStationUtilitiesTest, EachButtonReachesTheStationAndTheMenuStaysOpen) {
    // One press in the menu: the answers given to the message boxes, the exact requests and box
    // texts expected, and whether the link is still up afterwards.
    struct Case {
        const char* name;
        int button;
        QList<int> answers;
        QList<QByteArray> requests;
        QStringList boxes;
        bool connectedAfter;
    };
    // In this order: the power-off leaves the station unreachable.
    const Case cases[] = {
        {"reset the line", Menu::IDC_RESET_SERIAL_PORT, {}, Lines({"%R1Q,2008:3,1\r\n"}), {}, true},
        {"power off refused", Menu::IDC_POWER_OFF, {IDNO}, {}, {"Power Off Device?"}, true},
        {"power off",
         Menu::IDC_POWER_OFF,
         {IDYES},
         Lines({"%R1Q,112:0\r\n"}),
         {"Power Off Device?"},
         false},
    };
    // Called once for all cases, so they share one connection and each starts from the state the
    // one before left.
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        station->ClearRequests();
        // Made anew for each case, so its list holds only the boxes this press has shown.
        MessageBoxScript answers(c.answers);
        const MenuPress press =
            PressInMenu(Menu::IDD, c.button, [this] { driver->TkrUtilities(); });
        ASSERT_EQ(press.runs, 1);
        EXPECT_EQ(press.caption, QStringLiteral("Utilities Ruvav Total Station"));
        EXPECT_TRUE(press.clicked);
        EXPECT_TRUE(press.stayedOpen);
        // Compared whole: after a refused confirmation the list must be empty, not merely lack the
        // power-off.
        EXPECT_EQ(station->Requests(), c.requests);
        QStringList boxes;
        for (const MessageBoxRecord& box : answers.Boxes())
            boxes.append(box.text);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(driver->link.connected != 0, c.connectedAfter);
        EXPECT_FALSE(QuitMessagePosted());
        EXPECT_TRUE(
            AppSettings::GetValue("windows", "kestrane_TkrUtilities_RuvavTotalStation").isValid());
    }
}

INSTANTIATE_TEST_SUITE_P(Links, TotalStationUtilitiesTest,
                         ::testing::Values(Station::Link::Tcp, Station::Link::Pty),
                         [](const auto& info) {
                             // Puts Tcp or Pty into the test names in place of the parameter's
                             // index.
                             return info.param == Station::Link::Tcp ? std::string("Tcp")
                                                                     : std::string("Pty");
                         });
