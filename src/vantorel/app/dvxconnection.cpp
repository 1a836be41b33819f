/*
 * Lets the operator edit a remembered list of hosts and hands the selected one back through public
 * members. While the dialog is open the tree widget is the working copy: adding, changing or
 * removing a host reads the rows back with ListedHosts, alters that list, writes all of it with
 * SaveHosts and refills the widget. Edits therefore reach the settings store at once and do not
 * wait for OK. OnOK copies the selected row, not the editor's text, into hostAddress, port and
 * instrumentName. The ping has an address field of its own and leaves the hosts untouched.
 */
#include "vantorel/app/dvxconnection.h"

#include "framework/settings.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/sharedicons.h"
#include "kestrane/base/ipaddressfield.h"
#include "kestrane/dialogs/startparamsservices.h"
#include "ulvo/applauncher.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/ulvolang.h"
#include "vantorel/results/htmlhelpdlg.h"

#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>

namespace {

const QString kRectKey = QStringLiteral("vantorel_vxconnectiondlg");
const QString kHostsSection = QStringLiteral("vxconnection");
const QString kHostsArray = QStringLiteral("hosts");
const QString kAddressEntry = QStringLiteral("address");
const QString kPortEntry = QStringLiteral("port");
const QString kInstrumentEntry = QStringLiteral("instrument");
constexpr int kSmallIcon = 128;
constexpr int kHelpIcon = 235;
// The largest port number TCP can carry in its 16 bits.
constexpr int kHighestPort = 65535;

QString IconPath(int resource) {
    return QStringLiteral(":/icons/%1.png").arg(resource);
}

} // namespace

