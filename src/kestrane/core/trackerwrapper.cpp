#include "kestrane/core/trackerwrapper.h"

#include "framework/fiber.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/remoteifmreset.h"
#include "kestrane/base/remoteifmresetset.h"
#include "kestrane/core/driverregistry.h"
#include "kestrane/core/processmanagerlink.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/runningprocesslink.h"
#include "kestrane/core/trackerllcallbacktw.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapperowner.h"
#include "kestrane/core/twwindowsmessenger.h"
#include "kestrane/core/ubmessenger.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/devices/tkrweatherparams.h"
#include "kestrane/model/mareascan.h"
#include "kestrane/model/mlinescan.h"
#include "kestrane/model/mnovascan.h"
#include "kestrane/model/mperimeterscan.h"
#include "kestrane/model/msinglept.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"

IMPLEMENT_DYNCREATE(TrackerWrapper, CObject)

TrackerWrapper::TrackerWrapper()
    : m_processManager(MakeProcessManager()),
      m_callback(std::make_unique<TrackerLLCallBackTW>(this)),
      m_messenger(std::make_unique<TWWindowsMessenger>(this)),
      m_remoteResets(std::make_unique<RemoteIFMResetSet>()),
      m_remoteResetAcquisition(std::make_unique<MSinglePt>()),
      m_weatherParams(std::make_unique<TkrWeatherParams>()) {
    // The simulator is the first driver, as of type 5.
    if (const DriverRegistry::Maker make = DriverRegistry::Find(driverfamily::kTrackerSimulator))
        m_driver.reset(make(m_callback.get(), kTypeSimulator));
    m_closureBaseline.SetName(UlvoLang.Translate(QStringLiteral("No Closure Baseline Set")));
    m_remoteResetAcquisition->name = UlvoLang.Translate(QStringLiteral("Remote Reset Acquisition"));
}

TrackerWrapper::~TrackerWrapper() {
    if (m_messenger->IsWindowCreated()) {
        m_messenger->KillTimer(kPositionTimer);
        // A position report the driver has under way gets one period to end.
        Delay(PositionTimerPeriod() / 1000.0, 0);
    }
    // A process's start given up while its driver ignored the stop must
    // never be resumed into a driver that has gone.
    Fiber::Abandon(this);
    // The driver goes before its callback: a driver may still report while
    // it shuts down.
    m_driver.reset();
    m_callback.reset();
    if (m_processManager->GetRunningProcess())
        m_processManager->ClearProcess();
    m_processManager.reset();
    m_messenger.reset();
    m_remoteResets.reset();
    m_remoteResetAcquisition.reset();
    m_weatherParams.reset();
}

bool TrackerWrapper::ReplaceDriver(const std::function<TrackerLowLevel*(TrackerLLCallBack*)>& make,
                                   int trackerType) {
    if (IsDriverInUse())
        return false;
    // The old driver is gone before the new one exists: both may claim the
    // same instrument connection.
    m_driver.reset();
    if (make)
        m_driver.reset(make(m_callback.get()));
    m_trackerType = trackerType;
    return true;
}

bool TrackerWrapper::IsDriverInUse() const {
    return m_processManager->GetRunningProcess() != nullptr || RunningWaits() > 0;
}

UBMessenger* TrackerWrapper::GetHostMessenger() const {
    return m_owner ? m_owner->GetMessenger() : nullptr;
}

void TrackerWrapper::ShowTrackerStatus() {
    if (m_driver)
        m_driver->DisplayTkrStatus();
}

void TrackerWrapper::ShowTrackerUtilities() {
    if (m_driver)
        m_driver->TkrUtilities();
}

// ---- Status ----------------------------------------------------------------

bool TrackerWrapper::IsBusy() {
    if (m_driver && m_driver->IsTrackerBusy())
        return true;
    return m_processManager->GetRunningProcess() != nullptr;
}

bool TrackerWrapper::IsBusyWithOwnWorkOnly() const {
    return m_ownWork > 0 && !m_processManager->GetRunningProcess();
}

bool TrackerWrapper::HoldsProcess() const {
    return m_processManager->GetRunningProcess() != nullptr;
}

bool TrackerWrapper::ValidDist() {
    if (!m_driver)
        return false;
    if (!TrackerTraits(m_trackerType).reportsStatusItself && !m_driver->UpdateTkrStatus())
        return false;
    return m_driver->GetTkrStatus().validDistance;
}

bool TrackerWrapper::ValidIFMDist() {
    if (!IsMeasuring() && !ValidDist())
        return false;
    return m_driver && !m_driver->GetTkrStatus().distanceLastSetWithADM;
}

