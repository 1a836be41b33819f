#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvavlmfat500.h"

#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/dialogs/trackerdialoglook.h"
#include "ulvo/ulvolang.h"

namespace {

enum { kRemoteGroup = 4201 };

} // namespace

TkrSettingsDlg_RuvavLMFAT500::TkrSettingsDlg_RuvavLMFAT500(TrackerLowLevel* driver, QWidget* parent)
    : Dialog(IDD, parent), m_driver(driver) {
    SetWindowText(QStringLiteral("AT500 Tracker Settings"));
    addGroup(kRemoteGroup, QStringLiteral("Remote"), Place{0, 0});
    addButton(IDC_PROGRAM_BUTTONS, QStringLiteral("Program Buttons"),
              Place{-1, 0, 1, 1, kRemoteGroup});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));

    OnCommand(IDC_PROGRAM_BUTTONS, [this] {
        if (m_driver)
            m_driver->Program4ButtonRemote(UlvoLang.Translate(QStringLiteral("AT500 Buttons")));
    });
}

bool TkrSettingsDlg_RuvavLMFAT500::OnInitDialog() {
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this);
    return true;
}
