// The default profile set of the ATS trackers: area, line, ring and patch
// scans first, holding the four quick-select images, then the LMF AT9x0
// set without its standard and precise stable points, and the 6D additions
// hidden.
#include "kestrane/model/mareascan.h"
#include "kestrane/model/mlinescan.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/mpatchscan.h"
#include "kestrane/model/mringscan.h"
#include "kestrane/model/msendops.h"
#include "vantorel/profiles/defaultprofilesteps.h"
#include "vantorel/profiles/measprofilewrapper.h"

namespace {

using R = DefaultRow;

using namespace DefaultProfiles;
using DefaultParts::EntryPart;
using DefaultParts::New;
using DefaultParts::PlacePart;

DefaultSet ATSSet() {
    DefaultSet set = LmfEntries();
    set.profiles = {
        {"Area Scan Cloud", New<MAreaScan>(), New<MSendCloudPts>(), 1},
        Hidden({"Area Scan Pts", New<MAreaScan>(), New<MSendPoints>()}),
        {"Area Scan Plane", New<MAreaScan>(), New<MMakePlane>()},
        {"Line Scan Pts", New<MLineScan>(), New<MSendPoints>(), 2},
        {"Line Scan Cloud", New<MLineScan>(), New<MSendCloudPts>()},
        // Ring clouds go out 30 points at a time.
        {"Ring Scan Cloud", New<MRingScan>(), New<MSendCloudPts>({{R::BufferSize, 30}}), 3},
        {"Patch Scan Cloud", New<MPatchScan>(), New<MSendCloudPts>(), 4},
        {"Fast Pt. To VX", PlacePart(kFastPt), New<MSendPoints>()},
        Hidden({"Standard Pt. To VX", PlacePart(kStandardPt), New<MSendPoints>()}),
        Hidden({"Precise Pt. To VX", PlacePart(kPrecisePt), New<MSendPoints>()}),
        {"Fast Stable Pts. To VX", PlacePart(kFastStablePt), New<MSendPoints>()},
        // This catalogue's place 6 is its precise steady point.
        Hidden({"Steady Pt. To VX", PlacePart(kSteadyPt), New<MSendPoints>()}),
        {"Spatial Scan To VX", EntryPart(0), New<MSendPoints>()},
    };
    const std::vector<DefaultProfile> rest = LmfScanAndGeometryProfiles();
    set.profiles.insert(set.profiles.end(), rest.begin(), rest.end());
    return set;
}

} // namespace

void MeasProfileWrapper::BuildDefaultProfilesType16() {
    if (!DefaultProfiles::BuildSet(*this, ATSSet()) || !DefaultProfiles::HasA6DReflector())
        return;
    DefaultProfiles::AddSixDAdditions(*this, {PlacePart(DefaultProfiles::kFastPt), true, true,
                                              DefaultProfiles::SixDPointProfiles(true)});
}
