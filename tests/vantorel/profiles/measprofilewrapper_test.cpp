/*
 * Exercises MeasProfileWrapper, which keeps lists of targets, acquisitions, operations and
 * profiles along with the index of the current profile. Most tests fill the wrapper, call one of
 * its operations, then check both its public state and what the recording app, dialog, instrument
 * and message box script captured. Those recordings pile up within a test, so the code clears them
 * or takes a baseline wherever a later count must cover one step only. Where behaviour depends on
 * the tracker type, the expected value is read from TrackerTraits, so these loops check that the
 * wrapper obeys the table, not that the table is right.
 */
#include "vantorel/profiles/measprofilewrapper.h"

#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/mareascan.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mstablept.h"
#include "profilemaking.h"
#include "recordinglinks.h"

#include <gtest/gtest.h>

namespace {

// A default MTarget already carries a reflector, so the name is written through the pointer
// without creating one.
MTarget MakeTarget(const QString& name, const QString& reflectorName) {
    MTarget target;
    target.name = name;
    target.reflector->name = reflectorName;
    return target;
}

// The body of the constructor links the recorders to app once every member exists. Since members
// are destroyed in reverse order, store goes first, while the recorders and the box script are
// still alive. The wrapper is never handed app directly; the test without this fixture shows what
// it does when no app exists.
class MeasProfileWrapperTest : public ::testing::Test {
protected:
    MeasProfileWrapperTest() {
        app.store = &store;
        app.dialog = &dialog;
        app.instrument = &instrument;
    }

    // The wrapper's AddTarget may rename the target it is given, so it needs a named local here.
    // The final name is not passed back to the test.
    void AddTarget(const QString& name, const QString& reflectorName) {
        MTarget target = MakeTarget(name, reflectorName);
        store.AddTarget(target);
    }
    // Active flags in target order, so one comparison checks both that the right target is on and
    // that the others are off.
    QList<bool> Flags() const {
        QList<bool> flags;
        for (int i = 0; i < store.targets.GetSize(); ++i)
            flags.append(store.targets[i]->active);
        return flags;
    }

    MessageBoxScript boxes;
    RecordingApp app;
    RecordingDlg dialog;
    RecordingInstrument instrument;
    MeasProfileWrapper store;
};

} // namespace

// Equal names are resolved in two ways: the Find methods return the last match, while showing or
// selecting a profile by name takes the first. The two profiles named P hold different acquisition
// types, so the later checks can tell which one was used.
TEST_F(MeasProfileWrapperTest, LookupsTakeTheLastOfEqualNamesAndSelectionTheFirst) {
    MSinglePt first;
    first.name = QStringLiteral("Pt");
    MStablePt second;
    second.name = QStringLiteral("Pt");
    store.AddAcquisition(first);
    store.AddAcquisition(second);
    MSendPoints send;
    store.AddOperation(send, false);
    store.AddOperation(send, false);
    store.AddProfile(MakeProfile(QStringLiteral("P"), first, send));
    store.AddProfile(MakeProfile(QStringLiteral("P"), second, send));
    // Both start hidden, so the checks below can see that only the first P is shown.
    store.profiles[0]->show = false;
    store.profiles[1]->show = false;

    EXPECT_EQ(store.FindAcquisition(QStringLiteral("Pt")), 1);
    EXPECT_EQ(store.FindOperation(QStringLiteral("Send Points to VX")), 1);
    EXPECT_EQ(store.FindProfile(QStringLiteral("P")), 1);
    EXPECT_EQ(store.FindProfile(QStringLiteral("none")), -1);
    EXPECT_TRUE(store.ShowProfileByName(QStringLiteral("P")));
    EXPECT_TRUE(store.profiles[0]->show);
    EXPECT_FALSE(store.profiles[1]->show);

    QString message;
    ASSERT_TRUE(store.SetMeasureProfileByName(QStringLiteral("P"), message));
    EXPECT_EQ(store.currentProfileIndex, 0);
    // Applying resolves the profile's acquisition to an index in the store's own list. Profile 0
    // was made from the first Pt, yet the result is 1, in line with FindAcquisition taking the
    // last equal name.
    store.ApplyCurrentProfile();
    EXPECT_EQ(store.currentAcquisitionIndex, 1);
    EXPECT_FALSE(store.SetMeasureProfileByName(QStringLiteral("Q"), message));
    EXPECT_EQ(message, QStringLiteral("Could not find 'Q' in measurement profiles."));

    MSinglePt discrete;
    // This lookup uses the last P, which holds a stable point, so it fails. Once that profile is
    // renamed to R, the only P left is profile 0 with its single point, and the same call
    // succeeds.
    EXPECT_TRUE(store.GetDiscreteAcquisitionOfProfile(QStringLiteral("P"), discrete) == false);
    store.profiles[1]->name = QStringLiteral("R");
    EXPECT_TRUE(store.GetDiscreteAcquisitionOfProfile(QStringLiteral("P"), discrete));

    ASSERT_TRUE(store.RemoveMeasureProfileByName(QStringLiteral("R")));
    EXPECT_EQ(store.profiles.GetSize(), 1);
    // Acmode 0 shows that the survivor is the single point profile, so the removal took R and not
    // its neighbour.
    EXPECT_EQ(store.profiles[0]->GetAc()->GetAcmode(), 0);
}

