// How the ATS-L and ATS drivers end and renew their connection, stop what
// runs, initialise the tracker, release it for the Tracker Pilot checks, and
// find trackers on the network.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/common/trackerpilot.h"
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "kestrane/drivers/lmfats/lmfatswindowsmessenger.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmflevel.h"
#include "kestrane/drivers/lmfcommon/lmfstartupbodies.h"
#include "kestrane/drivers/lmfcommon/lmfstatusbodies.h"
#include "kestrane/drivers/lmfcommon/lmftrackerpilot.h"
#include "ulvo/ulvolang.h"

using namespace lmf;

namespace {

// The end state that lets the running process go on after the stop.
constexpr int kKeepRunning = 2;

} // namespace

// Ends, renews and initialises the LMF connection, stops what runs on it, and hands discovery and
// start parameters to shared LMF functions. Operations that call the tracker mostly test the
// driver's state first, then do their work inside AtDriverBoundary or Guarded. The Tracker Pilot
// path depends on order: TerminateTracker must succeed before the checks run, and the started,
// stop and abort flags are reset before RestartTracker. The flag defined here is static, so the
// part-temperature history outlives a single driver.
bool LmfAtsDriverBase::s_bPartTemperatureSeen = false;

// No tracker object counts as already terminated and gives true. An active scanner refuses the
// call only in a family that shares the tracker with it.
bool LmfAtsDriverBase::TerminateTracker() {
    if (m_traits.sharesTrackerWithScanner && m_bScannerActive)
        return false;
    if (!m_pLmfTracker)
        return true;
    return AtDriverBoundary(QStringLiteral("TerminateTracker"), [this] {
        // Raised before Disconnect, so it already stands when anything the disconnect sets off
        // looks at it.
        m_bTerminating = true;
        const LmfPtr<LmfTracker> tracker = m_pLmfTracker;
        tracker->Disconnect();
        // The condition holds once started has dropped. With simulatorEndsAtOnce and
        // connectToTracker false it holds at the first test, whatever started says.
        return WaitForLmfDisconnect([this] {
            return !m_status.started ||
                   (m_traits.simulatorEndsAtOnce && !m_pStartParams->connectToTracker);
        });
    });
}

bool LmfAtsDriverBase::ShutDownTracker() {
    if (!IsIdleConnected())
        return false;
    return Guarded("ShutDownTracker", [this] {
        const LmfPtr<LmfTracker> tracker = m_pLmfTracker;
        return WhileShuttingDown(m_bShuttingDown, [&] {
            tracker->ShutDown();
            // True says only that the ShutDown call returned; a failing call is answered by
            // Guarded, which makes the operation false.
            return true;
        });
    });
}

bool LmfAtsDriverBase::TrackerSleep(const QDateTime& until) {
    if (!IsIdleConnected())
        return false;
    return Guarded("TrackerSleep", [&] {
        const LmfPtr<LmfTracker> tracker = m_pLmfTracker;
        return WhileShuttingDown(m_bShuttingDown, [&] {
            tracker->SleepUntil(LmfDateOf(until));
            return true;
        });
    });
}

bool LmfAtsDriverBase::Stop(int endState) {
    if (!IsIdleConnected())
        return false;
    return AtDriverBoundary(QStringLiteral("Stop"), [&] {
        // The flags go up before the LMF calls, so a call that fails below still leaves the stop
        // requested. Stop(2) sets stopFlag alone, while Stop(0) sets abortFlag as well.
        stopFlag = true;
        if (endState != kKeepRunning)
            abortFlag = true;
        if (m_bMeasuring) {
            // The point timer goes before the measurement is stopped, and the pending mark is
            // cleared only after StopMeasurement has returned.
            m_pMessenger->KillTimer(LmfAtsWindowsMessenger::kPointTimer);
            m_pLmfTracker->Measurement()->StopMeasurement();
            m_bMeasurementPending = false;
        }
        // Asked whether or not a measurement was running; a null search object is skipped and the
        // stop still succeeds.
        if (const LmfPtr<LmfTargetSearch> search = m_pLmfTracker->TargetSearch())
            search->Stop();
        return true;
    });
}

bool LmfAtsDriverBase::TrackerSpecificOpChecks_Cals() {
    if (!IsIdleConnected())
        return false;
    // Read while still connected, so a path that cannot be read leaves the connection untouched.
    if (!ReadLmfTrackerPilotPath(*this, kTrackerPilotKey, m_trackerPilotPath))
        return false;
    if (!TerminateTracker()) {
        AfxMessageBox(Tr("Could not terminate tracker in order to run Tracker Pilot checks."),
                      MB_ICONERROR);
        return false;
    }
    RunReleasedTrackerChecks();
    // Cleared before the restart, so that neither the old started state nor an earlier stop or
    // abort request carries over into it.
    m_status.started = false;
    stopFlag = false;
    abortFlag = false;
    if (!RestartTracker()) {
        AfxMessageBox(Tr("Could not re-start the tracker after running TMac Tracker Pilot."),
                      MB_ICONERROR);
        PostQuitMessage(0);
    }
    return true;
}

bool LmfAtsDriverBase::InitTracker() {
    if (m_bScannerActive)
        return false;
    return AtDriverBoundary(QStringLiteral("InitTracker"), [this] {
        return InitializeLmfTracker(*this, m_pLmfTracker, m_bInitInProgress);
    });
}

// An active scanner blocks only a partial re-initialisation here. The callback goes through
// InitTracker, which makes its own scanner test even when full is true.
bool LmfAtsDriverBase::ReInitTracker(bool full) {
    if (!full && m_bScannerActive)
        return false;
    return AtDriverBoundary(QStringLiteral("ReInitTracker"), [&] {
        return ReInitializeLmfTracker(*this, m_pLmfTracker, full, m_status.validDistance,
                                      [this] { return InitTracker(); });
    });
}

bool LmfAtsDriverBase::ReadPartTemperature(double& value) {
    if (!IsIdleConnected())
        return false;
    return ReadLmfPartTemperature(*this, m_pLmfTracker, value, s_bPartTemperatureSeen);
}

bool LmfAtsDriverBase::GetLmfLevelCompensationState() {
    // A state that could not be read counts as off, so false does not prove that the compensation
    // is switched off.
    return IsIdleConnected() && ReadLmfOtgState(*this, m_pLmfTracker).value_or(false);
}

bool LmfAtsDriverBase::CheckLmfFirmwareVersion(QString& installed, QString& expected) {
    // The leading :: selects the free function; without it the name would find this member, which
    // takes only two arguments.
    return ::CheckLmfFirmwareVersion(*this, m_pLmfTracker, installed, expected);
}

// ---- Start parameters and discovery --------------------------------------------------------

bool LmfAtsDriverBase::SetTrackerIP(const QString& address) {
    return SetLmfTrackerIP(*m_pStartParams, address);
}

bool LmfAtsDriverBase::SetStartParams(TkrStartParams&) {
    // The caller's parameter object is left unused; the edit works on m_pStartParams.
    return EditLmfStartParams(*this, *m_pStartParams, QStringLiteral("ATS"));
}

void LmfAtsDriverBase::DiscoverLmfTrackers() {
    ::DiscoverLmfTrackers(*m_pStartParams);
}

bool LmfAtsDriverBase::LookupDiscoveredTracker(const QString& text) {
    return LookupLmfTracker(*m_pStartParams, text);
}
