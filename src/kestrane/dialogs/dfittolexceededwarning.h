#pragma once
// The question a geometry fit asks when its RMS exceeds the profile's
// tolerance: use the data anyway? The quiet-mode box takes effect the
// moment it is clicked, whatever the answer. Yes ends with IDOK, No with
// IDCANCEL.
#include "framework/ui/dialog.h"

class DFitTolExceededWarning : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 3041 };
    enum { IDC_QUIET_MODE = 1032, IDC_MESSAGE = 1047 };

    explicit DFitTolExceededWarning(const QString& text, QWidget* parent = nullptr);

    bool quietMode = false;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
};