// The second argument turns the refusal on. It covers point and update sends but not frame sends,
// which are added at index 0 even with the flag set. A refusal returns -1 and leaves the list as
// it was; success returns the new index.
TEST_F(MeasProfileWrapperTest, AddOperationRefusesSendOperationsOnlyWhenAsked) {
    MSendPoints points;
    MSendUpdates updates;
    MSendFrames frames;
    EXPECT_EQ(store.AddOperation(points, true), -1);
    EXPECT_EQ(store.AddOperation(updates, true), -1);
    EXPECT_EQ(store.operations.GetSize(), 0);
    EXPECT_EQ(store.AddOperation(frames, true), 0);
    EXPECT_EQ(store.AddOperation(points, false), 1);
}

// The list is frames, points, points. An operation may go only while another of its type remains,
// so index 0 is refused from the start, and index 1 is refused once index 2 has gone.
TEST_F(MeasProfileWrapperTest, RemoveOperationKeepsTheLastOfItsType) {
    MSendFrames frames;
    MSendPoints points;
    store.AddOperation(frames, false);
    store.AddOperation(points, false);
    store.AddOperation(points, false);

    EXPECT_FALSE(store.RemoveOperation(0, false));
    // The second argument only decides whether the user is told; the refusal is the same either
    // way.
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_FALSE(store.RemoveOperation(0, true));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(
        boxes.Boxes()[0].text,
        QStringLiteral(
            "Cannot remove Send Frames to VX.\nIt is currently the only Send Frames Operation."));
    // Index 3 is one past the end and is refused without touching the list.
    EXPECT_FALSE(store.RemoveOperation(3, true));
    EXPECT_TRUE(store.RemoveOperation(2, true));
    EXPECT_FALSE(store.RemoveOperation(1, false));
    EXPECT_EQ(store.operations.GetSize(), 2);
}

