// The facade's operations that hand on to the wrapper, converting lengths
// between the program's inches and the wrapper's metres, and the ones that
// run the checks.
#include "kestrane/core/tkruserbox.h"

#include "framework/ui/messagebox.h"
#include "kestrane/base/remoteifmreset.h"
#include "kestrane/base/remoteifmresetset.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/base/units.h"
#include "kestrane/checks/admcheck_cal.h"
#include "kestrane/checks/ballbar.h"
#include "kestrane/checks/closure.h"
#include "kestrane/checks/dlivedata.h"
#include "kestrane/checks/drift.h"
#include "kestrane/checks/ifmcheck_cal.h"
#include "kestrane/checks/reflectorcenter.h"
#include "kestrane/checks/twoface.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubmessenger.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/ulvolang.h"
#include "ulvo/weatherman.h"

#include <cmath>

namespace {

// The drives' defaults: 1.5 in search radius, 300 in seed distance.
constexpr double kDriveSearchRadius = 0.0381;
// Both defaults are already in metres (300 * 0.0254 = 7.62), so the methods below hand them to
// Drive as they are. Putting them through ToMetres as well would shrink the seed distance to about
// 0.19.
constexpr double kDriveSeedDistance = 7.62;
// Used by the drives that give their caller no time-out parameter: PointAt, IFMGoToLock and
// IFMGoToWaitLock. It reaches the wrapper's GoTo as -1.
constexpr long kDriverTimeOut = -1;

// For single lengths such as a search radius: 1.5 in becomes 0.0381 m. Angles, times and counts
// must not go through here.
double ToMetres(double inches) {
    return inches * Units::InchesToLocal;
}

double ToInches(double metres) {
    return metres * Units::LocalToInches;
}

// Scales all three components, so it fits Cartesian points only. Given a distance-and-angles
// vector it would scale the angles too, turning an angle of 1.5 into 0.0381; DistanceToMetres is
// the one for those.
Vector ToMetres(const Vector& inches) {
    return inches * Units::InchesToLocal;
}

// Distance-and-angles: only the distance is a length.
void DistanceToInches(Vector& dhv) {
    // Changes the caller's vector in place, so it must run exactly once for each value read. A
    // second pass would multiply the distance by about 39.37 again.
    dhv.x = ToInches(dhv.x);
}

// Returns a new vector and leaves the argument alone, unlike DistanceToInches. With a distance of
// 100 in and angles 0.5 and 1.2 the result is (2.54, 0.5, 1.2).
Vector DistanceToMetres(const Vector& dhv) {
    return Vector(ToMetres(dhv.x), dhv.y, dhv.z);
}

// A point measurement writes the front face's distance-and-angles only when
// it succeeds, the back face's only with Front/Back as well; what it did not
// write is still the caller's own value and is left as it is.
void WrittenDistancesToInches(bool ok, bool frontBack, Vector& dhv, Vector& backDhv) {
    // After a failed measurement both vectors may still hold the caller's own inches. Converting
    // them would turn an untouched distance of 100 into about 3937.
    if (!ok)
        return;
    // Reached only on success, when the front face has been written in metres.
    DistanceToInches(dhv);
    if (frontBack)
        DistanceToInches(backDhv);
}

} // namespace

// ---- Set-up, start and shut-down -------------------------------------------------

bool TkrUserBox::SetStartParams() {
    // The drivers edit their own start parameters; the argument is not read.
    TkrStartParams unused;
    // Only the wrapper's result matters to the caller; the local exists to satisfy the wrapper's
    // signature and is dropped on return, along with anything written to it.
    return m_wrapper->SetStartParams(unused);
}

bool TkrUserBox::SetTrackerIP(const QString& address) {
    return m_wrapper->SetTrackerIP(address);
}

QString TkrUserBox::GetTrackerIP() {
    return m_wrapper->GetTrackerIP();
}

void TkrUserBox::SetTrackerName(const QString& name) {
    m_wrapper->SetTrackerName(name);
}

QString TkrUserBox::GetTrackerName() {
    return m_wrapper->GetTrackerName();
}

QString TkrUserBox::GetTrackerSN() {
    return m_wrapper->GetTrackerSN();
}

// Neither argument is used. The int reference is not written either, so a caller that passes a
// variable finds its old value in it afterwards.
bool TkrUserBox::SetTrackerForUseWithAutomationInterface(int&, bool) {
    return m_wrapper->SetTrackerForUseWithAutomationInterface();
}

void TkrUserBox::TellTkrToInitAtStartUp() {
    m_wrapper->TellTkrToInitAtStartUp();
}

void TkrUserBox::SetToRunWithoutInitRequirements() {
    m_wrapper->SetToRunWithoutInitRequirements();
}

void TkrUserBox::SetHomeAtStartup(bool on) {
    m_wrapper->SetHomeAtStartup(on);
}

bool TkrUserBox::InitTracker() {
    return m_wrapper->InitTracker();
}

// The wait flag is handed on rather than acted on here; this method has no waiting loop of its
// own, so how long the call blocks is up to the wrapper.
bool TkrUserBox::ReInitTracker(bool wait) {
    return m_wrapper->ReInitTracker(wait);
}

bool TkrUserBox::IsStarted() {
    return m_wrapper->IsStarted();
}

bool TkrUserBox::IsValidPeripheralStarted() {
    return m_wrapper->IsValidPeripheralStarted();
}

bool TkrUserBox::CanShutDownTracker() {
    return m_wrapper->CanShutDownTracker();
}

bool TkrUserBox::ShutDownTracker() {
    return m_wrapper->ShutDownTracker();
}

bool TkrUserBox::TerminateTracker() {
    return m_wrapper->TerminateTracker();
}

bool TkrUserBox::TrackerSleep(QDateTime until) {
    return m_wrapper->TrackerSleep(until);
}

