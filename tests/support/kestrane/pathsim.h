#pragma once
// The logging simulator with a reflector that follows a path in the clock's
// time: rests and moves from place to place. Its position polls follow the
// path, its stability test is the driver base's own, its discrete points are
// measured where the reflector is, it can sample on the controller with an
// RMS the test scripts, and it drives to a target and measures there in one
// command.
#include "framework/clock.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/tkrstatus.h"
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
