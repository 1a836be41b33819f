#pragma once
// Plane fit: the plane through the points, compensated for the probe along
// its normal. The normal points to the probe's side (the point on the
// positive side, else where the measuring directions come from).
#include "plimbar/geomfit.h"

#include <cmath>

class PlaneFit : public GeomFit {
public:
    PlaneFit();

    int GetFitType() const override { return GFitPlane; }
    QString GetTitle() const override;
    int MinimumPoints() const override { return 3; }

    // Moves the reported plane along its normal (inches, positive towards
    // the probe's side); the deviations stay those of the fitted plane.
    void SetPlaneShift(double inches) { m_shift = std::isfinite(inches) ? inches : 0.0; }
    double GetPlaneShift() const { return m_shift; }

    // The shifted plane's frame: origin at the centroid of the compensated
    // points, z the normal, x the direction of the points' largest spread
    // (the first point on +x). False when not fitted.
    bool GetFrame(Transform& frame) const;
    Vector GetNormal() const { return m_normal; }
    Vector GetOrigin() const { return m_origin + m_normal * m_shift; }
    // Corners of the rectangle in the frame's xy plane that holds every
    // point in use, grown by extension on each side (inches), in order
    // round the rectangle. False when not fitted.
    bool GetBoundingPoints(VectorArray& boundary, double extension = 0.0) const;

    void ReportResults(QStringList& notes) const override;
    // One point: "Centroid", the frame's origin.
    bool GetCardinalPts(VectorArray& points, QStringList& names) const override;

protected:
    bool Solve(const GeomFitInput& input, bool freshStart, QString& error) override;
    double Compensation(const FitPoint& point) const override;
    double Deviation(const Vector& xyz, double compensation) const override;
    Vector OutwardNormal(const Vector&) const override { return m_normal; }

private:
    Vector m_origin;
    Vector m_normal{0.0, 0.0, 1.0};
    Vector m_xAxis{1.0, 0.0, 0.0};
    double m_shift = 0.0;
};
