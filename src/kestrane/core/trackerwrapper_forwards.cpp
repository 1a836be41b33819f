/*
 * Passes calls on the wrapper to the tracker driver behind m_driver, testing that pointer on each
 * call so that a wrapper with no driver can still be used. The first part hands arguments and
 * results straight through, in a few cases under another driver name or with a fixed argument. The
 * later part also reads and writes the driver's settings and data members directly, which stores a
 * value without calling the driver. Nothing is cached here, so a value set while there is no
 * driver is lost.
 */
#include "kestrane/core/trackerwrapper.h"

#include "kestrane/base/remoteifmreset.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"

#include <limits>

// Without a driver every forward answers false, 0 or nothing.

bool TrackerWrapper::ApplyMeasurementMode() {
    return m_driver && m_driver->ApplyMeasurementMode();
}

// The lines go on by non-const reference, so the driver works on the caller's own object and may
// change it. The caller should not count on it being the same afterwards.
bool TrackerWrapper::ApplyScanLineChanges(ScanPolyLines& lines, bool flag) {
    return m_driver && m_driver->ApplyScanLineChanges(lines, flag);
}

bool TrackerWrapper::ApplyScanRegionChanges(ScanRegions& regions, bool flag) {
    return m_driver && m_driver->ApplyScanRegionChanges(regions, flag);
}

// Without a driver the call returns false and intensity keeps whatever the caller had in it. Test
// the result before using the value; the other getters here with output arguments follow the same
// rule.
bool TrackerWrapper::BeamIntensity(double& intensity) {
    return m_driver && m_driver->BeamIntensity(intensity);
}

bool TrackerWrapper::BubbleLevel() {
    return m_driver && m_driver->BubbleLevel();
}

bool TrackerWrapper::CanDoRuvavGoAndMeasure() {
    return m_driver && m_driver->CanDoRuvavGoAndMeasure();
}

bool TrackerWrapper::CanOnlyDoDiscreteMeasurementOnController() {
    return m_driver && m_driver->CanOnlyDoDiscreteMeasurementOnController();
}

// False also covers having no driver, so it does not prove that a connected tracker refuses to
// shut down.
bool TrackerWrapper::CanShutDownTracker() {
    return m_driver && m_driver->CanShutDownTracker();
}

bool TrackerWrapper::CloseCameraView() {
    return m_driver && m_driver->CloseCameraView();
}

bool TrackerWrapper::ConnectLMFIO(const QString& address) {
    return m_driver && m_driver->ConnectLMFIO(address);
}

bool TrackerWrapper::DeselectActiveProbeTipByName(const QString& name) {
    return m_driver && m_driver->DeselectActiveProbeTipByName(name);
}

bool TrackerWrapper::DisconnectLMFIO() {
    return m_driver && m_driver->DisconnectLMFIO();
}

// Asks the driver to disconnect but does not clear m_driver here, so later calls are still
// forwarded for as long as that pointer stays set.
bool TrackerWrapper::DisconnectTracker() {
    return m_driver && m_driver->DisconnectTracker();
}

void TrackerWrapper::EditTrackerSettings() {
    if (m_driver)
        m_driver->EditTrackerSettings();
}

bool TrackerWrapper::EnsureInFrontFace() {
    return m_driver && m_driver->EnsureInFrontFace();
}

// The period is written only by the driver. Start it with a sensible value if the result might be
// ignored.
bool TrackerWrapper::GetCloudDataSendingPeriod(double& period) {
    return m_driver && m_driver->GetCloudDataSendingPeriod(period);
}

bool TrackerWrapper::GetCurrentFace(QString& face) {
    return m_driver && m_driver->GetCurrentFace(face);
}

bool TrackerWrapper::GetLevelCompStatusAndUpdateButton() {
    return m_driver && m_driver->GetLevelCompStatusAndUpdateButton();
}

bool TrackerWrapper::GetMeasurementImpedimentList(QString& list) {
    return m_driver && m_driver->GetMeasurementImpedimentList(list);
}

bool TrackerWrapper::GetOppositeFace(QString& face) {
    return m_driver && m_driver->GetOppositeFace(face);
}

bool TrackerWrapper::GetReflectorCenterForBeamReset(Vector& centre) {
    return m_driver && m_driver->GetReflectorCenterForBeamReset(centre);
}

// Both outputs belong to one answer, and neither is touched without a driver.
bool TrackerWrapper::GetStationaryMeasMode(double& seconds, bool& flag) {
    return m_driver && m_driver->GetStationaryMeasMode(seconds, flag);
}

