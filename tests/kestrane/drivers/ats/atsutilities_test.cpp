// The ATS's utilities menu, opened by the driver on the simulated ATS600.
#include "kestrane/drivers/ats/ruvavlmfatslowlevel.h"
#include "kestrane/drivers/ats/tkrutilities_ruvavats.h"
#include "kestrane/drivers/lmfats/lmfatsutilitiesfixture.h"

namespace {

using Menu = TkrUtilities_RuvavATS;
using AtsUtilitiesTest = LmfAtsUtilitiesTest<RuvavLMFATSLowLevel>;

TEST_P(AtsUtilitiesTest, EachButtonReachesTheTrackerAndClosesTheMenu) {
    Prepare("ats600simulator");
    const int button =
        LmfUtilitiesButton(GetParam(), Menu::IDC_GENERATE_LOG_FILE, Menu::IDC_SHUT_DOWN);
    ExpectLmfUtilitiesPress(PressInMenu(Menu::IDD, button, [this] { driver->TkrUtilities(); }),
                            "Utilities Ruvav ATS", "kestrane_TkrUtilities_RuvavATS", GetParam(),
                            *sim);
}

INSTANTIATE_TEST_SUITE_P(Buttons, AtsUtilitiesTest, ::testing::ValuesIn(kLmfUtilitiesCases),
                         LmfUtilitiesCaseName);

} // namespace
