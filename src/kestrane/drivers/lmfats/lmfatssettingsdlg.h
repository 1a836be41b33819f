#pragma once
// Runs the SVI settings dialog of the ATS and ATS-L on the driver's
// settings record: the record fills the dialog, and after OK the dialog's
// values go back into the record.
struct LmfAtsSettingsRecord;
class TkrSettingsDlg_RuvavLMFATS;

// The dialog's answer, IDOK or IDCANCEL.
int RunLmfAtsSettingsDlg(TkrSettingsDlg_RuvavLMFATS& dialog, LmfAtsSettingsRecord& record);
