// The AT500's measurement modes: the profile lookup, the discrete point, the
// go-and-measure, the started modes and the measurement at every target the
// power lock sees.
#include "framework/waits.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"

#include <algorithm>

using namespace lmf;

namespace {

constexpr double kSleepSeconds = 0.1;
constexpr double kMinimalMeasureSeconds = 0.5;
constexpr double kNoStationaryProfilePause = 2.0;
// Distance (metres) of the point each target direction is driven to.
constexpr double kProbeDistance = 3.0;

} // namespace

LmfModeDriver RuvavLMFAT500LowLevel::ModeDriver() {
    return {*this, m_pTracker, [this] { ReportLmfMeasurementPreconditions(); }, m_nMeasPointLimit,
            m_nMeasPointCount};
}

bool RuvavLMFAT500LowLevel::FindLmfMeasurementProfile(const QString& name) {
    return ::FindLmfMeasurementProfile(*this, m_pTracker, name);
}

bool RuvavLMFAT500LowLevel::SetHardwareAcquisitionMode(int mode) {
    const QString profile = LmfProfileForAcquisitionMode(mode);
    if (profile.isEmpty())
        return false;
    return AtDriverBoundary(QStringLiteral("SetHardwareAcquisitionMode"),
                            [&] { return FindLmfMeasurementProfile(profile); });
}

bool RuvavLMFAT500LowLevel::CanDoRuvavGoAndMeasure() {
    return bool(m_pActiveTarget);
}

bool RuvavLMFAT500LowLevel::MeasureDiscretePt(double sampleRateHz, int samplesPerPoint, bool) {
    return AtDriverBoundary(QStringLiteral("MeasureDiscretePt"), [&] {
        stopFlag = false;
        if (!BeginLmfMode(ModeDriver(), LmfProfileName::kStationary))
            return false;
        const double seconds = std::max(kMinimalMeasureSeconds, samplesPerPoint / sampleRateHz);
        const LmfPtr<LmfStationaryProfile> profile =
            m_pTracker->Measurement()->Profiles()->Selected().Query<LmfStationaryProfile>();
        profile->Accuracy()->SetValue(LmfStationaryAccuracy(seconds * 1000.0));
        m_nMeasPointLimit = 1;
        m_nMeasPointCount = 0;
        dataReady.Clear();
        Delay(kSleepSeconds, 0);
        if (!RunLmfMeasurementStart(*this, m_pTracker))
            return false;
        m_bMeasuring = true;
        // The stop flag ends the wait too: a Stop before the measurement's
        // first status leaves m_bMeasuring set.
        while (m_nMeasPointCount < m_nMeasPointLimit && m_bMeasuring && !stopFlag) {
            Delay(kSleepSeconds, 0);
            ProcessWaitingMessages();
            if (!m_Status.validDistance)
                return false;
        }
        return !stopFlag;
    });
}

bool RuvavLMFAT500LowLevel::RuvavGoAndMeasure(const Vector& target, double measureSeconds, double) {
    return AtDriverBoundary(QStringLiteral("RuvavGoAndMeasure"), [&] {
        if (!m_pTracker)
            return false;
        if (!FindLmfMeasurementProfile(LmfProfileName::kStationary)) {
            Delay(kNoStationaryProfilePause, 1);
            return false;
        }
        const LmfPtr<LmfStationaryProfile> profile =
            m_pTracker->Measurement()->Profiles()->Selected().Query<LmfStationaryProfile>();
        profile->Accuracy()->SetValue(LmfStationaryAccuracy(measureSeconds * 1000.0));
        Vector rtp;
        if (!ConvertXYZToTrackerAngles(target, rtp))
            return false;
        LmfGuard guard;
        guard.comError = LmfGuard::OnComError::Report;
        guard.other = LmfGuard::OnOther::Silent;
        bool measured = false;
        const LmfGuardOutcome outcome = RunGuarded(*this, m_pTracker, guard, [&] {
            LmfPtr<LmfMeasurementResult> result;
            try {
                result = m_pTracker->Measurement()->GoAndMeasureStationary(rtp.y, rtp.z, rtp.x,
                                                                           m_pActiveTarget);
            } catch (const LmfPtr<ILmfExceptionCOM>&) {
                // The tracker's own refusal goes unreported, as any failure
                // but a COM error does here.
                return;
            }
            OnMeasurementArrived(nullptr, result);
            measured = true;
        });
        return outcome == LmfGuardOutcome::Done && measured;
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
    return SetLmfExternalTriggerForTouchProbe(*this);
}

bool RuvavLMFAT500LowLevel::MeasureAllYouCanSee() {
    return AtDriverBoundary(QStringLiteral("MeasureAllYouCanSee"), [this] {
        if (!m_pTracker)
            return false;
        Vector current;
        PollPosition(current, true);
        const double horizontal = 360.0 - current.y;
        const double vertical = current.z;
        const LmfPtr<LmfDirections> directions = m_pTracker->PowerLock()->GetTargetDirections();
        bool result = false;
        for (qint32 i = 0; i < directions->Count(); ++i) {
            const LmfPtr<LmfTargetDirection> direction = directions->Item(i);
            const double dh = direction->HorizontalAngle()->Value();
            const double dv = direction->VerticalAngle()->Value();
            const Vector probe =
                Vector(kProbeDistance, -(dh + horizontal), dv + vertical).RTPtoXYZ();
            if (ADMGoToSearchLock(probe, settings.admSearchRadius, settings.admSearchTimeOut,
                                  false))
                result = GetPtUsingVXIPParamsAndSendToVX();
        }
        return result;
    });
}
