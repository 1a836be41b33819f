// The default sets of the AT401, AT402 and LMF AT9x0 trackers beyond their
// tables: what stands in the lists before them, frame operations the store
// already has, a 6D profile it already has, and a catalogue too short for
// the places the LMF set reads.
#include "expecteddefaultsets.h"
#include "framework/log.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mstablept.h"

#include <set>

namespace {

class TrackerDefaultSets : public DefaultsTest {
protected:
    void Catalogue() {
        store.RemoveAllProfiles();
        store.BuildDefaultAcquisitions();
        store.BuildDefaultOperations();
    }

    // An operation of the class with its frames-to-send choice changed.
    template <class T> void AddFrameOperation(const char* name, int framesToSend) {
        T operation;
        operation.name = QString::fromUtf8(name);
        operation.framesToSend.SetValue(framesToSend);
        store.AddOperation(operation, false);
    }
};

} // namespace

TEST_F(TrackerDefaultSets, TheAT401SetReplacesTheAcquisitionListAndTakesTheShortOperationList) {
    UseTracker(kTypeEmSconAT401);
    Catalogue();
    MSinglePt operators;
    operators.name = QStringLiteral("Operator's Pt");
    store.AddAcquisition(operators);
    const int operations = store.operations.GetSize();
    // The short list: no poll, no auto-proximity operation.
    for (int i = 0; i < operations; ++i) {
        EXPECT_NE(store.operations[i]->GetRuntimeClass()->ClassName(), QLatin1String("MPoll"));
        EXPECT_NE(store.operations[i]->GetRuntimeClass()->ClassName(),
                  QLatin1String("MAutoProximity"));
    }

    store.BuildDefaultProfiles();

    const ExpectedSet expected = AT401SetExpected();
    ExpectEntries(store.acquisitions, 0, expected.acquisitions, "acquisitions");
    ExpectEntries(store.operations, operations, expected.operations, "operations");
    ASSERT_EQ(store.profiles.GetSize(), 22);
    // The geometry profiles measure with a copy of "Fast Stable Pt".
    for (const char* name :
         {"Plane", "Tooling Ball", "Scan Sphere (Surface)", "Scan Sphere (SMR Center)",
          "Circle (Pin)", "Circle (Hole)", "Cylinder", "Line", "Patch (Projected Points)",
          "Measure Shifted Pts"}) {
        SCOPED_TRACE(name);
        const MProfile& profile = *store.profiles[store.FindProfile(QString::fromUtf8(name))];
        const auto* acquisition = dynamic_cast<const MMeasTimeStablePt*>(profile.GetAc());
        ASSERT_NE(acquisition, nullptr);
        EXPECT_EQ(acquisition->name, QStringLiteral("Fast Stable Pt"));
        EXPECT_DOUBLE_EQ(acquisition->measureTime.GetValue(), 0.5);
        EXPECT_EQ(acquisition->points.GetValue(), 0);
        EXPECT_NE(acquisition, store.acquisitions[3]);
    }
    // The plane of "Inside Circle" keeps its own count where the other sets
    // write 20.
    EXPECT_NE(store.operations[operations + 3]->projectionPlane.pointsNeeded, 20);
}

TEST_F(TrackerDefaultSets, TheirOwnSetsComeBeforeTheTotalStationTest) {
    struct Case {
        int type;
        int profiles;
    };
    for (const Case c : {Case{kTypeEmSconAT401, 22}, Case{kTypeLmfAT9x0, 32}}) {
        SCOPED_TRACE(c.type);
        tracker.totalStation = true;
        UseTracker(c.type);
        Catalogue();
        tracker.totalStationAsked = 0;
        store.BuildDefaultProfiles();
        EXPECT_EQ(tracker.totalStationAsked, 0);
        EXPECT_EQ(store.profiles.GetSize(), c.profiles);
    }
}

TEST_F(TrackerDefaultSets, TheAT402TakesTheStoresLastFrameOperationsAndAddsNone) {
    tracker.sixDReflector = true;
    UseTracker(kTypeEmSconAT402);
    Catalogue();
    AddFrameOperation<MSendFrames>("Frames A", 1);
    AddFrameOperation<MSendFrameUpdates>("Updates", 2);
    AddFrameOperation<MSendFrames>("Frames B", 2);
    const int operations = store.operations.GetSize();
    const StoreMark before = Mark(store, fitProfiles);

    store.BuildDefaultProfiles();

    ExpectedSet expected = AT401SetExpected();
    expected.profiles.push_back(
        {"6D Discrete Measurement", "MMeasTimeSinglePt", "Fast Pt", "MSendFrames", "Frames B"});
    ExpectEntries(store.operations, operations, expected.operations, "operations");
    ASSERT_EQ(store.profiles.GetSize(), 23);
    ExpectProfile(*store.profiles[22], expected.profiles[22]);
    EXPECT_EQ(store.profiles[22]->GetOp()->framesToSend.GetValue(), 2);
    EXPECT_EQ(fitProfiles.GetSize() - before.fitProfiles, 2);
}

