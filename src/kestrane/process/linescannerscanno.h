#pragma once
// The line-scanner scan: starts the driver's line-scanner measurement and
// waits while it sends its data, until paused or ended. A driver without
// one leaves the dialog open, measuring, until the operator ends it.
#include "kestrane/process/multiptno.h"

class LineScannerScanNO : public MultiPtNO {
public:
    LineScannerScanNO() = default;
    NotificationObject* MakeNewCopy() const override;
    // "Pause [F4]" hidden.
    void InitDialog() override;
    bool Start() override;
    // No restart while the process still prepares to measure.
    bool ResumeProcess(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnData(TkrDataSet& batch) override;

    bool RunScan();
};
