// What the program runs once the tracker has started: the host's units, the
// steps each tracker type needs, and the monitor windows open at the last
// shutdown.
#include "kestrane/core/tkruserbox.h"

#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/twwindowsmessenger.h"

namespace {

// Where tracker type 4 points before homing, inches.
const Vector kType4ParkPosition(-3.0, 0.3, -6.0);

constexpr int kCelsius = 0;
constexpr int kFahrenheit = 1;
constexpr int kPressureHPa = 4;
constexpr int kPressureInHg = 2;

} // namespace

bool TkrUserBox::PerformPostInitOperations() {
    const bool hasDriver = m_wrapper->GetDriver() != nullptr;
    if (hasDriver)
        m_wrapper->SetWeatherSourceLight();
    // The next beam-state poll then reports the present state.
    m_wrapper->GetWindowsMessenger()->ResetStatusPollCount();

    // A unit outside the tables would index past them wherever it is shown.
    if (hostDistUnit >= 0 && hostDistUnit < Units::kDistUnits)
        Units::distunit = hostDistUnit;
    if (hostTempUnit >= 0 && hostTempUnit < Units::kTempUnits) {
        Units::tempunit = hostTempUnit;
        if (hostTempUnit == kCelsius)
            Units::pressunit = kPressureHPa;
        else if (hostTempUnit == kFahrenheit)
            Units::pressunit = kPressureInHg;
    }

    // Without a driver there is no step to run, and the start did not
    // bring up an instrument.
    const bool result = hasDriver && RunPostInitSteps();

    if (!m_toolBarMode) {
        m_wrapper->ReopenRMSMonitor();
        m_wrapper->ReopenPartTempMonitor();
    }
    return result;
}

bool TkrUserBox::RunPostInitSteps() {
    const bool homeAtStartup = m_wrapper->GetHomeAtStartup();
    switch (m_trackerType) {
    case 0:
    case 1:
        if (homeAtStartup)
            m_wrapper->Home(0.0);
        else
            m_wrapper->UpdateBeamState();
        return true;
    case 2:
    case 5:
    case 6:
    case 7:
    case 14:
        if (homeAtStartup)
            m_wrapper->Home(0.0);
        return true;
    case 4: {
        if (!homeAtStartup) {
            m_wrapper->RunPostInitStep();
            return true;
        }
        TkrProcessEndState endState;
        return PointAt(endState, kType4ParkPosition, false) && Home(0.0);
    }
    case 8:
    case 13:
        m_wrapper->ApplyMeasurementMode();
        if (homeAtStartup)
            m_wrapper->Home(0.0);
        return true;
    case 9:
    case 12:
        m_wrapper->ApplyMeasurementMode();
        m_wrapper->UpdateBeamState();
        return true;
    case 11: {
        if (!homeAtStartup)
            return false;
        Reflector active;
        if (m_wrapper->GetActiveReflector(active) && !active.is6D)
            Home(0.0);
        return true;
    }
    case 15:
        m_wrapper->UpdateBeamState();
        return true;
    default:
        // The simulators and the LMF, ATS-L and total-station trackers
        // need nothing more.
        return true;
    }
}
