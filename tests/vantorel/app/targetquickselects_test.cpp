// The target quick-select rules: which targets take the free given by the
// tracker's rule, the host toolbar's given, and the picture of each button.
#include "kestrane/base/units.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/mtarget.h"
#include "vantorel/app/targetquickselects.h"

#include <gtest/gtest.h>

namespace {

// A reflector type, or a probe (a 6D reflector).
constexpr int kProbe = -1;

// Appends one new target per entry of kinds, in order, so that a target's position in the array
// matches its position in the expected slots. No slot is set here; a test that needs one already
// held sets it afterwards.
void Fill(UlvoObArray<MTarget>& targets, const QList<int>& kinds) {
    for (const int kind : kinds) {
        auto* target = new MTarget;
        // The size is read before Add, so an empty array starts with T0 and goes on with T1.
        target->name = QStringLiteral("T%1").arg(targets.GetSize());
        target->reflector->is6D = kind == kProbe;
        // The marker -1 is not stored as a type. A probe gets type 1, the same as an ordinary
        // target of kind 1, so only is6D tells the two apart.
        target->reflector->reflectorType = kind == kProbe ? 1 : kind;
        targets.Add(target);
    }
}

// Reads the slots back in target order, so one list comparison covers both the targets that got a
// slot and those that did not, which show up as 0.
QList<int> Slots(const UlvoObArray<MTarget>& targets) {
    QList<int> given;
    for (int i = 0; i < targets.GetSize(); ++i)
        given << targets.GetAt(i)->GetQSIndex();
    return given;
}

// The same read-back as Slots, but through the toolbar's own getter, because the toolbar defaults
// are assigned by a separate call.
QList<int> ToolbarSlots(const UlvoObArray<MTarget>& targets) {
    QList<int> given;
    for (int i = 0; i < targets.GetSize(); ++i)
        given << targets.GetAt(i)->GetToolbarQSIndex();
    return given;
}

} // namespace

