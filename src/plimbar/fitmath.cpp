#include "plimbar/fitmath.h"

#include <Eigen/Eigenvalues>
#include <Eigen/SVD>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace FitMath {
namespace {

using Eigen::Index;
using Eigen::Matrix3d;
using Eigen::MatrixXd;

// A singular value this small against the largest counts as zero: below it
// the points hold no information in that direction that rounding would not
// swamp.
constexpr double kSpanTolerance = 1e-9;
// Relative spread below which every point is taken as one place.
constexpr double kCoincidentTolerance = 1e-12;

constexpr int kMaxIterations = 500;
// Iterations each start of a multi-start fit gets before the most promising
// one is followed to the end.
constexpr int kScoutIterations = 8;
constexpr double kStepTolerance = 1e-13;
constexpr double kCostTolerance = 1e-14;
constexpr double kMinLambda = 1e-15;
constexpr double kMaxLambda = 1e16;
// Scaled normal matrix eigenvalue ratio that marks a parameter the points
// do not fix.
constexpr double kRankTolerance = 1e-12;

// Residuals of a parameter set; false when the set lies outside the model.
using ResidualFn = std::function<bool(const VectorXd& x, VectorXd& r)>;
// Jacobian of the residuals at x, whose residuals are r.
using JacobianFn = std::function<void(const VectorXd& x, const VectorXd& r, MatrixXd& J)>;

// Marquardt's damped Gauss-Newton iteration with diagonal scaling. At the
// end the scaled normal matrix is checked for parameters that the points do
// not determine. When the iterations run out, x and the residuals hold the
// best parameters so far and the answer is notConverged.
Status LevenbergMarquardt(VectorXd& x, Index m, const ResidualFn& f, const JacobianFn& jacobian,
                          VectorXd& residuals, int maxIterations = kMaxIterations) {
    const Index n = x.size();
    VectorXd r(m);
    VectorXd trial(m);
    if (!f(x, r) || !r.allFinite())
        return Status::notConverged;
    double cost = r.squaredNorm();
    MatrixXd J(m, n);
    double lambda = 1e-3;
    bool done = false;
    for (int iteration = 0; iteration < maxIterations && !done; ++iteration) {
        if (cost == 0.0) {
            done = true;
            break;
        }
        jacobian(x, r, J);
        if (!J.allFinite())
            return Status::notConverged;
        const MatrixXd A = J.transpose() * J;
        const VectorXd g = J.transpose() * r;
        const VectorXd scale = A.diagonal();
        if ((scale.array() <= 0.0).any())
            return Status::singular;
        while (true) {
            MatrixXd augmented = A;
            augmented.diagonal() += lambda * scale;
            const VectorXd step = augmented.ldlt().solve(-g);
            const bool small =
                step.allFinite() && step.norm() <= kStepTolerance * (x.norm() + kStepTolerance);
            if (step.allFinite()) {
                const VectorXd candidate = x + step;
                if (f(candidate, trial) && trial.allFinite()) {
                    const double trialCost = trial.squaredNorm();
                    if (trialCost <= cost) {
                        const double decrease = cost - trialCost;
                        x = candidate;
                        r = trial;
                        cost = trialCost;
                        lambda = std::max(lambda * 0.1, kMinLambda);
                        if (small || decrease <= kCostTolerance * (cost + decrease))
                            done = true;
                        break;
                    }
                }
            }
            if (small) {
                done = true;
                break;
            }
            lambda *= 10.0;
            if (lambda > kMaxLambda) {
                // No step lowers the cost any more: this is the minimum as
                // far as rounding lets us see it.
                done = true;
                break;
            }
        }
    }
    residuals = r;
    if (!done)
        return Status::notConverged;

    jacobian(x, r, J);
    const MatrixXd A = J.transpose() * J;
    const VectorXd diagonal = A.diagonal();
    if (!A.allFinite() || (diagonal.array() <= 0.0).any())
        return Status::singular;
    const VectorXd inverseRoot = diagonal.cwiseSqrt().cwiseInverse();
    const MatrixXd scaled = inverseRoot.asDiagonal() * A * inverseRoot.asDiagonal();
    Eigen::SelfAdjointEigenSolver<MatrixXd> eigen(scaled, Eigen::EigenvaluesOnly);
    const VectorXd values = eigen.eigenvalues();
    if (!(values[0] > kRankTolerance * values[n - 1]))
        return Status::singular;
    return Status::ok;
}

double MeanOf(const VectorXd& values) {
    return values.size() ? values.mean() : 0.0;
}

// Kåsa's algebraic circle through 2-D points: centre (a, b) and radius.
bool AlgebraicCircle(const VectorXd& u, const VectorXd& v, double& a, double& b, double& radius) {
    Eigen::Matrix3d M = Eigen::Matrix3d::Zero();
    Vector3d rhs = Vector3d::Zero();
    for (Index i = 0; i < u.size(); ++i) {
        const Vector3d row(2.0 * u[i], 2.0 * v[i], 1.0);
        M += row * row.transpose();
        rhs += row * (u[i] * u[i] + v[i] * v[i]);
    }
    const Eigen::FullPivLU<Eigen::Matrix3d> lu(M);
    if (lu.rank() < 3)
        return false;
    const Vector3d s = lu.solve(rhs);
    const double squared = s[2] + s[0] * s[0] + s[1] * s[1];
    if (!s.allFinite() || !(squared > 0.0))
        return false;
    a = s[0];
    b = s[1];
    radius = std::sqrt(squared);
    return true;
}

// The rms spread of centred points: the length scale of the data.
double SpreadScale(const Vector3d& singular, Index count) {
    return std::max(singular[0] / std::sqrt(double(std::max<Index>(count, 1))), 1e-300);
}

Status SpanStatus(int span, int needed) {
    if (span >= needed)
        return Status::ok;
    if (span == 0)
        return Status::coincident;
    if (span == 1)
        return Status::collinear;
    return Status::coplanar;
}

// A unit vector along a plus the two tilt parameters in the (u, v) chart.
Vector3d Tilted(const Vector3d& a, const Vector3d& u, const Vector3d& v, double s, double t) {
    return (a + s * u + t * v).normalized();
}

// The rotations that tilt the unit vector d = Tilted(a, u, v, s, t) by a unit
// step of s and of t: each is d x (dd/ds). Turning a surface of revolution
// about a point on its axis by w changes the signed distance of a point q
// (from that axis point) by -n . (w x q), n the outward normal.
void TiltRotations(const Vector3d& a, const Vector3d& u, const Vector3d& v, double s, double t,
                   Vector3d& ws, Vector3d& wt) {
    const Vector3d raw = a + s * u + t * v;
    const double length = raw.norm();
    const Vector3d d = raw / length;
    ws = d.cross((u - u.dot(d) * d) / length);
    wt = d.cross((v - v.dot(d) * d) / length);
}

} // namespace

