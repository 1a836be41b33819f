// The missing-profile pass: the default profiles the tracker supports and
// the store lacks, each made on its own, with the entries they rely on.
#include "framework/log.h"
#include "kestrane/model/mareascan.h"
#include "kestrane/model/medgepoints.h"
#include "kestrane/model/mgenericlinescannerscan.h"
#include "kestrane/model/mgeomtrigger.h"
#include "kestrane/model/mhiddenpt.h"
#include "kestrane/model/mhighpoint.h"
#include "kestrane/model/mlinescan.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/mnovascan.h"
#include "kestrane/model/mpatchscan.h"
#include "kestrane/model/mplaneops.h"
#include "kestrane/model/mringscan.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/mshankpoints.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/model/msteadypt.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/model/mtriggers.h"
#include "plimbar/gfitprofile.h"
#include "vantorel/profiles/defaultprofilesteps.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/profiles/profilenames.h"

#include <stdexcept>

namespace {

using R = DefaultRow;
using P = DefaultPart;
using DefaultParts::EntryPart;
using DefaultParts::New;

// Compares the type names of the entries, not the names they carry, so an entry of the type counts
// whatever it is called. The comparison ignores case and surrounding blanks. An empty list gives
// false.
template <class T> bool HasType(const UlvoObArray<T>& list, const char* typeName) {
    for (int i = 0; i < list.GetSize(); ++i)
        if (SameName(list.GetAt(i)->GetTypeName(), QString::fromUtf8(typeName)))
            return true;
    return false;
}

// Makes each profile of the set the store lacks by name; answers whether
// the last one was made.
bool EnsureProfile(MeasProfileWrapper& store, const DefaultSet& set, const DefaultProfile& row) {
    // The name is the only key. A profile found under it is left as it is, even if its parts
    // differ from the row, while a default that was renamed in the store is made again under its
    // old name.
    if (store.FindProfile(QString::fromUtf8(row.name)) >= 0)
        return false;
    // The EntryPart indexes in the row are resolved against this set, so a row must be passed with
    // the set it was written for.
    return DefaultProfiles::AddProfile(store, set, row);
}

// Takes the rows in order and ignores the result of each, so one that is already present or could
// not be made does not stop the rest.
void EnsureProfiles(MeasProfileWrapper& store, const DefaultSet& set) {
    for (const DefaultProfile& row : set.profiles)
        EnsureProfile(store, set, row);
}

// Takes the row by value and returns the changed copy, so it can wrap a row in a braced list and
// nest with WithImage.
DefaultProfile Hidden(DefaultProfile row) {
    row.hidden = true;
    return row;
}

DefaultProfile WithImage(DefaultProfile row, int image, bool taken) {
    row.image = image;
    row.imageTaken = taken;
    return row;
}

void SurfaceScanStep(MeasProfileWrapper& store) {
    DefaultSet set;
    // EntryPart(n) is a position in these lists: as the first part of a row it counts in
    // set.acquisitions, as the second in set.operations. Here EntryPart(0) stands first and so
    // means "Nova Scan".
    set.acquisitions = {{MakeDefault<MNovaScan>, "Nova Scan"}};
    set.profiles = {
        WithImage({"Nova Scan Cloud", EntryPart(0), New<MSendCloudPts>()}, 1, false),
    };
    EnsureProfiles(store, set);
}

void RegionScanStep(MeasProfileWrapper& store) {
    DefaultSet set;
    // The rows below refer to these entries by position, 0 for the area scan up to 3 for the patch
    // scan. An entry put in between shifts the later ones, and the indexes in the rows must
    // follow.
    set.acquisitions = {
        {MakeDefault<MAreaScan>, "Area Scan"},
        {MakeDefault<MLineScan>, "Line Scan"},
        {MakeDefault<MRingScan>, "Ring Scan"},
        {MakeDefault<MPatchScan>, "Patch Scan"},
    };
    set.profiles = {
        WithImage({"Area Scan Cloud", EntryPart(0), New<MSendCloudPts>()}, 1, false),
        WithImage({"Line Scan Pts", EntryPart(1), New<MSendPoints>()}, 2, false),
        WithImage({"Ring Scan Cloud", EntryPart(2), New<MSendCloudPts>({{R::BufferSize, 30}})}, 3,
                  false),
        WithImage({"Patch Scan Cloud", EntryPart(3), New<MSendCloudPts>()}, 4, false),
    };
    EnsureProfiles(store, set);
}

void MeasureTimeStep(MeasProfileWrapper& store, double stableSeconds) {
    DefaultSet set;
    // The indexes below take these entries to be 0 to 8, which puts the four inserted after them
    // at 9 to 12: EntryPart(9) is "3-Plane Stable Pt" and EntryPart(12) the stable point built
    // from stableSeconds. A change in the number of timed entries would shift them all.
    set.acquisitions = DefaultProfiles::TimedPointEntries();
    set.acquisitions.insert(set.acquisitions.end(),
                            {
                                {MakeDefault<MMeasTimeStablePt>,
                                 "3-Plane Stable Pt",
                                 {{R::MeasureTime, 0.5}, {R::Points, 0}}},
                                {MakeDefault<MMeasTimeTemporallySpacedSinglePts>,
                                 "Time-Spaced Pts",
                                 {{R::MeasureTime, 1.0}, {R::StartTrigger, 0}, {R::Points, 0}}},
                                {MakeDefault<MHiddenPt>, nullptr, {{R::SampleOnController, 1}}},
                                DefaultProfiles::StablePointToVX(stableSeconds),
                            });
    // As second parts these are 0 for the plane projection, 1 for the 3-plane point and 2 for the
    // circle. StandardStep lists the same three classes in another order, so its rows cannot be
    // copied here without changing their indexes.
    set.operations = {
        {MakeDefault<MPlaneProjectionPoints>},
        {MakeDefault<M3PlanePoint>},
        {MakeDefault<MSinglePointCircle>},
    };
    // Kept out of the list below because the result of making this one profile is needed, and
    // EnsureProfiles gives none back.
    const DefaultProfile steady = Hidden({"Steady Pt. To VX", EntryPart(6), New<MSendPoints>()});
    set.profiles = {
        WithImage({"Fast Pt. To VX", EntryPart(0), New<MSendPoints>()}, 1, true),
        {"Standard Pt. To VX", EntryPart(1), New<MSendPoints>()},
        {"Precise Pt. To VX", EntryPart(2), New<MSendPoints>()},
        WithImage(Hidden({"Fast Stable Pts. To VX", EntryPart(3), New<MSendPoints>()}), 2, true),
        Hidden({"Standard Stable Pts. To VX", EntryPart(4), New<MSendPoints>()}),
        Hidden({"Precise Stable Pts. To VX", EntryPart(5), New<MSendPoints>()}),
    };
    EnsureProfiles(store, set);
    // The standard and precise steady points join the catalogue with the
    // steady profile; no profile uses them.
    if (EnsureProfile(store, set, steady)) {
        // Reached only when the steady profile was made in this very call. In a store that already
        // has it, entries 7 and 8 are not appended again, so repeated passes do not pile up
        // copies.
        DefaultProfiles::AppendAcquisition(store, set.acquisitions[7]);
        DefaultProfiles::AppendAcquisition(store, set.acquisitions[8]);
    }
    // Only the profiles are replaced. The acquisitions and operations of the set stay, so the
    // indexes keep their meaning: "Single Pt. Circles" pairs acquisition 3, also used by "Fast
    // Stable Pts. To VX", with operation 2, the circle.
    set.profiles = {
        Hidden({"Patch (Projected Points)", EntryPart(3), EntryPart(0)}),
        Hidden({"Stable 3-Plane Point", EntryPart(9), EntryPart(1)}),
        Hidden({"Temporally Spaced Discrete Pts.", EntryPart(10), New<MSendPoints>()}),
        WithImage(Hidden({"Single Pt. Circles", EntryPart(3), EntryPart(2)}), 3, true),
        Hidden({"Hidden Pt. To VX", EntryPart(11), New<MSendPoints>()}),
        Hidden({"Single Pt. To VX", {P::First}, New<MSendPoints>()}),
        Hidden({"Stable Pt. To VX", EntryPart(12), New<MSendPoints>()}),
    };
    EnsureProfiles(store, set);
}

// The last operation of the type name in the list, if any, else a copy of
// the class default appended to the list.
template <class Shank>
void EnsureShankProfile(MeasProfileWrapper& store, const char* typeName, const char* profileName) {
    // Starts as the class default and is overwritten by each usable match, so it serves both as
    // the fallback and as the source of the profile's operation.
    Shank prototype;
    bool found = false;
    // There is no break: the loop runs to the end so that the last match wins. With matches at 2
    // and 5, the one at 5 is taken, or the one at 2 if assigning the one at 5 throws
    // std::invalid_argument.
    for (int i = 0; i < store.operations.GetSize(); ++i) {
        MOperation& operation = *store.operations[i];
        if (!SameName(operation.GetTypeName(), QString::fromUtf8(typeName)))
            continue;
        // The list holds base class objects picked by type name alone, and the assignment may
        // reject one by throwing std::invalid_argument. That entry is logged and passed over, and
        // the search goes on.
        try {
            prototype = operation;
            found = true;
        } catch (const std::invalid_argument& e) {
            AppLog::Warning(
                QStringLiteral("Operation \"%1\" of type %2 not taken as the shank "
                               "prototype: %3")
                    .arg(operation.name, QString::fromUtf8(typeName), QString::fromUtf8(e.what())));
        }
    }
    // Does not depend on the profile: a store that has the profile but no usable operation of the
    // type still gets one. The list stores pointers, so it is given a new copy and not the local
    // prototype.
    if (!found)
        store.operations.Add(prototype.MakeNewCopy());
    // The part points at the local prototype, so it may be used only until this function returns.
    // EnsureProfile is called before that.
    DefaultPart copy{P::CopyOf};
    copy.entity = &prototype;
    DefaultPart fastPt{P::LastNamed};
    fastPt.name = "Fast Pt";
    // The set passed is empty, so neither part can be an EntryPart: the acquisition is given by
    // the name "Fast Pt" and the operation by pointer.
    EnsureProfile(store, {}, Hidden({profileName, fastPt, copy}));
}

void ShankStep(MeasProfileWrapper& store) {
    EnsureShankProfile<MShankPoints>(store, "MShankPoints", "Discrete Shank Point");
    EnsureShankProfile<MShankPointsBottomSurface>(store, "MShankPointsBottomSurface",
                                                  "Discrete Bottom Shank Point");
    DefaultSet set;
    set.acquisitions = {{MakeDefault<MTouchTrigger>, "Touch Trigger"}};
    set.profiles = {Hidden({"Touch Trigger", EntryPart(0), New<MSendPoints>()})};
    EnsureProfiles(store, set);
}

void CustomTriggerStep(MeasProfileWrapper& store) {
    DefaultSet set;
    set.acquisitions = {{MakeDefault<MExternalTrigger>, "Custom Profile"}};
    set.profiles = {Hidden({"Custom Profile", EntryPart(0), New<MSendPoints>()})};
    EnsureProfiles(store, set);
}

void PointOnlyStep(MeasProfileWrapper& store) {
    DefaultSet set;
    set.acquisitions = {
        {MakeDefault<MMeasTimeTemporallySpacedSinglePts>,
         "emScon Pt for Watch Update",
         {{R::StartTrigger, 0}, {R::Points, 0}, {R::MeasureTime, 0.5}}},
        {MakeDefault<MMeasTimeStablePt>,
         "Stable Pts.",
         {{R::Points, 0}, {R::StableSpace, 0.000254}, {R::StableTime, 0.75}}},
    };
    set.operations = {{MakeDefault<MPlaneShiftPoints>, "Shift Pts Along Vector"}};
    // The EntryPart(0) of "Watch Update" is a first part and means the acquisition "emScon Pt for
    // Watch Update". The one in "Measure Shifted Pts" is a second part and means the operation
    // "Shift Pts Along Vector".
    set.profiles = {
        {"Watch Update", EntryPart(0), New<MSendUpdates>()},
        Hidden({"Measure Shifted Pts", EntryPart(1), EntryPart(0)}),
    };
    EnsureProfiles(store, set);

    // These trackers have no auto-collimation point: its profile goes, and
    // the acquisitions named like its acquisition with it.
    const QString name = QStringLiteral("Auto-Collimation Point");
    // Only the first profile of the name is handled, as both branches return after the removal.
    // That also makes it harmless that the removal shifts the indexes of the profiles behind it.
    for (int i = 0; i < store.profiles.GetSize(); ++i) {
        if (!SameName(store.profiles[i]->name, name))
            continue;
        const MProfile& profile = *store.profiles[i];
        // GetAc() is used only when the profile has more than one part. With fewer it counts as
        // having no acquisition, and the acquisitions are left alone.
        const bool hasAcquisition = profile.GetPartCount() > 1;
        // The name is copied before the removal, because the profile reference must not be used
        // once the profile is out of the store.
        const QString acquisitionName = hasAcquisition ? profile.GetAc()->name : QString();
        store.RemoveMeasureProfile(i);
        if (!hasAcquisition) {
            AppLog::Info(
                QStringLiteral("Profile \"%1\" had no acquisition; removed alone.").arg(name));
            return;
        }
        // Runs backwards since TakeAt closes the gap: going forwards, the entry after a removed
        // one would move into its place and be skipped. TakeAt only takes the entry out of the
        // list, so it is deleted here.
        for (int a = store.acquisitions.GetSize() - 1; a >= 0; --a)
            if (SameName(store.acquisitions[a]->name, acquisitionName))
                delete store.acquisitions.TakeAt(a);
        return;
    }
}

void ProbeHoleStep(MeasProfileWrapper& store) {
    DefaultSet set;
    set.acquisitions = {
        {MakeDefault<MMeasTimeSinglePt>,
         "3-Plane Fast Pt",
         {{R::MeasureTime, 0.5}, {R::Points, 0}}},
        {MakeDefault<MMeasTimeSinglePt>,
         "Probe Hole Fast Pt",
         {{R::MeasureTime, 0.5}, {R::Points, 3}}},
    };
    set.operations = {
        {MakeDefault<M3PlanePoint>},
        {MakeDefault<MMakeCircle>, "Hole", {{R::MakeGeometry, 1}}, true, 3},
    };
    set.fitProfiles = {{"Probe Circle (Hole)", GFitCircle, GFitProfile::OffsetInside}};
    // Both parts have index 1 but in different lists: the acquisition "Probe Hole Fast Pt" and the
    // operation "Hole".
    DefaultProfile hole = WithImage(Hidden({"Probe  Hole", EntryPart(1), EntryPart(1)}), 4, true);
    // A position in set.fitProfiles, here "Probe Circle (Hole)".
    hole.fitProfile = 0;
    set.profiles = {
        Hidden({"6D 3-Plane Point", EntryPart(0), EntryPart(0)}),
        hole,
    };
    EnsureProfiles(store, set);
}

void CommonStep(MeasProfileWrapper& store, bool slowCloudScan) {
    // Looks for the type, so a store whose operation of this type has another name gets no second
    // one. The check is made whether or not the cloud profiles below are missing.
    if (!HasType(store.operations, "Send Cloud Points")) {
        MSendCloudPts cloud;
        store.AddOperation(cloud, false);
    }
    DefaultSet set;
    // Both entries stay in the set for the whole step while the profiles are swapped in batches.
    // EntryPart(0) and EntryPart(1) as first parts therefore mean the same two scans down to the
    // end, and slowCloudScan changes only the sample rate of the first, 10.0 instead of 200.0.
    set.acquisitions = {
        {MakeDefault<MSpatialScan>,
         "Cloud Pts/beam brk",
         {{R::StopTrigger, 1},
          {R::SampleRate, slowCloudScan ? 10.0 : 200.0},
          {R::Increment, 0.00381}}},
        {MakeDefault<MTemporalScan>,
         "AutoProx Scan",
         {{R::PauseAtBeamBreak, 1}, {R::SampleRate, 30.0}}},
    };
    set.operations = {{MakeDefault<MPlaneShiftPoints>, "Shift Pts Along Vector"}};
    set.profiles = {Hidden({"Spatial Cloud Scan", EntryPart(0), New<MSendCloudPts>()})};
    EnsureProfiles(store, set);

    if (!HasType(store.operations, "Auto Proximity")) {
        MAutoProximity autoProximity;
        store.AddOperation(autoProximity, false);
    }
    // Set up as a variable because the autoProximity flag is not among the values given in the
    // braces. The operation above has the same name but lives only in its own block.
    DefaultProfile autoProximity{"Auto-Proximity Scan", EntryPart(1), New<MAutoProximity>()};
    autoProximity.autoProximity = true;
    set.profiles = {autoProximity};
    EnsureProfiles(store, set);

    // Appends a plain class default, without a name or settings of its own, when no acquisition of
    // the type is there. It runs even if the profile that follows already exists, so a deleted
    // acquisition comes back on the next pass.
    const auto ensureAcquisition = [&store](const char* typeName, DefaultMaker make) {
        if (!HasType(store.acquisitions, typeName))
            DefaultProfiles::AppendAcquisition(store, {make});
    };
    ensureAcquisition("Geometry Trigger", MakeDefault<MGeomTrigger>);
    set.profiles = {{"Geometry Triggered Pts.", New<MGeomTrigger>(), New<MSendPoints>()}};
    EnsureProfiles(store, set);
    ensureAcquisition("High Point", MakeDefault<MHighPoint>);
    set.profiles = {{"High Point", New<MHighPoint>(), New<MSendPoints>()}};
    EnsureProfiles(store, set);
    ensureAcquisition("Edge Points", MakeDefault<MEdgePoints>);
    // The second row makes its own spatial scan, without the settings of "Cloud Pts/beam brk", and
    // takes operation 0 of the set, the plane shift.
    set.profiles = {
        {"Edge Line", New<MEdgePoints>(), New<MMakeLine>()},
        {"Scan Shifted Pts", New<MSpatialScan>(), EntryPart(0)},
    };
    EnsureProfiles(store, set);
}

void ProbeStep(MeasProfileWrapper& store) {
    DefaultSet set;
    set.acquisitions = {
        {MakeDefault<MSinglePt>, "Probe Point Acquisition", {{R::SampleOnController, 1}}},
        {MakeDefault<MSpatialScan>,
         "Probe Spatial Scan",
         {{R::SampleRate, 25.0}, {R::StartTrigger, 0}, {R::StopTrigger, 1}, {R::Increment, 0.005}}},
    };
    // Held in a variable so that the iterations can be set before the row is copied into the list.
    DefaultProfile discrete{"Probe Discrete Pts. To VX", EntryPart(0), New<MSendPoints>()};
    discrete.iterations = 10;
    set.profiles = {
        discrete,
        {"I-Scan Cloud Pts. To VX", New<MGenericLineScannerScan>(), New<MSendCloudPts>()},
        {"Probe Spatial Scan Pts. To VX", EntryPart(1), New<MSendPoints>()},
        {"Probe Inspection Pts. To VX", New<MTemporalScan>(), New<MSendPoints>()},
        {"Probe Inspection Updates to VX", New<MTemporalScan>(), New<MSendUpdates>()},
    };
    EnsureProfiles(store, set);
}

void StandardStep(MeasProfileWrapper& store) {
    const auto ensureAcquisition = [&store](const char* typeName, DefaultMaker make) {
        if (!HasType(store.acquisitions, typeName))
            DefaultProfiles::AppendAcquisition(store, {make});
    };
    DefaultSet set;
    // Entries 1 and 2 carry settings and serve "Watch Update Discrete Pts" and "Stable 3-Plane
    // Point". The other temporally spaced and stable point rows use New and so start from the
    // class defaults.
    set.acquisitions = {
        {MakeDefault<MHiddenPt>, nullptr, {{R::SampleOnController, 1}}},
        {MakeDefault<MTemporallySpacedSinglePts>,
         "Avg Pt for Watch Update",
         {{R::StartTrigger, 0}, {R::Points, 0}}},
        {MakeDefault<MStablePt>, nullptr, {{R::Points, 0}}},
    };
    set.operations = {
        {MakeDefault<MSinglePointCircle>},
        {MakeDefault<MPlaneProjectionPoints>},
        {MakeDefault<M3PlanePoint>},
    };
    set.profiles = {{"Hidden Pt. To VX", EntryPart(0), New<MSendPoints>()}};
    EnsureProfiles(store, set);
    // Must come before the batch below, whose entry "Avg Pt for Watch Update" is of the same class
    // and could satisfy the check, leaving the plain default out of the store.
    ensureAcquisition("Temporally Spaced Discrete Pts.", MakeDefault<MTemporallySpacedSinglePts>);
    set.profiles = {
        {"Temporally Spaced Discrete Pts.", New<MTemporallySpacedSinglePts>(), New<MSendPoints>()},
        {"Watch Update Discrete Pts", EntryPart(1), New<MSendUpdates>()},
        {"Single Pt. Circles", New<MStablePt>(), EntryPart(0)},
        Hidden({"Patch (Projected Points)", New<MStablePt>(), EntryPart(1)}),
        {"Stable 3-Plane Point", EntryPart(2), EntryPart(2)},
    };
    EnsureProfiles(store, set);
    ensureAcquisition("Steady Point", MakeDefault<MSteadyPt>);
    set.profiles = {{"Steady Pt To VX", New<MSteadyPt>(), New<MSendPoints>()}};
    EnsureProfiles(store, set);
}

} // namespace