bool TrackerWrapper::IsAreaScanAcquisition() {
    const MAcquisition* acquisition = m_processManager->GetAcquisition();
    return acquisition && (acquisition->IsKindOf(RUNTIME_CLASS(MAreaScan)) ||
                           acquisition->IsKindOf(RUNTIME_CLASS(MNovaScan)) ||
                           acquisition->IsKindOf(RUNTIME_CLASS(MPerimeterScan)));
}

bool TrackerWrapper::IsLineScanAcquisition() {
    const MAcquisition* acquisition = m_processManager->GetAcquisition();
    return acquisition && acquisition->IsKindOf(RUNTIME_CLASS(MLineScan));
}

bool TrackerWrapper::IsOtherScanAcquisition() {
    return false;
}

bool TrackerWrapper::TkrHasA6DReflector() {
    return m_driver && m_driver->GetCurrentReflectors()->HasA6DDef();
}

bool TrackerWrapper::TkrHasAMfcrReflector() {
    return m_driver && m_driver->GetCurrentReflectors()->HasAMfcrDef();
}

int TrackerWrapper::GetUserInteractionMode() {
    UBMessenger* host = GetHostMessenger();
    return host ? host->GetUserInteractionMode() : 0;
}

// ---- Reflectors and remote positions ---------------------------------------

bool TrackerWrapper::GetActiveReflector(Reflector& out) {
    if (m_driver)
        m_driver->GetActiveReflector(out);
    return true;
}

QString TrackerWrapper::GetActiveReflectorName() {
    return m_driver ? m_driver->GetCurrentReflectors()->GetActiveReflectorName() : QString();
}

bool TrackerWrapper::SetActiveReflectorByName(const QString& name) {
    if (!m_driver)
        return false;
    ReflectorWrapper* library = m_driver->GetCurrentReflectors();
    if (StringHelper::NameCompare(library->GetActiveReflectorName(), name))
        return true;
    if (!library->SetActiveReflectorByName(name))
        return false;
    if (UBMessenger* host = GetHostMessenger())
        host->OnActiveReflectorChanged(name);
    return true;
}

void TrackerWrapper::SetActiveReflectorAndTargetInUI(const QString& reflectorName,
                                                     const QString& targetName) {
    if (!m_driver || !m_driver->GetCurrentReflectors()->SetActiveReflectorInUI(reflectorName))
        return;
    if (UBMessenger* host = GetHostMessenger())
        host->SetActiveReflectorAndTargetInUI(reflectorName, targetName);
}

void TrackerWrapper::SetActiveTargetToMatchActiveReflector(bool flag) {
    UBMessenger* host = GetHostMessenger();
    if (!host)
        return;
    host->SetActiveTargetToMatchActiveReflector(flag);
    host->OnActiveReflectorChanged(GetActiveReflectorName());
}

void TrackerWrapper::OnMfcrRetrosReloaded(QStringList& reflectorNames) {
    UBMessenger* host = GetHostMessenger();
    if (!host)
        return;
    host->OnMfcrRetrosReloaded(reflectorNames);
    host->OnActiveReflectorChanged(GetActiveReflectorName());
}

bool TrackerWrapper::IsActiveTarget6D() {
    if (!m_driver)
        return false;
    Reflector active;
    return m_driver->GetActiveReflector(active).is6D;
}

void TrackerWrapper::AddRemotePt(const RemoteIFMReset& position) {
    m_remoteResets->Add(position);
}

bool TrackerWrapper::RemoveRemotePt(const QString& name) {
    return m_remoteResets->RemoveByName(name);
}

bool TrackerWrapper::IsARemoteHomeSet() const {
    return m_remoteResets->positions.GetSize() > 0;
}

bool TrackerWrapper::SetActiveRemote(const QString& name) {
    if (!m_driver)
        return false;
    for (int i = 0; i < m_remoteResets->positions.GetSize(); ++i) {
        const RemoteIFMReset* position = m_remoteResets->positions.GetAt(i);
        if (StringHelper::NameCompare(position->name, name)) {
            *m_driver->remoteIFMReset = *position;
            return true;
        }
    }
    return false;
}

QString TrackerWrapper::GetActiveRemoteName() const {
    return m_driver ? m_driver->remoteIFMReset->name : QString();
}

void TrackerWrapper::ClearRemoteResetDefs(UBProcessor* processor) {
    m_remoteResets->positions.DeleteAll();
    if (!m_driver)
        return;
    m_driver->remoteIFMReset->SetBlank();
    if (processor)
        processor->OnActiveRemoteChanged(m_driver->remoteIFMReset->name);
}