bool TrackerWrapper::GetStatus(QStringList& lines, bool problemsOnly) {
    return m_driver && m_driver->GetStatus(lines, problemsOnly);
}

bool TrackerWrapper::GetSysInfo(QStringList& lines) {
    return m_driver && m_driver->GetSysInfo(lines);
}

// All three outputs come from one driver call, so the face count, the locked index and the text
// describe the same moment as far as the driver keeps them together. Asking for them separately
// would lose that.
bool TrackerWrapper::GetTMACMultiFaceNumFacesAndLockedFaceIndex(long& faces, long& lockedFace,
                                                                QString& text) {
    return m_driver &&
           m_driver->GetTMACMultiFaceNumFacesAndLockedFaceIndex(faces, lockedFace, text);
}

int TrackerWrapper::GetWeatherSource() {
    // The fallback is -1 rather than the 0 used by the other integer getters in this file, so
    // callers must allow for a negative source.
    return m_driver ? m_driver->GetWeatherSource() : -1;
}

bool TrackerWrapper::GetWRTLStatusAndChannel(bool& status, int& channel) {
    return m_driver && m_driver->GetWRTLStatusAndChannel(status, channel);
}

bool TrackerWrapper::HasDiscreteMeasurementOnController() {
    return m_driver && m_driver->HasDiscreteMeasurementOnController();
}

bool TrackerWrapper::HasLevelComp() {
    return m_driver && m_driver->HasLevelComp();
}

bool TrackerWrapper::HasSurfaceScan() {
    return m_driver && m_driver->HasSurfaceScan();
}

bool TrackerWrapper::InitTracker() {
    return m_driver && m_driver->InitTracker();
}

bool TrackerWrapper::IsCameraViewOpen() {
    return m_driver && m_driver->IsCameraViewOpen();
}

bool TrackerWrapper::IsExternalTriggerSet() {
    return m_driver && m_driver->IsExternalTriggerSet();
}

bool TrackerWrapper::IsLaserWarmedUp() {
    return m_driver && m_driver->IsLaserWarmedUp();
}

bool TrackerWrapper::IsLMFRDSAutoSwitchingOn() {
    return m_driver && m_driver->IsLMFRDSAutoSwitchingOn();
}

bool TrackerWrapper::IsLockedOnIProbe() {
    return m_driver && m_driver->IsLockedOnIProbe();
}

bool TrackerWrapper::IsOKToSend6DProbeModel() {
    return m_driver && m_driver->IsOKToSend6DProbeModel();
}

bool TrackerWrapper::IsOKtoSet3dTargetActive() {
    return m_driver && m_driver->IsOKtoSet3dTargetActive();
}

bool TrackerWrapper::IsOKtoSet6dTargetActive() {
    return m_driver && m_driver->IsOKtoSet6dTargetActive();
}

bool TrackerWrapper::IsPowerLockAvailable() {
    return m_driver && m_driver->IsPowerLockAvailable();
}

bool TrackerWrapper::IsPowerLockOn() {
    return m_driver && m_driver->IsPowerLockOn();
}

bool TrackerWrapper::IsRobotProgActive() {
    return m_driver && m_driver->IsRobotProgActive();
}

bool TrackerWrapper::IsRunningProbeManagement() {
    return m_driver && m_driver->IsRunningProbeManagement();
}

bool TrackerWrapper::IsScannerActive() {
    return m_driver && m_driver->IsScannerActive();
}

bool TrackerWrapper::IsTotalStation() {
    return m_driver && m_driver->IsTotalStation();
}

bool TrackerWrapper::IsTrackingOn() {
    return m_driver && m_driver->IsTrackingOn();
}

bool TrackerWrapper::IsValid6DStatus() {
    return m_driver && m_driver->IsValid6DStatus();
}

// Four bools follow the vector, and the compiler will not notice if two are swapped. Keep their
// order the same here, in the driver and at the call sites.
bool TrackerWrapper::Jog(const Vector& delta, bool relative, bool second, bool report,
                         bool fourth) {
    return m_driver && m_driver->Jog(delta, relative, second, report, fourth);
}

bool TrackerWrapper::LevelCompFlagIsOn() {
    return m_driver && m_driver->LevelCompFlagIsOn();
}

void TrackerWrapper::LevelSetUp() {
    if (m_driver)
        m_driver->LevelSetUp();
}

