// The AT500's measurement modes: the profile lookup, the discrete point, the
// go-and-measure, the started modes and the measurement at every target the
// power lock sees.
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"

using namespace lmf;

// Measurement modes are started by handing the lmf functions a bundle made here: the driver, its
// tracker, a callback that reports the preconditions, and the point limit and count. ModeDriver()
// builds that bundle afresh for each use, so it carries the tracker pointer of that moment. The
// discrete point first begins the stationary profile and then measures, while the scans and
// triggers leave both steps to one lmf call. Go-and-measure and the measurement of all visible
// targets do without the bundle and test the tracker themselves.
LmfModeDriver RuvavLMFAT500LowLevel::ModeDriver() {
    return {*this, m_pTracker, [this] { ReportLmfMeasurementPreconditions(); }, m_nMeasPointLimit,
            m_nMeasPointCount};
}

bool RuvavLMFAT500LowLevel::FindLmfMeasurementProfile(const QString& name) {
    // The leading :: is needed. Inside the class the bare name finds this one-argument member
    // first and the three-argument free function would not be considered.
    return ::FindLmfMeasurementProfile(*this, m_pTracker, name);
}

bool RuvavLMFAT500LowLevel::SetHardwareAcquisitionMode(int mode) {
    const QString profile = LmfProfileForAcquisitionMode(mode);
    // An empty profile name marks a mode with no profile. It is refused here, before the tracker
    // is asked for anything.
    if (profile.isEmpty())
        return false;
    return AtDriverBoundary(QStringLiteral("SetHardwareAcquisitionMode"),
                            [&] { return FindLmfMeasurementProfile(profile); });
}

bool RuvavLMFAT500LowLevel::CanDoRuvavGoAndMeasure() {
    // The answer comes from the held target, without a request to the tracker.
    // OnTargetSelectedChanged fills that pointer when a reflector or a probe is selected.
    return bool(m_pActiveTarget);
}

bool RuvavLMFAT500LowLevel::MeasureDiscretePt(double sampleRateHz, int samplesPerPoint, bool) {
    return AtDriverBoundary(QStringLiteral("MeasureDiscretePt"), [&] {
        // The flag is cleared before the mode begins, so a stop left over from an earlier
        // operation is not still standing when this point starts.
        stopFlag = false;
        // The order is fixed by the &&: if the stationary profile cannot be begun, no point is
        // measured and the result is false.
        return BeginLmfMode(ModeDriver(), LmfProfileName::kStationary) &&
               MeasureLmfDiscretePoint(ModeDriver(), sampleRateHz, samplesPerPoint, m_bMeasuring,
                                       m_bMeasurementFailed, m_Status.validDistance);
    });
}

bool RuvavLMFAT500LowLevel::RuvavGoAndMeasure(const Vector& target, double measureSeconds, double) {
    return AtDriverBoundary(QStringLiteral("RuvavGoAndMeasure"), [&] {
        return m_pTracker &&
               LmfGoAndMeasure(
                   *this, m_pTracker, m_pActiveTarget, target, measureSeconds,
                   [this](const QString& name) { return FindLmfMeasurementProfile(name); },
                   [this](const LmfPtr<LmfMeasurementResult>& result) {
                       // The result is fed to the driver's own arrival handler instead of being
                       // returned to the caller. The first argument is null, so the handler must
                       // not depend on it for this path.
                       OnMeasurementArrived(nullptr, result);
                   });
    });
}

bool RuvavLMFAT500LowLevel::MeasureSpatialScan(double incrementMetres, double, int, int pointLimit,
                                               bool) {
    return AtDriverBoundary(QStringLiteral("MeasureSpatialScan"), [&] {
        return MeasureLmfSpatialScan(ModeDriver(), incrementMetres, pointLimit);
    });
}

bool RuvavLMFAT500LowLevel::MeasureTemporalScan(double sampleRateHz, int, int pointLimit, bool) {
    return AtDriverBoundary(QStringLiteral("MeasureTemporalScan"), [&] {
        return MeasureLmfTemporalScan(ModeDriver(), sampleRateHz, pointLimit);
    });
}

bool RuvavLMFAT500LowLevel::MeasureCustomTrigger(int clockSource, int activeLevel,
                                                 int startStopSource, int clockTransmission,
                                                 double minimalDelayMs, double internalFrequency,
                                                 int packetRate, bool noBuffering) {
    // The values are matched by position, so their order must follow the settings type. The first
    // four are all int, and swapping two of them would still compile.
    const LmfCustomTriggerSettings settings{clockSource,       activeLevel,    startStopSource,
                                            clockTransmission, minimalDelayMs, internalFrequency,
                                            packetRate,        noBuffering};
    return AtDriverBoundary(QStringLiteral("MeasureCustomTrigger"), [&] {
        return MeasureLmfCustomTrigger(ModeDriver(), settings, m_bTriggeredNoBuffering);
    });
}

bool RuvavLMFAT500LowLevel::MeasureTouchTrigger(int pointLimit) {
    return AtDriverBoundary(QStringLiteral("MeasureTouchTrigger"),
                            [&] { return MeasureLmfTouchTrigger(ModeDriver(), pointLimit); });
}

bool RuvavLMFAT500LowLevel::SetExternalTriggerForTMACTouchProbe(bool) {
    // The parameter is unnamed, so true and false lead to the same call.
    return SetLmfExternalTriggerForTouchProbe(*this);
}

bool RuvavLMFAT500LowLevel::MeasureAllYouCanSee() {
    return AtDriverBoundary(QStringLiteral("MeasureAllYouCanSee"), [this] {
        return m_pTracker && MeasureLmfAllYouCanSee(*this, m_pTracker, false);
    });
}
