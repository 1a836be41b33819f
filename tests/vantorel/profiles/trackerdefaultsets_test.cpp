// The default sets of the tracker models and the total stations beyond
// their tables: what stands in the lists before them, frame operations the
// store already has, a 6D profile it already has, catalogues too short for
// the places the sets read, what each set shows, and what the missing-profile
// pass adds after it at start-up.
#include "expecteddefaultsets.h"
#include "framework/log.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mstablept.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// Each test sets the tracker's answers, picks the type, builds the catalogue and then the default
// set. Expectations are written as places and names in the store's lists, so the order in which a
// set adds its entries is part of what is checked.
class TrackerDefaultSets : public DefaultsTest {
protected:
    // The sets read acquisitions by their place in the list, so this must run before
    // BuildDefaultProfiles. Tests add or rename entries between the two calls.
    void Catalogue() {
        store.RemoveAllProfiles();
        store.BuildDefaultAcquisitions();
        store.BuildDefaultOperations();
    }

    // An operation of the class with its frames-to-send choice changed.
    template <class T> void AddFrameOperation(const char* name, int framesToSend) {
        // The class needs a default constructor and a frames-to-send parameter. A number unlike
        // the class's own lets a test tell a copy of this operation from a fresh one.
        T operation;
        operation.name = QString::fromUtf8(name);
        operation.framesToSend.SetValue(framesToSend);
        store.AddOperation(operation, false);
    }

    // Places count from 1 here: profiles[0] is place 1. The set is sorted, so walking it follows
    // the order of the list.
    std::set<int> Shown() const {
        std::set<int> shown;
        for (int i = 0; i < store.profiles.GetSize(); ++i)
            if (store.profiles[i]->show)
                shown.insert(i + 1);
        return shown;
    }

    const MProfile& Profile(const char* name) const {
        const int index = store.FindProfile(QString::fromUtf8(name));
        EXPECT_GE(index, 0) << name;
        // After a failed lookup the first profile is returned, so the test goes on without an
        // index of -1. There must be one profile in the store.
        return *store.profiles[std::max(index, 0)];
    }
};

} // namespace

TEST_F(TrackerDefaultSets, TheAT401SetReplacesTheAcquisitionListAndTakesTheShortOperationList) {
    UseTracker(kTypeEmSconAT401);
    Catalogue();
    // An extra entry that must be gone afterwards: the acquisitions are compared from place 0,
    // while the operations are compared from their old count onwards.
    MSinglePt operators;
    operators.name = QStringLiteral("Operator's Pt");
    store.AddAcquisition(operators);
    // Marks where the set's own operations begin, because it adds to this list and does not
    // replace it.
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
        // The lookup is by name, so the places of these profiles within the 22 do not matter.
        const MProfile& profile = *store.profiles[store.FindProfile(QString::fromUtf8(name))];
        const auto* acquisition = dynamic_cast<const MMeasTimeStablePt*>(profile.GetAc());
        ASSERT_NE(acquisition, nullptr);
        EXPECT_EQ(acquisition->name, QStringLiteral("Fast Stable Pt"));
        EXPECT_DOUBLE_EQ(acquisition->measureTime.GetValue(), 0.5);
        EXPECT_EQ(acquisition->points.GetValue(), 0);
        // Equal in content but a different object, so editing the list entry later does not change
        // the profile.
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
        // The tracker claims to be a total station, yet both types must build their own sets.
        tracker.totalStation = true;
        UseTracker(c.type);
        Catalogue();
        // Reset after the type and the catalogue are in place, so that only questions asked during
        // the build are counted.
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
    // Two "Send Frames" operations with different settings: the 6D profile must copy the later
    // one, "Frames B" with 2, and not the first match.
    AddFrameOperation<MSendFrames>("Frames A", 1);
    AddFrameOperation<MSendFrameUpdates>("Updates", 2);
    AddFrameOperation<MSendFrames>("Frames B", 2);
    const int operations = store.operations.GetSize();
    // Keeps the state before the build, here used for the number of fit profiles.
    const StoreMark before = Mark(store, fitProfiles);

    store.BuildDefaultProfiles();

    ExpectedSet expected = AT401SetExpected();
    expected.profiles.push_back(
        {"6D Discrete Measurement", "MMeasTimeSinglePt", "Fast Pt", "MSendFrames", "Frames B"});
    // The expected list has no frame operation in it, so one added beside the store's own would be
    // found here.
    ExpectEntries(store.operations, operations, expected.operations, "operations");
    // The 22 of the AT401 set and one 6D profile after them, at index 22.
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
    // The store had no frame operation this time, so the profile carries the class's own setting.
    EXPECT_EQ(store.profiles[22]->GetOp()->framesToSend.GetValue(),
              MSendFrames().framesToSend.GetValue());
    const int operations = store.operations.GetSize();
    store.BuildDefaultProfiles();
    // The second run finds both frame operations and the 6D profile.
    EXPECT_EQ(store.operations.GetSize(), operations + 6);
    // The set's 22 profiles are added again without regard to their names; just the 6D profile is
    // held back, which gives 23 + 22 = 45.
    EXPECT_EQ(store.profiles.GetSize(), 23 + 22);
}

