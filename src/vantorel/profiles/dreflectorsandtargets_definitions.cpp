// The Reflectors and Targets dialog's new reflector definitions: a user
// copy of a maker's definition, one measured in the tracker's nest, the
// IFM and ADM checks of the selected one, and the reload of the maker's
// definitions. Each commands the instrument at once.
#include "framework/ui/messagebox.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/reflectorgrids.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/profiles/dreflectorsandtargets.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/profiles/profilenames.h"

#include <QApplication>
#include <memory>

namespace {

// The significance of the history entries made here.
constexpr int kHistorySignificance = 150;

} // namespace

// Copies the definition in the focused row of the maker's grid. Everything up to AddReflector
// works on local objects, so a return before it leaves the library and the grids as they were,
// though the tracker may already have been homed.
void DReflectorsAndTargets_TwoRefGrids::OnCopyMfcrReflector() {
    const int row = MfcrGrid().GetFocusCell().row;
    if (row < 1 || row >= MfcrGrid().GetRowCount())
        return;
    const QString name = MfcrRowName(row);
    ReflectorWrapper& library = *WorkingLibrary();
    std::unique_ptr<Reflector> source;
    // The loop runs on after a match, so the last maker's definition of that name wins, the same
    // rule GetSelectedReflectorIndex follows. The source is a separate copy and does not depend on
    // the library's entry, which matters once the library grows below.
    for (int i = 0; i < library.GetCount(); ++i) {
        const Reflector& definition = *library.GetAt(i);
        if (definition.IsMfcrDef() && SameName(definition.name, name))
            source.reset(definition.MakeNewCopy());
    }
    if (!source)
        return;
    // Starts as a duplicate and then changes only what marks it as the operator's: a source named
    // Ball gives "copy: Ball", not the maker's and not active.
    Reflector copy(*source);
    copy.name = QString::asprintf("copy: %s", qUtf8Printable(source->name));
    copy.isMfcr = false;
    copy.isActive = false;
    if (copy.is6D) {
        AfxMessageBox(Tr("Cannot make a user defined copy of a 6D retro."),
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Only user definitions count as duplicates. The question comes up for each one that matches,
    // and a single answer other than Yes gives up the copy.
    for (int i = 0; i < library.GetCount(); ++i) {
        const Reflector& definition = *library.GetAt(i);
        if (!definition.IsMfcrDef() && SameName(definition.name, copy.name) &&
            AfxMessageBox(Tr("A reflector by this name already exists.\nAdd anyway? ('*' will be "
                             "prepended to the name.)"),
                          MB_YESNO) != IDYES)
            return;
    }
    // Total stations and trackers with this trait keep the nest position copied from the source.
    // For the rest the tracker must home on the source first, and a refusal, a missing service or
    // a failed homing ends the copy here.
    if (!TrackerTraits(TrackerType()).copiesNestPositionWithoutHoming && !IsTotalStation()) {
        if (AfxMessageBox(QString::asprintf("Place %s reflector\nin the tracker mounted nest, "
                                            "and press YES.\n",
                                            qUtf8Printable(source->name)),
                          MB_YESNO) != IDYES ||
            !m_box || !m_box->Home(*source, 0.0))
            return;
        // Read only after Home has succeeded, so the baseline belongs to the reflector now in the
        // nest.
        copy.nestPosition = m_box->GetClosureBaseline();
    }
    // Logged before the add, so the definition enters the library with its origin already
    // recorded.
    copy.log.AddEntry(QString::asprintf("Created from %s", qUtf8Printable(source->name)),
                      kHistorySignificance);
    library.AddReflector(copy);
    ReflectorGrids::AddUserReflectorRow(UserGrid(), copy.name, copy.distanceOffset, false,
                                        IsTotalStation());
    // Rebuilt directly instead of by timer, because the command comes from a button and not from
    // an edit inside the target grid.
    RebuildTargetGrid();
}

// Makes a definition from the closure baseline alone, without homing. The trackers turned away
// here are those for which OnCopyMfcrReflector skips the homing.
void DReflectorsAndTargets_TwoRefGrids::OnMeasureInNest() {
    if (TrackerTraits(TrackerType()).copiesNestPositionWithoutHoming) {
        AfxMessageBox(Tr("Just use the Add:Copy Utility for this tracker type.\n"),
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The distance is tested after the answer, since the operator moves the reflector into the
    // nest while the question is open. Without a valid distance nothing is added.
    if (AfxMessageBox(Tr("With the beam locked on the desired reflector, place\nthe reflector in "
                         "the tracker mounted nest, and press YES.\n"),
                      MB_YESNO) != IDYES ||
        !m_box || !m_box->ValidDist())
        return;
    // Fields not set here keep the defaults of Reflector, and the name is the same for each
    // measurement.
    Reflector measured;
    measured.name = QStringLiteral("measured");
    measured.nestPosition = m_box->GetClosureBaseline();
    measured.isMfcr = false;
    measured.log.AddEntry(QStringLiteral("Created by Measuring."), kHistorySignificance);
    WorkingLibrary()->AddReflector(measured);
    ReflectorGrids::AddUserReflectorRow(UserGrid(), measured.name, measured.distanceOffset, false,
                                        IsTotalStation());
    RebuildTargetGrid();
}

// Runs the IFM or the ADM check on the selected definition. What happens to the result depends on
// whose definition it is: a maker's one stays as it is and the result is added beside it, while a
// user's one is overwritten.
void DReflectorsAndTargets_TwoRefGrids::OnOpCheck(bool adm) {
    // Both checks need the IFM, so this test comes before the choice between them.
    if (!m_box || !m_box->HasIFM()) {
        AfxMessageBox(Tr("This tracker has no standard IFM."), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const int index = GetSelectedReflectorIndex();
    if (index < 0) {
        AfxMessageBox(Tr("Please select a reflector to check."), MB_OK | MB_ICONINFORMATION);
        return;
    }
    VantorelAppLink* app = VantorelApp::Link();
    // A copy, so the values checked and the test below do not change when the library takes the
    // result.
    const Reflector reference(*WorkingLibrary()->GetAt(index));
    Reflector result;
    QStringList report;
    if (!app || !(adm ? app->ADMOpCheck(reference, result, report)
                      : app->IFMOpCheck(reference, result, report)))
        return;
    // AddReflector returns the new definition's index, which goes on together with the
    // reference's. The grids are not touched here, because the called method starts their refresh
    // timers.
    if (reference.IsMfcrDef()) {
        const int added = WorkingLibrary()->AddReflector(result);
        OfferTargetOptionsForNewReflector(index, added);
        return;
    }
    *WorkingLibrary()->GetAt(index) = result;
    if (adm)
        WorkingLibrary()->BuildUserReflectorGrid(UserGrid());
}

// Reloads through the tracker service, then replaces both working copies with what the service and
// the application's store hold afterwards. Edits made in the dialog and not yet confirmed by OK
// are therefore lost.
void DReflectorsAndTargets_TwoRefGrids::OnReload() {
    MeasProfileWrapper* appStore = VantorelApp::ProfileStore();
    if (!m_box || !appStore)
        return;
    QStringList mfcrNames;
    WorkingLibrary()->GetMfcrDefNames(mfcrNames);
    QStringList targetNames;
    appStore->GetTargetNamesUsingReflectors(mfcrNames, targetNames);
    QString text = QString::asprintf(
        "%s:\n", qUtf8Printable(Tr("The following Targets are using Mfcr Defined Reflectors")));
    if (targetNames.isEmpty())
        text += QStringLiteral("  None");
    for (const QString& target : targetNames)
        text += QString::asprintf("  %s\n", qUtf8Printable(target));
    text += QString::asprintf(
        "\n%s:\n", qUtf8Printable(Tr(
                       "The following Measurement Profiles are using one of the above Targets")));
    text += QStringLiteral("  None");
    text += QString::asprintf(
        "\n%s\n\n%s\n%s",
        qUtf8Printable(Tr("Any of these Targets and Profiles will be removed if\ntheir "
                          "Reflector/Probe definitions no longer exist.")),
        qUtf8Printable(Tr("NOTE: This operation cannot be undone with 'Cancel'.")),
        qUtf8Printable(Tr("Continue?")));
    // Up to this answer only names have been collected; the instrument is commanded after Yes.
    if (AfxMessageBox(text, MB_YESNO) != IDYES)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    MeasProfileWrapper& store = *WorkingStore();
    // Taken before the reload, because CopyFrom overwrites the working store; the name is used
    // below to make the same target active again.
    const QString active = store.GetActiveTargetName();
    // When the reload fails, the working copies and the grids stay as they are.
    if (m_box->ReloadMfcrReflectorsAndProbes()) {
        store.CopyFrom(*appStore);
        if (const ReflectorWrapper* current = m_box->GetCurrentReflectors())
            *WorkingLibrary() = *current;
        // The library has to be replaced before this point, since the sync matches the active
        // target against the reloaded definitions.
        store.SetActiveTarget(active, false);
        store.SyncActiveTargetToReflector(*WorkingLibrary(), true, false);
        // If the reload leaves no target at all, the defaults are built in the application's store
        // first and then copied, so both stores hold them.
        if (appStore->targets.GetSize() == 0) {
            appStore->BuildDefaultTargets();
            store.CopyFrom(*appStore);
        }
        WorkingLibrary()->BuildMfcrReflectorGrid(MfcrGrid());
        StartRefresh(kTargetGridTimer, 200);
    }
    // Override cursors stack, so the one set above needs exactly one restore. It stands outside
    // the condition to cover a failed reload too.
    QApplication::restoreOverrideCursor();
}
