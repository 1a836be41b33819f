// A host request that finds the tracker busy only with the program's own
// work, which nobody asked the host to wait for, waits for that work to end
// and then runs: the tracker service's background polls (of the position for
// the update stream, of the beam state, of the weather) and a beam
// recovery's move end by themselves, and the host has no completion of
// theirs to wait for.
#include "framework/clock.h"
#include "framework/fiber.h"
#include "framework/log.h"
#include "framework/waits.h"
#include "kestrane/core/tkruserbox.h"
#include "vantorel/app/vxtracker.h"

bool VXTracker::IsBusyWithOwnWorkOnly() {
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!box || (!box->IsBusy() && !box->IsMeasuring())) {
        m_recoveryMoveEnded.reset();
        return false;
    }
    if (box->IsBusyWithOwnWorkOnly() || m_beamRecoveryRunning)
        return true;
    // A recovery's pointing may end before the head has come to rest: the
    // driver stays busy with that move, no process held, for a while after.
    if (!m_recoveryMoveEnded || box->HoldsProcess())
        return false;
    return Clock::GetTickCount() - *m_recoveryMoveEnded < quint32(kOwnWorkSeconds * 1000.0);
}

bool VXTracker::LetOwnWorkEnd() {
    if (!IsBusyWithOwnWorkOnly())
        return true;
    // Only a request's own fiber waits: on the stack, the work waited for may
    // lie beneath the wait and could not end before it.
    if (!Fiber::WaitsApart())
        return true;
    // A host stop heard meanwhile is meant for this request too, which has
    // not started yet: it ends here instead.
    const std::uint64_t stops = m_hostStops;
    const bool ended = WaitUntil(
        kOwnWorkSeconds, [this, stops] { return m_hostStops != stops || !IsBusyWithOwnWorkOnly(); },
        nullptr);
    if (m_hostStops != stops) {
        AppLog::Info(QStringLiteral("A host request that waited for the tracker's own work was "
                                    "stopped before it started."));
        return false;
    }
    if (!ended)
        AppLog::Warning(QStringLiteral("The tracker's own work did not end within %1 s; the "
                                       "host's request finds it busy.")
                            .arg(kOwnWorkSeconds));
    return true;
}
