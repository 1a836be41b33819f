// How the AT960/930 measures: the profile lookup, the discrete point, the
// go-and-measure, the trigger modes, the continuous scans, the measurement
// at every target the power lock sees, and the two target checks of the
// host's 6D models.
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"

using namespace lmf;

namespace {

// The firmware and assembly from which a target goes with a move.
constexpr int kTargetMovesMajor = 1;
// Together with the major number this limit applies to the firmware and to the assembly: 1.2 is
// refused and 1.3 passes.
constexpr int kTargetMovesMinor = 3;
constexpr qint32 kProbeReady = 1;

// The temporal scan's failed start: the LMF exception in full, the COM
// error through the tracker, anything else under the scan's own texts.
LmfGuard TemporalStartGuard() {
    return LmfReportingGuard(LmfGuard::OnException::Full,
                             {"Exception calling Ruvav StartMeasurement() in Temporal Scan",
                              "Ruvav StartMeasurement Failed"});
}

} // namespace

// Built afresh for each operation. The lambda in it captures this driver, so the value must not
// outlive the driver.
LmfModeDriver RuvavLMFLowLevel::ModeDriver() {
    return {*this,
            lmfTracker,
            [this] { ReportLmfMeasurementPreconditions(); },
            expectedPointCount,
            receivedPointCount,
            false,
            TemporalStartGuard()};
}

bool RuvavLMFLowLevel::FindLmfMeasurementProfile(const QString& name) {
    // The qualified name reaches the shared function, which the member of the same name would
    // otherwise hide.
    return ::FindLmfMeasurementProfile(*this, lmfTracker, name, false);
}

bool RuvavLMFLowLevel::TargetMovesSupported() {
    // All three must hold: the firmware, a target to send along and the assembly. The tracker is
    // dereferenced without a test, so callers must have made sure that it exists.
    return IsVersionAtLeast(lmfTracker->FirmwareVersion(), kTargetMovesMajor, kTargetMovesMinor) &&
           activeLmfTarget &&
           IsVersionAtLeast(lmfAssemblyVersion, kTargetMovesMajor, kTargetMovesMinor);
}

bool RuvavLMFLowLevel::HasDiscreteMeasurementOnController() {
    return true;
}

bool RuvavLMFLowLevel::CanOnlyDoDiscreteMeasurementOnController() {
    return true;
}

bool RuvavLMFLowLevel::MeasureDiscretePt(double rate, int count, bool) {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("MeasureDiscretePt", [&] {
        // A stop left over from an earlier operation would otherwise still be set when this point
        // is measured.
        stopFlag = false;
        // The stationary profile has to be in force before the point is taken. If BeginLmfMode
        // returns false, no measurement is started.
        return BeginLmfMode(ModeDriver(), LmfProfileName::kStationary) &&
               MeasureLmfDiscretePoint(ModeDriver(), rate, count, measuring, measurementFailed,
                                       m_Status.validDistance);
    });
}

bool RuvavLMFLowLevel::CanDoRuvavGoAndMeasure() {
    // The query asks only for a tracker, not for the whole guard. The test must come first because
    // TargetMovesSupported reads the firmware version through the pointer.
    if (!lmfTracker)
        return false;
    return Unguarded("CanDoRuvavGoAndMeasure", [this] { return TargetMovesSupported(); });
}

bool RuvavLMFLowLevel::RuvavGoAndMeasure(const Vector& xyz, double seconds, double) {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("RuvavGoAndMeasure", [&] {
        // The support test is repeated here, so a caller that did not ask CanDoRuvavGoAndMeasure
        // first gets false and the tracker does not move.
        return TargetMovesSupported() &&
               LmfGoAndMeasure(
                   *this, lmfTracker, activeLmfTarget, xyz, seconds,
                   [this](const QString& name) { return FindLmfMeasurementProfile(name); },
                   [this](const LmfPtr<LmfMeasurementResult>& result) {
                       // The result is handed to OnMeasurementArrived, with a null first argument,
                       // instead of being returned to the caller.
                       OnMeasurementArrived(nullptr, result);
                   });
    });
}

bool RuvavLMFLowLevel::MeasureCustomTrigger(int clockSource, int activeLevel, int startStopSource,
                                            int clockTransmission, double minimalDelayMs,
                                            double internalFrequency, int packetRate,
                                            bool noBuffering) {
    if (!LmfGuardPasses())
        return false;
    // The settings are filled by position. Several neighbours are of type int, so two swapped
    // values would still compile; keep this order in step with the struct.
    const LmfCustomTriggerSettings settings{clockSource,       activeLevel,    startStopSource,
                                            clockTransmission, minimalDelayMs, internalFrequency,
                                            packetRate,        noBuffering};
    return Unguarded("MeasureCustomTrigger", [&] {
        return MeasureLmfCustomTrigger(ModeDriver(), settings, noBufferingFlag);
    });
}

bool RuvavLMFLowLevel::MeasureTouchTrigger(int pointLimit) {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("MeasureTouchTrigger",
                     [&] { return MeasureLmfTouchTrigger(ModeDriver(), pointLimit); });
}

// Only the increment and the point limit take effect. The unnamed double, int and bool are
// accepted and ignored.
bool RuvavLMFLowLevel::MeasureSpatialScan(double incrementMetres, double, int, int pointLimit,
                                          bool) {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("MeasureSpatialScan", [&] {
        return MeasureLmfSpatialScan(ModeDriver(), incrementMetres, pointLimit);
    });
}

// Only the sample rate and the point limit are used. A failed start is reported by the guard that
// ModeDriver() takes from TemporalStartGuard.
bool RuvavLMFLowLevel::MeasureTemporalScan(double sampleRateHz, int, int pointLimit, bool) {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("MeasureTemporalScan", [&] {
        return MeasureLmfTemporalScan(ModeDriver(), sampleRateHz, pointLimit);
    });
}

bool RuvavLMFLowLevel::SetExternalTriggerForTMACTouchProbe(bool) {
    // The argument is ignored, so true and false lead to the same call.
    return SetLmfExternalTriggerForTouchProbe(*this);
}

bool RuvavLMFLowLevel::MeasureAllYouCanSee() {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("MeasureAllYouCanSee",
                     [this] { return MeasureLmfAllYouCanSee(*this, lmfTracker, true); });
}

bool RuvavLMFLowLevel::IsOKToSend6DProbeModel() {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("IsOKToSend6DProbeModel", [this] {
        // The query gives null when the selected target is not a probe, and the conditions below
        // test that before using the pointer. The name test is case-sensitive, and a T-Probe with
        // a status other than 1 is refused.
        const auto probe = lmfTracker->Targets()->Selected().Query<LmfProbe>();
        return probe && probe->Name().contains(QStringLiteral("T-Probe")) &&
               probe->Status()->Value() == kProbeReady;
    });
}

bool RuvavLMFLowLevel::IsOKtoSet3dTargetActive() {
    if (!LmfGuardPasses())
        return false;
    // This is not the opposite of IsOKToSend6DProbeModel. A selected probe that is not ready, or
    // whose name lacks "T-Probe", gets false from both.
    return Unguarded("IsOKtoSet3dTargetActive",
                     [this] { return !lmfTracker->Targets()->Selected().Query<LmfProbe>(); });
}
