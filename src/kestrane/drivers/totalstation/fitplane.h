#pragma once
// The best-fit plane of a perimeter's points: started from the three points
// farthest apart, then solved for least squares of the points' distances
// from the plane.
#include "ulvo/systemsolver.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "ulvo/vectorarray.h"

#include <QStringList>

class FitPlane {
public:
    bool Fit(VectorArray* points, Transform& frame, double& rms);

    double theta = 0.0; // the normal's angles for the solver, degrees
    double phi = 0.0;
    Vector point;
    Vector normal;
    // A x + B y + C z + D = 0, (A, B, C) the unit normal.
    double A = 0.0;
    double B = 0.0;
    double C = 0.0;
    double D = 0.0;
    Transform frame;
    double rms = 0.0;
    QStringList report;
    OptimizationParameters settings;
    VectorArray* points = nullptr; // borrowed for the fit
};

// The solver's model: point x, y, z, theta and phi; one residual per point,
// its signed distance from the plane.
class FitPlaneMatrix : public SystemSolver {
public:
    explicit FitPlaneMatrix(FitPlane* plane);
    void Residuals(const std::vector<double>& parameters, std::vector<double>& residuals) override;

private:
    FitPlane* m_plane;
};