bool TrackerWrapper::LoadCurrentScanLines(ScanPolyLines& lines) {
    return m_driver && m_driver->LoadCurrentScanLines(lines);
}

bool TrackerWrapper::LoadCurrentScanRegions(ScanRegions& regions) {
    return m_driver && m_driver->LoadCurrentScanRegions(regions);
}

bool TrackerWrapper::MeasureAllYouCanSee() {
    return m_driver && m_driver->MeasureAllYouCanSee();
}

bool TrackerWrapper::MeasureCameraScan() {
    return m_driver && m_driver->MeasureCameraScan();
}

// False is also the answer without a driver, so it means that no reset is known to be needed, not
// that the distance meter has been checked.
bool TrackerWrapper::NeedADMReset() {
    return m_driver && m_driver->NeedADMReset();
}

bool TrackerWrapper::PerformIVisionMultiSMRMeasurement() {
    return m_driver && m_driver->PerformIVisionMultiSMRMeasurement();
}

void TrackerWrapper::PerformVirtualLevel() {
    if (m_driver)
        m_driver->PerformVirtualLevel();
}

// The target goes in through xyz and the position comes back in reached, which stays as the caller
// left it when there is no driver.
bool TrackerWrapper::PointAtAndGetPos(const Vector& xyz, Vector& reached) {
    return m_driver && m_driver->PointAtAndGetPos(xyz, reached);
}

bool TrackerWrapper::PopCameraView() {
    return m_driver && m_driver->PopCameraView();
}

bool TrackerWrapper::PopDriveADMUI() {
    return m_driver && m_driver->PopDriveADMUI();
}

void TrackerWrapper::PopIProbeGlbDlg() {
    if (m_driver)
        m_driver->PopIProbeGlbDlg();
}

void TrackerWrapper::PopIProbeOffsetDlg() {
    if (m_driver)
        m_driver->PopIProbeOffsetDlg();
}

bool TrackerWrapper::PopIVisionDlg() {
    return m_driver && m_driver->PopIVisionDlg();
}

bool TrackerWrapper::PopProbeManagement() {
    return m_driver && m_driver->PopProbeManagement();
}

void TrackerWrapper::PopTrackerSpecificSettingsDlg() {
    if (m_driver)
        m_driver->PopTrackerSpecificSettingsDlg();
}

bool TrackerWrapper::PowerSearch(bool flag, int value) {
    return m_driver && m_driver->PowerSearch(flag, value);
}

bool TrackerWrapper::ReadPartTemperature(double& value) {
    return m_driver && m_driver->ReadPartTemperature(value);
}

// The wait flag is only handed on. Without a driver the call returns false at once, whatever wait
// says.
bool TrackerWrapper::ReInitTracker(bool wait) {
    return m_driver && m_driver->ReInitTracker(wait);
}

bool TrackerWrapper::RunAutoCompNoUI(bool flag) {
    return m_driver && m_driver->RunAutoCompNoUI(flag);
}

bool TrackerWrapper::RunAutomatedMfcrChecks_Cals() {
    return m_driver && m_driver->RunAutomatedMfcrChecks_Cals();
}

bool TrackerWrapper::RunCompIT() {
    return m_driver && m_driver->RunCompIT();
}

bool TrackerWrapper::RunFaroDirectAngularAccuracyCheck() {
    return m_driver && m_driver->RunFaroDirectAngularAccuracyCheck();
}

bool TrackerWrapper::RunFaroDirectIFMADMCheck() {
    return m_driver && m_driver->RunFaroDirectIFMADMCheck();
}

bool TrackerWrapper::RunFaroDirectSelfComp() {
    return m_driver && m_driver->RunFaroDirectSelfComp();
}

bool TrackerWrapper::RunFaroNoUIAAC() {
    return m_driver && m_driver->RunFaroNoUIAAC();
}

bool TrackerWrapper::RunFaroNoUIQuickCompensation() {
    return m_driver && m_driver->RunFaroNoUIQuickCompensation();
}

bool TrackerWrapper::RunInnovoTeach() {
    return m_driver && m_driver->RunInnovoTeach();
}

bool TrackerWrapper::RunInnovoTeachMeasurement() {
    return m_driver && m_driver->RunInnovoTeachMeasurement();
}

bool TrackerWrapper::RunInSimulation() {
    return m_driver && m_driver->RunInSimulation();
}