// ---- Other -----------------------------------------------------------------

void TrackerWrapper::SetClosureBaseline(const QString& name, const Vector& baseline) {
    m_closureBaseline.SetName(name);
    m_closureBaseline.SetVector(baseline);
}

void TrackerWrapper::SetQuietModeSettings(bool quietMode, bool quietModeMin,
                                          double quietModeMinVal) {
    if (!m_owner)
        return;
    m_owner->SetQuietMode(quietMode);
    m_owner->SetQuietModeMin(quietModeMin);
    m_owner->SetQuietModeMinVal(quietModeMinVal);
}

void TrackerWrapper::BeepUser(const int& kind) {
    switch (kind) {
    case 0:
    case 16:
    case 32:
    case 48:
    case 64:
        MessageBeep(static_cast<UINT>(kind));
        break;
    default:
        // The simple beep.
        MessageBeep(0xFFFFFFFF);
        break;
    }
}

bool TrackerWrapper::SetLevelCompOn(bool on) {
    if (!m_driver)
        return false;
    if (!m_driver->IsTotalStation() && GetUserInteractionMode() != 2) {
        const int answer = AfxMessageBox(
            UlvoLang.Translate(QStringLiteral(
                "Any time Level Compensation, OTG, VL, etc. is changed,\nIF you have taken any "
                "measurements with the tracker,\nyou should add a new instrument in VX and "
                "connect to it.\n\nContinue?")),
            MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES)
            return false;
    }
    return m_driver->SetLevelCompOn(on, false, true);
}

bool TrackerWrapper::SetBeamBreakBehavior(int behavior) {
    // A negative behaviour is no behaviour either.
    if (behavior < 0 || behavior > 2 || !m_driver)
        return false;
    m_driver->settings.beamBreakBehavior = behavior;
    m_driver->SetBeamBreakBehavior(behavior);
    if (behavior == 1)
        m_driver->autoRecoverAfterBeamBreak = 1;
    return true;
}

void TrackerWrapper::InitFor6DBeamRecovery() {
    if (!m_driver)
        return;
    m_driver->settings.beamBreakBehavior = 0;
    m_driver->SetBeamBreakBehavior(0);
}

// ---- Running process -------------------------------------------------------

bool TrackerWrapper::Stop(bool done) {
    RaiseStop();
    if (m_processManager->GetRunningProcess()) {
        m_processManager->StopProcess(done);
        return true;
    }
    // Without a process the only measurement is a scan without a dialog,
    // which ends here.
    m_measuring = false;
    return m_driver && m_driver->Stop(!done);
}

void TrackerWrapper::TrackerEvent(int code) {
    if (m_processManager->GetRunningProcess())
        m_processManager->OnTrackerEvent(code);
}

void TrackerWrapper::OnTargetMismatch() {
    TrackerEvent(4);
}

void TrackerWrapper::AbortProcessDelayed() {
    if (!m_processManager->GetRunningProcess())
        return;
    m_measuring = false;
    TrackerEvent(3);
}

void TrackerWrapper::OnScanEnded() {
    // A running process hears of its scan's end; its own end clears the flag.
    if (RunningProcessLink* process = m_processManager->GetRunningProcess())
        process->OnDriverScanEnded();
    else
        m_measuring = false;
}

bool TrackerWrapper::AbortProcess() {
    TrackerEvent(2);
    return true;
}

bool TrackerWrapper::PauseProcessAndWaitForStable() {
    return m_processManager->PauseProcessAndWaitForStable();
}

void TrackerWrapper::ShowWaitForLock() {
    m_processManager->ShowWaitForLock();
}

// ---- Beam-break recovery ---------------------------------------------------

void TrackerWrapper::AutoIFM() {
    if (!m_driver || !m_driver->autoRecoverAfterBeamBreak)
        return;
    if (IsActiveTarget6D() || m_beamRecoveryPending)
        return;
    const TkrSettings settings = m_driver->settings;
    switch (settings.beamBreakBehavior) {
    case 1:
        if (TrackerTraits(m_trackerType).pausesBeforeAutoHome && m_measuring)
            Delay(1.0, 0);
        m_beamRecoveryPending = true;
        PostToWindow(TWWindowsMessenger::kAutoHomeMessage);
        break;
    case 2:
        m_beamRecoveryPending = true;
        PostToWindow(TWWindowsMessenger::kAutoSearchMessage);
        break;
    default:
        break;
    }
}
