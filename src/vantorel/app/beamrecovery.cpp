/*
 * Finds a lost reflector again along a circle in space. SetCircle derives the circle's radius and
 * its position on the axis, and SetFrame then uses that position to place the frame, so they must
 * be called in this order. Angles become points through that frame, for pointing as well as for
 * the search. The methods that drive the tracker return false when there is no tracker service.
 */
#include "vantorel/app/beamrecovery.h"

#include "framework/archive.h"
#include "framework/settings.h"
#include "framework/waits.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/tkruserbox.h"
#include "ulvo/hostlink/vxinstbase.h"
#include "vantorel/app/drecover.h"
#include "vantorel/app/vantorelapplink.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

IMPLEMENT_SERIAL(BeamRecovery, CObject, 0)

BeamRecovery::BeamRecovery() = default;

BeamRecovery::BeamRecovery(VXInstBase* instrument) : m_instrument(instrument) {}

void BeamRecovery::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kRecordVersion << searchSegmentRange << searchIncrement << spiralSearchRadius;
        return;
    }
    BYTE version = 0;
    double range = 0.0;
    double increment = 0.0;
    double spiral = 0.0;
    ar >> version >> range >> increment >> spiral;
    searchSegmentRange = range;
    searchIncrement = increment;
    spiralSearchRadius = spiral;
}

// Splits the offset from axisPoint1 into a part along the axis and a part across it. With the axis
// from (0,0,0) to (10,0,0) and the point (3,4,0), 30 / 10 gives a distance of 3, and the rest
// (0,4,0) gives a radius of 4.
void BeamRecovery::SetCircle(const Vector& axisPoint1, const Vector& axisPoint2,
                             const Vector& circlePoint) {
    const Vector axis = axisPoint2 - axisPoint1;
    const double length = axis.Length();
    const Vector offset = circlePoint - axisPoint1;
    // Coinciding axis points give no direction and would divide by zero, so the radius becomes the
    // plain distance to the point.
    if (!(length > 0.0)) {
        distanceAlongAxis = 0.0;
        circleRadius = offset.Length();
        return;
    }
    distanceAlongAxis = offset.Dot(axis) / length;
    circleRadius = (offset - axis * (distanceAlongAxis / length)).Length();
}

void BeamRecovery::SetFrame(const Vector& point1, const Vector& point2, const Vector& point3) {
    const Vector axis = point2 - point1;
    const double length = axis.Length();
    const Vector centre = length > 0.0 ? point1 + axis * (distanceAlongAxis / length) : point1;
    circleFrame.Set(centre, point2, point3);
}

// The circle lies in the frame's yz plane, with angle 0 on the y axis and 90 on the z axis.
Vector BeamRecovery::CirclePointAt(double angle) const {
    const double radians = angle * std::numbers::pi / 180.0;
    return circleFrame *
           Vector(0.0, circleRadius * std::cos(radians), circleRadius * std::sin(radians));
}

Vector BeamRecovery::GetCirclePoint(double angle) {
    currentAngle = angle;
    return CirclePointAt(angle);
}

TkrUserBox* BeamRecovery::Box() const {
    return VantorelApp::TrackerService();
}

bool BeamRecovery::PointAtAngle(double angle) {
    TkrUserBox* box = Box();
    return box && box->PointAtNoUI(GetCirclePoint(angle));
}

bool BeamRecovery::Recover() {
    TkrUserBox* box = Box();
    if (!box)
        return false;
    const Vector start = GetCirclePoint(0.0);
    if (box->LookForTarget(start)) {
        if (box->ValidDist())
            return true;
        TkrProcessEndState endState;
        return box->IFMGoToLock(endState, start);
    }
    DRecover dialog(this);
    dialog.searchSegmentRange = searchSegmentRange;
    dialog.searchIncrement = searchIncrement * kInchesPerMetre;
    dialog.spiralSearchRadius = spiralSearchRadius * kInchesPerMetre;
    dialog.position = 0.0;
    if (dialog.DoModal() != IDOK)
        return false;
    // Reached only after OK, so a cancelled dialog leaves the settings as they were. The two
    // lengths go back from inches to metres.
    searchSegmentRange = dialog.searchSegmentRange;
    searchIncrement = dialog.searchIncrement * kMetresPerInch;
    spiralSearchRadius = dialog.spiralSearchRadius * kMetresPerInch;
    return true;
}

