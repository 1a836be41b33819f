#pragma once
// The logging simulator with a reflector that follows a path in the clock's
// time: rests and moves from place to place. Its position polls follow the
// path, its stability test is the driver base's own, its discrete points are
// measured where the reflector is, it can sample on the controller with an
// RMS the test scripts, and it drives to a target and measures there in one
// command.
#include "framework/clock.h"
#include "framework/waits.h"
#include "kestrane/base/devicescanparams.h"
#include "kestrane/base/perimeterscanparams.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/tkrstatus.h"
#include "ostwick/scanpolylines.h"
#include "ostwick/scanregions.h"
#include "support/kestrane/commandloggingsim.h"
#include "ulvo/vector.h"

#include <QList>

class PathSim : public CommandLoggingSim {
public:
    explicit PathSim(TrackerLLCallBack* callback) : CommandLoggingSim(callback, false) {}

    // One stretch of the path: a rest where the last one ended, or a move in
    // a straight line to a new place (Cartesian metres).
    struct Leg {
        quint32 ms = 0;
        bool move = false;
        Vector to;
    };
    static Leg Rest(quint32 ms) { return Leg{ms, false, Vector()}; }
    static Leg MoveTo(const Vector& xyz, quint32 ms) { return Leg{ms, true, xyz}; }

    // The path starts at `start` with the first look at the reflector after
    // this call (so not while a dialog is still opening); after its last leg
    // the reflector stays.
    void SetPath(const Vector& start, const QList<Leg>& legs) {
        m_start = start;
        m_legs = legs;
        m_pathStarted = false;
    }
    // Where the reflector is now (Cartesian metres).
    Vector PathXYZ() const {
        if (!m_pathStarted) {
            m_pathStarted = true;
            m_startTick = Clock::GetTickCount();
        }
        qint64 t = qint64(quint32(Clock::GetTickCount() - m_startTick));
        Vector at = m_start;
        for (const Leg& leg : m_legs) {
            if (!leg.move) {
                t -= leg.ms;
                if (t < 0)
                    return at;
                continue;
            }
            if (t < qint64(leg.ms)) {
                const double share = double(t) / double(leg.ms);
                return at + (leg.to - at) * share;
            }
            t -= leg.ms;
            at = leg.to;
        }
        return at;
    }

    // Started with its reflectors, locked on with a valid distance.
    void Lock() {
        ReloadMfcrReflectorsAndProbes(false);
        simStatus->started = true;
        simStatus->onRetro = true;
        simStatus->validDistance = true;
        simStatus->tracking = true;
    }
    // The beam lost, as the status bytes tell it.
    void LoseBeam() {
        simStatus->onRetro = false;
        simStatus->validDistance = false;
        simStatus->tracking = false;
    }
    // The beam lost and found again, each reported as the driver does.
    void BreakBeam() {
        LoseBeam();
        UpdateBeamState();
    }
    void FindBeam() {
        Lock();
        UpdateBeamState();
    }

    // Whether polled positions carry the simulator's noise.
    bool noisyPath = false;
    // The controller's RMS of each measurement it samples (metres), in
    // turn; the last one stays.
    QList<double> controllerRms;

    bool PollPosition(Vector& dhv, bool) override {
        dhv = PathXYZ().XYZtoRTP();
        if (noisyPath)
            AddObservationNoise(dhv, dhv);
        return true;
    }
    bool IsPositionStable(double& seconds, double& tolerance) override {
        return Run(QStringLiteral("IsPositionStable(%1,%2)").arg(seconds).arg(tolerance),
                   [&] { return TrackerLowLevel::IsPositionStable(seconds, tolerance); });
    }
    void ResetMeasurementState() override {
        if (!InCommand())
            commands << QStringLiteral("ResetMeasurementState()");
        SimLowLevel::ResetMeasurementState();
    }
    bool HasDiscreteMeasurementOnController() override { return true; }
    bool MeasureDiscretePt(double rate, int count, bool onController) override {
        return Run(
            QStringLiteral("MeasureDiscretePt(%1,%2,%3)").arg(rate).arg(count).arg(onController),
            [&] {
                currentPosition = PathXYZ().XYZtoRTP();
                if (onController)
                    return SampleOnController();
                return SimLowLevel::MeasureDiscretePt(rate, count, onController);
            });
    }
    bool CanDoRuvavGoAndMeasure() override { return true; }
    bool RuvavGoAndMeasure(const Vector& target, double seconds, double value) override {
        return Run(QStringLiteral("RuvavGoAndMeasure(%1,%2,%3)")
                       .arg(Text(target))
                       .arg(seconds, 0, 'f', 1)
                       .arg(value, 0, 'f', 1),
                   [&] {
                       SetPath(target, {});
                       currentPosition = target.XYZtoRTP();
                       return SampleOnController();
                   });
    }

