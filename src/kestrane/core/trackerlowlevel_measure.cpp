// Driver defaults: measurements and their settings.
#include "kestrane/core/trackerlowlevel.h"

#include "kestrane/core/trackerllcallback.h"

#include <QStringList>

// Holds the base answers for measuring, triggering and measurement settings. Measurement requests
// report false and start nothing, while a few requests with nothing to undo or follow up, such as
// Stop, report true. Real work happens in two places only: one request is forwarded to the
// callback if there is one, and ResetMeasurementState clears the stop and abort flags.
void TrackerLowLevel::ToggleUpdateVXWhenNotMeasuring() {
    if (callback)
        callback->ToggleUpdateVXWhenNotMeasuring();
}

// Clears both flags together, because a leftover stop or abort request would otherwise still be
// set when the next measurement begins.
void TrackerLowLevel::ResetMeasurementState() {
    stopFlag = false;
    abortFlag = false;
}

bool TrackerLowLevel::ApplyMeasurementMode() {
    return false;
}

bool TrackerLowLevel::SetStationaryMeasMode(const double&, const bool&) {
    return false;
}

// Neither reference is written, so after false the caller still holds its own earlier values.
bool TrackerLowLevel::GetStationaryMeasMode(double&, bool&) {
    return false;
}

bool TrackerLowLevel::SetHardwareAcquisitionMode(int) {
    return false;
}

bool TrackerLowLevel::ServiceActiveProcess() {
    return false;
}

bool TrackerLowLevel::ToggleSendReflectorPositions(bool) {
    return true;
}

bool TrackerLowLevel::SetDistanceMode_Faro(int) {
    return true;
}

bool TrackerLowLevel::SetMeasureWithNoTip(bool) {
    return false;
}

bool TrackerLowLevel::SetExternalTriggerForTMACTouchProbe(bool) {
    return false;
}

bool TrackerLowLevel::SetInternalTrigger() {
    return false;
}

bool TrackerLowLevel::SetExternalTrigger() {
    return false;
}

bool TrackerLowLevel::IsExternalTriggerSet() {
    return false;
}

bool TrackerLowLevel::SetWRTLChannel(int) {
    return false;
}

// Status and channel stay as the caller set them; only the return value tells that they were not
// read.
bool TrackerLowLevel::GetWRTLStatusAndChannel(bool&, int&) {
    return false;
}

bool TrackerLowLevel::SetInstForSVIMeas() {
    return false;
}

bool TrackerLowLevel::SetAnglesOnly(bool) {
    return false;
}

bool TrackerLowLevel::MeasureDiscretePt(double, int, bool) {
    return false;
}

bool TrackerLowLevel::CanDoRuvavGoAndMeasure() {
    return false;
}

bool TrackerLowLevel::RuvavGoAndMeasure(const Vector&, double, double) {
    return false;
}

bool TrackerLowLevel::MeasureCustomTrigger(int, int, int, int, double, double, int, bool) {
    return false;
}

bool TrackerLowLevel::MeasureTouchTrigger(int) {
    return false;
}

bool TrackerLowLevel::MeasureAllYouCanSee() {
    return false;
}

bool TrackerLowLevel::MeasureCameraScan() {
    return false;
}

bool TrackerLowLevel::MustProcessWait() {
    return false;
}

// The two vectors and the flag are left untouched, so they must not be used as results after
// false.
bool TrackerLowLevel::MeasureContinuous(Vector&, Vector&, bool&) {
    return false;
}

// There is nothing running at this level, so a stop counts as successful for any argument. The
// stop flag is not set here.
bool TrackerLowLevel::Stop(int) {
    return true;
}

bool TrackerLowLevel::TriggerIProbeMeas() {
    return false;
}

bool TrackerLowLevel::AfterMeasurement() {
    return true;
}

bool TrackerLowLevel::GetCloudDataSendingPeriod(double&) {
    return false;
}

// On false the transform, the string and the list keep their earlier contents; they are not
// cleared.
bool TrackerLowLevel::MeasureLevel(Transform&, QString&, QStringList&) {
    return false;
}

bool TrackerLowLevel::PerformIVisionMultiSMRMeasurement() {
    return false;
}
