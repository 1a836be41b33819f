/*
 * Lets the operator choose a serial port or TCP/IP with an address, and whether to connect.
 * OnInitDialog fills the list with the devices found and, if offered, a TCP entry, and stores the
 * port numbers as item data. DoDataExchange reads the number of the selected entry back into
 * selectedPort. ApplyEnabling derives the open controls from the check box and the list, so it
 * runs after set-up and after a change of either.
 */
#include "kestrane/dialogs/dsetipandportstartparameters.h"

#include "framework/serialports.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/dialogs/startparamsservices.h"
#include "ulvo/ulvolang.h"

DSetIPAndPortStartParameters::DSetIPAndPortStartParameters(const QString& caption, QWidget* parent)
    : Dialog(IDD, parent) {
    SetPersistKey(QStringLiteral("kestrane_ipandportstartparamsdlg"));
    SetWindowText(caption);
    addStatic(IDC_STATIC, QStringLiteral("Comm Port"), Place{0, 0});
    addCombo(IDC_PORT_LIST, false, Place{0, 1});
    addStatic(IDC_ADDRESS_LABEL, QStringLiteral("TCP/IP Address"), Place{1, 0});
    addEdit(IDC_ADDRESS, Place{1, 1});
    addButton(IDC_PING, QStringLiteral("Ping"), Place{1, 2});
    addCheck(IDC_CONNECT, QStringLiteral("Connect To Total Station"), Place{2, 0, 1, 3});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));

    OnSelChange(IDC_PORT_LIST, [this] { ApplyEnabling(); });
    OnCommand(IDC_CONNECT, [this] {
        // Keeps the member in step with the box at every click, not only when data is exchanged.
        connect = IsDlgButtonChecked(IDC_CONNECT) == 1;
        ApplyEnabling();
    });
    OnCommand(IDC_PING, [this] { OnPing(); });
}

bool DSetIPAndPortStartParameters::OnInitDialog() {
    ComboResetContent(IDC_PORT_LIST);
    int selection = -1;
    const QStringList devices = StartParamsServices::ListSerialPorts();
    for (const QString& device : devices) {
        const int number = SerialPorts::PortNumber(device);
        const int index =
            ComboAddString(IDC_PORT_LIST, StartParamsServices::PortEntryText(device, number));
        ComboSetItemData(IDC_PORT_LIST, index, static_cast<UINT_PTR>(number));
        // The test for 0 or more keeps a selectedPort of -1, meaning none, from matching a device
        // without a number. If two devices share the number, the later one is selected.
        if (number >= 0 && number == selectedPort)
            selection = index;
    }
    tcpIndex = -1;
    if (offerTCPIP) {
        tcpIndex = ComboAddString(IDC_PORT_LIST, QStringLiteral("TCP"));
        ComboSetItemData(IDC_PORT_LIST, tcpIndex, TkrStartParams::kTcpPort);
        if (selectedPort == TkrStartParams::kTcpPort)
            selection = tcpIndex;
    }
    ComboSetCurSel(IDC_PORT_LIST, selection);
    ShowItem(IDC_ADDRESS, offerTCPIP);
    ShowItem(IDC_PING, offerTCPIP);
    ShowItem(IDC_ADDRESS_LABEL, offerTCPIP);

    Dialog::OnInitDialog();
    UlvoLang.Translate(this, 0);
    ApplyEnabling();
    return true;
}

void DSetIPAndPortStartParameters::DoDataExchange(DataExchange& dx) {
    DDX_Check(dx, IDC_CONNECT, connect);
    // Without TCP/IP the address box is hidden, so its text is neither filled in nor validated.
    if (offerTCPIP)
        DDX_IPAddress(dx, IDC_ADDRESS, address);
    if (dx.SaveAndValidate()) {
        const int index = ComboGetCurSel(IDC_PORT_LIST);
        selectedPort = index < 0 ? -1 : static_cast<int>(ComboGetItemData(IDC_PORT_LIST, index));
    }
}

void DSetIPAndPortStartParameters::ApplyEnabling() {
    const bool on = IsDlgButtonChecked(IDC_CONNECT) == 1;
    // With nothing selected and no TCP entry both indices are -1; without the first test they
    // would compare equal and unlock the address.
    const bool tcp = tcpIndex >= 0 && ComboGetCurSel(IDC_PORT_LIST) == tcpIndex;
    EnableItem(IDC_PORT_LIST, on);
    EnableItem(IDC_ADDRESS, on && tcp);
    EnableItem(IDC_PING, on && tcp);
}

void DSetIPAndPortStartParameters::OnPing() {
    StartParamsServices::PingEnteredAddress(*this, IDC_ADDRESS, address);
}
