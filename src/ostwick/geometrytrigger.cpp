/*
 * Keeps a list of trigger shapes and reports where a reflector's path crosses them. Shapes enter
 * through the AddSelected methods, are edited through SetTriggers, and are tested by Check for
 * each pair of successive samples. Changes made outside the editor are remembered in a flag until
 * the editor is next closed with OK, so the caller learns of them from SetTriggers.
 */
#include "ostwick/geometrytrigger.h"

#include "framework/archive.h"
#include "ostwick/geomtriggerdlg.h"
#include "ostwick/ostwickrecord.h"
#include "ulvo/ulvolang.h"

#include <algorithm>

IMPLEMENT_SERIAL(GeometryTrigger, CObject, 0)

namespace {
constexpr BYTE kTriggerSetVersion = 0;
// Kind byte and the shortest trigger record: a sphere with an empty name.
constexpr qint64 kMinTriggerBytes = 1 + 1 + 1 + 3 * 8 + 8;
} // namespace

// Sets the flag so that the next OK in the editor reports a change, even if the operator deletes
// nothing there.
void GeometryTrigger::RemoveTrigger(int index) {
    m_triggers.RemoveAt(index, "trigger");
    m_changedOutsideEditor = true;
}

void GeometryTrigger::ClearAllTriggers() {
    m_triggers.Clear();
    m_changedOutsideEditor = true;
}

bool GeometryTrigger::AddSelectedPlane(const VXIPGeomPlane& plane) {
    // The Z axis serves as the plane's normal, and without one there is nothing to cross. The test
    // comes before anything is created, so a refusal leaves the list and the flag as they were.
    if (plane.frame.GetZAxis().IsZero())
        return false;
    auto trigger = std::make_unique<TriggerPlane>();
    trigger->name = plane.name;
    trigger->frame = plane.frame;
    trigger->points = plane.boundary;
    m_triggers.Append(std::move(trigger));
    m_changedOutsideEditor = true;
    return true;
}

// Scale applies to the position and the radius but not to the direction, which is normalised: a
// radius of 0.5 with scale 2 becomes 1.0, and the axis stays a unit vector. The radius is tested
// after scaling, so a scale of 0 is refused too.
bool GeometryTrigger::AddSelectedCylinder(const VXIPGeomCylinder& cylinder, double scale) {
    const Vector axis = cylinder.point2 - cylinder.point1;
    const double radius = cylinder.radius * scale;
    if (axis.IsZero() || radius <= 0.0)
        return false;
    auto trigger = std::make_unique<TriggerCylinder>();
    trigger->name = cylinder.name;
    trigger->axisPoint = cylinder.point1 * scale;
    trigger->axisDirection = axis.Normalized();
    trigger->radius = radius;
    m_triggers.Append(std::move(trigger));
    m_changedOutsideEditor = true;
    return true;
}

// Follows the cylinder's pattern, with the centre and the scaled radius alone.
bool GeometryTrigger::AddSelectedSphere(const VXIPGeomSphere& sphere, double scale) {
    const double radius = sphere.radius * scale;
    if (radius <= 0.0)
        return false;
    auto trigger = std::make_unique<TriggerSphere>();
    trigger->name = sphere.name;
    trigger->centre = sphere.centre * scale;
    trigger->radius = radius;
    m_triggers.Append(std::move(trigger));
    m_changedOutsideEditor = true;
    return true;
}

