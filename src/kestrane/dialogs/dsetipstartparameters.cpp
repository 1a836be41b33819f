/*
 * Collects a tracker's address and start options, with an optional search that fills the address
 * in. The constructor's switches decide which optional controls OnInitDialog shows, and
 * ApplyConnectEnabling ties controls to the Connect box. OnDiscover runs the search through
 * StartParamsServices, puts the lines found into the combo and ends in ApplyListSelection, which
 * also runs when the user picks another entry. m_listVisible records that a search has brought the
 * list up.
 */
#include "kestrane/dialogs/dsetipstartparameters.h"

#include "framework/ui/messagebox.h"
#include "kestrane/dialogs/startparamsservices.h"
#include "ulvo/ulvolang.h"

#include <QGuiApplication>

DSetIPStartParameters::DSetIPStartParameters(const QString& caption, bool showInclination,
                                             bool showInitialize, bool showDiscover,
                                             QWidget* parent)
    : Dialog(IDD, parent), m_showInclination(showInclination), m_showInitialize(showInitialize),
      m_showDiscover(showDiscover) {
    SetPersistKey(QStringLiteral("kestrane_ipstartparamsdlg"));
    SetWindowText(caption);
    addStatic(IDC_ADDRESS_LABEL, QStringLiteral("Tracker TCP/IP Address"), Place{0, 0});
    addEdit(IDC_ADDRESS, Place{0, 1});
    addButton(IDC_PING, QStringLiteral("Ping"), Place{0, 2});
    addCheck(IDC_CONNECT, QStringLiteral("Connect To Tracker"), Place{1, 0, 1, 3});
    addCheck(IDC_INITIALIZE, QStringLiteral("Initialize Tracker"), Place{2, 0, 1, 3});
    addCheck(IDC_INCLINATION, QStringLiteral("Inclination ON (Level Comp Enabled)"),
             Place{3, 0, 1, 3});
    addButton(IDC_DISCOVER, QStringLiteral("Discover IP"), Place{4, 0});
    addCombo(IDC_TRACKER_LIST, false, Place{4, 1, 1, 2});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));

    OnCommand(IDC_CONNECT, [this] { ApplyConnectEnabling(); });
    OnCommand(IDC_DISCOVER, [this] { OnDiscover(); });
    OnSelChange(IDC_TRACKER_LIST, [this] { ApplyListSelection(); });
    OnCommand(IDC_PING, [this] { OnPing(); });
}

bool DSetIPStartParameters::OnInitDialog() {
    Dialog::OnInitDialog();
    UlvoLang.Translate(this, 0);
    ShowItem(IDC_INITIALIZE, m_showInitialize);
    ShowItem(IDC_INCLINATION, m_showInclination);
    ShowItem(IDC_DISCOVER, m_showDiscover);
    ShowItem(IDC_TRACKER_LIST, m_listVisible);
    ApplyConnectEnabling();
    return true;
}

void DSetIPStartParameters::DoDataExchange(DataExchange& dx) {
    DDX_IPAddress(dx, IDC_ADDRESS, address);
    DDX_Check(dx, IDC_CONNECT, connect);
    DDX_Check(dx, IDC_INITIALIZE, initialize);
    DDX_Check(dx, IDC_INCLINATION, inclinationOn);
}

void DSetIPStartParameters::ApplyConnectEnabling() {
    const bool on = IsDlgButtonChecked(IDC_CONNECT) == 1;
    EnableItem(IDC_ADDRESS, on);
    EnableItem(IDC_INITIALIZE, on);
    if (m_showInclination)
        EnableItem(IDC_INCLINATION, on);
    if (m_showDiscover)
        EnableItem(IDC_DISCOVER, on);
    // The list takes part only once a search has found two or more trackers; until then it stays
    // hidden.
    if (m_listVisible)
        EnableItem(IDC_TRACKER_LIST, on);
}

void DSetIPStartParameters::OnDiscover() {
    // The search waits for an external program to end, hence the wait cursor. Override cursors
    // stack, so each set needs its own restore, done here before the result can cause a return.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList trackers;
    const bool found = StartParamsServices::RunDiscovery(trackers);
    QGuiApplication::restoreOverrideCursor();
    // A search that ran well can still yield no lines, so both cases are tested. Returning here
    // leaves an earlier list and the address as they were.
    if (!found || trackers.isEmpty()) {
        MessageBeep(MB_ICONHAND);
        return;
    }
    ComboResetContent(IDC_TRACKER_LIST);
    for (const QString& tracker : trackers)
        ComboAddString(IDC_TRACKER_LIST, tracker);
    // A single tracker needs no choice, so the list is not brought up for it. It is still in the
    // combo and selected below, which lets ApplyListSelection take its address.
    if (trackers.size() >= 2) {
        m_listVisible = true;
        StartParamsServices::ShowTrackerList(*this, IDC_TRACKER_LIST, IDC_CONNECT);
    }
    ComboSetCurSel(IDC_TRACKER_LIST, 0);
    MessageBeep(MB_ICONASTERISK);
    ApplyListSelection();
}

void DSetIPStartParameters::ApplyListSelection() {
    const int index = ComboGetCurSel(IDC_TRACKER_LIST);
    if (index < 0)
        return;
    const QString entry = ComboGetLBText(IDC_TRACKER_LIST, index);
    // The address is the entry's first word: "A B 123" gives "A", and an entry without a space is
    // taken whole.
    address.SetFromString(entry.section(u' ', 0, 0));
    SetDlgItemText(IDC_ADDRESS, address.GetAsString());
}

void DSetIPStartParameters::OnPing() {
    StartParamsServices::PingEnteredAddress(*this, IDC_ADDRESS, address);
}
