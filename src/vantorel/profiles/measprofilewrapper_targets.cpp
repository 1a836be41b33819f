// The store's targets: lookups, the active target, and keeping the targets
// and the tracker's reflectors in step.
#include "vantorel/profiles/measprofilewrapper.h"

#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/profiles/profilenames.h"

#include <algorithm>

// The caller's own target is renamed too, so it shows the name under which the store keeps its
// copy. The store owns that copy and the caller keeps the original.
void MeasProfileWrapper::AddTarget(MTarget& target) {
    target.name = MakeUniqueTargetName(target.name, -1);
    targets.Add(target.MakeNewCopy());
}

// Puts one asterisk after another in front until no other target has the name: with "SMR: A" and
// "*SMR: A" taken, a further "SMR: A" becomes "**SMR: A". AddTarget passes -1 because its target
// is not in the list yet.
QString MeasProfileWrapper::MakeUniqueTargetName(const QString& name, int skipIndex) const {
    QString unique = name;
    while (TargetNameExists(unique, skipIndex))
        unique.prepend(QLatin1Char('*'));
    return unique;
}

bool MeasProfileWrapper::TargetNameExists(const QString& name, int skipIndex) const {
    return ProfileNames::NameExistsElsewhere(targets, name, skipIndex);
}

// Takes the last target of the name, while GetTarget and SetActiveTarget take the first. The two
// agree as long as names are unique, which AddTarget sees to for the targets it adds.
int MeasProfileWrapper::FindTarget(const QString& name) const {
    return ProfileNames::FindLast(targets, name);
}

// "Active" is a reserved word here: it asks for the target with the active flag, and a target that
// really bears this name cannot be fetched by it. Asking for it can also change the store, because
// a target is made active when none is. Any other name is a plain lookup with null for no match.
// The pointer stays the store's.
MTarget* MeasProfileWrapper::GetTarget(const QString& name) {
    if (!SameName(name, QStringLiteral("Active"))) {
        const int index = ProfileNames::FindFirst(targets, name);
        return index < 0 ? nullptr : targets[index];
    }
    if (MTarget* active = GetActiveTarget())
        return active;
    if (!targets.IsEmpty()) {
        // The flag is set before the sync, so the sync finds an active target on entry and, as
        // preferTarget is true, normally lets it choose the reflector.
        targets[0]->active = true;
        if (TkrUserBox* box = VantorelApp::TrackerService())
            if (ReflectorWrapper* reflectors = box->GetCurrentReflectors())
                SyncActiveTargetToReflector(*reflectors, true, false);
        // Asked again instead of returning the first target, because the sync can move the flag to
        // another one.
        return GetActiveTarget();
    }
    AfxMessageBox(UlvoLang.Translate(QStringLiteral("You must set an Active Target...")),
                  MB_OK | MB_ICONINFORMATION);
    // With an empty list only the application can help. The result is looked up afresh and may
    // still be null.
    if (VantorelAppLink* app = VantorelApp::Link())
        app->EnsureActiveTarget();
    else
        AppLog::Warning(QStringLiteral("No application to set an active target with."));
    return GetActiveTarget();
}

// Not const, because GetTarget may activate a target or show a message on the way.
std::unique_ptr<MTarget> MeasProfileWrapper::GetActiveTargetCopy() {
    const MTarget* active = GetTarget(QStringLiteral("Active"));
    return std::unique_ptr<MTarget>(active ? active->MakeNewCopy() : nullptr);
}

bool MeasProfileWrapper::HasActiveTarget() const {
    return GetActiveTarget() != nullptr;
}

MTarget* MeasProfileWrapper::GetActiveTarget() const {
    const int index = GetActiveTargetIndex();
    // Index 0 can also mean that no target is active or the list is empty, so both the size and
    // the flag are tested before the target is handed out.
    return index < targets.GetSize() && targets[index]->active ? targets[index] : nullptr;
}

// Returns 0 both for an active first target and for none at all; a caller that must tell them
// apart uses HasActiveTarget or GetActiveTarget.
int MeasProfileWrapper::GetActiveTargetIndex() const {
    for (int i = 0; i < targets.GetSize(); ++i)
        if (targets[i]->active)
            return i;
    return 0;
}

