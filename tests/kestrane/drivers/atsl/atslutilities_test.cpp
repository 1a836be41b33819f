// The ATS-L's utilities menu, opened by the driver on the simulated ATS800.
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"
#include "kestrane/drivers/atsl/tkrutilities_ruvavatsl.h"
#include "kestrane/drivers/lmfats/lmfatsutilitiesfixture.h"

namespace {

using Menu = TkrUtilities_RuvavATSL;
using AtslUtilitiesTest = LmfAtsUtilitiesTest<RuvavLMFATSLLowLevel>;

// Opens the utilities menu through the driver, presses the button that belongs to the current
// case, and hands the outcome to the shared check together with the simulator, which shows whether
// the press arrived. Prepare comes first, because the menu works on the driver it sets up.
TEST_P(AtslUtilitiesTest, EachButtonReachesTheTrackerAndClosesTheMenu) {
    Prepare("ats800simulator");
    const int button =
        LmfUtilitiesButton(GetParam(), Menu::IDC_GENERATE_LOG_FILE, Menu::IDC_SHUT_DOWN);
    ExpectLmfUtilitiesPress(PressInMenu(Menu::IDD, button, [this] { driver->TkrUtilities(); }),
                            "Utilities Ruvav ATS", "kestrane_TkrUtilities_RuvavATSL", GetParam(),
                            *sim);
}

INSTANTIATE_TEST_SUITE_P(Buttons, AtslUtilitiesTest, ::testing::ValuesIn(kLmfUtilitiesCases),
                         LmfUtilitiesCaseName);

} // namespace
