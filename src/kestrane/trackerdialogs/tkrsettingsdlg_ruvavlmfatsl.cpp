/*
 * Adds one check box in a group of its own to the vector settings it inherits. The base
 * constructor builds the shared controls first, and the base's OnOK closes the dialog.
 */
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvavlmfatsl.h"

namespace {

enum { kOvcScanGroup = 4401 };

} // namespace

TkrSettingsDlg_RuvavLMFATSL::TkrSettingsDlg_RuvavLMFATSL(QWidget* parent)
    : TkrSettingsDlg_RuvavLMFATS(IDD, QStringLiteral("Ruvav ATS Settings"),
                                 QStringLiteral("kestrane_lmfatslstgsdlg"), parent) {
    addGroup(kOvcScanGroup, QStringLiteral("OVC Scan"), Place{1, 0});
    addCheck(IDC_SEND_CLOUD_WITH_FEATURES, QStringLiteral("Send Cloud Data with Features"),
             Place{-1, 0, 1, 1, kOvcScanGroup});
    // The field follows each click, so no data exchange entry is needed for it.
    OnCommand(IDC_SEND_CLOUD_WITH_FEATURES,
              [this] { sendCloudWithFeatures = IsDlgButtonChecked(IDC_SEND_CLOUD_WITH_FEATURES); });
}

bool TkrSettingsDlg_RuvavLMFATSL::OnInitDialog() {
    TkrSettingsDlg_RuvavLMFATS::OnInitDialog();
    // Shows the opener's value, once the base has initialised the dialog.
    CheckDlgButton(IDC_SEND_CLOUD_WITH_FEATURES, sendCloudWithFeatures);
    return true;
}