void OrthonormalBasis(const Vector3d& a, Vector3d& u, Vector3d& v) {
    const Vector3d helper = std::abs(a.x()) < 0.9 ? Vector3d::UnitX() : Vector3d::UnitY();
    u = a.cross(helper).normalized();
    v = a.cross(u);
}

void PrincipalAxes(const Matrix3Xd& points, Vector3d& centroid, Matrix3d& axes,
                   Vector3d& singular) {
    centroid = points.rowwise().mean();
    // Fewer than three points give fewer than three singular values; rows of
    // zeros make up the three without changing the axes or the spread.
    Eigen::MatrixX3d centred = Eigen::MatrixX3d::Zero(std::max<Index>(points.cols(), 3), 3);
    centred.topRows(points.cols()) = (points.colwise() - centroid).transpose();
    Eigen::JacobiSVD<Eigen::MatrixX3d> svd(centred, Eigen::ComputeFullV);
    axes = svd.matrixV();
    singular = svd.singularValues();
}

int SpanDimension(const Matrix3Xd& points) {
    if (points.cols() < 2)
        return 0;
    Vector3d centroid;
    Matrix3d axes;
    Vector3d s;
    PrincipalAxes(points, centroid, axes, s);
    const double magnitude = points.cwiseAbs().maxCoeff();
    if (!(s[0] > kCoincidentTolerance * magnitude * std::sqrt(double(points.cols()))))
        return 0;
    if (!(s[1] > kSpanTolerance * s[0]))
        return 1;
    if (!(s[2] > kSpanTolerance * s[0]))
        return 2;
    return 3;
}

