// The reflector library kept in step with an LMF tracker's target list on a
// plain driver: what the shared reload does itself and what it leaves to
// the family, and the remote command's target name.
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfreflectors.h"
#include "support/kestrane/recordingcallback.h"
#include "support/lmf/simfixture.h"
#include "vendor/lmf/simtracker.h"

using namespace lmf;

namespace {

// A family that notes what the shared reload hands it.
struct NotingFamily {
    QStringList probeItems;
    QStringList selectedProbes;
    int posts = 0;
    // The hooks capture `this`, so the NotingFamily must outlive the family it returns. What they
    // record adds up over every family made from the same object.
    LmfReflectorFamily Family() {
        LmfReflectorFamily family;
        family.postMatch = [this] { ++posts; };
        family.addProbeItem = [this](const LmfPtr<LmfTarget>& item) {
            probeItems.append(item->Name());
        };
        family.selectProbe = [this](const LmfPtr<LmfTarget>& selected) {
            // The query yields null for a target that is not a probe. The hook then declines, and
            // the name is not noted.
            if (!selected.Query<LmfProbe>())
                return false;
            selectedProbes.append(selected->Name());
            return true;
        };
        // Takes no arguments into account and declines every target, so no test here depends on a
        // probe being matched to a library entry.
        family.selectProbeItem = [](const LmfPtr<LmfTarget>&, const Reflector&) { return false; };
        return family;
    }
};

} // namespace

TEST(LmfReflectorNamesTest, LeadingNumbersAsTheWideConversionReadsThem) {
    // Blanks in front are skipped, a sign is taken, and reading stops at the first character that
    // is not a digit: "  42abc" gives 42. "P-42" gives 0 because the letter comes before any
    // number.
    const QList<QPair<const char*, int>> cases = {
        {"123", 123}, {"  42abc", 42}, {"-7", -7}, {"+8x", 8}, {"P-42", 0}, {"", 0}, {"x1", 0}};
    for (const auto& [text, number] : cases)
        EXPECT_EQ(LmfLeadingNumber(text), number) << text;
}

class LmfReflectorsTest : public lmf::test::LmfSimFixture {
public:
    void SetUp() override {
        LmfSimFixture::SetUp();
        sim = SimTracker::Find(QStringLiteral("AT960Simulator"));
        tracker = ConnectInDriverUnits(QStringLiteral("AT960Simulator"));
    }
    QStringList MakerNames() const {
        QStringList names;
        driver.reflectors->GetMfcrDefNames(names);
        return names;
    }

    RecordingCallBack callback;
    // Holds the address of `callback`, which is declared first so that it is built before the
    // driver and destroyed after it.
    TrackerLowLevel driver{&callback};
    std::shared_ptr<SimTracker> sim;
    LmfPtr<LmfTracker> tracker;
};

TEST_F(LmfReflectorsTest, TheReloadListsReflectorsAndLeavesTheRestToTheFamily) {
    sim->AddProbe("PR", {{"X", 1}}, 0);
    sim->AddScanTarget("Wall", SimTargetKind::Surface);
    sim->SetSelectedTarget("PR");
    NotingFamily noting;
    ASSERT_TRUE(ReloadLmfReflectors(driver, tracker, true, noting.Family()));
    EXPECT_EQ(MakerNames(), QStringList{"RRR 1.5in"});
    EXPECT_EQ(noting.probeItems, QStringList({"PR", "Wall"}));
    EXPECT_EQ(noting.selectedProbes, QStringList{"PR"});
    EXPECT_EQ(callback.Count("OnMfcrRetrosReloaded"), 0) << "no definition vanished";

    // Without a tracker the reload reports failure instead of throwing.
    EXPECT_FALSE(ReloadLmfReflectors(driver, nullptr, true, noting.Family()));
}

TEST_F(LmfReflectorsTest, AFamilyFailureHalfWayLeavesTheLibraryAsItWas) {
    NotingFamily noting;
    ASSERT_TRUE(ReloadLmfReflectors(driver, tracker, false, noting.Family()));
    const QStringList before = MakerNames();
    // The target list is replaced after the names were noted. A reload that committed its work
    // would therefore show "RRR 0.5in" in the library.
    sim->ClearTargets();
    sim->AddReflector("RRR 0.5in", 0.00635);
    sim->AddProbe("PR", {}, 0);
    LmfReflectorFamily failing = noting.Family();
    // Only this hook is replaced, so the reload meets the new reflector as well as a probe whose
    // handling throws.
    failing.addProbeItem = [](const LmfPtr<LmfTarget>&) {
        throw LmfComError(E_FAIL, QStringLiteral("LmfProbe"));
    };
    // The error thrown by the hook does not leave the reload: it comes back as false, with the old
    // names kept and the host not told of a reload.
    EXPECT_FALSE(ReloadLmfReflectors(driver, tracker, true, failing));
    EXPECT_EQ(MakerNames(), before);
    EXPECT_EQ(callback.Count("OnMfcrRetrosReloaded"), 0);
}

TEST_F(LmfReflectorsTest, ARemoteCommandLooksUpTheProbeOfATipsName) {
    sim->AddProbe("PR", {{"X", 1}}, 0);
    // The part before "~" is the probe's name, so "PR~X" finds "PR". "~PR" has nothing before the
    // mark and finds no target, although a target "PR" exists.
    const QList<QPair<const char*, const char*>> cases = {
        {"PR~X", "PR"}, {"RRR 1.5in", "RRR 1.5in"}, {"~PR", nullptr}, {"Nothing", nullptr}};
    for (const auto& [name, found] : cases) {
        SCOPED_TRACE(name);
        const LmfPtr<LmfTarget> target = FindLmfRemoteTarget(tracker, name);
        // A target that was not found gives an empty name, which equals the empty string made from
        // a null expectation.
        EXPECT_EQ(target ? target->Name() : QString(), QString::fromUtf8(found));
    }
}
