#pragma once
// Picks the host and the instrument to sign on as. The operator keeps a list
// of remembered hosts (address, port and instrument name) in the program's
// settings and picks one of them; the ticks say how much of the last session
// to clear. A ping tells whether an address answers.
#include "framework/ui/dialog.h"

class QTreeWidget;

class DVXConnection : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 129 };
    enum {
        IDC_HIDDEN_DEFAULT = 1013,
        IDC_BROWSE_TREE = 1002,
        IDC_SHOW_ALL = 1114,
        IDC_NEW_STATION = 1016,
        IDC_NEW_JOB = 1131,
        IDC_RESTORE_DEFAULTS = 1037,
        IDC_RUN_WITHOUT_HARDWARE = 1072,
        IDC_HELP_BUTTON = 1051,
        IDC_PING = 1043,
        IDC_IP_ADDRESS = 1076,
        // The remembered-host editor and the ping's outcome.
        IDC_HOST_ADDRESS = 1201,
        IDC_HOST_PORT = 1202,
        IDC_HOST_INSTRUMENT = 1203,
        IDC_ADD_HOST = 1204,
        IDC_CHANGE_HOST = 1205,
        IDC_REMOVE_HOST = 1206,
        IDC_PING_RESULT = 1207,
        IDC_HOSTS_GROUP = 1208,
        IDC_DIAGNOSTIC_GROUP = 1209,
    };
    // The list's columns.
    enum { kAddressColumn, kPortColumn, kInstrumentColumn };

    explicit DVXConnection(QWidget* parent = nullptr);

    // Opens in the user-interface font.
    int DoModal();

    // In: the current pick, selected when remembered. Out: the pick OK took.
    QString hostAddress;
    QString instrumentName;
    int port = 0;

    bool newStation = false;
    bool newJob = false;
    bool restoreAllDefaults = false;
    bool runWithoutHardware = false;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    // Takes the selected host; without one it says so and stays open.
    void OnOK() override;

private:
    struct Host {
        QString address;
        int port = 0;
        QString instrument;
        bool operator==(const Host&) const = default;
    };

    static QList<Host> LoadHosts();
    static void SaveHosts(const QList<Host>& hosts);

    void FillList(const QList<Host>& hosts);
    QList<Host> ListedHosts() const;
    int SelectedIndex() const;
    void Select(int index);
    void ShowSelectionInEditor();
    // The editor's host; false (and the operator told) when a field is not valid.
    bool EditedHost(Host& host);
    void OnAddHost();
    void OnChangeHost();
    void OnRemoveHost();
    void OnPing();
    void OnHelp();

    QTreeWidget* m_list;
};