Status FitPlane(const Matrix3Xd& points, const VectorXd& offsets, const Vector3d& sideHint,
                PlaneResult& plane, VectorXd& deviations) {
    const Status span = SpanStatus(SpanDimension(points), 2);
    if (span != Status::ok)
        return span;
    Vector3d centroid;
    Matrix3d axes;
    Vector3d s;
    PrincipalAxes(points, centroid, axes, s);
    Vector3d normal = axes.col(2);
    if (normal.dot(sideHint) < 0.0)
        normal = -normal;

    // Probe centres sit their offset along the normal from the surface; the
    // normal itself depends on the compensated points when offsets differ,
    // so refit until it settles.
    Matrix3Xd compensated = points;
    if (!offsets.isZero(0.0)) {
        for (int pass = 0; pass < 50; ++pass) {
            compensated = points - normal * offsets.transpose();
            PrincipalAxes(compensated, centroid, axes, s);
            Vector3d next = axes.col(2);
            if (next.dot(normal) < 0.0)
                next = -next;
            const double change = (next - normal).norm();
            normal = next;
            if (change <= 1e-15)
                break;
        }
        compensated = points - normal * offsets.transpose();
        centroid = compensated.rowwise().mean();
    }
    Vector3d xAxis = axes.col(0) - axes.col(0).dot(normal) * normal;
    xAxis.normalize();
    if ((compensated.col(0) - centroid).dot(xAxis) < 0.0)
        xAxis = -xAxis;
    plane.origin = centroid;
    plane.normal = normal;
    plane.xAxis = xAxis;
    deviations = ((compensated.colwise() - centroid).transpose() * normal);
    return Status::ok;
}

Status FitLine(const Matrix3Xd& points, LineResult& line, VectorXd& deviations) {
    if (SpanDimension(points) == 0)
        return Status::coincident;
    Vector3d centroid;
    Matrix3d axes;
    Vector3d s;
    PrincipalAxes(points, centroid, axes, s);
    Vector3d direction = axes.col(0);
    if ((points.col(points.cols() - 1) - points.col(0)).dot(direction) < 0.0)
        direction = -direction;
    line.origin = centroid;
    line.direction = direction;
    deviations.resize(points.cols());
    for (Index i = 0; i < points.cols(); ++i) {
        const Vector3d q = points.col(i) - centroid;
        deviations[i] = (q - q.dot(direction) * direction).norm();
    }
    return Status::ok;
}

Status FitCircle(const Matrix3Xd& points, const VectorXd& offsets, const Vector3d& sideHint,
                 const CircleResult* start, CircleResult& circle, VectorXd& deviations) {
    const Status span = SpanStatus(SpanDimension(points), 2);
    if (span != Status::ok)
        return span;
    Vector3d centroid;
    Matrix3d axes;
    Vector3d s;
    PrincipalAxes(points, centroid, axes, s);
    Vector3d normal = axes.col(2);
    if (normal.dot(sideHint) < 0.0)
        normal = -normal;
    const Vector3d e0 = axes.col(0);
    const Vector3d e1 = normal.cross(e0);
    const Matrix3Xd centred = points.colwise() - centroid;
    const VectorXd u = centred.transpose() * e0;
    const VectorXd v = centred.transpose() * e1;

    VectorXd x(3);
    if (start && start->radius > 0.0) {
        const Vector3d c = start->centre - centroid;
        x << c.dot(e0), c.dot(e1), start->radius;
    } else {
        double a = 0.0;
        double b = 0.0;
        double r = 0.0;
        if (!AlgebraicCircle(u, v, a, b, r))
            return Status::collinear;
        const double surface = r - MeanOf(offsets);
        x << a, b, surface > 0.0 ? surface : r;
    }
    const Index m = points.cols();
    const ResidualFn f = [&](const VectorXd& p, VectorXd& r) {
        r = ((u.array() - p[0]).square() + (v.array() - p[1]).square()).sqrt() - p[2] -
            offsets.array();
        return true;
    };
    const JacobianFn jacobian = [&](const VectorXd& p, const VectorXd&, MatrixXd& J) {
        for (Index i = 0; i < m; ++i) {
            const double du = u[i] - p[0];
            const double dv = v[i] - p[1];
            const double d = std::hypot(du, dv);
            J(i, 0) = d > 0.0 ? -du / d : 0.0;
            J(i, 1) = d > 0.0 ? -dv / d : 0.0;
            J(i, 2) = -1.0;
        }
    };
    const Status status = LevenbergMarquardt(x, m, f, jacobian, deviations);
    if (status != Status::ok)
        return status;
    if (!(x[2] > 0.0))
        return Status::badRadius;
    circle.centre = centroid + x[0] * e0 + x[1] * e1;
    circle.normal = normal;
    circle.radius = x[2];
    return Status::ok;
}

