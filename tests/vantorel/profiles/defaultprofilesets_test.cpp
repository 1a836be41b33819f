// The default profile sets: one harness that builds a tracker's set on a
// store holding its catalogue and compares everything appended with the
// set's tables; the dispatch; and the shared steps of a default profile.
#include "expecteddefaultsets.h"
#include "framework/log.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "support/trackertypeset.h"
#include "vantorel/profiles/defaultprofilesteps.h"

namespace {

struct SetCase {
    const char* what;
    int type;
    bool sixD;
    ExpectedSet expected;
    bool totalStation = false;
    bool surfaceScan = false;
};

std::vector<SetCase> SetCases() {
    std::vector<SetCase> cases;
    for (const bool sixD : {false, true}) {
        const auto add = [&](const char* what, int type, ExpectedSet set) {
            if (sixD)
                set = Concat({set, SixDProfilesExpected(TrackerTraits(type).probeDefaults)});
            cases.push_back({what, type, sixD, set});
        };
        add("type 0: the common set", kTypeTPLink, CommonSetExpected(false));
        add("type 8: the probe and common sets", kTypeApiDeviceOnlyA,
            Concat({ProbeSetExpected(), CommonSetExpected(true)}));
        add("type 13: the probe and common sets", kTypeApiDeviceOnlyB,
            Concat({ProbeSetExpected(), CommonSetExpected(true)}));
        cases.push_back({"type 9: its own set", kTypeEmSconAT401, sixD, AT401SetExpected()});
        cases.push_back({"type 12: the type-9 set and its 6D profile", kTypeEmSconAT402, sixD,
                         AT402SetExpected(sixD)});
        cases.push_back({"type 14: its own set", kTypeLmfAT9x0, sixD, LmfSetExpected(sixD)});
        cases.push_back({"type 1: its own set", kTypeEmScon, sixD, EmSconSetExpected(sixD)});
        cases.push_back(
            {"type 15: the set of 15 and 23", kTypeEmSconAT403, sixD, AT403SetExpected()});
        cases.push_back({"type 23: the set of 15 and 23", kTypeLmfAT500, sixD, AT403SetExpected()});
        cases.push_back({"type 16: its own set", kTypeATSLFacade, sixD, ATSSetExpected(sixD)});
        cases.push_back({"type 25: its own set", kTypeATSL, sixD, ATSLSetExpected()});
        for (const bool surfaceScan : {false, true})
            cases.push_back({surfaceScan ? "a total station with surface scan"
                                         : "a total station without surface scan",
                             kTypeTotalStation17, sixD, TotalStationSetExpected(surfaceScan, sixD),
                             true, surfaceScan});
    }
    return cases;
}

class DefaultProfileSets : public DefaultsTest {
protected:
    // The store as start-up leaves it before the default profiles: the
    // catalogue of the type.
    void Catalogue() {
        store.RemoveAllProfiles();
        store.BuildDefaultAcquisitions();
        store.BuildDefaultOperations();
    }
};

} // namespace

TEST_F(DefaultProfileSets, EachSetAppendsWhatItsTablesGive) {
    for (const SetCase& c : SetCases()) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(c.sixD ? "with a 6D reflector" : "without a 6D reflector");
        tracker.sixDReflector = c.sixD;
        tracker.totalStation = c.totalStation;
        tracker.surfaceScan = c.surfaceScan;
        UseTracker(c.type);
        Catalogue();
        fitProfiles.ClearProfilesFromMemory();
        fitProfiles.MakeDefaultProfiles();
        const StoreMark before = Mark(store, fitProfiles);
        store.autoProximityProfileName = QStringLiteral("Other");
        store.BuildDefaultProfiles();
        ExpectSetBuilt(store, fitProfiles, before, c.expected);
        // Only a set with an auto-proximity profile names it.
        bool autoProximity = false;
        for (const ExpectedProfile& profile : c.expected.profiles)
            autoProximity |= QLatin1String(profile.name) == QLatin1String("Auto-Proximity Scan");
        EXPECT_EQ(store.autoProximityProfileName,
                  autoProximity ? QStringLiteral("Auto-Proximity Scan") : QStringLiteral("Other"));
    }
}

TEST_F(DefaultProfileSets, EveryTypeWithoutASetOfItsOwnGetsTheCommonSet) {
    for (const int type :
         TypesWhere(&TrackerTypeTraits::defaultProfiles, DefaultProfileSet::Common)) {
        SCOPED_TRACE(type);
        UseTracker(type);
        Catalogue();
        const StoreMark before = Mark(store, fitProfiles);
        store.BuildDefaultProfiles();
        const bool probe = TrackerTraits(type).probeDefaults;
        ExpectSetBuilt(store, fitProfiles, before,
                       probe ? Concat({ProbeSetExpected(), CommonSetExpected(true)})
                             : CommonSetExpected(false));
    }
}