// Returns nothing, so a caller cannot learn from this call whether the step ran or was skipped for
// want of a driver.
void TrackerWrapper::RunPostInitStep() {
    if (m_driver)
        m_driver->RunPostInitStep();
}

bool TrackerWrapper::SelectTkrCompensation(const QString& name) {
    return m_driver && m_driver->SelectTkrCompensation(name);
}

bool TrackerWrapper::SendRobotGo(double value) {
    return m_driver && m_driver->SendRobotGo(value);
}

bool TrackerWrapper::SetAnglesOnly(bool on) {
    return m_driver && m_driver->SetAnglesOnly(on);
}

bool TrackerWrapper::SetDistanceMode_Faro(int mode) {
    return m_driver && m_driver->SetDistanceMode_Faro(mode);
}

bool TrackerWrapper::SetExternalTrigger() {
    return m_driver && m_driver->SetExternalTrigger();
}

bool TrackerWrapper::SetExternalTriggerForTMACTouchProbe(bool on) {
    return m_driver && m_driver->SetExternalTriggerForTMACTouchProbe(on);
}

bool TrackerWrapper::SetHardwareAcquisitionMode(int mode) {
    return m_driver && m_driver->SetHardwareAcquisitionMode(mode);
}

void TrackerWrapper::SetInnovoMeasDurationSeconds(double seconds) {
    if (m_driver)
        m_driver->SetInnovoMeasDurationSeconds(seconds);
}

void TrackerWrapper::SetInnovoMultiMeasTimeoutSeconds(double seconds) {
    if (m_driver)
        m_driver->SetInnovoMultiMeasTimeoutSeconds(seconds);
}

bool TrackerWrapper::SetInnovoTeachMeasIterations(int iterations) {
    return m_driver && m_driver->SetInnovoTeachMeasIterations(iterations);
}

// The path is taken by value, so the caller's string cannot be changed through this call.
bool TrackerWrapper::SetInnovoTeachMeasXMLPath(QString path) {
    return m_driver && m_driver->SetInnovoTeachMeasXMLPath(path);
}

bool TrackerWrapper::SetInstForSVIMeas() {
    return m_driver && m_driver->SetInstForSVIMeas();
}

bool TrackerWrapper::SetInternalTrigger() {
    return m_driver && m_driver->SetInternalTrigger();
}

bool TrackerWrapper::SetLevelCompAndReInitIfNeeded(bool on) {
    return m_driver && m_driver->SetLevelCompAndReInitIfNeeded(on);
}

bool TrackerWrapper::SetMeasureWithNoTip(bool on) {
    return m_driver && m_driver->SetMeasureWithNoTip(on);
}

bool TrackerWrapper::SetMotorModeTracking() {
    return m_driver && m_driver->SetMotorModeTracking();
}

bool TrackerWrapper::SetReflectorParametersViaRemoteMeasCommand(const QString& first,
                                                                const QString& second) {
    return m_driver && m_driver->SetReflectorParametersViaRemoteMeasCommand(first, second);
}

bool TrackerWrapper::SetRunInSimulation() {
    return m_driver && m_driver->SetRunInSimulation();
}

bool TrackerWrapper::SetScanLinesWithOVC(ScanPolyLines& lines) {
    return m_driver && m_driver->SetScanLinesWithOVC(lines);
}

bool TrackerWrapper::SetScannerProfile(const QString& profile) {
    return m_driver && m_driver->SetScannerProfile(profile);
}

bool TrackerWrapper::SetScanRegionsWithOVC(ScanRegions& regions) {
    return m_driver && m_driver->SetScanRegionsWithOVC(regions);
}

void TrackerWrapper::SetSimulationDataArray(const VectorArray& data) {
    if (m_driver)
        m_driver->SetSimulationDataArray(data);
}

// The parameters are passed by non-const reference, so the driver may adjust them in place and the
// caller can see the changes.
bool TrackerWrapper::SetStartParams(TkrStartParams& params) {
    return m_driver && m_driver->SetStartParams(params);
}

// The setter takes its two values in the same order as GetStationaryMeasMode returns them, seconds
// first and then the flag.
bool TrackerWrapper::SetStationaryMeasMode(const double& seconds, const bool& flag) {
    return m_driver && m_driver->SetStationaryMeasMode(seconds, flag);
}

void TrackerWrapper::SetToRunWithoutInitRequirements() {
    if (m_driver)
        m_driver->SetToRunWithoutInitRequirements();
}

