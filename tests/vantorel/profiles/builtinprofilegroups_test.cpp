// The store's own profile groups: the toolbar's profiles, the 6D profiles,
// the region-scan purge; and a profile file replacing the store's content.
#include "defaultstestkit.h"
#include "framework/archive.h"
#include "kestrane/model/mareascan.h"
#include "kestrane/model/mlinescan.h"
#include "kestrane/model/msendops.h"
#include "support/recordbytes.h"

#include <QTemporaryDir>

namespace {

// Turns everything the store serializes into bytes, so two equal records show that a call in
// between changed nothing that would be saved.
QByteArray Record(MeasProfileWrapper& store) {
    return StoreBytes([&store](CArchive& ar) { store.Serialize(ar); });
}

// Builds a profile from a new target, the acquisition and the operation, in that order. The
// profile owns copies of the last two, so callers may pass temporaries or local objects, and a
// later change to the store's own entry does not reach the profile through them.
MProfile Made(const QString& name, const MAcquisition& acquisition, const MOperation& operation) {
    MProfile profile;
    profile.name = name;
    profile.AddPart(std::make_unique<MTarget>());
    profile.AddPart(std::unique_ptr<MEntity>(acquisition.MakeNewCopy()));
    profile.AddPart(std::unique_ptr<MEntity>(operation.MakeNewCopy()));
    return profile;
}

// GoogleTest makes a new fixture for each test, so the tests share no store; the cases looped over
// inside one test do share it.
class BuiltInProfileGroups : public DefaultsTest {
protected:
    // Looks a profile up by name; an unknown name gives null. The pointer refers to the store's
    // own entry, so it must not be kept across a call that removes profiles.
    const MProfile* Profile(const char* name) const {
        const int index = store.FindProfile(QString::fromUtf8(name));
        return index < 0 ? nullptr : store.profiles[index];
    }
};

} // namespace

// Branch A (measure-time points) for 1, 9, 12, 14, 15, 16, 23, 25 and every
// total station; branch B for the others.
TEST_F(BuiltInProfileGroups, ToolbarProfilesFollowTheTrackersBranch) {
    // The total station flag is kept apart from the type number because it decides the branch by
    // itself, whatever the number says.
    struct Case {
        const char* what;
        int type;
        bool totalStation;
        bool branchA;
    };
    std::vector<Case> cases;
    const std::vector<int> branchA{kTypeEmScon,   kTypeEmSconAT401, kTypeEmSconAT402,
                                   kTypeLmfAT9x0, kTypeEmSconAT403, kTypeATSLFacade,
                                   kTypeLmfAT500, kTypeATSL};
    // Runs through every type number with the total station flag off; a type missing from the list
    // above expects branch B.
    for (int type = 0; type < kTrackerTypeCount; ++type)
        cases.push_back({"type", type, false,
                         std::find(branchA.begin(), branchA.end(), type) != branchA.end()});
    cases.push_back({"a total station", kTypeTotalStation17, true, true});
    // The same type number expects branch B in the loop above, so this case shows that the flag
    // overrides the number.
    cases.push_back({"a total station's type number 5", kTypeSimulator, true, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " " << c.type);
        tracker.totalStation = c.totalStation;
        UseTracker(c.type);
        // The store is emptied for each case, so that profiles built for the previous type are not
        // found and reused.
        store.RemoveAllProfiles();
        // The seed has the name branch A wants but another class, MSinglePt instead of
        // MMeasTimeSinglePt, so a match by name alone must not count. It takes index 0: the lookup
        // further down has to give a later index in branch A and must not do so in branch B.
        MSinglePt existing;
        existing.name = QStringLiteral("Fast Pt");
        store.AddAcquisition(existing);
        // Marked after the seed is added, so that the seed belongs to the state before the build.
        const StoreMark before = Mark(store, fitProfiles);
        store.EnsureToolbarProfiles();

        const bool onController = TrackerTraits(c.type).probeDefaults;
        const bool noSpatial = TrackerTraits(c.type).pointOnlyDefaults;
        std::vector<MemberIs> single;
        std::vector<MemberIs> stable{{"points", 0}, {"stableSpace", 0.000254}};
        // In branch B the controller setting is expected on both points. Branch A uses only the
        // stable list, so its "Fast Pt" is expected with a measure time alone.
        if (onController) {
            single.push_back({"sampleOnController", 1});
            stable.push_back({"sampleOnController", 1});
        }
        ExpectedSet expected;
        if (c.branchA) {
            // Within branch A only kTypeEmScon without the total station flag waits 1.0;
            // kTypeEmSconAT401, for example, gets 0.75. Branch B uses 1.0 throughout.
            const double seconds = c.type == kTypeEmScon && !c.totalStation ? 1.0 : 0.75;
            stable.push_back({"stableTime", seconds});
            expected.acquisitions = {{"MMeasTimeSinglePt", "Fast Pt", {{"measureTime", 0.5}}},
                                     {"MMeasTimeStablePt", "Stable Pt. To VX", stable}};
            expected.profiles = {
                {"Single Pt. To VX", "MMeasTimeSinglePt", "Fast Pt", "MSendPoints", nullptr},
                {"Stable Pt. To VX", "MMeasTimeStablePt", "Stable Pt. To VX", "MSendPoints",
                 nullptr},
            };
        } else {
            stable.push_back({"stableTime", 1.0});
            expected.acquisitions = {{"MSinglePt", nullptr, single},
                                     {"MStablePt", nullptr, stable}};
            expected.profiles = {
                {"Single Pt. To VX", "MSinglePt", nullptr, "MSendPoints", nullptr},
                {"Stable Pt. To VX", "MStablePt", nullptr, "MSendPoints", nullptr},
            };
        }
        // A tracker with point-only defaults ends with two profiles, the others with three.
        if (!noSpatial) {
            expected.acquisitions.push_back({"MSpatialScan",
                                             "Spatial Pts",
                                             {{"startTrigger", 1},
                                              {"stopTrigger", 1},
                                              {"pauseAtBeamBreak", 1},
                                              {"increment", 0.00635}}});
            expected.profiles.push_back(
                {"Spatial Scan To VX", "MSpatialScan", "Spatial Pts", "MSendPoints", nullptr});
        }
        ExpectSetBuilt(store, fitProfiles, before, expected);
        // Branch A appends its "Fast Pt" beside the one the store held.
        EXPECT_EQ(store.FindAcquisition(QStringLiteral("Fast Pt")) > 0, c.branchA);

        // A second call must find its own entries and add nothing, even in branch A, where two
        // acquisitions are now called "Fast Pt".
        const QByteArray once = Record(store);
        store.EnsureToolbarProfiles();
        EXPECT_EQ(Record(store), once);
    }
}

