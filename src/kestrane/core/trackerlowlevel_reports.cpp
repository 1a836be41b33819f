// The driver's reports, handed to the callback if it has one.
#include "kestrane/core/trackerlowlevel.h"

#include "kestrane/core/trackerllcallback.h"

// Carries events, status and questions from the driver up to the callback. Each method tests the
// pointer first, so a driver can run with no callback attached: notifications then vanish, and
// questions get a fixed neutral answer such as false, 0, -1 or an empty object. Calls are made
// directly, with no queue, so a method returns only after the callback has. Reference arguments
// are passed straight through, which lets the callback write results into the caller's own
// variables.
bool TrackerLowLevel::CallBackCheckTrackerType(int& code) {
    return callback ? callback->CheckTrackerType(code) : false;
}

// kind is a non-const reference, so the callback may change it. Without a callback it keeps the
// value the caller gave it.
void TrackerLowLevel::OnMeasurementForVX(const Vector& dhv, const Transform& frame, int& kind) {
    if (callback)
        callback->OnMeasurementForVX(dhv, frame, kind);
}

// Both end points are passed as non-const references, so the caller should not count on them being
// unchanged afterwards.
void TrackerLowLevel::OnMeasurementLineForVX(Vector& start, Vector& end) {
    if (callback)
        callback->OnMeasurementLineForVX(start, end);
}

// The cloud is passed by reference and not copied here, so it must stay alive until the call
// returns.
void TrackerLowLevel::OnScannerMeasurementForVX(VXIPCloud& cloud, bool advanceGroup) {
    if (callback)
        callback->OnScannerMeasurementForVX(cloud, advanceGroup);
}

void TrackerLowLevel::OnLineScannerMeasurementForVX(VXIPScanStripeCloud& stripes,
                                                    bool advanceGroup) {
    if (callback)
        callback->OnLineScannerMeasurementForVX(stripes, advanceGroup);
}

void TrackerLowLevel::OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes,
                                                       bool advanceGroup) {
    if (callback)
        callback->OnLineScannerMeasurementE57ForVX(stripes, advanceGroup);
}

// The frame, name and notes are open to change by the callback, while radius and arcAngle go over
// by value.
void TrackerLowLevel::OnCircleForVX(Transform& frame, double radius, double arcAngle, QString& name,
                                    QStringList& notes) {
    if (callback)
        callback->OnCircleForVX(frame, radius, arcAngle, name, notes);
}

void TrackerLowLevel::OnSphereForVX(Vector& centre, double radius, QString& name,
                                    QStringList& notes) {
    if (callback)
        callback->OnSphereForVX(centre, radius, name, notes);
}

// The two lengths have the same type, so swapping them would compile; they must stay in the order
// first, second.
void TrackerLowLevel::OnSlotForVX(Transform& frame, double firstLength, double secondLength,
                                  int kind, QString& name, QStringList& notes) {
    if (callback)
        callback->OnSlotForVX(frame, firstLength, secondLength, kind, name, notes);
}

void TrackerLowLevel::OnImage(VXIPImage& image) {
    if (callback)
        callback->OnImage(image);
}

void TrackerLowLevel::OnPowerLockStatusChanged() {
    if (callback)
        callback->OnPowerLockStatusChanged();
}

void TrackerLowLevel::OnBeamValidIFMDistance() {
    if (callback)
        callback->OnBeamValidIFMDistance();
}

void TrackerLowLevel::OnBeamValidADMDistance() {
    if (callback)
        callback->OnBeamValidADMDistance();
}

void TrackerLowLevel::OnBeamBroken() {
    if (callback)
        callback->OnBeamBroken();
}

void TrackerLowLevel::On6DStatusChange(bool is6D) {
    if (callback)
        callback->On6DStatusChange(is6D);
}

void TrackerLowLevel::OnTargetMismatch() {
    if (callback)
        callback->OnTargetMismatch();
}

// Gives no result, so a caller that needs to know whether the abort was accepted has to use
// AbortProcess.
void TrackerLowLevel::AbortProcessDelayed() {
    if (callback)
        callback->AbortProcessDelayed();
}

