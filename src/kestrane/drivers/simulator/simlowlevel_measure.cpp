// The simulated measurements: discrete points about the stored position,
// and temporal and spatial scans over a small patch in front of it.
#include "kestrane/drivers/simulator/simlowlevel.h"

#include "framework/clock.h"
#include "framework/vectorstate.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/tkrstatus.h"

#include <cmath>

namespace {
// The C library's rand() range that the scan formulas divide by.
constexpr int kRandMax = 32767;
constexpr double kInchesToMetres = 0.0254;
constexpr int kSubstitutionInterval = 30;
// An unpaced scan looks at its events every so many points: a look costs
// more than making a point.
constexpr int kPointsPerEventLook = 64;
// The slowest the simulated instrument samples, in samples per second.
constexpr double kLowestRate = 1.0;

// A scan never runs unpaced for want of a rate: a rate at or below zero, or
// none at all, is the lowest rate.
double ScanRate(double rate) {
    return std::isfinite(rate) && rate > 0.0 ? rate : kLowestRate;
}
} // namespace

bool SimLowLevel::CanMeasure() {
    if (simStatus->started && simStatus->validDistance && simStatus->tracking)
        return true;
    AbortProcess();
    return false;
}

void SimLowLevel::StoreMadeUpPoint(Vector dhv, double time, const Reflector& active) {
    AddObservationNoise(dhv, dhv);
    dhv.x -= active.distanceOffset;
    StorePoint(dhv, time, active);
}

void SimLowLevel::StorePoint(const Vector& dhv, double time, const Reflector& active) {
    if (active.is6D) {
        double rx = 0.0, ry = 0.0, rz = 0.0;
        SimulateProbeOrientation(dhv, rx, ry, rz);
        dataReady.AddPt(dhv, rx, ry, rz, time);
    } else {
        dataReady.AddPt(dhv, time);
    }
}

bool SimLowLevel::TakeSimulationPoint(Vector& dhv) {
    if (simulationData.IsEmpty())
        return false;
    const Vector metres = simulationData.GetAt(0) * kInchesToMetres;
    simulationData.RemoveAt(0);
    AddObservationNoise(metres.XYZtoRTP(), dhv);
    return true;
}

Vector SimLowLevel::RandomScanDirection() {
    const int r1 = RandomSource::Bounded(0, kRandMax);
    const int r2 = RandomSource::Bounded(0, kRandMax);
    return Vector(0.5, 150.0 + 30.0 * r1 / kRandMax, 85.0 + 5.0 * r2 / kRandMax);
}

bool SimLowLevel::MeasureDiscretePt(double rate, int count, bool) {
    if (!CanMeasure())
        return false;
    dataReady.Clear();
    const Vector base = currentPosition;
    Reflector active;
    GetActiveReflector(active);
    // A loop its process ended (a pause, its end, a restart) leaves at once:
    // the point is the process's to measure again or to drop.
    for (int i = 0; i < count; ++i) {
        if (!measuringLoops.GoesOn())
            return false;
        if (abortFlag) {
            Delay(0.5, 1);
            return false;
        }
        if (stopFlag) {
            Delay(0.5, 1);
            break;
        }
        if (rate > 0.0)
            Delay(1.0 / rate, 1);
        if (!measuringLoops.GoesOn())
            return false;
        VectorState::ClearAvxUpper();
        StoreMadeUpPoint(base, 0.0, active);
        OnDataReady();
    }
    return true;
}

bool SimLowLevel::MeasureTemporalScan(double askedRate, int, int pointLimit, bool) {
    if (!CanMeasure())
        return false;
    const double rate = ScanRate(askedRate);
    dataReady.Clear();
    Reflector active;
    GetActiveReflector(active);
    const qint64 start = Clock::CurrentMSecsSinceEpoch();
    double lastStamp = -1.0;
    int count = 0;
    const bool paced = 1.0 / rate > 0.01;
    while (true) {
        if (paced)
            Delay(1.0 / rate, 1);
        if (paced || count % kPointsPerEventLook == 0) {
            ProcessWaitingMessages();
            // The events may have left the AVX state in use; the noise's
            // libm calls run slowly while it is.
            VectorState::ClearAvxUpper();
        }
        if (abortFlag)
            return false;
        if (stopFlag || !measuringLoops.GoesOn())
            return true;
        Vector dhv;
        bool substituted = false;
        if (++count % kSubstitutionInterval == 0)
            substituted = TakeSimulationPoint(dhv);
        // Time stamps from the clock in milliseconds; they must keep rising.
        double stamp = double(Clock::CurrentMSecsSinceEpoch() - start) / 1000.0;
        if (stamp <= lastStamp)
            stamp = lastStamp + 0.0001;
        lastStamp = stamp;
        if (substituted)
            StorePoint(dhv, stamp, active);
        else
            StoreMadeUpPoint(RandomScanDirection(), stamp, active);
        OnDataReady();
        // A point limit ends the scan here, as an instrument's own does:
        // whoever started it learns through the callback.
        if (pointLimit > 0 && count >= pointLimit) {
            OnScanEnded();
            return true;
        }
    }
}

bool SimLowLevel::MeasureSpatialScan(double spacing, double askedRate, int, int, bool) {
    if (!CanMeasure())
        return false;
    const double rate = ScanRate(askedRate);
    dataReady.Clear();
    Reflector active;
    GetActiveReflector(active);
    Vector lastAccepted(0.0, 0.0, 0.0);
    const quint32 start = Clock::GetTickCount();
    int accepted = 0;
    Delay(1.0 / rate, 1);
    while (!abortFlag) {
        if (stopFlag || !measuringLoops.GoesOn())
            return true;
        ProcessWaitingMessages();
        if (stopFlag || !measuringLoops.GoesOn())
            return true;
        VectorState::ClearAvxUpper();
        const Vector position = currentPosition.RTPtoXYZ() + RandomScanDirection().RTPtoXYZ();
        Vector dhv = position.XYZtoRTP();
        AddObservationNoise(dhv, dhv);
        dhv.x -= active.distanceOffset;
        if (dhv.RTPtoXYZ().Distance(lastAccepted.RTPtoXYZ()) >= spacing) {
            const double stamp = (Clock::GetTickCount() - start) / 1000.0;
            Vector taken;
            if (++accepted % kSubstitutionInterval == 0 && TakeSimulationPoint(taken)) {
                lastAccepted = taken;
                StorePoint(taken, stamp, active);
            } else {
                lastAccepted = dhv;
                StorePoint(dhv, stamp, active);
            }
            OnDataReady();
        }
        Delay(1.0 / rate, 1);
    }
    return false;
}
