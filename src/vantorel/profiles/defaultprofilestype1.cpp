// The default profile set of the emScon trackers: the catalogue's timed
// points by their place, the scans and geometry of the common set on
// acquisitions of their own, all shown, and with a 6D reflector the 6D pair
// and the host toolbar's point profiles.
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
#include "kestrane/model/mtemporalscan.h"
#include "vantorel/profiles/defaultprofilesteps.h"
#include "vantorel/profiles/measprofilewrapper.h"

namespace {

using namespace DefaultSetWriting;

DefaultSet EmSconSet() {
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
        {MakeDefault<MSpatialScan>, "Sp. Scan", {{R::StartTrigger, 1}, {R::PauseAtBeamBreak, 1}}},
        {MakeDefault<MSpatialScan>,
         "Spatial Pts/stable start",
         {{R::StartTrigger, 1}, {R::Points, 50}, {R::PauseAtBeamBreak, 1}}},
        {MakeDefault<MHiddenPt>},
        {MakeDefault<MEdgePoints>},
    };
    set.operations = GeometryOperations(false);
    set.fitProfiles = GeometryFitProfiles();
    const DefaultPart stable = PlacePart(kFastStablePt);
    DefaultProfile autoProximity{"Auto-Proximity Scan", EntryPart(1), New<MAutoProximity>()};
    autoProximity.autoProximity = true;
    DefaultProfile sphereCentre{"Scan Sphere (SMR Center)", New<MSpatialScan>(), EntryPart(1)};
    sphereCentre.fitProfile = 0;
    DefaultProfile hole{"Scan Circle (Hole)", EntryPart(3), EntryPart(3)};
    hole.fitProfile = 1;
    set.profiles = DefaultProfiles::TimedPointProfiles({});
    set.profiles.insert(
        set.profiles.end(),
        {
            {"Spatial Scan To VX", EntryPart(0), New<MSendPoints>(), 3},
            autoProximity,
            {"High Point", New<MHighPoint>(), New<MSendPoints>()},
            {"Spatial Cloud Scan", EntryPart(2), New<MSendCloudPts>()},
            {"Poll - Store Internally", New<MTemporalScan>(), New<MPoll>()},
            {"Tooling Ball", New<MSpatialScan>(), New<MMakeSphere>()},
            {"Scan Sphere (Surface)", New<MSpatialScan>(), EntryPart(0)},
            sphereCentre,
            {"Scan Circle (Pin)", New<MSpatialScan>(), EntryPart(2)},
            hole,
            {"Scan Plane", New<MSpatialScan>(), New<MMakePlane>()},
            {"Scan Cylinder", New<MSpatialScan>(), EntryPart(4)},
            {"Scan Line", New<MSpatialScan>(), New<MMakeLine>()},
            {"Stable Pt. Plane", stable, New<MMakePlane>()},
            {"5 Tooling Balls/Stable Start", EntryPart(4), New<MMakeSphere>(), 0, false, 5},
            {"3 Planes/Stable Start",
             {P::NewThenLast, MakeDefault<MSpatialScan>},
             New<MMakePlane>(),
             0,
             false,
             3},
            {"5 Tooling Balls/Auto-Sphere", New<MAutoSphere>(), New<MMakeSphere>(), 0, false, 5},
            {"Geometry Triggered Pts.", New<MGeomTrigger>(), New<MSendPoints>()},
            {"Temporally Spaced Discrete Pts.", New<MMeasTimeTemporallySpacedSinglePts>(),
             New<MSendPoints>()},
            {"Watch Update", New<MTemporalScan>(), New<MSendUpdates>()},
            {"Single Pt. Circles", stable, New<MSinglePointCircle>()},
            {"Hidden Pt. To VX", EntryPart(5), New<MSendPoints>()},
            {"Patch (Projected Points)", stable, New<MPlaneProjectionPoints>()},
            {"Edge Line", EntryPart(6), New<MMakeLine>()},
            {"Scan Shifted Pts", New<MSpatialScan>(), EntryPart(5)},
        });
    return set;
}

} // namespace

void MeasProfileWrapper::BuildDefaultProfilesType1() {
    if (!DefaultProfiles::BuildSet(*this, EmSconSet()) || !DefaultProfiles::HasA6DReflector())
        return;
    DefaultProfiles::AddSixDAdditions(*this, {PlacePart(DefaultProfiles::kFastPt), false, false,
                                              DefaultProfiles::SixDPointProfiles(false)});
}
