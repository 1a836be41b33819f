// The store's side of the editing dialogs: the profile and target grids and
// the openers of the dialogs that show them.
#include "framework/log.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/profilegrids.h"
#include "ulvo/dlgfontcode.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/profiles/dmeasentities.h"
#include "vantorel/profiles/dmeasprofiles.h"
#include "vantorel/profiles/dreflectorsandtargets.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/profiles/profilenames.h"

#include <QWidget>
#include <memory>
#include <stdexcept>

namespace {

// The index of the last name equal to name, -1 when none is.
int LastEqual(const QStringList& names, const QString& name) {
    // Searching from the end makes the last of several equal names win: for the names A, B, A a
    // search for A gives 2.
    for (int i = int(names.size()) - 1; i >= 0; --i)
        if (SameName(names[i], name))
            return i;
    return -1;
}

} // namespace

// Refills the grid and gives each profile's choice cells fresh options in the order of the store's
// lists. A choice's value is therefore a position in the catalogue, which ApplyProfileGrid uses
// directly as an index, so the lists must keep their order between the two calls.
bool MeasProfileWrapper::BuildProfileGrid(CGridCtrl& grid, int editable, int dragAndDrop) {
    grid.DeleteAllItems();
    ProfileGrids::InitializeProfileGrid(grid, editable, dragAndDrop);
    const QStringList targetNames = NamesOf(targets);
    const QStringList acquisitionNames = NamesOf(acquisitions);
    const QStringList operationNames = NamesOf(operations);
    for (int p = 0; p < profiles.GetSize(); ++p) {
        MProfile& profile = *profiles[p];
        // The target, acquisition and operation are dereferenced below only when all three are
        // there; an incomplete profile still gets its options and a row.
        const bool complete = profile.GetPartCount() >= 3;
        // "Active" takes option 0 and pushes the stored targets up by one, so the target at index
        // 2 is option 3.
        profile.targetChoice.SetOptions(QStringList{QStringLiteral("Active")} + targetNames);
        if (profile.activeTarget) {
            profile.targetChoice.SetValue(0);
        } else if (complete) {
            const int t = LastEqual(targetNames, profile.GetTarg()->name);
            // When the profile's own target has no namesake in the store, no value is set here, so
            // "Active" is not chosen in its place.
            if (t >= 0)
                profile.targetChoice.SetValue(t + 1);
        }
        profile.acquisitionChoice.SetOptions(acquisitionNames);
        profile.operationChoice.SetOptions(operationNames);
        if (complete) {
            const int a = LastEqual(acquisitionNames, profile.GetAc()->name);
            if (a >= 0)
                profile.acquisitionChoice.SetValue(a);
            const int o = LastEqual(operationNames, profile.GetOp()->name);
            if (o >= 0)
                profile.operationChoice.SetValue(o);
        }
        int image = profile.GetImageIndex();
        // The try block sits inside the loop, so a row that fails does not keep the following
        // profiles out of the grid.
        try {
            ProfileGrids::AddProfileRow(grid, profile.name, profile.targetChoice,
                                        profile.acquisitionChoice, profile.operationChoice, image,
                                        profile.show);
        } catch (const std::invalid_argument& e) {
            // A choice with nothing to show: the row stays as far as made.
            AppLog::Warning(QStringLiteral("Profile \"%1\" shown without its choices: %2")
                                .arg(profile.name, QString::fromUtf8(e.what())));
        }
    }
    return true;
}

