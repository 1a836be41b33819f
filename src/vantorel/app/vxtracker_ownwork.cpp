// A host request that finds the tracker busy only with the program's own
// work, which nobody asked the host to wait for, waits for that work to end
// and then runs. Own work is marked where the program starts it and unmarked
// where it ends: the tracker service's background polls (of the position for
// the update stream, of the beam state, of the weather) between the timer's
// call and its return, and a beam recovery's move from the recovery's start
// until the driver reports that the move has ended. Work the host or the
// operator started is never own work: a request that finds it is refused as
// busy at once. A stop of the tracker service, whichever road raised it,
// ends the wait and the request with it.
#include "framework/fiber.h"
#include "framework/log.h"
#include "framework/waits.h"
#include "kestrane/core/tkruserbox.h"
#include "vantorel/app/vxtracker.h"

bool VXTracker::IsBusyWithOwnWorkOnly() {
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!box)
        return false;
    return box->IsBusyWithOwnWorkOnly() || RecoveryMoveGoesOn();
}

bool VXTracker::RecoveryMoveGoesOn() {
    if (!m_recoveryMove || m_beamRecoveryRunning)
        return m_recoveryMove;
    // The recovery has returned: its move goes on while the driver stays
    // busy with no process held, and has ended once it does not.
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!box || !box->IsBusy() || box->HoldsProcess())
        m_recoveryMove = false;
    return m_recoveryMove;
}

bool VXTracker::LetOwnWorkEnd() {
    if (!IsBusyWithOwnWorkOnly())
        return true;
    // Only a request's own fiber waits: on the stack, the work waited for may
    // lie beneath the wait and could not end before it.
    if (!Fiber::WaitsApart())
        return true;
    // A stop heard meanwhile is meant for this request too, which has not
    // started yet: it ends here instead.
    const auto stopsRaised = [] {
        TkrUserBox* box = VantorelApp::TrackerService();
        return box ? box->StopsRaised() : 0;
    };
    const std::uint64_t stops = stopsRaised();
    const bool ended = WaitUntil(
        kOwnWorkSeconds,
        [this, &stopsRaised, stops] { return stopsRaised() != stops || !IsBusyWithOwnWorkOnly(); },
        nullptr);
    if (stopsRaised() != stops) {
        AppLog::Info(QStringLiteral("A host request that waited for the tracker's own work was "
                                    "stopped before it started."));
        return false;
    }
    if (!ended) {
        // Whatever still keeps the driver busy is no longer the recovery's.
        m_recoveryMove = false;
        AppLog::Warning(QStringLiteral("The tracker's own work did not end within %1 s; the "
                                       "host's request finds it busy.")
                            .arg(kOwnWorkSeconds));
    }
    return true;
}
