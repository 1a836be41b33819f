/*
 * Turns a driver's reports and questions into calls on the tracker wrapper, mostly one call each
 * with the arguments unchanged. Beam states and the poll count go to the wrapper's messenger,
 * texts and progress to the running process if there is one, and an ADM search to the wrapper's
 * owner. Measured points take the longest path: OnDataReady offers them to the running process
 * first, and otherwise picks a host data kind from the tracker type, the driver and the active
 * target. The wrapper pointer is the only state the methods share.
 */
#include "kestrane/core/trackerllcallbacktw.h"

#include "framework/log.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdataset.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/processmanagerlink.h"
#include "kestrane/core/runningprocesslink.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/trackerwrapperowner.h"
#include "kestrane/core/twwindowsmessenger.h"

namespace {

// Inches in one metre, 1 / 0.0254. It scales the single point that OnDataReady sends and the two
// lengths of ADMSearchLock.
constexpr double kMetresToInches = 39.37007874015748;

// The host's point: distance and angles with the distance in inches.
Vector PointInInches(const TkrData& point) {
    // Works on a copy, because the caller still needs the point with its distance in metres.
    Vector dhv = point.dhv;
    // Only x is a length; y and z are angles and must not be scaled. A dhv of (2, 0.5, 1.2)
    // becomes (78.74, 0.5, 1.2).
    dhv.x *= kMetresToInches;
    return dhv;
}

} // namespace

// Only stores the pointer and calls nothing on it. Apart from CheckTrackerType and SpareEntry,
// every method later goes through it without a null check, so it must be valid by the first
// report.
TrackerLLCallBackTW::TrackerLLCallBackTW(TrackerWrapper* wrapper) : m_wrapper(wrapper) {}

TrackerLLCallBackTW::~TrackerLLCallBackTW() = default;

// Looked up again for each report, since a process can start or end between two of them. The
// result may be null and the callers here test it; the process link itself is not tested and has
// to exist.
RunningProcessLink* TrackerLLCallBackTW::RunningProcess() const {
    return m_wrapper->GetProcessLink()->GetRunningProcess();
}

// The code is neither read nor changed, so the driver keeps the value it passed in.
bool TrackerLLCallBackTW::CheckTrackerType(int&) {
    // The wrapper accepts every code.
    return true;
}

void TrackerLLCallBackTW::Stop(const bool& flag) {
    m_wrapper->Stop(flag);
}

void TrackerLLCallBackTW::OnPosUpdate(const TkrData& data, bool sendAlways,
                                      bool evenWhileMeasuring) {
    // sendAlways does not lift this rule: during a measurement, a position with sendAlways true
    // and evenWhileMeasuring false is still dropped. With no measurement running,
    // evenWhileMeasuring has no effect.
    if (m_wrapper->IsMeasuring() && !evenWhileMeasuring)
        return;
    m_wrapper->OnPosUpdate(data, sendAlways);
}

void TrackerLLCallBackTW::OnMeasurementForVX(const Vector& dhv, const Transform& frame, int& kind) {
    m_wrapper->OnMeasurementForVX(dhv, frame, kind);
}

void TrackerLLCallBackTW::OnMeasurementsForVX(TkrDataSet& points, int kind) {
    m_wrapper->OnMeasurementsForVX(points, kind);
}

void TrackerLLCallBackTW::OnMeasurementLineForVX(Vector& start, Vector& end) {
    m_wrapper->OnMeasurementLineForVX(start, end);
}

void TrackerLLCallBackTW::OnScannerMeasurementForVX(VXIPCloud& cloud, bool advanceGroup) {
    m_wrapper->OnScannerMeasurementForVX(cloud, advanceGroup);
}

void TrackerLLCallBackTW::OnLineScannerMeasurementForVX(VXIPScanStripeCloud& stripes,
                                                        bool advanceGroup) {
    m_wrapper->OnLineScannerMeasurementForVX(stripes, advanceGroup);
}

void TrackerLLCallBackTW::OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes,
                                                           bool advanceGroup) {
    m_wrapper->OnLineScannerMeasurementE57ForVX(stripes, advanceGroup);
}