// Collects the crossings of all triggers as fractions of the path, sorts them, then turns them
// into points. For a path from x = 0 to x = 10, fractions 0.8 and 0.25 give hits at x = 2.5 and
// then x = 8. The triggers are met in list order, so without the sort the hits could run backwards
// along the path.
bool GeometryTrigger::Check(const Vector& a, const Vector& b, double,
                            VectorNamedArray& hits) const {
    hits.RemoveAll();
    const Vector wa = workingTransform * a;
    const Vector wb = workingTransform * b;
    // Borrows the trigger from m_triggers, which does not change during the call.
    struct Crossing {
        double t;
        const TriggerGeom* trigger;
    };
    QList<Crossing> crossings;
    for (const auto& trigger : m_triggers)
        for (const double t : trigger->Crossings(wa, wb))
            crossings.append({t, trigger.get()});
    // An affine map keeps the fraction along the path, so the hits are
    // placed on the instrument-frame path directly.
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const Crossing& x, const Crossing& y) { return x.t < y.t; });
    for (const Crossing& crossing : std::as_const(crossings)) {
        // The exact comparison returns b itself at the end of the path, where a + (b - a) could
        // differ from it by rounding.
        const Vector point = crossing.t == 1.0 ? b : a + (b - a) * crossing.t;
        hits.Add(VectorNamed(point, crossing.trigger->GetDescription()));
    }
    return !hits.IsEmpty();
}

QString GeometryTrigger::GetDescription() const {
    const int count = GetTriggerCount();
    if (count == 0)
        return UlvoLang.Translate(QStringLiteral("No Triggers Defined"));
    // Gives "1 Trigger" or "3 Triggers". The leading space belongs to the text that is looked up
    // for translation, so it must stay part of the key.
    return QString::number(count) + UlvoLang.Translate(count == 1 ? QStringLiteral(" Trigger")
                                                                  : QStringLiteral(" Triggers"));
}

QStringList GeometryTrigger::GetTriggerDescriptions() const {
    QStringList lines;
    for (const auto& trigger : m_triggers)
        lines.append(trigger->GetDetails(unitFactor, unitName));
    return lines;
}

bool GeometryTrigger::SetTriggers(bool& sendPlanes, bool& sendCylinders, QWidget* parent) {
    // Cleared before the editor runs, so Cancel leaves both false.
    sendPlanes = false;
    sendCylinders = false;
    DGeomTriggers dialog(*this, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    // Must be worked out before the flag is reset below. Cancel has returned by now with the flag
    // still set, so an earlier host addition is reported at the next OK.
    const bool changed = dialog.TriggersChanged() || m_changedOutsideEditor;
    m_triggers = dialog.EditedTriggers();
    // Requests are added to those still pending, never cleared here, because clearing them is the
    // caller's part once the geometry is selected.
    planeRequest = planeRequest || dialog.PlaneRequested();
    cylinderRequest = cylinderRequest || dialog.CylinderRequested();
    sphereRequest = sphereRequest || dialog.SphereRequested();
    sendPlanes = dialog.SendPlanes();
    sendCylinders = dialog.SendCylinders();
    m_changedOutsideEditor = false;
    return changed;
}

void GeometryTrigger::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kTriggerSetVersion;
        OstwickRecord::StoreFrame(ar, workingTransform);
        ar << unitFactor << unitName << creationScaleFactor;
        ar.WriteCount(quint32(m_triggers.Count()));
        for (const auto& trigger : m_triggers) {
            // The kind goes ahead of the record, since loading must know which type to create
            // before it can read the rest.
            ar << BYTE(trigger->GetKind());
            trigger->Serialize(ar);
        }
        return;
    }
    // Reads into a separate object in exactly the order used for storing. A field added to one
    // side must be added at the same place on the other.
    TransactionalLoad(*this, [&](GeometryTrigger& fresh) {
        OstwickRecord::ReadVersion(ar, kTriggerSetVersion, "GeometryTrigger");
        fresh.workingTransform = OstwickRecord::LoadFrame(ar);
        ar >> fresh.unitFactor >> fresh.unitName >> fresh.creationScaleFactor;
        // The callback reads just the kind byte and returns an empty trigger of that type, leaving
        // its record still to be read.
        fresh.m_triggers.Load(ar, kMinTriggerBytes, [](CArchive& archive) {
            BYTE kind = 0;
            archive >> kind;
            std::unique_ptr<TriggerGeom> trigger = TriggerGeom::Create(kind);
            // An unknown kind ends the load, since the length of its record is unknown and the
            // triggers behind it could not be found.
            if (!trigger)
                throw CArchiveException(CArchiveException::badClass,
                                        QStringLiteral("unknown trigger kind %1").arg(kind));
            return trigger;
        });
    });
}