// False can mean that the callback refused or that there is none; the two cases look the same to
// the caller.
bool TrackerLowLevel::AbortProcess() {
    return callback ? callback->AbortProcess() : false;
}

// The sensor level comes first and the controller level second. Both are doubles, so the compiler
// would not notice an exchange.
void TrackerLowLevel::OnBatteryStatus(const double& sensorLevel, const double& controllerLevel) {
    if (callback)
        callback->OnBatteryStatus(sensorLevel, controllerLevel);
}

void TrackerLowLevel::SetPromptText(const QString& text) {
    if (callback)
        callback->SetPromptText(text);
}

// Unlike SetPromptText this returns the callback's answer, with false when the text had nowhere to
// go.
bool TrackerLowLevel::SetStatusText(const QString& text) {
    return callback ? callback->SetStatusText(text) : false;
}

// Position comes before range, and neither is checked here: a range of 0 or a position beyond the
// range reaches the callback as it is.
bool TrackerLowLevel::SetProgress(int position, int range) {
    return callback ? callback->SetProgress(position, range) : false;
}

void TrackerLowLevel::SetBufferText(const QString& text) {
    if (callback)
        callback->SetBufferText(text);
}

void TrackerLowLevel::SetBufferProgress(int position, int range) {
    if (callback)
        callback->SetBufferProgress(position, range);
}

void TrackerLowLevel::BeepUser(const int& kind) {
    if (callback)
        callback->BeepUser(kind);
}

void TrackerLowLevel::SetRMSMonitorReading(const double& warning, const double& out, bool dontUse) {
    if (callback)
        callback->SetRMSMonitorReading(out, warning, dontUse);
}

// Without a callback none of the three references is written, so the caller must initialise them
// before asking.
void TrackerLowLevel::GetRMSMonitorThresholds(double& warning, double& out, bool& dontUse) {
    if (callback)
        callback->GetRMSMonitorThresholds(warning, out, dontUse);
}

void TrackerLowLevel::OnSetVXIRCBeamStateWaiting() {
    if (callback)
        callback->OnSetVXIRCBeamStateWaiting();
}

void TrackerLowLevel::UpdateVXIRCStatusErrorMsg(const QString& message, bool isError) {
    if (callback)
        callback->UpdateVXIRCStatusErrorMsg(message, isError);
}

void TrackerLowLevel::UpdateVXIRCLevelCompStatus(bool on) {
    if (callback)
        callback->UpdateVXIRCLevelCompStatus(on);
}

void TrackerLowLevel::UpdateVXIRCStatusFlag(bool value, int index) {
    if (callback)
        callback->UpdateVXIRCStatusFlag(value, index);
}

// Returns whatever the callback reports. With no callback nothing is locked and the result is 0. A
// successful lock needs its matching UnLockContainer, because nothing here releases it
// automatically.
int TrackerLowLevel::LockContainer(bool incrementGroup) {
    return callback ? callback->LockContainer(incrementGroup) : 0;
}

// Also gives 0 without a callback, so a lock and unlock pair does no harm in a driver that runs
// alone.
int TrackerLowLevel::UnLockContainer() {
    return callback ? callback->UnLockContainer() : 0;
}

void TrackerLowLevel::UpdateVXIRCStatus() {
    if (callback)
        callback->UpdateVXIRCStatus();
}

void TrackerLowLevel::SendUnsolicitedMeasurementNotificationToVXIRC(bool measuring) {
    if (callback)
        callback->SendUnsolicitedMeasurementNotificationToVXIRC(measuring);
}

void TrackerLowLevel::SetTrafficLightRed() {
    if (callback)
        callback->SetTrafficLightRed();
}

void TrackerLowLevel::SetTrafficLightYellow() {
    if (callback)
        callback->SetTrafficLightYellow();
}

void TrackerLowLevel::ResetStatusPollCount() {
    if (callback)
        callback->ResetStatusPollCount();
}

