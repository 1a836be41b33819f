// The default profile set of the AT403 and LMF AT500 trackers: the
// catalogue's timed points by their place, scans of their own at 10 Hz, and
// only the profiles an operator needs at first shown.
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
#include "vantorel/profiles/defaultprofilesteps.h"
#include "vantorel/profiles/measprofilewrapper.h"

namespace {

using namespace DefaultSetWriting;

DefaultSet AT403Set() {
    DefaultSet set;
    set.acquisitions = {
        {MakeDefault<MSpatialScan>,
         "Spatial Pts",
         {{R::StopTrigger, 1},
          {R::PauseAtBeamBreak, 1},
          {R::Increment, 0.0127},
          {R::SampleRate, 10.0}}},
        {MakeDefault<MTemporalScan>,
         "AutoProx Scan",
         {{R::PauseAtBeamBreak, 1}, {R::SampleRate, 10.0}}},
        {MakeDefault<MSpatialScan>,
         "Sp. Scan",
         {{R::StartTrigger, 1}, {R::PauseAtBeamBreak, 1}, {R::SampleRate, 10.0}}},
        {MakeDefault<MSpatialScan>,
         "Spatial Pts/stable start",
         {{R::StartTrigger, 1}, {R::Points, 50}, {R::PauseAtBeamBreak, 1}, {R::SampleRate, 10.0}}},
        {MakeDefault<MHiddenPt>},
        {MakeDefault<MEdgePoints>},
        DefaultProfiles::StablePointToVX(1.0),
    };
    set.operations = GeometryOperations(false);
    set.fitProfiles = GeometryFitProfiles();
    const DefaultPart stable = PlacePart(kFastStablePt);
    DefaultProfile autoProximity{"Auto-Proximity Scan", EntryPart(1), New<MAutoProximity>()};
    autoProximity.autoProximity = true;
    DefaultProfile sphereCentre{"Scan Sphere (SMR Center)", New<MSpatialScan>(), EntryPart(1)};
    sphereCentre.fitProfile = 0;
    DefaultProfile hole{"Scan Circle (Hole)", EntryPart(2), EntryPart(3)};
    hole.fitProfile = 1;
    set.profiles = DefaultProfiles::TimedPointProfiles({3, true, true});
    set.profiles.insert(
        set.profiles.end(),
        {
            {"Spatial Scan To VX", EntryPart(0), New<MSendPoints>(), 3},
            Hidden(autoProximity),
            Hidden({"High Point", New<MHighPoint>(), New<MSendPoints>()}),
            Hidden({"Poll - Store Internally", New<MTemporalScan>(), New<MPoll>()}),
            Hidden({"Tooling Ball", New<MSpatialScan>(), New<MMakeSphere>()}),
            Hidden({"Scan Sphere (Surface)", New<MSpatialScan>(), EntryPart(0)}),
            Hidden(sphereCentre),
            Hidden({"Scan Circle (Pin)", New<MSpatialScan>(), EntryPart(2)}),
            Hidden(hole),
            Hidden({"Scan Plane", New<MSpatialScan>(), New<MMakePlane>()}),
            Hidden({"Scan Cylinder", New<MSpatialScan>(), EntryPart(4)}),
            Hidden({"Scan Line", New<MSpatialScan>(), New<MMakeLine>()}),
            Hidden({"Stable Pt. Plane", stable, New<MMakePlane>()}),
            Hidden({"5 Tooling Balls/Stable Start", EntryPart(3), New<MMakeSphere>(), 0, false, 5}),
            Hidden({"3 Planes/Stable Start",
                    {P::NewThenLast, MakeDefault<MSpatialScan>},
                    New<MMakePlane>(),
                    0,
                    false,
                    3}),
            Hidden({"5 Tooling Balls/Auto-Sphere", New<MAutoSphere>(), New<MMakeSphere>(), 0, false,
                    5}),
            {"Geometry Triggered Pts.", New<MGeomTrigger>(), New<MSendPoints>()},
            Hidden({"Temporally Spaced Discrete Pts.", New<MMeasTimeTemporallySpacedSinglePts>(),
                    New<MSendPoints>()}),
            {"Watch Update", New<MTemporalScan>(), New<MSendUpdates>()},
            Hidden({"Single Pt. Circles", stable, New<MSinglePointCircle>()}),
            Hidden({"Hidden Pt. To VX", EntryPart(4), New<MSendPoints>()}),
            Hidden({"Patch (Projected Points)", stable, New<MPlaneProjectionPoints>()}),
            Hidden({"Edge Line", EntryPart(5), New<MMakeLine>()}),
            Hidden({"Scan Shifted Pts", New<MSpatialScan>(), EntryPart(5)}),
            Hidden({"Single Pt. To VX", PlacePart(kFastPt), New<MSendPoints>()}),
            Hidden({"Stable Pt. To VX", EntryPart(6), New<MSendPoints>()}),
        });
    return set;
}

} // namespace

void MeasProfileWrapper::BuildDefaultProfilesType15() {
    DefaultProfiles::BuildSet(*this, AT403Set());
}
