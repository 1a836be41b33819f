#pragma once
// A recording host that keeps a copy of every point set handed to it and
// answers whether measurements go with position updates.
#include "kestrane/base/tkrdata.h"
#include "support/kestrane/recordingcallback.h"

// One record as the host received it.
struct HandedPoint {
    Vector dhv;
    bool hasRotation = false;
    Vector rotation;
    double time = 0.0;
};

class KeepingCallBack : public RecordingCallBack {
public:
    bool sendMeasWithUpdate = false;
    // Each hand-off's records, in order.
    QList<QList<HandedPoint>> handOffs;
    // When set, runs with the set once its records are kept, as the host's
    // own handling of them would.
    std::function<void(TkrDataSet&)> afterHandOff;

    bool OnDataReady(TkrDataSet& points) override {
        RecordingCallBack::OnDataReady(points);
        QList<HandedPoint> copy;
        for (std::int64_t i = 0; i < points.GetSize(); ++i) {
            const TkrData& p = *points.GetAt(i);
            copy.append({p.dhv, p.hasRotation, Vector(p.r1, p.r2, p.r3), p.timeStamp});
        }
        handOffs.append(copy);
        if (afterHandOff)
            afterHandOff(points);
        return true;
    }
    bool IsSendMeasWithUpdateSet() override {
        RecordingCallBack::IsSendMeasWithUpdateSet();
        return sendMeasWithUpdate;
    }
};

// A host that keeps the point sets, may run without hardware, and whose
// running process answers the pause with a stable position.
class LmfHostCallBack : public KeepingCallBack {
public:
    bool withoutHardware = false;
    bool processRunning = false;
    bool IsRunWithoutHardwareSet() override {
        RecordingCallBack::IsRunWithoutHardwareSet();
        return withoutHardware;
    }
    bool PauseProcessAndWaitForStable() override {
        RecordingCallBack::PauseProcessAndWaitForStable();
        return processRunning;
    }
};