void TrackerLLCallBackTW::OnLineForVX(Vector& start, Vector& end, unsigned char kind, QString& name,
                                      QStringList& notes) {
    m_wrapper->OnLineForVX(start, end, kind, name, notes);
}

void TrackerLLCallBackTW::OnCircleForVX(Transform& frame, double radius, double arcAngle,
                                        QString& name, QStringList& notes) {
    m_wrapper->OnCircleForVX(frame, radius, arcAngle, name, notes);
}

void TrackerLLCallBackTW::OnSphereForVX(Vector& centre, double radius, QString& name,
                                        QStringList& notes) {
    m_wrapper->OnSphereForVX(centre, radius, name, notes);
}

void TrackerLLCallBackTW::OnSlotForVX(Transform& frame, double firstLength, double secondLength,
                                      int kind, QString& name, QStringList& notes) {
    m_wrapper->OnSlotForVX(frame, firstLength, secondLength, kind, name, notes);
}

void TrackerLLCallBackTW::OnCylinderForVX(Vector& axisPoint, Vector& axisDirection, double radius,
                                          QString& name, QStringList& notes) {
    m_wrapper->OnCylinderForVX(axisPoint, axisDirection, radius, name, notes);
}

void TrackerLLCallBackTW::OnPlaneForVX(Transform& frame, CObArray& points, QString& name,
                                       QStringList& notes) {
    m_wrapper->OnPlaneForVX(frame, points, name, notes);
}

void TrackerLLCallBackTW::OnImage(VXIPImage& image) {
    m_wrapper->OnImage(image);
}

// Despite the name the flag keeps its value: it is read and written back, so an update stream that
// was off is set to off again.
void TrackerLLCallBackTW::ToggleUpdateVXWhenNotMeasuring() {
    // Setting the flag again restarts the position timer at the current rate.
    m_wrapper->SetUpdateVXWhenNotMeasuring(m_wrapper->GetUpdateVXWhenNotMeasuring());
}

void TrackerLLCallBackTW::OnPowerLockStatusChanged() {
    m_wrapper->OnPowerLockStatusChanged();
}

void TrackerLLCallBackTW::SetCheckStatusTimer(const int& ms) {
    m_wrapper->SetCheckStatusTimer(ms);
}

void TrackerLLCallBackTW::KillCheckStatusTimer() {
    m_wrapper->KillCheckStatusTimer();
}

// This and the next three reports differ only in the state they pass. They go to the messenger
// directly, which is used without a null check and so must exist before the driver reports on the
// beam.
void TrackerLLCallBackTW::OnBeamValidIFMDistance() {
    m_wrapper->GetWindowsMessenger()->SetBeamState(TWWindowsMessenger::BeamValidIFM);
}

void TrackerLLCallBackTW::OnBeamValidADMDistance() {
    m_wrapper->GetWindowsMessenger()->SetBeamState(TWWindowsMessenger::BeamValidADM);
}

void TrackerLLCallBackTW::OnBeamOnRetro() {
    m_wrapper->GetWindowsMessenger()->SetBeamState(TWWindowsMessenger::BeamOnRetro);
}

void TrackerLLCallBackTW::OnBeamBroken() {
    m_wrapper->GetWindowsMessenger()->SetBeamState(TWWindowsMessenger::BeamBroken);
}

void TrackerLLCallBackTW::On6DStatusChange(bool is6D) {
    m_wrapper->On6DStatusChange(is6D);
}

void TrackerLLCallBackTW::OnTargetMismatch() {
    m_wrapper->OnTargetMismatch();
}

void TrackerLLCallBackTW::AbortProcessDelayed() {
    m_wrapper->AbortProcessDelayed();
}

bool TrackerLLCallBackTW::AbortProcess() {
    return m_wrapper->AbortProcess();
}

void TrackerLLCallBackTW::OnBatteryStatus(const double& sensorLevel,
                                          const double& controllerLevel) {
    m_wrapper->OnBatteryStatus(sensorLevel, controllerLevel);
}

// With no running process the text is dropped, and the driver is not told; SetStatusText is the
// variant that reports back.
void TrackerLLCallBackTW::SetPromptText(const QString& text) {
    if (RunningProcessLink* process = RunningProcess())
        process->DriverSetPromptText(text);
}