TEST_F(TrackerDefaultSets, TheLmfSetMakesOnlyThe6DProfileTheStoreLacks) {
    tracker.sixDReflector = true;
    UseTracker(kTypeLmfAT9x0);
    Catalogue();
    const MSendFrames defaults;
    // One more than the class's value, so the number found in the profile at the end can only have
    // come from this operation.
    AddFrameOperation<MSendFrames>("Frames", defaults.framesToSend.GetValue() + 1);
    AddFrameOperation<MSendFrameUpdates>("Updates", 0);
    // A profile with a name and no parts is enough, since the set looks for "6D Scan" by name.
    auto scan = std::make_unique<MProfile>();
    scan->name = QStringLiteral("6D Scan");
    store.profiles.Add(scan.release());
    // Taken after the additions above, so the comparison covers what the build itself adds.
    const StoreMark before = Mark(store, fitProfiles);

    store.BuildDefaultProfiles();

    ExpectedSet expected = LmfSetExpected(true);
    // The store's frame operations stand in for b7 and b8.
    expected.operations.resize(expected.operations.size() - 2);
    for (ExpectedProfile& profile : expected.profiles)
        if (QLatin1String(profile.operationClass) == QLatin1String("MSendFrames"))
            profile.operationName = "Frames";
    // The store already holds this name, so the set must leave it out and keep the rest in order.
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
        // Places from 1. The 6D reflector adds six profiles, 33 to 38, and of those the first two
        // are shown.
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
    // Discards what has been logged so far, so that the message found below comes from the build.
    AppLog::TakeRecentLines();

    EXPECT_NO_THROW(store.BuildDefaultProfiles());

    // One profile for each place that exists. The build stops at the missing one and does not skip
    // ahead to later profiles.
    ASSERT_EQ(store.profiles.GetSize(), 5);
    EXPECT_EQ(store.profiles[4]->name, QStringLiteral("Standard Stable Pts. To VX"));
    const QString log = AppLog::TakeRecentLines().join('\n');
    EXPECT_TRUE(log.contains(QStringLiteral("\"Precise Stable Pts. To VX\" not made: acquisition "
                                            "place 5 is outside the list of 5")))
        << log.toStdString();

    // This pass works from the names that are missing, so it can continue where the set stopped.
    // The five already there must not be made again, hence the check for repeated names.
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
    // The renamed entries must turn up in the profiles, because the set goes by place. A lookup of
    // "Fast Pt" by name would miss this one.
    store.acquisitions[0]->name = QStringLiteral("Operator's Pt");
    store.acquisitions[6]->name = QStringLiteral("Operator's Steady Pt");

    store.BuildDefaultProfiles();

    EXPECT_EQ(store.profiles[0]->GetAc()->name, QStringLiteral("Operator's Pt"));
    const int steady = store.FindProfile(QStringLiteral("Steady Pt. To VX"));
    EXPECT_EQ(store.profiles[steady]->GetAc()->name, QStringLiteral("Operator's Steady Pt"));
}