TEST_F(MeasProfileWrapperTest, RemovingProfilesKeepsTheCurrentIndexOnItsProfile) {
    // current and expected are profile indices, with -1 for no current profile. removed may lie
    // outside the list.
    struct Case {
        int count;
        int current;
        int removed;
        int expected;
    };
    // Removing below the current profile shifts the index down, as in 2 to 1 when 0 goes; removing
    // above it changes nothing. Removing the current profile keeps the index, so the next one
    // slides into place, unless it was the last: then 3 becomes 2, and a list of one ends at -1.
    // An index of 9 in a list of four is refused.
    const Case cases[] = {
        {4, 2, 0, 1},  {4, 2, 3, 2},   {4, 2, 2, 2}, {4, 3, 3, 2},
        {1, 0, 0, -1}, {4, -1, 1, -1}, {4, 1, 9, 1},
    };
    MSinglePt single;
    MSendPoints send;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.current << " " << c.removed);
        // All cases share one store, so profiles left by the previous case must go first or count
        // would no longer match the list.
        store.RemoveAllMeasureProfiles();
        for (int i = 0; i < c.count; ++i)
            store.AddProfile(MakeProfile(QStringLiteral("P%1").arg(i), single, send));
        store.currentProfileIndex = c.current;
        // Cleared after the setup, so that only calls made by the removal are compared. The combo
        // is refilled only when a profile was really removed.
        dialog.calls.clear();
        const bool inside = c.removed < c.count;
        EXPECT_EQ(store.RemoveMeasureProfile(c.removed), inside);
        EXPECT_EQ(store.currentProfileIndex, c.expected);
        EXPECT_EQ(dialog.calls,
                  inside ? QStringList{QStringLiteral("FillProfileCombo")} : QStringList{});
    }
}

// The profile has a target part but no acquisition or operation. Every method that would use those
// parts has to skip it or report failure instead of following a missing pointer.
TEST_F(MeasProfileWrapperTest, AProfileShortOfPartsIsSkippedAndRefused) {
    // As a record may hold it; copying it is refused.
    auto shortProfile = std::make_unique<MProfile>();
    shortProfile->name = QStringLiteral("Short");
    shortProfile->AddPart(std::make_unique<MTarget>());
    // Taking the lines here drops earlier ones, so the count after AddProfile covers that call
    // alone.
    AppLog::TakeRecentLines();
    EXPECT_EQ(store.AddProfile(*shortProfile), -1);
    EXPECT_EQ(AppLog::TakeRecentLines().size(), 1);
    // Adding straight to the list bypasses the check in AddProfile, which has just refused this
    // profile. release() gives up the unique_ptr's ownership, so it will not delete an object the
    // list still points to.
    store.profiles.Add(shortProfile.release());
    store.currentProfileIndex = 0;

    QStringList names;
    QList<int> indices;
    EXPECT_FALSE(
        store.GetProfilesUsingAcquisition(QStringLiteral("Discrete Point"), names, indices));
    EXPECT_FALSE(store.GetProfilesByOperationType(QStringLiteral("Send Points"), names, indices));
    MSinglePt discrete;
    EXPECT_FALSE(store.GetDiscreteAcquisitionOfProfile(QStringLiteral("Short"), discrete));
    AppLog::TakeRecentLines();
    // From here to the end, four calls on the short profile leave four log lines in total. The
    // searches above are kept out of that count by the TakeRecentLines call before this line.
    EXPECT_EQ(store.GetCurrentAcquisition(), nullptr);
    EXPECT_EQ(store.GetCurrentOperation(), nullptr);
    QString message;
    EXPECT_FALSE(store.SetMeasureProfileByName(QStringLiteral("Short"), message));
    store.ApplyCurrentProfile();
    EXPECT_EQ(AppLog::TakeRecentLines().size(), 4);
}

