#include "vantorel/app/picturebuttons.h"

#include "kestrane/core/tkruserbox.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/app/vxtracker.h"

#include <functional>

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

CVantorelDlg* Owner(const QWidget* button) {
    return dynamic_cast<CVantorelDlg*>(button->window());
}

VXTracker* Instrument() {
    return dynamic_cast<VXTracker*>(VantorelApp::Instrument());
}

// The popup menus open a little inside the button's top-left corner.
QPoint MenuPosition(const QWidget* button) {
    return button->mapToGlobal(QPoint(10, 10));
}

// The left click, also when a script clicks the button by id.
void OnClick(PictureButton* button, std::function<void(CVantorelDlg&)> command) {
    QObject::connect(button, &QAbstractButton::clicked, button, [button, command] {
        if (CVantorelDlg* dialog = Owner(button))
            command(*dialog);
    });
}

void Navigate(int code) {
    if (VXTracker* tracker = Instrument())
        tracker->InspectionNavigation(code);
}

} // namespace

DeleteLastPtButton::DeleteLastPtButton(QWidget* parent) : PictureButton(parent) {
    OnClick(this, [](CVantorelDlg& dialog) { dialog.DeleteLastPoint(); });
}

GroupInc::GroupInc(QWidget* parent) : PictureButton(parent) {
    setText(QStringLiteral("+/-"));
    OnClick(this, [](CVantorelDlg& dialog) { dialog.IncrementGroupName(); });
}

void GroupInc::HandleRButton() {
    if (CVantorelDlg* dialog = Owner(this))
        dialog->IncrementGroupName(-1);
}

TargInc::TargInc(QWidget* parent) : PictureButton(parent) {
    setText(QStringLiteral("+/-"));
    OnClick(this, [](CVantorelDlg& dialog) { dialog.IncrementTargetName(1); });
}

void TargInc::HandleRButton() {
    if (CVantorelDlg* dialog = Owner(this))
        dialog->IncrementTargetName(-1);
}

InspectLastButton::InspectLastButton(QWidget* parent) : PictureButton(parent) {
    OnClick(this, [](CVantorelDlg&) { Navigate(VXIPInspectionNavigation::previous); });
}

InspectStopButton::InspectStopButton(QWidget* parent) : PictureButton(parent) {
    OnClick(this, [](CVantorelDlg&) { Navigate(VXIPInspectionNavigation::stop); });
}

InspectNextButton::InspectNextButton(QWidget* parent) : PictureButton(parent) {
    OnClick(this, [](CVantorelDlg&) { Navigate(VXIPInspectionNavigation::next); });
}

PowerSearchButton::PowerSearchButton(QWidget* parent) : PictureButton(parent) {
    OnClick(this, [](CVantorelDlg&) {
        if (TkrUserBox* box = VantorelApp::TrackerService())
            box->PowerSearch(true, 0);
    });
}

void PowerSearchButton::HandleRButton() {
    if (TkrUserBox* box = VantorelApp::TrackerService(); box && Owner(this))
        box->PopTrackerSpecificSettingsDlg();
}

MPQuickSelectPictureButton::MPQuickSelectPictureButton(QWidget* parent, int slot)
    : PictureButton(parent), m_slot(slot) {
    setText(QString::number(slot));
    OnClick(this, [this](CVantorelDlg& dialog) { dialog.ActivateProfileQuickSelect(m_slot); });
}

void MPQuickSelectPictureButton::HandleRButtonUp() {
    if (CVantorelDlg* dialog = Owner(this))
        dialog->ChooseProfileQuickSelect(m_slot, MenuPosition(this));
}

TargetQuickSelectPictureButton::TargetQuickSelectPictureButton(QWidget* parent, int slot)
    : PictureButton(parent), m_slot(slot) {
    OnClick(this, [this](CVantorelDlg& dialog) { dialog.ActivateTargetQuickSelect(m_slot); });
}

void TargetQuickSelectPictureButton::HandleRButtonUp() {
    if (CVantorelDlg* dialog = Owner(this))
        dialog->ChooseTargetQuickSelect(m_slot, MenuPosition(this));
}