int BeamRecovery::SearchSteps(double range, double circleRadius, double increment) {
    // Arc length over increment: 2 degrees at radius 10 with increment 0.02 is 0.349 / 0.02 =
    // 17.45, so 17 steps.
    const double steps = std::floor(range * (std::numbers::pi / 180.0) * circleRadius / increment);
    // Large counts are bounded so the conversion stays defined.
    if (!(steps >= 1.0))
        return 1;
    return int(std::min(steps, double(INT_MAX - 1)));
}

QString BeamRecovery::CirclePointsPath() {
    return QDir(DataPaths::DataRoot()).filePath(CirclePointsFileName());
}

bool BeamRecovery::SearchCircle(double range, double increment, double startAngle) {
    TkrUserBox* box = Box();
    if (!box || !(increment > 0.0) || !std::isfinite(increment))
        return false;
    QDir().mkpath(DataPaths::DataRoot());
    QFile file(CirclePointsPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    file.write("*****Latest Set*******\n");
    const int n = SearchSteps(range, circleRadius, increment);
    const double s = StepAngle(range, n);
    const Transform toHost = m_instrument ? m_instrument->GetBaseTransform() : Transform();
    // Writes the point at the angle and looks for the reflector there.
    auto tryAngle = [&](double angle, Vector& point) {
        point = GetCirclePoint(angle);
        // The file gets the point in the host's base frame, while the tracker is given the
        // untransformed one.
        const Vector host = toHost * point;
        file.write(QString::asprintf("%f %f %f\n", host.x, host.y, host.z).toLatin1());
        return box->LookForTarget(point);
    };
    Vector found;
    bool seen = false;
    // The search widens to both sides of the start angle. With s = 1 and n = 4 the offsets are 0,
    // +0.5, -0.5, +1.5 and -1.5: the extra ++i and --j after a failed pair make the index advance
    // by two.
    for (int i = 0, j = 0; i <= n && !seen; ++i, --j) {
        ProcessWaitingMessages();
        if (abort) {
            // Cleared here so that the next search does not stop at once.
            abort = false;
            file.close();
            PointAtAngle(startAngle);
            return false;
        }
        seen = tryAngle(startAngle + i * s * 0.5, found);
        if (!seen && i > 0) {
            seen = tryAngle(startAngle + j * s * 0.5, found);
            ++i;
            --j;
        }
    }
    file.close();
    if (!seen) {
        PointAtAngle(startAngle);
        return false;
    }
    TkrProcessEndState endState;
    return box->IFMGoToLock(endState, found);
}

// Works by similar triangles in the circle's frame, where x is the distance from the plane. With
// the origin 10 from the plane and the beam's end 5 beyond it, a beam of length 18 crosses at 18 *
// 10 / 15 = 12. The ratio holds when the two ends lie on opposite sides of the plane.
double BeamRecovery::GetPlaneCrossingRange(double azimuth, double elevation) const {
    const Vector origin;
    const double f = CirclePointAt(0.0).Length();
    const Vector beam = Vector(f + 3.0 * circleRadius, azimuth, elevation).RTPtoXYZ();
    const Transform toCircle = circleFrame.Inverse();
    const Vector o = toCircle * origin;
    const Vector p = toCircle * beam;
    const double h = std::abs(o.x);
    const double across = std::abs(p.x) + h;
    // A beam in the circle's plane crosses it nowhere: its whole length.
    if (!(across > 0.0))
        return (beam - origin).Length();
    return (beam - origin).Length() * h / across;
}
