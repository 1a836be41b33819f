#pragma once
// The geometries of a geometry-trigger set: host planes, cylinders and
// spheres. A scan reports a point wherever the reflector's path crosses one
// of them. Geometry in the working frame, inches.
#include "framework/object.h"
#include "framework/types.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "ulvo/vectorarray.h"

#include <QList>
#include <QString>
#include <memory>

class TriggerGeom : public CObject {
    DECLARE_DYNAMIC(TriggerGeom)
public:
    // The tag before each trigger's record in the trigger set's record.
    enum Kind : BYTE { plane = 1, cylinder = 2, sphere = 3 };

    // The name of the host object the trigger was made from.
    QString name;

    ~TriggerGeom() override = default;

    virtual Kind GetKind() const = 0;
    virtual std::unique_ptr<TriggerGeom> Clone() const = 0;
    // A new trigger of the kind; null for an unknown kind.
    static std::unique_ptr<TriggerGeom> Create(BYTE kind);

    // "Plane Trigger PLN1": the name the trigger goes to the host with and
    // the name of the points it fires.
    QString GetDescription() const;
    // The description with the trigger's size in display units (unitFactor
    // display units per inch), for the trigger editor.
    virtual QString GetDetails(double unitFactor, const QString& unitName) const;

    // Where the straight path from a to b crosses the trigger: fractions t
    // of the way, 0 < t <= 1, ascending. A path that starts on the surface
    // does not cross it there (the path that arrived there did); one that
    // only touches it does not cross it.
    virtual QList<double> Crossings(const Vector& a, const Vector& b) const = 0;

protected:
    TriggerGeom() = default;
    TriggerGeom(const TriggerGeom&) = default;
    TriggerGeom& operator=(const TriggerGeom&) = default;

    virtual QString KindText() const = 0;
    // Version byte and name, which open every trigger's record.
    void StoreHead(CArchive& ar) const;
    void LoadHead(CArchive& ar);
};

// An unbounded plane: the xy plane of its frame. The points bound it for display.
class TriggerPlane : public TriggerGeom {
    DECLARE_SERIAL(TriggerPlane)
public:
    Transform frame;
    VectorArray points;

    TriggerPlane() = default;
    TriggerPlane(const TriggerPlane&) = default;
    TriggerPlane& operator=(const TriggerPlane&) = default;

    Kind GetKind() const override { return plane; }
    std::unique_ptr<TriggerGeom> Clone() const override;
    QList<double> Crossings(const Vector& a, const Vector& b) const override;

    // Version byte, name, frame, points.
    void Serialize(CArchive& ar) override;

protected:
    QString KindText() const override;
};

// An unbounded cylinder about the line through axisPoint along axisDirection.
class TriggerCylinder : public TriggerGeom {
    DECLARE_SERIAL(TriggerCylinder)
public:
    Vector axisPoint;
    Vector axisDirection{0, 0, 1}; // unit length
    double radius = 0.0;

    TriggerCylinder() = default;
    TriggerCylinder(const TriggerCylinder&) = default;
    TriggerCylinder& operator=(const TriggerCylinder&) = default;

    Kind GetKind() const override { return cylinder; }
    std::unique_ptr<TriggerGeom> Clone() const override;
    QString GetDetails(double unitFactor, const QString& unitName) const override;
    QList<double> Crossings(const Vector& a, const Vector& b) const override;

    // Version byte, name, axis point, axis direction, radius.
    void Serialize(CArchive& ar) override;

protected:
    QString KindText() const override;
};

class TriggerSphere : public TriggerGeom {
    DECLARE_SERIAL(TriggerSphere)
public:
    Vector centre;
    double radius = 0.0;

    TriggerSphere() = default;
    TriggerSphere(const TriggerSphere&) = default;
    TriggerSphere& operator=(const TriggerSphere&) = default;

    Kind GetKind() const override { return sphere; }
    std::unique_ptr<TriggerGeom> Clone() const override;
    QString GetDetails(double unitFactor, const QString& unitName) const override;
    QList<double> Crossings(const Vector& a, const Vector& b) const override;

    // Version byte, name, centre, radius.
    void Serialize(CArchive& ar) override;

protected:
    QString KindText() const override;
};
