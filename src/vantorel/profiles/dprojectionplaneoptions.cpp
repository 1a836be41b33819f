/*
 * Shows a small form for one plane and moves its values between public members and controls
 * through DoDataExchange. Ticking or clearing the fit check box pulls the controls back into the
 * members first, and the member fitToPoints then decides which dependent controls can be used.
 */
#include "vantorel/profiles/dprojectionplaneoptions.h"

#include "framework/ui/sharedicons.h"
#include "ulvo/ulvoddx.h"
#include "ulvo/ulvolang.h"

DProjectionPlaneOptions::DProjectionPlaneOptions(QWidget* parent) : Dialog(IDD, parent) {
    SetWindowText(QStringLiteral("Plane Options"));
    SetPersistKey(QStringLiteral("vantorel_projectionplaneoptions"));
    addCheck(IDC_REGENERATE, QStringLiteral("Regenerate in VX"), Place{0, 0, 1, 3});
    addCheck(IDC_REMOVE, QStringLiteral("Remove from Profile"), Place{1, 0, 1, 3});
    addCheck(IDC_FIT_TO_POINTS, QStringLiteral("Fit To Points"), Place{2, 0, 1, 3});
    addStatic(IDC_USE_LABEL, QStringLiteral("Use"), Place{3, 0});
    addEdit(IDC_POINT_COUNT, Place{3, 1});
    addStatic(IDC_POINTS_LABEL, QStringLiteral("Points from Acquisition"), Place{3, 2});
    addCheck(IDC_SEND_POINTS, QStringLiteral("Send Measured Points to VX"), Place{4, 0, 1, 3});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
    OnCommand(IDC_FIT_TO_POINTS, [this] { OnFitToPoints(); });
}

bool DProjectionPlaneOptions::OnInitDialog() {
    Dialog::OnInitDialog();
    EnableFitControls();
    setWindowIcon(SharedIcons::FromFile(QStringLiteral(":/icons/128.png")));
    // A caller that sets showFitOptions to false before running the dialog hides the fit check
    // box, the point count and both labels around it.
    for (int id : {IDC_POINT_COUNT, IDC_FIT_TO_POINTS, IDC_USE_LABEL, IDC_POINTS_LABEL})
        ShowItem(id, showFitOptions);
    UlvoLang.Translate(this, 1);
    return true;
}

void DProjectionPlaneOptions::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_REGENERATE, regenerate);
    DDX_Check(dx, IDC_REMOVE, removeFromProfile);
    DDX_Check(dx, IDC_FIT_TO_POINTS, fitToPoints);
    UlvoDDXFunctions::DDX_TextUlvo(dx, IDC_POINT_COUNT, pointCount);
    DDX_Check(dx, IDC_SEND_POINTS, sendMeasuredPoints);
}

void DProjectionPlaneOptions::OnFitToPoints() {
    // UpdateData has to come first: EnableFitControls looks at the member fitToPoints, not at the
    // check box, and would otherwise act on the state before the click.
    UpdateData(true);
    EnableFitControls();
}

void DProjectionPlaneOptions::EnableFitControls() {
    EnableItem(IDC_POINT_COUNT, fitToPoints != 0);
    EnableItem(IDC_SEND_POINTS, fitToPoints != 0);
}