bool TkrUserBox::RunInSimulation() {
    return m_wrapper->RunInSimulation();
}

bool TkrUserBox::SetRunInSimulation() {
    return m_wrapper->SetRunInSimulation();
}

void TkrUserBox::SetSimulationDataArray(const VectorArray& data) {
    m_wrapper->SetSimulationDataArray(data);
}

// ---- Tracker processes -----------------------------------------------------------

bool TkrUserBox::Home(const Reflector& reflector, double value) {
    return m_wrapper->Home(reflector, value);
}

// Names no reflector, so which one applies is left to the wrapper's matching overload. In both
// overloads value is passed without a length conversion.
bool TkrUserBox::Home(double value) {
    return m_wrapper->Home(value);
}

bool TkrUserBox::ChangeFace() {
    return m_wrapper->ChangeFace();
}

bool TkrUserBox::EnsureInFrontFace() {
    return m_wrapper->EnsureInFrontFace();
}

// The outcome comes back in two places, the returned bool and endState, and both are set by the
// wrapper. Nothing is converted here, since no position passes through the arguments.
bool TkrUserBox::DoMeasurement(MAcquisition* acquisition, UBProcessor* processor,
                               TkrProcessEndState& endState, int iteration) {
    return m_wrapper->DoMeasurement(acquisition, processor, endState, iteration);
}

// Takes neither a processor nor an end state, so the returned bool is all the caller learns
// directly about how the measurement ended.
bool TkrUserBox::DoMeasurementNoUI(MAcquisition* acquisition) {
    return m_wrapper->DoMeasurementNoUI(acquisition);
}

// Measures through the wrapper and then brings the distances back to inches. Only dhv and backDhv
// are converted; xyz, backXyz and the other outputs stay as the wrapper wrote them.
bool TkrUserBox::MeasureDiscretePt(TkrProcessEndState& endState, Vector& xyz, Vector& dhv,
                                   double& value, int& count, Vector& backXyz, Vector& backDhv,
                                   double& backValue, int& backCount, WeatherMan& weather,
                                   int samples, double rate, bool onController, bool frontBack,
                                   int sendAs, double ppm, bool outlierRejection,
                                   double outlierSigma, bool confirmOutOfTolerance,
                                   bool confirmBelowMinimum, double quietModeMinVal,
                                   bool returnFace) {
    // The result is kept in a local because the conversion below depends on it: it has to come
    // after the wrapper has written its values and before the caller sees them.
    const bool ok = m_wrapper->MeasureDiscretePt(
        endState, xyz, dhv, value, count, backXyz, backDhv, backValue, backCount, weather, samples,
        rate, onController, frontBack, sendAs, ppm, outlierRejection, outlierSigma,
        confirmOutOfTolerance, confirmBelowMinimum, quietModeMinVal, returnFace);
    // With frontBack false only dhv is converted. A backDhv that the caller had set beforehand
    // then comes through with its value unchanged, in the caller's own units.
    WrittenDistancesToInches(ok, frontBack, dhv, backDhv);
    return ok;
}

// The overload for callers that do not want the weather readings. Its other arguments and its
// results are those of the full version.
bool TkrUserBox::MeasureDiscretePt(TkrProcessEndState& endState, Vector& xyz, Vector& dhv,
                                   double& value, int& count, Vector& backXyz, Vector& backDhv,
                                   double& backValue, int& backCount, int samples, double rate,
                                   bool onController, bool frontBack, int sendAs, double ppm,
                                   bool outlierRejection, double outlierSigma,
                                   bool confirmOutOfTolerance, bool confirmBelowMinimum,
                                   double quietModeMinVal, bool returnFace) {
    // The full version needs an object to receive the weather, so a local one is supplied and
    // dropped on return.
    WeatherMan weather;
    // Calls this class's own overload, not the wrapper, so the distances arrive here already in
    // inches. Converting them again after this call would scale them twice.
    return MeasureDiscretePt(endState, xyz, dhv, value, count, backXyz, backDhv, backValue,
                             backCount, weather, samples, rate, onController, frontBack, sendAs,
                             ppm, outlierRejection, outlierSigma, confirmOutOfTolerance,
                             confirmBelowMinimum, quietModeMinVal, returnFace);
}

// Drives to a target and measures there. The target comes in as a Cartesian point in inches, and
// the unnamed last argument is accepted but has no effect on the call.
bool TkrUserBox::RuvavGoAndMeasure(TkrProcessEndState& endState, Vector& xyz, Vector& dhv,
                                   double& value, int& count, Vector& backXyz, Vector& backDhv,
                                   double& backValue, int& backCount, const Vector& target,
                                   double seconds, bool frontBack, int sendAs, long) {
    // The target is converted into a temporary, so the caller's vector keeps its inches. The time
    // in seconds needs no conversion.
    const bool ok =
        m_wrapper->RuvavGoAndMeasure(endState, xyz, dhv, value, count, backXyz, backDhv, backValue,
                                     backCount, ToMetres(target), seconds, frontBack, sendAs);
    // The same rule as in MeasureDiscretePt: nothing is converted on failure, and the back face
    // only when frontBack asked for it.
    WrittenDistancesToInches(ok, frontBack, dhv, backDhv);
    return ok;
}

bool TkrUserBox::CanDoRuvavGoAndMeasure() {
    return m_wrapper->CanDoRuvavGoAndMeasure();
}

