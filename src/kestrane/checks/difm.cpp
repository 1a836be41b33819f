/*
 * Edits one length: the constructor copies it from the check, OnInitDialog writes it as text in
 * display units, and OnOK parses the text back to metres. The two-station dialog feeds its result
 * into that same text field, so it passes the same test as a typed number. OnOK gives the check a
 * report line and leaves the new distance in this dialog for the caller to fetch.
 */
#include "kestrane/checks/difm.h"

#include "framework/ui/messagebox.h"
#include "kestrane/checks/difm_scalebarcheck.h"
#include "kestrane/checks/difmtwostation.h"
#include "kestrane/checks/ifmcheck_cal.h"
#include "kestrane/core/trackerwrapper.h"
#include "ulvo/ulvolang.h"

namespace {

// Keep equal to the "%.8f" in the current-value line and in the report, so that the same distance
// reads alike in each place.
constexpr int kDecimals = 8;

} // namespace

DIFM::DIFM(TrackerWrapper* wrapper, UBProcessor* processor, IFMcheck_cal* check, QWidget* parent)
    : CheckDialog(IDD, wrapper, processor, check, QStringLiteral("kestrane_ifmdlg"), true, parent),
      m_savedBeamBreak(wrapper->GetBeamBreakBehavior()), m_distance(check->currentHomeDistance) {
    // The initialiser list has already saved the old setting, so this must stay in the body. The
    // dialogs opened from here run within this one's lifetime and measure under 0 too.
    m_wrapper->SetBeamBreakBehavior(0);
    SetWindowText(QStringLiteral("IFM (BirdBath) Check/Cal"));
    addStatic(IDC_REFLECTOR_NAME, QStringLiteral("Reflector Name"), Place{0, 0, 1, 2});
    addStatic(IDC_CURRENT, QStringLiteral("Current Value"), Place{1, 0, 1, 2});
    addEdit(IDC_DISTANCE, Place{2, 0, 1, 2});
    addButton(IDC_TWO_STATION, QStringLiteral("Two Station\nCheck/Set"), Place{3, 0});
    addButton(IDC_SCALE_BAR, QStringLiteral("Scale Bar\nCheck"), Place{3, 1});
    addButton(IDC_EDIT_ACQUISITION, QStringLiteral("View/Edit Acquisition"), Place{4, 0, 1, 2});
    addButton(IDOK, QStringLiteral("OK/Apply"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
    OnCommand(IDC_TWO_STATION, [this] { OnTwoStation(); });
    OnCommand(IDC_SCALE_BAR, [this] { OnScaleBar(); });
    OnCommand(IDC_EDIT_ACQUISITION, [this] { m_check->EditAcquisition(); });
}

DIFM::~DIFM() {
    // Restoring here rather than in OnOK covers Cancel as well.
    m_wrapper->SetBeamBreakBehavior(m_savedBeamBreak);
}

IFMcheck_cal* DIFM::Check() const {
    return static_cast<IFMcheck_cal*>(m_check);
}

bool DIFM::OnInitDialog() {
    CheckDialog::OnInitDialog();
    SetDlgItemText(IDC_REFLECTOR_NAME, Check()->reflector.name);
    SetDlgItemText(IDC_CURRENT,
                   QString::asprintf("%s = %.8f %s", qUtf8Printable(Tr("Current Value")),
                                     ToDisplay(m_distance), qUtf8Printable(UnitName())));
    SetDlgItemText(IDC_DISTANCE, LengthText(m_distance, kDecimals));
    return true;
}

void DIFM::OnOK() {
    bool number = false;
    const double shown = GetDlgItemText(IDC_DISTANCE).trimmed().toDouble(&number);
    if (!number || !(shown > 0.0)) {
        AfxMessageBox(Tr("The home distance must be a number above 0."), MB_OK | MB_ICONERROR);
        return;
    }
    Check()->reportLines << QString::asprintf("Applied IFM Home distance: %.8f %s", shown,
                                              qUtf8Printable(UnitName()));
    m_distance = FromDisplay(shown);
    EndDialog(IDOK);
}

// The result goes into the edit as text and takes effect through OnOK; cancelling either dialog
// leaves the distance as it was.
void DIFM::OnTwoStation() {
    DIFMTwoStation dlg(m_wrapper, m_processor, Check(), this);
    if (dlg.RunModal() == IDOK)
        SetDlgItemText(IDC_DISTANCE, LengthText(dlg.GetNewDistance(), kDecimals));
}

void DIFM::OnScaleBar() {
    DIFM_ScalebarCheck dlg(m_wrapper, m_processor, Check(), this);
    dlg.RunModal();
}