// GetCurrentAcquisition hands the caller its own copy with settings adjusted to the active target
// and tracker. The profile's stored acquisition keeps what the user set.
TEST_F(MeasProfileWrapperTest, CurrentAcquisitionCopiesAreCorrectedForTheTargetAndTracker) {
    MStablePt stable;
    stable.frontBack.SetValue(true);
    stable.measureWhenBeamFound.SetValue(true);
    MSpatialScan spatial;
    spatial.startTrigger.SetValue(1);
    spatial.delayBeforeMeas.SetValue(2.0);
    MSinglePt single;
    single.frontBack.SetValue(true);
    single.sampleOnController.SetValue(true);
    MSendPoints send;
    store.AddProfile(MakeProfile(QStringLiteral("Stable"), stable, send));
    store.AddProfile(MakeProfile(QStringLiteral("Spatial"), spatial, send));
    store.AddProfile(MakeProfile(QStringLiteral("Single"), single, send));

    store.currentProfileIndex = 0;
    std::unique_ptr<MAcquisition> copy(store.GetCurrentAcquisition());
    // The static_cast is unchecked, so currentProfileIndex must already point at a profile holding
    // this acquisition type. The same goes for the MSinglePt casts below.
    EXPECT_FALSE(static_cast<MStablePt*>(copy.get())->frontBack.GetValue());

    AddTarget(QStringLiteral("Probe"), QStringLiteral("B-Probe"));
    store.targets[0]->active = true;
    // A 6D reflector alone leaves the start trigger at 1. Only when isTProbe is also set do the
    // trigger and the delay drop to zero.
    store.targets[0]->reflector->is6D = true;
    store.currentProfileIndex = 1;
    copy = store.GetCurrentAcquisition();
    EXPECT_EQ(copy->startTrigger.GetValue(), 1);
    store.targets[0]->reflector->isTProbe = true;
    copy = store.GetCurrentAcquisition();
    EXPECT_EQ(copy->startTrigger.GetValue(), 0);
    EXPECT_EQ(copy->delayBeforeMeas.GetValue(), 0.0);

    store.currentProfileIndex = 2;
    copy = store.GetCurrentAcquisition();
    EXPECT_FALSE(static_cast<MSinglePt*>(copy.get())->frontBack.GetValue());
    // app.box has not been set yet, and the controller sampling flag passes through unchanged.
    // Once a box is present, below, its capabilities decide the flag.
    EXPECT_TRUE(copy->sampleOnController.GetValue());
    // Read from the profile rather than the copy: frontBack is still true there, so the correction
    // did not leak back.
    EXPECT_TRUE(static_cast<MSinglePt*>(store.profiles[2]->GetAc())->frontBack.GetValue());

    TkrUserBox box;
    app.box = &box;
    copy = store.GetCurrentAcquisition();
    const bool expected =
        box.CanOnlyDoDiscreteMeasurementOnController() || box.HasDiscreteMeasurementOnController();
    EXPECT_EQ(copy->sampleOnController.GetValue() != 0, expected);
}

// With a 6D target active, choosing a continuous profile is refused on the tracker types whose
// traits demand a stationary one. On other types the same selection succeeds and moves the index
// to 1.
TEST_F(MeasProfileWrapperTest, ASixDProbeRefusesContinuousProfilesWhereTheTypeSaysSo) {
    MSinglePt single;
    MSpatialScan spatial;
    MSendPoints send;
    store.AddProfile(MakeProfile(QStringLiteral("Fast Pt. To VX"), single, send));
    store.AddProfile(MakeProfile(QStringLiteral("Spatial Scan To VX"), spatial, send));
    AddTarget(QStringLiteral("Probe"), QStringLiteral("B-Probe"));
    store.targets[0]->active = true;
    store.targets[0]->reflector->is6D = true;
    TkrUserBox box;
    app.box = &box;

    for (int type = 0; type < kTrackerTypeCount; ++type) {
        if (type == kTypeApiDeviceOnlyA || type == kTypeApiDeviceOnlyB)
            continue;
        for (const int mode : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " interaction mode " << mode);
            ASSERT_TRUE(box.SetTrackerType(type));
            // Each round starts again from the single point profile, because an accepted selection
            // in the previous round leaves the index at 1.
            store.currentProfileIndex = 0;
            instrument.reports.clear();
            instrument.interactionMode = mode;
            dialog.calls.clear();
            // The box script is not cleared between rounds, so the boxes of this round are counted
            // as the difference from this baseline.
            const int shown = int(boxes.Boxes().size());
            QString message;
            const bool refuses = TrackerTraits(type).sixDProbeNeedsStationaryProfile;
            EXPECT_EQ(store.SetMeasureProfileByName(QStringLiteral("Spatial Scan To VX"), message),
                      !refuses);
            if (!refuses) {
                EXPECT_EQ(store.currentProfileIndex, 1);
                continue;
            }
            EXPECT_EQ(store.currentProfileIndex, 0);
            ASSERT_EQ(instrument.reports.size(), 1);
            EXPECT_EQ(instrument.reports[0].title, QStringLiteral("Error Setting Measure Profile"));
            EXPECT_EQ(
                instrument.reports[0].lines,
                (QStringList{
                    QStringLiteral("Attempt to set Continuous Measure Mode when BProbe active."),
                    QStringLiteral("The BProbe cannot perform continuous measurements. Cannot "
                                   "set mode to 'Spatial Scan To VX'.")}));
            // The caller's message is the second report line only, not the whole report.
            EXPECT_EQ(message, instrument.reports[0].lines[1]);
            // The combo is put back to the profile still in force, since the user's choice there
            // was not accepted.
            EXPECT_EQ(dialog.calls, QStringList{QStringLiteral("SelectProfileInCombo 0")});
            // In interaction mode 2 no box appears, but the report is still recorded; in mode 0
            // exactly one box is shown.
            EXPECT_EQ(int(boxes.Boxes().size()) - shown, mode == 2 ? 0 : 1);
        }
    }
}

