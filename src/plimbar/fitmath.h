#pragma once
// The least-squares mathematics behind the fits, on plain Eigen types and
// private to the library. Every fit is an orthogonal-distance fit; lengths
// are in whatever unit the points come in (inches in practice).
//
// Offsets: each point carries a signed compensation c_i. A point p_i is a
// probe centre that lies c_i outwards of the fitted surface (outwards: away
// from the centre or axis, to the positive side of a plane, away from a
// paraboloid's focus), so every residual is
//     (signed outward distance of p_i from the surface) - c_i.
#include <Eigen/Dense>

namespace FitMath {

using Eigen::Matrix3Xd;
using Eigen::Vector3d;
using Eigen::VectorXd;

enum class Status {
    ok,
    coincident,   // every point at one place
    collinear,    // the points span only a line
    coplanar,     // the points span only a plane
    flat,         // no curvature to fit (a paraboloid on a plane)
    notConverged, // the iteration ran out of steps
    singular,     // the points do not fix every parameter
    badRadius,    // the fitted radius or focal length is not positive
};

// How far the points spread: 0 coincident, 1 along a line, 2 in a plane,
// 3 in space. Relative thresholds, so the unit does not matter.
int SpanDimension(const Matrix3Xd& points);

// Principal axes of the points about their centroid, largest spread first
// (the columns of axes), with the singular values of the centred points.
void PrincipalAxes(const Matrix3Xd& points, Vector3d& centroid, Eigen::Matrix3d& axes,
                   Vector3d& singular);

struct PlaneResult {
    Vector3d origin; // centroid of the compensated points, on the plane
    Vector3d normal; // unit, towards the side hint
    Vector3d xAxis;  // largest spread in the plane; the first point on +x
};
// sideHint: a direction the normal should not point away from (zero: none).
Status FitPlane(const Matrix3Xd& points, const VectorXd& offsets, const Vector3d& sideHint,
                PlaneResult& plane, VectorXd& deviations);

struct LineResult {
    Vector3d origin;    // centroid
    Vector3d direction; // unit, from the first point towards the last
};
// Deviations are distances from the line (never negative).
Status FitLine(const Matrix3Xd& points, LineResult& line, VectorXd& deviations);

struct CircleResult {
    Vector3d centre;
    Vector3d normal; // unit, towards the side hint
    double radius = 0.0;
};
// The plane comes from the points; the circle is fitted in it. A start with
// a positive radius is refined instead of making a fresh algebraic start.
Status FitCircle(const Matrix3Xd& points, const VectorXd& offsets, const Vector3d& sideHint,
                 const CircleResult* start, CircleResult& circle, VectorXd& deviations);

struct SphereResult {
    Vector3d centre;
    double radius = 0.0;
};
// lockedRadius > 0 holds the radius; then three points that do not lie on a
// line suffice, and when they lie in one plane the centre is put on the far
// side of them from the side hint (centreBehind) or on the near side.
Status FitSphere(const Matrix3Xd& points, const VectorXd& offsets, double lockedRadius,
                 const Vector3d& sideHint, bool centreBehind, const SphereResult* start,
                 SphereResult& sphere, VectorXd& deviations);

struct CylinderResult {
    Vector3d axisPoint;
    Vector3d axis; // unit, from the first point towards the last
    double radius = 0.0;
};
Status FitCylinder(const Matrix3Xd& points, const VectorXd& offsets, const CylinderResult* start,
                   CylinderResult& cylinder, VectorXd& deviations);

// A paraboloid of revolution: vertex V, unit axis a (from the vertex into the
// opening, towards the focus) and focal length f > 0. In coordinates w along
// the axis and r from it, the surface is w = r^2 / (4 f); the focus is V + f a.
struct ParaboloidResult {
    Vector3d vertex;
    Vector3d axis;
    double focalLength = 0.0;
};
Status FitParaboloid(const Matrix3Xd& points, const VectorXd& offsets,
                     const ParaboloidResult* start, ParaboloidResult& paraboloid,
                     VectorXd& deviations);

// Signed distance of a point from the meridian parabola w = r^2 / (4 f)
// (r >= 0 the distance from the axis, w the height along it), positive on
// the convex side; closest gives the foot point (r, w).
double ParabolaDistance(double r, double w, double focalLength, double* footR = nullptr,
                        double* footW = nullptr);

// Unit vectors completing a to a right-handed orthonormal basis (u, v, a).
void OrthonormalBasis(const Vector3d& a, Vector3d& u, Vector3d& v);

} // namespace FitMath