bool TrackerWrapper::SetTrackerIP(const QString& address) {
    return m_driver && m_driver->SetTrackerIP(address);
}

void TrackerWrapper::SetTrackerName(const QString& name) {
    if (m_driver)
        m_driver->SetTrackerName(name);
}

bool TrackerWrapper::SetWRTLChannel(int channel) {
    return m_driver && m_driver->SetWRTLChannel(channel);
}

bool TrackerWrapper::ShowOptionToUseSavedVLFrame(bool show) {
    return m_driver && m_driver->ShowOptionToUseSavedVLFrame(show);
}

bool TrackerWrapper::ShutDownTracker() {
    return m_driver && m_driver->ShutDownTracker();
}

bool TrackerWrapper::StartScannerMeasurement() {
    return m_driver && m_driver->StartScannerMeasurement();
}

bool TrackerWrapper::StopScannerMeasurement() {
    return m_driver && m_driver->StopScannerMeasurement();
}

bool TrackerWrapper::SwitchToLMF() {
    return m_driver && m_driver->SwitchToLMF();
}

bool TrackerWrapper::SwitchToRDS() {
    return m_driver && m_driver->SwitchToRDS();
}

void TrackerWrapper::TellTkrToInitAtStartUp() {
    if (m_driver)
        m_driver->TellTkrToInitAtStartUp();
}

bool TrackerWrapper::TerminateTracker() {
    return m_driver && m_driver->TerminateTracker();
}

bool TrackerWrapper::TkrCanStreamData() {
    return m_driver && m_driver->TkrCanStreamData();
}

// The argument is an unsigned char, not a bool, and is passed on as it is. A value such as 2
// reaches the driver as 2 and is not reduced to 1 here.
bool TrackerWrapper::ToggleHoldPositionNoBeamLock(unsigned char on) {
    return m_driver && m_driver->ToggleHoldPositionNoBeamLock(on);
}

bool TrackerWrapper::ToggleLaser(unsigned char on) {
    return m_driver && m_driver->ToggleLaser(on);
}

bool TrackerWrapper::ToggleLMFRDSAutoSwitching(bool on) {
    return m_driver && m_driver->ToggleLMFRDSAutoSwitching(on);
}

bool TrackerWrapper::ToggleMotors(unsigned char on) {
    return m_driver && m_driver->ToggleMotors(on);
}

bool TrackerWrapper::TogglePowerLock(bool on) {
    return m_driver && m_driver->TogglePowerLock(on);
}

bool TrackerWrapper::ToggleSendReflectorPositions(bool on) {
    return m_driver && m_driver->ToggleSendReflectorPositions(on);
}

bool TrackerWrapper::ToggleSpiralSearch(bool on) {
    return m_driver && m_driver->ToggleSpiralSearch(on);
}

bool TrackerWrapper::ToggleTracking(bool on) {
    return m_driver && m_driver->ToggleTracking(on);
}

bool TrackerWrapper::TrackerSleep(const QDateTime& until) {
    return m_driver && m_driver->TrackerSleep(until);
}

bool TrackerWrapper::TrackerSpecificOpChecks_Cals() {
    return m_driver && m_driver->TrackerSpecificOpChecks_Cals();
}

bool TrackerWrapper::TriggerIProbeMeas() {
    return m_driver && m_driver->TriggerIProbeMeas();
}

bool TrackerWrapper::UpdateAreaScanRegionsInOVC(ScanRegions& regions) {
    return m_driver && m_driver->UpdateAreaScanRegionsInOVC(regions);
}

bool TrackerWrapper::UpdateLinesInOVC(ScanPolyLines& lines) {
    return m_driver && m_driver->UpdateLinesInOVC(lines);
}

bool TrackerWrapper::UpdatePatchScanRegionsInOVC(ScanRegions& regions) {
    return m_driver && m_driver->UpdatePatchScanRegionsInOVC(regions);
}

// Without a driver this returns false immediately instead of waiting out the given seconds, so a
// caller that loops on it needs its own delay or exit.
bool TrackerWrapper::WaitForRobotPosReached(double seconds) {
    return m_driver && m_driver->WaitForRobotPosReached(seconds);
}

// Enabling and disabling are one driver method with opposite arguments. In both, true means that
// the driver accepted the request, not that vision is on.
bool TrackerWrapper::EnableIVision() {
    return m_driver && m_driver->EnableIVision(true);
}

bool TrackerWrapper::DisableIVision() {
    return m_driver && m_driver->EnableIVision(false);
}

