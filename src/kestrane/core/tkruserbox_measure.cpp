// The facade's measurements and their settings.
#include "kestrane/core/tkruserbox.h"

#include "framework/log.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/base/units.h"
#include "kestrane/core/facadelengths.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubmessenger.h"
#include "ulvo/weatherman.h"

#include <cmath>
#include <optional>

using namespace facadelengths;

namespace {

// A point measurement writes the front face's distance-and-angles only when
// it succeeds, the back face's only with Front/Back as well; what it did not
// write is still the caller's own value and is left as it is.
void WrittenDistancesToInches(bool ok, bool frontBack, Vector& dhv, Vector& backDhv) {
    if (!ok)
        return;
    // The conversion works in place, so running it twice on one vector would scale the distance
    // twice. Both callers below guard against that with their taken flag.
    DistanceToInches(dhv);
    if (frontBack)
        DistanceToInches(backDhv);
}

} // namespace

bool TkrUserBox::DoMeasurement(MAcquisition* acquisition, UBProcessor* processor,
                               TkrProcessEndState& endState, int iteration,
                               const ProcessEndedBeneathWindow& endedBeneathWindow) {
    // The callback goes to the wrapper as it came, with no adapter around it: unlike the point
    // measurements below, nothing here has to be converted or judged before the caller hears of
    // the end.
    return m_wrapper->DoMeasurement(acquisition, processor, endState, iteration,
                                    endedBeneathWindow);
}

bool TkrUserBox::DoMeasurementNoUI(MAcquisition* acquisition) {
    return m_wrapper->DoMeasurementNoUI(acquisition);
}

// The wrapper writes its results straight into the caller's variables, and take then turns them
// into what the facade promises: distances in inches, and failure for a point without an RMS
// error. It can be reached from the wrapper's end-of-process callback and again from the return;
// the shared taken value makes both report the same verdict.
bool TkrUserBox::MeasureDiscretePt(TkrProcessEndState& endState, Vector& xyz, Vector& dhv,
                                   double& value, int& count, Vector& backXyz, Vector& backDhv,
                                   double& backValue, int& backCount, WeatherMan& weather,
                                   int samples, double rate, bool onController, bool frontBack,
                                   int sendAs, double ppm, bool outlierRejection,
                                   double outlierSigma, bool confirmOutOfTolerance,
                                   bool confirmBelowMinimum, double quietModeMinVal,
                                   bool returnFace,
                                   const ProcessEndedBeneathWindow& endedBeneathWindow) {
    // Cleared up front so that text from an earlier point cannot be read as the reason for this
    // one. Within this method it is filled again only for a missing RMS error, so a failure
    // reported by the wrapper itself adds no text here.
    m_pointRefusal.clear();
    // The results are taken once, at the process's end or at the return,
    // whichever comes first.
    std::optional<bool> taken;
    const auto take = [&](bool ok) {
        // A later call ignores its own argument. If the callback came with true but value was NaN,
        // taken holds false; when the wrapper then returns true, take(true) still answers false.
        if (taken)
            return *taken;
        // This runs before the RMS test, while ok is still the wrapper's verdict, so a point
        // refused below has its distances in inches too. The test reads backValue only with
        // frontBack, because otherwise it is the caller's own value and may hold anything, NaN
        // included.
        WrittenDistancesToInches(ok, frontBack, dhv, backDhv);
        // A point whose RMS cannot be formed (the sigma filter left one
        // sample) is not available, as GetControllerSamplingRMSErr answers.
        if (ok && (std::isnan(value) || (frontBack && std::isnan(backValue)))) {
            // The wrapper regarded this point as a success, so the end code has to be overwritten
            // to agree with the false that is returned. It happens before the caller's callback
            // runs, which therefore sees the failed code.
            endState.ProcessEndCode = TkrProcessEndState::EndStateFailed;
            // The sigma filter is named only when the sampling was not done on the controller.
            // With outlierSigma 2.5 the text reads "the 2.5 sigma filter left a single sample".
            m_pointRefusal =
                onController
                    ? QStringLiteral("Point refused: the controller gave no RMS error.")
                    : QString::asprintf("Point refused: RMS error not available, the %g sigma "
                                        "filter left a single sample.",
                                        outlierSigma);
            AppLog::Warning(m_pointRefusal);
            ok = false;
        }
        taken = ok;
        return ok;
    };
    // The lambda passed at the end captures this call's locals by reference, taken and take among
    // them, so it is valid only until this method returns and must not be kept for later use.
    const bool ok = m_wrapper->MeasureDiscretePt(
        endState, xyz, dhv, value, count, backXyz, backDhv, backValue, backCount, weather, samples,
        rate, onController, frontBack, sendAs, ppm, outlierRejection, outlierSigma,
        confirmOutOfTolerance, confirmBelowMinimum, quietModeMinVal, returnFace,
        [&](bool done, const TkrProcessEndState&) {
            // take has to come before the caller's callback, so that the callback finds inches and
            // the final verdict rather than the wrapper's raw result. It is given the caller's
            // endState, which take may just have changed; the state handed in by the wrapper is
            // not used.
            const bool measured = take(done);
            if (endedBeneathWindow)
                endedBeneathWindow(measured, endState);
        });
    // If the callback already ran, this only repeats the stored verdict. If it did not, the
    // conversion and the RMS test happen here.
    return take(ok);
}