Status FitSphere(const Matrix3Xd& points, const VectorXd& offsets, double lockedRadius,
                 const Vector3d& sideHint, bool centreBehind, const SphereResult* start,
                 SphereResult& sphere, VectorXd& deviations) {
    const bool locked = lockedRadius > 0.0;
    const int dimension = SpanDimension(points);
    const Status span = SpanStatus(dimension, locked ? 2 : 3);
    if (span != Status::ok)
        return span;
    Vector3d centroid;
    Matrix3d axes;
    Vector3d s;
    PrincipalAxes(points, centroid, axes, s);
    const Matrix3Xd centred = points.colwise() - centroid;
    const Index m = points.cols();

    Vector3d centre;
    double radius = 0.0;
    if (start && start->radius > 0.0) {
        centre = start->centre - centroid;
        radius = start->radius;
    } else if (dimension == 3) {
        Eigen::Matrix4d M = Eigen::Matrix4d::Zero();
        Eigen::Vector4d rhs = Eigen::Vector4d::Zero();
        for (Index i = 0; i < m; ++i) {
            const Vector3d q = centred.col(i);
            const Eigen::Vector4d row(2.0 * q.x(), 2.0 * q.y(), 2.0 * q.z(), 1.0);
            M += row * row.transpose();
            rhs += row * q.squaredNorm();
        }
        const Eigen::Vector4d solution = M.fullPivLu().solve(rhs);
        centre = solution.head<3>();
        const double squared = solution[3] + centre.squaredNorm();
        if (!solution.allFinite() || !(squared > 0.0))
            return Status::coplanar;
        const double surface = std::sqrt(squared) - MeanOf(offsets);
        radius = surface > 0.0 ? surface : std::sqrt(squared);
    } else {
        // Locked radius on points in one plane: the circle through them and
        // the centre off the plane on the side the probe cannot be.
        Vector3d normal = axes.col(2);
        if (normal.dot(sideHint) < 0.0)
            normal = -normal;
        const VectorXd u = centred.transpose() * axes.col(0);
        const VectorXd v = centred.transpose() * axes.col(1);
        double a = 0.0;
        double b = 0.0;
        double r = 0.0;
        if (!AlgebraicCircle(u, v, a, b, r))
            return Status::collinear;
        const double probeSphere = lockedRadius + MeanOf(offsets);
        const double height = std::sqrt(std::max(probeSphere * probeSphere - r * r, 0.0));
        centre = a * axes.col(0) + b * axes.col(1) + (centreBehind ? -height : height) * normal;
    }
    if (locked)
        radius = lockedRadius;

    const auto distances = [&](const Vector3d& c) {
        return (centred.colwise() - c).colwise().norm().transpose().eval();
    };
    const JacobianFn jacobian = [&](const VectorXd& p, const VectorXd&, MatrixXd& J) {
        const Vector3d c = p.head<3>();
        for (Index i = 0; i < m; ++i) {
            const Vector3d d = centred.col(i) - c;
            const double length = d.norm();
            J.row(i).head<3>() =
                length > 0.0 ? (-d / length).transpose().eval() : Eigen::RowVector3d::Zero().eval();
            if (!locked)
                J(i, 3) = -1.0;
        }
    };
    VectorXd x(locked ? 3 : 4);
    x.head<3>() = centre;
    if (!locked)
        x[3] = radius;
    const ResidualFn f = [&](const VectorXd& p, VectorXd& r) {
        const double rad = locked ? lockedRadius : p[3];
        r = distances(p.head<3>()).array() - rad - offsets.array();
        return true;
    };
    const Status status = LevenbergMarquardt(x, m, f, jacobian, deviations);
    if (status != Status::ok)
        return status;
    const double fitted = locked ? lockedRadius : x[3];
    if (!(fitted > 0.0))
        return Status::badRadius;
    sphere.centre = centroid + x.head<3>();
    sphere.radius = fitted;
    return Status::ok;
}