// Selecting and applying an area scan are governed by separate traits, so each is checked on its
// own. A total station with surface scan switches the target in both cases, whatever the traits
// say.
TEST_F(MeasProfileWrapperTest, RegionScansActivateTheSurfaceTargetWhereTheTypeSaysSo) {
    MSinglePt single;
    MAreaScan area;
    MSendPoints send;
    store.AddProfile(MakeProfile(QStringLiteral("Point"), single, send));
    store.AddProfile(MakeProfile(QStringLiteral("Area"), area, send));
    AddTarget(QStringLiteral("SMR"), QStringLiteral("Ball"));
    AddTarget(QStringLiteral("Surface"), QStringLiteral("Surface Reflector"));
    store.targets[1]->reflector->reflectorType = 10;
    TkrUserBox box;
    app.box = &box;

    for (int type = 0; type < kTrackerTypeCount; ++type) {
        if (type == kTypeApiDeviceOnlyA || type == kTypeApiDeviceOnlyB)
            continue;
        SCOPED_TRACE(type);
        ASSERT_TRUE(box.SetTrackerType(type));
        const bool surfaceScanStation = box.IsTotalStation() && box.HasSurfaceScan();
        store.targets[0]->active = true;
        store.targets[1]->active = false;
        QString message;
        ASSERT_TRUE(store.SetMeasureProfileByName(QStringLiteral("Area"), message));
        EXPECT_EQ(store.targets[1]->active,
                  TrackerTraits(type).setsHardwareModeOnProfileSelect || surfaceScanStation);
        // Selecting may already have activated the surface target, so the flags are reset;
        // otherwise the checks after ApplyCurrentProfile could pass without it doing anything.
        store.targets[0]->active = true;
        store.targets[1]->active = false;
        app.calls.clear();
        store.ApplyCurrentProfile();
        const bool applies =
            TrackerTraits(type).setsHardwareModeOnProfileApply || surfaceScanStation;
        EXPECT_EQ(store.targets[1]->active, applies);
        EXPECT_EQ(store.targets[0]->active, !applies);
        const QStringList marked{QStringLiteral("UpdateHomeButton Surface Reflector"),
                                 QStringLiteral("UpdateMeasureButton")};
        // Both button updates are expected, in this order, when the target switches, and no app
        // call at all when it does not.
        EXPECT_EQ(app.calls, applies ? marked : QStringList{});
    }
}