DVXConnection::DVXConnection(QWidget* parent) : Dialog(IDD, parent), m_list(new QTreeWidget) {
    SetWindowText(QStringLiteral("Connect to Vexlar"));
    SetPersistKey(kRectKey);

    m_list->setColumnCount(3);
    m_list->setHeaderLabels(
        {QStringLiteral("Address"), QStringLiteral("Port"), QStringLiteral("Instrument")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setStretchLastSection(true);
    addControl(IDC_BROWSE_TREE, m_list, Place{0, 0, 1, 2});

    // Places that name a group count rows and columns inside that group, which is why they start
    // again at 0, 0.
    addGroup(IDC_HOSTS_GROUP, QStringLiteral("Remembered Hosts"), Place{1, 0, 1, 2});
    addStatic(IDC_STATIC, QStringLiteral("Address"), Place{0, 0, 1, 1, IDC_HOSTS_GROUP});
    addEdit(IDC_HOST_ADDRESS, Place{0, 1, 1, 1, IDC_HOSTS_GROUP});
    addStatic(IDC_STATIC, QStringLiteral("Port"), Place{0, 2, 1, 1, IDC_HOSTS_GROUP});
    addEdit(IDC_HOST_PORT, Place{0, 3, 1, 1, IDC_HOSTS_GROUP});
    addStatic(IDC_STATIC, QStringLiteral("Instrument"), Place{1, 0, 1, 1, IDC_HOSTS_GROUP});
    addEdit(IDC_HOST_INSTRUMENT, Place{1, 1, 1, 3, IDC_HOSTS_GROUP});
    addButton(IDC_ADD_HOST, QStringLiteral("Add"), Place{2, 1, 1, 1, IDC_HOSTS_GROUP});
    addButton(IDC_CHANGE_HOST, QStringLiteral("Change"), Place{2, 2, 1, 1, IDC_HOSTS_GROUP});
    addButton(IDC_REMOVE_HOST, QStringLiteral("Remove"), Place{2, 3, 1, 1, IDC_HOSTS_GROUP});

    addCheck(IDC_SHOW_ALL, QStringLiteral("Show All Network Components"), Place{2, 0, 1, 2});
    addCheck(IDC_NEW_STATION, QStringLiteral("New Station - Clear Remotes and Drift Pts."),
             Place{3, 0, 1, 2});
    addStatic(IDC_STATIC, QStringLiteral("And reset Collection::Group::Target names"),
              Place{4, 0, 1, 2});
    addCheck(IDC_NEW_JOB, QStringLiteral("New Job - Clear all Scan Regions"), Place{5, 0, 1, 2});
    addStatic(IDC_STATIC, QStringLiteral("And everything New Station does"), Place{6, 0, 1, 2});
    addCheck(IDC_RESTORE_DEFAULTS, QStringLiteral("Restore ALL Settings to Defaults"),
             Place{7, 0, 1, 2});
    addStatic(IDC_STATIC,
              QStringLiteral(
                  "(This includes Measurement and Fit Profiles, and custom Target definitions)"),
              Place{8, 0, 1, 2});
    addCheck(IDC_RUN_WITHOUT_HARDWARE, QStringLiteral("Run Without Hardware"), Place{9, 0, 1, 2});
    addStatic(IDC_STATIC,
              QStringLiteral("(This is for editing the settings file without connecting to "
                             "hardware, NOT simulation.  Do not try to simulate with this option "
                             "on.)"),
              Place{10, 0, 1, 2});

    addGroup(IDC_DIAGNOSTIC_GROUP, QStringLiteral("TCP/IP Diagnostic"), Place{11, 0});
    addEdit(IDC_IP_ADDRESS, Place{0, 0, 1, 1, IDC_DIAGNOSTIC_GROUP});
    addButton(IDC_PING, QStringLiteral("Ping"), Place{0, 1, 1, 1, IDC_DIAGNOSTIC_GROUP});
    addStatic(IDC_PING_RESULT, QString(), Place{1, 0, 1, 2, IDC_DIAGNOSTIC_GROUP});
    addButton(IDC_HELP_BUTTON, QStringLiteral("?"), Place{11, 1});

    addButton(IDOK, QStringLiteral("OK"));
    // Acts as OK; it is never shown and takes no room.
    QPushButton* hiddenDefault = addButton(IDC_HIDDEN_DEFAULT, QString());
    QSizePolicy policy = hiddenDefault->sizePolicy();
    policy.setRetainSizeWhenHidden(false);
    hiddenDefault->setSizePolicy(policy);
    ShowItem(IDC_HIDDEN_DEFAULT, false);

    OnCommand(IDC_HIDDEN_DEFAULT, [this] { OnOK(); });
    OnCommand(IDC_ADD_HOST, [this] { OnAddHost(); });
    OnCommand(IDC_CHANGE_HOST, [this] { OnChangeHost(); });
    OnCommand(IDC_REMOVE_HOST, [this] { OnRemoveHost(); });
    OnCommand(IDC_PING, [this] { OnPing(); });
    OnCommand(IDC_HELP_BUTTON, [this] { OnHelp(); });
    // Selecting a row from code also changes the current item, so Select fills the editor through
    // this signal and its callers need not do so.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { ShowSelectionInEditor(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnOK(); });
}

int DVXConnection::DoModal() {
    // Has to come before Dialog::DoModal, which returns only once the dialog has ended.
    DlgFontCode::PreModalWithFont(this);
    return Dialog::DoModal();
}

bool DVXConnection::OnInitDialog() {
    Dialog::OnInitDialog();
    if (QFile::exists(IconPath(kSmallIcon)))
        setWindowIcon(SharedIcons::FromFile(IconPath(kSmallIcon)));
    if (QFile::exists(IconPath(kHelpIcon))) {
        // The cast holds because the constructor makes this item with addButton, which yields a
        // QPushButton. The text is cleared only when the icon exists; otherwise the "?" remains as
        // the label.
        auto* help = static_cast<QPushButton*>(GetDlgItem(IDC_HELP_BUTTON));
        help->setIcon(SharedIcons::FromFile(IconPath(kHelpIcon)));
        help->setText(QString());
    }
    const QList<Host> hosts = LoadHosts();
    FillList(hosts);
    // The current pick is selected when it is remembered; otherwise the
    // editor holds it, ready to be added.
    int current = -1;
    // The first match wins. The port is not compared: if the caller passes port 6000 and the host
    // is remembered with 5000, that row is still selected, and OK returns 5000.
    for (int i = 0; i < hosts.size() && current < 0; ++i) {
        if (hosts[i].address == hostAddress && hosts[i].instrument == instrumentName)
            current = i;
    }
    if (current >= 0) {
        Select(current);
    } else {
        SetDlgItemText(IDC_HOST_ADDRESS, hostAddress);
        // A port of 0, the member's initial value, means none was given and shows as an empty
        // field.
        SetDlgItemText(IDC_HOST_PORT, port > 0 ? QString::number(port) : QString());
        SetDlgItemText(IDC_HOST_INSTRUMENT, instrumentName);
    }
    UlvoLang.Translate(this, 1);
    return true;
}

void DVXConnection::DoDataExchange(DataExchange& dx) {
    // Only the ticks are exchanged here. The host comes from the selected row in OnOK, and the
    // editor's fields are read by EditedHost.
    DDX_Check(dx, IDC_NEW_STATION, newStation);
    DDX_Check(dx, IDC_NEW_JOB, newJob);
    DDX_Check(dx, IDC_RESTORE_DEFAULTS, restoreAllDefaults);
    DDX_Check(dx, IDC_RUN_WITHOUT_HARDWARE, runWithoutHardware);
}

void DVXConnection::OnOK() {
    // The selection is checked first and the ticks are read next, so the three host members change
    // only when both succeed. Until then they keep what the caller put in.
    const int index = SelectedIndex();
    if (index < 0) {
        AfxMessageBox(Tr("Please Select a valid VX instrument to connect to.\nYou will need to "
                         "have VX running and the proper instrument added to the model."));
        return;
    }
    if (!UpdateData(true))
        return;
    const Host picked = ListedHosts().at(index);
    hostAddress = picked.address;
    port = picked.port;
    instrumentName = picked.instrument;
    EndDialog(IDOK);
}

QList<DVXConnection::Host> DVXConnection::LoadHosts() {
    QSettings& store = AppSettings::Store();
    store.beginGroup(kHostsSection);
    // Gives 0 when nothing has been stored, which yields an empty list. An entry that is missing
    // reads as empty text, or as port 0.
    const int count = store.beginReadArray(kHostsArray);
    QList<Host> hosts;
    for (int i = 0; i < count; ++i) {
        store.setArrayIndex(i);
        hosts.append({store.value(kAddressEntry).toString(), store.value(kPortEntry).toInt(),
                      store.value(kInstrumentEntry).toString()});
    }
    // The store is shared, so array and group must be closed, innermost first; a group left open
    // would prefix the keys of whoever uses the store next.
    store.endArray();
    store.endGroup();
    return hosts;
}

void DVXConnection::SaveHosts(const QList<Host>& hosts) {
    QSettings& store = AppSettings::Store();
    store.beginGroup(kHostsSection);
    // Clears the old array first. Going from three hosts to two would otherwise leave the third
    // one's keys behind in the store.
    store.remove(kHostsArray);
    store.beginWriteArray(kHostsArray, static_cast<int>(hosts.size()));
    for (int i = 0; i < hosts.size(); ++i) {
        store.setArrayIndex(i);
        store.setValue(kAddressEntry, hosts[i].address);
        store.setValue(kPortEntry, hosts[i].port);
        store.setValue(kInstrumentEntry, hosts[i].instrument);
    }
    store.endArray();
    store.endGroup();
}

void DVXConnection::FillList(const QList<Host>& hosts) {
    // Clearing deletes the items and with them the selection, so a caller that wants a row
    // selected must call Select afterwards.
    m_list->clear();
    for (const Host& host : hosts) {
        m_list->addTopLevelItem(
            new QTreeWidgetItem({host.address, QString::number(host.port), host.instrument}));
    }
}

// The reverse of FillList: rebuilds the hosts from the cell texts, the port going from number to
// text and back. Row order is kept, so an index from SelectedIndex fits the returned list.
QList<DVXConnection::Host> DVXConnection::ListedHosts() const {
    QList<Host> hosts;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        hosts.append({item->text(kAddressColumn), item->text(kPortColumn).toInt(),
                      item->text(kInstrumentColumn)});
    }
    return hosts;
}

int DVXConnection::SelectedIndex() const {
    // Asks for the selected item and not the current one, because the two can differ: a Ctrl-click
    // can deselect a row that stays current. Gives -1 when nothing is selected.
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.first());
}

