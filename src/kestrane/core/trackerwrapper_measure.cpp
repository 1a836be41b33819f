// The wrapper's measurements and their settings, passed to its driver if any.
#include "kestrane/core/trackerwrapper.h"

#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"

#include <limits>

// Hands measurement, trigger and search settings to m_driver, by a driver method, through its
// settings record or through its own fields. With no driver the getters answer with a neutral
// value and the setters drop theirs: nothing is kept in the wrapper for a driver that comes later.
// A false result can therefore mean either that there is no driver or that the driver said no. The
// wrapper holds no state of its own here beyond the tracker type, which decides how a short seed
// distance is stored.
bool TrackerWrapper::ApplyMeasurementMode() {
    return m_driver && m_driver->ApplyMeasurementMode();
}

bool TrackerWrapper::CanDoRuvavGoAndMeasure() {
    return m_driver && m_driver->CanDoRuvavGoAndMeasure();
}

// The period is filled in by the driver alone. Without one the caller's variable keeps its old
// value, so use it only after a true result.
bool TrackerWrapper::GetCloudDataSendingPeriod(double& period) {
    return m_driver && m_driver->GetCloudDataSendingPeriod(period);
}

bool TrackerWrapper::GetStationaryMeasMode(double& seconds, bool& flag) {
    return m_driver && m_driver->GetStationaryMeasMode(seconds, flag);
}

// Both outputs stay as the caller left them when there is no driver.
bool TrackerWrapper::GetWRTLStatusAndChannel(bool& status, int& channel) {
    return m_driver && m_driver->GetWRTLStatusAndChannel(status, channel);
}

bool TrackerWrapper::IsExternalTriggerSet() {
    return m_driver && m_driver->IsExternalTriggerSet();
}

bool TrackerWrapper::MeasureAllYouCanSee() {
    return m_driver && m_driver->MeasureAllYouCanSee();
}

bool TrackerWrapper::MeasureCameraScan() {
    return m_driver && m_driver->MeasureCameraScan();
}

bool TrackerWrapper::PerformIVisionMultiSMRMeasurement() {
    return m_driver && m_driver->PerformIVisionMultiSMRMeasurement();
}

bool TrackerWrapper::SetAnglesOnly(bool on) {
    return m_driver && m_driver->SetAnglesOnly(on);
}

bool TrackerWrapper::SetDistanceMode_Faro(int mode) {
    return m_driver && m_driver->SetDistanceMode_Faro(mode);
}

bool TrackerWrapper::SetExternalTrigger() {
    return m_driver && m_driver->SetExternalTrigger();
}

bool TrackerWrapper::SetExternalTriggerForTMACTouchProbe(bool on) {
    return m_driver && m_driver->SetExternalTriggerForTMACTouchProbe(on);
}

bool TrackerWrapper::SetHardwareAcquisitionMode(int mode) {
    return m_driver && m_driver->SetHardwareAcquisitionMode(mode);
}

bool TrackerWrapper::SetInstForSVIMeas() {
    return m_driver && m_driver->SetInstForSVIMeas();
}

bool TrackerWrapper::SetInternalTrigger() {
    return m_driver && m_driver->SetInternalTrigger();
}

bool TrackerWrapper::SetMeasureWithNoTip(bool on) {
    return m_driver && m_driver->SetMeasureWithNoTip(on);
}

bool TrackerWrapper::SetStationaryMeasMode(const double& seconds, const bool& flag) {
    return m_driver && m_driver->SetStationaryMeasMode(seconds, flag);
}

bool TrackerWrapper::SetWRTLChannel(int channel) {
    return m_driver && m_driver->SetWRTLChannel(channel);
}

bool TrackerWrapper::ToggleSendReflectorPositions(bool on) {
    return m_driver && m_driver->ToggleSendReflectorPositions(on);
}

bool TrackerWrapper::TriggerIProbeMeas() {
    return m_driver && m_driver->TriggerIProbeMeas();
}

// These five values are the driver's scan parameters, passed on in the same order.
bool TrackerWrapper::GetSVISettings(double& first, double& second, double& third, bool& flag,
                                    double& fifth) {
    return m_driver && m_driver->GetScanParameters(first, second, third, flag, fifth);
}

