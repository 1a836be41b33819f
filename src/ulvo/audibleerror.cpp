#include "ulvo/audibleerror.h"

#include "framework/clock.h"
#include "framework/ui/messagebox.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// While silent the error is looked at this often, so a tone starts soon
// after the reflector comes into range.
constexpr int kSilentPollMs = 100;

} // namespace

AudibleError::AudibleError(QObject* parent)
    : QObject(parent), m_error(std::numeric_limits<double>::quiet_NaN()) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AudibleError::OnTimer);
}

void AudibleError::Start() {
    if (!m_timer.isActive())
        Tick();
}

void AudibleError::Stop() {
    m_timer.stop();
}

void AudibleError::SetParams(double range, double tolerance) {
    m_range = std::fabs(range);
    m_tolerance = std::fabs(tolerance);
}

void AudibleError::SetError(double error) {
    m_error = error;
}

AudibleError::Tone AudibleError::ToneFor(double error, double range, double tolerance) {
    Tone tone;
    const double e = std::fabs(error);
    const double r = std::fabs(range);
    const double t = std::fabs(tolerance);
    if (std::isnan(e) || std::isnan(r) || std::isnan(t))
        return tone;
    double f = 0.0; // 0 on target, 1 at the edge of the range
    if (e > t) {
        if (e >= r)
            return tone;
        f = (e - t) / (r - t);
    }
    tone.audible = true;
    tone.frequency = static_cast<DWORD>(
        std::lround(kHighFrequency - f * double(kHighFrequency - kLowFrequency)));
    tone.periodMs =
        static_cast<int>(std::lround(kFastPeriodMs + f * (kSlowPeriodMs - kFastPeriodMs)));
    // Half the period leaves a gap the ear can count, but never a click.
    tone.duration = static_cast<DWORD>(std::clamp(tone.periodMs / 2, 50, 150));
    return tone;
}

void AudibleError::Tick() {
    const Tone tone = CurrentTone();
    if (tone.audible)
        Beep(tone.frequency, tone.duration);
    m_nextBeepAt = Clock::GetTickCount() + quint32(tone.audible ? tone.periodMs : kSilentPollMs);
    WaitForNextBeep();
}

void AudibleError::OnTimer() {
    if (qint32(m_nextBeepAt - Clock::GetTickCount()) > 0)
        WaitForNextBeep();
    else
        Tick();
}

void AudibleError::WaitForNextBeep() {
    // An injected clock moves on only while events are handled, so it is
    // looked at on every pass of the event loop.
    const qint32 left = qint32(m_nextBeepAt - Clock::GetTickCount());
    m_timer.start(Clock::TicksInjected() ? 0 : std::max(left, 0));
}
