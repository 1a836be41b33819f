// The facade's running process: stop, pause, resume and waits.
#include "kestrane/core/tkruserbox.h"

#include "kestrane/core/trackerwrapper.h"

// Passes control of the running process to the wrapper: stopping, pausing, resuming, asking
// whether it is busy, and waiting for its end. No process state is kept here, so each answer is
// the wrapper's own at the moment of the call.
bool TkrUserBox::Stop(bool done) {
    return m_wrapper->Stop(done);
}

void TkrUserBox::PauseProcess() {
    m_wrapper->PauseProcess();
}

void TkrUserBox::PauseProcessAndWaitForMoveAndStable() {
    m_wrapper->PauseProcessAndWaitForMoveAndStable();
}

void TkrUserBox::PauseProcessAndWaitForStable() {
    m_wrapper->PauseProcessAndWaitForStable();
}

void TkrUserBox::ResumeProcess() {
    m_wrapper->ResumeProcess();
}

bool TkrUserBox::ActiveProcessIsPaused() {
    return m_wrapper->ActiveProcessIsPaused();
}

void TkrUserBox::ClearProcMgr() {
    m_wrapper->ClearProcMgr();
}

bool TkrUserBox::IsBusy() {
    return m_wrapper->IsBusy();
}

bool TkrUserBox::IsBusyWithOwnWorkOnly() {
    return m_wrapper->IsBusyWithOwnWorkOnly();
}

std::uint64_t TkrUserBox::StopsRaised() {
    return m_wrapper->StopsRaised();
}

bool TkrUserBox::HoldsProcess() {
    return m_wrapper->HoldsProcess();
}

bool TkrUserBox::WaitForProcessDoneOrUserStop(bool* flag, const QString& title,
                                              const QString& prompt, const QString& status) {
    // The last argument is fixed at false, so callers of the facade cannot choose it.
    return m_wrapper->WaitForProcessDoneOrUserStop(flag, title, prompt, status, false);
}

void TkrUserBox::ModelessWaitForProcessDoneOrUserStop(std::shared_ptr<const bool> running,
                                                      const QString& title, const QString& prompt,
                                                      bool unused) {
    // The caller's share of the flag is moved on to the wrapper, so running must not be used after
    // this line. Shared ownership lets the flag outlive the caller's scope while a holder remains,
    // and the const type means it can only be read through this pointer. Despite its name, the
    // last parameter is passed on.
    m_wrapper->ModelessWaitForProcessDoneOrUserStop(std::move(running), title, prompt, unused);
}

void TkrUserBox::CloseModelessWaitForProc() {
    m_wrapper->CloseModelessWaitForProc();
}