TEST_F(TrackerDefaultSets, TheEmSconSetAddsItsFollowingProfilesOnlyWithA6DReflector) {
    struct Case {
        const char* what;
        bool frameOperations;
        bool scanPresent;
    };
    const Case cases[] = {
        {"both frame operations present", true, false},
        {"no frame operations", false, false},
        {"a \"6D Scan\" present", false, true},
    };
    const MSendFrames defaults;
    // Given to the later of the two "Send Frames" operations, while the first keeps the class's
    // value; picking the wrong one therefore shows in the number.
    const int changed = defaults.framesToSend.GetValue() + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tracker.sixDReflector = true;
        UseTracker(kTypeEmScon);
        Catalogue();
        if (c.frameOperations) {
            AddFrameOperation<MSendFrames>("Frames A", defaults.framesToSend.GetValue());
            AddFrameOperation<MSendFrameUpdates>("Updates", 0);
            AddFrameOperation<MSendFrames>("Frames B", changed);
        }
        // The profile has no parts, so the name alone must be enough to hold back the set's own
        // "6D Scan".
        if (c.scanPresent) {
            auto scan = std::make_unique<MProfile>();
            scan->name = QStringLiteral("6D Scan");
            store.profiles.Add(scan.release());
        }
        const StoreMark before = Mark(store, fitProfiles);

        store.BuildDefaultProfiles();

        // Starts from the full set with a 6D reflector; each condition then takes out or renames
        // just what the store already provides.
        ExpectedSet expected = EmSconSetExpected(true);
        if (c.frameOperations) {
            // The store's frame operations stand in for b7 and b8.
            expected.operations.resize(expected.operations.size() - 2);
            for (ExpectedProfile& profile : expected.profiles)
                if (QLatin1String(profile.operationClass) == QLatin1String("MSendFrames"))
                    profile.operationName = "Frames B";
        }
        if (c.scanPresent)
            std::erase_if(expected.profiles, [](const ExpectedProfile& profile) {
                return QLatin1String(profile.name) == QLatin1String("6D Scan");
            });
        ExpectSetBuilt(store, fitProfiles, before, expected);
        // Every frame-sending profile carries the store's last "Send Frames"
        // setting, or the class's.
        for (int i = before.profiles; i < store.profiles.GetSize(); ++i) {
            const MOperation& operation = *store.profiles[i]->GetOp();
            if (operation.GetRuntimeClass()->ClassName() == QLatin1String("MSendFrames")) {
                EXPECT_EQ(operation.framesToSend.GetValue(),
                          c.frameOperations ? changed : defaults.framesToSend.GetValue())
                    << store.profiles[i]->name.toStdString();
            }
        }
        // Nothing is hidden; image 3 stays on both profiles that take it.
        EXPECT_EQ(int(Shown().size()), store.profiles.GetSize());
        EXPECT_EQ(Profile("Precise Stable Pts. To VX").GetImageIndex(), 3);
        EXPECT_EQ(Profile("Spatial Scan To VX").GetImageIndex(), 3);
    }
}

TEST_F(TrackerDefaultSets, TheATSSetHoldsTheImagesOnItsScansAndHidesThe6DPair) {
    for (const bool sixD : {false, true}) {
        SCOPED_TRACE(sixD);
        tracker.sixDReflector = sixD;
        UseTracker(kTypeATSLFacade);
        Catalogue();
        store.BuildDefaultProfiles();

        // The reflector adds four profiles, 37 + 4 = 41. The shown places below are the same in
        // both rounds, so all four stay hidden.
        ASSERT_EQ(store.profiles.GetSize(), sixD ? 41 : 37);
        EXPECT_EQ(Shown(), (std::set<int>{1, 3, 4, 5, 6, 7, 8, 11, 13, 30, 32}));
        std::map<int, QString> images;
        for (int i = 0; i < store.profiles.GetSize(); ++i)
            if (store.profiles[i]->GetImageIndex() != 0)
                images[store.profiles[i]->GetImageIndex()] = store.profiles[i]->name;
        EXPECT_EQ(images, (std::map<int, QString>{{1, QStringLiteral("Area Scan Cloud")},
                                                  {2, QStringLiteral("Line Scan Pts")},
                                                  {3, QStringLiteral("Ring Scan Cloud")},
                                                  {4, QStringLiteral("Patch Scan Cloud")}}));
        const int classBuffer = MSendCloudPts().bufferSize.GetValue();
        // Pinned to a number so that the ring scan's 30 is known to differ from it; otherwise the
        // comparison below could pass with no setting made.
        EXPECT_EQ(classBuffer, 2000);
        int clouds = 0;
        for (int i = 0; i < store.profiles.GetSize(); ++i) {
            const MOperation& operation = *store.profiles[i]->GetOp();
            if (operation.GetRuntimeClass()->ClassName() != QLatin1String("MSendCloudPts"))
                continue;
            ++clouds;
            const bool ring = store.profiles[i]->name == QStringLiteral("Ring Scan Cloud");
            EXPECT_EQ(operation.bufferSize.GetValue(), ring ? 30 : classBuffer)
                << store.profiles[i]->name.toStdString();
        }
        // Guards the loop above, which would pass without a single check if the class name matched
        // nothing.
        EXPECT_EQ(clouds, 5);
        EXPECT_EQ(Profile("Steady Pt. To VX").GetAc()->name, QStringLiteral("Precise Steady Pt"));
        if (sixD) {
            EXPECT_FALSE(Profile("6D Discrete Measurement").show);
            EXPECT_FALSE(Profile("6D Scan").show);
        }
    }
}

