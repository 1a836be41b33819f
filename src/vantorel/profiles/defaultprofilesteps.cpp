#include "vantorel/profiles/defaultprofilesteps.h"

#include "framework/log.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/model/measuretime.h"
#include "kestrane/model/mhiddenpt.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/mplaneops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/model/msteadypt.h"
#include "plimbar/gfitprofile.h"
#include "plimbar/gfitprofilewrapper.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/profiles/profilenames.h"

#include <memory>
#include <stdexcept>

namespace {

const QString kFitToPointsPlane = QStringLiteral("Fit to Pts.");

// The measure time of whichever measure-time class the entity is.
MParamDouble* MeasureTimeOf(MEntity& entity) {
    if (auto* single = dynamic_cast<MMeasTimeSinglePt*>(&entity))
        return &single->measureTime;
    if (auto* stable = dynamic_cast<MMeasTimeStablePt*>(&entity))
        return &stable->measureTime;
    if (auto* steady = dynamic_cast<MMeasTimeSteadyPt*>(&entity))
        return &steady->measureTime;
    if (auto* spaced = dynamic_cast<MMeasTimeTemporallySpacedSinglePts*>(&entity))
        return &spaced->measureTime;
    if (auto* hidden = dynamic_cast<MHiddenPt*>(&entity))
        return &hidden->measureTime;
    return nullptr;
}

// The spatial scan shows its first count cell as "Points" and its second
// as "Samples/Pt.".
MParamInt* CountOf(MAcquisition& acquisition, DefaultRow row) {
    const bool swapped = dynamic_cast<MSpatialScan*>(&acquisition) != nullptr;
    if ((row == DefaultRow::Points) != swapped)
        return &acquisition.points;
    return &acquisition.samplesPerPt;
}

bool SetAcquisitionRow(MAcquisition& acquisition, const DefaultRowValue& value) {
    switch (value.row) {
    case DefaultRow::Points:
    case DefaultRow::SamplesPerPt:
        CountOf(acquisition, value.row)->SetValue(int(value.value));
        return true;
    case DefaultRow::SampleRate:
        acquisition.sampleRate.SetValue(value.value);
        return true;
    case DefaultRow::SampleOnController:
        acquisition.sampleOnController.SetValue(value.value != 0.0);
        return true;
    case DefaultRow::StartTrigger:
        acquisition.startTrigger.SetValue(int(value.value));
        return true;
    case DefaultRow::StopTrigger:
        acquisition.stopTrigger.SetValue(int(value.value));
        return true;
    case DefaultRow::PauseAtBeamBreak:
        acquisition.pauseAtBeamBreak.SetValue(value.value != 0.0);
        return true;
    case DefaultRow::StableSpace:
    case DefaultRow::StableTime: {
        auto* stable = dynamic_cast<MStablePt*>(&acquisition);
        if (!stable)
            return false;
        if (value.row == DefaultRow::StableSpace)
            stable->stableSpace.SetValue(value.value);
        else
            stable->stableTime.SetValue(value.value);
        return true;
    }
    case DefaultRow::Increment: {
        auto* spatial = dynamic_cast<MSpatialScan*>(&acquisition);
        if (!spatial)
            return false;
        spatial->increment.SetValue(value.value);
        return true;
    }
    default:
        return false;
    }
}

bool SetOperationRow(MOperation& operation, const DefaultRowValue& value) {
    switch (value.row) {
    case DefaultRow::MakeGeometry:
        operation.makeGeometry.SetValue(value.value != 0.0);
        return true;
    case DefaultRow::BufferSize:
        operation.bufferSize.SetValue(int(value.value));
        return true;
    default:
        return false;
    }
}

void NameAndSet(MEntity& entity, const DefaultEntry& entry) {
    if (entry.name)
        entity.name = QString::fromUtf8(entry.name);
    for (const DefaultRowValue& value : entry.rows)
        DefaultProfiles::SetRow(entity, value);
}

// Thrown by the part makers for a place outside its list or an entry not
// found; caught before the profile would be appended.
struct PlaceOutside {
    QString what;
};

template <class T> T* EntryAt(const UlvoObArray<T>& list, int place, const char* what) {
    if (place < 0 || place >= list.GetSize())
        throw PlaceOutside{QStringLiteral("%1 place %2 is outside the list of %3")
                               .arg(QLatin1String(what))
                               .arg(place)
                               .arg(list.GetSize())};
    return list.GetAt(place);
}

template <class T> T* LastNamed(const UlvoObArray<T>& list, const char* name, const char* what) {
    for (int i = list.GetSize() - 1; i >= 0; --i)
        if (SameName(list.GetAt(i)->name, QString::fromUtf8(name)))
            return list.GetAt(i);
    throw PlaceOutside{QStringLiteral("no %1 \"%2\" among %3")
                           .arg(QLatin1String(what), QString::fromUtf8(name))
                           .arg(list.GetSize())};
}

template <class T> std::unique_ptr<T> NewPart(const DefaultPart& part) {
    std::unique_ptr<T> made(static_cast<T*>(part.make()));
    for (const DefaultRowValue& value : part.rows)
        DefaultProfiles::SetRow(*made, value);
    return made;
}

std::unique_ptr<MAcquisition> MakeAcquisition(MeasProfileWrapper& store, const DefaultSet& set,
                                              const DefaultPart& part) {
    const auto copy = [](const MAcquisition* entry) {
        return std::unique_ptr<MAcquisition>(entry->MakeNewCopy());
    };
    const auto& list = store.acquisitions;
    switch (part.kind) {
    case DefaultPart::Entry:
        DefaultProfiles::AppendAcquisition(store, set.acquisitions.at(size_t(part.index)));
        return copy(EntryAt(list, list.GetSize() - 1, "acquisition"));
    case DefaultPart::Place:
        return copy(EntryAt(list, part.index, "acquisition"));
    case DefaultPart::First:
        return copy(EntryAt(list, 0, "acquisition"));
    case DefaultPart::LastNamed:
        return copy(LastNamed(list, part.name, "acquisition"));
    case DefaultPart::CopyOf:
        return copy(static_cast<const MAcquisition*>(part.entity));
    case DefaultPart::New:
    case DefaultPart::NewThenLast:
        break;
    }
    return NewPart<MAcquisition>(part);
}

std::unique_ptr<MOperation> MakeOperation(MeasProfileWrapper& store, const DefaultSet& set,
                                          const DefaultPart& part) {
    const auto copy = [](const MOperation* entry) {
        return std::unique_ptr<MOperation>(entry->MakeNewCopy());
    };
    const auto& list = store.operations;
    switch (part.kind) {
    case DefaultPart::Entry: {
        const int before = list.GetSize();
        DefaultProfiles::AppendOperation(store, set.operations.at(size_t(part.index)), true);
        // A refused entry leaves the list as it was: no entry to copy.
        return copy(EntryAt(list, list.GetSize() > before ? list.GetSize() - 1 : -1, "operation"));
    }
    case DefaultPart::Place:
        return copy(EntryAt(list, part.index, "operation"));
    case DefaultPart::First:
        return copy(EntryAt(list, 0, "operation"));
    case DefaultPart::LastNamed:
        return copy(LastNamed(list, part.name, "operation"));
    case DefaultPart::CopyOf:
        return copy(static_cast<const MOperation*>(part.entity));
    case DefaultPart::New:
    case DefaultPart::NewThenLast:
        break;
    }
    return NewPart<MOperation>(part);
}

} // namespace