bool TrackerLLCallBackTW::SetStatusText(const QString& text) {
    RunningProcessLink* process = RunningProcess();
    // The null test comes first and short-circuits, so no process gives false; otherwise the
    // answer is the process's own.
    return process && process->DriverSetStatusText(text);
}

bool TrackerLLCallBackTW::SetProgress(int position, int range) {
    RunningProcessLink* process = RunningProcess();
    // The range is set before the position, so that the position is measured against the right
    // scale. For SetProgress(30, 120) the process gets the range 120 first and then the position
    // 30. If there is no process or it refuses the range, the position is not sent.
    if (!process || !process->SetProgressRange(range, 0))
        return false;
    return process->SetProgress(position);
}

void TrackerLLCallBackTW::SetBufferText(const QString& text) {
    if (RunningProcessLink* process = RunningProcess())
        process->SetBufferText(text);
}

// Unlike SetProgress, position and range travel in one call and nothing is returned, so a driver
// cannot tell whether the progress was shown.
void TrackerLLCallBackTW::SetBufferProgress(int position, int range) {
    if (RunningProcessLink* process = RunningProcess())
        process->SetBufferProgress(position, range, 0);
}

void TrackerLLCallBackTW::BeepUser(const int& kind) {
    // The value is read once here, so a later change to the driver's variable cannot alter what
    // the wrapper was given.
    const int copy = kind;
    m_wrapper->BeepUser(copy);
}

// With an out limit of 0.05 and a warning limit of 0.02 the driver calls (0.05, 0.02), and the
// wrapper receives (0.02, 0.05). Both are plain doubles, so the compiler would not notice if this
// order were changed on one side only.
void TrackerLLCallBackTW::SetRMSMonitorReading(const double& out, const double& warning,
                                               bool dontUse) {
    // The driver passed the limits swapped; they go back in order here.
    m_wrapper->SetRMSMonitorSettings(warning, out, dontUse);
}

// No exchange here: the limits come back with warning first. A driver that hands them on to
// SetRMSMonitorReading has to put out first.
void TrackerLLCallBackTW::GetRMSMonitorThresholds(double& warning, double& out, bool& dontUse) {
    m_wrapper->GetRMSMonitorSettings(warning, out, dontUse);
}

void TrackerLLCallBackTW::OnSetVXIRCBeamStateWaiting() {
    m_wrapper->OnSetVXIRCBeamStateWaiting();
}

void TrackerLLCallBackTW::UpdateVXIRCStatusErrorMsg(const QString& message, bool isError) {
    m_wrapper->UpdateVXIRCStatusErrorMsg(message, isError);
}

void TrackerLLCallBackTW::UpdateVXIRCLevelCompStatus(bool on) {
    m_wrapper->UpdateVXIRCLevelCompStatus(on);
}

void TrackerLLCallBackTW::UpdateVXIRCStatusFlag(bool value, int index) {
    m_wrapper->UpdateVXIRCStatusFlag(value, index);
}

int TrackerLLCallBackTW::LockContainer(bool incrementGroup) {
    return m_wrapper->LockContainer(incrementGroup);
}

int TrackerLLCallBackTW::UnLockContainer() {
    return m_wrapper->UnLockContainer();
}

void TrackerLLCallBackTW::UpdateVXIRCStatus() {
    m_wrapper->UpdateVXIRCStatus();
}

void TrackerLLCallBackTW::SendUnsolicitedMeasurementNotificationToVXIRC(bool measuring) {
    m_wrapper->SendUnsolicitedMeasurementNotificationToVXIRC(measuring);
}

void TrackerLLCallBackTW::SetBeamBreakBehavior(int behavior) {
    m_wrapper->SetBeamBreakBehavior(behavior);
}

void TrackerLLCallBackTW::SetTrafficLightRed() {
    m_wrapper->SetTrafficLightRed();
}

void TrackerLLCallBackTW::SetTrafficLightYellow() {
    m_wrapper->SetTrafficLightYellow();
}

void TrackerLLCallBackTW::SetTrafficLightIFM() {
    m_wrapper->SetTrafficLightIFM();
}

void TrackerLLCallBackTW::SetTrafficLightADM() {
    m_wrapper->SetTrafficLightADM();
}