TEST_F(TrackerDefaultSets, TheAT403SetShowsSevenProfilesAndMeasuresGeometryOnPlaceThree) {
    // Both types share one set, so they run through the same expectations.
    for (const int type : {int(kTypeEmSconAT403), int(kTypeLmfAT500)}) {
        SCOPED_TRACE(type);
        UseTracker(type);
        Catalogue();
        store.BuildDefaultProfiles();

        ASSERT_EQ(store.profiles.GetSize(), 33);
        QStringList shown;
        // Shown() counts from 1, so one is taken off to reach the list index.
        for (const int place : Shown())
            shown.append(store.profiles[place - 1]->name);
        EXPECT_EQ(shown, (QStringList{"Fast Pt. To VX", "Standard Pt. To VX", "Precise Pt. To VX",
                                      "Fast Stable Pts. To VX", "Spatial Scan To VX",
                                      "Geometry Triggered Pts.", "Watch Update"}));
        EXPECT_LT(store.FindProfile(QStringLiteral("Spatial Cloud Scan")), 0);
        EXPECT_LT(store.FindProfile(QStringLiteral("Cross Section To VX")), 0);
        for (const char* name :
             {"Stable Pt. Plane", "Single Pt. Circles", "Patch (Projected Points)"}) {
            SCOPED_TRACE(name);
            const auto* acquisition = dynamic_cast<const MMeasTimeStablePt*>(Profile(name).GetAc());
            ASSERT_NE(acquisition, nullptr);
            // Place 3 is read from the list and not written out as values, so the test follows the
            // catalogue if its entry changes.
            const auto* place3 = dynamic_cast<const MMeasTimeStablePt*>(store.acquisitions[3]);
            ASSERT_NE(place3, nullptr);
            EXPECT_EQ(acquisition->name, place3->name);
            EXPECT_DOUBLE_EQ(acquisition->measureTime.GetValue(), place3->measureTime.GetValue());
            // The values match but the objects must not: the profile owns its copy.
            EXPECT_NE(acquisition, place3);
        }
        EXPECT_EQ(Profile("Precise Stable Pts. To VX").GetImageIndex(), 3);
        EXPECT_EQ(Profile("Spatial Scan To VX").GetImageIndex(), 3);
    }
}