// The driver's method takes a flag that this one does not offer. It is fixed to false, so a caller
// who needs the other setting cannot get it through here.
void TrackerWrapper::MonitorLevel() {
    if (m_driver)
        m_driver->MonitorLevel(false);
}

// Uses the driver's PointAt with its second argument fixed to false. Changing that constant would
// change the behaviour for all callers of this method.
bool TrackerWrapper::PointAtNoUI(const Vector& target) {
    return m_driver && m_driver->PointAt(target, false);
}

// Fixes the driver's argument to true, and callers cannot choose otherwise.
bool TrackerWrapper::ReloadMfcrReflectorsAndProbes() {
    return m_driver && m_driver->ReloadMfcrReflectorsAndProbes(true);
}

bool TrackerWrapper::SetTrackerForUseWithAutomationInterface() {
    return m_driver && m_driver->SetTrackerForUseWithAutomationInterface();
}

// Goes to the driver's GetScanParameters, not to a method of the same name. The bool sits fourth
// among the doubles, so the order has to be kept when either signature changes.
bool TrackerWrapper::GetSVISettings(double& first, double& second, double& third, bool& flag,
                                    double& fifth) {
    return m_driver && m_driver->GetScanParameters(first, second, third, flag, fifth);
}

// The driver's name for this is GetExtraScanData. The time is valid only if the call returns true;
// otherwise seconds may still hold the caller's old value.
bool TrackerWrapper::GetEstimatedScanTime(const QString& scanProfileName, double& seconds) {
    return m_driver && m_driver->GetExtraScanData(scanProfileName, seconds);
}

// ---- Driver members ----------------------------------------------------------

double TrackerWrapper::GetADMSearchRadius() const {
    // Reads the stored setting and does not ask the instrument. Without a driver the answer is
    // 0.0, which looks the same as a stored radius of zero.
    return m_driver ? m_driver->settings.admSearchRadius : 0.0;
}

void TrackerWrapper::SetADMSearchRadius(const double& radius) {
    if (m_driver)
        m_driver->settings.admSearchRadius = radius;
}

double TrackerWrapper::GetADMSeedDistance() const {
    return m_driver ? m_driver->settings.admSearchSeedDistance : 0.0;
}

// With the raisesShortADMSeed trait, a distance of 0.1 is stored as 0.5, while 0.166 and 0.3 are
// kept because only values below 0.166 are replaced. Other trackers keep 0.1. GetADMSeedDistance
// may therefore return something other than what was set.
void TrackerWrapper::SetADMSeedDistance(const double& distance) {
    if (!m_driver)
        return;
    // Such a tracker cannot search from closer than this.
    m_driver->settings.admSearchSeedDistance =
        TrackerTraits(m_trackerType).raisesShortADMSeed && distance < 0.166 ? 0.5 : distance;
}

double TrackerWrapper::GetADMTimeout() const {
    return m_driver ? double(m_driver->settings.admSearchTimeOut) : 0.0;
}

// The setting holds whole seconds and the cast drops the fraction: 2.9 is stored as 2 and 0.9 as
// 0, and GetADMTimeout then returns those whole numbers. The value must fit in 32 bits, since the
// cast is undefined outside that range.
void TrackerWrapper::SetADMTimeout(const double& seconds) {
    if (m_driver)
        m_driver->settings.admSearchTimeOut = static_cast<std::int32_t>(seconds);
}

bool TrackerWrapper::GetADMWaitForTarget() const {
    return m_driver && m_driver->settings.waitForTarget;
}

void TrackerWrapper::SetADMWaitForTarget(bool on) {
    if (m_driver)
        m_driver->settings.waitForTarget = on;
}

// Returns the stored code as a plain int. A 0 may be a real setting or the lack of a driver.
int TrackerWrapper::GetBeamBreakBehavior() const {
    return m_driver ? m_driver->settings.beamBreakBehavior : 0;
}

bool TrackerWrapper::GetAutoStartWatchUpdate() const {
    return m_driver && m_driver->settings.autoStartWatchUpdate;
}

void TrackerWrapper::SetAutoStartWatchUpdate(bool on) {
    if (m_driver)
        m_driver->settings.autoStartWatchUpdate = on;
}

// VX in the name is the host in the driver's settings: the value comes from
// updateHostWhenNotMeasuring.
bool TrackerWrapper::GetUpdateVXWhenNotMeasuring() const {
    return m_driver && m_driver->settings.updateHostWhenNotMeasuring;
}