namespace {

// The start of a multi-start fit whose scouting run ended lowest, or -1
// when every run failed outright.
template <class Trial> int MostPromising(const std::vector<Trial>& trials) {
    int best = -1;
    for (int i = 0; i < int(trials.size()); ++i) {
        const Trial& t = trials[size_t(i)];
        const bool usable = (t.status == Status::ok || t.status == Status::notConverged) &&
                            t.residuals.size() > 0 && t.residuals.allFinite();
        if (usable &&
            (best < 0 || t.residuals.squaredNorm() < trials[size_t(best)].residuals.squaredNorm()))
            best = i;
    }
    return best;
}

template <class Result> struct Trial {
    Result result;
    VectorXd residuals;
    Status status = Status::notConverged;
};

// One solve in a chart around the current axis: the first two parameters
// tilt the axis along u and v, the rest are the shape's own.
struct ChartSolve {
    VectorXd start;
    ResidualFn residuals;
    JacobianFn jacobian;
};

// Refines a shape about its axis: each pass solves in a chart around the
// current axis (setup(axis, u, v) gives the solve), moves the shape onto
// the solution (move(axis, u, v, x)) and re-centres the chart on the tilted
// axis, until the tilt vanishes or after four passes. A failed solve ends
// it with that status.
template <class Setup, class Move>
Status RefineAboutAxis(Vector3d& axis, Index m, int maxIterations, VectorXd& residuals, Setup setup,
                       Move move) {
    Status status = Status::notConverged;
    for (int pass = 0; pass < 4; ++pass) {
        Vector3d u;
        Vector3d v;
        OrthonormalBasis(axis, u, v);
        const ChartSolve solve = setup(axis, u, v);
        VectorXd x = solve.start;
        status =
            LevenbergMarquardt(x, m, solve.residuals, solve.jacobian, residuals, maxIterations);
        if (status != Status::ok && status != Status::notConverged)
            return status;
        move(axis, u, v, x);
        axis = Tilted(axis, u, v, x[0], x[1]);
        if (status != Status::ok || (std::abs(x[0]) < 1e-12 && std::abs(x[1]) < 1e-12))
            break;
    }
    return status;
}

// The most promising trial in best, followed to the full iteration count
// by refine when its scouting run did not converge; the status of the one
// taken, or none when there were no trials at all.
template <class Result, class Refine>
Status FollowBest(const std::vector<Trial<Result>>& trials, Status none, Trial<Result>& best,
                  Refine refine) {
    const int chosen = MostPromising(trials);
    if (chosen < 0)
        return trials.empty() ? none : trials.front().status;
    best = trials[size_t(chosen)];
    if (best.status != Status::ok)
        best = refine(best.result);
    return best.status;
}

using CylinderTrial = Trial<CylinderResult>;

// Refines one axis start; the tilt and shift are taken in a chart around the
// current axis and the chart is re-centred after each solve.
CylinderTrial RefineCylinder(const Matrix3Xd& centred, const VectorXd& offsets, Vector3d axis,
                             Vector3d point, double radius, int maxIterations) {
    CylinderTrial trial;
    const Index m = centred.cols();
    const auto setup = [&](const Vector3d& axis, const Vector3d& u, const Vector3d& v) {
        point -= point.dot(axis) * axis;
        ChartSolve solve;
        solve.start.resize(5);
        solve.start << 0.0, 0.0, 0.0, 0.0, radius;
        solve.residuals = [&centred, &offsets, axis, u, v, point](const VectorXd& p, VectorXd& r) {
            const Vector3d d = Tilted(axis, u, v, p[0], p[1]);
            const Vector3d a = point + p[2] * u + p[3] * v;
            const Matrix3Xd q = centred.colwise() - a;
            const Eigen::RowVectorXd along = d.transpose() * q;
            r = (q - d * along).colwise().norm().transpose().array() - p[4] - offsets.array();
            return true;
        };
        // The gradient of a point's distance is its radial unit vector e:
        // moving the axis by a moves the distance by -e . a.
        solve.jacobian = [&centred, m, axis, u, v, point](const VectorXd& p, const VectorXd&,
                                                          MatrixXd& J) {
            const Vector3d d = Tilted(axis, u, v, p[0], p[1]);
            Vector3d ws;
            Vector3d wt;
            TiltRotations(axis, u, v, p[0], p[1], ws, wt);
            const Vector3d a = point + p[2] * u + p[3] * v;
            for (Index i = 0; i < m; ++i) {
                const Vector3d q = centred.col(i) - a;
                const Vector3d radial = q - q.dot(d) * d;
                const double length = radial.norm();
                const Vector3d e = length > 0.0 ? Vector3d(radial / length) : Vector3d::Zero();
                J(i, 0) = -e.dot(ws.cross(q));
                J(i, 1) = -e.dot(wt.cross(q));
                J(i, 2) = -e.dot(u);
                J(i, 3) = -e.dot(v);
                J(i, 4) = -1.0;
            }
        };
        return solve;
    };
    const auto move = [&](const Vector3d&, const Vector3d& u, const Vector3d& v,
                          const VectorXd& x) {
        point = point + x[2] * u + x[3] * v;
        radius = x[4];
    };
    trial.status = RefineAboutAxis(axis, m, maxIterations, trial.residuals, setup, move);
    if (trial.status != Status::ok && trial.status != Status::notConverged)
        return trial;
    point -= point.dot(axis) * axis;
    trial.result.axis = axis;
    trial.result.axisPoint = point;
    trial.result.radius = radius;
    if (trial.status == Status::ok && !(radius > 0.0))
        trial.status = Status::badRadius;
    return trial;
}

} // namespace

