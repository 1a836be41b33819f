#pragma once
// A cross section: the spatial scan's stream reduced to the points where the
// path crosses planes perpendicular to one axis of the working frame. Every
// sample is tested against the last crossing's sample (or the first sample),
// so a crossing between two samples is found however short the step.
#include "kestrane/base/tkrdata.h"
#include "kestrane/process/multiptno.h"

class CrossSectionNO : public MultiPtNO {
public:
    CrossSectionNO() = default;
    NotificationObject* MakeNewCopy() const override;
    void InitDialog() override;
    bool Start() override;
    bool ResumeProcess(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnData(TkrDataSet& batch) override;
    bool ShowsStatusInRMSMonitor() override { return true; }

    // The spatial scan, then the wait until paused (true) or ended (false).
    bool StartScan();
    // Where the path from reference to sample crosses a plane k x value
    // (value 0: the plane at 0) of the working frame's axis; false when it
    // crosses none or skips one. planeText names the plane in display units.
    bool FindCrossing(const TkrData& reference, const TkrData& sample, int useClosestPoint,
                      double axisCrossValue, int axis, TkrData& crossing, QString& planeText);
    // Stores, sends and counts one crossing and decides the end.
    bool OnCrossingPoint(const TkrData& crossing, int stopTrigger, int points,
                         const QString& planeText);
};