TEST_F(MeasProfileWrapperTest, TargetsAreNamedAfterTheirReflector) {
    struct Case {
        bool sixD;
        int type;
        double radius;
        double planar;
        const char* expected;
    };
    // The 6D flag wins over type and radius and gives the bare name. For type 1, a radius with no
    // planar offset gives SMR, while a zero radius or an offset of 0.01 gives Retro. Types 11, 15
    // and 16 give Scan Target, with or without a radius, and type 9 gives the bare name.
    const Case cases[] = {
        {false, 1, 0.0, 0.0, "Retro: R"},
        {false, 1, 0.01905, 0.0, "SMR: R"},
        {false, 1, 0.01905, 0.01, "Retro: R"},
        {false, 15, 0.01905, 0.0, "Scan Target: R"},
        {false, 11, 0.0, 0.0, "Scan Target: R"},
        {false, 16, 0.0, 0.0, "Scan Target: R"},
        {false, 9, 0.0, 0.0, "R"},
        {true, 1, 0.01905, 0.0, "R"},
    };
    for (const Case& c : cases) {
        Reflector reflector;
        reflector.name = QStringLiteral("R");
        reflector.is6D = c.sixD;
        reflector.reflectorType = c.type;
        reflector.radius = c.radius;
        reflector.planarOffset = c.planar;
        EXPECT_EQ(MeasProfileWrapper::TargetNameForReflector(reflector),
                  QString::fromUtf8(c.expected));
    }
}

// A clash is solved by putting a star in front, and the new name is written back into the caller's
// target. The third add therefore starts from *T, which is taken too, and ends as **T.
TEST_F(MeasProfileWrapperTest, AddedTargetNamesStayUnique) {
    MTarget target = MakeTarget(QStringLiteral("T"), QStringLiteral("R"));
    store.AddTarget(target);
    store.AddTarget(target);
    EXPECT_EQ(target.name, QStringLiteral("*T"));
    store.AddTarget(target);
    EXPECT_EQ(store.targets[2]->name, QStringLiteral("**T"));
    // Index 0 is also the answer when no target is active, so callers must ask HasActiveTarget to
    // tell the two cases apart.
    EXPECT_EQ(store.GetActiveTargetIndex(), 0);
    EXPECT_FALSE(store.HasActiveTarget());
}

TEST_F(MeasProfileWrapperTest, SetActiveTargetRefusalsChangeNoFlag) {
    AddTarget(QStringLiteral("A"), QStringLiteral("RA"));
    AddTarget(QStringLiteral("B"), QStringLiteral("RB"));
    store.targets[0]->active = true;
    store.targets[1]->reflector->isSelectable = false;

    EXPECT_FALSE(store.SetActiveTarget(QStringLiteral("none"), false));
    EXPECT_FALSE(store.SetActiveTarget(QStringLiteral("B"), false));
    EXPECT_EQ(Flags(), (QList<bool>{true, false}));
    // Two refusals but one report: an unknown name fails without a report, and only the
    // unselectable target is explained.
    ASSERT_EQ(instrument.reports.size(), 1);
    EXPECT_EQ(instrument.reports[0].title, QStringLiteral("Error Setting Active Target"));
    EXPECT_EQ(instrument.reports[0].lines,
              (QStringList{QStringLiteral("B is not selectable."),
                           QStringLiteral("It must be set by locking the beam onto it.")}));

    EXPECT_TRUE(store.SetActiveTarget(QStringLiteral("A"), false));
    EXPECT_EQ(instrument.reports.size(), 1);
    // Passing true overrides isSelectable, which is still false for B.
    EXPECT_TRUE(store.SetActiveTarget(QStringLiteral("B"), true));
    EXPECT_EQ(Flags(), (QList<bool>{false, true}));
    EXPECT_EQ(dialog.calls, QStringList{QStringLiteral("ShowTargetQuickSelectState 1")});
}