TEST_F(TrackerDefaultSets, TheATSLSetLeavesTheFitProfilesAloneAndScansItsPlanesAt200Hz) {
    UseTracker(kTypeATSL);
    Catalogue();
    // The fit profiles are filled beforehand, as an empty list would not show whether the set
    // renames, removes or reorders them. Names are taken before and after and compared in order.
    fitProfiles.MakeDefaultProfiles();
    QStringList fitNames;
    for (int i = 0; i < fitProfiles.GetSize(); ++i)
        fitNames.append(fitProfiles.GetAt(i)->GetName());

    store.BuildDefaultProfiles();

    ASSERT_EQ(store.profiles.GetSize(), 27);
    EXPECT_EQ(Shown(), (std::set<int>{1, 3, 4, 5, 6, 7, 10, 12, 19, 21}));
    // Image 3 stays free in this set, although others give it to one or two profiles.
    for (int i = 0; i < store.profiles.GetSize(); ++i)
        EXPECT_NE(store.profiles[i]->GetImageIndex(), 3) << store.profiles[i]->name.toStdString();
    QStringList fitNamesAfter;
    for (int i = 0; i < fitProfiles.GetSize(); ++i)
        fitNamesAfter.append(fitProfiles.GetAt(i)->GetName());
    EXPECT_EQ(fitNamesAfter, fitNames);
    ExpectEntry(*Profile("3 Planes/Stable Start").GetAc(),
                {"MSpatialScan",
                 "Cloud Pts/beam brk",
                 {{"sampleRate", 200.0}, {"stopTrigger", 1}, {"increment", 0.00381}}});
    EXPECT_EQ(Profile("Steady Pt. To VX").GetAc()->name, QStringLiteral("Precise Steady Pt"));
}

TEST_F(TrackerDefaultSets, TheTotalStationSetBeginsWithTheNovaScansOnlyWhenItScansSurfaces) {
    for (const bool surfaceScan : {false, true}) {
        for (const bool sixD : {false, true}) {
            SCOPED_TRACE(testing::Message() << "surface scan " << surfaceScan << ", 6D " << sixD);
            tracker.totalStation = true;
            tracker.surfaceScan = surfaceScan;
            tracker.sixDReflector = sixD;
            UseTracker(kTypeTotalStation17);
            Catalogue();
            store.BuildDefaultProfiles();

            // Scanning surfaces adds three profiles, 33 + 3 = 36. With a 6D reflector four more
            // follow, so the largest set has 40.
            const int own = surfaceScan ? 36 : 33;
            ASSERT_EQ(store.profiles.GetSize(), own + (sixD ? 4 : 0));
            EXPECT_EQ(store.profiles[0]->name, surfaceScan ? QStringLiteral("Nova Scan Cloud")
                                                           : QStringLiteral("Fast Pt. To VX"));
            bool image4 = false;
            // Gathers whether any profile holds image 4, which in this set comes with the surface
            // scans and is otherwise unused.
            for (int i = 0; i < store.profiles.GetSize(); ++i)
                image4 |= store.profiles[i]->GetImageIndex() == 4;
            EXPECT_EQ(image4, surfaceScan);
            EXPECT_TRUE(Profile("Perimeter Scan").show);
            EXPECT_FALSE(Profile("Steady Pt. To VX").show);
            EXPECT_EQ(Profile("Steady Pt. To VX").GetAc()->name, QStringLiteral("Fast Steady Pt"));
            // The 6D profiles stand after the set's own, so everything from that count on must be
            // hidden. Without the reflector the loop has nothing to visit.
            for (int i = own; i < store.profiles.GetSize(); ++i)
                EXPECT_FALSE(store.profiles[i]->show) << store.profiles[i]->name.toStdString();
        }
    }
}