namespace DefaultProfiles {

const TrackerTypeTraits& Traits() {
    const TkrUserBox* box = VantorelApp::TrackerService();
    return TrackerTraits(box ? box->GetTrackerType() : -1);
}

bool IsTotalStation() {
    TkrUserBox* box = VantorelApp::TrackerService();
    return box && box->IsTotalStation();
}

bool TotalStationDefaults() {
    return !Traits().defaultsBeforeTotalStation && IsTotalStation();
}

bool SetRow(MEntity& entity, const DefaultRowValue& value) {
    bool set = false;
    if (value.row == DefaultRow::MeasureTime) {
        if (MParamDouble* measureTime = MeasureTimeOf(entity)) {
            measureTime->SetValue(value.value);
            // The sample count follows the measure time, as in every copy
            // of the entry and every profile made from it.
            SampleForMeasureTime(static_cast<MAcquisition&>(entity), value.value);
            set = true;
        }
    } else if (auto* acquisition = dynamic_cast<MAcquisition*>(&entity)) {
        set = SetAcquisitionRow(*acquisition, value);
    } else if (auto* operation = dynamic_cast<MOperation*>(&entity)) {
        set = SetOperationRow(*operation, value);
    }
    if (!set)
        AppLog::Warning(QStringLiteral("Default \"%1\" (%2) has no row %3; left as built.")
                            .arg(entity.name, entity.GetTypeName())
                            .arg(int(value.row)));
    return set;
}

void AppendAcquisition(MeasProfileWrapper& store, const DefaultEntry& entry) {
    {
        const std::unique_ptr<MEntity> temporary(entry.make());
        store.AddAcquisition(static_cast<const MAcquisition&>(*temporary));
    }
    NameAndSet(*store.acquisitions[store.acquisitions.GetSize() - 1], entry);
}

bool AppendOperation(MeasProfileWrapper& store, const DefaultEntry& entry,
                     bool refuseSendOperations) {
    {
        const std::unique_ptr<MEntity> temporary(entry.make());
        if (store.AddOperation(static_cast<MOperation&>(*temporary), refuseSendOperations) < 0) {
            AppLog::Warning(QStringLiteral("Default operation \"%1\" refused by the store.")
                                .arg(QString::fromUtf8(entry.name)));
            return false;
        }
    }
    MOperation& added = *store.operations[store.operations.GetSize() - 1];
    NameAndSet(added, entry);
    if (entry.lastFitProfile) {
        const GFitProfileWrapper* fitProfiles = store.FitProfiles();
        const GFitProfile* last =
            fitProfiles ? fitProfiles->GetAt(fitProfiles->GetSize() - 1) : nullptr;
        if (last)
            added.Getfp() = *last;
        else
            AppLog::Warning(QStringLiteral("No fit profile for default operation \"%1\"; it keeps "
                                           "its class's.")
                                .arg(added.name));
    }
    if (entry.planeFitPoints > 0 || entry.planeFitKeepsCount) {
        added.projectionPlane.fitToPoints = true;
        if (entry.planeFitPoints > 0)
            added.projectionPlane.pointsNeeded = entry.planeFitPoints;
        added.projectionPlane.SetHostPlaneName(kFitToPointsPlane);
    }
    return true;
}

bool AddFitProfile(MeasProfileWrapper& store, const DefaultFitProfile& fitProfile) {
    GFitProfileWrapper* fitProfiles = store.FitProfiles();
    GFitProfile* added =
        fitProfiles ? fitProfiles->AddProfile(fitProfile.kind, QString::fromUtf8(fitProfile.name))
                    : nullptr;
    if (!added) {
        AppLog::Warning(
            QStringLiteral("Default fit profile \"%1\" not added: no fit-profile store.")
                .arg(QString::fromUtf8(fitProfile.name)));
        return false;
    }
    added->SetOffsetMode(fitProfile.offsetMode);
    return true;
}

void TakeImage(MeasProfileWrapper& store, int profileIndex, int image) {
    for (int i = 0; i < store.profiles.GetSize(); ++i)
        if (i != profileIndex && store.profiles[i]->GetImageIndex() == image)
            store.profiles[i]->SetImageIndex(0);
    store.profiles[profileIndex]->SetImageIndex(image);
}

bool AddProfile(MeasProfileWrapper& store, const DefaultSet& set, const DefaultProfile& row) {
    auto profile = std::make_unique<MProfile>();
    profile->name = QString::fromUtf8(row.name);
    profile->SetIterations(row.iterations);
    profile->AddPart(std::make_unique<MTarget>());
    try {
        if (row.fitProfile >= 0)
            AddFitProfile(store, set.fitProfiles.at(size_t(row.fitProfile)));
        profile->AddPart(MakeAcquisition(store, set, row.acquisition));
        if (row.acquisition.kind == DefaultPart::NewThenLast)
            profile->SetAc(
                *EntryAt(store.acquisitions, store.acquisitions.GetSize() - 1, "acquisition"));
        profile->AddPart(MakeOperation(store, set, row.operation));
    } catch (const PlaceOutside& outside) {
        AppLog::Warning(QStringLiteral("Default profile \"%1\" not made: %2.")
                            .arg(profile->name, outside.what));
        return false;
    }
    profile->show = !row.hidden;
    const int index = store.profiles.Add(profile.release());
    if (row.autoProximity)
        store.autoProximityProfileName = store.profiles[index]->name;
    if (row.image > 0) {
        if (row.imageTaken)
            TakeImage(store, index, row.image);
        else
            store.profiles[index]->SetImageIndex(row.image);
    }
    return true;
}

bool BuildSet(MeasProfileWrapper& store, const DefaultSet& set) {
    for (const DefaultProfile& row : set.profiles)
        if (!AddProfile(store, set, row))
            return false;
    return true;
}

void TakeInto(MEntity& working, const MEntity& source) {
    try {
        working = source;
    } catch (const std::invalid_argument& e) {
        AppLog::Warning(QStringLiteral("\"%1\" not taken for the 6D profiles: %2")
                            .arg(source.name, QString::fromUtf8(e.what())));
    }
}

void EnsureProfile(MeasProfileWrapper& store, const DefaultSet& set,
                   const DefaultProfile& profile) {
    if (store.FindProfile(QString::fromUtf8(profile.name)) < 0)
        AddProfile(store, set, profile);
}

bool HasA6DReflector() {
    TkrUserBox* box = VantorelApp::TrackerService();
    return box && box->TkrHasA6DReflector();
}

bool HasSurfaceScan() {
    TkrUserBox* box = VantorelApp::TrackerService();
    return box && box->HasSurfaceScan();
}

std::vector<DefaultEntry> GeometryOperations(bool insidePlaneKeepsCount) {
    using R = DefaultRow;
    DefaultEntry inside{MakeDefault<MMakeCircle>, "Inside Circle", {{R::MakeGeometry, 1}}, true};
    if (insidePlaneKeepsCount)
        inside.planeFitKeepsCount = true;
    else
        inside.planeFitPoints = 20;
    return {
        {MakeDefault<MMakeSphere>, "Outside Sphere w_geom", {{R::MakeGeometry, 1}}},
        {MakeDefault<MMakeSphere>, "No Offset Sphere w_geom", {{R::MakeGeometry, 1}}, true},
        {MakeDefault<MMakeCircle>, "Outside Circle", {{R::MakeGeometry, 1}}},
        inside,
        {MakeDefault<MMakeCylinder>, "Cylinder w_geom", {{R::MakeGeometry, 1}}},
        {MakeDefault<MPlaneShiftPoints>, "Shift Pts Along Vector"},
    };
}

std::vector<DefaultFitProfile> GeometryFitProfiles() {
    return {
        {"Sphere (no offset)", GFitSphere, GFitProfile::OffsetNone},
        {"Inside Circle", GFitCircle, GFitProfile::OffsetInside},
    };
}

void TakeFrameOperations(MeasProfileWrapper& store, FrameOperations& working) {
    bool hasFrames = false;
    bool hasFrameUpdates = false;
    for (int i = 0; i < store.operations.GetSize(); ++i) {
        const MOperation& operation = *store.operations[i];
        if (SameName(operation.GetTypeName(), QStringLiteral("Send Frames"))) {
            TakeInto(working.frames, operation);
            hasFrames = true;
        } else if (SameName(operation.GetTypeName(), QStringLiteral("Send Frame Updates"))) {
            TakeInto(working.frameUpdates, operation);
            hasFrameUpdates = true;
        }
    }
    if (!hasFrameUpdates)
        store.AddOperation(working.frameUpdates, false);
    if (!hasFrames)
        store.AddOperation(working.frames, false);
}

bool AddSixDAdditions(MeasProfileWrapper& store, const SixDAdditions& additions) {
    FrameOperations working;
    TakeFrameOperations(store, working);
    DefaultProfile discrete{"6D Discrete Measurement", additions.discreteAcquisition,
                            DefaultParts::CopyPart(working.frames)};
    discrete.hidden = additions.discreteHidden;
    EnsureProfile(store, {}, discrete);
    DefaultProfile scan{"6D Scan", DefaultParts::New<MSpatialScan>(),
                        DefaultParts::CopyPart(working.frames)};
    scan.hidden = additions.scanHidden;
    EnsureProfile(store, {}, scan);
    return BuildSet(store, additions.following);
}

} // namespace DefaultProfiles

