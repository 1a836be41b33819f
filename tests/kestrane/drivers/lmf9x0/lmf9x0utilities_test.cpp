// The AT960/930's utilities menu, opened by the driver on the simulated
// AT960.
#include "kestrane/drivers/lmf9x0/tkrutilities_ruvav9x0.h"
#include "lmf9x0fixture.h"
#include "support/lmf/utilitiescases.h"

namespace {

using Menu = TkrUtilities_Ruvav9x0;

// Each entry of kLmfUtilitiesCases runs as its own test on a new fixture object.
class Lmf9x0UtilitiesTest : public Lmf9x0Test,
                            public ::testing::WithParamInterface<LmfUtilitiesCase> {};

TEST_P(Lmf9x0UtilitiesTest, EachButtonReachesTheTrackerAndClosesTheMenu) {
    const LmfUtilitiesCase& c = GetParam();
    // A row that is not connected skips the start, so the menu opens on a driver this test has not
    // started.
    if (c.connected)
        StartOnSimulator();
    PrepareLmfUtilities(*sim);
    const int button = LmfUtilitiesButton(c, Menu::IDC_GENERATE_LOG_FILE, Menu::IDC_SHUT_DOWN);
    // The press is an argument, so the menu has been run and closed before the helper looks at the
    // simulator.
    ExpectLmfUtilitiesPress(PressInMenu(Menu::IDD, button, [this] { driver->TkrUtilities(); }),
                            "Ruvav 9x0 Utilities", "kestrane_TkrUtilities_Ruvav9x0", c, *sim);
}

INSTANTIATE_TEST_SUITE_P(Buttons, Lmf9x0UtilitiesTest, ::testing::ValuesIn(kLmfUtilitiesCases),
                         LmfUtilitiesCaseName);

} // namespace