// Reads the driver's member directly, whereas SetDistanceMode_Faro goes through a driver call.
// After a failed set this still shows whatever the driver holds.
int TrackerWrapper::GetDistanceMode_Faro() const {
    return m_driver ? m_driver->DistanceMode_Faro : 0;
}

double TrackerWrapper::GetControllerSamplingRMSErr() const {
    // NaN marks the lack of a result, since 0.0 would read as a perfect error figure. Test it with
    // std::isnan, because NaN compares unequal even to itself and makes every less-than or
    // greater-than test false.
    return m_driver ? m_driver->ControllerSamplingRMSErr : std::numeric_limits<double>::quiet_NaN();
}

QString TrackerWrapper::GetControllerSamplingInputParams() const {
    return m_driver ? m_driver->controllerSamplingInputParams : QString();
}

QString TrackerWrapper::GetControllerSamplingOutputParams() const {
    return m_driver ? m_driver->controllerSamplingOutputParams : QString();
}

// Only sets a flag on the driver. No driver method is called, so the effect depends on when the
// driver next reads the flag.
void TrackerWrapper::BlockScannerData(bool on) {
    if (m_driver)
        m_driver->BlockScannerData = on;
}

void TrackerWrapper::EnableFaroCameraSearch(bool on) {
    if (m_driver)
        m_driver->FaroCameraSearch = on;
}

// Stores the flag and reports nothing, unlike SetExternalTrigger, which calls the driver and
// returns its answer.
void TrackerWrapper::SetExternalTTLTrigger(bool on) {
    if (m_driver)
        m_driver->ExternalTTLTrigger = on;
}

void TrackerWrapper::SetHomeAtStartup(bool on) {
    if (m_driver)
        m_driver->settings.homeAtStartUp = on;
}

bool TrackerWrapper::GetHomeAtStartup() const {
    return m_driver && m_driver->settings.homeAtStartUp;
}

void TrackerWrapper::SetIteratingDiscretePts(bool on) {
    if (m_driver)
        m_driver->IteratingDiscretePts = on;
}

bool TrackerWrapper::SetLineScanThinningFactor(int factor) {
    if (m_driver)
        m_driver->LineScanThinningFactor = factor;
    // True is returned even if there was no driver and the factor was dropped, so the result
    // cannot be used to confirm the change. The factor is stored as given, including 0 or a
    // negative number.
    return true;
}

// Switches the filter only. Its limits are set separately by SetMinAngFilterParameters, and either
// call may come first because they write different members.
bool TrackerWrapper::ToggleLineScanMinAngleFilter(bool on) {
    if (m_driver)
        m_driver->LineScanMinAngleFilter = on;
    return true;
}

bool TrackerWrapper::SetMinAngFilterParameters(const double& minAngle, const double& maxDistance) {
    if (m_driver) {
        // Stores the two limits without turning the filter on; ToggleLineScanMinAngleFilter does
        // that. Both are stored as given, with no check on range or unit.
        m_driver->lineScanMinAngle = minAngle;
        m_driver->lineScanMaxDistance = maxDistance;
    }
    // As with the other line scan setters, true does not show that a driver was there to take the
    // values.
    return true;
}

void TrackerWrapper::SetTimeStampOffsetFromVX(double offset, bool use) {
    if (!m_driver)
        return;
    // The offset is stored even when use is false, replacing the earlier one. It is written before
    // the flag, so the flag is never switched on here ahead of its new offset.
    m_driver->timeStampOffsetFromHost = offset;
    m_driver->useTimeStampOffset = use;
}

// Keeps the size as text in reflectorSizeToken. It is not parsed or checked here, so a malformed
// size is not reported to the caller.
void TrackerWrapper::SetDefault3DReflectorSizeString(const QString& size) {
    if (m_driver)
        m_driver->reflectorSizeToken = size;
}

bool TrackerWrapper::IsSendingUpdatesInUDPStream() const {
    return m_driver && m_driver->IsSendingUpdatesInUDPStream();
}

void TrackerWrapper::ToggleSendUpdatesInUDPStream(bool on) {
    if (m_driver)
        m_driver->ToggleSendUpdatesInUDPStream(on);
}

// False without a driver means that no alarm is known, which is not the same as a tracker that
// reported none.
bool TrackerWrapper::AlarmConditionActive() {
    return m_driver && m_driver->AlarmConditionActive();
}