// Targets and reflectors are paired by reflector name. The two flags choose which side leads: with
// true, false the active target sets the reflector flags, and with false, true the active
// reflector sets the target flags.
TEST_F(MeasProfileWrapperTest, SyncLetsTheTargetOrTheReflectorDecide) {
    AddTarget(QStringLiteral("A"), QStringLiteral("RA"));
    AddTarget(QStringLiteral("B"), QStringLiteral("RB"));
    ReflectorWrapper reflectors;
    for (const char* name : {"RA", "RB"}) {
        Reflector reflector;
        reflector.name = QString::fromUtf8(name);
        reflectors.AddReflector(reflector);
    }
    ASSERT_EQ(reflectors.GetCount(), 2);

    // With nothing active on either side there is nothing to copy, so no attributes are sent.
    store.SyncActiveTargetToReflector(reflectors, true, false);
    EXPECT_EQ(Flags(), (QList<bool>{false, false}));
    EXPECT_EQ(instrument.attributesSent, 0);

    store.targets[1]->active = true;
    reflectors.GetAt(0)->isActive = true;
    store.SyncActiveTargetToReflector(reflectors, true, false);
    EXPECT_FALSE(reflectors.GetAt(0)->isActive);
    EXPECT_TRUE(reflectors.GetAt(1)->isActive);
    EXPECT_EQ(instrument.attributesSent, 1);

    // The reflectors now disagree with the targets, where B is still active, so the result shows
    // which side won. attributesSent keeps counting, hence 2 below.
    reflectors.GetAt(0)->isActive = true;
    reflectors.GetAt(1)->isActive = false;
    store.SyncActiveTargetToReflector(reflectors, false, true);
    EXPECT_EQ(Flags(), (QList<bool>{true, false}));
    EXPECT_EQ(instrument.attributesSent, 2);
}

// The name Active is a request for the current target rather than a target's own name. With an
// empty list, each of the two calls asks the app once, shows one box and returns null.
TEST_F(MeasProfileWrapperTest, TheActiveTargetWithoutTargetsAsksOnceAndAnswersNull) {
    EXPECT_EQ(store.GetTarget(QStringLiteral("Active")), nullptr);
    EXPECT_EQ(store.GetActiveTargetCopy(), nullptr);
    EXPECT_EQ(app.calls, (QStringList{QStringLiteral("EnsureActiveTarget"),
                                      QStringLiteral("EnsureActiveTarget")}));
    ASSERT_EQ(boxes.Boxes().size(), 2);
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("You must set an Active Target..."));

    AddTarget(QStringLiteral("A"), QStringLiteral("RA"));
    AddTarget(QStringLiteral("B"), QStringLiteral("RB"));
    // No target has been made active here, yet the request answers with the first one, matching
    // the fallback to index 0 in GetActiveTargetIndex.
    EXPECT_EQ(store.GetTarget(QStringLiteral("Active")), store.targets[0]);
    EXPECT_EQ(store.GetTarget(QStringLiteral("B")), store.targets[1]);
}

// Uses plain TEST so that no app exists. Work that needs only the store's lists still succeeds, as
// the final removal shows.
TEST(MeasProfileWrapperWithoutProgram, StepsNeedingTheProgramAreSkippedAndLogged) {
    MessageBoxScript boxes;
    MeasProfileWrapper store;
    EXPECT_FALSE(store.SetProfileImageIndexByName(QStringLiteral("none"), 1));
    MSinglePt single;
    MSendPoints send;
    store.AddProfile(MakeProfile(QStringLiteral("P"), single, send));
    AppLog::TakeRecentLines();
    // The profile exists this time, unlike in the first call, so the failure comes from the absent
    // program. Together with the GetTarget call it accounts for the two log lines.
    EXPECT_FALSE(store.SetProfileImageIndexByName(QStringLiteral("P"), 1));
    EXPECT_EQ(store.GetTarget(QStringLiteral("Active")), nullptr);
    EXPECT_EQ(AppLog::TakeRecentLines().size(), 2);
    EXPECT_TRUE(store.RemoveMeasureProfile(0));
}

