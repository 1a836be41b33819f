#pragma once
// "AT500 Tracker Settings": only the remote's buttons; no values.
#include "framework/ui/dialog.h"

class TrackerLowLevel;

class TkrSettingsDlg_RuvavLMFAT500 : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 3458 };
    enum { IDC_PROGRAM_BUTTONS = 3144 };

    explicit TkrSettingsDlg_RuvavLMFAT500(TrackerLowLevel* driver, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;

private:
    TrackerLowLevel* m_driver;
};