    int ControllerSamplings() const { return m_samplings; }

    // ---- Scans ----
    // The streaming scans (spatial, temporal, custom and touch trigger) send
    // where the reflector is on its path, in batches of scanBatchSize, one
    // batch a pass of the event loop, until a stop (true) or an abort
    // (false), as the simulator's own scans end.
    int scanBatchSize = 40;
    // The region scans run for this many answers of the scan-running query
    // after a start; each answer first sends the next of scriptedBatches
    // (Cartesian metres), one record a point.
    int scanRunningPolls = 3;
    QList<QList<Vector>> scriptedBatches;
    // What the driver answers when asked to send its stored scan data.
    bool storedDataSent = true;
    // How often the scan-running queries were asked.
    int runningQueries = 0;

    bool MeasureSpatialScan(double spacing, double rate, int samples, int pointLimit,
                            bool pauseAtBeamBreak) override {
        return Run(Call("MeasureSpatialScan", spacing, rate, samples, pointLimit, pauseAtBeamBreak),
                   [&] { return StreamPath(); });
    }
    bool MeasureTemporalScan(double rate, int samples, int pointLimit,
                             bool pauseAtBeamBreak) override {
        return Run(Call("MeasureTemporalScan", rate, samples, pointLimit, pauseAtBeamBreak),
                   [&] { return StreamPath(); });
    }
    bool MeasureCustomTrigger(int clockSource, int activeLevel, int startStopSource,
                              int clockTransmission, double minimalDelayMs,
                              double internalFrequency, int packetRate, bool noBuffering) override {
        return Run(Call("MeasureCustomTrigger", clockSource, activeLevel, startStopSource,
                        clockTransmission, minimalDelayMs, internalFrequency, packetRate,
                        noBuffering),
                   [&] { return StreamPath(); });
    }
    bool MeasureTouchTrigger(int pointLimit) override {
        return Run(Call("MeasureTouchTrigger", pointLimit), [&] { return StreamPath(); });
    }

