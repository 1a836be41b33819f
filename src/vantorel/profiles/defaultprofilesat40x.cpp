// The default profile sets of the AT401 and AT402 trackers: timed point
// acquisitions in place of the catalogue, every geometry measured with the
// fast stable point, and for the AT402 a 6D discrete profile.
#include "kestrane/model/mhiddenpt.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/mplaneops.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mstablept.h"
#include "vantorel/profiles/defaultprofilesteps.h"
#include "vantorel/profiles/measprofilewrapper.h"

namespace {

using R = DefaultRow;

using DefaultParts::EntryPart;
using DefaultParts::New;
using DefaultParts::PlacePart;

using namespace DefaultProfiles;

DefaultSet AT401Set() {
    DefaultSet set;
    set.acquisitions = {
        {MakeDefault<MMeasTimeTemporallySpacedSinglePts>,
         "emScon Pt for Watch Update",
         {{R::StartTrigger, 0}, {R::Points, 0}, {R::MeasureTime, 0.5}}},
        {MakeDefault<MHiddenPt>, nullptr, {{R::SampleOnController, 1}}},
        DefaultProfiles::StablePointToVX(0.75),
    };
    set.operations = DefaultProfiles::GeometryOperations(true);
    set.fitProfiles = DefaultProfiles::GeometryFitProfiles();
    const DefaultPart stable = PlacePart(kFastStablePt);
    DefaultProfile sphereCentre{"Scan Sphere (SMR Center)", stable, EntryPart(1)};
    sphereCentre.fitProfile = 0;
    DefaultProfile hole{"Circle (Hole)", stable, EntryPart(3), 4};
    hole.fitProfile = 1;
    set.profiles = DefaultProfiles::TimedPointProfiles({});
    set.profiles.insert(set.profiles.end(),
                        {
                            {"Watch Update", EntryPart(0), New<MSendUpdates>()},
                            {"Plane", stable, New<MMakePlane>()},
                            {"Tooling Ball", stable, New<MMakeSphere>()},
                            {"Scan Sphere (Surface)", stable, EntryPart(0)},
                            sphereCentre,
                            {"Circle (Pin)", stable, EntryPart(2)},
                            hole,
                            {"Cylinder", stable, EntryPart(4)},
                            {"Line", stable, New<MMakeLine>()},
                            {"Single Pt. Circles", New<MStablePt>(), New<MSinglePointCircle>()},
                            {"Hidden Pt. To VX", EntryPart(1), New<MSendPoints>()},
                            {"Patch (Projected Points)", stable, New<MPlaneProjectionPoints>()},
                            {"Measure Shifted Pts", stable, EntryPart(5)},
                            {"Single Pt. To VX", PlacePart(kFastPt), New<MSendPoints>()},
                            {"Stable Pt. To VX", EntryPart(2), New<MSendPoints>()},
                        });
    return set;
}

// The acquisition list becomes the timed points (the emScon set's, which
// keep the class's stable limits), then the set; false when the set ended
// early.
bool BuildAT401Set(MeasProfileWrapper& store) {
    store.RemoveAllAcquisitions();
    DefaultProfiles::TimedPointRows rows;
    rows.fastStable = {{R::Points, 0}};
    for (const DefaultEntry& entry : DefaultProfiles::TimedPointEntries(rows))
        DefaultProfiles::AppendAcquisition(store, entry);
    return DefaultProfiles::BuildSet(store, AT401Set());
}

} // namespace

void MeasProfileWrapper::BuildDefaultProfilesType9() {
    BuildAT401Set(*this);
}

void MeasProfileWrapper::BuildDefaultProfilesType12() {
    if (!BuildAT401Set(*this) || !DefaultProfiles::HasA6DReflector())
        return;
    DefaultProfiles::FrameOperations working;
    DefaultProfiles::TakeFrameOperations(*this, working);
    DefaultProfiles::EnsureProfile(
        *this, {},
        {"6D Discrete Measurement", {DefaultPart::First}, DefaultParts::CopyPart(working.frames)});
}