// The sides disagree on purpose: target B is active, but so is reflector RA, whose target is 6D.
// Types with the trait follow the 6D reflector and switch to A; the others keep B and move the
// reflector flag to RB.
TEST_F(MeasProfileWrapperTest, SyncFollowsASixDofReflectorWhereTheTypeSaysSo) {
    AddTarget(QStringLiteral("A"), QStringLiteral("RA"));
    AddTarget(QStringLiteral("B"), QStringLiteral("RB"));
    store.targets[0]->reflector->is6D = true;
    TkrUserBox box;
    app.box = &box;
    for (int type = 0; type < kTrackerTypeCount; ++type) {
        if (type == kTypeApiDeviceOnlyA || type == kTypeApiDeviceOnlyB)
            continue;
        SCOPED_TRACE(type);
        ASSERT_TRUE(box.SetTrackerType(type));
        // Built anew for each type because the sync rewrites the active flags; the target flags,
        // which live in the shared store, are reset by hand below.
        ReflectorWrapper reflectors;
        for (const char* name : {"RA", "RB"}) {
            Reflector reflector;
            reflector.name = QString::fromUtf8(name);
            reflectors.AddReflector(reflector);
        }
        reflectors.GetAt(0)->isActive = true;
        reflectors.GetAt(0)->probeType = 4;
        store.targets[0]->active = false;
        store.targets[1]->active = true;
        store.SyncActiveTargetToReflector(reflectors, true, true);
        const bool byKind = TrackerTraits(type).syncsTargetBySixDofKind;
        EXPECT_EQ(Flags(), (QList<bool>{byKind, !byKind}));
        EXPECT_EQ(reflectors.GetAt(0)->isActive, byKind);
        EXPECT_EQ(reflectors.GetAt(1)->isActive, !byKind);
    }
}

// The current profile's acquisition decides which geometry is accepted. A single point takes none,
// and an area scan takes regions but not polylines; a mismatch returns false.
TEST_F(MeasProfileWrapperTest, ScanGeometryGoesOnlyToAcquisitionsThatScanIt) {
    MSinglePt single;
    MAreaScan area;
    MSendPoints send;
    store.AddProfile(MakeProfile(QStringLiteral("Point"), single, send));
    store.AddProfile(MakeProfile(QStringLiteral("Area"), area, send));
    ScanRegions regions;
    ScanPolyLines polyLines;
    store.currentProfileIndex = 0;
    EXPECT_FALSE(store.GetCurrentScanRegions(regions));
    EXPECT_FALSE(store.SetCurrentScanRegions(regions));
    EXPECT_FALSE(store.GetCurrentScanPolyLines(polyLines));
    store.currentProfileIndex = 1;
    EXPECT_TRUE(store.SetCurrentScanRegions(regions));
    EXPECT_TRUE(store.GetCurrentScanRegions(regions));
    EXPECT_FALSE(store.SetCurrentScanPolyLines(polyLines));
}

// The two special profile names are overwritten with fixed defaults whatever they held, even
// though this store has no profiles by those names. The names of the ordinary profile and target
// stay as given.
TEST_F(MeasProfileWrapperTest, TranslatingNamesResetsTheTwoProfileNames) {
    MSinglePt single;
    MSendPoints send;
    store.AddProfile(MakeProfile(QStringLiteral("Point"), single, send));
    store.AddAcquisition(single);
    AddTarget(QStringLiteral("SMR"), QStringLiteral("Ball"));
    store.autoProximityProfileName = QStringLiteral("Prox");
    store.trackArmProfileName = QStringLiteral("Arm");
    store.TranslateNames();
    EXPECT_EQ(store.autoProximityProfileName, QStringLiteral("Auto-Proximity Scan"));
    EXPECT_EQ(store.trackArmProfileName, QStringLiteral("Spatial Scan To VX"));
    EXPECT_EQ(store.profiles[0]->name, QStringLiteral("Point"));
    EXPECT_EQ(store.targets[0]->name, QStringLiteral("SMR"));
    EXPECT_EQ(store.acquisitions[0]->name, QStringLiteral("Discrete Point"));
}
