/*
 * Builds a dialog that holds the remote's program buttons with OK and Cancel. It has no fields and
 * no data exchange of its own, so the driver given to the constructor is simply passed on to the
 * buttons.
 */
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvavlmfat500.h"

#include "kestrane/dialogs/trackerdialoglook.h"
#include "kestrane/trackerdialogs/programbuttons.h"

namespace {

enum { kRemoteGroup = 4201 };

} // namespace

TkrSettingsDlg_RuvavLMFAT500::TkrSettingsDlg_RuvavLMFAT500(TrackerLowLevel* driver, QWidget* parent)
    : Dialog(IDD, parent), m_driver(driver) {
    SetWindowText(QStringLiteral("AT500 Tracker Settings"));
    addGroup(kRemoteGroup, QStringLiteral("Remote"), Place{0, 0});
    AddProgramButtons(*this, IDC_PROGRAM_BUTTONS, Place{-1, 0, 1, 1, kRemoteGroup}, m_driver,
                      QStringLiteral("AT500 Buttons"));
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
}

// The look is applied with its default options, after the base class has initialised the dialog.
bool TkrSettingsDlg_RuvavLMFAT500::OnInitDialog() {
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this);
    return true;
}
