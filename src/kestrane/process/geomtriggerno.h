#pragma once
// A geometry trigger: the spatial scan's stream reduced to the points where
// the path between two successive samples meets one of the acquisition's
// trigger geometries. A delivery without a hit updates the host with its
// last sample.
#include "kestrane/base/tkrdata.h"
#include "kestrane/process/multiptno.h"

#include <QStringList>

class GeomTriggerNO : public MultiPtNO {
public:
    GeomTriggerNO() = default;
    NotificationObject* MakeNewCopy() const override;
    void InitDialog() override;
    // Refuses an acquisition without triggers, and asks about triggers made
    // under another instrument scale factor.
    bool Start() override;
    bool ResumeProcess(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnData(TkrDataSet& batch) override;
    bool ShowsStatusInRMSMonitor() override { return true; }

    bool StartScan();
    // The hits of the path from reference to sample, each as a record with
    // its trigger's name (" name"); false when none.
    bool CheckTriggers(const TkrData& reference, const TkrData& sample, TkrDataSet& points,
                       QStringList& names);
    bool OnTriggerPoints(const TkrDataSet& points, int stopTrigger, int pointCount,
                         const QStringList& names);
};
