#pragma once
// Line fit: the line nearest the points. Lines take no probe compensation:
// the points are taken as they are.
#include "plimbar/geomfit.h"

class LineFit : public GeomFit {
public:
    LineFit();

    int GetFitType() const override { return GFitLine; }
    QString GetTitle() const override;
    int MinimumPoints() const override { return 2; }

    // The unit direction, from the first point in use towards the last, and
    // the line's end points: the feet of the points in use that lie
    // furthest back and furthest forward along it. False when not fitted.
    Vector GetDirection() const { return m_direction; }
    bool GetLinePoints(Vector& start, Vector& end) const;

    void ReportResults(QStringList& notes) const override;
    // The end points, "Start" and "End".
    bool GetCardinalPts(VectorArray& points, QStringList& names) const override;

protected:
    bool Solve(const GeomFitInput& input, bool freshStart, QString& error) override;
    double Compensation(const FitPoint&) const override { return 0.0; }
    // The distance from the line.
    double Deviation(const Vector& xyz, double compensation) const override;
    Vector OutwardNormal(const Vector& xyz) const override;

private:
    Vector m_origin;
    Vector m_direction{1.0, 0.0, 0.0};
};