// In each row, kinds and given line up by position, and a 0 in given means no slot. A skipped
// probe does not use up a number: for the simulator, probe, 1, probe, 2 gives 0, 1, 0, 2. The ATS
// rows show that a type's priority can beat list order: with 1, probe, 1, 1, 10, 11, 11 the first
// two ordinary targets take 1 and 2, the first type 11 takes 3, and the type 10 standing before it
// takes 4. In the first ATS-L row type 10 is already among the first three, so slot 4 goes to type
// 11 although type 15 comes earlier.
TEST(TargetQuickSelectDefaults, EachTrackersRuleGivesTheSlotsInTargetOrder) {
    const struct {
        const char* what;
        TrackerType type;
        QList<int> kinds;
        QList<int> given;
    } cases[] = {
        {"AT402: every target, probes too",
         kTypeEmSconAT402,
         {kProbe, 1, 1, 2, 1},
         {1, 2, 3, 4, 0}},
        {"AT403: every target", kTypeEmSconAT403, {1, kProbe, 2}, {1, 2, 3}},
        {"AT500: every target", kTypeLmfAT500, {kProbe, kProbe, 1, 1, 1}, {1, 2, 3, 4, 0}},
        {"simulator: probes skipped",
         kTypeSimulator,
         {kProbe, 1, kProbe, 2, 1, 1},
         {0, 1, 0, 2, 3, 4}},
        {"AT9x0: probes skipped", kTypeLmfAT9x0, {1, kProbe, 1}, {1, 0, 2}},
        {"ATS: two, then type 11, then type 10",
         kTypeATSLFacade,
         {1, kProbe, 1, 1, 10, 11, 11},
         {1, 0, 2, 0, 4, 3, 0}},
        {"ATS: type 11 among the first two, so 10 twice",
         kTypeATSLFacade,
         {11, 1, 10, 10, 11},
         {1, 2, 3, 4, 0}},
        {"ATS: neither type 11 nor 10", kTypeATSLFacade, {1, 1, 1}, {1, 2, 0}},
        {"ATS-L: three, then types 10, 11, 15 not yet there",
         kTypeATSL,
         {1, 10, kProbe, 2, 15, 11, 10},
         {1, 2, 0, 3, 0, 4, 0}},
        {"ATS-L: type 15 when 10 and 11 are there", kTypeATSL, {10, 11, 1, 1, 15}, {1, 2, 3, 0, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs new targets: slots left over from the row before would make
        // AssignDefaults refuse.
        UlvoObArray<MTarget> targets{RUNTIME_CLASS(MTarget)};
        Fill(targets, c.kinds);
        // The rule is looked up from the tracker type's traits, so a row checks both the traits
        // entry and the way the rule is carried out. True means that slots were given.
        EXPECT_TRUE(TargetQuickSelects::AssignDefaults(
            targets, TrackerTraits(c.type).defaultTargetQuickSelects));
        EXPECT_EQ(Slots(targets), c.given);
    }
}

// The defaults are all or nothing: one slot already held blocks the assignment for the other
// targets too.
TEST(TargetQuickSelectDefaults, ATargetHoldingASlotKeepsEveryTargetAsItIs) {
    UlvoObArray<MTarget> targets{RUNTIME_CLASS(MTarget)};
    Fill(targets, {1, 1, 1});
    targets.GetAt(2)->SetQSIndex(3);
    EXPECT_FALSE(TargetQuickSelects::AssignDefaults(
        targets, TrackerTraits(kTypeSimulator).defaultTargetQuickSelects));
    // Had the rule run, these three ordinary targets would hold 1, 2, 3. The two zeros are what
    // shows that nothing was assigned, since the third target holds 3 either way.
    EXPECT_EQ(Slots(targets), (QList<int>{0, 0, 3}));
}

// Here the slot follows the target's position, unlike the quick-select defaults, where a skipped
// probe leaves its number to the next target. With the probe in second place, slot 2 is either the
// probe's or nobody's, and the third target gets 3 in both cases. The fifth target gets none.
TEST(TargetQuickSelectDefaults, ToolbarSlotsGoToTheFirstFourTargetsAndAProbeUsesUpItsSlot) {
    const struct {
        const char* what;
        TrackerType type;
        QList<int> given;
    } cases[] = {
        {"AT402 takes probes", kTypeEmSconAT402, {1, 2, 3, 4, 0}},
        {"others skip them", kTypeEmSconAT403, {1, 0, 3, 4, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UlvoObArray<MTarget> targets{RUNTIME_CLASS(MTarget)};
        Fill(targets, {1, kProbe, 1, 2, 1});
        // Whether probes count is a trait of its own: the AT403 gives probes a quick-select slot
        // by default but leaves them out of the toolbar.
        EXPECT_TRUE(TargetQuickSelects::AssignToolbarDefaults(
            targets, TrackerTraits(c.type).toolbarQuickSelectsIncludeProbes));
        EXPECT_EQ(ToolbarSlots(targets), c.given);
    }
    UlvoObArray<MTarget> held{RUNTIME_CLASS(MTarget)};
    Fill(held, {1, 1});
    // A single toolbar slot held by the second target is enough to make the call return false and
    // leave the first target at 0.
    held.GetAt(1)->SetToolbarQSIndex(4);
    EXPECT_FALSE(TargetQuickSelects::AssignToolbarDefaults(held, true));
    EXPECT_EQ(ToolbarSlots(held), (QList<int>{0, 4}));
    // With no targets there is nothing to assign, and the result is false, as it is when a slot is
    // already held.
    UlvoObArray<MTarget> none{RUNTIME_CLASS(MTarget)};
    EXPECT_FALSE(TargetQuickSelects::AssignToolbarDefaults(none, true));
}

// The order of the rules matters, because many rows would fit more than one. A station with prism
// 9 gets 253 only while the prism constant is 0; with 0.03 it falls through to the ball picture
// 239. A planar offset of 0.02 gives 182 with a radial offset, 183 without one when the target is
// named as an edge, and 184 otherwise. Name matching accepts only certain spellings: mIRROR falls
// through to 239.
TEST(TargetQuickSelectIcons, TheFirstMatchingRuleNamesThePicture) {
    // Ball sizes are written in inches and converted to local units. The 7/16 and 1/4 inch rows
    // pass that figure as the target's radius, while the 1.5 inch rows pass 0.75. The ball rows
    // have no planar offset and a radial offset equal to the radius; with 0.5 against 0.75 nothing
    // fits and the icon is 0.
    const double inch = Units::InchesToLocal;
    const struct {
        const char* what;
        bool station;
        const char* targetName;
        const char* reflectorName;
        int reflectorType;
        bool probe;
        int prismType;
        double prismConstant;
        double reflectorRadius;
        double r, p, q; // the target's radius, planar and radial offset
        int icon;
    } cases[] = {
        {"station: planar and radial offset", true, "T", "R", 1, false, 0, 0, 0.01, 0.01, 0.02,
         0.01, 182},
        {"station: edge", true, "Edge 1", "R", 1, false, 0, 0, 0.01, 0.01, 0.02, 0, 183},
        {"station: planar offset", true, "T", "R", 1, false, 0, 0, 0.01, 0.01, 0.02, 0, 184},
        {"station: prism 0", true, "T", "R", 1, false, 0, 0.03, 0.01, 0.01, 0, 0.01, 252},
        {"station: prism 1", true, "T", "R", 1, false, 1, 0.03, 0.01, 0.01, 0, 0.01, 250},
        {"station: prism 3", true, "T", "R", 1, false, 3, 0.03, 0.01, 0.01, 0, 0.01, 247},
        {"station: prism 4", true, "T", "R", 1, false, 4, 0.03, 0.01, 0.01, 0, 0.01, 246},
        {"station: prism 7", true, "T", "R", 1, false, 7, 0.03, 0.01, 0.01, 0, 0.01, 249},
        {"station: prism 8", true, "T", "R", 1, false, 8, 0.03, 0.01, 0.01, 0, 0.01, 248},
        {"station: prism 9 without constant", true, "T", "R", 1, false, 9, 0, 0.01, 0.01, 0, 0.01,
         253},
        {"station: prism 9 with a constant goes on", true, "T", "R", 1, false, 9, 0.03, 0.01, 0.01,
         0, 0.01, 239},
        {"station: prism 12", true, "T", "R", 1, false, 12, 0.03, 0.01, 0.01, 0, 0.01, 251},
        {"station: other prism goes on to the probe rule", true, "T", "R", 1, true, 5, 0, 0.01,
         0.01, 0, 0.01, 186},
        {"probe with a radius", false, "T", "R", 1, true, 2, 0, 0.01, 0.01, 0, 0.01, 186},
        {"probe without a radius", false, "T", "R", 1, true, 2, 0, 0.01, 0, 0, 0, 188},
        {"Mirror", false, "T", "Flat Mirror", 1, false, 2, 0, 0.01, 0.01, 0, 0.01, 220},
        {"mirror", false, "T", "a mirror", 1, false, 2, 0, 0.01, 0.01, 0, 0.01, 220},
        {"MIRROR", false, "T", "MIRROR 2", 1, false, 2, 0, 0.01, 0.01, 0, 0.01, 220},
        {"mIRROR is none of them", false, "T", "mIRROR", 1, false, 2, 0, 0.01, 0.01, 0, 0.01, 239},
        {"reflector type 15", false, "T", "R", 15, false, 2, 0, 0.01, 0.01, 0, 0.01, 263},
        {"reflector type 16", false, "T", "R", 16, false, 2, 0, 0.01, 0.01, 0, 0.01, 264},
        {"reflector type 14", false, "T", "R", 14, false, 2, 0, 0.01, 0.01, 0, 0.01, 245},
        {"reflector type 2", false, "T", "R", 2, false, 2, 0, 0.01, 0.01, 0, 0.01, 238},
        {"planar offset, radial inside the radius", false, "T", "R", 1, false, 2, 0, 0.01, 0.01,
         0.02, 0.005, 182},
        {"planar offset at an edge", false, "Edge", "R", 1, false, 2, 0, 0.01, 0.01, 0.02, 0, 183},
        {"planar offset alone", false, "T", "R", 1, false, 2, 0, 0.01, 0.01, 0.02, 0, 184},
        {"surface point", false, "T", "Surf Pt", 1, false, 2, 0, 0.01, 0.01, -0.01, 0, 236},
        {"flush point", false, "T", "R", 1, false, 2, 0, 0.01, 0.01, -0.01, 0, 188},
        {"planar offset inward", false, "T", "R", 1, false, 2, 0, 0.01, 0.01, -0.005, 0.002, 186},
        {"sphere", false, "T", "Big Sphere", 1, false, 2, 0, 0.01, 0.01, 0, 0.01, 237},
        {"7/16 inch ball", false, "T", "R", 1, false, 2, 0, 0.01, 7.0 / 16 * inch, 0,
         7.0 / 16 * inch, 241},
        {"7/16 inch unknown ball", false, "T", "R", 1, false, 2, 0, 0, 7.0 / 16 * inch, 0,
         7.0 / 16 * inch, 215},
        {"7/16 inch type 3", false, "T", "R", 3, false, 2, 0, 0, 7.0 / 16 * inch, 0,
         7.0 / 16 * inch, 241},
        {"1/4 inch ball", false, "T", "R", 1, false, 2, 0, 0.01, 0.25 * inch, 0, 0.25 * inch, 240},
        {"1/4 inch unknown ball", false, "T", "R", 1, false, 2, 0, 0, 0.25 * inch, 0, 0.25 * inch,
         216},
        {"1.5 inch ball", false, "T", "R", 1, false, 2, 0, 0.01, 0.75 * inch, 0, 0.75 * inch, 239},
        {"1.5 inch unknown ball", false, "T", "R", 1, false, 2, 0, 0, 0.75 * inch, 0, 0.75 * inch,
         185},
        {"nothing fits", false, "T", "R", 1, false, 2, 0, 0.01, 0.75 * inch, 0, 0.5 * inch, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new target per row keeps names and offsets of one case from deciding the picture of
        // the next.
        MTarget target;
        target.name = QString::fromUtf8(c.targetName);
        target.reflector->name = QString::fromUtf8(c.reflectorName);
        target.reflector->reflectorType = c.reflectorType;
        target.reflector->is6D = c.probe;
        target.reflector->mfcrId = c.prismType;
        target.reflector->distanceOffset = c.prismConstant;
        // The reflector's radius is separate from the target's own radius set below. The unknown
        // ball rows have 0 here, which turns 239 into 185 for the 0.75 inch radius; a reflector of
        // type 3 still gets the known 7/16 picture, 241.
        target.reflector->radius = c.reflectorRadius;
        target.probeRadius = c.r;
        target.extraPlanarOffset = c.p;
        target.lateralOffset = c.q;
        // Station is passed beside the target, not stored in it, so the same target can get
        // another picture depending on the flag.
        EXPECT_EQ(TargetQuickSelects::IconFor(target, c.station), c.icon);
    }
}