TEST_F(TrackerDefaultSets, ACatalogueWithoutPlaceSixEndsEachSetAtItsSteadyProfile) {
    struct Case {
        const char* what;
        int type;
        bool totalStation;
        // The number of profiles that stand before the steady one in each set. It is larger for
        // types 16 and 25, where more profiles come ahead of it.
        int made;
    };
    const Case cases[] = {
        {"type 1", kTypeEmScon, false, 6},
        {"type 15", kTypeEmSconAT403, false, 6},
        {"type 16", kTypeATSLFacade, false, 11},
        {"type 25", kTypeATSL, false, 10},
        {"a total station", kTypeTotalStation17, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tracker.totalStation = c.totalStation;
        UseTracker(c.type);
        Catalogue();
        // Cuts from the end, so places 0 to 5 keep their entries and place 6 is the first missing.
        // TakeAt gives up ownership, hence the delete.
        while (store.acquisitions.GetSize() > 6)
            delete store.acquisitions.TakeAt(store.acquisitions.GetSize() - 1);
        AppLog::TakeRecentLines();

        EXPECT_NO_THROW(store.BuildDefaultProfiles());

        ASSERT_EQ(store.profiles.GetSize(), c.made);
        // Stopping early must not leave a profile half built in the list.
        for (int i = 0; i < store.profiles.GetSize(); ++i)
            EXPECT_EQ(store.profiles[i]->GetPartCount(), 3)
                << store.profiles[i]->name.toStdString();
        const QString log = AppLog::TakeRecentLines().join('\n');
        EXPECT_TRUE(log.contains(QStringLiteral("\"Steady Pt. To VX\" not made: acquisition "
                                                "place 6 is outside the list of 6")))
            << log.toStdString();
    }
}

TEST_F(TrackerDefaultSets, TheNewSetsTakeWhateverStandsAtTheCataloguePlaces) {
    for (const int type :
         {int(kTypeEmScon), int(kTypeEmSconAT403), int(kTypeATSLFacade), int(kTypeATSL)}) {
        SCOPED_TRACE(type);
        UseTracker(type);
        Catalogue();
        store.acquisitions[0]->name = QStringLiteral("Operator's Pt");
        store.acquisitions[6]->name = QStringLiteral("Operator's Steady Pt");

        store.BuildDefaultProfiles();

        // Looked up by name, as the profile that reads place 0 need not be the first one in each
        // of these sets.
        EXPECT_EQ(Profile("Fast Pt. To VX").GetAc()->name, QStringLiteral("Operator's Pt"));
        EXPECT_EQ(Profile("Steady Pt. To VX").GetAc()->name,
                  QStringLiteral("Operator's Steady Pt"));
    }
}

TEST_F(TrackerDefaultSets, AtStartUpTheMissingPassAddsThePointProfilesASetLacks) {
    struct Case {
        const char* what;
        int type;
        bool totalStation;
        // The set makes both itself, on its own stable point.
        bool setMakesThem;
        // The stable time expected at the end, whoever made the profile. Type 15 shows the
        // difference: its own set writes 1.0, while the pass alone would give 0.75, so finding 1.0
        // proves that the pass left the set's profile as it was.
        double stableTime;
    };
    const Case cases[] = {
        {"type 1", kTypeEmScon, false, false, 1.0},
        {"type 14", kTypeLmfAT9x0, false, false, 0.75},
        {"type 16", kTypeATSLFacade, false, false, 0.75},
        {"a total station", kTypeTotalStation17, true, false, 0.75},
        {"type 15", kTypeEmSconAT403, false, true, 1.0},
        {"type 23", kTypeLmfAT500, false, true, 1.0},
        {"type 25", kTypeATSL, false, true, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tracker.totalStation = c.totalStation;
        UseTracker(c.type);
        Catalogue();
        store.BuildDefaultProfiles();
        // The border between the two makers: an index below it belongs to the set, one from it
        // upwards to the missing-profile pass.
        const int set = store.profiles.GetSize();
        const bool made = store.FindProfile(QStringLiteral("Single Pt. To VX")) >= 0 &&
                          store.FindProfile(QStringLiteral("Stable Pt. To VX")) >= 0;
        EXPECT_EQ(made, c.setMakesThem);

        store.AddMissingDefaultProfiles();

        const MProfile& single = Profile("Single Pt. To VX");
        const MProfile& stable = Profile("Stable Pt. To VX");
        // Checked again after the pass, because a profile of the set that was removed and made
        // anew would now stand beyond the border.
        EXPECT_EQ(store.FindProfile(QStringLiteral("Single Pt. To VX")) < set, c.setMakesThem);
        EXPECT_EQ(store.FindProfile(QStringLiteral("Stable Pt. To VX")) < set, c.setMakesThem);
        EXPECT_FALSE(single.show);
        EXPECT_FALSE(stable.show);
        // The acquisition comes from place 0 of the list as it is after the build, so the name is
        // read from there and not written out.
        EXPECT_EQ(single.GetAc()->name, store.acquisitions[0]->name);
        ExpectEntry(*stable.GetAc(),
                    {"MMeasTimeStablePt",
                     "Stable Pt. To VX",
                     {{"points", 0}, {"stableSpace", 0.000254}, {"stableTime", c.stableTime}}});
    }
}