    bool LoadCurrentScanRegions(ScanRegions& regions) override {
        return Run(Call("LoadCurrentScanRegions", regions.GetRegionCount()), [] { return true; });
    }
    bool LoadCurrentScanLines(ScanPolyLines& lines) override {
        return Run(Call("LoadCurrentScanLines", lines.GetPolyLinesCount()), [] { return true; });
    }
    bool MeasureAreaScan(int accuracy, int signalFilter, double aoiFilter, double minDistance,
                         double maxDistance, bool sendCloud, bool separateClouds) override {
        return Run(Call("MeasureAreaScan", accuracy, signalFilter, aoiFilter, minDistance,
                        maxDistance, sendCloud, separateClouds),
                   [&] { return StartRegionScan(); });
    }
    bool MeasureLineScan(int accuracy, double minDistance, double maxDistance, bool sendCloud,
                         bool separateClouds) override {
        return Run(
            Call("MeasureLineScan", accuracy, minDistance, maxDistance, sendCloud, separateClouds),
            [&] { return StartRegionScan(); });
    }
    bool MeasureRingScan(int accuracy, double minDistance, double maxDistance, bool sendCloud,
                         double lineToLine, double pointToPoint, double refDistance,
                         double maxZenith, double minZenith) override {
        return Run(Call("MeasureRingScan", accuracy, minDistance, maxDistance, sendCloud,
                        lineToLine, pointToPoint, refDistance, maxZenith, minZenith),
                   [&] { return StartRegionScan(); });
    }
    bool MeasurePatchScan(int accuracy, int signalFilter, double aoiFilter, double minDistance,
                          double maxDistance, bool sendCloud, bool separateClouds) override {
        return Run(Call("MeasurePatchScan", accuracy, signalFilter, aoiFilter, minDistance,
                        maxDistance, sendCloud, separateClouds),
                   [&] { return StartRegionScan(); });
    }
    bool MeasureScanArea(const DeviceScanParams& p) override {
        return Run(Call("MeasureScanArea", p.scanRate, p.minDistance, p.maxDistance,
                        p.sendCloudPoints, p.separateClouds, p.resolution1, p.resolution2,
                        p.scanType, p.memoryType, p.scanMode),
                   [&] { return StartRegionScan(); });
    }
    bool MeasureScanRegions(const PerimeterScanParams& p) override {
        return Run(Call("MeasureScanRegions", p.accuracy, p.lineLength, p.lineSpacing,
                        p.pointSpacing, p.gridRotation, p.serpentine, p.showScanlines,
                        p.breakGroupsByScanlines),
                   [&] { return StartRegionScan(); });
    }
    bool IsAreaScanRunning() override { return RegionScanRunning(); }
    bool IsLineScanRunning() override { return RegionScanRunning(); }
    bool IsRingScanRunning() override { return RegionScanRunning(); }
    bool SendStoredScanData() override {
        return Run(QStringLiteral("SendStoredScanData()"), [&] { return storedDataSent; });
    }
    bool SendStoredScanDataAll() override {
        return Run(QStringLiteral("SendStoredScanDataAll()"), [&] { return storedDataSent; });
    }

private:
    // "Name(a,b,...)" with each argument as a number.
    template <typename... Args> static QString Call(const char* name, const Args&... args) {
        QStringList texts;
        (texts << ... << QString::number(args));
        return QStringLiteral("%1(%2)").arg(QLatin1String(name), texts.join(QLatin1Char(',')));
    }
    bool StreamPath() {
        if (!simStatus->started || !simStatus->validDistance || !simStatus->tracking) {
            AbortProcess();
            return false;
        }
        dataReady.Clear();
        Reflector active;
        GetActiveReflector(active);
        const quint32 start = Clock::GetTickCount();
        for (;;) {
            ProcessWaitingMessages();
            if (abortFlag)
                return false;
            if (stopFlag)
                return true;
            const double stamp = quint32(Clock::GetTickCount() - start) / 1000.0;
            for (int i = 0; i < scanBatchSize; ++i) {
                Vector dhv = PathXYZ().XYZtoRTP();
                if (noisyPath)
                    AddObservationNoise(dhv, dhv);
                dhv.x -= active.distanceOffset;
                dataReady.AddPt(dhv, stamp);
            }
            OnDataReady();
        }
    }
    bool StartRegionScan() {
        m_pollsLeft = scanRunningPolls;
        return true;
    }
    bool RegionScanRunning() {
        ++runningQueries;
        if (m_pollsLeft <= 0)
            return false;
        --m_pollsLeft;
        if (!scriptedBatches.isEmpty()) {
            const QList<Vector> batch = scriptedBatches.takeFirst();
            dataReady.Clear();
            for (const Vector& xyz : batch)
                dataReady.AddPt(xyz.XYZtoRTP(), 0.0);
            OnDataReady();
        }
        return true;
    }

    int m_pollsLeft = 0;
    // ---- End of scans ----

private:
    // One observation for the whole point, with the next scripted RMS.
    bool SampleOnController() {
        if (!simStatus->started || !simStatus->validDistance || !simStatus->tracking) {
            AbortProcess();
            return false;
        }
        ++m_samplings;
        ControllerSamplingRMSErr = controllerRms.isEmpty() ? 0.0 : controllerRms.first();
        if (controllerRms.size() > 1)
            controllerRms.removeFirst();
        Reflector active;
        GetActiveReflector(active);
        Vector dhv = currentPosition;
        AddObservationNoise(dhv, dhv);
        dhv.x -= active.distanceOffset;
        dataReady.Clear();
        dataReady.AddPt(dhv, 0.0);
        OnDataReady();
        return true;
    }

    Vector m_start;
    QList<Leg> m_legs;
    mutable bool m_pathStarted = false;
    mutable quint32 m_startTick = 0;
    int m_samplings = 0;

    // ---- Surface plane ----
    // A surface the beam meets without a reflector. Pointed at a target, the
    // tracker reaches where its line of sight through the target meets the
    // plane (Cartesian metres, the tracker at the origin); a line of sight
    // that meets the plane nowhere in front of the tracker reaches nothing.
public:
    void SetSurfacePlane(const Vector& point, const Vector& normal) {
        m_surfacePoint = point;
        m_surfaceNormal = normal.Normalized();
        m_hasSurface = true;
    }
    bool SetInstForSVIMeas() override { return true; }
    bool PointAtAndGetPos(const Vector& xyz, Vector& reached) override {
        return Run(QStringLiteral("PointAtAndGetPos(%1)").arg(Text(xyz)), [&] {
            const double along = xyz.Dot(m_surfaceNormal);
            if (!m_hasSurface || along == 0.0)
                return false;
            const double scale = m_surfacePoint.Dot(m_surfaceNormal) / along;
            if (scale <= 0.0)
                return false;
            reached = xyz * scale;
            return true;
        });
    }

private:
    Vector m_surfacePoint;
    Vector m_surfaceNormal;
    bool m_hasSurface = false;
};
