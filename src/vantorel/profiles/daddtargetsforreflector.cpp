/*
 * Builds the dialog in which the user picks the targets to add for one reflector: the reflector by
 * itself, nests with their offsets, or probes. The constructor chooses starting offsets from the
 * ball radius and the distance unit, then lays out the controls. OnInitDialog later fills in the
 * texts that depend on the reflector and the unit, and DoDataExchange carries the choices between
 * controls and members. The radius that picks the presets is in local units, while the offsets are
 * in the distance unit shown.
 */
#include "vantorel/profiles/daddtargetsforreflector.h"

#include "framework/ui/sharedicons.h"
#include "kestrane/base/units.h"
#include "ulvo/ulvoddx.h"
#include "ulvo/ulvolang.h"

#include <cmath>

namespace {

// A ball radius this close to a known ball's counts as that ball (metres).
constexpr double kBallTolerance = 0.0005;

bool IsBall(double radius, double ballInches) {
    return std::fabs(radius - ballInches * Units::InchesToLocal) < kBallTolerance;
}

} // namespace

// Gives the nest offsets in the distance unit asked for. An unknown ball or unit gives empty
// presets, so the dialog still opens, only without suggested values.
DAddTargetsForReflector::NestPresets DAddTargetsForReflector::PresetsFor(int distUnit,
                                                                         double radius) {
    // The two larger balls share one set of metric offsets. The known radii lie several
    // millimetres apart, far more than the tolerance, so a radius matches one ball at most.
    const bool large = IsBall(radius, 0.75) || IsBall(radius, 0.4375);
    const bool small = !large && IsBall(radius, 0.25);
    if (!large && !small)
        return {};
    // Metric nests differ by ball; the inch nests do not.
    constexpr double kFeet = 12.0;
    switch (distUnit) {
    case 0:
        // The inch values divided by 12, so 0.25 inch becomes about 0.0208 feet.
        return {0.25 / kFeet, 0.125 / kFeet, 0.25 / kFeet, 0.25 / kFeet};
    case 1:
        return {0.25, 0.125, 0.25, 0.25};
    case 2:
    case 3:
    case 4: {
        // The metric offsets are written in metres and scaled to the unit: 0.00595 stays as it is
        // for unit 2, becomes 0.595 for unit 3 and 5.95 for unit 4.
        const double scale = distUnit == 2 ? 1.0 : distUnit == 3 ? 100.0 : 1000.0;
        if (large)
            return {0.00595 * scale, 0.004 * scale, 0.00595 * scale, 0.00595 * scale};
        return {0.00565 * scale, 0.004 * scale, 0.00565 * scale, 0.00635 * scale};
    }
    default:
        return {};
    }
}

