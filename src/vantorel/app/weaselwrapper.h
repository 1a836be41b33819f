#pragma once
// The audible feedback of an auto-proximity run: a tone that tells the
// operator by ear how far the reflector is from the nearest wanted feature.
// The running flag says that a run wants the tone; it is set by Start and
// cleared only by Clear, so a run can stop the tone for a while and start
// it again without ending.
#include <memory>

class AudibleError;

class WeaselWrapper {
public:
    WeaselWrapper();
    ~WeaselWrapper();
    WeaselWrapper(const WeaselWrapper&) = delete;
    WeaselWrapper& operator=(const WeaselWrapper&) = delete;

    // Running flag on, and the tone starts.
    void Start();
    // The tone stops; the running flag stays.
    void Stop();
    // Running flag off; the tone is left as it is.
    void Clear();
    // The tone's range and tolerance.
    void SetParams(double range, double tolerance);
    // The error the tone follows.
    void SetError(double error);
    bool IsRunning() const { return m_running; }

    AudibleError& GetTone() { return *m_tone; }

private:
    std::unique_ptr<AudibleError> m_tone;
    bool m_running = false;
};
