#pragma once
// "Ruvav SVI Settings": how a batch of vectors is measured (the part's
// expected deviation, the threshold and rejection distances, a stationary
// measurement at the end and its speed). The ATS driver opens it, and the
// total-station settings with the speed hidden.
#include "framework/ui/dialog.h"

class TkrSettingsDlg_RuvavLMFATS : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 288 };
    enum {
        IDC_STATIONARY_AT_END = 3064,
        IDC_MAX_PART_DEVIATION = 3389,
        IDC_MAX_PART_DEVIATION_UNITS = 3390,
        IDC_THRESHOLD = 3391,
        IDC_THRESHOLD_UNITS = 3392,
        IDC_REJECTION = 3393,
        IDC_REJECTION_UNITS = 3395,
        IDC_SPEED = 3399
    };

    explicit TkrSettingsDlg_RuvavLMFATS(QWidget* parent = nullptr);

    // Display distance unit.
    double maxPartDeviation = 0.0;
    double threshold = 0.0;
    double rejection = 0.0;
    int stationaryAtEnd = 0;
    // 0 fast, 1 standard, 2 precise.
    int speed = 0;
    // Set by an opener that has no speed choice.
    int hideSpeed = 0;

protected:
    // The ATS-L's dialog: another template, caption and placement.
    TkrSettingsDlg_RuvavLMFATS(int idd, const QString& caption, const QString& persistKey,
                               QWidget* parent);

    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(DataExchange& dx) override;
};