bool TrackerWrapper::CheckPartTempMonitorShutdownState() {
    return m_driver && m_driver->CheckPartTempMonitorShutdownState();
}

void TrackerWrapper::ReopenPartTempMonitor() {
    if (m_driver)
        m_driver->ReopenPartTempMonitor();
}

void TrackerWrapper::ShowWeatherDisplay() {
    if (m_driver)
        m_driver->ShowWeatherDisplay();
}

// Hands on the driver's own pointer, which is null without a driver, so test it before use. The
// wrapper neither stores nor deletes it.
ReflectorWrapper* TrackerWrapper::GetCurrentReflectors() {
    return m_driver ? m_driver->GetCurrentReflectors() : nullptr;
}

bool TrackerWrapper::SetCurrentReflectors(const ReflectorWrapper& library) {
    return m_driver && m_driver->SetCurrentReflectors(library);
}

// Test the result before reading out, which is left untouched when there is no driver.
bool TrackerWrapper::GetReflector(const QString& name, Reflector& out) {
    return m_driver && m_driver->GetReflector(name, out);
}

bool TrackerWrapper::SetRetroReflector(const Reflector& reflector) {
    return m_driver && m_driver->SetRetroReflector(reflector);
}

void TrackerWrapper::UpdateBeamState() {
    if (m_driver)
        m_driver->UpdateBeamState();
}

void TrackerWrapper::MonitorPartTemperature() {
    if (m_driver)
        m_driver->MonitorPartTemperature();
}

// Returns a copy, so changing it does not move the stored position; use SetLastGoodTkrPos for
// that. Without a driver it is a default-built Vector, with nothing to mark it as missing.
Vector TrackerWrapper::GetLastGoodTkrPosDHV() const {
    return m_driver ? m_driver->lastGoodPosition : Vector();
}

Vector TrackerWrapper::GetLastGoodTkrPosXYZ() const {
    // Converts to Cartesian first and then scales all three components. The factor is 1 / 0.0254,
    // the number of inches in a metre, so a stored distance of 2 comes out at about 78.74 from the
    // origin. Do not mix this result with the unscaled one from GetLastGoodTkrPosDHV.
    return GetLastGoodTkrPosDHV().RTPtoXYZ() * 39.37007874015748;
}

// Expects the same form and unit that GetLastGoodTkrPosDHV returns. A value from
// GetLastGoodTkrPosXYZ must not be passed back here, as nothing converts or scales it.
void TrackerWrapper::SetLastGoodTkrPos(const Vector& dhv) {
    if (m_driver)
        m_driver->lastGoodPosition = dhv;
}

QString TrackerWrapper::GetTrackerName() const {
    // The fallback is the text tkr, not an empty string, so an empty result can only come from a
    // driver whose name is empty.
    return m_driver ? m_driver->trackerName : QStringLiteral("tkr");
}

QString TrackerWrapper::GetTrackerSN() {
    if (!m_driver)
        return QString();
    // The refresh has to come before the read, or the serial could be left over from an earlier
    // query. This makes the getter more than a plain read, so avoid calling it in a tight loop.
    m_driver->UpdateTkrSystemInfo();
    return m_driver->GetTkrSystemInfo().serial;
}

QString TrackerWrapper::GetTrackerIP() {
    return m_driver ? m_driver->GetTrackerIP() : QString();
}

// Reads the system information as the driver now holds it, without the refresh that GetTrackerSN
// does. The answer is only as recent as the last update; HasIFM and HasOverviewCamera work the
// same way.
bool TrackerWrapper::HasADM() {
    return m_driver && m_driver->GetTkrSystemInfo().admCapable;
}

bool TrackerWrapper::HasIFM() {
    return m_driver && m_driver->GetTkrSystemInfo().ifmCapable;
}

bool TrackerWrapper::HasOverviewCamera() {
    return m_driver && m_driver->GetTkrSystemInfo().overviewCamera;
}

// Takes one field from the driver's status. Two such calls fetch the status twice, so IsStarted
// and IsOnRetro need not describe the same moment.
bool TrackerWrapper::IsStarted() {
    return m_driver && m_driver->GetTkrStatus().started;
}

bool TrackerWrapper::IsOnRetro() {
    return m_driver && m_driver->GetTkrStatus().onRetro;
}

// False covers both a peripheral that is not started or not valid and a wrapper with no driver.
bool TrackerWrapper::IsValidPeripheralStarted() {
    return m_driver && m_driver->GetTkrStatus().validPeripheralStarted;
}
