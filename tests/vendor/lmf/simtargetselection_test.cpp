// The script's hold on the target list: an emptied list, a selection made
// without an event and a pre-selection apart from the selection.
#include "vendor/lmf/simtracker.h"

#include "support/lmf/simfixture.h"

#include <functional>

using namespace lmf;
using lmf::test::LmfSimFixture;

// An empty subclass that only names the suite; connecting comes from the fixture.
class SimTargetSelectionTest : public LmfSimFixture {};

TEST_F(SimTargetSelectionTest, TheListIsEmptiedAndItsSelectionsChosenByName) {
    const auto sim = SimTracker::Find("at500simulator");
    // This one list object is used throughout, so the test also shows that it follows targets
    // cleared and added after it was fetched.
    const auto targets = ConnectInDriverUnits("at500simulator")->Targets();
    ASSERT_EQ(targets->Count(), 1) << "the default reflector";
    sim->ClearTargets();
    EXPECT_EQ(targets->Count(), 0);
    EXPECT_FALSE(targets->Selected());
    EXPECT_FALSE(targets->PreSelected());

    sim->AddReflector("RRR 0.5in", 0.00635);
    sim->AddProbe("T-Probe", {{"Tip", 1}}, 1);
    // A pre-selection alone selects nothing, so Selected stays empty until the script chooses a
    // target for it.
    sim->SetPreSelectedTarget("T-Probe");
    EXPECT_FALSE(targets->Selected());
    EXPECT_EQ(targets->PreSelected()->Name(), "T-Probe");
    sim->SetSelectedTarget("RRR 0.5in");
    EXPECT_EQ(targets->Selected()->Name(), "RRR 0.5in");
    EXPECT_EQ(targets->PreSelected()->Name(), "T-Probe");
    sim->SetPreSelectedTarget(QString());
    EXPECT_EQ(targets->PreSelected()->Name(), "RRR 0.5in") << "follows the selection";
    // An unknown name clears the selection instead of leaving the former one in place.
    sim->SetSelectedTarget("No such target");
    EXPECT_FALSE(targets->Selected());
}

TEST_F(SimTargetSelectionTest, TheScriptChoosesBeforeAnyConnectionAndAfterOneEnded) {
    struct Case {
        const char* name;
        // Brings the simulator into its state before the script chooses. It runs after the reset
        // and before the probe is added.
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"before a connection", [] {}},
        {"after the tracker let go",
         [this] { ConnectInDriverUnits("AT960Simulator")->Disconnect(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same simulator name, so the reset keeps the first case's probe and
        // selections out of the second.
        SimTracker::ResetAll();
        const auto sim = SimTracker::Find("AT960Simulator");
        c.arrange();
        sim->AddProbe("AT-Probe LAS", {{"Tip 1", 1}, {"Tip 2", 1}}, 1);
        // Arranging the second case makes calls of its own. Clearing the log here makes the later
        // check cover just the three choices that follow.
        sim->ClearLog();
        sim->SetSelectedTarget("AT-Probe LAS");
        sim->SetPreSelectedTarget("AT-Probe LAS");
        EXPECT_TRUE(sim->SetSelectedTip("AT-Probe LAS", "Tip 2"));
        EXPECT_TRUE(sim->Log().isEmpty()) << "no LMF call made";

        // The connection comes after the choices, which must have been kept for it: target,
        // pre-selection and tip are all read through the new connection.
        const auto targets = ConnectInDriverUnits("AT960Simulator")->Targets();
        ASSERT_TRUE(targets->Selected());
        EXPECT_EQ(targets->Selected()->Name(), "AT-Probe LAS");
        EXPECT_EQ(targets->PreSelected()->Name(), "AT-Probe LAS");
        const auto probe = targets->Selected().Query<LmfProbe>();
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->Tips()->Selected()->Name(), "Tip 2");
    }
}