QString MeasProfileWrapper::GetActiveTargetName() const {
    const MTarget* active = GetActiveTarget();
    return active ? active->name : QString();
}

QString MeasProfileWrapper::GetActiveTargetReflectorName() const {
    const MTarget* active = GetActiveTarget();
    return active ? active->reflector->name : QString();
}

// Leaves all three outputs untouched when no target is active.
bool MeasProfileWrapper::GetActiveTargetInfo(QString& name, QString& reflectorName,
                                             double& admOffset) const {
    const MTarget* active = GetActiveTarget();
    if (!active)
        return false;
    name = active->name;
    reflectorName = active->reflector->name;
    admOffset = active->ADMOffset();
    return true;
}

bool MeasProfileWrapper::GetActiveTargetOffsets(double& planar, double& radial) const {
    const MTarget* active = GetActiveTarget();
    if (!active)
        return false;
    // Both offsets are converted from local units to inches here, whereas GetActiveTargetInfo
    // passes its offset on as the target gives it.
    planar = active->PlanarOffset() * Units::LocalToInches;
    radial = active->RadialOffset() * Units::LocalToInches;
    return true;
}

bool MeasProfileWrapper::FindTargetNameContaining(const QString& text, QString& name,
                                                  QString& reflectorName) const {
    // Every string contains the empty one, so without this test an empty text would match the
    // first target.
    if (text.isEmpty())
        return false;
    for (int i = 0; i < targets.GetSize(); ++i) {
        if (targets[i]->name.contains(text)) {
            name = targets[i]->name;
            reflectorName = targets[i]->reflector->name;
            return true;
        }
    }
    return false;
}

// Appends to both lists without clearing them, and the result only tells whether names has
// entries. Pass empty lists to learn whether this reflector is in use.
bool MeasProfileWrapper::GetTargetsUsingReflector(const QString& reflectorName, QStringList& names,
                                                  QList<int>& indices) const {
    for (int i = 0; i < targets.GetSize(); ++i) {
        if (SameName(targets[i]->reflector->name, reflectorName)) {
            names.append(targets[i]->name);
            indices.append(i);
        }
    }
    return !names.isEmpty();
}

// The names come grouped in the order of the given reflectors, and in list order within each
// group. A reflector given twice yields its targets twice.
void MeasProfileWrapper::GetTargetNamesUsingReflectors(const QStringList& reflectorNames,
                                                       QStringList& names) const {
    for (const QString& reflectorName : reflectorNames)
        for (int i = 0; i < targets.GetSize(); ++i)
            if (SameName(targets[i]->reflector->name, reflectorName))
                names.append(targets[i]->name);
}

bool MeasProfileWrapper::GetProfilesUsingTarget(const QString&, QStringList& names,
                                                QList<int>&) const {
    // Profiles hold their own target copy; none uses a stored target.
    return !names.isEmpty();
}

void MeasProfileWrapper::RemoveAllTargets() {
    targets.DeleteAll();
}

void MeasProfileWrapper::RemoveTargetsOfReflectors(const QStringList& reflectorNames) {
    // Going backwards keeps the indices still to be visited valid while entries are taken out. The
    // store owns its targets, so each one taken out is deleted here.
    for (int i = targets.GetSize() - 1; i >= 0; --i) {
        const QString& reflectorName = targets[i]->reflector->name;
        if (std::any_of(reflectorNames.begin(), reflectorNames.end(),
                        [&](const QString& name) { return SameName(name, reflectorName); }))
            delete targets.TakeAt(i);
    }
}

// Sets the flag directly, without the selectability and measuring mode tests of SetActiveTarget.
// The flags are cleared before the name is looked up, so an unknown name leaves no target active
// and the displays are not updated. The reflector name serves only the home button.
void MeasProfileWrapper::MarkActiveTarget(const QString& reflectorName, const QString& targetName) {
    if (targets.IsEmpty())
        return;
    for (int i = 0; i < targets.GetSize(); ++i)
        targets[i]->active = false;
    const int index = ProfileNames::FindFirst(targets, targetName);
    if (index < 0)
        return;
    targets[index]->active = true;
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
        dialog->ShowTargetQuickSelectState(index);
    if (VantorelAppLink* app = VantorelApp::Link()) {
        app->UpdateHomeButton(reflectorName);
        app->UpdateMeasureButton();
    }
    SendTrackerAttributes();
}

