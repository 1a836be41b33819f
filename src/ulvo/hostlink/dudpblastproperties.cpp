/*
 * Edits a private copy of the stream's properties and gives it back on OK. OnAdd and OnRemove
 * change the copy and then call ShowDestinations, which rebuilds the list from it, so row numbers
 * and destination indexes stay equal. The blaster is first told of changes in OnOK, so leaving by
 * Cancel discards them.
 */
#include "ulvo/hostlink/dudpblastproperties.h"

#include "framework/ui/messagebox.h"
#include "ulvo/ulvolang.h"

#include <QLineEdit>
#include <QListWidget>

DUDPBlastProperties::DUDPBlastProperties(UDPDataBlaster& blaster, QWidget* parent)
    : Dialog(IDD, parent), m_blaster(blaster), m_properties(blaster.GetBlastUDPProperties()),
      m_list(new QListWidget) {
    SetWindowText(QStringLiteral("UDP Data Stream"));
    addCheck(IDC_ON, QStringLiteral("Stream measured points and frames"), Place{0, 0, 1, 4});
    addStatic(IDC_STATIC, QStringLiteral("Destinations"), Place{1, 0, 1, 4});
    addControl(IDC_DESTINATIONS, m_list, Place{2, 0, 1, 4});
    addStatic(IDC_STATIC, QStringLiteral("Address"), Place{3, 0});
    addEdit(IDC_ADDRESS, Place{3, 1})->setPlaceholderText(QStringLiteral("127.0.0.1"));
    addStatic(IDC_STATIC, QStringLiteral("Port"), Place{3, 2});
    addEdit(IDC_PORT, Place{3, 3})->setPlaceholderText(QStringLiteral("1 - 65535"));
    addButton(IDC_ADD, QStringLiteral("Add"), Place{4, 2});
    addButton(IDC_REMOVE, QStringLiteral("Remove"), Place{4, 3});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
    OnCommand(IDC_ADD, [this] { OnAdd(); });
    OnCommand(IDC_REMOVE, [this] { OnRemove(); });
}

bool DUDPBlastProperties::OnInitDialog() {
    Dialog::OnInitDialog();
    UlvoLang.Translate(this, 1);
    CheckDlgButton(IDC_ON, m_properties.on ? 1 : 0);
    ShowDestinations();
    return true;
}

void DUDPBlastProperties::ShowDestinations() {
    // Clearing also loses the selection; a caller that wants a row selected sets it afterwards, as
    // OnAdd does.
    m_list->clear();
    for (const UDPBlastDestination& destination : m_properties.destinations)
        m_list->addItem(
            QStringLiteral("%1 : %2").arg(destination.address.toString()).arg(destination.port));
    EnableItem(IDC_REMOVE, !m_properties.destinations.isEmpty());
}

// All checks come before the first change, so a refusal leaves the list and the typed text as they
// were for correction.
bool DUDPBlastProperties::OnAdd() {
    QHostAddress address;
    if (!address.setAddress(GetDlgItemText(IDC_ADDRESS).trimmed())) {
        AfxMessageBox(Tr("Enter the destination's IP address, as 192.168.0.20."),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    bool number = false;
    const uint port = GetDlgItemText(IDC_PORT).trimmed().toUInt(&number);
    // The range is tested on the full number because the cast to quint16 below would wrap: 70000
    // would become port 4464.
    if (!number || port < 1 || port > 65535) {
        AfxMessageBox(Tr("The port must be a number from 1 to 65535."), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const UDPBlastDestination destination{address, quint16(port)};
    if (m_properties.destinations.contains(destination)) {
        AfxMessageBox(Tr("That destination is in the list already."), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (m_properties.destinations.size() >= UDPBlastProperties::kMaxDestinations) {
        AfxMessageBox(QString::asprintf(qUtf8Printable(Tr("At most %d destinations.")),
                                        UDPBlastProperties::kMaxDestinations),
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_properties.destinations.append(destination);
    // OnOK takes text in the address field as a destination still to be added. If it stayed here,
    // the next OK would try to add it again and be refused as a duplicate.
    SetDlgItemText(IDC_ADDRESS, QString());
    SetDlgItemText(IDC_PORT, QString());
    ShowDestinations();
    m_list->setCurrentRow(int(m_properties.destinations.size()) - 1);
    return true;
}

void DUDPBlastProperties::OnRemove() {
    const int row = m_list->currentRow();
    // Remove is enabled whenever the list has entries, even with no row selected; currentRow is
    // then -1 and nothing is removed.
    if (row < 0 || row >= m_properties.destinations.size())
        return;
    m_properties.destinations.removeAt(row);
    ShowDestinations();
}

void DUDPBlastProperties::OnOK() {
    // A failed add has already told the operator why, so the window just stays open. A port typed
    // without an address is ignored.
    if (!GetDlgItemText(IDC_ADDRESS).trimmed().isEmpty() && !OnAdd())
        return;
    m_properties.on = IsDlgButtonChecked(IDC_ON) != 0;
    QString error;
    // After a refusal the copy keeps its edits, including a destination added just above, so the
    // operator can correct them and press OK again.
    if (!m_blaster.SetBlastUDPProperties(m_properties, &error)) {
        AfxMessageBox(Tr("The data stream refused these settings: ") + error,
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
}
