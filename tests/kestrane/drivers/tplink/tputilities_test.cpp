// The TP-Link tracker's utilities menu against the fake controller: park,
// then read the status, and initialise with a self test.
#include "framework/settings.h"
#include "kestrane/drivers/tplink/tkrutilities_ruvavtp.h"
#include "support/kestrane/utilitiesmenu.h"
#include "tpdriverfixture.h"

namespace {

using Menu = TkrUtilities_RuvavTP;

struct UtilitiesCase {
    const char* name;
    int button;
    // The exact bytes expected after the press, in order, with the closing 0 of each command.
    QList<QByteArray> commands;
    QStringList progressTitles;
};

// Joins the connected-driver fixture with a parameter, so each button runs as a test of its own.
class TPUtilitiesTest : public TPDriverTest, public ::testing::WithParamInterface<UtilitiesCase> {};

TEST_P(TPUtilitiesTest, EachButtonReachesTheControllerAndTheMenuStaysOpen) {
    const UtilitiesCase& c = GetParam();
    Connect();
    // The answer must be in place before the button is pressed. Only the self test case sends
    // C_INIT.
    controller.Script("C_INIT", FakeTPController::Reply::Answer("C_INIT/"));
    // Taken after Connect, so commands counted up to here are left out of the comparison.
    const int before = controller.CommandCount();
    const MenuPress press = PressInMenu(Menu::IDD, c.button, [this] { driver->TkrUtilities(); });
    ASSERT_EQ(press.runs, 1);
    EXPECT_EQ(press.caption, QStringLiteral("Ruvav Utilities"));
    EXPECT_TRUE(press.clicked);
    EXPECT_TRUE(press.stayedOpen);
    // Waits until enough commands have arrived; comparing sooner could see a list that is still
    // growing.
    ASSERT_TRUE(WaitForCommands(controller, before + int(c.commands.size())));
    EXPECT_EQ(controller.Commands().mid(before), c.commands);
    QStringList titles;
    // Collects the second argument of the progress calls. Park expects an empty list, so it must
    // not open a progress wait.
    for (const auto& call : callback.CallsOf("WaitForProcessDoneOrUserStop"))
        titles.append(call.args.value(1));
    EXPECT_EQ(titles, c.progressTitles);
    // Checks only that a value was stored for this menu, not what it holds.
    EXPECT_TRUE(AppSettings::GetValue("windows", "kestrane_TkrUtilities_RuvavTP").isValid());
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, TPUtilitiesTest,
    ::testing::Values(UtilitiesCase{"Park",
                                    Menu::IDC_PARK,
                                    {QByteArray("T_PARK", 7), QByteArray("T_STATUS", 9)},
                                    {}},
                      UtilitiesCase{"InitSelfTest",
                                    Menu::IDC_INIT_SELF_TEST,
                                    {QByteArray("C_INIT", 7), QByteArray("T_STATUS", 9)},
                                    {"Init / Self Test"}}),
    [](const ::testing::TestParamInfo<UtilitiesCase>& info) { return info.param.name; });

} // namespace