void TrackerLowLevel::SetWeatherSourceLight() {
    if (callback)
        callback->SetWeatherSourceLight();
}

// The && stops at a null pointer, so the restart is not attempted and the result is false.
bool TrackerLowLevel::RestartTracker() {
    return callback && callback->RestartTracker();
}

// Sends the search to the callback, not to this class's own ADMSearchLock, and does not fall back
// on that method when there is no callback. The order is radius, seed distance, timeout.
bool TrackerLowLevel::CallBackADMSearchLock(double radius, double seedDistance, int timeOut) {
    return callback ? callback->ADMSearchLock(radius, seedDistance, timeOut) : false;
}

// Without a callback this returns false at once: it does not wait and does not look at flag. A
// caller must therefore not take the return as proof that the process has ended. The flag pointer
// is passed on unchecked and has to stay valid for the whole wait.
bool TrackerLowLevel::WaitForProcessDoneOrUserStop(bool* flag, const QString& title,
                                                   const QString& prompt, const QString& status,
                                                   bool showMeasuring) {
    return callback
               ? callback->WaitForProcessDoneOrUserStop(flag, title, prompt, status, showMeasuring)
               : false;
}

// -1 marks that there was no callback to ask, so test for it before using the result as an index
// or in a switch.
int TrackerLowLevel::GetTrackerType() {
    return callback ? callback->GetTrackerType() : -1;
}

// Returned by value, so the caller holds a snapshot that does not follow later changes. Without a
// callback it is a default-constructed Transform.
Transform TrackerLowLevel::GetTkrToWorld() {
    return callback ? callback->GetTkrToWorld() : Transform();
}

// Without a callback the string is null, for which isEmpty() is true. Check that before joining a
// file name to it, or the path becomes relative or points at the root.
QString TrackerLowLevel::GetWorkingDirectory() {
    return callback ? callback->GetWorkingDirectory() : QString();
}

bool TrackerLowLevel::IsSendMeasWithUpdateSet() {
    return callback ? callback->IsSendMeasWithUpdateSet() : false;
}

// Defaults to false, so a driver without a callback behaves as if hardware is expected.
bool TrackerLowLevel::IsRunWithoutHardwareSet() {
    return callback ? callback->IsRunWithoutHardwareSet() : false;
}

// The default 0 differs from the mode 2 that silences BubbleLevel, so a driver without a callback
// still shows that message.
int TrackerLowLevel::GetUserInteractionMode() {
    return callback ? callback->GetUserInteractionMode() : 0;
}

void TrackerLowLevel::Remove6DTargetModel() {
    if (callback)
        callback->Remove6DTargetModel();
}

bool TrackerLowLevel::IsTrackerMeasuring() {
    return callback ? callback->IsTrackerMeasuring() : false;
}

void TrackerLowLevel::OnReportDataAvailable(const QStringList& lines) {
    if (callback)
        callback->OnReportDataAvailable(lines);
}

// message is filled only if the callback does so. With no callback false comes back with the old
// text still in it, so clear it first if it will be shown.
bool TrackerLowLevel::SelectMeasureProfileByName(const QString& profileName, QString& message) {
    return callback ? callback->SelectMeasureProfileByName(profileName, message) : false;
}

bool TrackerLowLevel::GetPtUsingVXIPParamsAndSendToVX() {
    return callback ? callback->GetPtUsingVXIPParamsAndSendToVX() : false;
}

// False means the pause was not confirmed, which includes having no callback. ResumeActiveProcess
// is the counterpart, and it reports no result.
bool TrackerLowLevel::PauseProcessAndWaitForStable() {
    return callback ? callback->PauseProcessAndWaitForStable() : false;
}

void TrackerLowLevel::ResumeActiveProcess() {
    if (callback)
        callback->ResumeActiveProcess();
}

// On a missing callback regions keeps its earlier contents, so test the result before using them.
bool TrackerLowLevel::GetCurrentScanRegions(ScanRegions& regions) {
    return callback ? callback->GetCurrentScanRegions(regions) : false;
}