void DVXConnection::Select(int index) {
    // An index outside the list yields no item and is ignored.
    if (QTreeWidgetItem* item = m_list->topLevelItem(index))
        m_list->setCurrentItem(item);
}

void DVXConnection::ShowSelectionInEditor() {
    const QTreeWidgetItem* item = m_list->currentItem();
    // Without a current item the editor keeps its text, so typed values are not wiped when the
    // list is emptied for a refill.
    if (!item)
        return;
    SetDlgItemText(IDC_HOST_ADDRESS, item->text(kAddressColumn));
    SetDlgItemText(IDC_HOST_PORT, item->text(kPortColumn));
    SetDlgItemText(IDC_HOST_INSTRUMENT, item->text(kInstrumentColumn));
}

bool DVXConnection::EditedHost(Host& host) {
    bool portOk = false;
    // Surrounding blanks are accepted, but text that is no whole number clears portOk. A number
    // such as 70000 converts and is then turned down by the range check below.
    const int editedPort = GetDlgItemText(IDC_HOST_PORT).trimmed().toInt(&portOk);
    const Host edited{GetDlgItemText(IDC_HOST_ADDRESS).trimmed(), editedPort,
                      GetDlgItemText(IDC_HOST_INSTRUMENT).trimmed()};
    if (!PingCommand::IsValidAddress(edited.address) || !portOk || edited.port < 1 ||
        edited.port > kHighestPort || edited.instrument.isEmpty()) {
        AfxMessageBox(Tr("Please enter the host's address, its port (1 to 65535) and the "
                         "instrument's name."),
                      MB_ICONEXCLAMATION);
        return false;
    }
    // The caller's host is written only here, so after a refusal it is unchanged.
    host = edited;
    return true;
}

