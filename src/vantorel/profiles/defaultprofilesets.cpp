// The default profile set of the tracker type: the dispatch, and the probe
// and common sets built here.
#include "kestrane/model/mautogeom.h"
#include "kestrane/model/mcrosssection.h"
#include "kestrane/model/medgepoints.h"
#include "kestrane/model/mgenericlinescannerscan.h"
#include "kestrane/model/mgeomtrigger.h"
#include "kestrane/model/mhiddenpt.h"
#include "kestrane/model/mhighpoint.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/mplaneops.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/model/msteadypt.h"
#include "kestrane/model/mtemporalscan.h"
#include "vantorel/profiles/defaultprofilesteps.h"
#include "vantorel/profiles/measprofilewrapper.h"

namespace {

using R = DefaultRow;
using Rows = std::vector<DefaultRowValue>;
using P = DefaultPart;

using DefaultParts::EntryPart;
using DefaultParts::New;

DefaultSet ProbeSet() {
    DefaultSet set;
    set.acquisitions = {
        {MakeDefault<MSinglePt>,
         "Probe Point Acquisition",
         {{R::SampleOnController, 1}, {R::SamplesPerPt, 50}}},
        {MakeDefault<MSpatialScan>,
         "Probe Spatial Scan",
         {{R::SampleRate, 25.0}, {R::StartTrigger, 0}, {R::StopTrigger, 1}, {R::Increment, 0.005}}},
    };
    set.profiles = {
        {"Probe Discrete Pts. To VX", EntryPart(0), New<MSendPoints>(), 0, false, 10},
        {"I-Scan Cloud Pts. To VX", New<MGenericLineScannerScan>(), New<MSendCloudPts>()},
        {"Probe Spatial Scan Pts. To VX", EntryPart(1), New<MSendPoints>()},
        {"Probe Inspection Pts. To VX", New<MTemporalScan>(), New<MSendPoints>()},
        {"Probe Inspection Updates to VX", New<MTemporalScan>(), New<MSendUpdates>()},
    };
    return set;
}

DefaultSet CommonSet(bool onController) {
    const Rows controller = onController ? Rows{{R::SampleOnController, 1}} : Rows{};
    Rows stable = controller;
    stable.insert(stable.end(), {{R::Points, 0}, {R::StableSpace, 0.000254}, {R::StableTime, 1.0}});

    DefaultSet set;
    set.acquisitions = {
        {MakeDefault<MSinglePt>, nullptr, controller},
        {MakeDefault<MStablePt>, nullptr, stable},
        {MakeDefault<MSpatialScan>,
         "Spatial Pts",
         {{R::StartTrigger, 1},
          {R::StopTrigger, 1},
          {R::PauseAtBeamBreak, 1},
          {R::Increment, 0.00635}}},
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
        {MakeDefault<MTemporallySpacedSinglePts>,
         "Avg Pt for Watch Update",
         {{R::StartTrigger, 0}, {R::Points, 0}}},
        {MakeDefault<MHiddenPt>, nullptr, controller},
        {MakeDefault<MEdgePoints>},
    };
    set.operations = DefaultProfiles::GeometryOperations(false);
    set.fitProfiles = DefaultProfiles::GeometryFitProfiles();
    DefaultProfile autoProximity{"Auto-Proximity Scan", EntryPart(3), New<MAutoProximity>()};
    autoProximity.autoProximity = true;
    DefaultProfile sphereCentre{"Scan Sphere (SMR Center)", New<MSpatialScan>(), EntryPart(1)};
    sphereCentre.fitProfile = 0;
    DefaultProfile hole{"Scan Circle (Hole)", EntryPart(5), EntryPart(3)};
    hole.fitProfile = 1;
    set.profiles = {
        {"Watch Update", New<MTemporalScan>(), New<MSendUpdates>()},
        {"Single Pt. To VX", EntryPart(0), New<MSendPoints>(), 1},
        {"Stable Pt. To VX", EntryPart(1), New<MSendPoints>(), 2},
        {"Spatial Scan To VX", EntryPart(2), New<MSendPoints>(), 3},
        autoProximity,
        {"High Point", New<MHighPoint>(), New<MSendPoints>()},
        {"Spatial Cloud Scan", EntryPart(4), New<MSendCloudPts>()},
        {"Cross Section To VX", New<MCrossSection>(), New<MSendPoints>()},
        {"Poll - Store Internally", New<MTemporalScan>(), New<MPoll>()},
        {"Tooling Ball", New<MSpatialScan>(), New<MMakeSphere>()},
        {"Scan Sphere (Surface)", New<MSpatialScan>(), EntryPart(0)},
        sphereCentre,
        {"Scan Circle (Pin)", New<MSpatialScan>(), EntryPart(2)},
        hole,
        {"Scan Plane", New<MSpatialScan>(), New<MMakePlane>()},
        {"Scan Cylinder", New<MSpatialScan>(), EntryPart(4)},
        {"Scan Line", New<MSpatialScan>(), New<MMakeLine>()},
        {"Stable Pt. Plane", New<MStablePt>(), New<MMakePlane>()},
        {"5 Tooling Balls/Stable Start", EntryPart(6), New<MMakeSphere>(), 0, false, 5},
        {"3 Planes/Stable Start",
         {P::NewThenLast, MakeDefault<MSpatialScan>},
         New<MMakePlane>(),
         0,
         false,
         3},
        {"5 Tooling Balls/Auto-Sphere", New<MAutoSphere>(), New<MMakeSphere>(), 0, false, 5},
        {"Geometry Triggered Pts.", New<MGeomTrigger>(), New<MSendPoints>()},
        {"Temporally Spaced Discrete Pts.", New<MTemporallySpacedSinglePts>(), New<MSendPoints>()},
        {"Watch Update Discrete Pts", EntryPart(7), New<MSendUpdates>()},
        {"Single Pt. Circles", New<MStablePt>(), New<MSinglePointCircle>()},
        {"Hidden Pt. To VX", EntryPart(8), New<MSendPoints>()},
        {"Patch (Projected Points)", New<MStablePt>(), New<MPlaneProjectionPoints>()},
        {"Edge Line", EntryPart(9), New<MMakeLine>()},
        {"Scan Shifted Pts", New<MSpatialScan>(), EntryPart(5)},
        {"Steady Pt To VX", New<MSteadyPt>(), New<MSendPoints>()},
    };
    return set;
}

} // namespace

