#pragma once
// "Weather Source/Settings": chooses the driver's weather source (manual
// input, the tracker's internal station or an external station), marks the
// active one, and opens each source's settings. OK lets the tracker wrapper
// apply the driver's weather values.
#include "framework/ui/dialog.h"

class NewColorStatic;
class TrackerWrapper;

class WeatherSourceDlg : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 3010 };
    enum {
        IDC_MANUAL = 3040,
        IDC_INTERNAL = 3041,
        IDC_EXTERNAL = 3042,
        IDC_SET_ACTIVE = 3045,
        IDC_EDIT_SETTINGS = 3049,
        IDC_MANUAL_ACTIVE = 3200,
        IDC_INTERNAL_ACTIVE = 3201,
        IDC_EXTERNAL_ACTIVE = 3202,
        IDC_STATUS = 3203
    };

    // The owner is not owned.
    explicit WeatherSourceDlg(TrackerWrapper* owner, QWidget* parent = nullptr);

    // The row selected: 0 manual, 1 internal, 2 external, -1 none.
    int source = -1;

    // The markers of a source: 0 to 2 mark that row only and clear the
    // status line; 3 (a failed station) marks none and reports the
    // malfunction; other values change nothing.
    void ShowActive(int activeSource);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    void OnSetActive();
    void OnEditSettings();

    TrackerWrapper* m_owner;
    NewColorStatic* m_status;
};
