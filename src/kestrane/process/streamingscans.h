#pragma once
// The four streaming scans: spatial (a point each time the target has moved
// by the increment), temporal (points at the sample rate), custom trigger
// (points clocked by the tracker or an outside source) and touch trigger (a
// point at each touch of a probe).
#include "kestrane/process/streamingscanno.h"

class SpatialScanNO : public StreamingScanNO {
public:
    SpatialScanNO();
    NotificationObject* MakeNewCopy() const override;
    // Dropped while paused or without a valid distance.
    bool OnData(TkrDataSet& batch) override;

private:
    bool StartDriverScan(TrackerLowLevel& driver) override;
};

class TemporalScanNO : public StreamingScanNO {
public:
    TemporalScanNO();
    NotificationObject* MakeNewCopy() const override;
    // Batched on while paused: the send rule flushes them.
    bool OnData(TkrDataSet& batch) override;

protected:
    bool BatchesWhilePaused() const override { return true; }

private:
    bool StartDriverScan(TrackerLowLevel& driver) override;
};

class CustomTriggerNO : public StreamingScanNO {
public:
    CustomTriggerNO();
    NotificationObject* MakeNewCopy() const override;
    // Dropped while paused.
    bool OnData(TkrDataSet& batch) override;

private:
    bool StartDriverScan(TrackerLowLevel& driver) override;
};

class TouchTriggerNO : public StreamingScanNO {
public:
    TouchTriggerNO();
    NotificationObject* MakeNewCopy() const override;
    // Dropped while paused.
    bool OnData(TkrDataSet& batch) override;

private:
    bool StartDriverScan(TrackerLowLevel& driver) override;
};