// The count belongs to the messenger, so this bypasses the wrapper's own operations, as the beam
// reports do.
void TrackerLLCallBackTW::ResetStatusPollCount() {
    m_wrapper->GetWindowsMessenger()->ResetStatusPollCount();
}

void TrackerLLCallBackTW::SetWeatherSourceLight() {
    m_wrapper->SetWeatherSourceLight();
}

bool TrackerLLCallBackTW::RestartTracker() {
    return m_wrapper->RestartTracker();
}

// The wrapper calls this operation Home; the argument goes over without conversion or check.
bool TrackerLLCallBackTW::GoHome(double homeArgument) {
    return m_wrapper->Home(homeArgument);
}

// The flag is passed as a pointer because it is watched during the wait. The driver must keep the
// bool alive until this returns, and set it to false when its work is done to end the wait.
bool TrackerLLCallBackTW::WaitForProcessDoneOrUserStop(bool* flag, const QString& title,
                                                       const QString& prompt, const QString& status,
                                                       bool showMeasuring) {
    return m_wrapper->WaitForProcessDoneOrUserStop(flag, title, prompt, status, showMeasuring);
}

int TrackerLLCallBackTW::GetTrackerType() {
    return m_wrapper->GetTrackerType();
}

Transform TrackerLLCallBackTW::GetTkrToWorld() {
    return m_wrapper->GetTkrToWorld();
}

bool TrackerLLCallBackTW::IsAreaScanAcquisition() {
    return m_wrapper->IsAreaScanAcquisition();
}

bool TrackerLLCallBackTW::IsLineScanAcquisition() {
    return m_wrapper->IsLineScanAcquisition();
}

bool TrackerLLCallBackTW::IsOtherScanAcquisition() {
    return m_wrapper->IsOtherScanAcquisition();
}

QString TrackerLLCallBackTW::GetWorkingDirectory() {
    return m_wrapper->GetWorkingDirectory();
}

void TrackerLLCallBackTW::OnSaveSettings() {
    m_wrapper->OnSaveSettings();
}

QString TrackerLLCallBackTW::GetAName(const QString& prompt) {
    return m_wrapper->GetAName(prompt);
}

bool TrackerLLCallBackTW::IsSendMeasWithUpdateSet() {
    return m_wrapper->IsSendMeasWithUpdateSet();
}

bool TrackerLLCallBackTW::IsRunWithoutHardwareSet() {
    return m_wrapper->IsRunWithoutHardwareSet();
}

int TrackerLLCallBackTW::GetUserInteractionMode() {
    return m_wrapper->GetUserInteractionMode();
}

Vector TrackerLLCallBackTW::GetClosureBaseline() {
    return m_wrapper->GetClosureBaseline();
}

void TrackerLLCallBackTW::Remove6DTargetModel() {
    m_wrapper->Remove6DTargetModel();
}

// This is the same answer OnPosUpdate uses to hold positions back, so a driver can ask beforehand
// whether a position would be dropped.
bool TrackerLLCallBackTW::IsTrackerMeasuring() {
    return m_wrapper->IsMeasuring();
}

void TrackerLLCallBackTW::Program4ButtonRemote(const QString& program) {
    m_wrapper->Program4ButtonRemote(program);
}

void TrackerLLCallBackTW::ProgramRuvavScannerButtons(const QString& program) {
    m_wrapper->ProgramRuvavScannerButtons(program);
}

void TrackerLLCallBackTW::ProgramAPIButton(const QString& program) {
    m_wrapper->ProgramAPIButton(program);
}

void TrackerLLCallBackTW::OnReportDataAvailable(const QStringList& lines) {
    m_wrapper->OnReportDataAvailable(lines);
}

bool TrackerLLCallBackTW::SelectMeasureProfileByName(const QString& profileName, QString& message) {
    return m_wrapper->SelectMeasureProfileByName(profileName, message);
}

bool TrackerLLCallBackTW::RemoveMeasureProfileByName(const QString& profileName, QString& message) {
    return m_wrapper->RemoveMeasureProfileByName(profileName, message);
}

bool TrackerLLCallBackTW::SetMeasProfileQuickSelectFromName(const QString& profileName,
                                                            const int& index) {
    return m_wrapper->SetMeasProfileQuickSelectFromName(profileName, index);
}

