// The default catalogue: the acquisitions chosen by tracker type and the
// default operations.
#include "framework/log.h"
#include "kestrane/model/mareascan.h"
#include "kestrane/model/mautogeom.h"
#include "kestrane/model/mcrosssection.h"
#include "kestrane/model/medgepoints.h"
#include "kestrane/model/mgenericlinescannerscan.h"
#include "kestrane/model/mgeomtrigger.h"
#include "kestrane/model/mhiddenpt.h"
#include "kestrane/model/mhighpoint.h"
#include "kestrane/model/mlinescan.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/mnovascan.h"
#include "kestrane/model/mpatchscan.h"
#include "kestrane/model/mperimeterscan.h"
#include "kestrane/model/mplaneops.h"
#include "kestrane/model/mringscan.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/model/msteadypt.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/model/mtriggers.h"
#include "vantorel/profiles/defaultprofilesteps.h"
#include "vantorel/profiles/measprofilewrapper.h"

namespace {

using R = DefaultRow;
using Rows = std::vector<DefaultRowValue>;

std::vector<DefaultEntry> StandardSet(bool lineScanner) {
    std::vector<DefaultEntry> set{
        {MakeDefault<MSinglePt>},     {MakeDefault<MStablePt>},
        {MakeDefault<MSpatialScan>},  {MakeDefault<MTemporalScan>},
        {MakeDefault<MCrossSection>}, {MakeDefault<MAutoSphere>},
        {MakeDefault<MGeomTrigger>},  {MakeDefault<MTemporallySpacedSinglePts>},
        {MakeDefault<MHighPoint>},    {MakeDefault<MHiddenPt>},
        {MakeDefault<MEdgePoints>},   {MakeDefault<MSteadyPt>},
    };
    if (lineScanner)
        set.push_back({MakeDefault<MGenericLineScannerScan>});
    return set;
}

// The timed sets share their first rows; a set may add a sample rate or
// stable limits to some, and sets S and R lack the standard and precise
// stable points.
std::vector<DefaultEntry> TimedSet(DefaultAcquisitionSet which) {
    using S = DefaultAcquisitionSet;
    const bool tenHz = which == S::TimedD;
    // E and D keep the class's stable limits.
    const bool limits = which != S::TimedE && which != S::TimedD;
    const bool oneStable = which == S::TimedS || which == S::TimedR;
    const Rows stable = limits ? Rows{{R::StableSpace, 0.001}, {R::StableTime, 0.3}} : Rows{};
    const Rows laterStable =
        limits ? Rows{{R::Points, 0}, {R::StableSpace, 0.001}, {R::StableTime, 0.3}} : Rows{};
    const Rows scanRate = tenHz ? Rows{{R::SampleRate, 10.0}} : Rows{};
    const auto with = [](Rows rows, const Rows& more) {
        rows.insert(rows.end(), more.begin(), more.end());
        return rows;
    };

    std::vector<DefaultEntry> set = DefaultProfiles::TimedPointEntries(
        {with({{R::Points, 0}}, stable), laterStable, !oneStable});
    const std::vector<DefaultEntry> rest{
        {MakeDefault<MSpatialScan>, nullptr, scanRate},
        {MakeDefault<MTemporalScan>, nullptr, scanRate},
        {MakeDefault<MCrossSection>, nullptr, scanRate},
        {MakeDefault<MAutoSphere>, nullptr, scanRate},
        {MakeDefault<MGeomTrigger>, nullptr, scanRate},
        {MakeDefault<MMeasTimeTemporallySpacedSinglePts>},
        {MakeDefault<MHighPoint>, nullptr, scanRate},
        // The hidden point samples over its measure time at 100 Hz, as every
        // copy of it does: set D's scan rate is not for it.
        {MakeDefault<MHiddenPt>},
        {MakeDefault<MEdgePoints>, nullptr, scanRate},
        {MakeDefault<MSteadyPt>},
    };
    set.insert(set.end(), rest.begin(), rest.end());

    std::vector<DefaultEntry> further;
    switch (which) {
    case S::TimedL:
        further = {{MakeDefault<MExternalTrigger>}, {MakeDefault<MTouchTrigger>}};
        break;
    case S::TimedS:
        further = {{MakeDefault<MAreaScan>},
                   {MakeDefault<MLineScan>},
                   {MakeDefault<MRingScan>},
                   {MakeDefault<MPatchScan>},
                   {MakeDefault<MExternalTrigger>}};
        break;
    case S::TimedR:
        further = {{MakeDefault<MAreaScanL>},
                   {MakeDefault<MLineScan>},
                   {MakeDefault<MPatchScanL>},
                   {MakeDefault<MExternalTrigger>}};
        break;
    case S::TimedT:
        further = {{MakeDefault<MNovaScan>}, {MakeDefault<MPerimeterScan>}};
        break;
    default:
        break;
    }
    set.insert(set.end(), further.begin(), further.end());
    return set;
}

// The timed points in their list order; the stable points take the list's
// further rows.
struct TimedPoint {
    enum Stable { No, Fast, Later };
    DefaultMaker make;
    const char* name;
    double seconds;
    Stable stable = No;
};

const TimedPoint kTimedPointTable[] = {
    {MakeDefault<MMeasTimeSinglePt>, "Fast Pt", 0.5},
    {MakeDefault<MMeasTimeSinglePt>, "Standard Pt", 2.0},
    {MakeDefault<MMeasTimeSinglePt>, "Precise Pt", 5.0},
    {MakeDefault<MMeasTimeStablePt>, "Fast Stable Pt", 0.5, TimedPoint::Fast},
    {MakeDefault<MMeasTimeStablePt>, "Standard Stable Pt", 2.0, TimedPoint::Later},
    {MakeDefault<MMeasTimeStablePt>, "Precise Stable Pt", 5.0, TimedPoint::Later},
    {MakeDefault<MMeasTimeSteadyPt>, "Fast Steady Pt", 0.5},
    {MakeDefault<MMeasTimeSteadyPt>, "Standard Steady Pt", 2.0},
    {MakeDefault<MMeasTimeSteadyPt>, "Precise Steady Pt", 5.0},
};

const std::vector<DefaultEntry>& Operations() {
    static const std::vector<DefaultEntry> operations{
        {MakeDefault<MSendPoints>},        {MakeDefault<MSendUpdates>},
        {MakeDefault<MSendCloudPts>},      {MakeDefault<MPoll>},
        {MakeDefault<MMakeCircle>},        {MakeDefault<MMakePlane>},
        {MakeDefault<MMakeSphere>},        {MakeDefault<MMakeCylinder>},
        {MakeDefault<MMakeLine>},          {MakeDefault<MAutoProximity>},
        {MakeDefault<MSinglePointCircle>}, {MakeDefault<MPlaneProjectionPoints>},
        {MakeDefault<M3PlanePoint>},       {MakeDefault<MPlaneShiftPoints>},
    };
    return operations;
}

// Left out of the short list: the poll and the auto-proximity operations.
bool InShortList(const DefaultEntry& entry) {
    return entry.make != MakeDefault<MPoll> && entry.make != MakeDefault<MAutoProximity>;
}

} // namespace

