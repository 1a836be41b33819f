// The facade's set-up, start and shut-down.
#include "kestrane/core/tkruserbox.h"

#include "kestrane/base/tkrstartparams.h"
#include "kestrane/core/trackerwrapper.h"

// Hands set-up, start and shut-down requests for the tracker straight to the wrapper behind
// m_wrapper and returns its answers unchanged. Nothing is cached or checked on the way, so the
// wrapper must exist before the first call, and a false result comes from the wrapper itself. Any
// order needed between the settings, InitTracker and the shut-down calls is likewise left to the
// wrapper.
bool TkrUserBox::SetStartParams() {
    // The drivers edit their own start parameters; the argument is not read.
    TkrStartParams unused;
    // The object lives only for this call: whatever is written into it is dropped, and just the
    // bool reaches the caller.
    return m_wrapper->SetStartParams(unused);
}

bool TkrUserBox::SetTrackerIP(const QString& address) {
    return m_wrapper->SetTrackerIP(address);
}

QString TkrUserBox::GetTrackerIP() {
    return m_wrapper->GetTrackerIP();
}

void TkrUserBox::SetTrackerName(const QString& name) {
    m_wrapper->SetTrackerName(name);
}

QString TkrUserBox::GetTrackerName() {
    return m_wrapper->GetTrackerName();
}

QString TkrUserBox::GetTrackerSN() {
    return m_wrapper->GetTrackerSN();
}

// The unnamed second argument is ignored, so true and false behave alike; error is passed by
// reference and comes back as the wrapper leaves it.
bool TkrUserBox::SetTrackerForUseWithAutomationInterface(int& error, bool) {
    return m_wrapper->SetTrackerForUseWithAutomationInterface(error);
}

void TkrUserBox::TellTkrToInitAtStartUp() {
    m_wrapper->TellTkrToInitAtStartUp();
}

void TkrUserBox::SetToRunWithoutInitRequirements() {
    m_wrapper->SetToRunWithoutInitRequirements();
}

void TkrUserBox::SetHomeAtStartup(bool on) {
    m_wrapper->SetHomeAtStartup(on);
}

bool TkrUserBox::InitTracker() {
    return m_wrapper->InitTracker();
}

bool TkrUserBox::ReInitTracker(bool wait) {
    return m_wrapper->ReInitTracker(wait);
}

bool TkrUserBox::IsStarted() {
    return m_wrapper->IsStarted();
}

bool TkrUserBox::IsValidPeripheralStarted() {
    return m_wrapper->IsValidPeripheralStarted();
}

bool TkrUserBox::CanShutDownTracker() {
    return m_wrapper->CanShutDownTracker();
}

bool TkrUserBox::ShutDownTracker() {
    return m_wrapper->ShutDownTracker();
}

bool TkrUserBox::TerminateTracker() {
    return m_wrapper->TerminateTracker();
}

// The time is taken by value, so the caller's own QDateTime stays as it was.
bool TkrUserBox::TrackerSleep(QDateTime until) {
    return m_wrapper->TrackerSleep(until);
}

bool TkrUserBox::RunInSimulation() {
    return m_wrapper->RunInSimulation();
}

bool TkrUserBox::SetRunInSimulation() {
    return m_wrapper->SetRunInSimulation();
}

void TkrUserBox::SetSimulationDataArray(const VectorArray& data) {
    m_wrapper->SetSimulationDataArray(data);
}
