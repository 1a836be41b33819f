// Driver defaults: drives, homes, face changes and jogs.
#include "kestrane/core/trackerlowlevel.h"

// Answers motion requests for a driver that has no drive commands of its own: they report false
// and move nothing. The exceptions are fixed answers, such as two faces, and a coordinate
// conversion that is pure arithmetic and needs no instrument.
bool TrackerLowLevel::Home(const Reflector&, double) {
    return false;
}

bool TrackerLowLevel::HasHome(double) {
    return false;
}

bool TrackerLowLevel::PointAt(const Vector&, bool) {
    return false;
}

// The second vector is not written, so it holds no position after false.
bool TrackerLowLevel::PointAtAndGetPos(const Vector&, Vector&) {
    return false;
}

bool TrackerLowLevel::Jog(const Vector&, bool, bool, bool, bool) {
    return false;
}

bool TrackerLowLevel::Spare02() {
    return false;
}

bool TrackerLowLevel::Spare03() {
    return false;
}

int TrackerLowLevel::GetNumFaces() {
    return 2;
}

bool TrackerLowLevel::VelocityDrive(int&, int&, bool) {
    return false;
}

bool TrackerLowLevel::ADMGoToSearchLock(const Vector&, double, int, bool) {
    return false;
}

bool TrackerLowLevel::ADMSearchLock(double, double, int) {
    return false;
}

bool TrackerLowLevel::IFMGoToLock(const Vector&) {
    return false;
}

bool TrackerLowLevel::IFMGoToWaitLock(const Vector&) {
    return false;
}

bool TrackerLowLevel::IFMSetDistance(double) {
    return false;
}

// True lets a back face shot go ahead without asking anyone.
bool TrackerLowLevel::ConfirmBackFaceShot() {
    return true;
}

bool TrackerLowLevel::EnsureInFrontFace() {
    return false;
}

bool TrackerLowLevel::ChangeFace() {
    return false;
}

bool TrackerLowLevel::PowerSearch(bool, int) {
    return false;
}

bool TrackerLowLevel::SendRobotGo(double) {
    return false;
}

bool TrackerLowLevel::WaitForRobotPosReached(double) {
    return false;
}

bool TrackerLowLevel::IsRobotProgActive() {
    return false;
}

// Works on the coordinates alone, without asking the instrument for its position or face. The
// result replaces whatever rtp held, and true is returned for any input.
bool TrackerLowLevel::ConvertXYZToTrackerAngles(const Vector& xyz, Vector& rtp) {
    rtp = xyz.XYZtoRTP();
    return true;
}

bool TrackerLowLevel::NeedADMReset() {
    return false;
}
