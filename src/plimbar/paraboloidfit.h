#pragma once
// Paraboloid fit: a paraboloid of revolution given by its vertex, its unit
// axis (from the vertex into the opening, towards the focus) and its focal
// length f > 0; in coordinates w along the axis from the vertex and r from
// the axis the surface is w = r^2 / (4 f). Distances are true orthogonal
// distances; the probe is compensated by the planar offset, inside meaning
// on the focus side.
#include "plimbar/geomfit.h"

class ParaboloidFit : public GeomFit {
public:
    ParaboloidFit();

    int GetFitType() const override { return GFitParaboloid; }
    QString GetTitle() const override;
    int MinimumPoints() const override { return 6; }

    Vector GetVertex() const { return m_vertex; }
    Vector GetAxis() const { return m_axis; }
    double GetFocalLength() const { return m_focalLength; }
    Vector GetFocalPoint() const { return m_vertex + m_axis * m_focalLength; }

    void ReportResults(QStringList& notes) const override;
    // "Vertex" and "Focal Pt".
    bool GetCardinalPts(VectorArray& points, QStringList& names) const override;

protected:
    bool Solve(const GeomFitInput& input, bool freshStart, QString& error) override;
    double Deviation(const Vector& xyz, double compensation) const override;
    Vector OutwardNormal(const Vector& xyz) const override;

private:
    Vector m_vertex;
    Vector m_axis{0.0, 0.0, 1.0};
    double m_focalLength = 0.0;
};
