// The default profile set of the total stations: the Nova scans when the
// instrument scans surfaces, the catalogue's timed points by their place,
// the perimeter scan, then the LMF AT9x0 set's scans and geometry, and the
// 6D additions hidden.
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/mnovascan.h"
#include "kestrane/model/mperimeterscan.h"
#include "kestrane/model/msendops.h"
#include "vantorel/profiles/defaultprofilesteps.h"
#include "vantorel/profiles/measprofilewrapper.h"

namespace {

using namespace DefaultProfiles;
using DefaultParts::EntryPart;
using DefaultParts::New;
using DefaultParts::PlacePart;

DefaultSet TotalStationSet(bool surfaceScan) {
    DefaultSet set = LmfEntries();
    if (surfaceScan)
        set.profiles = {
            {"Nova Scan Cloud", New<MNovaScan>(), New<MSendCloudPts>(), 4},
            Hidden({"Nova Scan Pts", New<MNovaScan>(), New<MSendPoints>()}),
            Hidden({"Nova Scan Plane", New<MNovaScan>(), New<MMakePlane>()}),
        };
    std::vector<DefaultProfile> points = DefaultProfiles::TimedPointProfiles({0, true, true});
    points.insert(points.end(), {
                                    {"Perimeter Scan", New<MPerimeterScan>(), New<MSendPoints>()},
                                    {"Spatial Scan To VX", EntryPart(0), New<MSendPoints>(), 3},
                                });
    set.profiles.insert(set.profiles.end(), points.begin(), points.end());
    const std::vector<DefaultProfile> rest = LmfScanAndGeometryProfiles();
    set.profiles.insert(set.profiles.end(), rest.begin(), rest.end());
    return set;
}

} // namespace

void MeasProfileWrapper::BuildDefaultProfilesTotalStation() {
    const bool surfaceScan = DefaultProfiles::HasSurfaceScan();
    if (!DefaultProfiles::BuildSet(*this, TotalStationSet(surfaceScan)) ||
        !DefaultProfiles::HasA6DReflector())
        return;
    DefaultProfiles::AddSixDAdditions(*this, {PlacePart(DefaultProfiles::kFastPt), true, true,
                                              DefaultProfiles::SixDPointProfiles(true)});
}
