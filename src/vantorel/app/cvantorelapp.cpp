/*
 * Owns the program's long-lived objects and takes it from start to exit. Run calls StartUp, which
 * signs on to the host, settles the tracker's address and type, starts the tracker and fills empty
 * stores with defaults; then the main dialog runs, and ShutDown saves the settings, closes the
 * link and deletes the objects. The start-up steps share the option flags, the command line's link
 * flag and the simulate choice, so their order matters. The remaining methods serve the dialogs
 * and the host's text commands by passing work to the tracker service, often with a result
 * processor made for that one call.
 */
#include "vantorel/app/cvantorelapp.h"

#include "framework/log.h"
#include "framework/memoryusage.h"
#include "framework/settings.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/dialogs/startparamsservices.h"
#include "kestrane/model/moperation.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mtarget.h"
#include "plimbar/gfitprofilewrapper.h"
#include "ulvo/hostlink/packets_toolbar.h"
#include "ulvo/hostlink/quicksock.h"
#include "ulvo/transform.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/app/vxtracker_textcommand.h"
#include "vantorel/app/weaselwrapper.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/results/programmable4buttonremote.h"
#include "vantorel/results/programmablekeys.h"
#include "vantorel/results/tkrubmessenger.h"
#include "vantorel/results/tkrubprocessor.h"
#include "vendor/rds/rdsservice.h"

#include <QCoreApplication>
#include <QDir>

CVantorelApp::CVantorelApp()
    : m_instrument(std::make_unique<VXTracker>()),
      m_trackerService(std::make_unique<TkrUserBox>(new TkrUBMessenger())),
      m_profileStore(std::make_unique<MeasProfileWrapper>()),
      m_fitProfileStore(std::make_unique<GFitProfileWrapper>()),
      m_functionKeys(std::make_unique<ProgrammableKeys>()),
      m_remotes{std::make_unique<Programmable4ButtonRemote>(0),
                std::make_unique<Programmable4ButtonRemote>(1),
                std::make_unique<Programmable4ButtonRemote>(2)},
      m_audibleFeedback(std::make_unique<WeaselWrapper>()) {
    // The link is published last, when the members it gives access to have been built.
    VantorelApp::SetLink(this);
}

// After Run the objects are already gone. DeleteObjects may run twice because it tests or resets
// pointers that are then null. The link is cleared only while it still points here, so another
// object's link survives.
CVantorelApp::~CVantorelApp() {
    DeleteObjects();
    if (VantorelApp::Link() == this)
        VantorelApp::SetLink(nullptr);
}

// The handlers are ended first, while the tracker service and the stores still exist. The
// instrument itself outlives the tracker service and goes after it.
void CVantorelApp::DeleteObjects() {
    if (m_instrument)
        m_instrument->EndRunningHandlers();
    m_trackerService.reset();
    // The simulated scanner service this program started ends with it.
    if (m_scannerService && Ruvav::Rds::Sim::Service::Current() == m_scannerService)
        Ruvav::Rds::Sim::Service::Stop();
    m_scannerService.reset();
    m_instrument.reset();
    m_profileStore.reset();
    m_fitProfileStore.reset();
    m_functionKeys.reset();
    for (auto& remote : m_remotes)
        remote.reset();
    m_audibleFeedback.reset();
}

VantorelDlgLink* CVantorelApp::GetMainDialog() {
    return m_mainDialog;
}

VXTrackerLink* CVantorelApp::GetInstrument() {
    return m_instrument.get();
}

Programmable4ButtonRemote* CVantorelApp::GetRemote(int kind) {
    // The index matches the number given to each remote's constructor, 0 to 2. Other values give
    // null, and so does a valid one after DeleteObjects.
    return kind >= 0 && kind < int(m_remotes.size()) ? m_remotes[size_t(kind)].get() : nullptr;
}

int CVantorelApp::Run(const QStringList& arguments) {
    if (StartUp(arguments)) {
        RunMainDialog();
        ShutDown();
    } else {
        // A failed start skips ShutDown, so no settings are saved on this path.
        DeleteObjects();
    }
    // The exit code is 0 only when the main dialog ran and no quit message was posted. A failed
    // start therefore gives 1, and so does a failed RestartTracker, which posts one.
    return m_mainDialogRan && !QuitMessagePosted() ? 0 : 1;
}