void DVXConnection::OnAddHost() {
    Host host;
    if (!EditedHost(host))
        return;
    QList<Host> hosts = ListedHosts();
    // Equality covers address, port and instrument, so the same address with another port becomes
    // a new row. An exact duplicate is not stored again; its existing row is selected instead.
    qsizetype index = hosts.indexOf(host);
    if (index < 0) {
        hosts.append(host);
        index = hosts.size() - 1;
        SaveHosts(hosts);
        FillList(hosts);
    }
    Select(static_cast<int>(index));
}

void DVXConnection::OnChangeHost() {
    const int index = SelectedIndex();
    if (index < 0) {
        MessageBeep(MB_ICONHAND);
        return;
    }
    Host host;
    if (!EditedHost(host))
        return;
    QList<Host> hosts = ListedHosts();
    // The index was taken before the refill dropped the selection. Replacing keeps the number of
    // rows, so the same index selects the changed host afterwards.
    hosts[index] = host;
    SaveHosts(hosts);
    FillList(hosts);
    Select(index);
}

void DVXConnection::OnRemoveHost() {
    const int index = SelectedIndex();
    if (index < 0) {
        MessageBeep(MB_ICONHAND);
        return;
    }
    QList<Host> hosts = ListedHosts();
    // No row is selected after the refill, so OK, Change and Remove need a new pick first.
    hosts.removeAt(index);
    SaveHosts(hosts);
    FillList(hosts);
}

void DVXConnection::OnPing() {
    IPAddressField address;
    if (!address.SetFromString(GetDlgItemText(IDC_IP_ADDRESS).trimmed())) {
        MessageBeep(MB_ICONHAND);
        SetDlgItemText(IDC_PING_RESULT,
                       Tr("Please enter an address of four numbers from 0 to 255."));
        return;
    }
    // The parsed address is turned back into text, so the ping and both messages use the same form
    // whatever was typed.
    const QString text = address.GetAsString();
    // The ping lets the dialog's events through while it waits; one at a time.
    EnableItem(IDC_PING, false);
    SetDlgItemText(IDC_PING_RESULT, Tr("Pinging %1...").arg(text));
    // Qt stacks override cursors, so each one set needs its own restore. A return added between
    // these two calls would leave the wait cursor on for the whole program.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool answered = StartParamsServices::Ping(text);
    QGuiApplication::restoreOverrideCursor();
    EnableItem(IDC_PING, true);
    SetDlgItemText(IDC_PING_RESULT,
                   answered ? Tr("Reply from %1.").arg(text) : Tr("No reply from %1.").arg(text));
}

void DVXConnection::OnHelp() {
    HTMLHelpDlg help(QStringLiteral("Connection/Startup Info"),
                     QStringLiteral("Trackers\\StartUp\\index.htm"), this);
    // Blocks until the help is closed, so the local object outlives its window.
    help.DoModal();
}
