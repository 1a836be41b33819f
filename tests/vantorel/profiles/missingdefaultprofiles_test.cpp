// The missing-profile pass: which steps each tracker gets, what they make,
// that a second pass changes nothing, and the cases the steps leave open.
#include "defaultstestkit.h"
#include "framework/archive.h"
#include "framework/log.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/mshankpoints.h"
#include "support/recordbytes.h"

#include <algorithm>
#include <functional>
#include <map>

namespace {

// The profiles each step makes, in its order.
const std::map<int, QStringList>& StepProfiles() {
    // Steps 2 and 3 share this list, as steps 10 and 11 share the next, so a comparison of names
    // cannot tell the two steps of a pair apart.
    static const QStringList regionScans{"Area Scan Cloud", "Line Scan Pts", "Ring Scan Cloud",
                                         "Patch Scan Cloud"};
    static const QStringList probe{"Probe Discrete Pts. To VX", "I-Scan Cloud Pts. To VX",
                                   "Probe Spatial Scan Pts. To VX", "Probe Inspection Pts. To VX",
                                   "Probe Inspection Updates to VX"};
    // Names are compared exactly and in order. "Probe  Hole" has two spaces, and step 12 writes
    // "Steady Pt To VX" without the full stop that step 4 has, so tidying a string here breaks the
    // match.
    static const std::map<int, QStringList> steps{
        {1, {"Nova Scan Cloud"}},
        {2, regionScans},
        {3, regionScans},
        {4,
         {"Fast Pt. To VX", "Standard Pt. To VX", "Precise Pt. To VX", "Fast Stable Pts. To VX",
          "Standard Stable Pts. To VX", "Precise Stable Pts. To VX", "Steady Pt. To VX",
          "Patch (Projected Points)", "Stable 3-Plane Point", "Temporally Spaced Discrete Pts.",
          "Single Pt. Circles", "Hidden Pt. To VX", "Single Pt. To VX", "Stable Pt. To VX"}},
        {5, {"Discrete Shank Point", "Discrete Bottom Shank Point", "Touch Trigger"}},
        {6, {"Custom Profile"}},
        {7, {"Watch Update", "Measure Shifted Pts"}},
        {8, {"6D 3-Plane Point", "Probe  Hole"}},
        {9,
         {"Spatial Cloud Scan", "Auto-Proximity Scan", "Geometry Triggered Pts.", "High Point",
          "Edge Line", "Scan Shifted Pts"}},
        {10, probe},
        {11, probe},
        {12,
         {"Hidden Pt. To VX", "Temporally Spaced Discrete Pts.", "Watch Update Discrete Pts",
          "Single Pt. Circles", "Patch (Projected Points)", "Stable 3-Plane Point",
          "Steady Pt To VX"}},
    };
    return steps;
}

// One tracker as the pass sees it, with the numbers of the steps it must run. The order of the
// steps matters, because the expected names are joined in that order.
struct PassCase {
    const char* what;
    int type;
    bool totalStation;
    bool surfaceScan;
    std::vector<int> steps;
};

// The table of steps by tracker type; every type it does not name runs 9
// and 12.
std::vector<PassCase> PassCases() {
    std::vector<PassCase> cases{
        {"type 1", kTypeEmScon, false, false, {4, 8, 9}},
        {"type 8", kTypeApiDeviceOnlyA, false, false, {9, 10, 12}},
        {"type 9", kTypeEmSconAT401, false, false, {4, 7}},
        {"type 12", kTypeEmSconAT402, false, false, {4, 7}},
        {"type 13", kTypeApiDeviceOnlyB, false, false, {9, 11, 12}},
        {"type 14", kTypeLmfAT9x0, false, false, {4, 5, 6, 9}},
        {"type 15", kTypeEmSconAT403, false, false, {4, 9}},
        {"type 16", kTypeATSLFacade, false, false, {2, 4, 6, 9}},
        {"type 23", kTypeLmfAT500, false, false, {4, 6, 9}},
        {"type 25", kTypeATSL, false, false, {3, 4, 6, 9}},
        {"a total station with a surface scan", kTypeTotalStation17, true, true, {1, 4, 9}},
        {"a total station without", kTypeTotalStation17, true, false, {4, 9}},
    };
    // Types already in the table are left out of the general rule. The total station type stands
    // there twice, which does no harm, since the list is only searched.
    std::vector<int> named;
    for (const PassCase& c : cases)
        named.push_back(c.type);
    for (int type = 0; type < kTrackerTypeCount; ++type)
        if (std::find(named.begin(), named.end(), type) == named.end())
            cases.push_back({"every other type", type, false, false, {9, 12}});
    return cases;
}

// Comparing the serialised bytes catches a change in anything the store writes out, without naming
// the fields one by one.
QByteArray Record(MeasProfileWrapper& store) {
    return StoreBytes([&store](CArchive& ar) { store.Serialize(ar); });
}

// Adds lookups by name to the base fixture's store, tracker and fit profiles. A test picks the
// tracker, builds the catalogue, runs the pass and then reads the store.
class MissingDefaultProfiles : public DefaultsTest {
protected:
    // Leaves default acquisitions and operations but no profile, so a profile found later comes
    // from the pass or from the test's own preparation.
    void Catalogue() {
        store.RemoveAllProfiles();
        store.BuildDefaultAcquisitions();
        store.BuildDefaultOperations();
    }
    QStringList ProfileNames() const {
        QStringList names;
        for (int i = 0; i < store.profiles.GetSize(); ++i)
            names.append(store.profiles[i]->name);
        return names;
    }
    const MProfile& Profile(const char* name) const {
        const int index = store.FindProfile(QString::fromUtf8(name));
        EXPECT_GE(index, 0) << name;
        // A missing name has been reported by now, and index 0 stands in for -1 so that the test
        // can go on. The store must therefore hold at least one profile.
        return *store.profiles[std::max(index, 0)];
    }
    // Names need not be unique in the acquisition list, so the tests count entries where a lookup
    // would stop at one.
    int CountAcquisitions(const QString& name) const {
        int count = 0;
        for (int i = 0; i < store.acquisitions.GetSize(); ++i)
            count += store.acquisitions[i]->name == name ? 1 : 0;
        return count;
    }
    // A store that holds the type's catalogue and everything the pass adds.
    void Completed(int type) {
        // The type comes first because the pass chooses its steps by it.
        UseTracker(type);
        Catalogue();
        store.AddMissingDefaultProfiles();
    }
};

} // namespace