// The shared path behind PointAt, the two ADM searches and the two IFM drives. Unlike those
// methods it expects target, searchRadius and seedDistance in metres already, so a new caller has
// to convert first; inches passed here would be taken as metres, about 39 times too far.
bool TkrUserBox::Drive(TkrProcessEndState& endState, const Vector& target, bool ifmLock,
                       bool waitForTarget, bool admSearch, bool searchHere, bool pointAtOption,
                       double searchRadius, double seedDistance, long timeOut) {
    // Searching where the beam points keeps the driver's seed distance; any
    // other drive leaves the target's length as the next seed.
    const bool admDistance = searchHere;
    // GoTo takes its arguments in a different order from Drive: pointAtOption comes before
    // searchHere, and seedDistance before searchRadius. Each pair shares a type, so swapping them
    // would still compile and would silently exchange their meaning. The time-out is narrowed to
    // int, so it has to fit one; -1 passes through unchanged.
    return m_wrapper->GoTo(endState, target, ifmLock, waitForTarget, admSearch, admDistance,
                           pointAtOption, searchHere, seedDistance, searchRadius,
                           static_cast<int>(timeOut));
}

// Aims without an IFM lock, without waiting and without a search: the four flags after the target
// are all false. The caller's option lands in Drive's pointAtOption, and the drive defaults fill
// in the radius, seed distance and time-out.
bool TkrUserBox::PointAt(TkrProcessEndState& endState, const Vector& target, bool option) {
    return Drive(endState, ToMetres(target), false, false, false, false, option, kDriveSearchRadius,
                 kDriveSeedDistance, kDriverTimeOut);
}

// Goes straight to the wrapper instead of through Drive, so there is no end state to inspect and
// none of the drive defaults apply.
bool TkrUserBox::PointAtNoUI(const Vector& target) {
    return m_wrapper->PointAtNoUI(ToMetres(target));
}

// Converts in both directions: the target to metres on the way in, the reached point to inches on
// the way out.
bool TkrUserBox::PointAtAndGetPos(const Vector& target, Vector& reached) {
    // On failure the method leaves before the conversion, so reached must not be read as a
    // position in inches when the result is false.
    if (!m_wrapper->PointAtAndGetPos(ToMetres(target), reached))
        return false;
    // The reached position is Cartesian, so all three components are scaled, not just the first as
    // for distance-and-angles.
    reached = reached * Units::LocalToInches;
    return true;
}

// Drives to the target, searches there with the ADM and locks. The radius is given in inches,
// while timeOut is passed on as it stands.
bool TkrUserBox::ADMGoToSearchLock(TkrProcessEndState& endState, const Vector& target,
                                   double radius, long timeOut, bool waitForTarget) {
    // Converted once and kept, because the vector serves twice: as the target and, through its
    // length, as the seed distance. A target of (300, 0, 0) in gives (7.62, 0, 0) and a seed of
    // 7.62 m. Taking the length of the unconverted target would give a seed of 300.
    const Vector metres = ToMetres(target);
    return Drive(endState, metres, true, waitForTarget, true, false, false, ToMetres(radius),
                 metres.Length(), timeOut);
}

// Searches where the beam already points, so there is no target to give, and the seed distance has
// to come from the caller instead of from a target's length.
bool TkrUserBox::ADMSearchLock(TkrProcessEndState& endState, double radius, double seedDistance,
                               long timeOut) {
    // The default Vector only fills the target's place. The second true after it is searchHere,
    // which Drive also passes on as admDistance, so that the driver's seed distance is kept.
    return Drive(endState, Vector(), true, false, true, true, false, ToMetres(radius),
                 ToMetres(seedDistance), timeOut);
}

// Asks for an IFM lock at the target without an ADM search and without waiting for a target to
// appear. Apart from the ifmLock flag and the fixed option, the call matches PointAt.
bool TkrUserBox::IFMGoToLock(TkrProcessEndState& endState, const Vector& target) {
    return Drive(endState, ToMetres(target), true, false, false, false, false, kDriveSearchRadius,
                 kDriveSeedDistance, kDriverTimeOut);
}

// Differs from IFMGoToLock in one argument only: waitForTarget is true.
bool TkrUserBox::IFMGoToWaitLock(TkrProcessEndState& endState, const Vector& target) {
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
    return m_wrapper->LookForTarget(ToMetres(target));
}

bool TkrUserBox::PowerSearch(bool flag, int value) {
    return m_wrapper->PowerSearch(flag, value);
}

// Moves by or to a distance-and-angles value. The same conversion applies whether relative is set
// or not.
bool TkrUserBox::Jog(const Vector& delta, bool relative, bool second, bool report, bool fourth) {
    // Starts from a full copy so that the angles in y and z carry over untouched. Only x is a
    // length: a delta of (10, 0.1, 0) goes out as (0.254, 0.1, 0).
    Vector metres = delta;
    metres.x = ToMetres(delta.x);
    return m_wrapper->Jog(metres, relative, second, report, fourth);
}

bool TkrUserBox::MeasureLevel(Transform& frame, QString& name, QStringList& lines,
                              UBProcessor* processor) {
    return m_wrapper->MeasureLevel(frame, name, lines, processor);
}

bool TkrUserBox::MeasureAllYouCanSee() {
    return m_wrapper->MeasureAllYouCanSee();
}

bool TkrUserBox::MeasureCameraScan() {
    // The result is held back so that the messenger can be told before returning. That notice goes
    // out after a failed scan too; returning early on failure would leave the messenger without
    // it.
    const bool ok = m_wrapper->MeasureCameraScan();
    m_messenger->SetVXIRCMeasureStoppedAndUpdateBeamState();
    return ok;
}

bool TkrUserBox::TriggerIProbeMeas() {
    return m_wrapper->TriggerIProbeMeas();
}

bool TkrUserBox::PerformIVisionMultiSMRMeasurement() {
    return m_wrapper->PerformIVisionMultiSMRMeasurement();
}

bool TkrUserBox::Stop(bool done) {
    return m_wrapper->Stop(done);
}

void TkrUserBox::PauseProcess() {
    m_wrapper->PauseProcess();
}

