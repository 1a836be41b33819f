#pragma once
// The trigger editor: lists the triggers of a geometry-trigger set, lets the
// operator delete them, ask for planes, cylinders or spheres from the host,
// and choose to send the trigger planes and cylinders to the host.
#include "framework/ui/dialog.h"
#include "ostwick/ownedlist.h"
#include "ostwick/triggergeom.h"

class GeometryTrigger;
class QListWidget;

class DGeomTriggers : public Dialog {
public:
    static constexpr int IDD_GEOM_TRIGGERS = 29300;
    static constexpr int IDC_TRIGGER_LIST = 29301;
    static constexpr int IDC_DELETE_TRIGGER = 29302;
    static constexpr int IDC_DELETE_ALL = 29303;
    // Each ends the editor with OK and the request set.
    static constexpr int IDC_ADD_PLANES = 29304;
    static constexpr int IDC_ADD_CYLINDERS = 29305;
    static constexpr int IDC_ADD_SPHERES = 29306;
    static constexpr int IDC_SEND_PLANES = 29307;
    static constexpr int IDC_SEND_CYLINDERS = 29308;

    // Works on a copy of the set's triggers; the set is not touched.
    explicit DGeomTriggers(const GeometryTrigger& triggers, QWidget* parent = nullptr);

    const OwnedList<TriggerGeom>& EditedTriggers() const { return m_triggers; }
    bool TriggersChanged() const { return m_changed; }
    bool PlaneRequested() const { return m_planeRequest; }
    bool CylinderRequested() const { return m_cylinderRequest; }
    bool SphereRequested() const { return m_sphereRequest; }
    bool SendPlanes() const { return m_sendPlanes; }
    bool SendCylinders() const { return m_sendCylinders; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    void FillList();
    void DeleteSelected();
    void DeleteAll();
    void Request(bool& request);
    QListWidget* List() const;

    OwnedList<TriggerGeom> m_triggers;
    double m_unitFactor;
    QString m_unitName;
    bool m_changed = false;
    bool m_planeRequest = false;
    bool m_cylinderRequest = false;
    bool m_sphereRequest = false;
    bool m_sendPlanes = false;
    bool m_sendCylinders = false;
};
