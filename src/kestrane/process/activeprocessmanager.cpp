#include "kestrane/process/activeprocessmanager.h"

#include "framework/log.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/process/notificationobject.h"
#include "kestrane/process/resumeapart.h"

namespace {

// A pause or a resume asked before the dialog started the process (a remote's
// button pressed as the dialog opens) has nothing to act on: a resume would
// start the process's work, and the dialog's start would start it again.
bool Begun(const NotificationObject& process, const char* request) {
    if (process.HasBegun())
        return true;
    AppLog::Info(QStringLiteral("Process manager: %1 before the process began; ignored")
                     .arg(QLatin1String(request)));
    return false;
}

// A process a stop or its end has ended is paused and resumed no more: a
// resume would start its driver loop again for nothing, and keep its end
// waiting on that loop.
bool Goes(const NotificationObject& process, const char* request) {
    return Begun(process, request) && !process.HasEnded();
}

} // namespace

bool ActiveProcessManager::Take(TrackerWrapper* wrapper, const NotificationObject& prototype) {
    // Taking a second process would lose the running one and its dialog.
    if (m_process) {
        AppLog::Warning(QStringLiteral("A tracker process was started while another one runs; "
                                       "the new one is refused"));
        return false;
    }
    m_process = prototype.MakeNewCopy();
    m_process->SetOwner(wrapper);
    return true;
}

UBProcessor* ActiveProcessManager::MakeQuietProcessor() const {
    return new UBProcessor(true, false, 0.0);
}

bool ActiveProcessManager::StartProcess(TrackerWrapper* wrapper, NotificationObject& prototype) {
    return Take(wrapper, prototype);
}

bool ActiveProcessManager::StartProcess(TrackerWrapper* wrapper, NotificationObject& prototype,
                                        DriveInstructions& instructions) {
    if (!Take(wrapper, prototype))
        return false;
    m_process->SetDriveInstructions(instructions);
    return true;
}

bool ActiveProcessManager::StartProcess(TrackerWrapper* wrapper, NotificationObject& prototype,
                                        MAcquisition& acquisition, Reflector& reflector) {
    if (!Take(wrapper, prototype))
        return false;
    m_process->SetAcquisition(acquisition);
    m_process->SetReflector(reflector);
    m_process->SetProcessor(MakeQuietProcessor());
    return true;
}

bool ActiveProcessManager::StartProcess(TrackerWrapper* wrapper, NotificationObject& prototype,
                                        MAcquisition& acquisition, Reflector& reflector,
                                        UBProcessor* processor) {
    if (!Take(wrapper, prototype))
        return false;
    m_process->SetAcquisition(acquisition);
    m_process->SetReflector(reflector);
    m_process->SetProcessor(processor);
    if (wrapper)
        m_process->SetMeasurementTransform(wrapper->GetTkrToWorking());
    return true;
}

bool ActiveProcessManager::StartProcess(TrackerWrapper* wrapper, NotificationObject& prototype,
                                        MAcquisition& acquisition, RemoteIFMReset& reset) {
    if (!Take(wrapper, prototype))
        return false;
    m_process->SetAcquisition(acquisition);
    m_process->SetRemoteIFMReset(reset);
    m_process->SetProcessor(MakeQuietProcessor());
    return true;
}

bool ActiveProcessManager::StartProcess(TrackerWrapper* wrapper, NotificationObject& prototype,
                                        UBProcessor* processor) {
    if (!Take(wrapper, prototype))
        return false;
    m_process->SetProcessor(processor);
    return true;
}

bool ActiveProcessManager::StartProcess(TrackerWrapper* wrapper, NotificationObject& prototype,
                                        const bool* waitFlag) {
    if (!Take(wrapper, prototype))
        return false;
    m_process->SetWaitFlag(waitFlag);
    return true;
}

RunningProcessLink* ActiveProcessManager::GetRunningProcess() const {
    return m_process;
}

MAcquisition* ActiveProcessManager::GetAcquisition() const {
    return m_process ? m_process->GetAcquisition() : nullptr;
}

bool ActiveProcessManager::GetEndState(TkrProcessEndState& out) const {
    if (!m_process)
        return false;
    out = m_process->GetEndState();
    return true;
}

void ActiveProcessManager::ClearProcess() {
    // A step still running below the caller finishes with its object.
    NotificationObject::Release(m_process);
    m_process = nullptr;
}

void ActiveProcessManager::StopProcess(bool done) {
    if (m_process) {
        const NotificationObject::RunningStep step(m_process);
        m_process->Stop(done);
    }
}

void ActiveProcessManager::OnUserEnd(bool done) {
    if (m_process) {
        const NotificationObject::RunningStep step(m_process);
        m_process->OnUserEnd(done);
    }
}

void ActiveProcessManager::PauseProcess() {
    if (!m_process || !Goes(*m_process, "a pause"))
        return;
    const TrackerWrapper* owner = m_process->GetOwner();
    const int type = owner ? owner->GetTrackerType() : -1;
    const NotificationObject::RunningStep step(m_process);
    m_process->PauseProcess(!TrackerTraits(type).keepsTrackerRunningOnPause);
}

bool ActiveProcessManager::PauseProcessAndWaitForMoveAndStable() {
    if (!m_process || !Goes(*m_process, "a pause"))
        return false;
    const NotificationObject::RunningStep step(m_process);
    m_process->PauseProcessAndWaitForMoveAndStable();
    return true;
}

bool ActiveProcessManager::PauseProcessAndWaitForStable() {
    if (!m_process || !Goes(*m_process, "a pause"))
        return false;
    const NotificationObject::RunningStep step(m_process);
    m_process->PauseProcessAndWaitForStable();
    return true;
}

void ActiveProcessManager::ResumeProcess(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_process && Goes(*m_process, "a resume"))
        ResumeApart(*m_process, message, wParam, lParam);
}

bool ActiveProcessManager::IsProcessPaused() const {
    return m_process && m_process->IsPaused();
}

void ActiveProcessManager::OnTrackerEvent(int event) {
    if (m_process) {
        const NotificationObject::RunningStep step(m_process);
        m_process->OnTrackerEvent(event);
    }
}

void ActiveProcessManager::ShowWaitForLock() {
    if (m_process)
        m_process->ShowWaitForLock();
}
