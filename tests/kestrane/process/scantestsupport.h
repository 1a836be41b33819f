#pragma once
// What the scan tests share: a result processor that counts what it is
// handed and plays the processor's send modes and plane states, a path
// simulator that records the end states given to it, and a tracker type
// picked by its traits.
#include "pointmodetestsupport.h"

#include "kestrane/core/trackertypes.h"
#include "kestrane/core/ubprocessor.h"

#include <QList>
#include <functional>

class CountingProcessor : public UBProcessor {
public:
    enum class Mode { Plain, Updates, Polling, Cloud };

    // Quiet unless told: every point's tolerance passes without a question.
    explicit CountingProcessor(bool quietMode = true) : UBProcessor(quietMode, false, 0.0) {}

    void OnScanData(TkrDataSet& incoming) override {
        if (!incoming.IsEmpty())
            sends.append(incoming.GetSize());
        // Counts each update as a point sent, as if the host took a point
        // from every one.
        if (countsSentUpdates && mode == Mode::Updates)
            m_pointsSent += int(incoming.GetSize());
        UBProcessor::OnScanData(incoming);
    }
    bool SendingUpdates() override { return mode == Mode::Updates; }
    bool countsSentUpdates = false;
    bool PollingOnly() override { return mode == Mode::Polling; }
    bool SendingCloudPts() override { return mode == Mode::Cloud; }
    int GetCloudBufferSize() override { return cloudBufferSize; }
    void OnMeasuring() override { ++measuring; }

    // The planes: which one is measured (0 none, 1 to 3, or the projection
    // and shift planes), how many points each needs and whether it fits.
    enum class Plane { None, First, Second, Third, Projection, Shift };
    bool Is3PlanePoint() override {
        return threePlanePoint || plane == Plane::First || plane == Plane::Second ||
               plane == Plane::Third;
    }
    bool MeasuringPlane1() override { return plane == Plane::First; }
    bool MeasuringPlane2() override { return plane == Plane::Second; }
    bool MeasuringPlane3() override { return plane == Plane::Third; }
    bool MeasuringProjectionPlane() override { return plane == Plane::Projection; }
    bool MeasuringShiftPlane() override { return plane == Plane::Shift; }
    int Plane1PtsNeeded() override { return needed[0]; }
    int Plane2PtsNeeded() override { return needed[1]; }
    int Plane3PtsNeeded() override { return needed[2]; }
    int ProjectionPlanePtsNeeded() override { return needed[3]; }
    int ShiftPlanePtsNeeded() override { return needed[4]; }
    bool FitPlane1() override { return Fit(); }
    bool FitPlane2() override { return Fit(); }
    bool FitPlane3() override { return Fit(); }
    bool FitProjectionPlane() override { return Fit(); }
    bool FitShiftPlane() override { return Fit(); }

    Mode mode = Mode::Plain;
    int cloudBufferSize = 0;
    QList<qint64> sends;
    int measuring = 0;
    bool threePlanePoint = false;
    Plane plane = Plane::None;
    int needed[5] = {0, 0, 0, 0, 0};
    bool fits = true;
    int fitted = 0;

private:
    bool Fit() {
        ++fitted;
        return fits;
    }
};

// The path simulator, recording each end state handed to it.
class StopRecordingPathSim : public PathSim {
public:
    explicit StopRecordingPathSim(TrackerLLCallBack* callback) : PathSim(callback) {}
    bool Stop(int endState) override {
        stops.append(endState);
        return PathSim::Stop(endState);
    }
    QList<int> stops;
};

// The first tracker type whose traits pass the test.
inline int TypeWhere(const std::function<bool(const TrackerTypeTraits&)>& test) {
    for (int type = 0; type < kTrackerTypeCount; ++type) {
        if (test(TrackerTraits(type)))
            return type;
    }
    ADD_FAILURE() << "no tracker type has these traits";
    return kTypeSimulator;
}

// The simulator as it is, logging its streaming scans and recording each
// end state handed to it.
class ScanLoggingSim : public PlainSim {
public:
    explicit ScanLoggingSim(TrackerLLCallBack* callback) : PlainSim(callback) {}
    bool MeasureSpatialScan(double spacing, double rate, int samples, int pointLimit,
                            bool pauseAtBeamBreak) override {
        return Run(QStringLiteral("MeasureSpatialScan(%1)").arg(pointLimit), [&] {
            return SimLowLevel::MeasureSpatialScan(spacing, rate, samples, pointLimit,
                                                   pauseAtBeamBreak);
        });
    }
    bool MeasureTemporalScan(double rate, int samples, int pointLimit,
                             bool pauseAtBeamBreak) override {
        return Run(QStringLiteral("MeasureTemporalScan(%1)").arg(pointLimit), [&] {
            return SimLowLevel::MeasureTemporalScan(rate, samples, pointLimit, pauseAtBeamBreak);
        });
    }
    bool Stop(int endState) override {
        stops.append(endState);
        return SimLowLevel::Stop(endState);
    }

    QList<int> stops;
};
