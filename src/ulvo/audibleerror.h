#pragma once
// An audible guide: a tone repeats faster and higher the smaller an error
// gets, so the operator can move a reflector onto a wanted point by ear.
// Tones go through the framework's Beep; their rhythm follows the injectable
// clock.
#include "framework/types.h"

#include <QObject>
#include <QTimer>

class AudibleError : public QObject {
    Q_OBJECT
public:
    // One beep of the tone and the time to the next one.
    struct Tone {
        bool audible = false;
        DWORD frequency = 0; // Hz
        DWORD duration = 0;  // ms
        int periodMs = 0;    // from one beep to the next
    };

    // Tones span from kLowFrequency at the edge of the range to kHighFrequency
    // within the tolerance, and from kSlowPeriodMs to kFastPeriodMs.
    static constexpr DWORD kLowFrequency = 400;
    static constexpr DWORD kHighFrequency = 2000;
    static constexpr int kSlowPeriodMs = 1000;
    static constexpr int kFastPeriodMs = 100;

    explicit AudibleError(QObject* parent = nullptr);

    // Starts the tone with the error set last; silent until an error is set.
    void Start();
    void Stop();
    bool IsRunning() const { return m_timer.isActive(); }

    // `range`: errors from this size on are silent; `tolerance`: errors up
    // to this size count as on target. Signs are ignored.
    void SetParams(double range, double tolerance);
    void SetError(double error);

    // The tone for an error: silent at or beyond the range and for an error
    // that is not a number; the highest and fastest within the tolerance;
    // in between, pitch and repetition follow the error linearly.
    static Tone ToneFor(double error, double range, double tolerance);
    Tone CurrentTone() const { return ToneFor(m_error, m_range, m_tolerance); }

private:
    void Tick();
    // Beeps once the clock has reached the next beep, else waits on.
    void OnTimer();
    void WaitForNextBeep();

    double m_range = 0.0;
    double m_tolerance = 0.0;
    double m_error;           // NaN until set: silent
    quint32 m_nextBeepAt = 0; // the clock's tick count
    QTimer m_timer;
};