// Runs the steps that the tracker's traits call for, in a fixed order. Where two steps name the
// same profile, the one that runs first decides its parts, since later ones find the name taken.
// Profiles already in the store are kept, so the pass can be repeated; only the point-only step
// also removes something.
void MeasProfileWrapper::AddMissingDefaultProfiles() {
    const TrackerTypeTraits& traits = DefaultProfiles::Traits();
    if (DefaultProfiles::TotalStationDefaults() && DefaultProfiles::HasSurfaceScan())
        SurfaceScanStep(*this);
    if (traits.regionScanDefaults)
        RegionScanStep(*this);
    if (traits.measureTimeDefaults || DefaultProfiles::TotalStationDefaults())
        MeasureTimeStep(*this, traits.stableProfileSeconds);
    if (traits.shankDefaults)
        ShankStep(*this);
    if (traits.customTriggerDefault)
        CustomTriggerStep(*this);
    // Ends the pass: a point-only tracker gets neither the common step nor the probe hole, probe
    // and standard steps. With measureTimeDefaults also set, it has the measure-time profiles from
    // above and then the point-only ones.
    if (traits.pointOnlyDefaults) {
        PointOnlyStep(*this);
        return;
    }
    if (traits.probeHoleDefaults)
        ProbeHoleStep(*this);
    CommonStep(*this, traits.slowCloudScanDefault);
    if (traits.probeDefaults)
        ProbeStep(*this);
    // The exact opposite of the condition for MeasureTimeStep, so the two never both run. They
    // share names such as "Hidden Pt. To VX" and "Single Pt. Circles" with different parts, and
    // need to stay exclusive.
    if (!traits.measureTimeDefaults && !DefaultProfiles::TotalStationDefaults())
        StandardStep(*this);
}
