#pragma once
// CVantorelDlg: the operator's window and the program's main window. It
// shows the names the next measurement goes out under, the tracker's
// traffic lights, the profile list and the measure button; a one-shot timer
// finishes start-up and tells the host the interface is ready. Its modal
// loop is the program's loop: it runs until the host's close request, the
// quit message or the operator closes it. It is also the server of the UDP
// text protocol: remote-control clients drive it and follow its state.
#include "framework/ui/dialog.h"
#include "ulvo/hostlink/udpmessageserver.h"
#include "vantorel/app/vantorelapplink.h"

#include <QPoint>
#include <QString>
#include <QTimer>

class CVantorelApp;
class TrafficLightStaticCtrl;
class SmallTrafficLightStaticCtrl;

class CVantorelDlg : public Dialog, public VantorelDlgLink, public UDPMessageServer {
public:
    static constexpr int IDD = 102;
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
    // The quick-select buttons come with the rest of the window: nothing
    // shows the state yet.
    void ShowProfileQuickSelectState(int profileIndex) override;
    void ShowTargetQuickSelectState(int targetIndex) override;
    QString GetTargetName() override;
    QString GetCollectionName() override;
    QString GetGroupName() override;
    void IncrementGroupName() override;
    void SetCollectionName(const QString& name) override;
    void SetGroupName(const QString& name) override;
    void SetTargetName(const QString& name) override;
    bool IsAutoIncrementGroup() override;
    bool IsAutoIncrementTarget() override;
    void TakeDialogData() override;
    bool IsStarted() override { return m_started; }
    void ShowSignOn(const QString& status, const QString& instrument) override;
    void CloseAsOperator() override;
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
    void IncrementTargetName(int step = 1);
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

    // ---- Picture buttons and the host's toolbar mode ----
    enum PictureButtonControl {
        IDC_GROUP_INC = 1004,
        IDC_TARG_INC = 1005,
        IDC_DELETE_LAST_PT = 1007,
        IDC_POWER_SEARCH = 1107,
        IDC_INSPECT_LAST = 1328,
        IDC_INSPECT_STOP = 1329,
        IDC_INSPECT_NEXT = 1330,
    };
    // The controls of the profile and target quick-select buttons, slots 1
    // to 4; 0 for another slot.
    static int ProfileQuickSelectButtonId(int slot);
    static int TargetQuickSelectButtonId(int slot);
    // While the host's toolbar takes its place the window is minimised: a
    // hidden modal dialog would end its loop, and with it the program.
    // Leaving shows it again with the profile and quick selects refreshed.
    void ShowInToolbarMode(bool on);
    // The popup menus of the quick-select buttons, opened at the global
    // position: the chosen profile becomes current and takes the slot; the
    // chosen target becomes active and takes the slot.
    void ChooseProfileQuickSelect(int slot, const QPoint& at);
    void ChooseTargetQuickSelect(int slot, const QPoint& at);
    // Steps the group name (-1 steps back).
    void IncrementGroupName(int step);

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void HandleRemoteMessage(const QStringList& fields) override;

private:
    void OnStartUpTimer();
    // The host and the UDP clients hear that a name changed.
    void NameChanged();
    void StartUDPServer();
    void HandlePushButton(const QString& button);
    void SetObservationNames(const QString& collection, const QString& group,
                             const QString& target);
    // The store's index of the profile, the target, holding the slot; -1
    // when none does.
    int ProfileInQuickSelect(int slot) const;
    int TargetInQuickSelect(int slot) const;
    // The picture buttons, each in its own cell below the form.
    void CreatePictureButtons();

    CVantorelApp& m_app;
    TrafficLightStaticCtrl* m_trafficLight = nullptr;
    SmallTrafficLightStaticCtrl* m_smallTrafficLight = nullptr;
    QTimer m_startUpTimer;
    QTimer m_statusTimer;
    bool m_started = false;
    bool m_selectionsEnabled = true;
    // From a process-started notice to the next process-stopped notice.
    bool m_processFlag = false;
};