bool MeasProfileWrapper::SetActiveTarget(const QString& name, bool fromTracker) {
    const int index = ProfileNames::FindFirst(targets, name);
    if (index < 0)
        return false;
    const MTarget* active = GetActiveTarget();
    // A target that is already active counts as success, and none of the tests below are run again
    // for it.
    if (active && SameName(active->name, name))
        return true;
    MTarget* target = targets[index];
    const QString title = UlvoLang.Translate(QStringLiteral("Error Setting Active Target"));
    // A reflector that is not selectable can become active only when the request comes from the
    // tracker, as after the beam was locked onto it.
    if (!fromTracker && !target->reflector->isSelectable) {
        SendInstReport(title, {QString::asprintf("%s", qUtf8Printable(name)) +
                                   UlvoLang.Translate(QStringLiteral(" is not selectable.")),
                               UlvoLang.Translate(
                                   QStringLiteral("It must be set by locking the beam onto it."))});
        return false;
    }
    // Every refusal comes before any flag changes.
    TkrUserBox* box = VantorelApp::TrackerService();
    // Reflectors that are not 6D need the tracker service's consent. A 6D one is held to a
    // stationary measuring mode, and only on a started tracker whose type requires it. Without a
    // service neither test applies.
    if (!target->reflector->is6D) {
        if (box && !box->IsOKtoSet3dTargetActive())
            return false;
    } else if (box && box->IsStarted() && Traits(box).sixDProbeNeedsStationaryProfile) {
        const std::unique_ptr<MAcquisition> inUse(GetCurrentAcquisition());
        // Without a current acquisition there is no mode to object to, and the target is accepted.
        if (inUse && box->IsStarted() && !IsStationaryMode(inUse->GetAcmode())) {
            MessageBeep(MB_ICONERROR);
            QString message;
            // In a continuous mode the store first tries to switch to a stationary profile and
            // refuses the target only when that fails. The profile is looked up by its translated
            // name, since the stored names are in the operator's language.
            if (!SetMeasureProfileByName(UlvoLang.Translate(QStringLiteral("Fast Pt. To VX")),
                                         message)) {
                SendInstReport(
                    title, {UlvoLang.Translate(QStringLiteral(
                                "Attempt to set BProbe active when in Continuous Measure Mode.")),
                            UlvoLang.Translate(QStringLiteral(
                                "The BProbe cannot perform continuous measurements, and therefore "
                                "cannot be set active unless the current measure profile has a "
                                "stationary measurement Acquisition."))});
                return false;
            }
            if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
                dialog->FillProfileCombo();
            SendInstReport(
                UlvoLang.Translate(QStringLiteral("Measure Profile Reset")),
                {UlvoLang.Translate(QStringLiteral(
                     "Attempted to set BProbe active when in Continuous Measure Mode.")),
                 UlvoLang.Translate(QStringLiteral(
                     "The BProbe cannot perform continuous measurements. Selected Profile was "
                     "set to 'Fast Pt. To VX' automatically."))});
            // Read from the profile that has just become current; inUse is still a copy from the
            // one before.
            const MAcquisition* now = profiles[currentProfileIndex]->GetAc();
            const double rate = now->sampleRate.GetValue();
            // The measuring time is samples divided by rate, with at least 0.5 passed on: 200
            // samples at 100 give 2.0, while 10 samples at 100 give 0.1 and are raised to 0.5. A
            // rate of zero skips the division and also ends at 0.5.
            const double seconds = rate > 0.0 ? now->samplesPerPt.GetValue() / rate : 0.0;
            box->SetStationaryMeasMode(std::max(seconds, 0.5), false);
        }
    }
    // Reached only when nothing has refused, so a failed call leaves the previous target active.
    for (int i = 0; i < targets.GetSize(); ++i)
        if (!SameName(targets[i]->name, name))
            targets[i]->active = false;
    target->active = true;
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
        dialog->ShowTargetQuickSelectState(index);
    return true;
}

