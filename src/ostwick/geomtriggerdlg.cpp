/*
 * Edits a private copy of the trigger list and leaves the outcome to be read through the accessors
 * once the dialog has ended. The constructor builds the controls and binds each button. A delete
 * changes the copy, sets m_changed and refills the list, while an add button only raises its
 * request flag and ends the dialog. FillList() writes one row per trigger in list order, so a row
 * number is also an index into m_triggers.
 */
#include "ostwick/geomtriggerdlg.h"

#include "ostwick/geometrytrigger.h"
#include "ulvo/ulvolang.h"

#include <QListWidget>

DGeomTriggers::DGeomTriggers(const GeometryTrigger& triggers, QWidget* parent)
    : Dialog(IDD_GEOM_TRIGGERS, parent), m_triggers(triggers.m_triggers),
      m_unitFactor(triggers.unitFactor), m_unitName(triggers.unitName) {
    SetWindowText(QStringLiteral("Geometry Triggers"));
    SetPersistKey(QStringLiteral("ostwick_geomtriggers"));
    addStatic(IDC_STATIC, QStringLiteral("Triggers"), {0, 0, 1, 3});
    addControl(IDC_TRIGGER_LIST, new QListWidget, {1, 0, 1, 3});
    addButton(IDC_DELETE_TRIGGER, QStringLiteral("Delete Trigger"), {2, 0});
    addButton(IDC_DELETE_ALL, QStringLiteral("Delete All"), {2, 1});
    addButton(IDC_ADD_PLANES, QStringLiteral("Add Planes From VX"), {3, 0});
    addButton(IDC_ADD_CYLINDERS, QStringLiteral("Add Cylinders From VX"), {3, 1});
    addButton(IDC_ADD_SPHERES, QStringLiteral("Add Spheres From VX"), {3, 2});
    addCheck(IDC_SEND_PLANES, QStringLiteral("Send Planes to VX"), {4, 0});
    addCheck(IDC_SEND_CYLINDERS, QStringLiteral("Send Cylinders to VX"), {4, 1});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
    OnCommand(IDC_DELETE_TRIGGER, [this] { DeleteSelected(); });
    OnCommand(IDC_DELETE_ALL, [this] { DeleteAll(); });
    OnCommand(IDC_ADD_PLANES, [this] { Request(m_planeRequest); });
    OnCommand(IDC_ADD_CYLINDERS, [this] { Request(m_cylinderRequest); });
    OnCommand(IDC_ADD_SPHERES, [this] { Request(m_sphereRequest); });
}

QListWidget* DGeomTriggers::List() const {
    return static_cast<QListWidget*>(GetDlgItem(IDC_TRIGGER_LIST));
}

bool DGeomTriggers::OnInitDialog() {
    Dialog::OnInitDialog();
    UlvoLang.Translate(this, 1);
    FillList();
    return true;
}

void DGeomTriggers::DoDataExchange(DataExchange& dx) {
    DDX_Check(dx, IDC_SEND_PLANES, m_sendPlanes);
    DDX_Check(dx, IDC_SEND_CYLINDERS, m_sendCylinders);
}

void DGeomTriggers::FillList() {
    QListWidget* list = List();
    list->clear();
    for (const auto& trigger : m_triggers)
        list->addItem(trigger->GetDetails(m_unitFactor, m_unitName));
    // Runs after each delete too, so both buttons go off once the last trigger is gone.
    EnableItem(IDC_DELETE_TRIGGER, !m_triggers.IsEmpty());
    EnableItem(IDC_DELETE_ALL, !m_triggers.IsEmpty());
}

void DGeomTriggers::DeleteSelected() {
    // currentRow() is -1 when no row is current; the click then does nothing and RemoveAt() is not
    // reached with an index it would throw on.
    const int row = List()->currentRow();
    if (row < 0 || row >= m_triggers.Count())
        return;
    m_triggers.RemoveAt(row, "trigger");
    m_changed = true;
    FillList();
}

void DGeomTriggers::DeleteAll() {
    // Clearing an empty list is no edit, so m_changed stays as it was.
    if (m_triggers.IsEmpty())
        return;
    m_triggers.Clear();
    m_changed = true;
    FillList();
}

// The request is one of the three member flags, passed by reference from the button handlers. It
// is set before OnOK() so that it already holds when the dialog ends; earlier deletes stay in
// m_triggers.
void DGeomTriggers::Request(bool& request) {
    request = true;
    OnOK();
}
