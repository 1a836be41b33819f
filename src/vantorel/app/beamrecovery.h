#pragma once
// BeamRecovery: the circle on which a lost 6D or rotating reflector lies
// and the search settings along it. The host describes the circle (two axis
// points and a point on it, then its frame); the tracker searches along the
// circle until it sees the reflector again, or the operator steers it in
// the "Beam Recovery" dialog. Lengths of the circle are the inches the
// tracker service takes; the settings are metres.
#include "framework/object.h"
#include "framework/types.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"

#include <QString>

class CArchive;
class TkrUserBox;
class VXInstBase;

class BeamRecovery : public CObject {
    DECLARE_SERIAL(BeamRecovery)
public:
    static constexpr double kInchesPerMetre = 39.37007874015748;
    static constexpr double kMetresPerInch = 0.0254;
    static constexpr BYTE kRecordVersion = 0;

    BeamRecovery();
    // The instrument object whose base transform places the written points.
    explicit BeamRecovery(VXInstBase* instrument);

    // Version byte (any value read), then the range, increment and spiral
    // radius.
    void Serialize(CArchive& ar) override;

    void SetCircle(const Vector& axisPoint1, const Vector& axisPoint2, const Vector& circlePoint);
    void SetFrame(const Vector& point1, const Vector& point2, const Vector& point3);
    // The point at the angle (degrees); the angle becomes the current one.
    Vector GetCirclePoint(double angle);
    bool PointAtAngle(double angle);
    bool Recover();
    // Increment in the circle's unit; false without moving the tracker for
    // an increment that is not above 0 or a file that cannot be written.
    bool SearchCircle(double range, double increment, double startAngle);
    double GetPlaneCrossingRange(double azimuth, double elevation) const;

    // The steps of a search: at least one, and their angle.
    static int SearchSteps(double range, double circleRadius, double increment);
    static double StepAngle(double range, int steps) { return range / steps; }

    // The file of the tried points, in the data root.
    static QString CirclePointsPath();
    static QString CirclePointsFileName() {
        return QStringLiteral("TransTrackRecoveryCirclePts.txt");
    }

    // Fields in their documented order.
    double searchSegmentRange = 2.0;
    double searchIncrement = 0.000508;
    double spiralSearchRadius = 0.0508;
    double distanceAlongAxis = 0.0;
    double circleRadius = 0.0;
    Transform circleFrame;
    double currentAngle = 0.0;
    bool abort = false;

private:
    Vector CirclePointAt(double angle) const;
    TkrUserBox* Box() const;

    VXInstBase* m_instrument = nullptr;
};