bool TrackerLLCallBackTW::GetPtUsingVXIPParamsAndSendToVX() {
    return m_wrapper->GetPtUsingVXIPParamsAndSendToVX();
}

bool TrackerLLCallBackTW::PauseProcessAndWaitForStable() {
    return m_wrapper->PauseProcessAndWaitForStable();
}

// Goes to the wrapper's ShowWaitForLock, not to a method with a matching name, so a change to that
// operation also changes what a driver gets when it resumes a process.
void TrackerLLCallBackTW::ResumeActiveProcess() {
    m_wrapper->ShowWaitForLock();
}

bool TrackerLLCallBackTW::GetCurrentScanRegions(ScanRegions& regions) {
    return m_wrapper->GetCurrentScanRegions(regions);
}

bool TrackerLLCallBackTW::SetCurrentScanRegions(const ScanRegions& regions) {
    return m_wrapper->SetCurrentScanRegions(regions);
}

bool TrackerLLCallBackTW::GetCurrentScanLines(ScanPolyLines& lines) {
    return m_wrapper->GetCurrentScanLines(lines);
}

bool TrackerLLCallBackTW::SetCurrentScanLines(const ScanPolyLines& lines) {
    return m_wrapper->SetCurrentScanLines(lines);
}

void TrackerLLCallBackTW::SetLevelCompButtonStatus(bool on, bool enabled) {
    m_wrapper->SetLevelCompButtonStatus(on, enabled);
}

void TrackerLLCallBackTW::OnAutomationData(const TkrData& data) {
    m_wrapper->OnAutomationData(data);
}

// The unnumbered button has its own wrapper operation and is not treated as button 1; the numbered
// ones below each keep theirs as well.
void TrackerLLCallBackTW::OnTriggerButtonPressed() {
    m_wrapper->OnTriggerButtonPressed();
}

void TrackerLLCallBackTW::OnTriggerButton1Pressed() {
    m_wrapper->OnTriggerButton1Pressed();
}

void TrackerLLCallBackTW::OnTriggerButton2Pressed() {
    m_wrapper->OnTriggerButton2Pressed();
}

void TrackerLLCallBackTW::OnTriggerButton3Pressed() {
    m_wrapper->OnTriggerButton3Pressed();
}

void TrackerLLCallBackTW::OnTriggerButton4Pressed() {
    m_wrapper->OnTriggerButton4Pressed();
}

void TrackerLLCallBackTW::OnRuvavScannerButton1Pressed() {
    m_wrapper->OnRuvavScannerButton1Pressed();
}

void TrackerLLCallBackTW::OnRuvavScannerButton2Pressed() {
    m_wrapper->OnRuvavScannerButton2Pressed();
}

void TrackerLLCallBackTW::OnRuvavScannerButton3Pressed() {
    m_wrapper->OnRuvavScannerButton3Pressed();
}

void TrackerLLCallBackTW::OnRuvavScannerButton4Pressed() {
    m_wrapper->OnRuvavScannerButton4Pressed();
}

void TrackerLLCallBackTW::OnAPIButtonEvent1() {
    m_wrapper->OnAPIButtonEvent1();
}

void TrackerLLCallBackTW::OnAPIButtonEvent2() {
    m_wrapper->OnAPIButtonEvent2();
}

void TrackerLLCallBackTW::OnAPIButtonEvent3() {
    m_wrapper->OnAPIButtonEvent3();
}

void TrackerLLCallBackTW::OnMfcrRetrosReloaded(QStringList& reflectorNames) {
    m_wrapper->OnMfcrRetrosReloaded(reflectorNames);
}

void TrackerLLCallBackTW::SetActiveReflectorAndTargetInUI(const QString& reflectorName,
                                                          const QString& targetName) {
    m_wrapper->SetActiveReflectorAndTargetInUI(reflectorName, targetName);
}

void TrackerLLCallBackTW::SetActiveTargetToMatchActiveReflector(bool flag) {
    m_wrapper->SetActiveTargetToMatchActiveReflector(flag);
}

void TrackerLLCallBackTW::SetWeatherFromSource() {
    m_wrapper->SetWeatherFromSource();
}

