// The Reflectors and Targets dialog's new targets: the kinds made for the
// selected reflector, the copy of a target, and what becomes of a
// reflector's targets once a check has made a new definition from it.
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/profilegrids.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/ulvolang.h"
#include "vantorel/profiles/daddtargetsforreflector.h"
#include "vantorel/profiles/dreflectorsandtargets.h"
#include "vantorel/profiles/dtargoptionsforretroadd.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <memory>

namespace {

// The reflector types of scan targets.
bool IsScanTarget(int type) {
    return type == 11 || type == 15 || type == 16;
}

// Of the three scan types only this one has its own form in the nest and probe names; types 15 and
// 16 are named there by their planar offset.
constexpr int kPlainScanType = 11;

// The target on the reflector itself.
QString PlainName(const Reflector& reflector) {
    // The returned text is a format whose %s later takes the definition's name. The order of the
    // tests matters: a type 11 reflector with planar offset 0 becomes "Scan Target: %s", where the
    // offset test alone would call it an SMR.
    if (reflector.is6D)
        return QStringLiteral("%s");
    if (IsScanTarget(reflector.reflectorType))
        return QStringLiteral("Scan Target: %s");
    if (reflector.planarOffset == 0.0)
        return QStringLiteral("SMR: %s");
    return QStringLiteral("Probe: %s");
}

// The target in a nest of the kind.
QString NestName(const Reflector& reflector, const QString& kind) {
    if (reflector.is6D)
        return kind + QStringLiteral(" 6D: %s");
    if (reflector.reflectorType == kPlainScanType)
        return kind + QStringLiteral(": %s");
    // The comparison is exact, so even a tiny planar offset makes it a probe. The kind PinNest
    // with offset 0 gives "PinNest SMR: %s", with any other offset "PinNest Probe: %s".
    if (reflector.planarOffset == 0.0)
        return kind + QStringLiteral(" SMR: %s");
    return kind + QStringLiteral(" Probe: %s");
}

// The probe tip of the kind.
QString ProbeName(const Reflector& reflector, const QString& kind) {
    if (reflector.is6D)
        return kind + QStringLiteral(" 6D: %s");
    // The kind already contains the word Probe, so a reflector with a planar offset adds nothing:
    // "6mm Probe: %s", against "6mm Probe SMR: %s" for offset 0.
    if (reflector.reflectorType == kPlainScanType || reflector.planarOffset != 0.0)
        return kind + QStringLiteral(": %s");
    return kind + QStringLiteral(" SMR: %s");
}

} // namespace

