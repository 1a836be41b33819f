#pragma once
// "Level Measure Parameters": the error threshold of the level monitor
// built into the LMF trackers, in arc seconds.
#include "framework/ui/dialog.h"

class DLevelHdwMeasParams : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 289;
    static constexpr int IDC_ERROR_THRESHOLD = 3397;

    explicit DLevelHdwMeasParams(QWidget* parent = nullptr);

    double errorThreshold = 0.0; // arc seconds

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
};
