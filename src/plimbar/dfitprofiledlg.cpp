/*
 * Edits one fit profile through a clone, so Cancel needs no undo. PopSettingsDlg builds the
 * dialog, runs it and assigns the clone back after OK. The constructor creates the sphere or
 * circle controls only for profiles of those classes, and DoDataExchange makes the same
 * distinction when it moves values. Lengths are inches in the profile and display units in the
 * controls, converted with the factor taken at construction.
 */
#include "plimbar/dfitprofiledlg.h"

#include "plimbar/displayunits.h"
#include "plimbar/fitinput.h"
#include "plimbar/gfitprofile.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/ulvolang.h"

#include <QLineEdit>

namespace {

// Largest length the dialog accepts, inches.
constexpr double kMaxLength = 1.0e6;

// Used only for the default caption; a type without a case here is shown as "General".
QString ProfileTypeName(int type) {
    switch (type) {
    case GFitCircle:
        return PlimbarText("Circle");
    case GFitCylinder:
        return PlimbarText("Cylinder");
    case GFitPlane:
        return PlimbarText("Plane");
    case GFitSphere:
        return PlimbarText("Sphere");
    case GFitParaboloid:
        return PlimbarText("Paraboloid");
    case GFitLine:
        return PlimbarText("Line");
    default:
        return PlimbarText("General");
    }
}

} // namespace

// Answers 1 after OK and 0 otherwise, so callers can use it directly as the condition for a refit
// or refresh. This profile is untouched until the dialog has closed with OK.
int GFitProfile::PopSettingsDlg(const QString& caption, const QString& prompt, QWidget* parent) {
    DFitProfileDlg dialog(*this, caption, prompt, parent);
    DlgFontCode::PreModalWithFont(&dialog);
    if (dialog.DoModal() != IDOK)
        return 0;
    *this = dialog.Profile();
    return 1;
}

// The factor is read once into m_perInch, so loading and saving convert by the same number. A
// scale that ManageProfiles has put on the current units is already part of it.
DFitProfileDlg::DFitProfileDlg(const GFitProfile& profile, const QString& caption,
                               const QString& prompt, QWidget* parent)
    : Dialog(IDD, parent), m_profile(CloneFitProfile(profile)),
      m_perInch(CurrentFitDisplayUnits().perInch) {
    SetPersistKey(QStringLiteral("plimbar_dfitprofiledlg"));
    SetWindowText(caption.isEmpty()
                      ? QStringLiteral("%1 %2").arg(ProfileTypeName(profile.GetProfileType()),
                                                    PlimbarText("Fit Profile"))
                      : caption);
    // Labels are the language object's keys; the unit name and the
    // profile's name are data and sit in controls of their own.
    const QString units = CurrentFitDisplayUnits().name;
    // Counts the grid rows as controls are added; the last control of each row advances it. With a
    // prompt the name stands in row 1 and the tolerance in row 2, without one in rows 0 and 1.
    int row = 0;
    // Shows the unit beside a length in a read-only edit rather than a label, which keeps it out
    // of the texts used as language keys.
    const auto addUnits = [&](int unitRow) {
        QLineEdit* unit = addEdit(IDC_STATIC, Place{unitRow, 2});
        unit->setText(units);
        unit->setReadOnly(true);
    };
    if (!prompt.isEmpty())
        addStatic(IDC_PROMPT, prompt, Place{row++, 0, 1, 3});
    addStatic(IDC_STATIC, QStringLiteral("Name"), Place{row, 0});
    addEdit(IDC_PROFILE_NAME, Place{row++, 1, 1, 2})->setReadOnly(true);
    addStatic(IDC_STATIC, QStringLiteral("RMS Tolerance"), Place{row, 0});
    addEdit(IDC_TOLERANCE, Place{row, 1});
    addUnits(row++);
    addStatic(IDC_STATIC, QStringLiteral("Probe Offset"), Place{row, 0});
    addCombo(IDC_OFFSET_MODE, false, Place{row++, 1, 1, 2});
    addCheck(IDC_MAKE_CARDINAL, QStringLiteral("Make Cardinal Pt(s)"), Place{row++, 0, 1, 3});
    addCheck(IDC_MAKE_OFFSET, QStringLiteral("Make Offset Pts"), Place{row++, 0, 1, 3});
    addCheck(IDC_MAKE_GEOMETRY, QStringLiteral("Make Geometry"), Place{row++, 0, 1, 3});
    addCheck(IDC_SHARED, QStringLiteral("Shared by Operations"), Place{row++, 0, 1, 3});
    // These controls exist only for a sphere profile, and the plane controls below only for a
    // circle profile. A new control of this kind needs the matching condition in DoDataExchange.
    if (profile.IsKindOf(RUNTIME_CLASS(GFSphereProfile))) {
        addCheck(IDC_LOCK_RADIUS, QStringLiteral("Lock Radius"), Place{row++, 0, 1, 3});
        addStatic(IDC_STATIC, QStringLiteral("Locked Radius"), Place{row, 0});
        addEdit(IDC_LOCK_RADIUS_VALUE, Place{row, 1});
        addUnits(row++);
    }
    if (profile.IsKindOf(RUNTIME_CLASS(GFCircProfile))) {
        addStatic(IDC_STATIC, QStringLiteral("Circle Plane"), Place{row, 0});
        addCombo(IDC_PLANE_MODE, false, Place{row++, 1, 1, 2});
        addStatic(IDC_STATIC, QStringLiteral("Projection Plane"), Place{row, 0});
        addEdit(IDC_PLANE_REFERENCE, Place{row++, 1, 1, 2});
    }
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
}

