#pragma once
// "Gravity Vector Measurement": the parameters of a level measurement taken
// from repeated samples, with the opener's notes behind "Help Notes".
#include "framework/ui/dialog.h"

#include <QString>

class LevelMeasParamsDlg : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 3026 };
    enum {
        IDC_DWELL_TIME = 1131,
        IDC_SAMPLES = 1132,
        IDC_DEVIATION_TOLERANCE = 1133,
        IDC_HELP_NOTES = 3080,
        IDC_PARAMETERS_GROUP = 3081
    };
    // The picture of the "Help Notes" button.
    static constexpr int kHelpNotesIcon = 18015;

    explicit LevelMeasParamsDlg(QWidget* parent = nullptr);

    int dwellTime = 0;               // seconds between measurements
    int samples = 0;                 // per measurement
    double deviationTolerance = 0.0; // arc seconds (magnitude)
    QString helpText;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
};
