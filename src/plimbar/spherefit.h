#pragma once
// Sphere fit: centre and radius, compensated for the probe by the planar
// offset; a sphere profile with a locked radius holds the radius.
#include "plimbar/geomfit.h"

class SphereFit : public GeomFit {
public:
    SphereFit();

    int GetFitType() const override { return GFitSphere; }
    QString GetTitle() const override;
    // Three with a locked radius.
    int MinimumPoints() const override;

    Vector GetCenter() const { return m_center; }
    double GetRadius() const { return m_radius; }

    void ReportResults(QStringList& notes) const override;
    // One point: "Center".
    bool GetCardinalPts(VectorArray& points, QStringList& names) const override;

protected:
    bool Solve(const GeomFitInput& input, bool freshStart, QString& error) override;
    double Deviation(const Vector& xyz, double compensation) const override;
    Vector OutwardNormal(const Vector& xyz) const override { return (xyz - m_center).Normalized(); }

private:
    // The locked radius, or 0 when the radius is fitted.
    double LockedRadius() const;

    Vector m_center;
    double m_radius = 0.0;
};
