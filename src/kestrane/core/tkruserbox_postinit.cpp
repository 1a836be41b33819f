// What the program runs once the tracker has started: the host's units, the
// steps each tracker type needs, and the monitor windows open at the last
// shutdown.
#include "kestrane/core/tkruserbox.h"

#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/twwindowsmessenger.h"

namespace {

// Where a tracker that parks before homing points first, inches.
const Vector kParkPosition(-3.0, 0.3, -6.0);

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
    switch (TrackerTraits(m_trackerType).postInit) {
    case PostInitStep::HomeOrBeamState:
        if (homeAtStartup)
            m_wrapper->Home(0.0);
        else
            m_wrapper->UpdateBeamState();
        return true;
    case PostInitStep::HomeIfAsked:
        if (homeAtStartup)
            m_wrapper->Home(0.0);
        return true;
    case PostInitStep::ParkThenHome: {
        if (!homeAtStartup) {
            m_wrapper->RunPostInitStep();
            return true;
        }
        TkrProcessEndState endState;
        return PointAt(endState, kParkPosition, false) && Home(0.0);
    }
    case PostInitStep::ModeThenHome:
        m_wrapper->ApplyMeasurementMode();
        if (homeAtStartup)
            m_wrapper->Home(0.0);
        return true;
    case PostInitStep::ModeThenBeamState:
        m_wrapper->ApplyMeasurementMode();
        m_wrapper->UpdateBeamState();
        return true;
    case PostInitStep::HomeUnless6DIfAsked: {
        if (!homeAtStartup)
            return false;
        Reflector active;
        if (m_wrapper->GetActiveReflector(active) && !active.is6D)
            Home(0.0);
        return true;
    }
    case PostInitStep::BeamState:
        m_wrapper->UpdateBeamState();
        return true;
    case PostInitStep::Nothing:
        // The simulators and the LMF, ATS-L and total-station trackers
        // need nothing more.
        break;
    }
    return true;
}