// Nothing is kept in the driver; without a callback the regions are dropped and false is the only
// sign of it.
bool TrackerLowLevel::SetCurrentScanRegions(const ScanRegions& regions) {
    return callback ? callback->SetCurrentScanRegions(regions) : false;
}

// As with the regions, lines is not cleared when there is no callback to fill it.
bool TrackerLowLevel::GetCurrentScanLines(ScanPolyLines& lines) {
    return callback ? callback->GetCurrentScanLines(lines) : false;
}

bool TrackerLowLevel::SetCurrentScanLines(const ScanPolyLines& lines) {
    return callback ? callback->SetCurrentScanLines(lines) : false;
}

// The state comes first and the enabled flag second. Only the button is addressed: the driver's
// levelCompOn flag is not changed here.
void TrackerLowLevel::SetLevelCompButtonStatus(bool on, bool enabled) {
    if (callback)
        callback->SetLevelCompButtonStatus(on, enabled);
}

void TrackerLowLevel::OnAutomationData(const TkrData& data) {
    if (callback)
        callback->OnAutomationData(data);
}

// The unnumbered button has its own callback method and is not an alias for button 1, so a driver
// must report the one that was really pressed.
void TrackerLowLevel::OnTriggerButtonPressed() {
    if (callback)
        callback->OnTriggerButtonPressed();
}

void TrackerLowLevel::OnTriggerButton1Pressed() {
    if (callback)
        callback->OnTriggerButton1Pressed();
}

void TrackerLowLevel::OnTriggerButton2Pressed() {
    if (callback)
        callback->OnTriggerButton2Pressed();
}

void TrackerLowLevel::OnTriggerButton3Pressed() {
    if (callback)
        callback->OnTriggerButton3Pressed();
}

void TrackerLowLevel::OnTriggerButton4Pressed() {
    if (callback)
        callback->OnTriggerButton4Pressed();
}

// Scanner buttons use a separate set of callbacks from the trigger buttons, so button 1 here does
// not reach OnTriggerButton1Pressed.
void TrackerLowLevel::OnRuvavScannerButton1Pressed() {
    if (callback)
        callback->OnRuvavScannerButton1Pressed();
}

void TrackerLowLevel::OnRuvavScannerButton2Pressed() {
    if (callback)
        callback->OnRuvavScannerButton2Pressed();
}

void TrackerLowLevel::OnRuvavScannerButton3Pressed() {
    if (callback)
        callback->OnRuvavScannerButton3Pressed();
}

void TrackerLowLevel::OnRuvavScannerButton4Pressed() {
    if (callback)
        callback->OnRuvavScannerButton4Pressed();
}

// The list is passed as a non-const reference, so the callback may alter the caller's names.
void TrackerLowLevel::OnMfcrRetrosReloaded(QStringList& reflectorNames) {
    if (callback)
        callback->OnMfcrRetrosReloaded(reflectorNames);
}

// Both names are strings, so keep the reflector first and the target second; an exchange would
// still compile.
void TrackerLowLevel::SetActiveReflectorAndTargetInUI(const QString& reflectorName,
                                                      const QString& targetName) {
    if (callback)
        callback->SetActiveReflectorAndTargetInUI(reflectorName, targetName);
}

void TrackerLowLevel::SetActiveTargetToMatchActiveReflector(bool flag) {
    if (callback)
        callback->SetActiveTargetToMatchActiveReflector(flag);
}

void TrackerLowLevel::SetWeatherFromSource() {
    if (callback)
        callback->SetWeatherFromSource();
}

void TrackerLowLevel::UpdateTrackingStatus() {
    if (callback)
        callback->UpdateTrackingStatus();
}

void TrackerLowLevel::OnScanEnded() {
    if (callback)
        callback->OnScanEnded();
}

// Takes no argument but passes the driver's own dataReady member, so that must be up to date
// before the call. Without a callback the member is not used and the result is false.
bool TrackerLowLevel::OnDataReady() {
    return callback ? callback->OnDataReady(dataReady) : false;
}
