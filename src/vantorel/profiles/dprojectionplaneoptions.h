#pragma once
// "Plane Options": the options of one plane of an operation. The caller
// fills the values, runs the dialog and on IDOK reads them back.
#include "framework/ui/dialog.h"

class DProjectionPlaneOptions : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 206 };
    enum {
        IDC_REGENERATE = 1072,
        IDC_REMOVE = 1334,
        IDC_FIT_TO_POINTS = 1335,
        IDC_POINT_COUNT = 1336,
        IDC_USE_LABEL = 1338,
        IDC_POINTS_LABEL = 1339,
        IDC_SEND_POINTS = 1342,
    };

    explicit DProjectionPlaneOptions(QWidget* parent = nullptr);

    bool showFitOptions = true;
    int regenerate = 0;
    int removeFromProfile = 0;
    int fitToPoints = 0;
    int pointCount = 0;
    int sendMeasuredPoints = 0;

    void OnFitToPoints();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    void EnableFitControls();
};