TEST_F(BuiltInProfileGroups, SixDProfilesComeOnlyWithASixDReflectorAndOnlyWhereMissing) {
    UseTracker(kTypeEmScon);
    store.BuildDefaultOperations();
    // The tracker has no 6D reflector yet, so the call must leave the store's bytes as they were.
    const QByteArray without = Record(store);
    store.Add6DProfiles();
    EXPECT_EQ(Record(store), without);

    tracker.sixDReflector = true;
    UseTracker(kTypeEmScon);
    // The operation carries a name of the operator's choosing. "6D Discrete Measurement" must
    // still pick it up, which shows that it is found by its class and not by a default name.
    MSendFrames frames;
    frames.name = QStringLiteral("Operator's Frames");
    store.AddOperation(frames, false);
    MSinglePt single;
    single.name = QStringLiteral("Single Pt, Single Sample");
    // The 7 serves as a marker: reading it back from "6D Update" proves that the profile took the
    // store's acquisition and not a newly made one.
    single.samplesPerPt.SetValue(7);
    store.AddAcquisition(single);
    MSpatialScan scan;
    // A profile called "6D Scan" already exists, with MSendPoints as its operation. It must be
    // neither replaced nor doubled, so it is absent from the expected set and its operation is
    // checked at the end.
    store.AddProfile(Made(QStringLiteral("6D Scan"), scan, MSendPoints()));
    const StoreMark before = Mark(store, fitProfiles);
    store.Add6DProfiles();

    ExpectedSet expected;
    expected.operations = {{"MSendFrameUpdates"}};
    expected.profiles = {
        {"6D Update", "MSinglePt", "Single Pt, Single Sample", "MSendFrameUpdates", nullptr},
        {"6D Discrete Measurement", "MSinglePt", "Single Pt, Single Sample", "MSendFrames",
         "Operator's Frames"},
        {"6D Stream Updates", "MTemporalScan", nullptr, "MSendFrameUpdates", nullptr},
    };
    ExpectSetBuilt(store, fitProfiles, before, expected);
    EXPECT_EQ(Profile("6D Update")->GetAc()->samplesPerPt.GetValue(), 7);
    EXPECT_EQ(Profile("6D Scan")->GetOp()->GetRuntimeClass()->ClassName(),
              QStringLiteral("MSendPoints"));
}

