/*
 * Collects how to reach a tracker, by serial number or by address, and offers the caller's
 * discoveredTrackers for choice. The radio handlers write useSerialNumber themselves, as
 * DoDataExchange does not carry it, and OnInitDialog presses the matching button. OnDiscover does
 * no search of its own: it filters the given list through Matches, fills the combo and ends in
 * ApplyListSelection, which takes both serial number and address from the entry. The caller must
 * therefore set discoveredTrackers and filter before Discover is pressed.
 */
#include "kestrane/dialogs/dsetsnoripstartparameters.h"

#include "framework/ui/messagebox.h"
#include "kestrane/dialogs/startparamsservices.h"
#include "ulvo/ulvolang.h"

DSetSNorIPStartParameters::DSetSNorIPStartParameters(const QString& caption, bool showDiscover,
                                                     QWidget* parent)
    : Dialog(IDD, parent), m_showDiscover(showDiscover) {
    SetPersistKey(QStringLiteral("kestrane_snoripstartparamsdlg"));
    SetWindowText(caption);
    addRadio(IDC_SERIAL_MODE, QStringLiteral("Tracker Serial Number"), true, Place{0, 0});
    addEdit(IDC_SERIAL_NUMBER, Place{0, 1});
    addRadio(IDC_ADDRESS_MODE, QStringLiteral("Tracker TCP/IP Address"), false, Place{1, 0});
    addEdit(IDC_ADDRESS, Place{1, 1});
    addButton(IDC_PING, QStringLiteral("Ping"), Place{1, 2});
    addCheck(IDC_CONNECT, QStringLiteral("Connect To Tracker"), Place{2, 0, 1, 3});
    addCheck(IDC_INITIALIZE, QStringLiteral("Initialize Tracker"), Place{3, 0, 1, 3});
    addButton(IDC_DISCOVER, QStringLiteral("Discover IP"), Place{4, 0});
    addCombo(IDC_TRACKER_LIST, false, Place{4, 1, 1, 2});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));

    OnCommand(IDC_CONNECT, [this] { ApplyConnectEnabling(); });
    OnCommand(IDC_ADDRESS_MODE, [this] {
        useSerialNumber = 0;
        ApplyModeEnabling();
    });
    OnCommand(IDC_SERIAL_MODE, [this] {
        useSerialNumber = 1;
        ApplyModeEnabling();
    });
    OnCommand(IDC_DISCOVER, [this] { OnDiscover(); });
    OnSelChange(IDC_TRACKER_LIST, [this] { ApplyListSelection(); });
    OnCommand(IDC_PING, [this] { OnPing(); });
}

bool DSetSNorIPStartParameters::OnInitDialog() {
    Dialog::OnInitDialog();
    UlvoLang.Translate(this, 0);
    // Any value other than 1 selects the address mode, the same test as in ApplyModeEnabling.
    CheckRadioButton(IDC_SERIAL_MODE, IDC_ADDRESS_MODE,
                     useSerialNumber == 1 ? IDC_SERIAL_MODE : IDC_ADDRESS_MODE);
    ShowItem(IDC_INITIALIZE, true);
    ShowItem(IDC_DISCOVER, m_showDiscover);
    ShowItem(IDC_TRACKER_LIST, m_listVisible);
    ApplyConnectEnabling();
    return true;
}

void DSetSNorIPStartParameters::DoDataExchange(DataExchange& dx) {
    // Both fields are exchanged in either mode, so on saving the address must parse even when the
    // serial number is in use.
    DDX_Text(dx, IDC_SERIAL_NUMBER, serialNumber);
    DDX_IPAddress(dx, IDC_ADDRESS, address);
    DDX_Check(dx, IDC_CONNECT, connect);
    DDX_Check(dx, IDC_INITIALIZE, initialize);
}

void DSetSNorIPStartParameters::ApplyModeEnabling() {
    const bool serialMode = useSerialNumber == 1;
    EnableItem(IDC_SERIAL_NUMBER, serialMode);
    EnableItem(IDC_ADDRESS, !serialMode);
    EnableItem(IDC_PING, !serialMode);
}

// With Connect on, the mode decides which of the two boxes is open; with it off, both are locked
// whatever the mode.
void DSetSNorIPStartParameters::ApplyConnectEnabling() {
    const bool on = IsDlgButtonChecked(IDC_CONNECT) == 1;
    if (on) {
        ApplyModeEnabling();
    } else {
        EnableItem(IDC_ADDRESS, false);
        EnableItem(IDC_SERIAL_NUMBER, false);
    }
    EnableItem(IDC_INITIALIZE, on);
    if (m_showDiscover)
        EnableItem(IDC_DISCOVER, on);
    if (m_listVisible)
        EnableItem(IDC_TRACKER_LIST, on);
}

// The first test that fits the filter decides, so a filter naming both ATS and 500 acts as ATS.
// "9x0" is a pattern, not text sought in the entry: it accepts entries with 960 or 930. An unknown
// filter accepts nothing, while an empty one accepts everything.
bool DSetSNorIPStartParameters::Matches(const QString& entry) const {
    if (filter.isEmpty())
        return true;
    if (filter.contains(QStringLiteral("ATS")))
        return entry.contains(QStringLiteral("ATS"));
    if (filter.contains(QStringLiteral("9x0")))
        return entry.contains(QStringLiteral("960")) || entry.contains(QStringLiteral("930"));
    if (filter.contains(QStringLiteral("500")))
        return entry.contains(QStringLiteral("500"));
    return false;
}

void DSetSNorIPStartParameters::OnDiscover() {
    ComboResetContent(IDC_TRACKER_LIST);
    QStringList kept;
    for (const QString& entry : discoveredTrackers) {
        if (Matches(entry)) {
            kept << entry;
            ComboAddString(IDC_TRACKER_LIST, entry);
        }
    }
    // The combo was emptied above, so a search that keeps nothing also drops the earlier list,
    // while the serial number and address stay.
    if (kept.isEmpty()) {
        MessageBeep(MB_ICONHAND);
        return;
    }
    if (kept.size() > 1) {
        m_listVisible = true;
        StartParamsServices::ShowTrackerList(*this, IDC_TRACKER_LIST, IDC_CONNECT);
    } else {
        const QString& entry = kept.first();
        if (useSerialNumber == 1)
            SetDlgItemText(IDC_SERIAL_MODE, entry.left(entry.lastIndexOf(u' ')));
        else
            SetDlgItemText(IDC_ADDRESS_MODE, entry.mid(entry.indexOf(u' ') + 1));
    }
    ComboSetCurSel(IDC_TRACKER_LIST, 0);
    MessageBeep(MB_ICONASTERISK);
    ApplyListSelection();
}

void DSetSNorIPStartParameters::ApplyListSelection() {
    const int index = ComboGetCurSel(IDC_TRACKER_LIST);
    if (index < 0)
        return;
    const QString entry = ComboGetLBText(IDC_TRACKER_LIST, index);
    // The serial number is the last word and the address the first: "A B 123" gives "123" and "A".
    // Without a space lastIndexOf returns -1, so mid starts at 0 and both take the whole entry.
    serialNumber = entry.mid(entry.lastIndexOf(u' ') + 1);
    address.SetFromString(entry.section(u' ', 0, 0));
    SetDlgItemText(IDC_SERIAL_NUMBER, serialNumber);
    SetDlgItemText(IDC_ADDRESS, address.GetAsString());
    ApplyConnectEnabling();
}

void DSetSNorIPStartParameters::OnPing() {
    StartParamsServices::PingEnteredAddress(*this, IDC_ADDRESS, address);
}
