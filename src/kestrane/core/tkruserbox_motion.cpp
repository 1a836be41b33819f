// The facade's drives, homes, face changes and jogs.
#include "kestrane/core/tkruserbox.h"

#include "framework/log.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/base/units.h"
#include "kestrane/core/facadelengths.h"
#include "kestrane/core/trackertarget.h"
#include "kestrane/core/trackerwrapper.h"

using namespace facadelengths;

namespace {

// The drives' defaults: 1.5 in search radius, 300 in seed distance.
constexpr double kDriveSearchRadius = 0.0381;

// Already in metres (300 x 0.0254 = 7.62), like the radius above (1.5 x 0.0254 = 0.0381), so both
// go to Drive without ToMetres.
constexpr double kDriveSeedDistance = 7.62;
// Used by the drives that take no time limit from their caller.
constexpr long kDriverTimeOut = -1;

// An empty refusal text means the target is accepted. Any other text is logged as the reason, so
// callers need only pass on the false.
bool AdmittedTarget(const QString& refusal) {
    if (refusal.isEmpty())
        return true;
    AppLog::Warning(QStringLiteral("Tracker target refused: %1.").arg(refusal));
    return false;
}

// A refused target ends its drive as failed, having moved nothing.
bool RefuseDrive(TkrProcessEndState& endState) {
    // Callers may read the end state rather than the result, so it has to be set here: on this
    // path no drive runs that could fill it in.
    endState.ProcessEndCode = TkrProcessEndState::EndStateFailed;
    return false;
}

} // namespace

// Checks the target as the caller gave it, in inches. The drives below call this before they
// convert to metres, and the order matters because a converted value would be judged on the wrong
// scale.
bool TkrUserBox::AdmitTarget(const Vector& xyz) {
    return AdmittedTarget(TrackerTarget::PointRefusal(xyz));
}

bool TkrUserBox::AdmitDistance(double inches) {
    return AdmittedTarget(TrackerTarget::DistanceRefusal(inches));
}

bool TkrUserBox::Home(const Reflector& reflector, double value) {
    return m_wrapper->Home(reflector, value);
}

bool TkrUserBox::Home(double value) {
    return m_wrapper->Home(value);
}

bool TkrUserBox::ChangeFace() {
    return m_wrapper->ChangeFace();
}

bool TkrUserBox::EnsureInFrontFace() {
    return m_wrapper->EnsureInFrontFace();
}

// The common path of the drives that report an end state. It expects lengths in metres and a
// target already admitted, since it neither converts nor checks anything itself.
bool TkrUserBox::Drive(TkrProcessEndState& endState, const Vector& target, bool ifmLock,
                       bool waitForTarget, bool admSearch, bool searchHere, bool pointAtOption,
                       double searchRadius, double seedDistance, long timeOut) {
    // Searching where the beam points keeps the driver's seed distance; any
    // other drive leaves the target's length as the next seed.
    const bool admDistance = searchHere;
    // The wrapper's order differs from this method's: the seed distance comes before the search
    // radius, and searchHere follows pointAtOption. These neighbours share a type, so the compiler
    // would not notice an exchange.
    return m_wrapper->GoTo(endState, target, ifmLock, waitForTarget, admSearch, admDistance,
                           pointAtOption, searchHere, seedDistance, searchRadius,
                           static_cast<int>(timeOut));
}

bool TkrUserBox::PointAt(TkrProcessEndState& endState, const Vector& target, bool option) {
    if (!AdmitTarget(target))
        return RefuseDrive(endState);
    // Points only: no lock, no wait and no search, with the caller's option passed through. A
    // target 100 in along x goes out as 2.54 m.
    return Drive(endState, ToMetres(target), false, false, false, false, option, kDriveSearchRadius,
                 kDriveSeedDistance, kDriverTimeOut);
}

// Has no end state to fill, so a refused target shows only as false and a logged warning.
bool TkrUserBox::PointAtNoUI(const Vector& target) {
    if (!AdmitTarget(target))
        return false;
    return m_wrapper->PointAtNoUI(ToMetres(target));
}