Status FitCylinder(const Matrix3Xd& points, const VectorXd& offsets, const CylinderResult* start,
                   CylinderResult& cylinder, VectorXd& deviations) {
    const Status span = SpanStatus(SpanDimension(points), 3);
    if (span != Status::ok)
        return span;
    Vector3d centroid;
    Matrix3d axes;
    Vector3d s;
    PrincipalAxes(points, centroid, axes, s);
    const Matrix3Xd centred = points.colwise() - centroid;

    std::vector<CylinderTrial> trials;
    if (start && start->radius > 0.0) {
        trials.push_back(RefineCylinder(centred, offsets, start->axis.normalized(),
                                        start->axisPoint - centroid, start->radius,
                                        kMaxIterations));
    } else {
        // The axis lies along the largest spread for a long cylinder and
        // along the smallest for a short ring: each principal axis starts a
        // short run, and the most promising is followed to the end.
        for (int k = 0; k < 3; ++k) {
            const Vector3d axis = axes.col(k);
            Vector3d u;
            Vector3d v;
            OrthonormalBasis(axis, u, v);
            const VectorXd pu = centred.transpose() * u;
            const VectorXd pv = centred.transpose() * v;
            double a = 0.0;
            double b = 0.0;
            double r = 0.0;
            if (!AlgebraicCircle(pu, pv, a, b, r))
                continue;
            const double surface = r - MeanOf(offsets);
            trials.push_back(RefineCylinder(centred, offsets, axis, a * u + b * v,
                                            surface > 0.0 ? surface : r, kScoutIterations));
        }
    }
    CylinderTrial best;
    const Status status =
        FollowBest(trials, Status::coplanar, best, [&](const CylinderResult& start) {
            return RefineCylinder(centred, offsets, start.axis, start.axisPoint, start.radius,
                                  kMaxIterations);
        });
    if (status != Status::ok)
        return status;

    cylinder = best.result;
    const double first = (centred.col(0) - cylinder.axisPoint).dot(cylinder.axis);
    const double last = (centred.col(points.cols() - 1) - cylinder.axisPoint).dot(cylinder.axis);
    if (last < first)
        cylinder.axis = -cylinder.axis;
    cylinder.axisPoint += centroid;
    deviations = best.residuals;
    return Status::ok;
}

