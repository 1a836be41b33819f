/*
 * Gives the main dialog's picture buttons their right-button actions. Each handler looks up the
 * dialog through Owner when it runs and passes the work on, so the buttons keep no state but the
 * slot number of the quick selects. Buttons without a handler here add only their class to
 * PictureButton.
 */
#include "vantorel/app/picturebuttons.h"

#include "kestrane/core/tkruserbox.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/vantorelapplink.h"

IMPLEMENT_DYNCREATE(DeleteLastPtButton, PictureButton)
IMPLEMENT_DYNCREATE(GroupInc, PictureButton)
IMPLEMENT_DYNCREATE(TargInc, PictureButton)
IMPLEMENT_DYNCREATE(InspectLastButton, PictureButton)
IMPLEMENT_DYNCREATE(InspectStopButton, PictureButton)
IMPLEMENT_DYNCREATE(InspectNextButton, PictureButton)
IMPLEMENT_DYNCREATE(PowerSearchButton, PictureButton)
IMPLEMENT_DYNCREATE(MPQuickSelectPictureButton, PictureButton)
IMPLEMENT_DYNCREATE(TargetQuickSelectPictureButton, PictureButton)

namespace {

// window() gives the top-level widget the button sits in; the cast yields null when that is
// another kind of window, so callers test the result before using it.
CVantorelDlg* Owner(const QWidget* button) {
    return dynamic_cast<CVantorelDlg*>(button->window());
}

// The popup menus open a little inside the button's top-left corner.
QPoint MenuPosition(const QWidget* button) {
    // Popup menus are placed in screen coordinates, hence mapToGlobal.
    return button->mapToGlobal(QPoint(10, 10));
}

} // namespace

DeleteLastPtButton::DeleteLastPtButton(QWidget* parent) : PictureButton(parent) {}

GroupInc::GroupInc(QWidget* parent) : PictureButton(parent) {}

void GroupInc::HandleRButton() {
    // The step of -1 moves the name back by one.
    if (CVantorelDlg* dialog = Owner(this))
        dialog->IncrementGroupName(-1);
}

TargInc::TargInc(QWidget* parent) : PictureButton(parent) {}

void TargInc::HandleRButton() {
    if (CVantorelDlg* dialog = Owner(this))
        dialog->IncrementTargetName(-1);
}

InspectLastButton::InspectLastButton(QWidget* parent) : PictureButton(parent) {}

InspectStopButton::InspectStopButton(QWidget* parent) : PictureButton(parent) {}

InspectNextButton::InspectNextButton(QWidget* parent) : PictureButton(parent) {}

PowerSearchButton::PowerSearchButton(QWidget* parent) : PictureButton(parent) {}

void PowerSearchButton::HandleRButton() {
    // Needs both the tracker service and a surrounding main dialog, though the dialog itself is
    // not used: the service opens the settings.
    if (TkrUserBox* box = VantorelApp::TrackerService(); box && Owner(this))
        box->PopTrackerSpecificSettingsDlg();
}

MPQuickSelectPictureButton::MPQuickSelectPictureButton(QWidget* parent, int slot)
    : PictureButton(parent), m_slot(slot) {}

void MPQuickSelectPictureButton::HandleRButtonUp() {
    // The slot tells the dialog which quick select to change.
    if (CVantorelDlg* dialog = Owner(this))
        dialog->ChooseProfileQuickSelect(m_slot, MenuPosition(this));
}

TargetQuickSelectPictureButton::TargetQuickSelectPictureButton(QWidget* parent, int slot)
    : PictureButton(parent), m_slot(slot) {}

void TargetQuickSelectPictureButton::HandleRButtonUp() {
    if (CVantorelDlg* dialog = Owner(this))
        dialog->ChooseTargetQuickSelect(m_slot, MenuPosition(this));
}