TEST_F(TrackerDefaultSets, TheAT402MakesNoSecondDiscrete6DProfile) {
    tracker.sixDReflector = true;
    UseTracker(kTypeEmSconAT402);
    Catalogue();
    store.BuildDefaultProfiles();
    ASSERT_EQ(store.profiles.GetSize(), 23);
    EXPECT_EQ(store.profiles[22]->GetOp()->framesToSend.GetValue(),
              MSendFrames().framesToSend.GetValue());
    const int operations = store.operations.GetSize();
    store.BuildDefaultProfiles();
    // The second run finds both frame operations and the 6D profile.
    EXPECT_EQ(store.operations.GetSize(), operations + 6);
    EXPECT_EQ(store.profiles.GetSize(), 23 + 22);
}

TEST_F(TrackerDefaultSets, TheLmfSetMakesOnlyThe6DProfileTheStoreLacks) {
    tracker.sixDReflector = true;
    UseTracker(kTypeLmfAT9x0);
    Catalogue();
    const MSendFrames defaults;
    AddFrameOperation<MSendFrames>("Frames", defaults.framesToSend.GetValue() + 1);
    AddFrameOperation<MSendFrameUpdates>("Updates", 0);
    auto scan = std::make_unique<MProfile>();
    scan->name = QStringLiteral("6D Scan");
    store.profiles.Add(scan.release());
    const StoreMark before = Mark(store, fitProfiles);

    store.BuildDefaultProfiles();

    ExpectedSet expected = LmfSetExpected(true);
    // The store's frame operations stand in for b7 and b8.
    expected.operations.resize(expected.operations.size() - 2);
    for (ExpectedProfile& profile : expected.profiles)
        if (QLatin1String(profile.operationClass) == QLatin1String("MSendFrames"))
            profile.operationName = "Frames";
    std::erase_if(expected.profiles, [](const ExpectedProfile& profile) {
        return QLatin1String(profile.name) == QLatin1String("6D Scan");
    });
    ExpectSetBuilt(store, fitProfiles, before, expected);
    const int discrete = store.FindProfile(QStringLiteral("6D Discrete Measurement"));
    EXPECT_EQ(store.profiles[discrete]->GetOp()->framesToSend.GetValue(),
              defaults.framesToSend.GetValue() + 1);
}

TEST_F(TrackerDefaultSets, TheLmfSetShowsItsMainProfilesOnly) {
    for (const bool sixD : {false, true}) {
        SCOPED_TRACE(sixD);
        tracker.sixDReflector = sixD;
        UseTracker(kTypeLmfAT9x0);
        Catalogue();
        store.BuildDefaultProfiles();
        std::set<int> shown;
        for (int i = 0; i < store.profiles.GetSize(); ++i)
            if (store.profiles[i]->show)
                shown.insert(i + 1);
        std::set<int> expected{1, 2, 3, 4, 7, 8, 25, 27};
        if (sixD)
            expected.insert({33, 34});
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(store.profiles.GetSize(), sixD ? 38 : 32);
    }
}

TEST_F(TrackerDefaultSets, AShortCatalogueEndsTheLmfSetAndTheMissingPassCompletesIt) {
    UseTracker(kTypeLmfAT9x0);
    Catalogue();
    // Only the catalogue's first five places.
    store.RemoveAllAcquisitions();
    for (const char* name : {"Fast Pt", "Standard Pt", "Precise Pt"}) {
        MMeasTimeSinglePt point;
        point.name = QString::fromUtf8(name);
        store.AddAcquisition(point);
    }
    for (const char* name : {"Fast Stable Pt", "Standard Stable Pt"}) {
        MMeasTimeStablePt point;
        point.name = QString::fromUtf8(name);
        store.AddAcquisition(point);
    }
    AppLog::TakeRecentLines();

    EXPECT_NO_THROW(store.BuildDefaultProfiles());

    ASSERT_EQ(store.profiles.GetSize(), 5);
    EXPECT_EQ(store.profiles[4]->name, QStringLiteral("Standard Stable Pts. To VX"));
    const QString log = AppLog::TakeRecentLines().join('\n');
    EXPECT_TRUE(log.contains(QStringLiteral("\"Precise Stable Pts. To VX\" not made: acquisition "
                                            "place 5 is outside the list of 5")))
        << log.toStdString();

    store.AddMissingDefaultProfiles();
    QStringList names;
    for (int i = 0; i < store.profiles.GetSize(); ++i) {
        EXPECT_EQ(store.profiles[i]->GetPartCount(), 3) << store.profiles[i]->name.toStdString();
        EXPECT_FALSE(names.contains(store.profiles[i]->name))
            << store.profiles[i]->name.toStdString();
        names.append(store.profiles[i]->name);
    }
    for (const char* name :
         {"Precise Stable Pts. To VX", "Stable Pt. To VX", "Custom Profile", "Touch Trigger"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
}

TEST_F(TrackerDefaultSets, TheLmfSetTakesWhateverStandsAtTheCataloguePlaces) {
    UseTracker(kTypeLmfAT9x0);
    Catalogue();
    store.acquisitions[0]->name = QStringLiteral("Operator's Pt");
    store.acquisitions[6]->name = QStringLiteral("Operator's Steady Pt");

    store.BuildDefaultProfiles();

    EXPECT_EQ(store.profiles[0]->GetAc()->name, QStringLiteral("Operator's Pt"));
    const int steady = store.FindProfile(QStringLiteral("Steady Pt. To VX"));
    EXPECT_EQ(store.profiles[steady]->GetAc()->name, QStringLiteral("Operator's Steady Pt"));
}