void MeasProfileWrapper::BuildDefaultProfiles() {
    const TrackerTypeTraits& traits = DefaultProfiles::Traits();
    if (DefaultProfiles::TotalStationDefaults()) {
        BuildDefaultProfilesTotalStation();
        return;
    }
    switch (traits.defaultProfiles) {
    case DefaultProfileSet::AT401:
        BuildDefaultProfilesType9();
        return;
    case DefaultProfileSet::EmScon:
        BuildDefaultProfilesType1();
        return;
    case DefaultProfileSet::LmfAT9x0:
        BuildDefaultProfilesType14();
        return;
    case DefaultProfileSet::AT402:
        BuildDefaultProfilesType12();
        return;
    case DefaultProfileSet::AT403:
        BuildDefaultProfilesType15();
        return;
    case DefaultProfileSet::ATS:
        BuildDefaultProfilesType16();
        return;
    case DefaultProfileSet::ATSL:
        BuildDefaultProfilesType25();
        return;
    case DefaultProfileSet::Common:
        break;
    }
    if (traits.probeDefaults && !DefaultProfiles::BuildSet(*this, ProbeSet()))
        return;
    if (!DefaultProfiles::BuildSet(*this, CommonSet(traits.probeDefaults)))
        return;
    Add6DProfiles();
}