// Brings the active target and the active reflector together in one of three ways. For certain
// reflector kinds the reflector decides and only the target is changed. Otherwise the active
// target decides if preferTarget is set, or else the active reflector does, and the reflector is
// then set by name in both cases.
void MeasProfileWrapper::SyncActiveTargetToReflector(ReflectorWrapper& reflectors,
                                                     bool preferTarget, bool fromTracker) {
    // Remembered now because the flags may be cleared below; it decides both whether the target
    // can lead and whether attributes are sent at the end.
    const bool activeOnEntry = HasActiveTarget();
    TkrUserBox* box = VantorelApp::TrackerService();
    const TrackerTypeTraits& traits = Traits(box);
    const int activeReflector = [&] {
        for (int r = 0; r < reflectors.GetCount(); ++r)
            if (reflectors.GetAt(r)->isActive)
                return r;
        return -1;
    }();
    const Reflector* active = activeReflector >= 0 ? reflectors.GetAt(activeReflector) : nullptr;
    // The tracker type's traits and the kind of the active reflector must both fit. Without an
    // active reflector this is false.
    const bool byReflectorKind =
        active &&
        ((traits.syncsTargetBySixDofKind && (active->probeType == 4 || active->probeType == 5)) ||
         (traits.syncsTargetByReflectorType12 && active->reflectorType == 12));
    if (byReflectorKind) {
        bool done = false;
        for (int r = 0; r < reflectors.GetCount() && !done; ++r) {
            if (!reflectors.GetAt(r)->isActive)
                continue;
            for (int t = 0; t < targets.GetSize() && !done; ++t) {
                if (SameName(targets[t]->reflector->name, reflectors.GetAt(r)->name)) {
                    SetActiveTarget(targets[t]->name, fromTracker);
                    // Set whether or not SetActiveTarget accepted the target, so only the first
                    // target of the reflector is tried.
                    done = true;
                }
            }
        }
    } else {
        // A preference for the target means nothing when none was active on entry; the reflector
        // then decides.
        const bool targetDecides = preferTarget && activeOnEntry;
        bool walk = true;
        if (targetDecides) {
            // Clears the flags so that only the reflector set by name below ends up active. This
            // has to come after the active reflector was looked up above.
            for (int r = 0; r < reflectors.GetCount(); ++r)
                reflectors.GetAt(r)->isActive = false;
        } else if (!active) {
            // Neither side has anything to follow, so both stay as they are.
            walk = false;
        } else {
            // With the flags cleared, SetActiveTarget cannot return early for a target that was
            // already active, so its tests run and the quick-select state is shown again.
            for (int t = 0; t < targets.GetSize(); ++t)
                targets[t]->active = false;
        }
        bool done = !walk;
        for (int r = 0; r < reflectors.GetCount() && !done; ++r) {
            const Reflector* reflector = reflectors.GetAt(r);
            for (int t = 0; t < targets.GetSize() && !done; ++t) {
                if (!SameName(targets[t]->reflector->name, reflector->name))
                    continue;
                // Only pairs with the same reflector name get here. The pair counts when the
                // deciding side's member is the active one, and the first such pair ends both
                // loops.
                if (targetDecides ? targets[t]->active : reflector->isActive) {
                    // A copy, because the calls below act on the store and on the list that the
                    // reflector pointer leads into.
                    const QString reflectorName = reflector->name;
                    if (!targetDecides)
                        SetActiveTarget(targets[t]->name, fromTracker);
                    reflectors.SetActiveReflectorByName(reflectorName, false);
                    done = true;
                }
            }
        }
    }
    // GetTarget sets its flag before it calls, so its first activation is sent as well. A target
    // activated here with none active on entry is not.
    if (activeOnEntry)
        SendTrackerAttributes();
}

// The first test that fits decides, so a 6D reflector with radius 0 keeps its bare name and does
// not become a "Retro". A plain reflector of radius 0.75 without planar offset gives "SMR: " and
// its name, and the same one with a planar offset gives "Retro: " and its name.
QString MeasProfileWrapper::TargetNameForReflector(const Reflector& reflector) {
    const char* format = "SMR: %s";
    if (reflector.is6D || reflector.reflectorType == 9)
        format = "%s";
    else if (reflector.reflectorType == 11 || reflector.reflectorType == 15 ||
             reflector.reflectorType == 16)
        format = "Scan Target: %s";
    else if (reflector.radius == 0.0 || reflector.planarOffset != 0.0)
        format = "Retro: %s";
    // The format is one of the literals above and the reflector's name is only an argument, so a
    // percent sign in the name is printed as it is. For %s, asprintf expects UTF-8.
    return QString::asprintf(format, qUtf8Printable(reflector.name));
}

