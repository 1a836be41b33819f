#pragma once
// The geometry-trigger set of a geometry-trigger acquisition: the trigger
// geometries taken from the host and what the trigger editor keeps beside
// them. A scan reports a point wherever the reflector's path crosses one.
#include "framework/object.h"
#include "ostwick/ownedlist.h"
#include "ostwick/triggergeom.h"
#include "ulvo/transform.h"
#include "ulvo/vectorarray.h"
#include "ulvo/vxipgeom.h"

#include <QStringList>

class QWidget;

class GeometryTrigger : public CObject {
    DECLARE_SERIAL(GeometryTrigger)
public:
    // Instrument to working frame: the triggers lie in the working frame,
    // the scan's samples in the instrument's.
    Transform workingTransform;
    // Display units per inch and their name, for the sizes the editor shows.
    double unitFactor = 1.0;
    QString unitName = QStringLiteral("in");
    // The instrument scale factor when the triggers were last edited.
    double creationScaleFactor = 1.0;
    // Set by the trigger editor when the operator asks for host geometry;
    // the caller selects it, clears the request and runs the editor again.
    bool planeRequest = false;
    bool cylinderRequest = false;
    bool sphereRequest = false;

    GeometryTrigger() = default;
    GeometryTrigger(const GeometryTrigger&) = default;
    GeometryTrigger& operator=(const GeometryTrigger&) = default;

    bool HasTriggersDefined() const { return !m_triggers.IsEmpty(); }
    int GetTriggerCount() const { return m_triggers.Count(); }
    // Throws std::invalid_argument for an index outside the list.
    TriggerGeom& GetTrigger(int index) { return m_triggers.At(index, "trigger"); }
    const TriggerGeom& GetTrigger(int index) const { return m_triggers.At(index, "trigger"); }
    void RemoveTrigger(int index);
    void ClearAllTriggers();

    // Host geometry (working frame, inches) becomes a trigger; the cylinder's
    // and sphere's positions and radius are multiplied by scale. False
    // (nothing added) for a plane without a normal, a cylinder without an
    // axis, or a radius of 0 or less.
    bool AddSelectedPlane(const VXIPGeomPlane& plane);
    bool AddSelectedCylinder(const VXIPGeomCylinder& cylinder, double scale);
    bool AddSelectedSphere(const VXIPGeomSphere& sphere, double scale);

    // Whether the straight path of the reflector's centre from a to b (the
    // previous and the new sample, instrument frame, inches) crosses a
    // trigger. hits is emptied, then gets each crossing point (instrument
    // frame) named with its trigger's description, in order along the path;
    // a crossing at b is b itself. The reflector radius does not move the
    // triggers: the host applies the reflector's offsets to the points.
    bool Check(const Vector& a, const Vector& b, double radius, VectorNamedArray& hits) const;

    // The text of the acquisition's "Geometry Triggers" row.
    QString GetDescription() const;
    // One line per trigger, with its size in display units.
    QStringList GetTriggerDescriptions() const;

    // Runs the trigger editor. OK takes the edited list (the operator may
    // delete triggers), the plane, cylinder and sphere requests and the two
    // send choices; Cancel changes nothing and clears both choices. True
    // when the triggers changed: deleted in the editor, or added from the
    // host since the editor last closed.
    bool SetTriggers(bool& sendPlanes, bool& sendCylinders, QWidget* parent = nullptr);

    // Version byte, working transform, unit factor, unit name, creation
    // scale factor, then the triggers (count; each a kind byte and its
    // record). The requests are not stored.
    void Serialize(CArchive& ar) override;

private:
    friend class DGeomTriggers;

    OwnedList<TriggerGeom> m_triggers;
    // Triggers changed outside the editor since it last closed.
    bool m_changedOutsideEditor = false;
};
