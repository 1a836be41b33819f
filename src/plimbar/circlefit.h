#pragma once
// Circle fit: the plane of the points, then the circle in that plane,
// compensated for the probe by the radial offset. The normal points to the
// probe's side as a plane's does.
#include "plimbar/geomfit.h"

class CircleFit : public GeomFit {
public:
    CircleFit();

    int GetFitType() const override { return GFitCircle; }
    QString GetTitle() const override;
    int MinimumPoints() const override { return 3; }

    Vector GetCenter() const { return m_center; }
    Vector GetNormal() const { return m_normal; }
    double GetRadius() const { return m_radius; }

    void ReportResults(QStringList& notes) const override;
    // One point: "Center".
    bool GetCardinalPts(VectorArray& points, QStringList& names) const override;

protected:
    bool Solve(const GeomFitInput& input, bool freshStart, QString& error) override;
    bool UsesRadialOffset() const override { return true; }
    // In the circle's plane: the radial distance from the circle.
    double Deviation(const Vector& xyz, double compensation) const override;
    Vector OutwardNormal(const Vector& xyz) const override;

private:
    Vector m_center;
    Vector m_normal{0.0, 0.0, 1.0};
    double m_radius = 0.0;
};
