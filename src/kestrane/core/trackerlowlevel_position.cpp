// Driver defaults: position, beam, tracking, motors and laser.
#include "kestrane/core/trackerlowlevel.h"

#include "kestrane/core/trackerllcallback.h"

// Gives the base answers for position, beam, tracking, motors and laser. Most requests report
// false and leave their reference arguments alone, but the face and intensity queries first
// overwrite theirs with a recognisable empty value. Beam break behaviour has two entry points: the
// request goes up to the callback, which comes back down through the setter.
bool TrackerLowLevel::SetBeamBreakBehavior(int) {
    return false;
}

// The callback stores the behaviour, tells the host and applies it through
// SetBeamBreakBehavior.
void TrackerLowLevel::RequestBeamBreakBehavior(int behavior) {
    if (callback)
        callback->SetBeamBreakBehavior(behavior);
}

bool TrackerLowLevel::GetTMACMultiFaceNumFacesAndLockedFaceIndex(long&, long&, QString&) {
    return false;
}

bool TrackerLowLevel::IsPowerLockAvailable() {
    return false;
}

bool TrackerLowLevel::IsPowerLockOn() {
    return false;
}

bool TrackerLowLevel::TogglePowerLock(bool) {
    return false;
}

bool TrackerLowLevel::ToggleSpiralSearch(bool) {
    return false;
}

bool TrackerLowLevel::IsTrackingOn() {
    return false;
}

bool TrackerLowLevel::ToggleTracking(bool) {
    return false;
}

bool TrackerLowLevel::PollPosition(Vector&, bool) {
    return false;
}

// Passes both arguments to PollPosition, so a driver without a faster route gives the same answer
// either way.
bool TrackerLowLevel::FastPollPosition(Vector& dhv, bool force) {
    return PollPosition(dhv, force);
}

bool TrackerLowLevel::GetReflectorCenterForBeamReset(Vector&) {
    return false;
}

bool TrackerLowLevel::ToggleMotors(unsigned char) {
    return false;
}

bool TrackerLowLevel::SetMotorModeTracking() {
    return false;
}

bool TrackerLowLevel::IsLockedOnIProbe() {
    return false;
}

// Reports true although nothing is switched, unlike ToggleMotors and ToggleLaser, which report
// false.
bool TrackerLowLevel::ToggleHoldPositionNoBeamLock(unsigned char) {
    return true;
}

bool TrackerLowLevel::ToggleLaser(unsigned char) {
    return false;
}

bool TrackerLowLevel::Spare08() {
    return true;
}

// Clears the text so that a name left from an earlier query cannot be mistaken for the current
// face.
bool TrackerLowLevel::GetCurrentFace(QString& face) {
    face.clear();
    return false;
}

bool TrackerLowLevel::GetOppositeFace(QString& face) {
    face.clear();
    return false;
}

bool TrackerLowLevel::BeamIntensity(double& intensity) {
    intensity = -1.0;
    return false;
}

bool TrackerLowLevel::Spare10() {
    return false;
}
