// The facade's position, beam, tracking, motors and laser.
#include "kestrane/core/tkruserbox.h"

#include "kestrane/base/units.h"
#include "kestrane/core/facadelengths.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubmessenger.h"

using namespace facadelengths;

bool TkrUserBox::PollPosition(Vector& dhv, bool force) {
    // The wrapper fills dhv in metres. A failed poll returns before the conversion, so dhv is in
    // inches only when the result is true.
    if (!m_wrapper->PollPosition(dhv, force))
        return false;
    DistanceToInches(dhv);
    return true;
}

// Keeps the same contract as PollPosition, with the distance in inches on success, so a caller can
// switch between the two without changing its arithmetic.
bool TkrUserBox::FastPollPosition(Vector& dhv, bool force) {
    if (!m_wrapper->FastPollPosition(dhv, force))
        return false;
    DistanceToInches(dhv);
    return true;
}

Vector TkrUserBox::GetLastGoodTkrPosDHV() {
    // Works on a local copy, so the conversion leaves the wrapper's stored position in metres.
    // Converting the stored value itself would scale it again at each call.
    Vector dhv = m_wrapper->GetLastGoodTkrPosDHV();
    DistanceToInches(dhv);
    return dhv;
}

Vector TkrUserBox::GetLastGoodTkrPosXYZ() {
    return m_wrapper->GetLastGoodTkrPosXYZ();
}

void TkrUserBox::SetLastGoodTkrPos(Vector& dhv) {
    // The reverse of GetLastGoodTkrPosDHV: a position read there can be handed back here. A
    // distance of 100 in reaches the wrapper as 2.54 m, and the other two components are not
    // lengths to convert.
    m_wrapper->SetLastGoodTkrPos(DistanceToMetres(dhv));
}

bool TkrUserBox::ValidDist() {
    return m_wrapper->ValidDist();
}

bool TkrUserBox::ValidIFMDist() {
    return m_wrapper->ValidIFMDist();
}

bool TkrUserBox::IsOnRetro() {
    return m_wrapper->IsOnRetro();
}

bool TkrUserBox::IsTrackingOn() {
    return m_wrapper->IsTrackingOn();
}

// The facade keeps no copy of the tracking state. Ask IsTrackingOn for the present state rather
// than remembering the last value passed here.
bool TkrUserBox::ToggleTracking(bool on) {
    return m_wrapper->ToggleTracking(on);
}

bool TkrUserBox::SetMotorModeTracking() {
    return m_wrapper->SetMotorModeTracking();
}

bool TkrUserBox::ToggleMotors(unsigned char on) {
    return m_wrapper->ToggleMotors(on);
}

bool TkrUserBox::ToggleLaser(unsigned char on) {
    return m_wrapper->ToggleLaser(on);
}

bool TkrUserBox::TogglePowerLock(bool on) {
    return m_wrapper->TogglePowerLock(on);
}

bool TkrUserBox::IsPowerLockAvailable() {
    return m_wrapper->IsPowerLockAvailable();
}

bool TkrUserBox::IsPowerLockOn() {
    return m_wrapper->IsPowerLockOn();
}

bool TkrUserBox::ToggleSpiralSearch(bool on) {
    return m_wrapper->ToggleSpiralSearch(on);
}

bool TkrUserBox::ToggleHoldPositionNoBeamLock(unsigned char on) {
    return m_wrapper->ToggleHoldPositionNoBeamLock(on);
}

bool TkrUserBox::BeamIntensity(double& intensity) {
    return m_wrapper->BeamIntensity(intensity);
}

int TkrUserBox::GetBeamBreakBehavior() const {
    return m_wrapper->GetBeamBreakBehavior();
}

bool TkrUserBox::SetBeamBreakBehavior(int behavior) {
    return m_wrapper->SetBeamBreakBehavior(behavior);
}

bool TkrUserBox::InitFor6DBeamRecovery() {
    // Only a driver can take the recovery setting.
    m_wrapper->InitFor6DBeamRecovery();
    // The wrapper's call gives no result to pass on, so the presence of a driver stands in for
    // one. True means there was a driver to take the setting, not that the instrument confirmed
    // it.
    return m_wrapper->GetDriver() != nullptr;
}

bool TkrUserBox::GetReflectorCenterForBeamReset(Vector& centre) {
    return m_wrapper->GetReflectorCenterForBeamReset(centre);
}

bool TkrUserBox::GetCurrentFace(QString& face) {
    return m_wrapper->GetCurrentFace(face);
}

bool TkrUserBox::GetOppositeFace(QString& face) {
    return m_wrapper->GetOppositeFace(face);
}

bool TkrUserBox::GetTMACMultiFaceNumFacesAndLockedFaceIndex(long& faces, long& lockedFace,
                                                            QString& text) {
    return m_wrapper->GetTMACMultiFaceNumFacesAndLockedFaceIndex(faces, lockedFace, text);
}

bool TkrUserBox::IsLockedOnIProbe() {
    return m_wrapper->IsLockedOnIProbe();
}

// This transform and the one to world come from m_messenger, not from the wrapper that serves the
// rest of these methods, so the messenger must exist before either is called. Neither result is
// converted to inches here.
Transform TkrUserBox::GetTkrToWorking() {
    return m_messenger->GetTkrToWorking();
}

Transform TkrUserBox::GetTkrToWorld() {
    return m_messenger->GetTkrToWorld();
}