bool TkrUserBox::MeasureDiscretePt(TkrProcessEndState& endState, Vector& xyz, Vector& dhv,
                                   double& value, int& count, Vector& backXyz, Vector& backDhv,
                                   double& backValue, int& backCount, int samples, double rate,
                                   bool onController, bool frontBack, int sendAs, double ppm,
                                   bool outlierRejection, double outlierSigma,
                                   bool confirmOutOfTolerance, bool confirmBelowMinimum,
                                   double quietModeMinVal, bool returnFace) {
    // Lives only for this call, so whatever the measurement leaves in it is lost on return.
    // Callers who need the weather use the overload above, which also accepts a callback.
    WeatherMan weather;
    return MeasureDiscretePt(endState, xyz, dhv, value, count, backXyz, backDhv, backValue,
                             backCount, weather, samples, rate, onController, frontBack, sendAs,
                             ppm, outlierRejection, outlierSigma, confirmOutOfTolerance,
                             confirmBelowMinimum, quietModeMinVal, returnFace);
}

bool TkrUserBox::RuvavGoAndMeasure(TkrProcessEndState& endState, Vector& xyz, Vector& dhv,
                                   double& value, int& count, Vector& backXyz, Vector& backDhv,
                                   double& backValue, int& backCount, const Vector& target,
                                   double seconds, bool frontBack, int sendAs, long,
                                   const ProcessEndedBeneathWindow& endedBeneathWindow) {
    // The target is checked in the caller's units before anything is sent to the wrapper. On
    // refusal the end code is set, the result variables stay as they were and endedBeneathWindow
    // is not called.
    if (!AdmitTarget(target)) {
        endState.ProcessEndCode = TkrProcessEndState::EndStateFailed;
        return false;
    }
    // The distances are brought to inches once, at the process's end or at
    // the return, whichever comes first.
    std::optional<bool> taken;
    const auto take = [&](bool ok) {
        if (!taken) {
            // Guarded by taken because the callback and the return both come through here. A
            // distance of 2.54 m becomes 100 inches; a second pass would make it about 3937.
            WrittenDistancesToInches(ok, frontBack, dhv, backDhv);
            taken = ok;
        }
        return *taken;
    };
    // ToMetres converts a copy of the target, which is const, so the caller's own stays in inches:
    // 10 inches goes down as 0.254 m. The unnamed long parameter is not passed on.
    const bool ok = m_wrapper->RuvavGoAndMeasure(
        endState, xyz, dhv, value, count, backXyz, backDhv, backValue, backCount, ToMetres(target),
        seconds, frontBack, sendAs, [&](bool done, const TkrProcessEndState&) {
            // Same order as in MeasureDiscretePt: convert first, then notify, so the caller's
            // callback never reads distances in metres.
            const bool measured = take(done);
            if (endedBeneathWindow)
                endedBeneathWindow(measured, endState);
        });
    return take(ok);
}

