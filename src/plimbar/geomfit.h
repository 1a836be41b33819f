#pragma once
// GeomFit: the base of the geometry fits. A fit takes named points (probe
// centres, inches) with the direction each was measured along and the
// probe's planar and radial offsets, fits its geometry by orthogonal least
// squares under its fit profile, and reports the result for the host and
// the operator.
//
// Probe compensation: a point is the centre of a probe of radius "offset"
// touching the surface. Planes, spheres and paraboloids use the planar
// offset, circles and cylinders the radial offset (in the circle's plane,
// across the axis); the profile's offset mode says on which side the probe
// was (GFitProfile::OffsetMode). Lines take no compensation.
#include "plimbar/fitsummary.h"
#include "plimbar/gfitprofile.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "ulvo/vectorarray.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

struct GeomFitInput;

class GeomFit {
public:
    struct FitPoint {
        QString name;
        Vector xyz;
        // Unit direction the point was measured along, towards the surface:
        // from the tracker, or a 6D probe's axis. Zero when unknown.
        Vector direction;
        double planarOffset = 0.0;
        double radialOffset = 0.0;
        bool used = true;
        // Signed distance from the fitted surface after compensation,
        // positive outwards (see FitMath); a line's distances are positive.
        double deviation = 0.0;
    };

    virtual ~GeomFit();
    GeomFit(const GeomFit&) = delete;
    GeomFit& operator=(const GeomFit&) = delete;

    // The fit type (GFitType) and the texts of the fit's reports.
    virtual int GetFitType() const = 0;
    virtual QString GetTitle() const = 0;
    QString GetSubTitle() const;
    // The fewest points in use the fit accepts.
    virtual int MinimumPoints() const = 0;

    // Points. Without a direction the point's own direction from the
    // origin (the tracker) is taken. Each answers the point's index.
    void ClearData();
    int AddData(const QString& name, const Vector& xyz, double planarOffset, double radialOffset);
    int AddData(const QString& name, const Vector& xyz, const Vector& direction,
                double planarOffset, double radialOffset);
    int GetNumPts() const { return int(m_points.size()); }
    int GetNumPtsUsed() const;
    const FitPoint& GetPt(int index) const { return m_points.at(index); }
    // Leaves a point out of the fit (or takes it back); false for an index
    // outside the points.
    bool SetPtUsed(int index, bool used);

    // A point on the side of the surface where the probe was (a 6D probe's
    // body). Without one, the side the measuring directions come from
    // counts. A point that is not finite clears it.
    void SetPointOnPositiveSide(const Vector& point);
    bool HasPointOnPositiveSide() const { return m_hasPositiveSide; }

    // The profile: replaced by assignment, so the fit keeps its own class
    // of profile and takes every setting that class has.
    GFitProfile& GetProfile() { return *m_profile; }
    const GFitProfile& GetProfile() const { return *m_profile; }
    void SetProfile(const GFitProfile& profile) { *m_profile = profile; }
    // The profile's RMS tolerance, inches; negative or non-finite values
    // are refused.
    bool SetTolerance(double inches) { return m_profile->SetTolerance(inches); }
    double GetTolerance() const { return m_profile->GetTolerance(); }
    bool GetMakecardinalpts() const { return m_profile->GetMakecardinalpts(); }
    bool GetMakeoffsetpts() const { return m_profile->GetMakeoffsetpts(); }
    bool GetMakegeometry() const { return m_profile->GetMakegeometry(); }

    // How the working frame is given: FrameToPoints, its axes and origin in
    // the points' coordinates (it maps frame coordinates onto the points');
    // PointsToFrame, the map from the points' coordinates into the frame.
    enum FrameDirection { FrameToPoints = 0, PointsToFrame = 1 };

