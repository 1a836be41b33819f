// The default profile set of the LMF AT9x0 trackers: the catalogue's timed
// points by their place, scans and geometry of their own, most of them
// hidden, and the 6D additions when the tracker knows a 6D reflector. The
// ATS and total-station sets are built on its entries and profiles.
#include "kestrane/model/mautogeom.h"
#include "kestrane/model/medgepoints.h"
#include "kestrane/model/mgeomtrigger.h"
#include "kestrane/model/mhiddenpt.h"
#include "kestrane/model/mhighpoint.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/mplaneops.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/model/mtriggers.h"
#include "vantorel/profiles/defaultprofilesteps.h"
#include "vantorel/profiles/measprofilewrapper.h"

namespace {

using namespace DefaultSetWriting;

DefaultSet LmfSet() {
    DefaultSet set = LmfEntries();
    set.profiles = DefaultProfiles::TimedPointProfiles({0, true, false});
    set.profiles.push_back({"Spatial Scan To VX", EntryPart(0), New<MSendPoints>(), 3});
    const std::vector<DefaultProfile> rest = LmfScanAndGeometryProfiles();
    set.profiles.insert(set.profiles.end(), rest.begin(), rest.end());
    return set;
}

// What follows the 6D pair: the point profiles, and the trigger profiles,
// all hidden.
DefaultSet LmfSixDFollowing() {
    DefaultSet set = SixDPointProfiles(true);
    set.profiles.push_back(Hidden({"Custom Profile", New<MExternalTrigger>(), New<MSendPoints>()}));
    set.profiles.push_back(Hidden({"Touch Trigger", New<MTouchTrigger>(), New<MSendPoints>()}));
    return set;
}

} // namespace

DefaultSet DefaultProfiles::LmfEntries() {
    DefaultSet set;
    set.acquisitions = {
        {MakeDefault<MSpatialScan>,
         "Spatial Pts",
         {{R::StopTrigger, 1}, {R::PauseAtBeamBreak, 1}, {R::Increment, 0.00635}}},
        {MakeDefault<MTemporalScan>,
         "AutoProx Scan",
         {{R::PauseAtBeamBreak, 1}, {R::SampleRate, 30.0}}},
        {MakeDefault<MSpatialScan>,
         "Cloud Pts/beam brk",
         {{R::SampleRate, 200.0}, {R::StopTrigger, 1}, {R::Increment, 0.00381}}},
        {MakeDefault<MSpatialScan>,
         "Spatial Pts/T-Ball",
         {{R::StopTrigger, 1}, {R::Increment, 0.001}}},
        {MakeDefault<MSpatialScan>, "Sp. Scan", {{R::StartTrigger, 1}, {R::PauseAtBeamBreak, 1}}},
        {MakeDefault<MSpatialScan>,
         "Spatial Pts/stable start",
         {{R::StartTrigger, 1}, {R::Points, 50}, {R::PauseAtBeamBreak, 1}}},
        {MakeDefault<MHiddenPt>},
        {MakeDefault<MEdgePoints>},
    };
    set.operations = GeometryOperations(false);
    set.fitProfiles = GeometryFitProfiles();
    return set;
}

std::vector<DefaultProfile> DefaultProfiles::LmfScanAndGeometryProfiles() {
    const DefaultPart stable = PlacePart(kFastStablePt);
    DefaultProfile autoProximity{"Auto-Proximity Scan", EntryPart(1), New<MAutoProximity>()};
    autoProximity.autoProximity = true;
    DefaultProfile sphereCentre{"Scan Sphere (SMR Center)", New<MSpatialScan>(), EntryPart(1)};
    sphereCentre.fitProfile = 0;
    DefaultProfile hole{"Scan Circle (Hole)", EntryPart(4), EntryPart(3)};
    hole.fitProfile = 1;
    return {
        Hidden(autoProximity),
        Hidden({"High Point", New<MHighPoint>(), New<MSendPoints>()}),
        Hidden({"Spatial Cloud Scan", EntryPart(2), New<MSendCloudPts>()}),
        Hidden({"Poll - Store Internally", New<MTemporalScan>(), New<MPoll>()}),
        Hidden({"Tooling Ball", EntryPart(3), New<MMakeSphere>()}),
        Hidden({"Scan Sphere (Surface)", New<MSpatialScan>(), EntryPart(0)}),
        Hidden(sphereCentre),
        Hidden({"Scan Circle (Pin)", New<MSpatialScan>(), EntryPart(2)}),
        Hidden(hole),
        Hidden({"Scan Plane", New<MSpatialScan>(), New<MMakePlane>()}),
        Hidden({"Scan Cylinder", New<MSpatialScan>(), EntryPart(4)}),
        Hidden({"Scan Line", New<MSpatialScan>(), New<MMakeLine>()}),
        Hidden({"Stable Pt. Plane", stable, New<MMakePlane>()}),
        Hidden({"5 Tooling Balls/Stable Start", EntryPart(5), New<MMakeSphere>(), 0, false, 5}),
        Hidden({"3 Planes/Stable Start",
                {P::NewThenLast, MakeDefault<MSpatialScan>},
                New<MMakePlane>(),
                0,
                false,
                3}),
        Hidden(
            {"5 Tooling Balls/Auto-Sphere", New<MAutoSphere>(), New<MMakeSphere>(), 0, false, 5}),
        {"Geometry Triggered Pts.", New<MGeomTrigger>(), New<MSendPoints>()},
        Hidden({"Temporally Spaced Discrete Pts.", New<MMeasTimeTemporallySpacedSinglePts>(),
                New<MSendPoints>()}),
        {"Watch Update", New<MTemporalScan>(), New<MSendUpdates>()},
        Hidden({"Single Pt. Circles", stable, New<MSinglePointCircle>()}),
        Hidden({"Hidden Pt. To VX", EntryPart(6), New<MSendPoints>()}),
        Hidden({"Patch (Projected Points)", stable, New<MPlaneProjectionPoints>()}),
        Hidden({"Edge Line", EntryPart(7), New<MMakeLine>()}),
        Hidden({"Scan Shifted Pts", New<MSpatialScan>(), EntryPart(5)}),
    };
}

DefaultSet DefaultProfiles::SixDPointProfiles(bool hidden) {
    DefaultSet set;
    set.acquisitions = {
        DefaultProfiles::StablePointToVX(1.0),
    };
    DefaultProfile single{"Single Pt. To VX", PlacePart(kFastPt), New<MSendPoints>()};
    DefaultProfile stable{"Stable Pt. To VX", EntryPart(0), New<MSendPoints>()};
    single.hidden = hidden;
    stable.hidden = hidden;
    set.profiles = {single, stable};
    return set;
}

void MeasProfileWrapper::BuildDefaultProfilesType14() {
    if (!DefaultProfiles::BuildSet(*this, LmfSet()) || !DefaultProfiles::HasA6DReflector())
        return;
    DefaultProfiles::AddSixDAdditions(
        *this, {PlacePart(DefaultProfiles::kFastPt), false, false, LmfSixDFollowing()});
}
