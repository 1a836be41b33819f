// Part of TrackerWrapper's declaration, included inside its class body among
// the public operations: the forwards to the driver and to the driver's
// members.

// ---- Forwards to the driver; without one they answer false, nothing,
// or -1 for the weather source ------------------------------------------

bool ApplyMeasurementMode();
bool ApplyScanLineChanges(ScanPolyLines& lines, bool flag);
bool ApplyScanRegionChanges(ScanRegions& regions, bool flag);
bool BeamIntensity(double& intensity);
bool BubbleLevel();
bool CanDoRuvavGoAndMeasure();
bool CanOnlyDoDiscreteMeasurementOnController();
bool CanShutDownTracker();
bool CloseCameraView();
bool ConnectLMFIO(const QString& address);
bool DeselectActiveProbeTipByName(const QString& name);
bool DisconnectLMFIO();
bool DisconnectTracker();
void EditTrackerSettings();
bool EnsureInFrontFace();
bool GetCloudDataSendingPeriod(double& period);
bool GetCurrentFace(QString& face);
bool GetLevelCompStatusAndUpdateButton();
bool GetMeasurementImpedimentList(QString& list);
bool GetOppositeFace(QString& face);
bool GetReflectorCenterForBeamReset(Vector& centre);
bool GetStationaryMeasMode(double& seconds, bool& flag);
bool GetStatus(QStringList& lines, bool problemsOnly);
bool GetSysInfo(QStringList& lines);
bool GetTMACMultiFaceNumFacesAndLockedFaceIndex(long& faces, long& lockedFace, QString& text);
int GetWeatherSource();
bool GetWRTLStatusAndChannel(bool& status, int& channel);
bool HasDiscreteMeasurementOnController();
bool HasLevelComp();
bool HasSurfaceScan();
bool InitTracker();
bool IsCameraViewOpen();
bool IsExternalTriggerSet();
bool IsLaserWarmedUp();
bool IsLMFRDSAutoSwitchingOn();
bool IsLockedOnIProbe();
bool IsOKToSend6DProbeModel();
bool IsOKtoSet3dTargetActive();
bool IsOKtoSet6dTargetActive();
bool IsPowerLockAvailable();
bool IsPowerLockOn();
bool IsRobotProgActive();
bool IsRunningProbeManagement();
bool IsScannerActive();
bool IsTotalStation();
bool IsTrackingOn();
bool IsValid6DStatus();
bool Jog(const Vector& delta, bool relative, bool second, bool report, bool fourth);
bool LevelCompFlagIsOn();
void LevelSetUp();
bool LoadCurrentScanLines(ScanPolyLines& lines);
bool LoadCurrentScanRegions(ScanRegions& regions);
bool MeasureAllYouCanSee();
bool MeasureCameraScan();
bool NeedADMReset();
bool PerformIVisionMultiSMRMeasurement();
void PerformVirtualLevel();
bool PointAtAndGetPos(const Vector& xyz, Vector& reached);
bool PopCameraView();
bool PopDriveADMUI();
void PopIProbeGlbDlg();
void PopIProbeOffsetDlg();
bool PopIVisionDlg();
bool PopProbeManagement();
void PopTrackerSpecificSettingsDlg();
bool PowerSearch(bool flag, int value);
bool ReadPartTemperature(double& value);
bool ReInitTracker(bool wait);
bool RunAutoCompNoUI(bool flag);
bool RunAutomatedMfcrChecks_Cals(const int& which);
bool RunCompIT();
bool RunFaroDirectAngularAccuracyCheck();
bool RunFaroDirectIFMADMCheck();
bool RunFaroDirectSelfComp();
bool RunFaroNoUIAAC();
bool RunFaroNoUIQuickCompensation();
bool RunInnovoTeach();
bool RunInnovoTeachMeasurement();
bool RunInSimulation();
void RunPostInitStep();
bool SelectTkrCompensation(const QString& name);
bool SendRobotGo(double value);
bool SetAnglesOnly(bool on);
bool SetDistanceMode_Faro(int mode);
bool SetExternalTrigger();
bool SetExternalTriggerForTMACTouchProbe(bool on);
bool SetHardwareAcquisitionMode(int mode);
void SetInnovoMeasDurationSeconds(double seconds);
void SetInnovoMultiMeasTimeoutSeconds(double seconds);
bool SetInnovoTeachMeasIterations(int iterations);
bool SetInnovoTeachMeasXMLPath(QString path);
bool SetInstForSVIMeas();
bool SetInternalTrigger();
bool SetLevelCompAndReInitIfNeeded(bool on);
bool SetMeasureWithNoTip(bool on);
bool SetMotorModeTracking();
bool SetReflectorParametersViaRemoteMeasCommand(const QString& first, const QString& second);
bool SetRunInSimulation();
bool SetScanLinesWithOVC(ScanPolyLines& lines);
bool SetScannerProfile(const QString& profile);
bool SetScanRegionsWithOVC(ScanRegions& regions);
void SetSimulationDataArray(const VectorArray& data);
bool SetStartParams(TkrStartParams& params);
bool SetStationaryMeasMode(const double& seconds, const bool& flag);
void SetToRunWithoutInitRequirements();
bool SetTrackerIP(const QString& address);
void SetTrackerName(const QString& name);
bool SetWRTLChannel(int channel);
bool ShowOptionToUseSavedVLFrame(bool show);
bool ShutDownTracker();
bool StartScannerMeasurement();
bool StopScannerMeasurement();
bool SwitchToLMF();
bool SwitchToRDS();
void TellTkrToInitAtStartUp();
bool TerminateTracker();
bool TkrCanStreamData();
bool ToggleHoldPositionNoBeamLock(unsigned char on);
bool ToggleLaser(unsigned char on);
bool ToggleLMFRDSAutoSwitching(bool on);
bool ToggleMotors(unsigned char on);
bool TogglePowerLock(bool on);
bool ToggleSendReflectorPositions(bool on);
bool ToggleSpiralSearch(bool on);
bool ToggleTracking(bool on);
bool TrackerSleep(const QDateTime& until);
bool TrackerSpecificOpChecks_Cals();
bool TriggerIProbeMeas();
bool UpdateAreaScanRegionsInOVC(ScanRegions& regions);
bool UpdateLinesInOVC(ScanPolyLines& lines);
bool UpdatePatchScanRegionsInOVC(ScanRegions& regions);
bool WaitForRobotPosReached(double seconds);

