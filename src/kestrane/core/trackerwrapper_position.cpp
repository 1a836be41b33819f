// The wrapper's position, beam, tracking, motors and laser, passed to its driver if any.
#include "kestrane/core/trackerwrapper.h"

#include "kestrane/core/trackerlowlevel.h"

// Passes requests about beam, face, tracking, motors and laser to m_driver, and keeps the last
// good position in the driver's own field. Without a driver the answers are false, zero or a
// default vector, and output arguments keep the values the caller gave them. The last good
// position is stored in one form and converted on reading.
bool TrackerWrapper::BeamIntensity(double& intensity) {
    return m_driver && m_driver->BeamIntensity(intensity);
}

bool TrackerWrapper::GetCurrentFace(QString& face) {
    return m_driver && m_driver->GetCurrentFace(face);
}

bool TrackerWrapper::GetOppositeFace(QString& face) {
    return m_driver && m_driver->GetOppositeFace(face);
}

bool TrackerWrapper::GetReflectorCenterForBeamReset(Vector& centre) {
    return m_driver && m_driver->GetReflectorCenterForBeamReset(centre);
}

bool TrackerWrapper::GetTMACMultiFaceNumFacesAndLockedFaceIndex(long& faces, long& lockedFace,
                                                                QString& text) {
    return m_driver &&
           m_driver->GetTMACMultiFaceNumFacesAndLockedFaceIndex(faces, lockedFace, text);
}

bool TrackerWrapper::IsLockedOnIProbe() {
    return m_driver && m_driver->IsLockedOnIProbe();
}

bool TrackerWrapper::IsPowerLockAvailable() {
    return m_driver && m_driver->IsPowerLockAvailable();
}

bool TrackerWrapper::IsPowerLockOn() {
    return m_driver && m_driver->IsPowerLockOn();
}

bool TrackerWrapper::IsTrackingOn() {
    return m_driver && m_driver->IsTrackingOn();
}

bool TrackerWrapper::SetMotorModeTracking() {
    return m_driver && m_driver->SetMotorModeTracking();
}

bool TrackerWrapper::ToggleHoldPositionNoBeamLock(unsigned char on) {
    return m_driver && m_driver->ToggleHoldPositionNoBeamLock(on);
}

bool TrackerWrapper::ToggleLaser(unsigned char on) {
    return m_driver && m_driver->ToggleLaser(on);
}

bool TrackerWrapper::ToggleMotors(unsigned char on) {
    return m_driver && m_driver->ToggleMotors(on);
}

bool TrackerWrapper::TogglePowerLock(bool on) {
    return m_driver && m_driver->TogglePowerLock(on);
}

bool TrackerWrapper::ToggleSpiralSearch(bool on) {
    return m_driver && m_driver->ToggleSpiralSearch(on);
}

bool TrackerWrapper::ToggleTracking(bool on) {
    return m_driver && m_driver->ToggleTracking(on);
}

// Zero is returned both for a stored zero and for a missing driver.
int TrackerWrapper::GetBeamBreakBehavior() const {
    return m_driver ? m_driver->settings.beamBreakBehavior : 0;
}

void TrackerWrapper::UpdateBeamState() {
    if (m_driver)
        m_driver->UpdateBeamState();
}

Vector TrackerWrapper::GetLastGoodTkrPosDHV() const {
    return m_driver ? m_driver->lastGoodPosition : Vector();
}

// The stored vector is turned from its polar form into Cartesian axes and then from metres into
// inches: a component of 2.0 becomes about 78.74.
Vector TrackerWrapper::GetLastGoodTkrPosXYZ() const {
    return GetLastGoodTkrPosDHV().RTPtoXYZ() * 39.37007874015748;
}

// Expects the same polar form that GetLastGoodTkrPosDHV returns. Passing back the result of
// GetLastGoodTkrPosXYZ would store inches and Cartesian axes in its place.
void TrackerWrapper::SetLastGoodTkrPos(const Vector& dhv) {
    if (m_driver)
        m_driver->lastGoodPosition = dhv;
}

// Reads the flag from the driver's status record; UpdateTkrStatus is not called here first.
bool TrackerWrapper::IsOnRetro() {
    return m_driver && m_driver->GetTkrStatus().onRetro;
}
