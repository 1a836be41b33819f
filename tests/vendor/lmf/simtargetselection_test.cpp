// The script's hold on the target list: an emptied list, a selection made
// without an event and a pre-selection apart from the selection.
#include "vendor/lmf/simtracker.h"

#include "support/lmf/simfixture.h"

using namespace lmf;
using lmf::test::LmfSimFixture;

class SimTargetSelectionTest : public LmfSimFixture {};

TEST_F(SimTargetSelectionTest, TheListIsEmptiedAndItsSelectionsChosenByName) {
    const auto sim = SimTracker::Find("at500simulator");
    const auto targets = ConnectInDriverUnits("at500simulator")->Targets();
    ASSERT_EQ(targets->Count(), 1) << "the default reflector";
    sim->ClearTargets();
    EXPECT_EQ(targets->Count(), 0);
    EXPECT_FALSE(targets->Selected());
    EXPECT_FALSE(targets->PreSelected());

    sim->AddReflector("RRR 0.5in", 0.00635);
    sim->AddProbe("T-Probe", {{"Tip", 1}}, 1);
    sim->SetPreSelectedTarget("T-Probe");
    EXPECT_FALSE(targets->Selected());
    EXPECT_EQ(targets->PreSelected()->Name(), "T-Probe");
    sim->SetSelectedTarget("RRR 0.5in");
    EXPECT_EQ(targets->Selected()->Name(), "RRR 0.5in");
    EXPECT_EQ(targets->PreSelected()->Name(), "T-Probe");
    sim->SetPreSelectedTarget(QString());
    EXPECT_EQ(targets->PreSelected()->Name(), "RRR 0.5in") << "follows the selection";
    sim->SetSelectedTarget("No such target");
    EXPECT_FALSE(targets->Selected());
}