bool EnableIVision();
bool DisableIVision();
void MonitorLevel();
bool PointAtNoUI(const Vector& target);
bool ReloadMfcrReflectorsAndProbes();
bool SetTrackerForUseWithAutomationInterface(int& error);
bool GetSVISettings(double& first, double& second, double& third, bool& flag, double& fifth);
// The estimated time of a scan with the named scan profile, seconds.
bool GetEstimatedScanTime(const QString& scanProfileName, double& seconds);

// ---- Driver members --------------------------------------------------

double GetADMSearchRadius() const;
void SetADMSearchRadius(const double& radius);
double GetADMSeedDistance() const;
// Tracker type 4 stores a seed below 0.166 m as 0.5 m.
void SetADMSeedDistance(const double& distance);
// Whole seconds: the value is truncated.
double GetADMTimeout() const;
void SetADMTimeout(const double& seconds);
bool GetADMWaitForTarget() const;
void SetADMWaitForTarget(bool on);
int GetBeamBreakBehavior() const;
bool GetAutoStartWatchUpdate() const;
void SetAutoStartWatchUpdate(bool on);
bool GetUpdateVXWhenNotMeasuring() const;
int GetDistanceMode_Faro() const;
// Metres; NaN while none is available (no driver, or the controller
// gave none).
double GetControllerSamplingRMSErr() const;
QString GetControllerSamplingInputParams() const;
QString GetControllerSamplingOutputParams() const;
void BlockScannerData(bool on);
void EnableFaroCameraSearch(bool on);
void SetExternalTTLTrigger(bool on);
void SetHomeAtStartup(bool on);
bool GetHomeAtStartup() const;
void SetIteratingDiscretePts(bool on);
bool SetLineScanThinningFactor(int factor);
bool ToggleLineScanMinAngleFilter(bool on);
bool SetMinAngFilterParameters(const double& minAngle, const double& maxDistance);
void SetTimeStampOffsetFromVX(double offset, bool use);
void SetDefault3DReflectorSizeString(const QString& size);
bool IsSendingUpdatesInUDPStream() const;
void ToggleSendUpdatesInUDPStream(bool on);

bool AlarmConditionActive();
bool CheckPartTempMonitorShutdownState();
void ReopenPartTempMonitor();
void ShowWeatherDisplay();
ReflectorWrapper* GetCurrentReflectors();
bool SetCurrentReflectors(const ReflectorWrapper& library);
bool GetReflector(const QString& name, Reflector& out);
bool SetRetroReflector(const Reflector& reflector);
void UpdateBeamState();
void MonitorPartTemperature();

// Distance (m) and angles (degrees).
Vector GetLastGoodTkrPosDHV() const;
// Inches.
Vector GetLastGoodTkrPosXYZ() const;
void SetLastGoodTkrPos(const Vector& dhv);
// "tkr" without a driver.
QString GetTrackerName() const;
QString GetTrackerSN();
QString GetTrackerIP();
bool HasADM();
bool HasIFM();
bool HasOverviewCamera();
bool IsStarted();
bool IsOnRetro();
bool IsValidPeripheralStarted();