double ParabolaDistance(double r, double w, double focalLength, double* footR, double* footW) {
    // The foot point t on w = k t^2 solves g(t) = 2k^2 t^3 + (1 - 2kw) t - r = 0;
    // for r >= 0 it is the largest root, and g is convex and increasing right
    // of its minimum, so Newton's method from an upper bound falls onto it
    // without overshooting.
    const double k = 1.0 / (4.0 * focalLength);
    const double a3 = 2.0 * k * k;
    const double a1 = 1.0 - 2.0 * k * w;
    const auto g = [&](double t) { return (a3 * t * t + a1) * t - r; };
    double t = a1 > 0.0 ? std::min(r / a1, std::cbrt(r / a3))
                        : std::max(std::sqrt(-2.0 * a1 / a3), std::cbrt(2.0 * r / a3));
    for (int iteration = 0; iteration < 200; ++iteration) {
        const double value = g(t);
        const double slope = 3.0 * a3 * t * t + a1;
        if (value <= 0.0 || slope <= 0.0)
            break;
        const double step = value / slope;
        t -= step;
        if (step <= 1e-16 * (std::abs(t) + 1e-300))
            break;
    }
    const double fw = k * t * t;
    if (footR)
        *footR = t;
    if (footW)
        *footW = fw;
    const double distance = std::hypot(t - r, fw - w);
    return w < k * r * r ? distance : -distance;
}

namespace {

using ParaboloidTrial = Trial<ParaboloidResult>;

ParaboloidTrial RefineParaboloid(const Matrix3Xd& centred, const VectorXd& offsets, Vector3d axis,
                                 Vector3d vertex, double focal, int maxIterations) {
    ParaboloidTrial trial;
    const Index m = centred.cols();
    const auto setup = [&](const Vector3d& axis, const Vector3d& u, const Vector3d& v) {
        ChartSolve solve;
        solve.start.resize(6);
        solve.start << 0.0, 0.0, 0.0, 0.0, 0.0, focal;
        solve.residuals = [&centred, &offsets, m, axis, u, v, vertex](const VectorXd& p,
                                                                      VectorXd& r) {
            if (!(p[5] > 0.0))
                return false;
            const Vector3d d = Tilted(axis, u, v, p[0], p[1]);
            const Vector3d apex = vertex + p[2] * u + p[3] * v + p[4] * axis;
            r.resize(m);
            for (Index i = 0; i < m; ++i) {
                const Vector3d q = centred.col(i) - apex;
                const double along = q.dot(d);
                const double across = (q - along * d).norm();
                r[i] = ParabolaDistance(across, along, p[5]) - offsets[i];
            }
            return true;
        };
        // The gradient of a point's signed distance is the outward normal n
        // at its foot; the focal length moves the foot (radius t) along the
        // axis by -t^2 / (4 f^2) per unit.
        solve.jacobian = [&centred, m, axis, u, v, vertex](const VectorXd& p, const VectorXd&,
                                                           MatrixXd& J) {
            const Vector3d d = Tilted(axis, u, v, p[0], p[1]);
            Vector3d ws;
            Vector3d wt;
            TiltRotations(axis, u, v, p[0], p[1], ws, wt);
            const Vector3d apex = vertex + p[2] * u + p[3] * v + p[4] * axis;
            const double focal = p[5];
            const double k = 1.0 / (4.0 * focal);
            for (Index i = 0; i < m; ++i) {
                const Vector3d q = centred.col(i) - apex;
                const double along = q.dot(d);
                const Vector3d radial = q - along * d;
                const double across = radial.norm();
                const Vector3d e = across > 0.0 ? Vector3d(radial / across) : u;
                double foot = 0.0;
                ParabolaDistance(across, along, focal, &foot);
                const Vector3d n = (2.0 * k * foot * e - d).normalized();
                J(i, 0) = -n.dot(ws.cross(q));
                J(i, 1) = -n.dot(wt.cross(q));
                J(i, 2) = -n.dot(u);
                J(i, 3) = -n.dot(v);
                J(i, 4) = -n.dot(axis);
                J(i, 5) = n.dot(d) * foot * foot / (4.0 * focal * focal);
            }
        };
        return solve;
    };
    const auto move = [&](const Vector3d& axis, const Vector3d& u, const Vector3d& v,
                          const VectorXd& x) {
        vertex = vertex + x[2] * u + x[3] * v + x[4] * axis;
        focal = x[5];
    };
    trial.status = RefineAboutAxis(axis, m, maxIterations, trial.residuals, setup, move);
    if (trial.status != Status::ok && trial.status != Status::notConverged)
        return trial;
    trial.result.axis = axis;
    trial.result.vertex = vertex;
    trial.result.focalLength = focal;
    if (trial.status == Status::ok && !(focal > 0.0))
        trial.status = Status::badRadius;
    return trial;
}

} // namespace

