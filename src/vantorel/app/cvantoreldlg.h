#pragma once
// CVantorelDlg: the operator's window and the program's main window. It
// shows the names the next measurement goes out under, the tracker's
// traffic lights, the profile list and the measure button; a one-shot timer
// finishes start-up and tells the host the interface is ready. Its modal
// loop is the program's loop: it runs until the host's close request, the
// quit message or the operator closes it. It is also the server of the UDP
// text protocol: remote-control clients drive it and follow its state.
#include "framework/messenger.h"
#include "framework/ui/dialog.h"
#include "ulvo/hostlink/udpmessageserver.h"
#include "ulvo/modelessdialog.h"
#include "vantorel/app/vantorelapplink.h"

#include <QHash>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <functional>

class CVantorelApp;
class NewColorStatic;
class PictureButton;
class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class TrafficLightStaticCtrl;
class SmallTrafficLightStaticCtrl;

class CVantorelDlg : public Dialog, public VantorelDlgLink, public UDPMessageServer {
public:
    static constexpr int IDD = 102;
    // Where the window's place is stored.
    static constexpr char kWindowKey[] = "vantorel_vantoreldlg";
    enum Control {
        IDC_MEASURE = 1001,
        IDC_TARGET = 1002,
        IDC_TRAFFIC_LIGHT = 1003,
        IDC_PROFILE_LIST = 1036,
        IDC_SMALL_TRAFFIC_LIGHT = 1060,
        IDC_COLLECTION = 1079,
        IDC_INSTRUMENT = 1080,
        IDC_STATUS = 1106,
        IDC_INC_GROUP = 1120,
        IDC_INC_TARGET = 1121,
        IDC_GROUP = 1246,
    };
    // ---- The window's controls and commands ----
    enum WindowControl {
        IDC_UB_SAMPLES = 1000,
        IDC_GROUP_STEP = 1004,
        IDC_TARGET_STEP = 1005,
        IDC_DELETE_LAST = 1007,
        IDC_HOME = 1008,
        IDC_FIND_TARGET = 1009,
        IDC_DRIVE = 1010,
        IDC_REMOTE = 1011,
        IDC_DEFAULT = 1014,
        IDC_SET_REMOTE = 1018,
        IDC_PROFILE_QS1 = 1031,
        IDC_TARGET_QS1 = 1035,
        IDC_TARGET_QS2 = 1037,
        IDC_TARGET_QS3 = 1038,
        IDC_TARGET_QS4 = 1039,
        IDC_DOCKING = 1043,
        IDC_NAMES_LABEL = 1051,
        IDC_POWER_SEARCH = 1107,
        IDC_SEARCH_BACK = 1108,
        IDC_SEARCH_NEXT = 1109,
        IDC_LOCK = 1310,
        IDC_LEVEL_COMP = 1311,
        // Per profile slot n: the acquisition's picture at 1312 + n, the
        // operation's at 1316 + n; per target slot n its text at 1320 + n.
        IDC_PROFILE_QS_ACQUISITION1 = 1313,
        IDC_PROFILE_QS_OPERATION1 = 1317,
        IDC_TARGET_QS_LABEL1 = 1321,
        IDC_INSPECT_PREVIOUS = 1328,
        IDC_INSPECT_STOP = 1329,
        IDC_INSPECT_NEXT = 1330,
        IDC_INST_TB = 1341,
    };
    enum WindowCommand {
        ID_APP_ABOUT = 16,
        ID_TB_GENERAL_SETTINGS = 32824,
        ID_TB_UNITS = 32825,
        ID_TB_TARGETS = 32826,
        ID_TB_VIEW_PROFILE = 32827,
        ID_TB_REFRESH_PROFILE = 32828,
        ID_TB_MANAGE_PROFILES = 32829,
        ID_TB_BEAM_BREAK = 32830,
        ID_TB_LASER_OFF = 32841,
        ID_LEVEL_BUBBLE = 32842,
    };
    // Posted by the program when the clients should hear the selections.
    static constexpr UINT kSelectionsMessage = 32769;
    static constexpr int kAboutDialog = 100;
    // The profile and target slots' buttons, by slot (1 to 4).
    static int ProfileQuickSelectId(int slot) { return IDC_PROFILE_QS1 + slot - 1; }
    static int TargetQuickSelectId(int slot);

