// The wrapper's set-up, start and shut-down, passed to its driver if any.
#include "kestrane/core/trackerwrapper.h"

#include "kestrane/core/trackerlowlevel.h"

// False also when there is no driver, so it cannot be read as a driver's refusal alone.
bool TrackerWrapper::CanShutDownTracker() {
    return m_driver && m_driver->CanShutDownTracker();
}

bool TrackerWrapper::DisconnectTracker() {
    return m_driver && m_driver->DisconnectTracker();
}

bool TrackerWrapper::InitTracker() {
    return m_driver && m_driver->InitTracker();
}

// The wait flag goes to the driver unchanged; the wrapper itself neither waits nor retries.
bool TrackerWrapper::ReInitTracker(bool wait) {
    return m_driver && m_driver->ReInitTracker(wait);
}

bool TrackerWrapper::RunInSimulation() {
    return m_driver && m_driver->RunInSimulation();
}

// Returns nothing, so a caller gets no sign of whether a driver was there to run the step.
void TrackerWrapper::RunPostInitStep() {
    if (m_driver)
        m_driver->RunPostInitStep();
}

bool TrackerWrapper::SetRunInSimulation() {
    return m_driver && m_driver->SetRunInSimulation();
}

void TrackerWrapper::SetSimulationDataArray(const VectorArray& data) {
    if (m_driver)
        m_driver->SetSimulationDataArray(data);
}

// The parameters are a non-const reference; without a driver they are left untouched and the
// result is false.
bool TrackerWrapper::SetStartParams(TkrStartParams& params) {
    return m_driver && m_driver->SetStartParams(params);
}

void TrackerWrapper::SetToRunWithoutInitRequirements() {
    if (m_driver)
        m_driver->SetToRunWithoutInitRequirements();
}

bool TrackerWrapper::SetTrackerIP(const QString& address) {
    return m_driver && m_driver->SetTrackerIP(address);
}

void TrackerWrapper::SetTrackerName(const QString& name) {
    if (m_driver)
        m_driver->SetTrackerName(name);
}

bool TrackerWrapper::ShutDownTracker() {
    return m_driver && m_driver->ShutDownTracker();
}

void TrackerWrapper::TellTkrToInitAtStartUp() {
    if (m_driver)
        m_driver->TellTkrToInitAtStartUp();
}

bool TrackerWrapper::TerminateTracker() {
    return m_driver && m_driver->TerminateTracker();
}

bool TrackerWrapper::TrackerSleep(const QDateTime& until) {
    return m_driver && m_driver->TrackerSleep(until);
}

// The driver's second argument is fixed at false here, so callers of the wrapper cannot choose it.
// Without a driver error is not written.
bool TrackerWrapper::SetTrackerForUseWithAutomationInterface(int& error) {
    return m_driver && m_driver->SetTrackerForUseWithAutomationInterface(error, false);
}

// Shares one driver setting with GetHomeAtStartup. With no driver the value is lost, and the
// getter then reports false even after a call with true.
void TrackerWrapper::SetHomeAtStartup(bool on) {
    if (m_driver)
        m_driver->settings.homeAtStartUp = on;
}

bool TrackerWrapper::GetHomeAtStartup() const {
    return m_driver && m_driver->settings.homeAtStartUp;
}

// Falls back to "tkr", so a caller without a driver still gets a name that is not empty.
QString TrackerWrapper::GetTrackerName() const {
    return m_driver ? m_driver->trackerName : QStringLiteral("tkr");
}

// Asks the driver to renew its system information before the serial is taken from it, so this
// costs more than a plain getter. An empty string means no driver.
QString TrackerWrapper::GetTrackerSN() {
    if (!m_driver)
        return QString();
    m_driver->UpdateTkrSystemInfo();
    return m_driver->GetTkrSystemInfo().serial;
}

QString TrackerWrapper::GetTrackerIP() {
    return m_driver ? m_driver->GetTrackerIP() : QString();
}

// Reads the status the driver holds and does not call UpdateTkrStatus first, as LookForTarget
// does.
bool TrackerWrapper::IsStarted() {
    return m_driver && m_driver->GetTkrStatus().started;
}

// Uses the same status record as IsStarted but a separate flag, so the two answers can differ.
bool TrackerWrapper::IsValidPeripheralStarted() {
    return m_driver && m_driver->GetTkrStatus().validPeripheralStarted;
}
