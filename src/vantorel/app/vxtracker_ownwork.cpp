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

#include <QTimer>

namespace {

// How often a request waiting apart looks again, milliseconds of real time;
// an injected clock moves on with the loop's passes, and it looks at each.
constexpr int kOwnWorkLookMs = 1;

// Waits while `busy` holds, at most `seconds` of the clock. On its fiber the
// request suspends meanwhile, so that the work beneath it (a poll's wait, a
// recovery's progress window) can go on to its end; elsewhere the wait runs
// in place. True once `busy` no longer holds.
bool WaitApartWhileBusy(double seconds, const std::function<bool()>& busy) {
    if (!Fiber::CanSuspend())
        return WaitUntil(
            seconds, [&busy] { return !busy(); }, nullptr);
    Fiber* self = Fiber::Current();
    QTimer look;
    look.setInterval(Clock::TicksInjected() ? 0 : kOwnWorkLookMs);
    QObject::connect(&look, &QTimer::timeout, [self] { self->ResumeLater(); });
    look.start();
    const quint32 start = Clock::GetTickCount();
    const auto limit = quint32(seconds * 1000.0);
    bool ended = false;
    while (busy()) {
        if (ended || Clock::GetTickCount() - start >= limit)
            return false;
        Fiber::Suspend([&ended] { ended = true; });
    }
    return true;
}

} // namespace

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

void VXTracker::LetOwnWorkEnd() {
    if (!IsBusyWithOwnWorkOnly())
        return;
    if (!WaitApartWhileBusy(kOwnWorkSeconds, [this] { return IsBusyWithOwnWorkOnly(); }))
        AppLog::Warning(QStringLiteral("The tracker's own work did not end within %1 s; the "
                                       "host's request finds it busy.")
                            .arg(kOwnWorkSeconds));
}