bool TkrUserBox::CanDoRuvavGoAndMeasure() {
    return m_wrapper->CanDoRuvavGoAndMeasure();
}

bool TkrUserBox::MeasureLevel(Transform& frame, QString& name, QStringList& lines,
                              UBProcessor* processor) {
    return m_wrapper->MeasureLevel(frame, name, lines, processor);
}

bool TkrUserBox::MeasureAllYouCanSee() {
    return m_wrapper->MeasureAllYouCanSee();
}

bool TkrUserBox::MeasureCameraScan() {
    const bool ok = m_wrapper->MeasureCameraScan();
    // Sent whether or not the scan succeeded, and only after the wrapper has returned; the result
    // is held in ok so that this step cannot be skipped on failure.
    m_messenger->SetVXIRCMeasureStoppedAndUpdateBeamState();
    return ok;
}

bool TkrUserBox::TriggerIProbeMeas() {
    return m_wrapper->TriggerIProbeMeas();
}

bool TkrUserBox::PerformIVisionMultiSMRMeasurement() {
    return m_wrapper->PerformIVisionMultiSMRMeasurement();
}

bool TkrUserBox::IsMeasuring() {
    return m_wrapper->IsMeasuring();
}

void TkrUserBox::StopVXMeasurement() {
    // Goes through the messenger, not the wrapper as most calls here do.
    m_messenger->StopVXMeasurement();
}

double TkrUserBox::GetADMSearchRadius() const {
    // The wrapper keeps the radius in metres and callers work in inches, so this and the setter
    // below must convert in opposite directions: 2 inches is stored as 0.0508 and read back as 2.
    return ToInches(m_wrapper->GetADMSearchRadius());
}

void TkrUserBox::SetADMSearchRadius(const double& radius) {
    m_wrapper->SetADMSearchRadius(ToMetres(radius));
}

double TkrUserBox::GetADMSeedDistance() const {
    return ToInches(m_wrapper->GetADMSeedDistance());
}

bool TkrUserBox::SetADMSeedDistance(const double& distance) {
    // The check applies to the value in inches, before conversion. A refused distance returns
    // false and leaves the wrapper's seed distance untouched; true means that it was admitted and
    // handed on.
    if (!AdmitDistance(distance))
        return false;
    m_wrapper->SetADMSeedDistance(ToMetres(distance));
    return true;
}

double TkrUserBox::GetADMTimeout() const {
    // A time, not a length, so it passes through without the inch conversion used for the radius
    // and the seed distance.
    return m_wrapper->GetADMTimeout();
}

void TkrUserBox::SetADMTimeout(const double& seconds) {
    m_wrapper->SetADMTimeout(seconds);
}

bool TkrUserBox::GetADMWaitForTarget() const {
    return m_wrapper->GetADMWaitForTarget();
}

void TkrUserBox::SetADMWaitForTarget(bool on) {
    m_wrapper->SetADMWaitForTarget(on);
}

bool TkrUserBox::GetStationaryMeasMode(double& seconds, bool& flag) {
    return m_wrapper->GetStationaryMeasMode(seconds, flag);
}

bool TkrUserBox::SetStationaryMeasMode(const double& seconds, const bool& flag) {
    return m_wrapper->SetStationaryMeasMode(seconds, flag);
}

bool TkrUserBox::SetHardwareAcquisitionMode(int mode) {
    return m_wrapper->SetHardwareAcquisitionMode(mode);
}

bool TkrUserBox::SetAnglesOnly(bool on) {
    return m_wrapper->SetAnglesOnly(on);
}

int TkrUserBox::GetDistanceMode_Faro() const {
    return m_wrapper->GetDistanceMode_Faro();
}

