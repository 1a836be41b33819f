/*
 * Gathers a host frame, a measured reference frame and a probe radius in public fields that the
 * caller fills beforehand. Two buttons ask the current tracker for the frames and write to the
 * fields at once, while the radius alone goes through the data exchange. Since the fields can
 * change before OK is pressed, their contents count only when the dialog ended with IDOK.
 */
#include "vantorel/profiles/doffsetframe.h"

#include "kestrane/base/units.h"
#include "ulvo/ulvoddx.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/app/vxtracker.h"

#include <QLineEdit>

namespace {

// Gives null when there is no instrument or it is not a VXTracker, so callers must test the
// result.
VXTracker* Instrument() {
    return dynamic_cast<VXTracker*>(VantorelApp::Instrument());
}

} // namespace

DOffsetFrame::DOffsetFrame(QWidget* parent) : Dialog(IDD, parent) {
    SetWindowText(QStringLiteral("Offset Frame"));
    SetPersistKey(QStringLiteral("vantorel_offsetframedlg"));
    addButton(IDC_SELECT_FRAME, QStringLiteral("1) Select Offset Frame From VX"), Place{0, 0});
    addStatic(IDC_STATIC, QStringLiteral("Name"), Place{0, 1});
    addEdit(IDC_FRAME_NAME, Place{0, 2, 1, 2})->setReadOnly(true);
    addButton(IDC_MEASURE_REFERENCE, QStringLiteral("2) Measure Reference Frame To Offset"),
              Place{1, 0});
    addStatic(IDC_STATIC, QStringLiteral("Target Name"), Place{1, 1});
    addEdit(IDC_TARGET_NAME, Place{1, 2, 1, 2})->setReadOnly(true);
    addStatic(IDC_STATIC, QStringLiteral("3) (Optional) Enter probe radius for offset point"),
              Place{2, 0, 1, 2});
    addEdit(IDC_PROBE_RADIUS, Place{2, 2});
    addStatic(IDC_UNIT, QString(), Place{2, 3});
    addButton(IDC_CLEAR_ALL, QStringLiteral("Clear All Settings"), Place{3, 0});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
    OnCommand(IDC_SELECT_FRAME, [this] { OnSelectFrame(); });
    OnCommand(IDC_MEASURE_REFERENCE, [this] { OnMeasureReference(); });
    OnCommand(IDC_CLEAR_ALL, [this] { OnClearAll(); });
}

bool DOffsetFrame::OnInitDialog() {
    Dialog::OnInitDialog();
    SetDlgItemText(IDC_TARGET_NAME, targetName);
    SetDlgItemText(IDC_FRAME_NAME, hostFrame.name);
    SetDlgItemText(IDC_UNIT, Units::DistUnitNames[Units::distunit]);
    return true;
}

void DOffsetFrame::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    UlvoDDXFunctions::DDX_TextUlvo(dx, IDC_PROBE_RADIUS, probeRadius);
}

void DOffsetFrame::OnSelectFrame() {
    if (VXTracker* instrument = Instrument())
        instrument->SelectFrameFromVX(hostFrame);
    // Refreshed from the field in either case, so the label shows what hostFrame holds even
    // without a tracker.
    SetDlgItemText(IDC_FRAME_NAME, hostFrame.name);
}

void DOffsetFrame::OnMeasureReference() {
    VXTracker* instrument = Instrument();
    // On failure the label keeps its earlier text.
    if (instrument && instrument->MeasureRawFrameFrom6DProbe(referenceFrame, targetName))
        SetDlgItemText(IDC_TARGET_NAME, targetName);
}

// Identity transforms carry no offset. The same placeholder goes into the fields and the labels,
// so what is shown agrees with what the caller takes back.
void DOffsetFrame::OnClearAll() {
    const QString none = QStringLiteral("None Set");
    hostFrame.transform.SetIdentity();
    hostFrame.name = none;
    referenceFrame.SetIdentity();
    targetName = none;
    SetDlgItemText(IDC_FRAME_NAME, none);
    SetDlgItemText(IDC_TARGET_NAME, none);
}