    // How results are reported: the working frame's name and the frame, the
    // distance unit's name and display units per inch, the group, the angle
    // unit's name, and how the frame is given. Reports give coordinates in
    // the working frame; the fitted geometry itself stays in the points'
    // coordinates. A non-positive or non-finite factor keeps inches.
    void SetOutputParams(const QString& frameName, const Transform& workingFrame,
                         const QString& distUnitName, double distUnitFactor,
                         const QString& groupName, const QString& angleUnitName,
                         int frameDirection);
    // Decimals of the reported values (0 to 15).
    void SetDisplayPrecision(int digits);
    int GetDisplayPrecision() const { return m_precision; }
    double display_DistUnitFactor() const { return m_distUnitFactor; }
    const QString& GetDistUnitName() const { return m_distUnitName; }
    const QString& GetGroupName() const { return m_groupName; }

    // Fits the points in use. freshStart makes a new starting estimate from
    // the points; otherwise an iterative fit starts from the last geometry
    // this fit found (also for points added since), where there is one. Answers 1 and fills the
    // summary on success; 0 with GetLastError's text on failure, and the fit is then not fitted.
    int Fit(bool freshStart, FitSummary& summary);
    bool IsFitted() const { return m_fitted; }
    const QString& GetLastError() const { return m_lastError; }
    // The statistics of the last fit (zero when not fitted).
    void Stats(FitSummary& summary) const;

    // Reports, appended as lines. maxPts limits the point lists (a final
    // line says how many were left out); negative for no limit.
    void ReportWorkingFrameAndUnits(QStringList& notes) const;
    void ReportStats(QStringList& notes) const;
    void ReportPtsUsed(QStringList& notes, int maxPts) const;
    void ReportPtsNotUsed(QStringList& notes, int maxPts) const;
    // The fitted geometry.
    virtual void ReportResults(QStringList& notes) const = 0;

    // Named points of the geometry (centre, centroid, end points ...);
    // false when not fitted.
    virtual bool GetCardinalPts(VectorArray& points, QStringList& names) const = 0;
    // The points in use moved from the probe centre onto the surface by
    // their compensation; false when not fitted.
    bool GetOffsetPts(VectorArray& points) const;

protected:
    explicit GeomFit(std::unique_ptr<GFitProfile> profile);

    // Solves for the geometry; false with the error text on failure.
    virtual bool Solve(const GeomFitInput& input, bool freshStart, QString& error) = 0;
    // Signed compensation of a point (how far outwards of the surface its
    // centre lies); the base takes the planar or radial offset by the
    // offset mode.
    virtual double Compensation(const FitPoint& point) const;
    // True when the radial offset applies rather than the planar one.
    virtual bool UsesRadialOffset() const { return false; }
    // Deviation of a point, as FitPoint::deviation, once solved.
    virtual double Deviation(const Vector& xyz, double compensation) const = 0;
    // Unit outward surface normal at the surface point nearest xyz.
    virtual Vector OutwardNormal(const Vector& xyz) const = 0;

    // Report helpers: a length, a position and a direction as text in the
    // reporting frame and unit.
    QString Length(double inches) const;
    QString Position(const Vector& xyz) const;
    QString Direction(const Vector& direction) const;
    QString Value(double value, int decimals) const;
    const QList<FitPoint>& Points() const { return m_points; }
    // The cardinal points of a geometry whose one named point is its
    // centre.
    bool CentreAsCardinalPt(const Vector& centre, VectorArray& points, QStringList& names) const;

private:
    void ReportPoints(QStringList& notes, int maxPts, bool used) const;

    std::unique_ptr<GFitProfile> m_profile;
    QList<FitPoint> m_points;
    Vector m_positiveSide;
    bool m_hasPositiveSide = false;

    QString m_frameName = QStringLiteral("Working Frame");
    Transform m_toWorkingFrame;
    QString m_distUnitName = QStringLiteral("in");
    double m_distUnitFactor = 1.0;
    QString m_groupName;
    QString m_angleUnitName = QStringLiteral("Degrees");
    int m_precision = 4;

    bool m_fitted = false;
    // A geometry was found once: a start for the next fit.
    bool m_solved = false;
    QString m_lastError;
};
