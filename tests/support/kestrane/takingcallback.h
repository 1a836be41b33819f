#pragma once
// A host that takes every point set over, as the tracker service does, and
// counts the points: the far end of the timing runs.
#include "kestrane/base/tkrdata.h"
#include "support/kestrane/recordingcallback.h"

// Takes every point set over, as the tracker service does, and counts it.
class TakingCallBack : public RecordingCallBack {
public:
    bool OnDataReady(TkrDataSet& points) override {
        taken += points.GetSize();
        points.Clear();
        return true;
    }
    void SetBufferText(const QString&) override {}
    qint64 taken = 0;
};
