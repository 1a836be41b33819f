#pragma once
// CVantorelApp: the program's one application object. It creates every
// long-lived object, connects to the host, chooses the tracker type, starts
// the tracker, makes sure the default profiles exist, runs the main dialog
// and, when that closes, saves the settings and deletes what it made. It is
// the process-wide link the rest of the program reaches it through.
#include "ulvo/modelessdialog.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/app/vantorelkeys.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class CVantorelDlg;
class Reflector;
class VXTracker;
namespace Ruvav::Rds::Sim {
class Service;
}

class CVantorelApp : public VantorelAppLink, public VantorelKeyActions {
public:
    // Creates the instrument object, the messenger and the tracker service,
    // the profile stores, the keys, the three remotes and the audible
    // feedback, and becomes the process-wide link.
    CVantorelApp();
    ~CVantorelApp();
    CVantorelApp(const CVantorelApp&) = delete;
    CVantorelApp& operator=(const CVantorelApp&) = delete;

    // Start-up, the main dialog and shutdown. The exit code: 0 when the
    // main dialog ran and closed with no quit message posted, else 1.
    int Run(const QStringList& arguments);

    // The simulate option turns the signed-on type into a simulator (or
    // makes its driver simulate); false when the type cannot be set.
    bool SetupTrackerType(bool simulate);
    // Gives the tracker service the tracker's address from the command line
    // and pings it, or asks how to reach the tracker; false when start-up
    // ends the program. simulate is the command line's simulate option.
    bool ResolveTrackerAddress(bool& simulate);

    // Service operations: each runs its check or utility with a result
    // processor built for its length.
    bool ADMOpCheck(const Reflector& reference, Reflector& result, QStringList& report) override;
    bool IFMOpCheck(const Reflector& reference, Reflector& result, QStringList& report) override;
    bool BallBarOpCheck();
    bool ClosureOpCheck() override;
    bool DriftOpCheck();
    bool ReflectorCenterOpCheck();
    void WeatherSetUp();
    // The facade's quiet mode, report threshold and delete confirmation in
    // the user-interface settings dialog; OK writes them back.
    void EditUISettings();
    void ClearRemoteResets();
    // The operator edits the remote reset positions.
    void EditRemoteResets();
    bool MeasureLevel();
    bool RestartTracker();
    bool TwoFaceOpCheck();
    // The start-up's tracker start, as the host's "Start" command asks it.
    bool StartTrackerForHost() { return StartTracker(false); }

    // ---- The main window's menu ----
    // Runs the menu command; false for an id the menu does not have.
    bool OnMenuCommand(int id);
    // Whether the item shows its tick now.
    bool IsMenuItemTicked(int id);

    // ---- The link ----
    TkrUserBox* GetTrackerService() override { return m_trackerService.get(); }
    MeasProfileWrapper* GetProfileStore() override { return m_profileStore.get(); }
    VantorelDlgLink* GetMainDialog() override;
    VXTrackerLink* GetInstrument() override;
    void UpdateHomeButton(const QString& reflectorName) override;
    void UpdateMeasureButton() override;
    // Runs the Reflectors and Targets dialog, and once more after a
    // message when no target is active then.
    void EnsureActiveTarget() override;
    GFitProfileWrapper* GetFitProfileStore() override { return m_fitProfileStore.get(); }
    ProgrammableKeys* GetFunctionKeys() override { return m_functionKeys.get(); }
    Programmable4ButtonRemote* GetRemote(int kind) override;
    WeaselWrapper* GetAudibleFeedback() override { return m_audibleFeedback.get(); }
    bool IsRunWithoutHardware() override { return runWithoutHardware; }
    void SetConnectionOptions(bool station, bool job, bool restoreDefaults,
                              bool withoutHardware) override;

    // The program's keys while the main dialog runs.
    void StopRunningProcess() override;
    bool ToolBarModeOn() const override;
    void SendToolbarKey(int virtualKey) override;
    // The function keys run their actions; a key they leave goes on to the
    // focused window.
    void HandleFunctionKey(int virtualKey, bool& handled) override;

    VXTracker* GetInstrumentObject() { return m_instrument.get(); }

    // The connection dialog's four options.
    bool newStation = false;
    bool newJob = false;
    bool restoreAllDefaults = false;
    bool runWithoutHardware = false;
    // The command line named the host link (as it stood after the sign-on).
    bool startedWithHostLink = false;
    QString version = QStringLiteral("2023.05.12");
    // Where the main dialog's UDP server listens and broadcasts (a server
    // port of 0 takes a free one).
    quint16 udpServerPort = 10001;
    quint16 udpBroadcastPort = 10002;
    QHostAddress udpBroadcastAddress{QHostAddress::Broadcast};

private:
    // Connects, signs on, starts the tracker and fills the defaults; false
    // when start-up ends the program.
    bool StartUp(const QStringList& arguments);
    // Starts the tracker until it runs, unless simulating or running
    // without hardware; false when start-up ends the program.
    bool StartTracker(bool simulate);
    void MakeDefaults();
    // Runs the main dialog until the host, the quit message or the operator
    // closes it.
    void RunMainDialog();
    void ShutDown();
    // The save at close failed: the operator hears why in a box.
    void TellSettingsNotSaved();
    // Deletes the owned objects in shutdown order.
    void DeleteObjects();

    std::unique_ptr<VXTracker> m_instrument;
    std::unique_ptr<TkrUserBox> m_trackerService;
    std::unique_ptr<MeasProfileWrapper> m_profileStore;
    std::unique_ptr<GFitProfileWrapper> m_fitProfileStore;
    std::unique_ptr<ProgrammableKeys> m_functionKeys;
    std::array<std::unique_ptr<Programmable4ButtonRemote>, 3> m_remotes;
    std::unique_ptr<WeaselWrapper> m_audibleFeedback;
    // The simulated scanner service a simulated tracker's scanner link uses.
    std::shared_ptr<Ruvav::Rds::Sim::Service> m_scannerService;
    CVantorelDlg* m_mainDialog = nullptr;
    bool m_mainDialogRan = false;
    // "MP Command String Listing": one window, modeless.
    ModelessDialogTracker m_commandListing;
};