    // The one-shot timer that finishes start-up.
    static constexpr int kStartUpTimer = 1025;
    // The periodic UDP status.
    static constexpr int kStatusTimer = 1026;
    static constexpr int kStatusPeriodMs = 5000;

    explicit CVantorelDlg(CVantorelApp& app, QWidget* parent = nullptr);
    ~CVantorelDlg() override;

    // The names and ticks go back into the instrument object; the clients
    // hear "ON-DESTROY" and the UDP server stops.
    void OnDestroy();
    // The dialog's timers by id (1025 start-up, 1026 status).
    void OnTimer(int id);
    bool IsStatusTimerActive() const { return m_statusTimer.isActive(); }

    // ---- The link ----
    void FillProfileCombo() override;
    void SelectProfileInCombo(int* profileIndex) override;
    bool SetProfileImageIndex(int& imageIndex, int& profileIndex) override;
    // The slot of the current profile, the active target, shows pushed and
    // its label coloured.
    void ShowProfileQuickSelectState(int profileIndex) override;
    void ShowTargetQuickSelectState(int targetIndex) override;
    QString GetTargetName() override;
    QString GetCollectionName() override;
    QString GetGroupName() override;
    void IncrementGroupName(int step = 1) override;
    void SetCollectionName(const QString& name) override;
    void SetGroupName(const QString& name) override;
    void SetTargetName(const QString& name) override;
    bool IsAutoIncrementGroup() override;
    bool IsAutoIncrementTarget() override;
    void TakeDialogData() override;
    bool IsStarted() override { return m_started; }
    void ShowSignOn(const QString& status, const QString& instrument) override;
    void CloseAsOperator() override;
    // Shows the traffic light anew and tells the UDP clients.
    void RefreshStatus() override;
    void OnProcessStarted() override;
    void OnProcessStopped() override;
    bool ActivateProfileQuickSelect(int slot) override;
    bool ActivateTargetQuickSelect(int slot) override;

    // Applies the selected profile.
    void OnProfileSelected();
    // "Measure: %s" on the measure button.
    void ShowMeasureButtonText(const QString& text, double probeDiameter);
    // The group and target an empty box stands for.
    void EnsureGroupAndTargetNames();
    // Advances the target name by the step (-1 steps back).
    void IncrementTargetName(int step = 1) override;
    // A target name ending in a number restarts at 1 ("Pt17" gives "Pt1");
    // false, and nothing changed, for a name without one.
    bool ResetTargetNumber();
    // Asks the host to remove its last point, after the operator confirmed
    // unless the facade's no-delete-confirmation setting is on; the target
    // name then steps back by one.
    void DeleteLastPoint();

    // ---- UDP text protocol ----
    void BroadcastAnnounce();
    // "PROCESS-STARTED" or "PROCESS-STOPPED", then whether updates are sent
    // and whether a measurement runs.
    void SendProcessStatus();
    // The profile, target quick select, traffic light and names, while the
    // selections are enabled.
    void SendCurrentSelections();
    // Cleared while the host's tracker-specific checks run.
    void EnableSelections(bool on) { m_selectionsEnabled = on; }
    bool IsProcessFlagSet() const { return m_processFlag; }

    // ---- The window ----
    // The home, remote, lock, level-compensation and search buttons and the
    // menu items the tracker's family has (start-up steps 12 to 15).
    void ArrangeForTracker();
    void ShowHomeButtonText(const QString& reflectorName);
    void ShowRemoteName(const QString& name) override;
    void ShowPowerLockState(bool on) override;
    // The lock button's picture alone (the hold-position menu items).
    void ShowLockIcon(int icon);
    void ShowLevelCompState(bool on, bool available) override;
    void SetPowerLock(bool on);
    void SetTracking(bool on);
    void ShowBeamBreakIcon();
    void EnableMeasureButtons();
    void DisableMeasureButtons();
    // No host window to dock to: the window is shown and hidden.
    void ShowDialog();
    void HideDialog();
    // The big group-and-target window: one at most, told every change of
    // the group and target names.
    void OpenBigWindow();
    void CloseBigWindow();
    bool IsBigWindowOpen() const { return m_bigWindow.IsAlreadyPopped(false); }
    void AssignDefaultTargetQuickSelects();
    void UpdateProfileQuickSelectIcons() override;
    void UpdateTargetQuickSelectIcons() override;
    // Runs the window's command (a button, a toolbar button or a menu item),
    // as the framework routes it: the window's own table first, then the
    // program's menu commands. False when neither knows the id.
    bool RunCommand(int id);
    // The item or toolbar button of the command, null when the window has
    // none (removed for the family).
    QAction* FindMenuItem(int id) const;
    QAction* FindToolbarButton(int id) const;
    QMenuBar* GetMenuBar() const { return m_menuBar; }
    QToolBar* GetToolBar() const { return m_toolBar; }
    // What a control shows for tests and tips: the icon resource of a
    // picture button, the image index of a quick-select label (-1 empty).
    int GetControlIcon(int id) const;
    int GetProfileImageOfItem(int item) const;
    QString GetToolTip(int id) const;
    // Posts an application message to the window.
    void PostMessage(UINT message);
    int GetPreviousProfileIndex() const { return m_previousProfileIndex; }

