// The base forms of the driver's virtual operations: what a driver that
// does not override an operation answers. Action operations a driver cannot
// do answer false, so the host reads them as not supported.
#include "kestrane/core/trackerlowlevel.h"

#include "framework/ui/messagebox.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/trackerllcallback.h"
#include "ulvo/ulvolang.h"

#include <QStringList>

void TrackerLowLevel::AssertValid() const {}

void TrackerLowLevel::Dump() const {}

bool TrackerLowLevel::CheckTrackerType(int&) {
    return false;
}

void TrackerLowLevel::ToggleUpdateVXWhenNotMeasuring() {
    if (callback)
        callback->ToggleUpdateVXWhenNotMeasuring();
}

void TrackerLowLevel::ResetMeasurementState() {
    stopFlag = false;
    abortFlag = false;
}

bool TrackerLowLevel::InitTracker() {
    return AfxMessageBox(UlvoLang.Translate(QStringLiteral(
                             "This tracker does not have a separate Initialize command.\n\nIn "
                             "case you are running a script, would you like to return TRUE "
                             "anyway?")),
                         MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool TrackerLowLevel::ReInitTracker(bool) {
    return InitTracker();
}

bool TrackerLowLevel::IsScannerActive() {
    return false;
}

void TrackerLowLevel::TellTkrToInitAtStartUp() {}

bool TrackerLowLevel::SetTrackerIP(const QString&) {
    return false;
}

QString TrackerLowLevel::GetTrackerIP() {
    return QString();
}

bool TrackerLowLevel::SetStartParams(TkrStartParams&) {
    return false;
}

void TrackerLowLevel::SetToRunWithoutInitRequirements() {}

bool TrackerLowLevel::RunInSimulation() {
    return false;
}

bool TrackerLowLevel::SetRunInSimulation() {
    return false;
}

bool TrackerLowLevel::StartTracker() {
    return false;
}

bool TrackerLowLevel::DisconnectTracker() {
    return true;
}

bool TrackerLowLevel::TerminateTracker() {
    return false;
}

bool TrackerLowLevel::TrackerSpecificOpChecks_Cals() {
    return false;
}

bool TrackerLowLevel::RunAutomatedMfcrChecks_Cals() {
    return false;
}

void TrackerLowLevel::Spare01() {}

void TrackerLowLevel::SetTrackerName(const QString& name) {
    trackerName = name;
}

bool TrackerLowLevel::ApplyMeasurementMode() {
    return false;
}

bool TrackerLowLevel::SetReflectorParametersViaRemoteMeasCommand(const QString&, const QString&) {
    return false;
}

// An instrument without its own reflector selection accepts any reflector.
bool TrackerLowLevel::SetActiveReflector(const Reflector&) {
    return true;
}

bool TrackerLowLevel::DeselectActiveProbeTipByName(const QString&) {
    return false;
}

bool TrackerLowLevel::ReloadMfcrReflectorsAndProbes(bool) {
    return true;
}

TkrStatus& TrackerLowLevel::GetTkrStatus() {
    return status;
}

TkrSystemInfo& TrackerLowLevel::GetTkrSystemInfo() {
    return systemInfo;
}

bool TrackerLowLevel::GetDriverStateFlag() {
    return false;
}

bool TrackerLowLevel::SetStationaryMeasMode(const double&, const bool&) {
    return false;
}

bool TrackerLowLevel::GetStationaryMeasMode(double&, bool&) {
    return false;
}

bool TrackerLowLevel::SetHardwareAcquisitionMode(int) {
    return false;
}

void TrackerLowLevel::SetSimulationDataArray(const VectorArray&) {}

void TrackerLowLevel::EditTrackerSettings() {
    settings.PopDlg(this, 0, QString());
}

void TrackerLowLevel::PopTrackerSpecificSettingsDlg() {}

void TrackerLowLevel::DisplayTkrStatus() {}

void TrackerLowLevel::TkrUtilities() {}

void TrackerLowLevel::Program4ButtonRemote(const QString& title) {
    if (callback)
        callback->Program4ButtonRemote(title);
}

void TrackerLowLevel::ProgramRuvavScannerButtons(const QString& title) {
    if (callback)
        callback->ProgramRuvavScannerButtons(title);
}

void TrackerLowLevel::ProgramAPIButton(const QString& title) {
    if (callback)
        callback->ProgramAPIButton(title);
}

bool TrackerLowLevel::SetBeamBreakBehavior(int) {
    return false;
}

// The callback stores the behaviour, tells the host and applies it through
// SetBeamBreakBehavior.
void TrackerLowLevel::RequestBeamBreakBehavior(int behavior) {
    if (callback)
        callback->SetBeamBreakBehavior(behavior);
}

bool TrackerLowLevel::Home(const Reflector&, double) {
    return false;
}

bool TrackerLowLevel::HasHome(double) {
    return false;
}

bool TrackerLowLevel::ServiceActiveProcess() {
    return false;
}

bool TrackerLowLevel::PointAt(const Vector&, bool) {
    return false;
}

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

bool TrackerLowLevel::ToggleSendReflectorPositions(bool) {
    return true;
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

bool TrackerLowLevel::PopCameraView() {
    return false;
}

bool TrackerLowLevel::CloseCameraView() {
    return false;
}

bool TrackerLowLevel::IsCameraViewOpen() {
    return cameraViewOpen;
}

bool TrackerLowLevel::PopDriveADMUI() {
    return false;
}

bool TrackerLowLevel::ConfirmBackFaceShot() {
    return true;
}

bool TrackerLowLevel::EnsureInFrontFace() {
    return false;
}

bool TrackerLowLevel::ChangeFace() {
    return false;
}

bool TrackerLowLevel::SetDistanceMode_Faro(int) {
    return true;
}

void TrackerLowLevel::RunPostInitStep() {}

bool TrackerLowLevel::RunCompIT() {
    return false;
}

bool TrackerLowLevel::RunAutoCompNoUI(bool) {
    return false;
}

bool TrackerLowLevel::Spare04() {
    return false;
}

bool TrackerLowLevel::RunFaroDirectSelfComp() {
    return false;
}

bool TrackerLowLevel::RunFaroDirectAngularAccuracyCheck() {
    return false;
}

bool TrackerLowLevel::RunFaroDirectIFMADMCheck() {
    return false;
}

bool TrackerLowLevel::RunFaroNoUIQuickCompensation() {
    return false;
}

bool TrackerLowLevel::RunFaroNoUIAAC() {
    return false;
}

bool TrackerLowLevel::Spare05() {
    return false;
}

bool TrackerLowLevel::Spare06() {
    return false;
}

bool TrackerLowLevel::Spare07() {
    return false;
}

bool TrackerLowLevel::SetTrackerForUseWithAutomationInterface() {
    return false;
}

bool TrackerLowLevel::SetMeasureWithNoTip(bool) {
    return false;
}

bool TrackerLowLevel::SetExternalTriggerForTMACTouchProbe(bool) {
    return false;
}

bool TrackerLowLevel::SetInternalTrigger() {
    return false;
}

bool TrackerLowLevel::SetExternalTrigger() {
    return false;
}

bool TrackerLowLevel::IsExternalTriggerSet() {
    return false;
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

bool TrackerLowLevel::QueryControllerState(int&, int&, int&) {
    return false;
}

bool TrackerLowLevel::SendControllerSetting(int&, int&, int&) {
    return false;
}

bool TrackerLowLevel::QueryControllerFlag() {
    return false;
}

bool TrackerLowLevel::GetControllerFlag() {
    return false;
}

bool TrackerLowLevel::FetchControllerData(int&, int&) {
    return false;
}

bool TrackerLowLevel::SelectTkrCompensation(const QString&) {
    return false;
}

bool TrackerLowLevel::SetWRTLChannel(int) {
    return false;
}

bool TrackerLowLevel::GetWRTLStatusAndChannel(bool&, int&) {
    return false;
}

void TrackerLowLevel::ShowRDSCommands() {}

bool TrackerLowLevel::SetScanOptionA() {
    return false;
}

bool TrackerLowLevel::SetScanOptionB() {
    return false;
}

bool TrackerLowLevel::SendStoredScanData() {
    return false;
}

bool TrackerLowLevel::SetScanOptionC() {
    return false;
}

bool TrackerLowLevel::SendStoredScanDataAll() {
    return false;
}

bool TrackerLowLevel::SetScanOptionD() {
    return false;
}

bool TrackerLowLevel::HasStoredScanData() {
    return false;
}

bool TrackerLowLevel::SetScanRegionsWithOVC(ScanRegions&) {
    return false;
}

bool TrackerLowLevel::SetScanLinesWithOVC(ScanPolyLines&) {
    return false;
}

bool TrackerLowLevel::ApplyScanRegionChanges(ScanRegions&, bool) {
    return false;
}

bool TrackerLowLevel::ApplyScanLineChanges(ScanPolyLines&, bool) {
    return false;
}

bool TrackerLowLevel::UpdateAreaScanRegionsInOVC(ScanRegions&) {
    return false;
}

bool TrackerLowLevel::UpdatePatchScanRegionsInOVC(ScanRegions&) {
    return false;
}

bool TrackerLowLevel::UpdateLinesInOVC(ScanPolyLines&) {
    return false;
}

bool TrackerLowLevel::LoadCurrentScanRegions(ScanRegions&) {
    return false;
}

bool TrackerLowLevel::LoadCurrentScanLines(ScanPolyLines&) {
    return false;
}

bool TrackerLowLevel::SetInstForSVIMeas() {
    return false;
}

bool TrackerLowLevel::GetScanParameters(double&, double&, double&, bool&, double&) {
    return false;
}

bool TrackerLowLevel::HasSurfaceScan() {
    return false;
}

bool TrackerLowLevel::IsTrackingOn() {
    return false;
}

bool TrackerLowLevel::ToggleTracking(bool) {
    return false;
}

bool TrackerLowLevel::SetAnglesOnly(bool) {
    return false;
}

bool TrackerLowLevel::PowerSearch(bool, int) {
    return false;
}

bool TrackerLowLevel::IsTotalStation() {
    return false;
}

bool TrackerLowLevel::ConnectLMFIO(const QString&) {
    return false;
}

bool TrackerLowLevel::DisconnectLMFIO() {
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

bool TrackerLowLevel::ToggleLMFRDSAutoSwitching(bool) {
    return false;
}

bool TrackerLowLevel::IsLMFRDSAutoSwitchingOn() {
    return false;
}

bool TrackerLowLevel::SwitchToLMF() {
    return false;
}

bool TrackerLowLevel::SwitchToRDS() {
    return false;
}

bool TrackerLowLevel::MeasureDiscretePt(double, int, bool) {
    return false;
}

bool TrackerLowLevel::CanDoRuvavGoAndMeasure() {
    return false;
}

bool TrackerLowLevel::RuvavGoAndMeasure(const Vector&, double, double) {
    return false;
}

bool TrackerLowLevel::MeasureSpatialScan(double, double, int, int, bool) {
    return false;
}

bool TrackerLowLevel::MeasureTemporalScan(double, int, int, bool) {
    return false;
}

bool TrackerLowLevel::MeasureCustomTrigger(int, int, int, int, double, double, int, bool) {
    return false;
}

bool TrackerLowLevel::MeasureTouchTrigger(int) {
    return false;
}

bool TrackerLowLevel::MeasureAllYouCanSee() {
    return false;
}

bool TrackerLowLevel::MeasureScanArea(const DeviceScanParams&) {
    return false;
}

bool TrackerLowLevel::MeasureScanRegions(const PerimeterScanParams&) {
    return false;
}

bool TrackerLowLevel::MeasureAreaScan(int, int, double, double, double, bool, bool) {
    return false;
}

bool TrackerLowLevel::MeasureLineScan(int, double, double, bool, bool) {
    return false;
}

bool TrackerLowLevel::MeasureRingScan(int, double, double, bool, double, double, double, double,
                                      double) {
    return false;
}

bool TrackerLowLevel::MeasurePatchScan(int, int, double, double, double, bool, bool) {
    return false;
}

bool TrackerLowLevel::GetExtraScanData(QString, double&) {
    return false;
}

bool TrackerLowLevel::MeasureCameraScan() {
    return false;
}

bool TrackerLowLevel::MustProcessWait() {
    return false;
}

bool TrackerLowLevel::PollPosition(Vector&, bool) {
    return false;
}

bool TrackerLowLevel::FastPollPosition(Vector& dhv, bool force) {
    return PollPosition(dhv, force);
}

bool TrackerLowLevel::GetReflectorCenterForBeamReset(Vector&) {
    return false;
}

bool TrackerLowLevel::SetScannerProfile(const QString&) {
    return false;
}

bool TrackerLowLevel::StartScannerMeasurement() {
    return false;
}

bool TrackerLowLevel::StopScannerMeasurement() {
    return false;
}

bool TrackerLowLevel::ConvertXYZToTrackerAngles(const Vector& xyz, Vector& rtp) {
    rtp = xyz.XYZtoRTP();
    return true;
}

bool TrackerLowLevel::MeasureContinuous(Vector&, Vector&, bool&) {
    return false;
}

bool TrackerLowLevel::Stop(int) {
    return true;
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

bool TrackerLowLevel::TriggerIProbeMeas() {
    return false;
}

bool TrackerLowLevel::ShowOptionToUseSavedVLFrame(bool) {
    return false;
}

bool TrackerLowLevel::ToggleHoldPositionNoBeamLock(unsigned char) {
    return true;
}

bool TrackerLowLevel::ToggleLaser(unsigned char) {
    return false;
}

bool TrackerLowLevel::Spare08() {
    return true;
}

bool TrackerLowLevel::AfterMeasurement() {
    return true;
}

bool TrackerLowLevel::CanShutDownTracker() {
    return false;
}

bool TrackerLowLevel::ShutDownTracker() {
    return false;
}

bool TrackerLowLevel::TrackerSleep(const QDateTime&) {
    return false;
}

bool TrackerLowLevel::GetCurrentFace(QString& face) {
    face.clear();
    return false;
}

bool TrackerLowLevel::GetOppositeFace(QString& face) {
    face.clear();
    return false;
}

bool TrackerLowLevel::UpdateTkrStatus() {
    return false;
}

bool TrackerLowLevel::Spare09() {
    return false;
}

bool TrackerLowLevel::UpdateTkrSystemInfo() {
    return false;
}

bool TrackerLowLevel::HasDiscreteMeasurementOnController() {
    return false;
}

bool TrackerLowLevel::CanOnlyDoDiscreteMeasurementOnController() {
    return false;
}

bool TrackerLowLevel::IsOKToSend6DProbeModel() {
    return false;
}

bool TrackerLowLevel::TkrCanStreamData() {
    return true;
}

bool TrackerLowLevel::GetCloudDataSendingPeriod(double&) {
    return false;
}

bool TrackerLowLevel::GetStatus(QStringList& lines, bool problemsOnly) {
    if (!UpdateTkrStatus())
        return false;
    return GetTkrStatus().MakeReport(lines, problemsOnly);
}

bool TrackerLowLevel::GetSysInfo(QStringList& lines) {
    if (!UpdateTkrSystemInfo())
        return false;
    return GetTkrSystemInfo().MakeReport(lines);
}

QString TrackerLowLevel::GetDefaultTrackerIP() {
    return QStringLiteral("192.168.0.1");
}

bool TrackerLowLevel::IsTrackerBusy() {
    return false;
}

bool TrackerLowLevel::IsLaserWarmedUp() {
    return false;
}

bool TrackerLowLevel::BeamIntensity(double& intensity) {
    intensity = -1.0;
    return false;
}

bool TrackerLowLevel::Spare10() {
    return false;
}

bool TrackerLowLevel::NeedADMReset() {
    return false;
}

bool TrackerLowLevel::IsValid6DStatus() {
    return false;
}

bool TrackerLowLevel::IsOKtoSet6dTargetActive() {
    return true;
}

bool TrackerLowLevel::IsOKtoSet3dTargetActive() {
    return true;
}

bool TrackerLowLevel::SetWeatherSource(int& kind, QString& error) {
    error.clear();
    if (kind < weatherManual || kind > weatherExternalLost) {
        error = UlvoLang.Translate(QStringLiteral("Cannot set weather source.  Unsupported type"));
        return false;
    }
    weatherSource = kind;
    SetWeatherSourceLight();
    return true;
}

int TrackerLowLevel::GetWeatherSource() {
    return weatherSource;
}

void TrackerLowLevel::PopMeteoStationDlg() {}

bool TrackerLowLevel::ReadWeatherSourceStatus(double&, double&, double&, QString&) {
    return false;
}

bool TrackerLowLevel::ReadPartTemperature(double&) {
    return false;
}

bool TrackerLowLevel::SetWeather(const double&, const double&, const double&, QStringList&) {
    return false;
}

bool TrackerLowLevel::Spare11() {
    return false;
}

bool TrackerLowLevel::Spare12() {
    return false;
}

bool TrackerLowLevel::Spare13() {
    return false;
}

bool TrackerLowLevel::Spare14() {
    return false;
}

bool TrackerLowLevel::Spare15() {
    return false;
}

void TrackerLowLevel::PopAlarmsDlg() {
    alarms->PopDlg();
}

bool TrackerLowLevel::GetMeasurementImpedimentList(QString&) {
    return false;
}

void TrackerLowLevel::LevelSetUp() {}

void TrackerLowLevel::MonitorLevel(bool) {
    AfxMessageBox(UlvoLang.Translate(
                      QStringLiteral("Cannot directly monitor level values with this tracker.")),
                  MB_OK | MB_ICONINFORMATION);
}

bool TrackerLowLevel::BubbleLevel() {
    if (GetUserInteractionMode() != 2)
        AfxMessageBox(UlvoLang.Translate(QStringLiteral(
                          "Cannot directly monitor the bubble level with this tracker.")),
                      MB_OK | MB_ICONINFORMATION);
    return false;
}

void TrackerLowLevel::StopLevelMonitor() {}

bool TrackerLowLevel::ToggleLevelMonitor(bool, bool&) {
    return true;
}

bool TrackerLowLevel::SetLevelMonitorThreshold(double, double) {
    return true;
}

bool TrackerLowLevel::ResetLevelMonitor() {
    return true;
}

bool TrackerLowLevel::MeasureLevel(Transform&, QString&, QStringList&) {
    return false;
}

bool TrackerLowLevel::MeasureNivelQuadrants(int, int, int, int&) {
    return false;
}

bool TrackerLowLevel::ReadNivel(double&, double&, bool&, bool&) {
    return false;
}

bool TrackerLowLevel::IsReferenceDistanceZero() {
    return false;
}

bool TrackerLowLevel::SetLevelCompOn(bool, bool, bool) {
    return false;
}

bool TrackerLowLevel::SetLevelCompAndReInitIfNeeded(bool) {
    return true;
}

bool TrackerLowLevel::LevelCompFlagIsOn() {
    return levelCompOn;
}

// A capability: drivers without level compensation turn it off.
bool TrackerLowLevel::HasLevelComp() {
    return true;
}

bool TrackerLowLevel::GetLevelCompStatusAndUpdateButton() {
    return false;
}

void TrackerLowLevel::PerformVirtualLevel() {}

void TrackerLowLevel::PopIProbeOffsetDlg() {}

void TrackerLowLevel::PopIProbeGlbDlg() {}

void TrackerLowLevel::Spare16() {}

bool TrackerLowLevel::PopIVisionDlg() {
    return false;
}

bool TrackerLowLevel::Spare17() {
    return false;
}

bool TrackerLowLevel::EnableIVision(bool) {
    return false;
}

bool TrackerLowLevel::Spare18() {
    return false;
}

void TrackerLowLevel::SetInnovoMeasDurationSeconds(double) {}

void TrackerLowLevel::SetInnovoMultiMeasTimeoutSeconds(double) {}

bool TrackerLowLevel::PerformIVisionMultiSMRMeasurement() {
    return false;
}

bool TrackerLowLevel::SetInnovoTeachMeasIterations(int) {
    return false;
}

bool TrackerLowLevel::SetInnovoTeachMeasXMLPath(QString) {
    return false;
}

bool TrackerLowLevel::RunInnovoTeach() {
    return false;
}

bool TrackerLowLevel::RunInnovoTeachMeasurement() {
    return false;
}

bool TrackerLowLevel::Spare19() {
    return false;
}

void TrackerLowLevel::TPWizardTwoFaceCheck() {}

void TrackerLowLevel::TPWizardScaleBarCheck() {}

void TrackerLowLevel::TPWizardAngleCheck() {}

void TrackerLowLevel::TPWizardADMCheck() {}

void TrackerLowLevel::TPWizardTipCheck() {}

void TrackerLowLevel::TPWizardAdmCompensation() {}

void TrackerLowLevel::TPWizardAngleCompensation() {}

void TrackerLowLevel::TPWizardTipCompensation() {}

void TrackerLowLevel::Spare20() {}

bool TrackerLowLevel::PopProbeManagement() {
    return true;
}

bool TrackerLowLevel::IsRunningProbeManagement() {
    return false;
}

bool TrackerLowLevel::Spare21() {
    return true;
}
