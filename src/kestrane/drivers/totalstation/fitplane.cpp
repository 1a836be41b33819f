/*
 * Fits a plane to a set of points and returns it as a transform with an error figure. Fit keeps
 * its working state in FitPlane's members; from four points on it hands five starting values to a
 * FitPlaneMatrix, whose Residuals the solver works with. That object reads the points back through
 * its FitPlane pointer, so `points` has to be set before solving and the array must outlive the
 * solve.
 */
#include "kestrane/drivers/totalstation/fitplane.h"

#include "framework/ui/messagebox.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSmallestAngle = 0.001; // degrees

Vector NormalOf(double theta, double phi) {
    return Vector(1.0, theta, phi).RTPtoXYZ().Normalized();
}

} // namespace

FitPlaneMatrix::FitPlaneMatrix(FitPlane* plane) : m_plane(plane) {
    title = QStringLiteral("Computing Best-Fit Plane...");
}

void FitPlaneMatrix::Residuals(const std::vector<double>& parameters,
                               std::vector<double>& residuals) {
    // The parameter order x, y, z, theta, phi is shared with Fit, which fills and reads back the
    // same five slots. With n = (0, 0, 1) and origin z = 2, a point at z = 5 gives 5 - 2 = 3.
    const Vector origin(parameters[0], parameters[1], parameters[2]);
    const Vector n = NormalOf(parameters[3], parameters[4]);
    const double offset = n.Dot(origin);
    const VectorArray& points = *m_plane->points;
    for (int i = 0; i < points.GetCount(); ++i)
        residuals[std::size_t(i)] = n.Dot(points.GetAt(i)) - offset;
}

bool FitPlane::Fit(VectorArray* fitted, Transform& result, double& fitRms) {
    points = fitted;
    int i = 0;
    int j = 0;
    int k = 0;
    bool spanned = points && points->Find3FarthestPoints(i, j, k);
    Vector a;
    Vector b;
    if (spanned) {
        a = points->GetAt(j) - points->GetAt(k);
        b = points->GetAt(i) - points->GetAt(j);
        // Sides pointing opposite ways are as collinear as parallel ones.
        spanned = a.AngleBetweenIgnoreSign(b) >= kSmallestAngle;
    }
    // Near-parallel sides have a cross product too short to give a direction. Leaving here keeps
    // `result` and `fitRms` as the caller had them.
    if (!spanned) {
        MessageBox(Tr("Insufficient Data To Fit"), QString(), MB_OK);
        return false;
    }
    normal = a.Cross(b).Normalized();
    point = (points->GetAt(i) + points->GetAt(j) + points->GetAt(k)) * (1.0 / 3.0);
    frame.Set(point, normal);
    report.clear();
    // Three points lie exactly on their plane, so there is nothing to solve.
    if (points->GetCount() < 4) {
        report.append(QStringLiteral("3 Points used to define plane:"));
        rms = 0.0;
    } else {
        const Vector angles = normal.XYZtoRTP();
        theta = angles.y;
        phi = angles.z;
        Vector centroid;
        for (int p = 0; p < points->GetCount(); ++p)
            centroid += points->GetAt(p);
        // A least-squares plane passes through the centroid, which makes it the natural start.
        point = centroid * (1.0 / points->GetCount());
        FitPlaneMatrix solver(this);
        solver.Prepare(5, points->GetCount());
        solver.SetParameters(settings);
        solver.parameters = {point.x, point.y, point.z, theta, phi};
        solver.Solve();
        point = Vector(solver.parameters[0], solver.parameters[1], solver.parameters[2]);
        theta = solver.parameters[3];
        phi = solver.parameters[4];
        normal = NormalOf(theta, phi);
        frame.Set(point, normal);
        double largest = 0.0;
        for (int p = 0; p < points->GetCount(); ++p) {
            const double residual = solver.residuals[std::size_t(p)];
            report.append(QString::asprintf("Pt %d  Dist from plane %f ", p, residual));
            largest = std::max(largest, std::abs(residual));
        }
        rms = SafeSqrt(solver.ResidualSum());
        report.append(QString::asprintf("    Maximum error   %f  RMS %f", largest, rms));
    }
    const Vector z = frame.GetZAxis();
    A = z.x;
    B = z.y;
    C = z.z;
    // Solves A x + B y + C z + D = 0 at the frame's origin: with axis (0, 0, 1) and origin z = 2,
    // D is -2.
    D = -z.Dot(frame.GetTranslation());
    report.append(QString::asprintf("A = %f  B = %f  C = %f  D = %f", A, B, C, D));
    result = frame;
    fitRms = rms;
    return true;
}
