// The wrapper's operator checks and compensations, passed to its driver if any.
#include "kestrane/core/trackerwrapper.h"

#include "kestrane/core/trackerlowlevel.h"

// The flag goes to the driver unchanged. A false result does not tell a failed compensation from a
// missing driver.
bool TrackerWrapper::RunAutoCompNoUI(bool flag) {
    return m_driver && m_driver->RunAutoCompNoUI(flag);
}

// The selector is passed on as given, with no range test here, so what counts as a valid number is
// up to the driver.
bool TrackerWrapper::RunAutomatedMfcrChecks_Cals(const int& which) {
    return m_driver && m_driver->RunAutomatedMfcrChecks_Cals(which);
}

bool TrackerWrapper::RunCompIT() {
    return m_driver && m_driver->RunCompIT();
}

bool TrackerWrapper::RunFaroDirectAngularAccuracyCheck() {
    return m_driver && m_driver->RunFaroDirectAngularAccuracyCheck();
}

bool TrackerWrapper::RunFaroDirectIFMADMCheck() {
    return m_driver && m_driver->RunFaroDirectIFMADMCheck();
}

bool TrackerWrapper::RunFaroDirectSelfComp() {
    return m_driver && m_driver->RunFaroDirectSelfComp();
}

bool TrackerWrapper::RunFaroNoUIAAC() {
    return m_driver && m_driver->RunFaroNoUIAAC();
}

bool TrackerWrapper::RunFaroNoUIQuickCompensation() {
    return m_driver && m_driver->RunFaroNoUIQuickCompensation();
}

bool TrackerWrapper::SelectTkrCompensation(const QString& name) {
    return m_driver && m_driver->SelectTkrCompensation(name);
}

// Returns the driver's own answer. Without a driver no check has run, so false must not be read as
// a check that failed.
bool TrackerWrapper::TrackerSpecificOpChecks_Cals() {
    return m_driver && m_driver->TrackerSpecificOpChecks_Cals();
}