std::vector<DefaultProfile>
DefaultProfiles::TimedPointProfiles(const TimedPointProfileOptions& options) {
    using DefaultParts::New;
    using DefaultParts::PlacePart;
    DefaultProfile standardStable{"Standard Stable Pts. To VX", PlacePart(kStandardStablePt),
                                  New<MSendPoints>()};
    DefaultProfile preciseStable{"Precise Stable Pts. To VX", PlacePart(kPreciseStablePt),
                                 New<MSendPoints>(), options.preciseStableImage};
    DefaultProfile steady{"Steady Pt. To VX", PlacePart(kSteadyPt), New<MSendPoints>()};
    standardStable.hidden = options.laterStableHidden;
    preciseStable.hidden = options.laterStableHidden;
    steady.hidden = options.steadyHidden;
    return {
        {"Fast Pt. To VX", PlacePart(kFastPt), New<MSendPoints>(), 1},
        {"Standard Pt. To VX", PlacePart(kStandardPt), New<MSendPoints>()},
        {"Precise Pt. To VX", PlacePart(kPrecisePt), New<MSendPoints>()},
        {"Fast Stable Pts. To VX", PlacePart(kFastStablePt), New<MSendPoints>(), 2},
        standardStable,
        preciseStable,
        steady,
    };
}