// The radius is used only here to choose the presets and is not kept; the name is kept for
// OnInitDialog.
DAddTargetsForReflector::DAddTargetsForReflector(const QString& reflectorName, const double& radius,
                                                 QWidget* parent)
    : Dialog(IDD, parent), m_reflectorName(reflectorName) {
    SetWindowText(QStringLiteral("Add Targets"));
    SetPersistKey(QStringLiteral("kestrane_DAddTargetsForReflector"));
    const NestPresets presets = PresetsFor(Units::distunit, radius);
    // The members must hold the presets before the first data exchange, which puts them into the
    // edit fields.
    pinPlanar = presets.pinPlanar;
    pinLateral = presets.pinLateral;
    planePlanar = presets.planePlanar;
    edgePlanar = presets.edgePlanar;

    // Left empty here; OnInitDialog sets the text with the reflector's name.
    addStatic(IDC_REFLECTOR, QString(), Place{0, 0, 1, 7});
    addStatic(IDC_STATIC, QStringLiteral("Add Target for the Reflector"), Place{1, 0, 1, 7});
    addCheck(IDC_SMR_OR_PROBE, QStringLiteral("SMR or Probe"), Place{2, 0});
    addStatic(IDC_STATIC, QStringLiteral("Add Target(s) With Tooling"), Place{3, 0, 1, 7});
    addCheck(IDC_PIN_NEST, QStringLiteral("Pin Nest"), Place{4, 0});
    addStatic(IDC_STATIC, QStringLiteral("Planar"), Place{4, 1});
    addEdit(IDC_PIN_PLANAR, Place{4, 2});
    // The word "units" in this and the other unit labels is a placeholder that OnInitDialog
    // replaces with the unit's name.
    addStatic(IDC_UNITS_PIN_PLANAR, QStringLiteral("units"), Place{4, 3});
    addStatic(IDC_STATIC, QStringLiteral("Lateral"), Place{4, 4});
    addEdit(IDC_PIN_LATERAL, Place{4, 5});
    addStatic(IDC_UNITS_PIN_LATERAL, QStringLiteral("units"), Place{4, 6});
    addCheck(IDC_PLANE_NEST, QStringLiteral("Plane Nest"), Place{5, 0});
    addStatic(IDC_STATIC, QStringLiteral("Planar"), Place{5, 1});
    addEdit(IDC_PLANE_PLANAR, Place{5, 2});
    addStatic(IDC_UNITS_PLANE_PLANAR, QStringLiteral("units"), Place{5, 3});
    addCheck(IDC_EDGE_NEST, QStringLiteral("Edge Nest"), Place{6, 0});
    addStatic(IDC_STATIC, QStringLiteral("Planar"), Place{6, 1});
    addEdit(IDC_EDGE_PLANAR, Place{6, 2});
    addStatic(IDC_UNITS_EDGE_PLANAR, QStringLiteral("units"), Place{6, 3});
    addStatic(IDC_STATIC, QStringLiteral("Add Retro Probe Targets"), Place{7, 0, 1, 7});
    addCheck(IDC_6MM_PROBE, QStringLiteral("6mm Diameter Probe"), Place{8, 0});
    addStatic(IDC_STATIC, QStringLiteral("(3mm radius)"), Place{8, 1, 1, 2});
    addCheck(IDC_3MM_PROBE, QStringLiteral("3mm Diameter Probe"), Place{9, 0});
    addStatic(IDC_STATIC, QStringLiteral("(1.5mm radius)"), Place{9, 1, 1, 2});
    addCheck(IDC_POINT_PROBE, QStringLiteral("Point Probe"), Place{10, 0});
    addCheck(IDC_CUSTOM_PROBE, QStringLiteral("Probe"), Place{11, 0});
    addStatic(IDC_STATIC, QStringLiteral("Radius"), Place{11, 1});
    addEdit(IDC_PROBE_RADIUS, Place{11, 2});
    addStatic(IDC_UNITS_PROBE_RADIUS, QStringLiteral("units"), Place{11, 3});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
}

bool DAddTargetsForReflector::OnInitDialog() {
    Dialog::OnInitDialog();
    setWindowIcon(SharedIcons::FromFile(QStringLiteral(":/icons/128.png")));
    SetDlgItemText(IDC_REFLECTOR, QString::asprintf(qUtf8Printable(Tr("Reflector: %s")),
                                                    qUtf8Printable(m_reflectorName)));
    // Runs over the ids themselves, so the unit labels must keep consecutive ids between these
    // two; another control's id placed among them would have its text overwritten.
    for (int id = IDC_UNITS_PIN_PLANAR; id <= IDC_UNITS_PROBE_RADIUS; ++id)
        SetDlgItemText(id, Units::DistUnitNames[Units::distunit]);
    // Comes after the texts are set, so the translation works on the labels as they will be shown.
    UlvoLang.Translate(this, 1);
    return true;
}

void DAddTargetsForReflector::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_SMR_OR_PROBE, smrOrProbe);
    DDX_Check(dx, IDC_PIN_NEST, pinNest);
    DDX_Check(dx, IDC_PLANE_NEST, planeNest);
    DDX_Check(dx, IDC_EDGE_NEST, edgeNest);
    DDX_Check(dx, IDC_6MM_PROBE, probe6mm);
    DDX_Check(dx, IDC_3MM_PROBE, probe3mm);
    DDX_Check(dx, IDC_POINT_PROBE, pointProbe);
    DDX_Check(dx, IDC_CUSTOM_PROBE, customProbe);
    // The constructor gives the probe radius no preset, unlike the four nest offsets below.
    UlvoDDXFunctions::DDX_TextUlvo(dx, IDC_PROBE_RADIUS, customRadius);
    UlvoDDXFunctions::DDX_TextUlvo(dx, IDC_PIN_PLANAR, pinPlanar);
    UlvoDDXFunctions::DDX_TextUlvo(dx, IDC_PIN_LATERAL, pinLateral);
    UlvoDDXFunctions::DDX_TextUlvo(dx, IDC_PLANE_PLANAR, planePlanar);
    UlvoDDXFunctions::DDX_TextUlvo(dx, IDC_EDGE_PLANAR, edgePlanar);
}