namespace {
// Builds a target around its own copy of the reflector's values. The radius goes into both the
// probe radius and the lateral offset. The name is not yet checked for uniqueness; AddTarget does
// that.
MTarget TargetForReflector(const Reflector& reflector, bool active) {
    MTarget target;
    *target.reflector = reflector;
    target.active = active;
    target.probeRadius = reflector.radius;
    target.extraPlanarOffset = reflector.planarOffset;
    target.lateralOffset = reflector.radius;
    target.name = MeasProfileWrapper::TargetNameForReflector(reflector);
    return target;
}
} // namespace

// Appends one target for each tracker reflector and removes nothing, so building over existing
// targets yields names with asterisks. Clear the list first for a fresh set.
void MeasProfileWrapper::BuildDefaultTargets() {
    TkrUserBox* box = VantorelApp::TrackerService();
    const ReflectorWrapper* current = box ? box->GetCurrentReflectors() : nullptr;
    if (!current) {
        AppLog::Warning(QStringLiteral("No tracker reflectors to build the default targets from."));
        return;
    }
    // The loop works on a copy of its own, which is deleted on return, and leaves the tracker's
    // list alone.
    const std::unique_ptr<ReflectorWrapper> copy(current->MakeNewCopy());
    for (int r = 0; r < copy->GetCount(); ++r) {
        MTarget target = TargetForReflector(*copy->GetAt(r), copy->GetAt(r)->isActive);
        AddTarget(target);
    }
}

// Updates every target that holds a reflector of the same name, not just the first. The probe
// radius is always taken over. The offsets and the shank length follow only for 6D reflectors on
// tracker types that ask for it, and other targets keep theirs.
void MeasProfileWrapper::UpdateTargetsFromReflectors(const ReflectorWrapper& reflectors) {
    const bool copiesOffsets =
        Traits(VantorelApp::TrackerService()).copies6DReflectorOffsetsToTargets;
    for (int r = 0; r < reflectors.GetCount(); ++r) {
        const Reflector& reflector = *reflectors.GetAt(r);
        bool matched = false;
        for (int t = 0; t < targets.GetSize(); ++t) {
            MTarget& target = *targets[t];
            if (!SameName(target.reflector->name, reflector.name))
                continue;
            matched = true;
            if (reflector.is6D && copiesOffsets) {
                target.extraPlanarOffset = reflector.planarOffset;
                target.lateralOffset = reflector.radius;
                target.reflector->shankLength = reflector.shankLength;
            }
            target.probeRadius = reflector.radius;
        }
        if (!matched) {
            // Added as inactive so that a newly found reflector does not disturb the active
            // target. It joins the list being searched, so a second reflector of the same name
            // finds it and adds no other.
            MTarget target = TargetForReflector(reflector, false);
            AddTarget(target);
        }
    }
}

// The way back carries only the face offsets and their log, not the radius or the other offsets.
// If several targets hold the reflector, the last one that fits has its values kept.
void MeasProfileWrapper::UpdateReflectorsFromTargets(ReflectorWrapper& reflectors) const {
    for (int r = 0; r < reflectors.GetCount(); ++r) {
        Reflector& reflector = *reflectors.GetAt(r);
        for (int t = 0; t < targets.GetSize(); ++t) {
            const MTarget& target = *targets[t];
            if (!SameName(target.reflector->name, reflector.name))
                continue;
            const int count = reflector.faceOffsets->GetCount();
            // Offsets are taken over only between sets of the same size that are not empty: 4
            // against 4 are copied, while 4 against 6 or 0 against 0 leave the reflector as it
            // was.
            if (count > 0 && count == target.reflector->faceOffsets->GetCount()) {
                *reflector.faceOffsets = *target.reflector->faceOffsets;
                reflector.log = target.reflector->log;
            }
        }
    }
}