// Three profiles go in: two area scans with one region each and a line scan given none. "User
// Areas" is deleted, "Area Scan" stays but loses its region, and "Lines" stays as it is.
TEST_F(BuiltInProfileGroups, PurgeKeepsAreaScanWithoutRegionsAndDeletesTheRest) {
    UseTracker(kTypeATSLFacade);
    MAreaScan area;
    area.name = QStringLiteral("Area Catalogue");
    area.scanRegions.AddRegion();
    store.AddAcquisition(area);
    MAreaScan mine;
    mine.name = QStringLiteral("Mine");
    mine.scanRegions.AddRegion();
    store.AddAcquisition(mine);
    MLineScan line;
    store.AddAcquisition(line);
    store.AddProfile(Made(QStringLiteral("Area Scan"), area, MSendCloudPts()));
    store.AddProfile(Made(QStringLiteral("User Areas"), mine, MSendCloudPts()));
    store.AddProfile(Made(QStringLiteral("Lines"), line, MSendPoints()));

    // The result tells whether the purge took place: with 17 it is refused and all three profiles
    // remain, with 14 it goes ahead.
    EXPECT_FALSE(store.PurgeRegionScanProfiles(17));
    EXPECT_EQ(store.profiles.GetSize(), 3);
    EXPECT_TRUE(store.PurgeRegionScanProfiles(14));
    ASSERT_EQ(store.profiles.GetSize(), 2);
    EXPECT_EQ(store.profiles[0]->name, QStringLiteral("Area Scan"));
    // The profile holds its own copy of the acquisition, so its region count and that of the
    // store's entry below have to be checked separately.
    EXPECT_EQ(store.profiles[0]->GetAc()->scanRegions.GetRegionCount(), 0);
    EXPECT_EQ(store.profiles[1]->name, QStringLiteral("Lines"));
    ASSERT_EQ(store.acquisitions.GetSize(), 2);
    EXPECT_EQ(store.acquisitions[0]->name, QStringLiteral("Area Catalogue"));
    EXPECT_EQ(store.acquisitions[0]->scanRegions.GetRegionCount(), 0);
    EXPECT_EQ(store.acquisitions[1]->name, line.name);
}

TEST_F(BuiltInProfileGroups, AReplacingFileRebuildsTheCatalogueThenMergesTheFile) {
    UseTracker(kTypeEmScon);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("replace.msp"));
    {
        // A second store, alive only in this block, writes the file; the store under test sees its
        // content only by reading that file.
        MeasProfileWrapper file;
        MSinglePt single;
        single.name = QStringLiteral("From File");
        file.AddAcquisition(single);
        // This name is also in the rebuilt catalogue, so the merge must not add it again. Of the
        // file's two acquisitions only "From File" is new: 19 + 1 = 20, with the new one at index
        // 19.
        MMeasTimeSinglePt fast;
        fast.name = QStringLiteral("Fast Pt");
        file.AddAcquisition(fast);
        file.AddProfile(Made(QStringLiteral("File Profile"), single, MSendPoints()));
        ASSERT_TRUE(file.SaveProfiles(path));
    }
    // The old acquisition and profile must be gone after the replacement; the exact counts below
    // would be one higher if either survived.
    MSinglePt old;
    old.name = QStringLiteral("Old");
    store.AddAcquisition(old);
    store.AddProfile(Made(QStringLiteral("Old Profile"), old, MSendPoints()));
    // Taken before the replacement, because the targets are the part of the store that has to come
    // through it unchanged.
    const QStringList targets = Mark(store, fitProfiles).targets;

    ASSERT_TRUE(store.ReplaceProfilesFromFile(path));
    // Set E (19 entries) and the full operation list, then the file's
    // acquisition that the catalogue lacks and its profile.
    ASSERT_EQ(store.acquisitions.GetSize(), 20);
    EXPECT_EQ(store.acquisitions[0]->name, QStringLiteral("Fast Pt"));
    EXPECT_EQ(store.acquisitions[19]->name, QStringLiteral("From File"));
    EXPECT_EQ(store.operations.GetSize(), 14);
    ASSERT_EQ(store.profiles.GetSize(), 1);
    EXPECT_EQ(store.profiles[0]->name, QStringLiteral("File Profile"));
    EXPECT_EQ(Mark(store, fitProfiles).targets, targets);

    const QString missing = dir.filePath(QStringLiteral("missing.msp"));
    // A file that cannot be read replaces nothing.
    EXPECT_FALSE(store.ReplaceProfilesFromFile(missing));
    // The counts are those left by the successful replacement, so the failed read must not have
    // emptied the store or begun a rebuild.
    EXPECT_EQ(store.acquisitions.GetSize(), 20);
    ASSERT_EQ(store.profiles.GetSize(), 1);
    EXPECT_EQ(store.profiles[0]->name, QStringLiteral("File Profile"));
}