DFitProfileDlg::~DFitProfileDlg() = default;

// The position of an entry is the value stored in the profile, since DoDataExchange passes the
// combo index straight to SetOffsetMode and SetPlaneMode. Reordering the entries would change the
// meaning of saved profiles. The combos are filled before the base call, following the MFC order
// in which the base loads the controls.
bool DFitProfileDlg::OnInitDialog() {
    ComboAddString(IDC_OFFSET_MODE, PlimbarText("Probe Inside"));
    ComboAddString(IDC_OFFSET_MODE, PlimbarText("Probe Outside"));
    ComboAddString(IDC_OFFSET_MODE, PlimbarText("No Offset"));
    // A line takes no compensation.
    EnableItem(IDC_OFFSET_MODE, m_profile->GetProfileType() != GFitLine);
    // The plane combo was created only for a circle profile, so its presence stands in for a check
    // of the class.
    if (GetDlgItem(IDC_PLANE_MODE)) {
        ComboAddString(IDC_PLANE_MODE, PlimbarText("Best-Fit Plane"));
        ComboAddString(IDC_PLANE_MODE, PlimbarText("Projected to Plane"));
    }
    Dialog::OnInitDialog();
    UlvoLang.Translate(this, 1);
    return true;
}

// One routine serves both directions: the locals start from the profile, and the DDX calls either
// show them or overwrite them from the controls. At 25.4 units per inch a tolerance of 0.002 shows
// as 0.0508 and is divided back to 0.002 on saving.
void DFitProfileDlg::DoDataExchange(DataExchange& dx) {
    const bool save = dx.SaveAndValidate();
    GFitProfile& p = *m_profile;
    double tolerance = p.GetTolerance() * m_perInch;
    int offsetMode = p.GetOffsetMode();
    bool cardinal = p.GetMakecardinalpts();
    bool offsetPts = p.GetMakeoffsetpts();
    bool geometry = p.GetMakegeometry();
    bool shared = p.GetShared() != 0;
    DDX_Text(dx, IDC_TOLERANCE, tolerance);
    // The limit is scaled like the value, because the check runs in display units: at 25.4 per
    // inch the largest entry is 25,400,000.
    DDV_MinMaxDouble(dx, tolerance, 0.0, kMaxLength * m_perInch);
    DDX_CBIndex(dx, IDC_OFFSET_MODE, offsetMode);
    DDX_Check(dx, IDC_MAKE_CARDINAL, cardinal);
    DDX_Check(dx, IDC_MAKE_OFFSET, offsetPts);
    DDX_Check(dx, IDC_MAKE_GEOMETRY, geometry);
    DDX_Check(dx, IDC_SHARED, shared);
    QString name = p.GetName();
    // The name is only shown here; leaving it out when saving keeps this dialog from renaming a
    // profile.
    if (!save)
        DDX_Text(dx, IDC_PROFILE_NAME, name);

    auto* sphere = DYNAMIC_DOWNCAST(GFSphereProfile, &p);
    bool lock = sphere && sphere->GetLockRadius();
    double lockValue = sphere ? sphere->GetLockRadiusValue() * m_perInch : 0.0;
    if (sphere) {
        DDX_Check(dx, IDC_LOCK_RADIUS, lock);
        DDX_Text(dx, IDC_LOCK_RADIUS_VALUE, lockValue);
        // The small lower limit rules out a zero or negative radius. The check does not look at
        // the lock box, so the value must be valid even when the radius is not locked.
        DDV_MinMaxDouble(dx, lockValue, 1e-9 * m_perInch, kMaxLength * m_perInch);
    }
    auto* circle = DYNAMIC_DOWNCAST(GFCircProfile, &p);
    // For other profiles these locals are mere fillers; the controls and the setters are both
    // skipped when circle is null.
    int planeMode = circle ? circle->GetPlaneMode() : 0;
    QString planeReference = circle ? circle->GetPlaneReference() : QString();
    if (circle) {
        DDX_CBIndex(dx, IDC_PLANE_MODE, planeMode);
        DDX_Text(dx, IDC_PLANE_REFERENCE, planeReference);
    }
    // Stops here when loading, and also when an entry was rejected, so a failed check cannot leave
    // the copy half changed.
    if (!save || dx.Failed())
        return;
    // Every value passed: only now does the copy change.
    p.SetTolerance(tolerance / m_perInch);
    p.SetOffsetMode(offsetMode);
    p.SetMakecardinalpts(cardinal);
    p.SetMakeoffsetpts(offsetPts);
    p.SetMakegeometry(geometry);
    p.SetShared(shared ? 1 : 0);
    if (sphere) {
        sphere->SetLockRadius(lock);
        sphere->SetLockRadiusValue(lockValue / m_perInch);
    }
    if (circle) {
        circle->SetPlaneMode(planeMode);
        circle->SetPlaneReference(planeReference);
    }
}