bool CVantorelApp::StartUp(const QStringList& arguments) {
    // The data roots are fixed before anything is read or written under
    // them: a relative one stands for the folder the program started in.
    DataPaths::DataRoot();
    DataPaths::DmsDataRoot();
    // Crash reports and every Qt message go to the log file.
    AppLog::Install();
    VXTracker& tracker = *m_instrument;
    tracker.LocateHostFolders();
    // The parsed command line supplies the link flag, the tracker's address and the start options
    // that the later steps read.
    tracker.GetCmdLineSocket().ParseCommandLine(arguments);
    if (!tracker.ConnectAndSignOn())
        return false;
    if (restoreAllDefaults) {
        tracker.LocateHostFolders();
        tracker.DeleteSettingsFile();
    }
    // This mode edits existing settings, so the start ends here unless a settings file is found. A
    // .bin file counts when its name contains the tracker's name, as the name pattern in
    // SetupTrackerType does.
    if (runWithoutHardware) {
        const QString trackerName = m_trackerService->GetTrackerName();
        bool found = false;
        for (const QString& file :
             QDir(tracker.m_persistenceFolder).entryList({QStringLiteral("*.bin")}, QDir::Files))
            found = found || file.contains(trackerName);
        if (!found) {
            MessageBox(Tr("You have selected the 'Run Without Hardware' option. This is meant to "
                          "edit an existing settings file, but none was found for the %1.\nYou "
                          "must run the real tracker once before doing this so that required "
                          "information can be read from the controller.\n\nInterface will now "
                          "close.")
                           .arg(trackerName),
                       Tr("No Settings File Found"),
                       MB_OK | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND);
            PostQuitMessage(0);
            return false;
        }
    }
    // Kept now because ResolveTrackerAddress may set the link flag to 0 after an unanswered ping.
    // StartTracker still has to know whom to tell when the tracker fails.
    startedWithHostLink = tracker.GetCmdLineSocket().GetLinkFlag() != 0;
    tracker.DoInitInstanceStuff(false);
    bool simulate = false;
    // The address step decides simulate, which the type step and the start then take as input.
    if (!ResolveTrackerAddress(simulate))
        return false;
    if (!SetupTrackerType(simulate))
        return false;
    const CmdLineSocket& commandLine = tracker.GetCmdLineSocket();
    // The link flag is read afresh here: if an unanswered ping has cleared it, the host's start
    // options no longer apply.
    if (commandLine.GetLinkFlag() && commandLine.RunWithoutInitRequirements())
        m_trackerService->SetToRunWithoutInitRequirements();
    // Initialising at start-up includes finding the home nest, so a tracker
    // started unattended has its distance set; the type's driver is final now.
    if (commandLine.GetLinkFlag() && commandLine.InitAtStartUp())
        m_trackerService->SetHomeAtStartup(true);
    if (!StartTracker(simulate))
        return false;
    // The defaults must be there before the names are translated and the current profile is
    // applied, since on a first run the store may be empty.
    MakeDefaults();
    // Owner-drawn menus have no counterpart here: Qt draws the menus.
    m_profileStore->TranslateNames();
    // The stored profile, or the first, is current from the start.
    m_profileStore->ApplyCurrentProfile();
    tracker.GetAutoMeasAcquisition().SetNamesForTranslation();
    return true;
}