void TkrUserBox::PauseProcessAndWaitForMoveAndStable() {
    m_wrapper->PauseProcessAndWaitForMoveAndStable();
}

void TkrUserBox::PauseProcessAndWaitForStable() {
    m_wrapper->PauseProcessAndWaitForStable();
}

void TkrUserBox::ResumeProcess() {
    m_wrapper->ResumeProcess();
}

bool TkrUserBox::ActiveProcessIsPaused() {
    return m_wrapper->ActiveProcessIsPaused();
}

void TkrUserBox::ClearProcMgr() {
    m_wrapper->ClearProcMgr();
}

bool TkrUserBox::IsBusy() {
    return m_wrapper->IsBusy();
}

bool TkrUserBox::IsMeasuring() {
    return m_wrapper->IsMeasuring();
}

bool TkrUserBox::WaitForProcessDoneOrUserStop(bool* flag, const QString& title,
                                              const QString& prompt, const QString& status) {
    // The fixed false is an extra argument of the wrapper's version that callers of this method
    // cannot choose.
    return m_wrapper->WaitForProcessDoneOrUserStop(flag, title, prompt, status, false);
}

// Takes a shared pointer to the running flag rather than a plain bool pointer like the version
// above. The flag can then outlive the caller's scope, which matters because a modeless wait may
// go on after this call has returned.
void TkrUserBox::ModelessWaitForProcessDoneOrUserStop(std::shared_ptr<const bool> running,
                                                      const QString& title, const QString& prompt,
                                                      bool unused) {
    // The pointer is moved, so running is empty in this method afterwards, while the caller's own
    // copy, if it kept one, is still valid. Despite its name, unused is passed on to the wrapper.
    m_wrapper->ModelessWaitForProcessDoneOrUserStop(std::move(running), title, prompt, unused);
}

void TkrUserBox::CloseModelessWaitForProc() {
    m_wrapper->CloseModelessWaitForProc();
}