Status FitParaboloid(const Matrix3Xd& points, const VectorXd& offsets,
                     const ParaboloidResult* start, ParaboloidResult& paraboloid,
                     VectorXd& deviations) {
    const int dimension = SpanDimension(points);
    if (dimension == 2)
        return Status::flat;
    const Status span = SpanStatus(dimension, 3);
    if (span != Status::ok)
        return span;
    Vector3d centroid;
    Matrix3d axes;
    Vector3d s;
    PrincipalAxes(points, centroid, axes, s);
    const Matrix3Xd centred = points.colwise() - centroid;
    const double scale = SpreadScale(s, points.cols());
    const Index m = points.cols();

    std::vector<ParaboloidTrial> trials;
    if (start && start->focalLength > 0.0) {
        trials.push_back(RefineParaboloid(centred, offsets, start->axis.normalized(),
                                          start->vertex - centroid, start->focalLength,
                                          kMaxIterations));
    } else {
        // A dish is shallow, so its axis is usually the direction of least
        // spread; the other two principal axes cover deep shapes. Each
        // starts a short run, and the most promising is followed to the end.
        for (const int k : {2, 0, 1}) {
            Vector3d axis = axes.col(k);
            const Vector3d ea = axes.col((k + 1) % 3);
            const Vector3d eb = axes.col((k + 2) % 3);
            // w = A + B x + C y + K (x^2 + y^2): a paraboloid along the axis
            // whose linear terms stand for a vertex off the centroid.
            Eigen::Matrix4d M = Eigen::Matrix4d::Zero();
            Eigen::Vector4d rhs = Eigen::Vector4d::Zero();
            for (Index i = 0; i < m; ++i) {
                const Vector3d q = centred.col(i);
                const double x = q.dot(ea);
                const double y = q.dot(eb);
                const Eigen::Vector4d row(1.0, x, y, x * x + y * y);
                M += row * row.transpose();
                rhs += row * q.dot(axis);
            }
            Eigen::Vector4d c = M.fullPivLu().solve(rhs);
            if (!c.allFinite() || !(std::abs(c[3]) * scale > 1e-9))
                continue;
            if (c[3] < 0.0) {
                axis = -axis;
                c = -c;
            }
            const double x0 = -c[1] / (2.0 * c[3]);
            const double y0 = -c[2] / (2.0 * c[3]);
            const double w0 = c[0] - c[3] * (x0 * x0 + y0 * y0);
            trials.push_back(RefineParaboloid(centred, offsets, axis, x0 * ea + y0 * eb + w0 * axis,
                                              1.0 / (4.0 * c[3]), kScoutIterations));
        }
    }
    ParaboloidTrial best;
    const Status status =
        FollowBest(trials, Status::flat, best, [&](const ParaboloidResult& start) {
            return RefineParaboloid(centred, offsets, start.axis, start.vertex, start.focalLength,
                                    kMaxIterations);
        });
    if (status != Status::ok)
        return status;
    paraboloid = best.result;
    paraboloid.vertex += centroid;
    deviations = best.residuals;
    return Status::ok;
}

} // namespace FitMath
