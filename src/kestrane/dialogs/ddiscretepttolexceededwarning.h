#pragma once
// The question the tolerance check asks when a point's RMS exceeds its
// tolerance: use the point anyway? The operator may also switch the warning
// off (quiet mode) or limit it to errors above a minimum; the caller takes
// these settings back whatever the answer. Yes ends with IDOK, No with
// IDCANCEL.
#include "framework/ui/dialog.h"

class DDiscretePtTolExceededWarning : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 170 };
    enum {
        IDC_QUIET_MODE = 1032,
        IDC_QUIET_MODE_MIN = 1044,
        IDC_QUIET_MODE_MIN_VAL = 1045,
        IDC_UNITS = 1046,
        IDC_MESSAGE = 1047
    };

    explicit DDiscretePtTolExceededWarning(const QString& text, QWidget* parent = nullptr);

    bool quietMode = false;
    bool quietModeMin = false;
    // In the current length unit.
    double quietModeMinVal = 2.54e-05;

protected:
    bool OnInitDialog() override;
    // No keeps the settings as well.
    void OnCancel() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    void OnQuietMode();
    void OnQuietModeMin();
};