TEST_F(DefaultProfileSets,
       TheDispatchGivesEachTypeItsSetAskingForATotalStationAfterTypes9And1And14) {
    struct Case {
        int type;
        bool totalStation;
        const char* first;
        const char* last;
        int profiles;
        int totalStationAsked;
    };
    const char* fastPt = "Fast Pt. To VX";
    const char* probe = "Probe Discrete Pts. To VX";
    // The total stations here scan surfaces, so their set begins apart from
    // the point sets of the same length.
    const Case cases[] = {
        {kTypeTPLink, false, "Watch Update", "Steady Pt To VX", 30, 1},
        {kTypeEmScon, false, fastPt, "Scan Shifted Pts", 32, 0},
        {kTypeEmScon, true, fastPt, "Scan Shifted Pts", 32, 0},
        {kTypeApiDeviceOnlyA, false, probe, "Steady Pt To VX", 35, 1},
        {kTypeEmSconAT401, true, fastPt, "Stable Pt. To VX", 22, 0},
        {kTypeEmSconAT402, false, fastPt, "Stable Pt. To VX", 22, 1},
        {kTypeApiDeviceOnlyB, false, probe, "Steady Pt To VX", 35, 1},
        {kTypeLmfAT9x0, true, fastPt, "Scan Shifted Pts", 32, 0},
        {kTypeEmSconAT403, false, fastPt, "Stable Pt. To VX", 33, 1},
        {kTypeATSLFacade, false, "Area Scan Cloud", "Scan Shifted Pts", 37, 1},
        {kTypeLmfAT500, false, fastPt, "Stable Pt. To VX", 33, 1},
        {kTypeATSL, false, "Area Scan Cloud", "Stable Pt. To VX", 27, 1},
        {kTypeEmSconAT402, true, "Nova Scan Cloud", "Scan Shifted Pts", 36, 1},
        {kTypeEmSconAT403, true, "Nova Scan Cloud", "Scan Shifted Pts", 36, 1},
        {kTypeATSLFacade, true, "Nova Scan Cloud", "Scan Shifted Pts", 36, 1},
        {kTypeLmfAT500, true, "Nova Scan Cloud", "Scan Shifted Pts", 36, 1},
        {kTypeATSL, true, "Nova Scan Cloud", "Scan Shifted Pts", 36, 1},
        {kTypeTotalStation17, true, "Nova Scan Cloud", "Scan Shifted Pts", 36, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "type " << c.type << (c.totalStation ? ", total station" : ""));
        tracker.totalStation = c.totalStation;
        tracker.surfaceScan = c.totalStation;
        UseTracker(c.type);
        Catalogue();
        tracker.totalStationAsked = 0;
        store.BuildDefaultProfiles();
        EXPECT_EQ(tracker.totalStationAsked, c.totalStationAsked);
        // The set's first and last profiles and its length name the set.
        ASSERT_EQ(store.profiles.GetSize(), c.profiles);
        EXPECT_EQ(store.profiles[0]->name, QString::fromUtf8(c.first));
        EXPECT_EQ(store.profiles[c.profiles - 1]->name, QString::fromUtf8(c.last));
    }
}

TEST_F(DefaultProfileSets, ASecondBuildAppendsASecondSetAndTheCopiesStandApart) {
    UseTracker(kTypeTPLink);
    Catalogue();
    store.BuildDefaultProfiles();
    store.BuildDefaultProfiles();
    ASSERT_EQ(store.profiles.GetSize(), 60);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(store.profiles[i]->name, store.profiles[i + 30]->name);
    EXPECT_EQ(fitProfiles.GetSize(), 4);

    const int single = store.FindProfile(QStringLiteral("Single Pt. To VX"));
    const int a1 = store.acquisitions.GetSize() - 10;
    store.acquisitions[a1]->name = QStringLiteral("Renamed");
    store.acquisitions[a1]->samplesPerPt.SetValue(77);
    EXPECT_EQ(store.profiles[single]->GetAc()->name, MSinglePt().name);
    EXPECT_NE(store.profiles[single]->GetAc()->samplesPerPt.GetValue(), 77);
}

TEST_F(DefaultProfileSets, APlaceBeyondTheListEndsTheSetAndLeavesNoProfileWithoutItsParts) {
    UseTracker(kTypeTPLink);
    Catalogue();
    const int acquisitions = store.acquisitions.GetSize();
    DefaultSet set;
    set.acquisitions = {{MakeDefault<MSinglePt>, "Made Before"}};
    set.profiles = {
        {"First", DefaultParts::EntryPart(0), DefaultParts::New<MSendPoints>()},
        {"Beyond",
         {DefaultPart::Place, nullptr, acquisitions + 1},
         DefaultParts::New<MSendPoints>()},
        {"Never", DefaultParts::New<MSinglePt>(), DefaultParts::New<MSendPoints>()},
    };
    AppLog::TakeRecentLines();
    bool complete = true;
    EXPECT_NO_THROW(complete = DefaultProfiles::BuildSet(store, set));
    EXPECT_FALSE(complete);
    ASSERT_EQ(store.profiles.GetSize(), 1);
    EXPECT_EQ(store.profiles[0]->name, QStringLiteral("First"));
    EXPECT_EQ(store.profiles[0]->GetPartCount(), 3);
    const QString log = AppLog::TakeRecentLines().join('\n');
    EXPECT_TRUE(log.contains(QStringLiteral("\"Beyond\" not made: acquisition place %1 is outside "
                                            "the list of %2")
                                 .arg(acquisitions + 1)
                                 .arg(acquisitions + 1)))
        << log.toStdString();

    // The last entry of an empty list is no place either.
    store.RemoveAllAcquisitions();
    const DefaultProfile last{"Last",
                              {DefaultPart::NewThenLast, MakeDefault<MSinglePt>},
                              DefaultParts::New<MSendPoints>()};
    EXPECT_FALSE(DefaultProfiles::AddProfile(store, {}, last));
    EXPECT_EQ(store.profiles.GetSize(), 1);
}