double TrackerWrapper::GetADMSearchRadius() const {
    return m_driver ? m_driver->settings.admSearchRadius : 0.0;
}

void TrackerWrapper::SetADMSearchRadius(const double& radius) {
    if (m_driver)
        m_driver->settings.admSearchRadius = radius;
}

double TrackerWrapper::GetADMSeedDistance() const {
    return m_driver ? m_driver->settings.admSearchSeedDistance : 0.0;
}

// The value read back can differ from the one set. On a type with raisesShortADMSeed, 0.1 is
// stored as 0.5, while 0.166 and 3.0 are stored as given; other types store 0.1 unchanged.
void TrackerWrapper::SetADMSeedDistance(const double& distance) {
    if (!m_driver)
        return;
    // Such a tracker cannot search from closer than this.
    m_driver->settings.admSearchSeedDistance =
        TrackerTraits(m_trackerType).raisesShortADMSeed && distance < 0.166 ? 0.5 : distance;
}

// The setting is a whole number and is widened to double just for the caller.
double TrackerWrapper::GetADMTimeout() const {
    return m_driver ? double(m_driver->settings.admSearchTimeOut) : 0.0;
}

// The cast cuts off the fraction: 2.9 is stored as 2 and 0.9 as 0. The value must fit a 32-bit
// integer.
void TrackerWrapper::SetADMTimeout(const double& seconds) {
    if (m_driver)
        m_driver->settings.admSearchTimeOut = static_cast<std::int32_t>(seconds);
}

bool TrackerWrapper::GetADMWaitForTarget() const {
    return m_driver && m_driver->settings.waitForTarget;
}

void TrackerWrapper::SetADMWaitForTarget(bool on) {
    if (m_driver)
        m_driver->settings.waitForTarget = on;
}

bool TrackerWrapper::GetAutoStartWatchUpdate() const {
    return m_driver && m_driver->settings.autoStartWatchUpdate;
}

void TrackerWrapper::SetAutoStartWatchUpdate(bool on) {
    if (m_driver)
        m_driver->settings.autoStartWatchUpdate = on;
}

// StartTracker and the measurements read this same setting to decide whether position updates
// start again.
bool TrackerWrapper::GetUpdateVXWhenNotMeasuring() const {
    return m_driver && m_driver->settings.updateHostWhenNotMeasuring;
}

// Zero is also the answer without a driver, so it does not prove that a mode was chosen.
int TrackerWrapper::GetDistanceMode_Faro() const {
    return m_driver ? m_driver->DistanceMode_Faro : 0;
}

// NaN marks the missing driver, since 0.0 could pass for a perfect result. It compares unequal
// even to itself, so test it with std::isnan.
double TrackerWrapper::GetControllerSamplingRMSErr() const {
    return m_driver ? m_driver->ControllerSamplingRMSErr : std::numeric_limits<double>::quiet_NaN();
}

QString TrackerWrapper::GetControllerSamplingInputParams() const {
    return m_driver ? m_driver->controllerSamplingInputParams : QString();
}

QString TrackerWrapper::GetControllerSamplingOutputParams() const {
    return m_driver ? m_driver->controllerSamplingOutputParams : QString();
}

void TrackerWrapper::EnableFaroCameraSearch(bool on) {
    if (m_driver)
        m_driver->FaroCameraSearch = on;
}

void TrackerWrapper::SetExternalTTLTrigger(bool on) {
    if (m_driver)
        m_driver->ExternalTTLTrigger = on;
}

void TrackerWrapper::SetIteratingDiscretePts(bool on) {
    if (m_driver)
        m_driver->IteratingDiscretePts = on;
}

// The offset is stored even when use is false; the flag is kept beside it, and both change in the
// same call.
void TrackerWrapper::SetTimeStampOffsetFromVX(double offset, bool use) {
    if (!m_driver)
        return;
    m_driver->timeStampOffsetFromHost = offset;
    m_driver->useTimeStampOffset = use;
}

bool TrackerWrapper::IsSendingUpdatesInUDPStream() const {
    return m_driver && m_driver->IsSendingUpdatesInUDPStream();
}

// This goes through a driver method and not a plain field, unlike the setters above.
void TrackerWrapper::ToggleSendUpdatesInUDPStream(bool on) {
    if (m_driver)
        m_driver->ToggleSendUpdatesInUDPStream(on);
}
