// The wrapper's drives, homes, face changes and jogs, passed to its driver if any.
#include "kestrane/core/trackerwrapper.h"

#include "kestrane/core/trackerlowlevel.h"

// Passes drives, jogs, searches and robot moves straight to m_driver and returns its answer, or
// false when there is no driver. No process object or progress dialog is involved, unlike GoTo and
// Home.
bool TrackerWrapper::EnsureInFrontFace() {
    return m_driver && m_driver->EnsureInFrontFace();
}

bool TrackerWrapper::IsRobotProgActive() {
    return m_driver && m_driver->IsRobotProgActive();
}

bool TrackerWrapper::Jog(const Vector& delta, bool relative, bool second, bool report,
                         bool fourth) {
    return m_driver && m_driver->Jog(delta, relative, second, report, fourth);
}

bool TrackerWrapper::NeedADMReset() {
    return m_driver && m_driver->NeedADMReset();
}

// The position reached is written by the driver alone; without one it stays unchanged.
bool TrackerWrapper::PointAtAndGetPos(const Vector& xyz, Vector& reached) {
    return m_driver && m_driver->PointAtAndGetPos(xyz, reached);
}

bool TrackerWrapper::PowerSearch(bool flag, int value) {
    return m_driver && m_driver->PowerSearch(flag, value);
}

bool TrackerWrapper::SendRobotGo(double value) {
    return m_driver && m_driver->SendRobotGo(value);
}

// With no driver this returns false at once, without waiting.
bool TrackerWrapper::WaitForRobotPosReached(double seconds) {
    return m_driver && m_driver->WaitForRobotPosReached(seconds);
}

// The driver's second argument is fixed to false here.
bool TrackerWrapper::PointAtNoUI(const Vector& target) {
    return m_driver && m_driver->PointAt(target, false);
}