bool MeasProfileWrapper::BuildTargetGrid(CGridCtrl& grid) {
    if (!grid.DeleteAllItems() || !ProfileGrids::InitializeTargetGrid(grid))
        return false;
    TkrUserBox* box = VantorelApp::TrackerService();
    const ReflectorWrapper* current = box ? box->GetCurrentReflectors() : nullptr;
    // The names are read from a copy that is deleted on return. Without a tracker service or its
    // reflectors the pointer is null, the name list stays empty, and the targets still get their
    // rows.
    const std::unique_ptr<ReflectorWrapper> reflectors(current ? current->MakeNewCopy() : nullptr);
    QStringList reflectorNames;
    for (int r = 0; reflectors && r < reflectors->GetCount(); ++r)
        reflectorNames.append(reflectors->GetAt(r)->name);
    for (int t = 0; t < targets.GetSize(); ++t) {
        MTarget& target = *targets[t];
        target.reflectorName.SetOptions(reflectorNames);
        const int r = LastEqual(reflectorNames, target.reflector->name);
        if (r >= 0)
            target.reflectorName.SetValue(r);
        ProfileGrids::AddTargetRow(grid, target.name, target.reflectorName, target.probeRadius,
                                   target.extraPlanarOffset, target.lateralOffset, target.active);
    }
    return true;
}

// Reads the rows back in list order and stops at the first one that cannot be read. The profiles
// before it have by then taken their new values.
bool MeasProfileWrapper::ApplyProfileGrid(CGridCtrl& grid) {
    for (int p = 0; p < profiles.GetSize(); ++p) {
        MProfile& profile = *profiles[p];
        if (!profile.GetDataFromGrid(grid))
            return false;
        // From here on BuildProfileGrid shows option 0 for this profile, whichever target the grid
        // had selected.
        profile.activeTarget = true;
        // A part is replaced only by the operator's choice: the grid shows
        // the last catalogue entry of the part's name, which need not be
        // the one the profile holds.
        if (profile.acquisitionChoice.GetModified())
            profile.SetAc(*acquisitions.GetAt(profile.acquisitionChoice.GetValue()));
        if (profile.operationChoice.GetModified())
            profile.SetOp(*operations.GetAt(profile.operationChoice.GetValue()));
    }
    return true;
}

bool MeasProfileWrapper::PopProfileEditor() {
    if (editorTracker.IsAlreadyPopped(true))
        return true;
    // The current profile is applied before the tests below, so they judge the index as this call
    // leaves it.
    ApplyCurrentProfile();
    // The range is tested before the subscript, because the index is -1 while no profile is
    // current.
    if (currentProfileIndex < 0 || currentProfileIndex >= profiles.GetSize() ||
        profiles[currentProfileIndex]->GetPartCount() < 3) {
        AppLog::Warning(QStringLiteral("The profile editor needs a complete current profile."));
        return false;
    }
    // Beside the main dialog, so its modal loop leaves the editor usable.
    QWidget* parent = dynamic_cast<QWidget*>(VantorelApp::MainDialog());
    // The editor gets the same tracker that is asked at the top, which is how a later call finds
    // it open.
    auto* editor = new DMeasEntities(editorTracker, *this, parent);
    editor->profileName = profiles[currentProfileIndex]->name;
    return DlgFontCode::PreModelessWithFont(editor, parent);
}

bool MeasProfileWrapper::PopProfilesDlg() {
    DMeasProfiles dialog(*this, dynamic_cast<QWidget*>(VantorelApp::MainDialog()));
    // The profile editor saves nothing while the manager runs.
    profilesDialogOpen = true;
    // DoModal returns only when the manager is closed, so the flag set above covers its whole run
    // and has to be cleared before either return.
    const int result = dialog.DoModal();
    profilesDialogOpen = false;
    if (result != IDOK)
        return false;
    if (VantorelDlgLink* mainDialog = VantorelApp::MainDialog())
        mainDialog->UpdateProfileQuickSelectIcons();
    return true;
}

bool MeasProfileWrapper::PopReflectorsAndTargetsDlg(TkrUserBox* box) {
    DReflectorsAndTargets_TwoRefGrids dialog(box,
                                             dynamic_cast<QWidget*>(VantorelApp::MainDialog()));
    DlgFontCode::PreModalWithFont(&dialog);
    const bool ok = dialog.DoModal() == IDOK;
    // The icons are refreshed after Cancel as well, unlike those of the profiles dialog, which are
    // refreshed only after OK.
    if (VantorelDlgLink* main = VantorelApp::MainDialog())
        main->UpdateTargetQuickSelectIcons();
    return ok;
}
