#pragma once
// Cylinder fit: axis and radius, compensated for the probe by the radial
// offset (across the axis).
#include "plimbar/geomfit.h"

class CylinderFit : public GeomFit {
public:
    CylinderFit();

    int GetFitType() const override { return GFitCylinder; }
    QString GetTitle() const override;
    int MinimumPoints() const override { return 5; }

    // A point of the axis (the one nearest the points' centroid) and the
    // unit axis direction, from the first point in use towards the last.
    Vector GetAxisPoint() const { return m_axisPoint; }
    Vector GetAxis() const { return m_axis; }
    double GetRadius() const { return m_radius; }
    // Length of the axis between the points' extremes along it.
    double GetLength() const;

    void ReportResults(QStringList& notes) const override;
    // Two points of the axis, "Start" and "End": the feet of the points in
    // use that lie furthest back and furthest forward along it.
    bool GetCardinalPts(VectorArray& points, QStringList& names) const override;

protected:
    bool Solve(const GeomFitInput& input, bool freshStart, QString& error) override;
    bool UsesRadialOffset() const override { return true; }
    double Deviation(const Vector& xyz, double compensation) const override;
    Vector OutwardNormal(const Vector& xyz) const override;

private:
    // Extent of the points in use along the axis from the axis point.
    void AxialRange(double& low, double& high) const;

    Vector m_axisPoint;
    Vector m_axis{0.0, 0.0, 1.0};
    double m_radius = 0.0;
};
