// The default profile set of the ATS-L trackers: area, line and patch scans
// first, then the LMF AT9x0 set's point, spatial-scan and plane profiles
// on acquisitions of their own; no fit profiles and no 6D additions.
#include "kestrane/model/mareascan.h"
#include "kestrane/model/mgeomtrigger.h"
#include "kestrane/model/mhiddenpt.h"
#include "kestrane/model/mhighpoint.h"
#include "kestrane/model/mlinescan.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/mpatchscan.h"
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

DefaultSet ATSLSet() {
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
        {MakeDefault<MHiddenPt>},
        DefaultProfiles::StablePointToVX(1.0),
    };
    set.operations = {{MakeDefault<MPlaneShiftPoints>, "Shift Pts Along Vector"}};
    const DefaultPart stable = PlacePart(kFastStablePt);
    DefaultProfile autoProximity{"Auto-Proximity Scan", EntryPart(1), New<MAutoProximity>()};
    autoProximity.autoProximity = true;
    set.profiles = {
        {"Area Scan Cloud", New<MAreaScanL>(), New<MSendCloudPts>(), 1},
        Hidden({"Area Scan Pts", New<MAreaScanL>(), New<MSendPoints>()}),
        {"Area Scan Plane", New<MAreaScanL>(), New<MMakePlane>()},
        {"Line Scan Pts", New<MLineScan>(), New<MSendPoints>(), 2},
        {"Line Scan Cloud", New<MLineScan>(), New<MSendCloudPts>()},
        {"Patch Scan Cloud", New<MPatchScanL>(), New<MSendCloudPts>(), 4},
        {"Fast Pt. To VX", PlacePart(kFastPt), New<MSendPoints>()},
        Hidden({"Standard Pt. To VX", PlacePart(kStandardPt), New<MSendPoints>()}),
        Hidden({"Precise Pt. To VX", PlacePart(kPrecisePt), New<MSendPoints>()}),
        {"Fast Stable Pts. To VX", stable, New<MSendPoints>()},
        // This catalogue's place 6 is its precise steady point.
        Hidden({"Steady Pt. To VX", PlacePart(kSteadyPt), New<MSendPoints>()}),
        {"Spatial Scan To VX", EntryPart(0), New<MSendPoints>()},
        Hidden(autoProximity),
        Hidden({"High Point", New<MHighPoint>(), New<MSendPoints>()}),
        Hidden({"Spatial Cloud Scan", EntryPart(2), New<MSendCloudPts>()}),
        Hidden({"Poll - Store Internally", New<MTemporalScan>(), New<MPoll>()}),
        Hidden({"Stable Pt. Plane", stable, New<MMakePlane>()}),
        // The last acquisition is the cloud scan: no stable-start scan here.
        Hidden({"3 Planes/Stable Start",
                {P::NewThenLast, MakeDefault<MSpatialScan>},
                New<MMakePlane>(),
                0,
                false,
                3}),
        {"Geometry Triggered Pts.", New<MGeomTrigger>(), New<MSendPoints>()},
        Hidden({"Temporally Spaced Discrete Pts.", New<MMeasTimeTemporallySpacedSinglePts>(),
                New<MSendPoints>()}),
        {"Watch Update", New<MTemporalScan>(), New<MSendUpdates>()},
        Hidden({"Single Pt. Circles", stable, New<MSinglePointCircle>()}),
        Hidden({"Hidden Pt. To VX", EntryPart(3), New<MSendPoints>()}),
        Hidden({"Patch (Projected Points)", stable, New<MPlaneProjectionPoints>()}),
        Hidden({"Scan Shifted Pts", New<MSpatialScan>(), EntryPart(0)}),
        Hidden({"Single Pt. To VX", PlacePart(kFastPt), New<MSendPoints>()}),
        Hidden({"Stable Pt. To VX", EntryPart(4), New<MSendPoints>()}),
    };
    return set;
}

} // namespace

void MeasProfileWrapper::BuildDefaultProfilesType25() {
    DefaultProfiles::BuildSet(*this, ATSLSet());
}