void MeasProfileWrapper::BuildDefaultAcquisitions() {
    using S = DefaultAcquisitionSet;
    const TrackerTypeTraits& traits = DefaultProfiles::Traits();
    const S which =
        DefaultProfiles::TotalStationDefaults() ? S::TimedT : traits.defaultAcquisitions;
    if (which == S::Kept)
        return;
    std::vector<DefaultEntry> set;
    if (which == S::Standard) {
        set = StandardSet(traits.probeDefaults);
    } else {
        RemoveAllAcquisitions();
        set = TimedSet(which);
    }
    for (const DefaultEntry& entry : set)
        DefaultProfiles::AppendAcquisition(*this, entry);
}

void MeasProfileWrapper::BuildDefaultOperations() {
    const bool shortList = DefaultProfiles::Traits().pointOnlyDefaults;
    for (const DefaultEntry& entry : Operations())
        if (!shortList || InShortList(entry))
            DefaultProfiles::AppendOperation(*this, entry, false);
}

std::vector<DefaultEntry> DefaultProfiles::TimedPointEntries(const TimedPointRows& rows) {
    std::vector<DefaultEntry> entries;
    for (const TimedPoint& point : kTimedPointTable) {
        if (point.stable == TimedPoint::Later && !rows.laterStablePoints)
            continue;
        DefaultEntry entry{point.make, point.name, {{R::MeasureTime, point.seconds}}};
        const Rows& more = point.stable == TimedPoint::Fast    ? rows.fastStable
                           : point.stable == TimedPoint::Later ? rows.laterStable
                                                               : Rows{};
        entry.rows.insert(entry.rows.end(), more.begin(), more.end());
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<DefaultRowValue> DefaultProfiles::StableToVXLimits(double stableSeconds) {
    return {{R::Points, 0}, {R::StableSpace, 0.000254}, {R::StableTime, stableSeconds}};
}

DefaultEntry DefaultProfiles::StablePointToVX(double stableSeconds) {
    return {MakeDefault<MMeasTimeStablePt>, "Stable Pt. To VX", StableToVXLimits(stableSeconds)};
}
