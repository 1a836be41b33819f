/*
 * Passes each call on to the tone it owns and keeps the running flag beside it.
 */
#include "vantorel/app/weaselwrapper.h"

#include "ulvo/audibleerror.h"

WeaselWrapper::WeaselWrapper() : m_tone(std::make_unique<AudibleError>()) {}

// Defined here because destroying the tone needs AudibleError's full type, which the header only
// declares.
WeaselWrapper::~WeaselWrapper() = default;

void WeaselWrapper::Start() {
    m_running = true;
    m_tone->Start();
}

void WeaselWrapper::Stop() {
    m_tone->Stop();
}

void WeaselWrapper::Clear() {
    m_running = false;
}

void WeaselWrapper::SetParams(double range, double tolerance) {
    m_tone->SetParams(range, tolerance);
}

void WeaselWrapper::SetError(double error) {
    m_tone->SetError(error);
}