bool TkrUserBox::SetDistanceMode_Faro(int mode) {
    return m_wrapper->SetDistanceMode_Faro(mode);
}

void TkrUserBox::EnableFaroCameraSearch(bool on) {
    m_wrapper->EnableFaroCameraSearch(on);
}

bool TkrUserBox::SetExternalTrigger() {
    return m_wrapper->SetExternalTrigger();
}

bool TkrUserBox::SetInternalTrigger() {
    return m_wrapper->SetInternalTrigger();
}

void TkrUserBox::SetExternalTTLTrigger(bool on) {
    m_wrapper->SetExternalTTLTrigger(on);
}

bool TkrUserBox::SetExternalTriggerForTMACTouchProbe(bool on) {
    return m_wrapper->SetExternalTriggerForTMACTouchProbe(on);
}

bool TkrUserBox::SetMeasureWithNoTip(bool on) {
    return m_wrapper->SetMeasureWithNoTip(on);
}

void TkrUserBox::SetIteratingDiscretePts(bool on) {
    m_wrapper->SetIteratingDiscretePts(on);
}

bool TkrUserBox::GetUpdateVXWhenNotMeasuring() const {
    return m_wrapper->GetUpdateVXWhenNotMeasuring();
}

void TkrUserBox::SetUpdateVXWhenNotMeasuring(bool on) {
    m_wrapper->SetUpdateVXWhenNotMeasuring(on);
}

void TkrUserBox::SetTimeStampOffsetFromVX(double offset, bool use) {
    m_wrapper->SetTimeStampOffsetFromVX(offset, use);
}

bool TkrUserBox::GetAutoStartWatchUpdate() const {
    return m_wrapper->GetAutoStartWatchUpdate();
}

void TkrUserBox::SetAutoStartWatchUpdate(bool on) {
    m_wrapper->SetAutoStartWatchUpdate(on);
}

bool TkrUserBox::IsSendingUpdatesInUDPStream() {
    return m_wrapper->IsSendingUpdatesInUDPStream();
}

void TkrUserBox::ToggleSendUpdatesInUDPStream(bool on) {
    m_wrapper->ToggleSendUpdatesInUDPStream(on);
}

bool TkrUserBox::ToggleSendReflectorPositions(bool on) {
    return m_wrapper->ToggleSendReflectorPositions(on);
}

bool TkrUserBox::GetCloudDataSendingPeriod(double& period) {
    return m_wrapper->GetCloudDataSendingPeriod(period);
}

bool TkrUserBox::GetSVISettings(double& first, double& second, double& third, bool& flag,
                                double& fifth) {
    // The five references go straight to the wrapper and no conversion is applied here, so the
    // caller receives the values exactly as the wrapper writes them.
    return m_wrapper->GetSVISettings(first, second, third, flag, fifth);
}

bool TkrUserBox::SetInstForSVIMeas() {
    return m_wrapper->SetInstForSVIMeas();
}

bool TkrUserBox::GetWRTLStatusAndChannel(bool& status, int& channel) {
    return m_wrapper->GetWRTLStatusAndChannel(status, channel);
}

bool TkrUserBox::SetWRTLChannel(int channel) {
    return m_wrapper->SetWRTLChannel(channel);
}

QString TkrUserBox::GetControllerSamplingInputParams() {
    return m_wrapper->GetControllerSamplingInputParams();
}

QString TkrUserBox::GetControllerSamplingOutputParams() {
    return m_wrapper->GetControllerSamplingOutputParams();
}

bool TkrUserBox::GetControllerSamplingRMSErr(double& rms) const {
    const double value = m_wrapper->GetControllerSamplingRMSErr();
    // The wrapper signals a missing RMS error with NaN, which compares unequal even to itself, so
    // it has to be found with isnan. On false the caller's rms keeps its previous value; a genuine
    // 0.0 is passed on as a valid result.
    if (std::isnan(value))
        return false;
    rms = value;
    return true;
}