    // ---- The host's toolbar mode and the quick-select popups ----
    // While the host's toolbar takes its place the window is minimised: a
    // hidden modal dialog would end its loop, and with it the program.
    // Leaving shows it again with the profile and quick selects refreshed.
    void ShowInToolbarMode(bool on);
    // The popup menus of the quick-select buttons, opened at the global
    // position: the chosen profile becomes current and takes the slot; the
    // chosen target becomes active and takes the slot.
    void ChooseProfileQuickSelect(int slot, const QPoint& at);
    void ChooseTargetQuickSelect(int slot, const QPoint& at);

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void HandleRemoteMessage(const QStringList& fields) override;

private:
    void OnStartUpTimer();
    // The host and the UDP clients hear that a name changed.
    void NameChanged();
    void StartUDPServer();
    void StandApartFromFirstInstance();
    void TellUDPPortTaken();
    void HandlePushButton(const QString& button);
    void SetObservationNames(const QString& collection, const QString& group,
                             const QString& target);
    // The store's index of the profile, the target, holding the slot; -1
    // when none does.
    int ProfileInQuickSelect(int slot) const;
    int TargetInQuickSelect(int slot) const;

    // ---- The window ----
    void CreateWindowControls();
    // The picture button of the control: those with a second job on the
    // right mouse button are their own classes.
    PictureButton* NewPictureButton(int id);
    void CreateMenu();
    void CreateToolBar();
    void AddMenuItem(QMenu* menu, int id, const char* text, int icon = 0);
    void RemoveMenuItem(int id);
    void SetMenuImages();
    void SetToolTips();
    void SetCommandHandlers();
    void OnDriveHead();
    void OnLockButton();
    void OnInstrumentToolbar();
    void OnNamesLabel();
    void OnBeamBreakButton();
    void OnViewProfile();
    void OnAbout();
    void OnTargetEditFocusLost();
    // The profile's, the target's acquisition and operation picture.
    void SetLabelImage(int id, int bitmap, int imageIndex);
    bool RefuseProbeProfile(int index);
    void OnProfileListChanged();
    void UpdateMenuTicks();
    bool eventFilter(QObject* watched, QEvent* event) override;
    QString TrafficLightTip() const;
    bool IsTotalStation() const;

    QMenuBar* m_menuBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    QHash<int, QAction*> m_menuItems;
    QHash<int, QAction*> m_toolbarButtons;
    QHash<int, std::function<void()>> m_commands;
    QHash<int, PictureButton*> m_pictureButtons;
    QHash<int, NewColorStatic*> m_quickSelectLabels;
    MessengerWindow* m_messages = nullptr;
    int m_previousProfileIndex = -1;

    CVantorelApp& m_app;
    TrafficLightStaticCtrl* m_trafficLight = nullptr;
    SmallTrafficLightStaticCtrl* m_smallTrafficLight = nullptr;
    QTimer m_startUpTimer;
    QTimer m_statusTimer;
    bool m_started = false;
    // Another program (most often a first instance) holds the UDP port.
    bool m_udpPortTaken = false;
    bool m_selectionsEnabled = true;
    // From a process-started notice to the next process-stopped notice.
    bool m_processFlag = false;
    ModelessDialogTracker m_bigWindow;
};