void TrackerLLCallBackTW::SetGetWeatherTimer(const int& ms) {
    m_wrapper->SetGetWeatherTimer(ms);
}

void TrackerLLCallBackTW::KillGetWeatherTimer() {
    m_wrapper->KillGetWeatherTimer();
}

// A fixed answer that touches neither the wrapper nor the process.
bool TrackerLLCallBackTW::SpareEntry() {
    return true;
}

void TrackerLLCallBackTW::UpdateTrackingStatus() {
    m_wrapper->UpdateTrackingStatus();
}

void TrackerLLCallBackTW::OnScanEnded() {
    m_wrapper->OnScanEnded();
}

// Decides who gets the driver's points. A running process that does not pass data through takes
// the whole set; otherwise the points go to the host under a kind chosen below. False means that
// nothing was handed to the host, or that the process returned false.
bool TrackerLLCallBackTW::OnDataReady(TkrDataSet& points) {
    RunningProcessLink* process = RunningProcess();
    // The process gets the set even when it is empty, because the check for that comes later. A
    // process that passes data through is treated as if none were running.
    if (process && !process->PassesDataThrough())
        return process->OnDriverData(points);
    TrackerLowLevel* driver = m_wrapper->GetDriver();
    // The emptiness test protects GetAt(0) below, whose result is dereferenced at once; the driver
    // is needed for its camera view and total station answers.
    if (!driver || points.IsEmpty())
        return false;
    // From here only the first point counts, except in the stream case without a 6D target, which
    // sends the whole set.
    const TkrData& point = *points.GetAt(0);
    const TrackerTypeTraits& traits = TrackerTraits(m_wrapper->GetTrackerType());
    // This starting value survives only if no branch below replaces it, which requires the driver
    // to be a total station.
    HostDataKind dataKind = HostDataKind::TotalStation;
    if (traits.sixDData == HostDataKind::SixDInline) {
        // Inline 6D data needs an active 6D target; without one the points are refused and nothing
        // is sent. As this kind is tested first, such a tracker never reaches the camera view
        // branch.
        if (!m_wrapper->IsActiveTarget6D())
            return false;
        dataKind = HostDataKind::SixDInline;
    } else if (traits.cameraView && driver->cameraViewOpen) {
        // Tested before the stream kind, so while the camera view is open, a streaming 6D
        // tracker's point goes out as camera view data.
        dataKind = HostDataKind::CameraView;
    } else if (traits.sixDData == HostDataKind::SixDStream) {
        dataKind = HostDataKind::SixDStream;
        // A streaming tracker without a 6D target still delivers: the whole set goes over under
        // the stream kind, and the single-point path below is skipped.
        if (!m_wrapper->IsActiveTarget6D()) {
            m_wrapper->OnMeasurementsForVX(points, static_cast<int>(dataKind));
            return true;
        }
    } else if (!driver->IsTotalStation()) {
        // Neither a 6D kind, an open camera view nor a total station: there is no host kind for
        // the data, so the driver is told it was not taken.
        return false;
    }
    // Whatever the wrapper may write into this variable is not read back.
    int kind = static_cast<int>(dataKind);
    // PointInInches scales its own copy, so MakeTransform still works on the point as the driver
    // measured it.
    m_wrapper->OnMeasurementForVX(PointInInches(point), point.MakeTransform(), kind);
    // True says the point was handed over; it carries no news of what the host did with it.
    return true;
}

// The search is run by the wrapper's owner, which may be absent; then the miss is logged and the
// driver gets false, as if no lock had been found.
bool TrackerLLCallBackTW::ADMSearchLock(double radius, double seedDistance, int timeOut) {
    TrackerWrapperOwner* owner = m_wrapper->GetOwner();
    if (!owner) {
        AppLog::Info(QStringLiteral("TrackerLLCallBackTW: ADM search without an owner."));
        return false;
    }
    // The owner's call needs an end state, but it is dropped on return; the driver learns only the
    // bool.
    TkrProcessEndState endState;
    // Both lengths change from metres to inches while the time-out goes over unchanged. A radius
    // of 0.05 becomes about 1.9685 and a seed distance of 3 about 118.11.
    return owner->ADMSearchLock(endState, radius * kMetresToInches, seedDistance * kMetresToInches,
                                timeOut);
}