// Turns each kind ticked in the dialog into one target in the working store. The dialog only
// collects ticks and lengths; the offsets and names are worked out here from the selected
// definition.
void DReflectorsAndTargets_TwoRefGrids::OnAddTargets() {
    const int index = GetSelectedReflectorIndex();
    if (index < 0) {
        AfxMessageBox(Tr("Select a Reflector"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const Reflector& definition = *WorkingLibrary()->GetAt(index);
    DAddTargetsForReflector dialog(definition.name, definition.radius, this);
    DlgFontCode::PreModalWithFont(&dialog);
    if (dialog.DoModal() != IDOK)
        return;
    // Lengths typed in the dialog are in the display unit and are converted to metres, the unit of
    // the fixed tip sizes below. With inches, a custom radius of 0.5 becomes 0.0127.
    const double unit = Units::UnitToMeters[Units::distunit];
    const double r = definition.radius;
    const double probe = dialog.customRadius * unit;
    struct Kind {
        int ticked;
        double extraPlanarOffset;
        double lateralOffset;
        QString pattern;
    };
    // A probe tip gets its radius less the reflector's as extra planar offset, and its radius as
    // lateral offset. For r = 0.01905 the 6 mm tip has 0.003 - 0.01905 = -0.01605 and 0.003, while
    // the point probe, with radius 0, has -0.01905 and 0. The nests take their offsets from the
    // dialog, and only the pin nest has a lateral one.
    const Kind kinds[] = {
        {dialog.smrOrProbe, definition.planarOffset, r, PlainName(definition)},
        {dialog.pinNest, dialog.pinPlanar * unit, dialog.pinLateral * unit,
         NestName(definition, QStringLiteral("PinNest"))},
        {dialog.planeNest, dialog.planePlanar * unit, 0.0,
         NestName(definition, QStringLiteral("PlaneNest"))},
        {dialog.edgeNest, dialog.edgePlanar * unit, 0.0,
         NestName(definition, QStringLiteral("EdgeNest"))},
        {dialog.probe6mm, 0.003 - r, 0.003, ProbeName(definition, QStringLiteral("6mm Probe"))},
        {dialog.probe3mm, 0.0015 - r, 0.0015, ProbeName(definition, QStringLiteral("3mm Probe"))},
        {dialog.pointProbe, -r, 0.0, ProbeName(definition, QStringLiteral("Point Probe"))},
        {dialog.customProbe, probe - r, probe,
         ProbeName(definition, QStringLiteral("Custom Probe"))},
    };
    for (const Kind& kind : kinds) {
        if (!kind.ticked)
            continue;
        MTarget target;
        *target.reflector = definition;
        // The definition may be the active one, and its flag came along with the assignment; a new
        // target must not carry it.
        target.reflector->isActive = false;
        target.probeRadius = r;
        target.extraPlanarOffset = kind.extraPlanarOffset;
        target.lateralOffset = kind.lateralOffset;
        // The pattern is the format and the definition's name an argument, so a percent sign in
        // the name is printed as it is. "PinNest SMR: %s" with Ball gives "PinNest SMR: Ball".
        target.name =
            QString::asprintf(qUtf8Printable(kind.pattern), qUtf8Printable(definition.name));
        WorkingStore()->AddTarget(target);
    }
    // One rebuild serves all the targets added, and the scroll has to follow it to act on the new
    // rows.
    RebuildTargetGrid();
    TargetGrid().ScrollToBottom();
}

// Goes from the focused row to the target's name and from there to its index in the working store,
// so grid rows and store positions need not agree. A row without a target name, or a name the
// store lacks, ends it silently.
void DReflectorsAndTargets_TwoRefGrids::OnCopyTarget() {
    const int row = TargetGrid().GetFocusCell().row;
    QString name;
    if (row < 1 || row >= TargetGrid().GetRowCount() ||
        !ProfileGrids::GetTargetRowTargetName(TargetGrid(), row, name))
        return;
    const int index = WorkingStore()->FindTarget(name);
    if (index < 0)
        return;
    MTarget copy;
    // Copies the target's contents, not the pointer. The active flag is cleared afterwards, or
    // copying the active target would hand the store a second active one.
    copy = *WorkingStore()->targets[index];
    copy.active = false;
    WorkingStore()->AddTarget(copy);
    RebuildTargetGrid();
    TargetGrid().ScrollToBottom();
}

// Expects both indices to be valid in the working library, so the new definition must be added
// before the call. Both references stay usable because nothing below adds to the library.
void DReflectorsAndTargets_TwoRefGrids::OfferTargetOptionsForNewReflector(int referenceIndex,
                                                                          int newIndex) {
    MeasProfileWrapper& store = *WorkingStore();
    const Reflector& reference = *WorkingLibrary()->GetAt(referenceIndex);
    const Reflector& added = *WorkingLibrary()->GetAt(newIndex);
    QStringList names;
    QList<int> indices;
    // Targets are found by the reference's name. The names are only shown to the operator; the
    // indices are what the changes below work on.
    if (!store.GetTargetsUsingReflector(reference.name, names, indices)) {
        AfxMessageBox(QString::asprintf("There are currently no Targets using Reflector %s.\nYou "
                                        "might want to check Target definitions and change "
                                        "reflectors or add targets.",
                                        qUtf8Printable(reference.name)),
                      MB_OK | MB_ICONINFORMATION);
    } else {
        DTargOptionsForRetroAdd dialog(
            QString::asprintf("The Targets shown below are using Reflector '%s'.  A new UserDef "
                              "Reflector will be added and called '%s'.\n",
                              qUtf8Printable(reference.name), qUtf8Printable(added.name)),
            names, store.retroAddTargetOption, this);
        DlgFontCode::PreModalWithFont(&dialog);
        if (dialog.DoModal() != IDOK) {
            // Cancel leaves the targets and the remembered option alone, but the new definition is
            // already in the library, so the user grid still has to be refreshed.
            StartRefresh(kUserGridTimer, 100);
            return;
        }
        // Kept in the working store and passed to this dialog the next time, whichever option was
        // picked.
        store.retroAddTargetOption = dialog.option;
        // Overwrites the reflector inside each target and leaves the target's name alone. One of
        // them may be the active target, so the library is synced to it before the maker's grid is
        // filled from that library.
        if (dialog.option == 0) {
            for (const int index : indices)
                *store.targets[index]->reflector = added;
            store.SyncActiveTargetToReflector(*WorkingLibrary(), true, false);
            WorkingLibrary()->BuildMfcrReflectorGrid(MfcrGrid());
        } else if (dialog.option == 1) {
            // Runs over the indices gathered beforehand, so the targets added here are not copied
            // in turn. This relies on AddTarget leaving the earlier positions unchanged.
            for (const int index : indices) {
                MTarget similar;
                // The whole target is copied first; the new reflector and the cleared flag must
                // come after, or this assignment would overwrite them.
                similar = *store.targets[index];
                *similar.reflector = added;
                similar.active = false;
                store.AddTarget(similar);
            }
        }
    }
    // Reached with any option and also when no target used the reference. The grids are rebuilt
    // later by timer, the user grid first.
    StartRefresh(kUserGridTimer, 100);
    StartRefresh(kTargetGridTimer, 200);
}