TEST_F(MissingDefaultProfiles, EachTrackerGetsTheProfilesOfItsStepsAndASecondPassChangesNothing) {
    for (const PassCase& c : PassCases()) {
        SCOPED_TRACE(testing::Message() << c.what << " (" << c.type << ")");
        // Both answers are written for each case, so the total station cases do not leave theirs
        // behind for a later one.
        tracker.totalStation = c.totalStation;
        tracker.surfaceScan = c.surfaceScan;
        UseTracker(c.type);
        Catalogue();
        // Step 8 also makes a fit profile, so the fit profiles are emptied to give each case the
        // same start.
        fitProfiles.ClearProfilesFromMemory();
        store.AddMissingDefaultProfiles();
        QStringList expected;
        // Type 9, for example, runs steps 4 and 7 and must end with 14 + 2 = 16 names. Steps 4 and
        // 12 share names such as "Hidden Pt. To VX", but no case lists both, so no name is
        // expected twice.
        for (const int step : c.steps)
            expected += StepProfiles().at(step);
        EXPECT_EQ(ProfileNames(), expected);
        for (int i = 0; i < store.profiles.GetSize(); ++i) {
            // The parts are a target, an acquisition and an operation. This one is an assertion
            // because the target is read through the profile just below.
            ASSERT_EQ(store.profiles[i]->GetPartCount(), 3)
                << store.profiles[i]->name.toStdString();
            EXPECT_EQ(store.profiles[i]->GetTarg()->name, QStringLiteral("Active"));
            EXPECT_TRUE(store.profiles[i]->activeTarget);
        }
        // The second pass must find by itself that nothing is missing. The fit profiles are
        // counted separately, as they are held in an object of their own.
        const QByteArray first = Record(store);
        const int fits = fitProfiles.GetSize();
        store.AddMissingDefaultProfiles();
        EXPECT_EQ(Record(store), first);
        EXPECT_EQ(fitProfiles.GetSize(), fits);
    }
}

TEST_F(MissingDefaultProfiles, TheCloudScanSamplesAt200HzExceptWhereTheTraitSlowsIt) {
    for (int type = 0; type < kTrackerTypeCount; ++type) {
        // The cloud scan is looked up by name, and Profile() reports a failure when it is missing.
        // In the step table, types 9 and 12 are the ones without step 9, which makes that scan.
        if (TrackerTraits(type).pointOnlyDefaults)
            continue;
        SCOPED_TRACE(type);
        Completed(type);
        EXPECT_DOUBLE_EQ(Profile("Spatial Cloud Scan").GetAc()->sampleRate.GetValue(),
                         TrackerTraits(type).slowCloudScanDefault ? 10.0 : 200.0);
    }
}

