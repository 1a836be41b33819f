#include "ulvo/modelessdialog.h"

#include "framework/ui/dialog.h"

ModelessDialogTracker::~ModelessDialogTracker() {
    CloseDialog();
}

bool ModelessDialogTracker::IsAlreadyPopped(bool bringForward) const {
    Dialog* dialog = GetDlg();
    // A dialog object waiting for its deletion is no longer on the screen.
    if (!dialog || dialog->isHidden())
        return false;
    if (bringForward) {
        if (dialog->isMinimized())
            dialog->showNormal();
        dialog->raise();
        dialog->activateWindow();
    }
    return true;
}

Dialog* ModelessDialogTracker::GetDlg() const {
    return m_helper ? m_helper->m_dialog : nullptr;
}

void ModelessDialogTracker::CloseDialog() {
    ModelessDialogHelper* helper = m_helper;
    if (!helper)
        return;
    // Let go first: the dialog may delete itself while its window goes.
    Unregister(helper);
    if (helper->m_dialog)
        helper->m_dialog->DestroyWindow();
}

void ModelessDialogTracker::Register(ModelessDialogHelper* helper) {
    if (m_helper && m_helper != helper)
        m_helper->m_tracker = nullptr;
    m_helper = helper;
}

void ModelessDialogTracker::Unregister(ModelessDialogHelper* helper) {
    if (m_helper != helper)
        return;
    m_helper->m_tracker = nullptr;
    m_helper = nullptr;
}

ModelessDialogHelper::ModelessDialogHelper(ModelessDialogTracker& tracker, Dialog* dialog)
    : m_tracker(&tracker), m_dialog(dialog) {
    tracker.Register(this);
}

ModelessDialogHelper::~ModelessDialogHelper() {
    if (m_tracker)
        m_tracker->Unregister(this);
}