// Settles which tracker to connect to, either from the host's command line or by asking the
// operator. False ends the start-up; simulate becomes true only when the command line asks for it
// under a host link.
bool CVantorelApp::ResolveTrackerAddress(bool& simulate) {
    simulate = false;
    if (runWithoutHardware)
        return true;
    VXTracker& tracker = *m_instrument;
    CmdLineSocket& commandLine = tracker.GetCmdLineSocket();
    TkrUserBox& box = *m_trackerService;
    if (commandLine.GetLinkFlag()) {
        QString address;
        // The serial number is tried before the IP address. If neither is given or accepted, the
        // address the tracker service already holds is used.
        if (!commandLine.GetInstrumentSN().isEmpty() &&
            box.SetTrackerIP(commandLine.GetInstrumentSN()))
            address = box.GetTrackerIP();
        else if (!commandLine.GetInstrumentIP().isEmpty() &&
                 box.SetTrackerIP(commandLine.GetInstrumentIP()))
            address = box.GetTrackerIP();
        else
            address = box.GetTrackerIP();
        simulate = commandLine.Simulate();
        if (commandLine.InitAtStartUp())
            box.TellTkrToInitAtStartUp();
        // The ping applies to a real tracker with a known address. An empty address or a simulated
        // run skips both this branch and the next.
        if (!address.isEmpty() && !box.RunInSimulation() && !simulate &&
            !StartParamsServices::CanPing()) {
            // Nothing can check the address: the start of the tracker shows
            // whether it answers.
            AppLog::Warning(QStringLiteral("No ping program is installed: the tracker's address "
                                           "%1 is not checked before connecting.")
                                .arg(address));
        } else if (!address.isEmpty() && !box.RunInSimulation() && !simulate) {
            const bool answered = StartParamsServices::Ping(address);
            // The answer replaces the link flag. A 0 leads to the start parameters at the end of
            // this method, as if the program had been started without the host.
            commandLine.SetLinkFlag(answered ? 1 : 0);
            if (!answered) {
                // In this mode the failure goes to the host instead of a message box, and the
                // start-up ends without asking the operator.
                if (tracker.GetVXInteractionMode() == 2) {
                    tracker.SignalInterfaceFailed();
                    // Gives the host time to show the failure before the link closes.
                    Delay(1.5, 0);
                    return false;
                }
                MessageBox(Tr("Please check your ip address."), Tr("Could not Connect."),
                           MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
            }
        }
    }
    // Reached with the flag at 0 either from the start or after a failed ping. If SetStartParams
    // returns false, the start-up ends.
    if (!commandLine.GetLinkFlag() && !box.SetStartParams())
        return false;
    return true;
}

// Chooses between the real driver and a simulator. A real run keeps the type it has. A requested
// simulation keeps it too if the driver can simulate by itself. Otherwise, and when the tracker
// service is already set to simulate without a request, the type changes to one of the two
// simulators.
bool CVantorelApp::SetupTrackerType(bool simulate) {
    TkrUserBox& box = *m_trackerService;
    VXTracker& tracker = *m_instrument;
    const int signedOn = tracker.GetSignedOnTrackerType();
    if (!box.RunInSimulation() || simulate) {
        if (!simulate)
            return true;
        if (TrackerTraits(signedOn).simulatesInDriver ||
            TrackerTraits(box.GetTrackerType()).simulatesInDriver) {
            box.SetRunInSimulation();
            return true;
        }
    }
    // A signed-on total station gets the total station simulator; other types get the tracker
    // simulator.
    const int simulator =
        TrackerTraits(signedOn).totalStation ? kTypeTotalStationSimulator : kTypeSimulator;
    if (!box.SetTrackerType(simulator))
        return false;
    // The file name contains the tracker's name, so it is built after the type change. The
    // profiles and drift points held so far are dropped before DoInitInstanceStuff runs a second
    // time for the new type.
    tracker.m_settingsFileName = QStringLiteral("VX_%1_TkrSettings.bin").arg(box.GetTrackerName());
    m_profileStore->RemoveAllProfiles();
    m_fitProfileStore->ClearProfilesFromMemory();
    box.ClearDriftRefPts();
    // StartUp deleted the settings file before the name changed, so the deletion is repeated under
    // the new name.
    if (restoreAllDefaults) {
        tracker.LocateHostFolders();
        tracker.DeleteSettingsFile();
    }
    tracker.DoInitInstanceStuff(false);
    return true;
}

// Starts the tracker and repeats until it runs, the program may go on without it, or the start is
// given up. True therefore does not prove that a tracker is running.
bool CVantorelApp::StartTracker(bool simulate) {
    TkrUserBox& box = *m_trackerService;
    // If a service is already running, none is started and m_scannerService stays as it is, which
    // keeps DeleteObjects from stopping it.
    if (simulate && TrackerTraits(box.GetTrackerType()).simulatesScannerService &&
        !Ruvav::Rds::Sim::Service::Current())
        m_scannerService = Ruvav::Rds::Sim::Service::Start();
    // Without hardware the tracker is not started at all; toolbar mode is switched off in the
    // three places that hold it.
    if (runWithoutHardware) {
        Units::toolBarModeOn = false;
        box.SetWasInToolBarMode(false);
        m_instrument->SetVXToolbarVisible(false);
        return true;
    }
    while (!box.StartTracker()) {
        // A simulated tracker that fails to start does not stop the program.
        if (box.RunInSimulation() || simulate) {
            AppLog::Warning(QStringLiteral("The tracker did not start; going on without it"));
            return true;
        }
        // Under a host link the operator is not asked for other parameters: the host gets the
        // failure and the start ends. The stored flag is used because the current one may have
        // been cleared by the ping.
        if (startedWithHostLink) {
            AppLog::Warning(QStringLiteral(
                "The tracker did not start: the host is told that the interface failed"));
            m_instrument->SignalInterfaceFailed();
            return false;
        }
        // The operator may have changed the parameters, so the type is settled again before the
        // next try. A false result from either call ends the loop.
        if (!box.SetStartParams() || !SetupTrackerType(false))
            return false;
    }
    return true;
}

// Fills each empty store and leaves a store with entries alone, so a set the operator has made is
// not replaced. AddMissingDefaultProfiles is the exception: it runs whether or not the profile
// store was empty.
void CVantorelApp::MakeDefaults() {
    if (m_fitProfileStore->GetCount() == 0)
        m_fitProfileStore->MakeDefaultProfiles();
    MeasProfileWrapper& store = *m_profileStore;
    if (store.targets.GetSize() == 0)
        store.BuildDefaultTargets();
    if (store.acquisitions.GetSize() == 0)
        store.BuildDefaultAcquisitions();
    if (store.operations.GetSize() == 0)
        store.BuildDefaultOperations();
    if (store.profiles.GetSize() == 0)
        store.BuildDefaultProfiles();
    store.AddMissingDefaultProfiles();
    if (m_functionKeys->GetKeys().GetSize() == 0)
        m_functionKeys->SetDefaultKeys();
    for (auto& remote : m_remotes) {
        if (remote->GetButtons().GetSize() == 0)
            remote->SetDefaultButtons();
    }
}

// StartUp reads restoreAllDefaults and runWithoutHardware just after the sign-on, so they must be
// set by then to affect the start.
void CVantorelApp::SetConnectionOptions(bool station, bool job, bool restoreDefaults,
                                        bool withoutHardware) {
    newStation = station;
    newJob = job;
    restoreAllDefaults = restoreDefaults;
    runWithoutHardware = withoutHardware;
}

void CVantorelApp::StopRunningProcess() {
    // Needs a live tracker service, so it must not be called after DeleteObjects.
    m_trackerService->Stop(false);
}

bool CVantorelApp::ToolBarModeOn() const {
    return Units::toolBarModeOn;
}

void CVantorelApp::SendToolbarKey(int virtualKey) {
    VXIRCActionTracker action;
    action.actionCode = 227;
    action.index = virtualKey;
    // Without a socket to the host the key is dropped silently.
    if (QuickSock* socket = m_instrument->GetQuickSock())
        socket->SendPacket(action);
}

// The key table reports through an int whether it took the key; any value other than 0 counts as
// handled.
void CVantorelApp::HandleFunctionKey(int virtualKey, bool& handled) {
    int taken = 0;
    m_functionKeys->OnFunctionKey(unsigned(virtualKey), taken);
    handled = taken != 0;
}

// The dialog and the key filter live on this stack frame, so whatever points to them is cleared
// before the method returns: the handlers end first, then the filter is removed, and m_mainDialog
// becomes null last.
void CVantorelApp::RunMainDialog() {
    CVantorelDlg dialog(*this);
    m_mainDialog = &dialog;
    m_mainDialogRan = true;
    // The keys are the program's own only while its main window runs.
    VantorelKeyFilter keyFilter(*this);
    QCoreApplication::instance()->installEventFilter(&keyFilter);
    dialog.DoModal();
    // A host request still waiting on its dialog ends before the window it uses.
    m_instrument->EndRunningHandlers();
    QCoreApplication::instance()->removeEventFilter(&keyFilter);
    dialog.OnDestroy();
    m_mainDialog = nullptr;
}

void CVantorelApp::ShutDown() {
    // What the last handlers wrote to the host goes out before the link closes.
    ProcessWaitingMessages();
    // Saving needs the instrument, so it comes before the disconnect and DeleteObjects. The
    // operator is told only when there is a reason to show; a failed save with an empty reason
    // passes without a message.
    if (!m_instrument->SaveSettings() && !m_instrument->SaveFailure().isEmpty())
        TellSettingsNotSaved();
    m_instrument->DisconnectFromVX();
    // Messages are processed once more after the disconnect, while the objects that may handle
    // them still exist.
    ProcessWaitingMessages();
    DeleteObjects();
    // What the session leaves behind, for the long runs that watch it.
    AppLog::Info(QStringLiteral("Memory at close: %1").arg(MemoryUsage::OfThisProcess().Text()));
}

void CVantorelApp::TellSettingsNotSaved() {
    // The operator's changes of this session are gone with the program; the
    // file keeps the settings it had.
    MessageBox(QString::asprintf("%s\n%s\n\n%s\n\n%s",
                                 qUtf8Printable(Tr("The settings were not saved to:")),
                                 qUtf8Printable(m_instrument->SettingsFilePath()),
                                 qUtf8Printable(m_instrument->SaveFailure()),
                                 qUtf8Printable(Tr("The changes made since the program started are "
                                                   "lost; the file keeps the settings it had."))),
               Tr("Settings Not Saved"), MB_OK | MB_ICONERROR);
}

// ---- Service operations -------------------------------------------------------------

namespace {

// A default operation and a result processor on it, for one call.
struct ServiceProcessor {
    // The processor holds a pointer to the operation. The operation is declared first, so it is
    // built before the processor and destroyed after it; swapping the two members would break
    // that. The quiet mode values are those in force when the call begins.
    explicit ServiceProcessor(VXTracker* instrument, TkrUserBox& box)
        : processor(instrument, &operation, box.GetQuietMode(), box.GetQuietModeMin(),
                    box.GetQuietModeMinVal()) {}
    MOperation operation;
    TkrUBProcessor processor;
};

} // namespace

// The processor lives until the check returns, so the tracker service must not use it afterwards.
// The caller gets the outcome through result and report as well as the return value.
bool CVantorelApp::ADMOpCheck(const Reflector& reference, Reflector& result, QStringList& report) {
    ServiceProcessor service(m_instrument.get(), *m_trackerService);
    return m_trackerService->ADMOpCheck(&service.processor, reference, result, report);
}

bool CVantorelApp::IFMOpCheck(const Reflector& reference, Reflector& result, QStringList& report) {
    ServiceProcessor service(m_instrument.get(), *m_trackerService);
    return m_trackerService->IFMOpCheck(&service.processor, reference, result, report);
}

bool CVantorelApp::BallBarOpCheck() {
    ServiceProcessor service(m_instrument.get(), *m_trackerService);
    return m_trackerService->BallBarOpCheck(&service.processor);
}

bool CVantorelApp::ClosureOpCheck() {
    ServiceProcessor service(m_instrument.get(), *m_trackerService);
    return m_trackerService->ClosureOpCheck(&service.processor);
}

bool CVantorelApp::DriftOpCheck() {
    ServiceProcessor service(m_instrument.get(), *m_trackerService);
    return m_trackerService->DriftOpCheck(&service.processor);
}

bool CVantorelApp::ReflectorCenterOpCheck() {
    ServiceProcessor service(m_instrument.get(), *m_trackerService);
    return m_trackerService->ReflectorCenterOpCheck(&service.processor);
}

void CVantorelApp::WeatherSetUp() {
    ServiceProcessor service(m_instrument.get(), *m_trackerService);
    m_trackerService->WeatherSetUp(&service.processor);
}

void CVantorelApp::ClearRemoteResets() {
    ServiceProcessor service(m_instrument.get(), *m_trackerService);
    m_trackerService->ClearRemoteResetDefs(&service.processor);
}

void CVantorelApp::EditRemoteResets() {
    ServiceProcessor service(m_instrument.get(), *m_trackerService);
    m_trackerService->EditRemoteResetDefinitions(&service.processor);
}

bool CVantorelApp::MeasureLevel() {
    ServiceProcessor service(m_instrument.get(), *m_trackerService);
    // The transform, the name and the lines end with this call; the caller learns only whether the
    // measurement succeeded.
    Transform identity;
    QString name;
    QStringList lines;
    return m_trackerService->MeasureLevel(identity, name, lines, &service.processor);
}

bool CVantorelApp::TwoFaceOpCheck() {
    ServiceProcessor service(m_instrument.get(), *m_trackerService);
    return m_trackerService->TwoFaceOpCheck(&service.processor);
}

// The settings are saved first because setting the type again may replace the driver, and they are
// loaded back before the restart. If either tracker call fails, a quit message is posted, which
// also makes Run return 1.
bool CVantorelApp::RestartTracker() {
    TkrUserBox& box = *m_trackerService;
    m_instrument->SaveSettings();
    // Trackers that keep their connection over a restart keep their driver.
    if (!TrackerTraits(box.GetTrackerType()).keepsConnectionOverRestart &&
        !box.SetTrackerType(box.GetTrackerType())) {
        PostQuitMessage(0);
        return false;
    }
    m_instrument->LoadSettings(true);
    if (!box.RestartTracker()) {
        PostQuitMessage(0);
        return false;
    }
    return true;
}

// The dialog opens even if a target is already active. If none is active afterwards, the operator
// is told and gets one more chance; there is no further test, so a caller can still find no active
// target on return.
void CVantorelApp::EnsureActiveTarget() {
    MeasProfileWrapper& store = *m_profileStore;
    store.PopReflectorsAndTargetsDlg(m_trackerService.get());
    if (store.HasActiveTarget())
        return;
    AfxMessageBox(Tr("You must set an Active Target..."), MB_OK | MB_ICONINFORMATION);
    store.PopReflectorsAndTargetsDlg(m_trackerService.get());
}

// Does nothing for a total station or while no main window is running.
void CVantorelApp::UpdateHomeButton(const QString& reflectorName) {
    if (m_mainDialog && !m_trackerService->IsTotalStation())
        m_mainDialog->ShowHomeButtonText(reflectorName);
}

void CVantorelApp::UpdateMeasureButton() {
    if (!m_mainDialog)
        return;
    // GetActiveTargetCopy hands over a copy that this method owns, so the pointer deletes it on
    // return.
    std::unique_ptr<MTarget> target(m_profileStore->GetActiveTargetCopy());
    if (!target)
        return;
    const QString diameter = target->GetProbeDiameterText();
    // A target named A with the diameter text 1.5 shows as A 1.5; without a diameter text the name
    // stands alone. The second value passed on is the reflector's diameter, twice its radius.
    const QString text =
        diameter.isEmpty() ? target->name : QStringLiteral("%1 %2").arg(target->name, diameter);
    m_mainDialog->ShowMeasureButtonText(text, target->reflector->radius * 2.0);
}

// ---- Text commands ----

namespace TextCommands {

// The application's IFM or ADM check with the active reflector; a
// reflector of the tracker's own takes the check's result into the set.
Outcome ReflectorCheck(MPCommand& c, bool ifm) {
    Reflector active;
    // Refused means the check could not begin, for want of the application or an active reflector.
    // Failed means it ran and did not succeed.
    if (!c.app || !c.box.GetActiveReflector(active))
        return Outcome::Refused;
    Reflector result;
    QStringList report;
    const bool checked =
        ifm ? c.app->IFMOpCheck(active, result, report) : c.app->ADMOpCheck(active, result, report);
    if (!checked)
        return Outcome::Failed;
    // The checked result goes into the set, not the reflector as it was before. Without a current
    // set it is dropped, and the command still answers Done.
    if (active.IsMfcrDef()) {
        if (ReflectorWrapper* reflectors = c.box.GetCurrentReflectors())
            reflectors->AddReflector(result);
    }
    return Outcome::Done;
}

// Runs one of the application's checks that take no arguments, chosen by the member pointer. A
// missing application answers Failed here, where ReflectorCheck answers Refused.
Outcome AppCheck(MPCommand& c, bool (CVantorelApp::*check)()) {
    return c.app ? Of((c.app->*check)()) : Outcome::Failed;
}

} // namespace TextCommands