// The edge cases of the pass, and the cases its steps leave open: a
// profile whose acquisition cannot be found is not made and the reason
// logged; an auto-collimation point without an acquisition goes alone.
TEST_F(MissingDefaultProfiles, EdgeCases) {
    // One edge case: prepare runs on the fresh catalogue, then the loop below runs the pass, then
    // check looks at the result. A pass that prepare runs itself is therefore followed by a second
    // one.
    struct Case {
        const char* what;
        int type;
        std::function<void()> prepare;
        std::function<void()> check;
        // Profiles the pass adds; -1: not counted here.
        int added = -1;
        // Asks for the serialised store to be the same before and after the pass, which is
        // stricter than added being 0.
        bool recordUnchanged = false;
    };
    // Stands for a profile the operator made, holding a quick-select image that the defaults may
    // want. It has all three parts because the loop checks the part count of every profile at the
    // end.
    const auto addOwn = [this](int image) {
        MProfile own;
        own.name = QStringLiteral("Operator's");
        own.AddPart(std::make_unique<MTarget>());
        own.AddPart(std::make_unique<MSinglePt>());
        own.AddPart(std::make_unique<MSendPoints>());
        own.SetImageIndex(image);
        store.AddProfile(own);
    };
    // Builds the acquisition list with "Kept" between two entries named "Collimation", so a
    // removal that stops at the first match, or takes a neighbour, shows in the counts. Without an
    // acquisition the profile holds a target alone.
    const auto addCollimation = [this](bool withAcquisition) {
        MMeasTimeAutoCollimationPt collimation;
        collimation.name = QStringLiteral("Collimation");
        store.AddAcquisition(collimation);
        MSinglePt other;
        other.name = QStringLiteral("Kept");
        store.AddAcquisition(other);
        store.AddAcquisition(collimation);
        auto profile = std::make_unique<MProfile>();
        profile->name = QStringLiteral("Auto-Collimation Point");
        profile->AddPart(std::make_unique<MTarget>());
        if (withAcquisition) {
            profile->AddPart(std::unique_ptr<MEntity>(collimation.MakeNewCopy()));
            profile->AddPart(std::make_unique<MSendPoints>());
        }
        // release() hands the profile to the list, which owns it from here on.
        store.profiles.Add(profile.release());
    };
    const auto shanks = [this] {
        int count = 0;
        for (int i = 0; i < store.operations.GetSize(); ++i)
            count += store.operations[i]->GetTypeName() == QStringLiteral("MShankPoints") ? 1 : 0;
        return count;
    };
    // Reads the log lines gathered so far. The cases that use it call TakeRecentLines at the end
    // of prepare, so a message from an earlier pass cannot satisfy the check.
    const auto logged = [](const QString& text) {
        const QString log = AppLog::TakeRecentLines().join('\n');
        EXPECT_TRUE(log.contains(text)) << log.toStdString();
    };
    // Carries a number from prepare to check within one case; both lambdas capture it by
    // reference.
    int count = 0;

    const Case cases[] = {
        {"a store holding every default is left unchanged", kTypeEmScon,
         [this] { store.AddMissingDefaultProfiles(); }, [] {}, 0, true},
        {"quick-select image 1 moves from the operator's profile to \"Fast Pt. To VX\"",
         kTypeEmSconAT403, [&] { addOwn(1); },
         [this] {
             // An image that step 4 takes has one holder: 1 goes to "Fast Pt. To VX", and the
             // operator's profile falls back to 0, which means no image.
             EXPECT_EQ(Profile("Operator's").GetImageIndex(), 0);
             EXPECT_EQ(Profile("Fast Pt. To VX").GetImageIndex(), 1);
             EXPECT_EQ(Profile("Fast Stable Pts. To VX").GetImageIndex(), 2);
             EXPECT_EQ(Profile("Single Pt. Circles").GetImageIndex(), 3);
             EXPECT_TRUE(Profile("Precise Pt. To VX").show);
             EXPECT_FALSE(Profile("Fast Stable Pts. To VX").show);
             EXPECT_FALSE(Profile("Stable Pt. To VX").show);
             const auto* stable =
                 dynamic_cast<const MStablePt*>(Profile("Stable Pt. To VX").GetAc());
             ASSERT_NE(stable, nullptr);
             // Type 15 gets 0.75 here, while type 1 gets 1.0 in a later case; the stable time
             // depends on the tracker.
             EXPECT_DOUBLE_EQ(stable->stableTime.GetValue(), 0.75);
             EXPECT_DOUBLE_EQ(stable->stableSpace.GetValue(), 0.000254);
             EXPECT_EQ(store.autoProximityProfileName, QStringLiteral("Auto-Proximity Scan"));
         }},
        {"steps 1 to 3 set their images without taking them", kTypeATSLFacade, [&] { addOwn(4); },
         [this] {
             // Image 4 ends on two profiles at once, because the scan step writes its own image
             // without clearing the earlier holder.
             EXPECT_EQ(Profile("Operator's").GetImageIndex(), 4);
             EXPECT_EQ(Profile("Patch Scan Cloud").GetImageIndex(), 4);
             // Image 2, set by step 2, is taken by step 4's stable point.
             EXPECT_EQ(Profile("Line Scan Pts").GetImageIndex(), 0);
             EXPECT_EQ(Profile("Fast Stable Pts. To VX").GetImageIndex(), 2);
             EXPECT_EQ(Profile("Ring Scan Cloud").GetOp()->bufferSize.GetValue(), 30);
         }},
        {"\"Single Pt. To VX\" copies the first acquisition, after a timed set \"Fast Pt\"",
         kTypeLmfAT500, [] {},
         [this] {
             EXPECT_EQ(Profile("Single Pt. To VX").GetAc()->name, QStringLiteral("Fast Pt"));
             EXPECT_EQ(CountAcquisitions(QStringLiteral("Standard Steady Pt")), 2);
         }},
        {"a deleted profile is made again alone with a new acquisition", kTypeEmScon,
         [&] {
             store.AddMissingDefaultProfiles();
             // Counted after the first pass and before the deletion, so that check sees only what
             // the second pass adds.
             count = CountAcquisitions(QStringLiteral("Standard Pt"));
             store.RemoveMeasureProfileByName(QStringLiteral("Standard Pt. To VX"));
         },
         [&] {
             // The profile returns at the end of the list and not at its old place. Its
             // acquisition is added anew even though one of that name is still there.
             EXPECT_EQ(store.profiles[store.profiles.GetSize() - 1]->name,
                       QStringLiteral("Standard Pt. To VX"));
             EXPECT_EQ(CountAcquisitions(QStringLiteral("Standard Pt")), count + 1);
         },
         1},
        {"a missing cloud operation is added even with every profile", kTypeTPLink,
         [this] {
             store.AddMissingDefaultProfiles();
             // The loop runs backwards because TakeAt closes the gap, which would make a forward
             // loop skip the next entry. TakeAt also gives up ownership, hence the delete.
             for (int i = store.operations.GetSize() - 1; i >= 0; --i)
                 if (store.operations[i]->GetTypeName() == QStringLiteral("Send Cloud Points"))
                     delete store.operations.TakeAt(i);
         },
         [this] {
             // The profiles are complete and none is added, so the operation must be looked for
             // separately from them.
             EXPECT_EQ(store.operations[store.operations.GetSize() - 1]->GetTypeName(),
                       QStringLiteral("Send Cloud Points"));
         },
         0},
        {"type 14: the store's shank operation is the one the profile copies", kTypeLmfAT9x0,
         [this] {
             // The name and the radius of 0.004 are the test's own, so finding them in the profile
             // proves that this operation was copied and not a default one.
             MShankPoints shank;
             shank.name = QStringLiteral("My Shank");
             shank.overrideShankRad.SetValue(true);
             shank.shankRadius.SetValue(0.004);
             store.AddOperation(shank, false);
         },
         [&] {
             // One in all: the pass has used the operation already there and added no second.
             EXPECT_EQ(shanks(), 1);
             const MOperation* copy = Profile("Discrete Shank Point").GetOp();
             EXPECT_EQ(copy->name, QStringLiteral("My Shank"));
             EXPECT_DOUBLE_EQ(copy->shankRadius.GetValue(), 0.004);
             EXPECT_EQ(Profile("Discrete Shank Point").GetAc()->name, QStringLiteral("Fast Pt"));
             EXPECT_FALSE(Profile("Discrete Shank Point").show);
         }},
        {"type 1: the probed hole and its fit profile come once", kTypeEmScon,
         [this] { store.AddMissingDefaultProfiles(); },
         [this] {
             // The pass has run twice by now, once in prepare and once in the loop, and still
             // there is one fit profile.
             ASSERT_EQ(fitProfiles.GetSize(), 1);
             EXPECT_EQ(fitProfiles.GetAt(0)->GetName(), QStringLiteral("Probe Circle (Hole)"));
             EXPECT_EQ(fitProfiles.GetAt(0)->GetProfileType(), GFitCircle);
             EXPECT_EQ(fitProfiles.GetAt(0)->GetOffsetMode(), GFitProfile::OffsetInside);
             const MProfile& hole = Profile("Probe  Hole");
             EXPECT_EQ(hole.GetImageIndex(), 4);
             EXPECT_FALSE(hole.show);
             // The operation refers to the fit profile by name, so this name must agree with the
             // one checked above.
             ExpectEntry(*hole.GetOp(), {"MMakeCircle",
                                         "Hole",
                                         {{"makeGeometry", 1}},
                                         "Probe Circle (Hole)",
                                         GFitProfile::OffsetInside,
                                         3});
             ExpectEntry(*hole.GetAc(), {"MMeasTimeSinglePt",
                                         "Probe Hole Fast Pt",
                                         {{"measureTime", 0.5}, {"points", 3}}});
             const auto* stable =
                 dynamic_cast<const MStablePt*>(Profile("Stable Pt. To VX").GetAc());
             ASSERT_NE(stable, nullptr);
             EXPECT_DOUBLE_EQ(stable->stableTime.GetValue(), 1.0);
         },
         0},
        {"type 14 without a \"Fast Pt\": no shank profile", kTypeLmfAT9x0,
         [this] {
             store.AddMissingDefaultProfiles();
             store.RemoveMeasureProfileByName(QStringLiteral("Discrete Shank Point"));
             // The profile looks for its acquisition by name, so all entries called "Fast Pt" must
             // go. The loop runs backwards, as TakeAt shifts the later entries down.
             for (int i = store.acquisitions.GetSize() - 1; i >= 0; --i)
                 if (store.acquisitions[i]->name == QStringLiteral("Fast Pt"))
                     delete store.acquisitions.TakeAt(i);
             AppLog::TakeRecentLines();
         },
         [&] {
             EXPECT_LT(store.FindProfile(QStringLiteral("Discrete Shank Point")), 0);
             logged(
                 QStringLiteral("\"Discrete Shank Point\" not made: no acquisition \"Fast Pt\""));
         }},
        {"\"Single Pt. To VX\" on an empty list is not made", kTypeEmScon,
         [this] {
             store.AddMissingDefaultProfiles();
             store.RemoveMeasureProfileByName(QStringLiteral("Single Pt. To VX"));
             // This profile takes the acquisition at place 0 whatever its name, so only an empty
             // list can leave it without one.
             store.RemoveAllAcquisitions();
             AppLog::TakeRecentLines();
         },
         [&] {
             EXPECT_LT(store.FindProfile(QStringLiteral("Single Pt. To VX")), 0);
             logged(QStringLiteral("\"Single Pt. To VX\" not made: acquisition place 0 is "
                                   "outside the list of 0"));
         }},
        {"type 9: the auto-collimation point goes with its acquisitions", kTypeEmSconAT401,
         [&] { addCollimation(true); },
         [this] {
             // Both entries named "Collimation" go with the profile, and the one between them
             // stays.
             EXPECT_LT(store.FindProfile(QStringLiteral("Auto-Collimation Point")), 0);
             EXPECT_EQ(CountAcquisitions(QStringLiteral("Collimation")), 0);
             EXPECT_EQ(CountAcquisitions(QStringLiteral("Kept")), 1);
         }},
        {"type 12: an auto-collimation point without an acquisition goes alone", kTypeEmSconAT402,
         [&] { addCollimation(false); },
         [this] {
             EXPECT_LT(store.FindProfile(QStringLiteral("Auto-Collimation Point")), 0);
             // With no acquisition in the profile, nothing says which entries belong to it, so
             // both stay in the list.
             EXPECT_EQ(CountAcquisitions(QStringLiteral("Collimation")), 2);
             EXPECT_EQ(CountAcquisitions(QStringLiteral("Kept")), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseTracker(c.type);
        Catalogue();
        fitProfiles.ClearProfilesFromMemory();
        c.prepare();
        // Taken after prepare, so added counts the work of the last pass alone. Where prepare has
        // deleted one default, the count is 1.
        const int profiles = store.profiles.GetSize();
        const QByteArray before = Record(store);
        store.AddMissingDefaultProfiles();
        c.check();
        if (c.added >= 0) {
            EXPECT_EQ(store.profiles.GetSize(), profiles + c.added);
        }
        if (c.recordUnchanged) {
            EXPECT_EQ(Record(store), before);
        }
        // This holds for the type 12 case too, since its profile with a single part must have been
        // removed by then.
        for (int i = 0; i < store.profiles.GetSize(); ++i)
            EXPECT_EQ(store.profiles[i]->GetPartCount(), 3)
                << store.profiles[i]->name.toStdString();
    }
}