bool TkrUserBox::PointAtAndGetPos(const Vector& target, Vector& reached) {
    if (!AdmitTarget(target))
        return false;
    // The position comes back in metres and is converted only after success. When the target is
    // refused, reached keeps the caller's value; after a failed drive it has had no conversion to
    // inches, so use it only when the result is true.
    if (!m_wrapper->PointAtAndGetPos(ToMetres(target), reached))
        return false;
    reached = reached * Units::LocalToInches;
    return true;
}

bool TkrUserBox::ADMGoToSearchLock(TkrProcessEndState& endState, const Vector& target,
                                   double radius, long timeOut, bool waitForTarget) {
    if (!AdmitTarget(target))
        return RefuseDrive(endState);
    const Vector metres = ToMetres(target);
    // The target's own length serves as the seed distance. For a target of (300, 400, 0) in,
    // metres is (7.62, 10.16, 0) and the seed is 12.7 m. Length must be taken from the converted
    // vector, because Drive wants metres.
    return Drive(endState, metres, true, waitForTarget, true, false, false, ToMetres(radius),
                 metres.Length(), timeOut);
}

bool TkrUserBox::ADMSearchLock(TkrProcessEndState& endState, double radius, double seedDistance,
                               long timeOut) {
    // There is no target to admit in a search from the present aim, so the seed distance is
    // checked in its place.
    if (!AdmitDistance(seedDistance))
        return RefuseDrive(endState);
    // The default Vector only fills the target's place. With searchHere true, Drive also sets
    // admDistance, so the caller's seed is kept: 300 in goes out as 7.62 m.
    return Drive(endState, Vector(), true, false, true, true, false, ToMetres(radius),
                 ToMetres(seedDistance), timeOut);
}

bool TkrUserBox::IFMGoToLock(TkrProcessEndState& endState, const Vector& target) {
    if (!AdmitTarget(target))
        return RefuseDrive(endState);
    return Drive(endState, ToMetres(target), true, false, false, false, false, kDriveSearchRadius,
                 kDriveSeedDistance, kDriverTimeOut);
}

// The same drive as IFMGoToLock except that waitForTarget is true. A change to one usually belongs
// in the other as well.
bool TkrUserBox::IFMGoToWaitLock(TkrProcessEndState& endState, const Vector& target) {
    if (!AdmitTarget(target))
        return RefuseDrive(endState);
    return Drive(endState, ToMetres(target), true, true, false, false, false, kDriveSearchRadius,
                 kDriveSeedDistance, kDriverTimeOut);
}

bool TkrUserBox::ADMResetHere() {
    return m_wrapper->ADMResetHere();
}

bool TkrUserBox::NeedADMReset() {
    return m_wrapper->NeedADMReset();
}

void TkrUserBox::AutoIFM() {
    m_wrapper->AutoIFM();
}

bool TkrUserBox::LookForTarget(const Vector& target) {
    if (!AdmitTarget(target))
        return false;
    return m_wrapper->LookForTarget(ToMetres(target));
}

bool TkrUserBox::PowerSearch(bool flag, int value) {
    return m_wrapper->PowerSearch(flag, value);
}

bool TkrUserBox::Jog(const Vector& delta, bool relative, bool second, bool report, bool fourth) {
    Vector metres = delta;
    // Only x is treated as a length; y and z pass through as given. A delta of (10, 0.1, 0.2)
    // becomes (0.254, 0.1, 0.2). Converting the whole vector would shrink the other two
    // components.
    metres.x = ToMetres(delta.x);
    return m_wrapper->Jog(metres, relative, second, report, fourth);
}

bool TkrUserBox::SendRobotGo(double value) {
    return m_wrapper->SendRobotGo(value);
}

bool TkrUserBox::WaitForRobotPosReached(double seconds) {
    return m_wrapper->WaitForRobotPosReached(seconds);
}

bool TkrUserBox::IsRobotProgActive() {
    return m_wrapper->IsRobotProgActive();
}
