#pragma once
// "User Interface Settings": quiet mode, the discrete-point error report
// threshold, the delete-last-point confirmation, the RMS monitor and the
// language. Quiet mode and the threshold exclude each other: ticking one
// clears the other.
#include "vantorel/app/vantoreldialog.h"

class DUISettings : public VantorelDialog {
    Q_OBJECT
public:
    enum { IDD = 166 };
    enum {
        IDC_TRANSLATE = 1031,
        IDC_QUIET_MODE = 1032,
        IDC_REPORT_THRESHOLD = 1044,
        IDC_THRESHOLD = 1045,
        IDC_UNIT = 1046,
        IDC_NO_DELETE_CONFIRMATION = 1072,
        IDC_RMS_MONITOR = 1129,
    };
    static constexpr const char* kPersistKey = "vantorel_DUISettings";

    explicit DUISettings(QWidget* parent = nullptr);

    bool quietMode = false;
    bool reportThresholdOn = false;
    // In the current display length unit.
    double threshold = 0.0;
    bool noDeleteConfirmation = false;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    void OnReportThreshold();
    void OnQuietMode();
    void OnRMSMonitor();
    void OnTranslate();
};
