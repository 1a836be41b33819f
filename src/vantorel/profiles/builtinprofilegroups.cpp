// The profile groups the store guarantees itself: the host toolbar's
// profiles, the 6D profiles, and region-scan profiles reset after start-up;
// and the replacement of the store's content by a profile file.
#include "framework/log.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/model/mtemporalscan.h"
#include "vantorel/profiles/defaultprofilesteps.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/profiles/profilenames.h"

namespace {

using R = DefaultRow;
using Rows = std::vector<DefaultRowValue>;
using DefaultParts::CopyPart;
using DefaultParts::EntryPart;
using DefaultParts::New;
using DefaultProfiles::EnsureProfile;
using DefaultProfiles::TakeInto;

} // namespace

// Builds a set of default acquisitions suited to the tracker type, then makes sure of a profile
// for each by its position in the set. Both branches must therefore put the single point at 0 and
// the stable point at 1.
void MeasProfileWrapper::EnsureToolbarProfiles() {
    const TrackerTypeTraits& traits = DefaultProfiles::Traits();
    const bool measureTime = traits.measureTimeDefaults || DefaultProfiles::TotalStationDefaults();
    DefaultSet set;
    if (measureTime) {
        set.acquisitions = {
            DefaultProfiles::TimedPointEntries().front(),
            DefaultProfiles::StablePointToVX(traits.stableProfileSeconds),
        };
    } else {
        // Trackers with probe defaults sample on the controller for both kinds of point; for the
        // stable point the limits are added after that row.
        const Rows controller = traits.probeDefaults ? Rows{{R::SampleOnController, 1}} : Rows{};
        Rows stable = controller;
        const Rows limits = DefaultProfiles::StableToVXLimits(1.0);
        stable.insert(stable.end(), limits.begin(), limits.end());
        set.acquisitions = {
            {MakeDefault<MSinglePt>, nullptr, controller},
            {MakeDefault<MStablePt>, nullptr, stable},
        };
    }
    // Added after either branch, so it is at position 2 whichever was taken.
    set.acquisitions.push_back({MakeDefault<MSpatialScan>,
                                "Spatial Pts",
                                {{R::StartTrigger, 1},
                                 {R::StopTrigger, 1},
                                 {R::PauseAtBeamBreak, 1},
                                 {R::Increment, 0.00635}}});
    EnsureProfile(*this, set, {"Single Pt. To VX", EntryPart(0), New<MSendPoints>()});
    EnsureProfile(*this, set, {"Stable Pt. To VX", EntryPart(1), New<MSendPoints>()});
    // For trackers with point-only defaults the scan stays in the set, but no profile is made from
    // it.
    if (!traits.pointOnlyDefaults)
        EnsureProfile(*this, set, {"Spatial Scan To VX", EntryPart(2), New<MSendPoints>()});
}

// Does nothing unless a 6D reflector exists. The profiles are put together from copies of shared
// parts: one single-sample point, and the frame operations taken from the store.
void MeasProfileWrapper::Add6DProfiles() {
    if (!DefaultProfiles::HasA6DReflector())
        return;
    DefaultProfiles::FrameOperations working;
    // Owns the operations that the two references below point into, so it must live until the last
    // profile is made.
    DefaultProfiles::TakeFrameOperations(*this, working);
    const MSendFrames& frames = working.frames;
    const MSendFrameUpdates& frameUpdates = working.frameUpdates;

    const QString singleName = QStringLiteral("Single Pt, Single Sample");
    MSinglePt single;
    const int found = FindAcquisition(singleName);
    if (found >= 0) {
        // An acquisition already stored under this name supplies the values, so the 6D profiles
        // follow its settings and not the defaults below.
        TakeInto(single, *acquisitions[found]);
    } else {
        single.name = singleName;
        single.samplesPerPt.SetValue(1);
        if (DefaultProfiles::Traits().probeDefaults)
            single.sampleOnController.SetValue(true);
        AddAcquisition(single);
    }

    EnsureProfile(*this, {}, {"6D Update", CopyPart(single), CopyPart(frameUpdates)});
    EnsureProfile(*this, {}, {"6D Discrete Measurement", CopyPart(single), CopyPart(frames)});
    EnsureProfile(*this, {}, {"6D Scan", New<MSpatialScan>(), CopyPart(frames)});
    EnsureProfile(*this, {}, {"6D Stream Updates", New<MTemporalScan>(), CopyPart(frameUpdates)});
}

// Works on the profiles whose acquisition has the given mode: the kept names lose only their
// regions, the others are removed. The stored acquisitions of the same names are then treated
// alike. Returns false, with nothing changed, when no profile has that mode.
bool MeasProfileWrapper::PurgeRegionScanProfiles(int mode) {
    const QStringList kept{QStringLiteral("Area Scan"), QStringLiteral("Area Scan Cloud"),
                           QStringLiteral("Area Scan Pts"), QStringLiteral("Area Scan Plane")};
    const auto isKept = [&kept](const QString& name) {
        for (const QString& k : kept)
            if (SameName(name, k))
                return true;
        return false;
    };
    bool any = false;
    QStringList toClear;
    QStringList toDelete;
    for (int i = 0; i < profiles.GetSize();) {
        MProfile& profile = *profiles[i];
        // With fewer than two parts the profile is passed over and its acquisition is not asked
        // for.
        MAcquisition* acquisition = profile.GetPartCount() > 1 ? profile.GetAc() : nullptr;
        if (!acquisition || acquisition->GetAcmode() != mode) {
            ++i;
            continue;
        }
        any = true;
        if (isKept(profile.name)) {
            acquisition->scanRegions.ClearAllRegions();
            // The profile's acquisition and the stored one are separate objects, so the name is
            // noted for the second pass to clear the stored one too.
            toClear.append(acquisition->name);
            ++i;
        } else {
            // The name has to be noted before the removal, after which neither reference may be
            // used. The index stays, because the next profile moves into this place.
            toDelete.append(acquisition->name);
            RemoveMeasureProfile(i);
        }
    }
    if (!any)
        return false;
    const auto listed = [](const QStringList& names, const QString& name) {
        for (const QString& n : names)
            if (SameName(n, name))
                return true;
        return false;
    };
    // Matches by name alone, without looking at the mode. A name in both lists ends up deleted.
    for (int i = 0; i < acquisitions.GetSize();) {
        MAcquisition& acquisition = *acquisitions[i];
        if (listed(toClear, acquisition.name))
            acquisition.scanRegions.ClearAllRegions();
        if (listed(toDelete, acquisition.name)) {
            // TakeAt takes the acquisition out of the list and leaves it to this code to delete;
            // the index stays for the one that moves up.
            delete acquisitions.TakeAt(i);
            continue;
        }
        ++i;
    }
    return true;
}