// Goes to the messenger and not to the wrapper, unlike Stop above, so it does not by itself ask
// the wrapper to end a process.
void TkrUserBox::StopVXMeasurement() {
    m_messenger->StopVXMeasurement();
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

// ---- Position and beam -------------------------------------------------------------

bool TkrUserBox::PollPosition(Vector& dhv, bool force) {
    // On failure dhv is left as the wrapper left it, without conversion, so the caller must test
    // the result before using the distance.
    if (!m_wrapper->PollPosition(dhv, force))
        return false;
    DistanceToInches(dhv);
    return true;
}

// Follows the same contract as PollPosition: the distance is in inches only when the result is
// true, and the angles are never scaled.
bool TkrUserBox::FastPollPosition(Vector& dhv, bool force) {
    if (!m_wrapper->FastPollPosition(dhv, force))
        return false;
    DistanceToInches(dhv);
    return true;
}

Vector TkrUserBox::GetLastGoodTkrPosDHV() {
    // Held by value, so the conversion below changes only this copy and not the position that the
    // wrapper keeps.
    Vector dhv = m_wrapper->GetLastGoodTkrPosDHV();
    DistanceToInches(dhv);
    return dhv;
}

Vector TkrUserBox::GetLastGoodTkrPosXYZ() {
    return m_wrapper->GetLastGoodTkrPosXYZ();
}

// The reference is not const, but the caller's vector is not changed: the conversion builds a new
// one. A distance of 100 in is handed over as 2.54 m, and GetLastGoodTkrPosDHV applies the
// opposite conversion.
void TkrUserBox::SetLastGoodTkrPos(Vector& dhv) {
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

bool TkrUserBox::ToggleTracking(bool on) {
    return m_wrapper->ToggleTracking(on);
}

bool TkrUserBox::SetMotorModeTracking() {
    return m_wrapper->SetMotorModeTracking();
}

// Takes an unsigned char instead of a bool, as ToggleLaser and ToggleHoldPositionNoBeamLock do.
// The value is handed on as given and is not reduced to 0 or 1 here.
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
    // The result says whether a driver is present, not whether the recovery set-up itself worked.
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

// This transform and the one to world come from the messenger, so they follow its state and not
// the wrapper's.
Transform TkrUserBox::GetTkrToWorking() {
    return m_messenger->GetTkrToWorking();
}

Transform TkrUserBox::GetTkrToWorld() {
    return m_messenger->GetTkrToWorld();
}

// ---- Capabilities and status ---------------------------------------------------------

bool TkrUserBox::HasADM() {
    return m_wrapper->HasADM();
}

bool TkrUserBox::HasIFM() {
    return m_wrapper->HasIFM();
}

bool TkrUserBox::HasOverviewCamera() {
    return m_wrapper->HasOverviewCamera();
}

bool TkrUserBox::HasSurfaceScan() {
    return m_wrapper->HasSurfaceScan();
}

bool TkrUserBox::HasDiscreteMeasurementOnController() {
    return m_wrapper->HasDiscreteMeasurementOnController();
}

bool TkrUserBox::CanOnlyDoDiscreteMeasurementOnController() {
    return m_wrapper->CanOnlyDoDiscreteMeasurementOnController();
}

bool TkrUserBox::IsTotalStation() {
    return m_wrapper->IsTotalStation();
}

bool TkrUserBox::IsLaserWarmedUp() {
    return m_wrapper->IsLaserWarmedUp();
}

bool TkrUserBox::TkrCanStreamData() {
    return m_wrapper->TkrCanStreamData();
}

bool TkrUserBox::GetStatus(QStringList& lines, bool problemsOnly) {
    return m_wrapper->GetStatus(lines, problemsOnly);
}

bool TkrUserBox::GetSysInfo(QStringList& lines) {
    return m_wrapper->GetSysInfo(lines);
}

void TkrUserBox::DisplayTkrStatus() {
    m_wrapper->ShowTrackerStatus();
}

void TkrUserBox::TkrUtilities() {
    m_wrapper->ShowTrackerUtilities();
}

bool TkrUserBox::GetMeasurementImpedimentList(QString& list) {
    return m_wrapper->GetMeasurementImpedimentList(list);
}

bool TkrUserBox::AlarmConditionActive() {
    return m_wrapper->AlarmConditionActive();
}

void TkrUserBox::PopAlarmsDlg() {
    m_wrapper->PopAlarmsDlg();
}

bool TkrUserBox::IsValid6DStatus() {
    return m_wrapper->IsValid6DStatus();
}

// ---- Measurement settings ------------------------------------------------------------

double TkrUserBox::GetADMSearchRadius() const {
    // The wrapper keeps this in metres. The getter and setter convert in opposite directions and
    // have to stay paired: 1.5 in is stored as 0.0381 and read back as 1.5, apart from rounding.
    return ToInches(m_wrapper->GetADMSearchRadius());
}

void TkrUserBox::SetADMSearchRadius(const double& radius) {
    m_wrapper->SetADMSearchRadius(ToMetres(radius));
}

double TkrUserBox::GetADMSeedDistance() const {
    return ToInches(m_wrapper->GetADMSeedDistance());
}

// Handed over in metres, like the search radius. No range is checked here, so zero or negative
// distances reach the wrapper too.
void TkrUserBox::SetADMSeedDistance(const double& distance) {
    m_wrapper->SetADMSeedDistance(ToMetres(distance));
}

// A time and not a length, so it passes without conversion in both the getter and the setter.
double TkrUserBox::GetADMTimeout() const {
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

// Turns the wrapper's plain number into a result plus an output value, so that callers need not
// know how a missing error is marked.
bool TkrUserBox::GetControllerSamplingRMSErr(double& rms) const {
    const double value = m_wrapper->GetControllerSamplingRMSErr();
    // NaN stands for no value available. It compares unequal to everything, itself included, so an
    // ordinary equality test would not find it.
    if (std::isnan(value))
        return false;
    // Written only once the value is known to be a number; on a false result the caller's rms
    // keeps what it held before.
    rms = value;
    return true;
}

// ---- Reflectors, probes and remote reset positions -------------------------------------

bool TkrUserBox::GetActiveReflector(Reflector& out) const {
    return m_wrapper->GetActiveReflector(out);
}

QString TkrUserBox::GetActiveReflectorName() {
    return m_wrapper->GetActiveReflectorName();
}

bool TkrUserBox::SetActiveReflectorByName(const QString& name) {
    return m_wrapper->SetActiveReflectorByName(name);
}

bool TkrUserBox::GetReflector(const QString& name, Reflector& out) {
    return m_wrapper->GetReflector(name, out);
}

// Hands out the wrapper's pointer without making a copy. The pointed-to library is not const
// although the method is, so a caller can alter it through this pointer without going through
// SetCurrentReflectors.
ReflectorWrapper* TkrUserBox::GetCurrentReflectors() const {
    return m_wrapper->GetCurrentReflectors();
}

bool TkrUserBox::SetCurrentReflectors(const ReflectorWrapper& library) {
    return m_wrapper->SetCurrentReflectors(library);
}

bool TkrUserBox::SetRetroReflector(const Reflector& reflector) {
    return m_wrapper->SetRetroReflector(reflector);
}

void TkrUserBox::SetDefault3DReflectorSizeString(const QString& size) {
    m_wrapper->SetDefault3DReflectorSizeString(size);
}

bool TkrUserBox::ReloadMfcrReflectorsAndProbes() {
    return m_wrapper->ReloadMfcrReflectorsAndProbes();
}

bool TkrUserBox::SetReflectorParametersViaRemoteMeasCommand(const QString& first,
                                                            const QString& second) {
    // Both strings are required. If either is empty the wrapper is not called, so a half-filled
    // command cannot change one parameter without the other.
    if (first.isEmpty() || second.isEmpty())
        return false;
    return m_wrapper->SetReflectorParametersViaRemoteMeasCommand(first, second);
}

bool TkrUserBox::TkrHasA6DReflector() {
    return m_wrapper->TkrHasA6DReflector();
}

bool TkrUserBox::TkrHasAMfcrReflector() {
    return m_wrapper->TkrHasAMfcrReflector();
}

bool TkrUserBox::IsActiveTarget6D() {
    return m_wrapper->IsActiveTarget6D();
}

bool TkrUserBox::IsOKtoSet3dTargetActive() {
    return m_wrapper->IsOKtoSet3dTargetActive();
}

bool TkrUserBox::IsOKtoSet6dTargetActive() {
    return m_wrapper->IsOKtoSet6dTargetActive();
}

bool TkrUserBox::IsOKToSend6DProbeModel() {
    return m_wrapper->IsOKToSend6DProbeModel();
}

bool TkrUserBox::DeselectActiveProbeTipByName(const QString& name) {
    return m_wrapper->DeselectActiveProbeTipByName(name);
}

bool TkrUserBox::PopProbeManagement() {
    return m_wrapper->PopProbeManagement();
}

bool TkrUserBox::IsRunningProbeManagement() {
    return m_wrapper->IsRunningProbeManagement();
}

void TkrUserBox::PopIProbeGlbDlg() {
    m_wrapper->PopIProbeGlbDlg();
}

void TkrUserBox::PopIProbeOffsetDlg() {
    m_wrapper->PopIProbeOffsetDlg();
}

// Adds the position and returns an index into the wrapper's remote reset set, whereas
// RemoveRemotePt and SetActiveRemote work by name.
std::int64_t TkrUserBox::AddRemotePt(RemoteIFMReset& position) {
    m_wrapper->AddRemotePt(position);
    // The size is read after the add, so size minus one is the last entry: with four positions in
    // the set the result is 3. Reading it before the add would give an index one too low for an
    // appended position.
    return m_wrapper->GetRemoteResetSet()->positions.GetSize() - 1;
}

bool TkrUserBox::RemoveRemotePt(const QString& name) {
    return m_wrapper->RemoveRemotePt(name);
}

void TkrUserBox::ClearRemoteResetDefs(UBProcessor* processor) {
    m_wrapper->ClearRemoteResetDefs(processor);
}

bool TkrUserBox::EditRemoteResetDefinitions(UBProcessor* processor) {
    return m_wrapper->EditRemoteResetDefinitions(processor);
}

QString TkrUserBox::GetActiveRemoteName() {
    return m_wrapper->GetActiveRemoteName();
}

bool TkrUserBox::SetActiveRemote(const QString& name) {
    return m_wrapper->SetActiveRemote(name);
}

bool TkrUserBox::IsARemoteHomeSet() {
    return m_wrapper->IsARemoteHomeSet();
}

bool TkrUserBox::GoRemote() {
    return m_wrapper->GoRemote();
}

// ---- Weather and part temperature ------------------------------------------------------

bool TkrUserBox::ReadWeather(double& temperature, double& pressure, double& humidity,
                             QString& source) {
    // Temperature, pressure and humidity come back exactly as the wrapper gives them; the inch and
    // metre conversions in this code do not touch them.
    return m_wrapper->ReadWeather(temperature, pressure, humidity, source);
}

bool TkrUserBox::ReadWeather(WeatherMan& weather, QString& source) {
    return m_wrapper->ReadWeather(weather, source);
}

// The values go out unconverted, matching ReadWeather, so a reading can be handed back here
// without changing its units.
bool TkrUserBox::SetWeather(const double& temperature, const double& pressure,
                            const double& humidity, QStringList& lines) {
    return m_wrapper->SetWeather(temperature, pressure, humidity, lines);
}

// The processor is accepted but not passed on; the wrapper's set-up takes no argument.
void TkrUserBox::WeatherSetUp(UBProcessor*) {
    m_wrapper->WeatherSetUp();
}

int TkrUserBox::GetWeatherSource() const {
    return m_wrapper->GetWeatherSource();
}

void TkrUserBox::ShowCurrentWeatherInfoAndDeltas() {
    m_wrapper->ShowCurrentWeatherInfoAndDeltas();
}

void TkrUserBox::ShowCurrentWeatherValuesAndSource() {
    m_wrapper->ShowCurrentWeatherValuesAndSource();
}

bool TkrUserBox::ReadPartTemperature(double& value) {
    return m_wrapper->ReadPartTemperature(value);
}

void TkrUserBox::MonitorPartTemperature() {
    m_wrapper->MonitorPartTemperature();
}

void TkrUserBox::CheckPartTempMonitorShutdownState() {
    m_wrapper->CheckPartTempMonitorShutdownState();
}

// ---- Level compensation ------------------------------------------------------------------

bool TkrUserBox::HasLevelComp() {
    return m_wrapper->HasLevelComp();
}

bool TkrUserBox::LevelCompFlagIsOn() {
    return m_wrapper->LevelCompFlagIsOn();
}

bool TkrUserBox::SetLevelCompOn(bool on) {
    return m_wrapper->SetLevelCompOn(on);
}

bool TkrUserBox::SetLevelCompAndReInitIfNeeded(bool on) {
    return m_wrapper->SetLevelCompAndReInitIfNeeded(on);
}

bool TkrUserBox::GetLevelCompStatusAndUpdateButton() {
    return m_wrapper->GetLevelCompStatusAndUpdateButton();
}

void TkrUserBox::LevelSetUp() {
    m_wrapper->LevelSetUp();
}

void TkrUserBox::MonitorLevel() {
    m_wrapper->MonitorLevel();
}

bool TkrUserBox::BubbleLevel() {
    return m_wrapper->BubbleLevel();
}

void TkrUserBox::PerformVirtualLevel() {
    m_wrapper->PerformVirtualLevel();
}

bool TkrUserBox::ShowOptionToUseSavedVLFrame(bool show) {
    return m_wrapper->ShowOptionToUseSavedVLFrame(show);
}

// ---- Checks and compensations --------------------------------------------------------------

bool TkrUserBox::ClosureOpCheck(UBProcessor* processor) {
    // Everything after this branch is for trackers without a home position, so the closure object
    // is not touched for them.
    if (HasHome())
        return m_closure->RunCheck(processor);

    // Trackers without a nest have no home position to re-measure.
    if (m_wrapper->GetUserInteractionMode() != 2) {
        // Interaction mode 2 passes over this box, so a run in that mode is not held up waiting
        // for someone to press OK.
        MessageBox(Tr("This tracker has no SMR nest, so Closure check does not apply.\nYou may "
                      "want to perform a drift check."),
                   Tr("No Tracker Mounted Nest"),
                   MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
    }
    // Stands outside the mode test, so that the report records the attempt whether or not the
    // operator saw the message.
    m_wrapper->OnReportDataAvailable(
        {Tr("No Tracker Mounted Nest"),
         Tr("Attempted Closure Check. This tracker has no smr nest, so Closure Check does not "
            "apply.")});
    // Reports success although no closure was measured, so a sequence of checks that stops on
    // false carries on past this one.
    return true;
}

// All four arguments go to the check object as they are. The reference is const, so what the check
// finds can come back only through result, report and the returned bool.
bool TkrUserBox::ADMOpCheck(UBProcessor* processor, const Reflector& reference, Reflector& result,
                            QStringList& report) {
    return m_admCheck->RunCheck(processor, reference, result, report);
}

bool TkrUserBox::IFMOpCheck(UBProcessor* processor, const Reflector& reference, Reflector& result,
                            QStringList& report) {
    return m_ifmCheck->RunCheck(processor, reference, result, report);
}

bool TkrUserBox::BallBarOpCheck(UBProcessor* processor) {
    return m_ballBar->RunCheck(processor);
}

bool TkrUserBox::DriftOpCheck(UBProcessor* processor) {
    return m_drift->RunCheck(processor);
}

bool TkrUserBox::TwoFaceOpCheck(UBProcessor* processor) {
    return m_twoFace->RunCheck(processor);
}

bool TkrUserBox::ReflectorCenterOpCheck(UBProcessor* processor) {
    return m_reflectorCenter->RunCheck(processor);
}

// Takes no processor, reference or report, so the bool is the whole answer. It runs on the same
// m_admCheck object as ADMOpCheck, and any state kept there is shared by the two.
bool TkrUserBox::ADMOpCheckHere() {
    return m_admCheck->OpCheckHere();
}

bool TkrUserBox::TwoFaceOpCheckHere() {
    return m_twoFace->OpCheckHere();
}

// Acts on the object that DriftOpCheck uses. Calling it between two drift checks therefore removes
// the reference points that the first may have left for the second.
void TkrUserBox::ClearDriftRefPts() {
    m_drift->ClearRefPts();
}

Vector TkrUserBox::GetClosureBaseline() {
    // The IFM is tested first, so the wrapper's baseline is read only on trackers that have one.
    // Others get a default Vector, and a caller that must tell the two apart has to ask HasIFM
    // itself.
    return HasIFM() ? m_wrapper->GetClosureBaseline() : Vector();
}

bool TkrUserBox::TrackerSpecificOpChecks_Cals() {
    return m_wrapper->TrackerSpecificOpChecks_Cals();
}

// The argument is unnamed and has no effect here: whatever kind is passed, the wrapper gets the
// same call.
bool TkrUserBox::RunAutomatedMfcrChecks_Cals(const int&) {
    return m_wrapper->RunAutomatedMfcrChecks_Cals();
}

bool TkrUserBox::SelectTkrCompensation(const QString& name) {
    return m_wrapper->SelectTkrCompensation(name);
}

bool TkrUserBox::RunCompIT() {
    return m_wrapper->RunCompIT();
}

bool TkrUserBox::RunAutoCompNoUI(bool flag) {
    return m_wrapper->RunAutoCompNoUI(flag);
}

bool TkrUserBox::RunFaroDirectAngularAccuracyCheck() {
    return m_wrapper->RunFaroDirectAngularAccuracyCheck();
}

bool TkrUserBox::RunFaroDirectIFMADMCheck() {
    return m_wrapper->RunFaroDirectIFMADMCheck();
}

bool TkrUserBox::RunFaroDirectSelfComp() {
    return m_wrapper->RunFaroDirectSelfComp();
}

bool TkrUserBox::RunFaroNoUIAAC() {
    return m_wrapper->RunFaroNoUIAAC();
}

bool TkrUserBox::RunFaroNoUIQuickCompensation() {
    return m_wrapper->RunFaroNoUIQuickCompensation();
}

// ---- Scanning ----------------------------------------------------------------------------

bool TkrUserBox::ApplyScanLineChanges(ScanPolyLines& lines, bool flag) {
    return m_wrapper->ApplyScanLineChanges(lines, flag);
}

bool TkrUserBox::ApplyScanRegionChanges(ScanRegions& regions, bool flag) {
    return m_wrapper->ApplyScanRegionChanges(regions, flag);
}

bool TkrUserBox::LoadCurrentScanLines(ScanPolyLines& lines) {
    return m_wrapper->LoadCurrentScanLines(lines);
}

bool TkrUserBox::LoadCurrentScanRegions(ScanRegions& regions) {
    return m_wrapper->LoadCurrentScanRegions(regions);
}

bool TkrUserBox::SetScanLinesWithOVC(ScanPolyLines& lines) {
    return m_wrapper->SetScanLinesWithOVC(lines);
}

bool TkrUserBox::SetScanRegionsWithOVC(ScanRegions& regions) {
    return m_wrapper->SetScanRegionsWithOVC(regions);
}

bool TkrUserBox::UpdateAreaScanRegionsInOVC(ScanRegions& regions) {
    return m_wrapper->UpdateAreaScanRegionsInOVC(regions);
}

bool TkrUserBox::UpdateLinesInOVC(ScanPolyLines& lines) {
    return m_wrapper->UpdateLinesInOVC(lines);
}

bool TkrUserBox::UpdatePatchScanRegionsInOVC(ScanRegions& regions) {
    return m_wrapper->UpdatePatchScanRegionsInOVC(regions);
}

// The estimate comes back in seconds through the second argument. The profile name is taken by
// value, so the caller's string cannot change.
bool TkrUserBox::GetEstimatedScanTime(QString scanProfileName, double& seconds) {
    return m_wrapper->GetEstimatedScanTime(scanProfileName, seconds);
}

bool TkrUserBox::SetLineScanThinningFactor(int factor) {
    return m_wrapper->SetLineScanThinningFactor(factor);
}

bool TkrUserBox::ToggleLineScanMinAngleFilter(bool on) {
    return m_wrapper->ToggleLineScanMinAngleFilter(on);
}

bool TkrUserBox::SetMinAngFilterParameters(const double& minAngle, const double& maxDistance) {
    // Either value below zero refuses the pair, and the wrapper keeps its earlier settings: (-0.5,
    // 10) returns false without a call. Zero is allowed for both.
    if (minAngle < 0.0 || maxDistance < 0.0)
        return false;
    return m_wrapper->SetMinAngFilterParameters(minAngle, maxDistance);
}

bool TkrUserBox::IsScannerActive() {
    return m_wrapper->IsScannerActive();
}

void TkrUserBox::BlockScannerData(bool on) {
    m_wrapper->BlockScannerData(on);
}

bool TkrUserBox::SetScannerProfile(const QString& profile) {
    return m_wrapper->SetScannerProfile(profile);
}

bool TkrUserBox::StartScannerMeasurement() {
    return m_wrapper->StartScannerMeasurement();
}

bool TkrUserBox::StopScannerMeasurement() {
    return m_wrapper->StopScannerMeasurement();
}

bool TkrUserBox::ConnectLMFIO(const QString& address) {
    return m_wrapper->ConnectLMFIO(address);
}

bool TkrUserBox::DisconnectLMFIO() {
    return m_wrapper->DisconnectLMFIO();
}

bool TkrUserBox::SwitchToLMF() {
    return m_wrapper->SwitchToLMF();
}

bool TkrUserBox::SwitchToRDS() {
    return m_wrapper->SwitchToRDS();
}

bool TkrUserBox::IsLMFRDSAutoSwitchingOn() {
    return m_wrapper->IsLMFRDSAutoSwitchingOn();
}

bool TkrUserBox::ToggleLMFRDSAutoSwitching(bool on) {
    return m_wrapper->ToggleLMFRDSAutoSwitching(on);
}

// ---- Camera, vision and teach ---------------------------------------------------------------

bool TkrUserBox::PopCameraView() {
    return m_wrapper->PopCameraView();
}

bool TkrUserBox::CloseCameraView() {
    return m_wrapper->CloseCameraView();
}

bool TkrUserBox::IsCameraViewOpen() {
    return m_wrapper->IsCameraViewOpen();
}

bool TkrUserBox::EnableIVision() {
    return m_wrapper->EnableIVision();
}

bool TkrUserBox::DisableIVision() {
    return m_wrapper->DisableIVision();
}

bool TkrUserBox::PopIVisionDlg() {
    return m_wrapper->PopIVisionDlg();
}

bool TkrUserBox::RunInnovoTeach() {
    return m_wrapper->RunInnovoTeach();
}

bool TkrUserBox::RunInnovoTeachMeasurement() {
    return m_wrapper->RunInnovoTeachMeasurement();
}

void TkrUserBox::SetInnovoMeasDurationSeconds(double seconds) {
    m_wrapper->SetInnovoMeasDurationSeconds(seconds);
}

// Separate from the measuring duration set above. Neither setter compares the two values, so
// keeping the time-out long enough for the duration is up to the caller.
void TkrUserBox::SetInnovoMultiMeasTimeoutSeconds(double seconds) {
    m_wrapper->SetInnovoMultiMeasTimeoutSeconds(seconds);
}

bool TkrUserBox::SetInnovoTeachMeasIterations(int iterations) {
    return m_wrapper->SetInnovoTeachMeasIterations(iterations);
}

bool TkrUserBox::SetInnovoTeachMeasXMLPath(QString path) {
    return m_wrapper->SetInnovoTeachMeasXMLPath(path);
}

// ---- Dialogs and monitors --------------------------------------------------------------------

void TkrUserBox::EditTrackerSettings() {
    m_wrapper->EditTrackerSettings();
}

void TkrUserBox::PopTrackerSpecificSettingsDlg() {
    m_wrapper->PopTrackerSpecificSettingsDlg();
}

bool TkrUserBox::PopDriveADMUI() {
    return m_wrapper->PopDriveADMUI();
}

// Shows the live data in a modal dialog and does not return until it is closed.
void TkrUserBox::ShowLiveData(Transform& frame) {
    // The dialog borrows the wrapper through a raw pointer. That holds because the dialog is a
    // local which ends with this call, while this class goes on owning the wrapper.
    DLiveData dialog(m_wrapper.get(), frame);
    // The number of decimals has to be set before DoModal so that the dialog opens with the one
    // used last time.
    dialog.decimals = m_liveDataDecimalPlaces;
    // Has to come before DoModal, since the font must be in place by the time the window is built.
    DlgFontCode::PreModalWithFont(&dialog);
    dialog.DoModal();
    // Copied back however the dialog was closed, because the result of DoModal is not looked at.
    // If the user goes from 3 to 5 decimals, the next dialog opens with 5.
    m_liveDataDecimalPlaces = dialog.decimals;
}

void TkrUserBox::ToggleRMSMonitor() {
    m_wrapper->ToggleRMSMonitor();
}

bool TkrUserBox::RMSMonitorIsPopped() {
    return m_wrapper->RMSMonitorIsPopped();
}

void TkrUserBox::MinimizeRMSMonitorWindow() {
    m_wrapper->MinimizeRMSMonitorWindow();
}

void TkrUserBox::RestoreRMSMonitorWindow() {
    m_wrapper->RestoreRMSMonitorWindow();
}

void TkrUserBox::CheckRMSMonitorShutdownState() {
    m_wrapper->CheckRMSMonitorShutdownState();
}

void TkrUserBox::GetRMSMonitorThresholds(double& out, double& warning) {
    // The wrapper reports a third setting along with the two thresholds. This method has no way to
    // return it, so it goes into a local and is dropped.
    bool dontUse = false;
    m_wrapper->GetRMSMonitorSettings(warning, out, dontUse);
}

void TkrUserBox::SetRMSMonitorThresholds(const double& out, const double& warning) {
    m_wrapper->SetRMSMonitorThresholds(out, warning);
}

void TkrUserBox::BeepUser(const int& kind) {
    // The value is read once, so a change to the caller's variable while the beep is under way
    // does not reach the wrapper.
    const int copy = kind;
    m_wrapper->BeepUser(copy);
}
