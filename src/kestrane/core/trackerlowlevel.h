#pragma once
// The base of every instrument driver. The tracker wrapper holds one driver
// at a time and talks to it only through the virtual operations below; each
// driver overrides those its instrument supports, and the base forms answer
// for an instrument that cannot do the operation. The base also gives every
// driver its shared services (weather sources, stability and no-move waits,
// the simulated pause, level-data range checks, reflector access) and the
// one-line forwarders through which a driver reports to its callback.
//
// Lengths are metres and angles degrees, as the instruments report them.
// The order of the virtual operations is part of the interface: drivers of
// seven families derive from this class.
#include "framework/object.h"
#include "framework/types.h"
#include "kestrane/base/tkrdataset.h"
#include "kestrane/core/measuringloops.h"
#include "kestrane/core/tkrsettings.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/tkrsysteminfo.h"
#include "ostwick/scanlinefilter.h"
#include "ulvo/modelessdialog.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "ulvo/weatherman.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

class Alarms;
class AuxDataWeatherStation;
class DeviceScanParams;
class PerimeterScanParams;
class Reflector;
class ReflectorWrapper;
class RemoteIFMReset;
class ScanPolyLines;
class ScanRegions;
class TkrData;
class TkrStartParams;
class TrackerLLCallBack;
class VectorArray;
class VXIPCloud;
class VXIPImage;
class VXIPScanStripeCloud;
class VXIPScanStripeCloudE57;

class TrackerLowLevel : public CObject {
    DECLARE_SERIAL(TrackerLowLevel)
public:
    // Weather sources.
    enum WeatherSource { weatherManual, weatherInternal, weatherExternal, weatherExternalLost };
    // External station kinds; the devices register a maker for each.
    enum ExternalStationKind { stationPerceptionII, stationThommenHM30, stationATMeteoStation };
    static constexpr BYTE kRecordVersion = 13;

    // Every driver constructor passes the wrapper's callback; it is not owned.
    explicit TrackerLowLevel(TrackerLLCallBack* callback);
    // For dynamic creation only: a driver without a callback, whose reports
    // go nowhere.
    TrackerLowLevel();
    TrackerLowLevel(const TrackerLowLevel&) = delete;
    TrackerLowLevel& operator=(const TrackerLowLevel&) = delete;

    // ---- Virtual operations, in their fixed order ----------------------

    ~TrackerLowLevel() override;
    // The general settings, the remote IFM reset and the reflector library,
    // then version byte 13 and the base fields. Drivers append their own.
    void Serialize(CArchive& ar) override;
    virtual void AssertValid() const;
    virtual void Dump() const;

    virtual bool CheckTrackerType(int& code);
    virtual void ToggleUpdateVXWhenNotMeasuring();
    virtual void ResetMeasurementState();
    virtual bool InitTracker();
    virtual bool ReInitTracker(bool wait);
    virtual bool IsScannerActive();
    virtual void TellTkrToInitAtStartUp();
    virtual bool SetTrackerIP(const QString& address);
    virtual QString GetTrackerIP();
    virtual bool SetStartParams(TkrStartParams& params);
    virtual void SetToRunWithoutInitRequirements();
    virtual bool RunInSimulation();
    virtual bool SetRunInSimulation();
    virtual bool StartTracker();
    virtual bool DisconnectTracker();
    virtual bool TerminateTracker();
    virtual bool TrackerSpecificOpChecks_Cals();
    // The maker's automated check or compensation `which` names.
    virtual bool RunAutomatedMfcrChecks_Cals(const int& which);
    virtual void Spare01();
    virtual void SetTrackerName(const QString& name);
    virtual bool ApplyMeasurementMode();
    virtual bool SetReflectorParametersViaRemoteMeasCommand(const QString& first,
                                                            const QString& second);
    virtual bool SetActiveReflector(const Reflector& reflector);
    virtual bool DeselectActiveProbeTipByName(const QString& name);
    virtual bool ReloadMfcrReflectorsAndProbes(bool notify);
    virtual TkrStatus& GetTkrStatus();
    virtual TkrSystemInfo& GetTkrSystemInfo();
    virtual bool GetDriverStateFlag();
    virtual bool SetStationaryMeasMode(const double& seconds, const bool& flag);
    virtual bool GetStationaryMeasMode(double& seconds, bool& flag);
    virtual bool SetHardwareAcquisitionMode(int mode);
    virtual void SetSimulationDataArray(const VectorArray& data);
    virtual void EditTrackerSettings();
    virtual void PopTrackerSpecificSettingsDlg();
    virtual void DisplayTkrStatus();
    virtual void TkrUtilities();
    virtual void Program4ButtonRemote(const QString& title);
    virtual void ProgramRuvavScannerButtons(const QString& title);
    virtual void ProgramAPIButton(const QString& title);
    virtual bool SetBeamBreakBehavior(int behavior);
    virtual void RequestBeamBreakBehavior(int behavior);
    virtual bool Home(const Reflector& reflector, double value);
    virtual bool HasHome(double value);
    virtual bool ServiceActiveProcess();
    virtual bool PointAt(const Vector& xyz, bool cameraView);
    virtual bool PointAtAndGetPos(const Vector& xyz, Vector& reached);
    virtual bool Jog(const Vector& delta, bool relative, bool second, bool report, bool fourth);
    virtual bool Spare02();
    virtual bool Spare03();
    virtual int GetNumFaces();
    virtual bool ToggleSendReflectorPositions(bool on);
    virtual bool VelocityDrive(int& horizontal, int& vertical, bool cameraView);
    virtual bool ADMGoToSearchLock(const Vector& xyz, double radius, int timeOut,
                                   bool waitForTarget);
    virtual bool ADMSearchLock(double radius, double seedDistance, int timeOut);
    virtual bool IFMGoToLock(const Vector& xyz);
    virtual bool IFMGoToWaitLock(const Vector& xyz);
    virtual bool IFMSetDistance(double distance);
    virtual bool PopCameraView();
    virtual bool CloseCameraView();
    virtual bool IsCameraViewOpen();
    virtual bool PopDriveADMUI();
    virtual bool ConfirmBackFaceShot();
    virtual bool EnsureInFrontFace();
    virtual bool ChangeFace();
    virtual bool SetDistanceMode_Faro(int mode);
    virtual void RunPostInitStep();
    virtual bool RunCompIT();
    virtual bool RunAutoCompNoUI(bool flag);
    virtual bool Spare04();
    virtual bool RunFaroDirectSelfComp();
    virtual bool RunFaroDirectAngularAccuracyCheck();
    virtual bool RunFaroDirectIFMADMCheck();
    virtual bool RunFaroNoUIQuickCompensation();
    virtual bool RunFaroNoUIAAC();
    virtual bool Spare05();
    virtual bool Spare06();
    virtual bool Spare07();
    virtual bool SetTrackerForUseWithAutomationInterface(int& error, bool forTouchProbe);
    virtual bool SetMeasureWithNoTip(bool on);
    virtual bool SetExternalTriggerForTMACTouchProbe(bool on);
    virtual bool SetInternalTrigger();
    virtual bool SetExternalTrigger();
    virtual bool IsExternalTriggerSet();
    virtual bool GetTMACMultiFaceNumFacesAndLockedFaceIndex(long& faces, long& lockedFace,
                                                            QString& text);
    virtual bool IsPowerLockAvailable();
    virtual bool IsPowerLockOn();
    virtual bool TogglePowerLock(bool on);
    virtual bool ToggleSpiralSearch(bool on);
    virtual bool QueryControllerState(int& first, int& second, int& third);
    virtual bool SendControllerSetting(int& first, int& second, int& third);
    virtual bool QueryControllerFlag();
    virtual bool GetControllerFlag();
    virtual bool FetchControllerData(int& first, int& second);
    virtual bool SelectTkrCompensation(const QString& name);
    virtual bool SetWRTLChannel(int channel);
    virtual bool GetWRTLStatusAndChannel(bool& status, int& channel);
    virtual void ShowRDSCommands();
    virtual bool IsFeatureScanRunning();
    virtual bool IsAreaScanRunning();
    virtual bool SendStoredScanData();
    virtual bool IsLineScanRunning();
    virtual bool SendStoredScanDataAll();
    virtual bool IsRingScanRunning();
    virtual bool HasStoredScanData();
    virtual bool SetScanRegionsWithOVC(ScanRegions& regions);
    virtual bool SetScanLinesWithOVC(ScanPolyLines& lines);
    virtual bool ApplyScanRegionChanges(ScanRegions& regions, bool flag);
    virtual bool ApplyScanLineChanges(ScanPolyLines& lines, bool flag);
    virtual bool UpdateAreaScanRegionsInOVC(ScanRegions& regions);
    virtual bool UpdatePatchScanRegionsInOVC(ScanRegions& regions);
    virtual bool UpdateLinesInOVC(ScanPolyLines& lines);
    virtual bool LoadCurrentScanRegions(ScanRegions& regions);
    virtual bool LoadCurrentScanLines(ScanPolyLines& lines);
    virtual bool SetInstForSVIMeas();
    virtual bool GetScanParameters(double& first, double& second, double& third, bool& flag,
                                   double& fifth);
    virtual bool HasSurfaceScan();
    virtual bool IsTrackingOn();
    virtual bool ToggleTracking(bool on);
    virtual bool SetAnglesOnly(bool on);
    virtual bool PowerSearch(bool flag, int value);
    virtual bool IsTotalStation();
    virtual bool ConnectLMFIO(const QString& address);
    virtual bool DisconnectLMFIO();
    virtual bool SendRobotGo(double value);
    virtual bool WaitForRobotPosReached(double seconds);
    virtual bool IsRobotProgActive();
    virtual bool ToggleLMFRDSAutoSwitching(bool on);
    virtual bool IsLMFRDSAutoSwitchingOn();
    virtual bool SwitchToLMF();
    virtual bool SwitchToRDS();
    // count samples at rate per second, averaged by the driver or, with
    // onController, by the tracker controller.
    virtual bool MeasureDiscretePt(double rate, int count, bool onController);
    virtual bool CanDoRuvavGoAndMeasure();
    virtual bool RuvavGoAndMeasure(const Vector& target, double seconds, double value);
    virtual bool MeasureSpatialScan(double spacing, double rate, int samples, int pointLimit,
                                    bool pauseAtBeamBreak);
    virtual bool MeasureTemporalScan(double rate, int samples, int pointLimit,
                                     bool pauseAtBeamBreak);
    virtual bool MeasureCustomTrigger(int clockSource, int activeLevel, int startStopSource,
                                      int clockTransmission, double minimalDelayMs,
                                      double internalFrequency, int packetRate, bool noBuffering);
    virtual bool MeasureTouchTrigger(int pointLimit);
    virtual bool MeasureAllYouCanSee();
    virtual bool MeasureScanArea(const DeviceScanParams& params);
    virtual bool MeasureScanRegions(const PerimeterScanParams& params);
    virtual bool MeasureAreaScan(int accuracy, int signalFilter, double aoiFilter,
                                 double minDistance, double maxDistance, bool sendCloud,
                                 bool separateClouds);
    virtual bool MeasureLineScan(int accuracy, double minDistance, double maxDistance,
                                 bool sendCloud, bool separateClouds);
    virtual bool MeasureRingScan(int accuracy, double minDistance, double maxDistance,
                                 bool sendCloud, double lineToLine, double pointToPoint,
                                 double refDistance, double maxZenith, double minZenith);
    virtual bool MeasurePatchScan(int accuracy, int signalFilter, double aoiFilter,
                                  double minDistance, double maxDistance, bool sendCloud,
                                  bool separateClouds);
    virtual bool GetExtraScanData(QString text, double& value);
    virtual bool MeasureCameraScan();
    // Asked by a running process whether it must wait; no driver overrides it.
    virtual bool MustProcessWait();
    // True once the polled position has stayed within tolerance (metres) of
    // the reference for the given seconds.
    virtual bool IsPositionStable(double& seconds, double& tolerance);
    // True once both angles have stayed within tolerance (degrees) of where
    // they were for the given seconds.
    virtual bool WaitForMove(double& seconds, double& tolerance);
    virtual bool PollPosition(Vector& dhv, bool force);
    virtual bool FastPollPosition(Vector& dhv, bool force);
    virtual bool GetReflectorCenterForBeamReset(Vector& centre);
    virtual bool SetScannerProfile(const QString& profile);
    virtual bool StartScannerMeasurement();
    virtual bool StopScannerMeasurement();
    virtual bool ConvertXYZToTrackerAngles(const Vector& xyz, Vector& rtp);
    virtual bool MeasureContinuous(Vector& orientation, Vector& position, bool& polar);
    virtual bool Stop(int endState);
    virtual bool ToggleMotors(unsigned char on);
    virtual bool SetMotorModeTracking();
    virtual bool IsLockedOnIProbe();
    virtual bool TriggerIProbeMeas();
    virtual bool ShowOptionToUseSavedVLFrame(bool show);
    virtual bool ToggleHoldPositionNoBeamLock(unsigned char on);
    virtual bool ToggleLaser(unsigned char on);
    virtual bool Spare08();
    // Called by the wrapper after each measurement; its result is not read.
    virtual bool AfterMeasurement();
    virtual bool CanShutDownTracker();
    virtual bool ShutDownTracker();
    virtual bool TrackerSleep(const QDateTime& until);
    virtual bool GetCurrentFace(QString& face);
    virtual bool GetOppositeFace(QString& face);
    virtual bool UpdateTkrStatus();
    virtual bool Spare09();
    virtual bool UpdateTkrSystemInfo();
    virtual bool HasDiscreteMeasurementOnController();
    virtual bool CanOnlyDoDiscreteMeasurementOnController();
    virtual bool IsOKToSend6DProbeModel();
    virtual bool TkrCanStreamData();
    virtual bool GetCloudDataSendingPeriod(double& period);
    virtual bool GetStatus(QStringList& lines, bool problemsOnly);
    virtual bool GetSysInfo(QStringList& lines);
    virtual QString GetDefaultTrackerIP();
    virtual bool IsTrackerBusy();
    virtual bool IsLaserWarmedUp();
    virtual bool BeamIntensity(double& intensity);
    virtual bool Spare10();
    virtual bool NeedADMReset();
    virtual bool IsValid6DStatus();
    virtual bool IsOKtoSet6dTargetActive();
    virtual bool IsOKtoSet3dTargetActive();
    virtual bool SetWeatherSource(int& kind, QString& error);
    virtual int GetWeatherSource();
    virtual void PopMeteoStationDlg();
    virtual void PopWeatherManualInputDlg();
    virtual bool ReadWeatherSourceStatus(double& temperature, double& pressure, double& humidity,
                                         QString& source);
    virtual bool ReadPartTemperature(double& value);
    virtual bool SetWeather(const double& temperature, const double& pressure,
                            const double& humidity, QStringList& messages);
    virtual bool Spare11();
    virtual bool Spare12();
    virtual bool Spare13();
    virtual bool Spare14();
    virtual bool Spare15();
    virtual void PopAlarmsDlg();
    virtual bool GetMeasurementImpedimentList(QString& list);
    virtual void LevelSetUp();
    virtual void MonitorLevel(bool resetOptions);
    virtual bool BubbleLevel();
    virtual void StopLevelMonitor();
    virtual bool ToggleLevelMonitor(bool on, bool& measured);
    virtual bool SetLevelMonitorThreshold(double first, double thresholdDegrees);
    virtual bool ResetLevelMonitor();
    virtual bool MeasureLevel(Transform& frame, QString& prompt, QStringList& report);
    virtual bool MeasureNivelQuadrants(int quadrant, int samples, int dwell, int& outCount);
    // One reading of the tilt sensor, x and y in arc seconds.
    virtual bool ReadNivel(double& x, double& y, bool& inAccurateRange, bool& outOfMeasurableRange);
    virtual bool IsReferenceDistanceZero();
    virtual bool SetLevelCompOn(bool on, bool flag, bool report);
    virtual bool SetLevelCompAndReInitIfNeeded(bool on);
    virtual bool LevelCompFlagIsOn();
    virtual bool HasLevelComp();
    virtual bool GetLevelCompStatusAndUpdateButton();
    virtual void PopLevelMeasParamsDlg(const QString& notes);
    virtual void PerformVirtualLevel();
    virtual void PopIProbeOffsetDlg();
    virtual void PopIProbeGlbDlg();
    virtual void Spare16();
    virtual bool PopIVisionDlg();
    virtual bool Spare17();
    virtual bool EnableIVision(bool on);
    virtual bool Spare18();
    virtual void SetInnovoMeasDurationSeconds(double seconds);
    virtual void SetInnovoMultiMeasTimeoutSeconds(double seconds);
    virtual bool PerformIVisionMultiSMRMeasurement();
    virtual bool SetInnovoTeachMeasIterations(int iterations);
    virtual bool SetInnovoTeachMeasXMLPath(QString path);
    virtual bool RunInnovoTeach();
    virtual bool RunInnovoTeachMeasurement();
    virtual bool Spare19();
    virtual void TPWizardTwoFaceCheck();
    virtual void TPWizardScaleBarCheck();
    virtual void TPWizardAngleCheck();
    virtual void TPWizardADMCheck();
    virtual void TPWizardTipCheck();
    virtual void TPWizardAdmCompensation();
    virtual void TPWizardAngleCompensation();
    virtual void TPWizardTipCompensation();
    virtual void Spare20();
    virtual bool PopProbeManagement();
    virtual bool IsRunningProbeManagement();
    virtual bool Spare21();
    // The line scanner's own measurement; no driver here has one.
    virtual bool MeasureLineScannerScan();

    // ---- Services of the base ------------------------------------------

    // Logs "Added (time)" into the reflector's history, then adds it to the
    // reflector library.
    void ReportReflectorAdded(Reflector& reflector);
    // Whether any alarm stands after re-checking every stored reading.
    bool AlarmConditionActive();
    bool CheckPartTempMonitorShutdownState();
    void ReopenPartTempMonitor();
    void MonitorPartTemperature();

    // External weather station. Creation answers true once the station has
    // connected, even when the first check or reading then failed: the
    // source dialog creates the station before the source is switched to it.
    bool CheckExternalWeatherSourceConnection();
    void ConfigureExternalWeatherSource();
    bool CreateExternalWeatherSource(int kind);
    void CloseExternalWeatherSource();
    bool ReadExternalWeatherSource(double& temperature, double& pressure, double& humidity,
                                   QString& text);
    bool PopExternalWeatherSourceDlg();
    void ShowWeatherDisplay();
    AuxDataWeatherStation* GetExternalWeatherStation() const { return externalStation.get(); }
    // Up while the tracker service's weather set-up dialog is open; drivers
    // then leave the weather source to the operator.
    bool IsWeatherSetUpInProgress() const { return m_weatherSetUpInProgress; }
    void SetWeatherSetUpInProgress(bool on) { m_weatherSetUpInProgress = on; }

    bool CheckLevelDataRange(double& x, double& y);
    // A pause of the simulator; false as soon as the stop flag is up.
    bool SimulatedWait(double seconds, bool pump);

    Reflector& GetActiveReflector(Reflector& out);
    ReflectorWrapper* GetCurrentReflectors() { return reflectors.get(); }
    bool SetCurrentReflectors(const ReflectorWrapper& library);
    bool GetReflector(const QString& name, Reflector& out);
    bool SetRetroReflector(const Reflector& reflector);

    bool IsSendingUpdatesInUDPStream() const { return settings.sendUpdatesInUDPStream; }
    void ToggleSendUpdatesInUDPStream(bool on) { settings.sendUpdatesInUDPStream = on; }

    void SendPosUpdate(const TkrData& raw, bool sendAlways, bool evenWhileMeasuring);
    // Signals the beam event that the status record stands for.
    void UpdateBeamState();
    void PassProcessEndState(int endState) { Stop(endState); }

    // Refractive indices of the air for t (Celsius), p (mmHg) and h (%):
    // the interferometer's (phase) and the absolute-distance meter's (group).
    static void CalcRefractiveIndices(double& t, double& p, double& h, double& nIFM, double& nADM);
    // The value rounded to digits decimals (negative: to tens, hundreds...);
    // digits outside -4..4 leave it as it is.
    static double RoundToPrecision(double value, int digits);

    TrackerLLCallBack* GetCallBack() const { return callback; }

    // ---- Forwarders to the callback; without one they do nothing --------

    bool CallBackCheckTrackerType(int& code);
    void OnMeasurementForVX(const Vector& dhv, const Transform& frame, int& kind);
    void OnMeasurementLineForVX(Vector& start, Vector& end);
    void OnScannerMeasurementForVX(VXIPCloud& cloud, bool advanceGroup);
    void OnLineScannerMeasurementForVX(VXIPScanStripeCloud& stripes, bool advanceGroup);
    void OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes, bool advanceGroup);
    void OnCircleForVX(Transform& frame, double radius, double arcAngle, QString& name,
                       QStringList& notes);
    void OnSphereForVX(Vector& centre, double radius, QString& name, QStringList& notes);
    void OnSlotForVX(Transform& frame, double firstLength, double secondLength, int kind,
                     QString& name, QStringList& notes);
    void OnImage(VXIPImage& image);
    void OnPowerLockStatusChanged();
    void OnBeamValidIFMDistance();
    void OnBeamValidADMDistance();
    void OnBeamBroken();
    void On6DStatusChange(bool is6D);
    void OnTargetMismatch();
    void AbortProcessDelayed();
    bool AbortProcess();
    void OnBatteryStatus(const double& sensorLevel, const double& controllerLevel);
    void SetPromptText(const QString& text);
    // False when no running process showed the text.
    bool SetStatusText(const QString& text);
    bool SetProgress(int position, int range);
    void SetBufferText(const QString& text);
    void SetBufferProgress(int position, int range);
    void BeepUser(const int& kind);
    // The callback takes the out level first.
    void SetRMSMonitorReading(const double& warning, const double& out, bool dontUse);
    void GetRMSMonitorThresholds(double& warning, double& out, bool& dontUse);
    void OnSetVXIRCBeamStateWaiting();
    void UpdateVXIRCStatusErrorMsg(const QString& message, bool isError);
    void UpdateVXIRCLevelCompStatus(bool on);
    void UpdateVXIRCStatusFlag(bool value, int index);
    int LockContainer(bool incrementGroup);
    int UnLockContainer();
    void UpdateVXIRCStatus();
    void SendUnsolicitedMeasurementNotificationToVXIRC(bool measuring);
    void SetTrafficLightRed();
    void SetTrafficLightYellow();
    void ResetStatusPollCount();
    void SetWeatherSourceLight();
    // The tracker service starts the tracker again; false when that failed.
    bool RestartTracker();
    bool CallBackADMSearchLock(double radius, double seedDistance, int timeOut);
    bool WaitForProcessDoneOrUserStop(bool* flag, const QString& title, const QString& prompt,
                                      const QString& status, bool showMeasuring);
    int GetTrackerType();
    Transform GetTkrToWorld();
    QString GetWorkingDirectory();
    bool IsSendMeasWithUpdateSet();
    bool IsRunWithoutHardwareSet();
    int GetUserInteractionMode();
    void Remove6DTargetModel();
    bool IsTrackerMeasuring();
    void OnReportDataAvailable(const QStringList& lines);
    bool SelectMeasureProfileByName(const QString& profileName, QString& message);
    bool GetPtUsingVXIPParamsAndSendToVX();
    bool PauseProcessAndWaitForStable();
    void ResumeActiveProcess();
    bool GetCurrentScanRegions(ScanRegions& regions);
    bool SetCurrentScanRegions(const ScanRegions& regions);
    bool GetCurrentScanLines(ScanPolyLines& lines);
    bool SetCurrentScanLines(const ScanPolyLines& lines);
    void SetLevelCompButtonStatus(bool on, bool enabled);
    void OnAutomationData(const TkrData& data);
    void OnTriggerButtonPressed();
    void OnTriggerButton1Pressed();
    void OnTriggerButton2Pressed();
    void OnTriggerButton3Pressed();
    void OnTriggerButton4Pressed();
    void OnRuvavScannerButton1Pressed();
    void OnRuvavScannerButton2Pressed();
    void OnRuvavScannerButton3Pressed();
    void OnRuvavScannerButton4Pressed();
    void OnMfcrRetrosReloaded(QStringList& reflectorNames);
    void SetActiveReflectorAndTargetInUI(const QString& reflectorName, const QString& targetName);
    void SetActiveTargetToMatchActiveReflector(bool flag);
    void SetWeatherFromSource();
    void UpdateTrackingStatus();
    void OnScanEnded();
    // Hands the data-ready set to the callback.
    bool OnDataReady();

    // ---- Members, in their documented order ------------------------------

    TkrDataSet dataReady; // the points of the running measurement
    bool firstFlag = true;
    bool BlockScannerData = false;
    // Scanner points go to stripes; off, to a plain cloud.
    bool stripeMode = true;
    ScanLineFilter lineScanFilter;
    bool LineScanMinAngleFilter = false;
    double lineScanMinAngle = 25.0;        // degrees
    double lineScanMaxDistance = 0.001778; // metres
    int LineScanThinningFactor = 10;       // 1 every point, 2 every second one, ...
    bool IteratingDiscretePts = false;
    int DistanceMode_Faro = 2;
    bool FaroCameraSearch = true;
    QString reflectorSizeToken = QStringLiteral("1.5"); // with "RRR", finds the default reflector
    bool removeSimulationDelays = true;
    ModelessDialogTracker partTempMonitorTracker;
    bool partTempMonitorWasOpen = false;
    bool partTempAlarm = false;
    double partTempLow = 15.0;      // Celsius
    double partTempHigh = 25.0;     // Celsius
    double partTempBaseline = 20.0; // Celsius
    bool partTempDisplayDeltas = false;
    ModelessDialogTracker dialogTracker;
    bool levelCompOn = false;
    int levelSamples = 15;                  // per measurement
    int levelDwell = 10;                    // seconds between measurements
    double levelDeviationTolerance = 200.0; // arc seconds
    bool levelMonitorAlarm = false;
    double levelMonitorThreshold = 3.0;
    double levelMonitorBaselineX = 0.0;
    double levelMonitorBaselineY = 0.0;
    bool levelMonitorDisplayDeltas = false;
    QString driverString;
    // After a beam break the wrapper homes or goes remote by itself.
    BYTE autoRecoverAfterBeamBreak = 0;
    bool moveEndedLocked = false; // cleared when a motion starts, set when it ends locked
    // The last distance reset was made at home, not at a remote position.
    BYTE lastResetAtHome = 1;
    bool cameraViewOpen = false;
    int spareInt = 0;
    // Distance and two angles: each successful poll stores it, the wrapper
    // reads and sets it.
    Vector lastGoodPosition;
    TkrSettings settings;
    QString trackerName;
    // The prompt of the running operation, shown when a point is measured.
    QString promptText;
    std::unique_ptr<RemoteIFMReset> remoteIFMReset;
    int driveDialogSetting = 300; // jog speed of the keyboard drive dialog, 100 to 500
    std::unique_ptr<Alarms> alarms;
    bool ExternalTTLTrigger = false;
    bool spareFlag = false;
    double spareDouble = 0.0;
    bool useTimeStampOffset = false;
    double timeStampOffsetFromHost = 0.0;
    bool stopFlag = false;
    bool abortFlag = false;
    bool busyFlag = false;
    // Ended by the process that started them, whatever the flags above say.
    MeasuringLoops measuringLoops;
    QString spareString;
    WeatherMan manualWeather;
    WeatherMan internalWeather;
    WeatherMan externalWeather;
    std::unique_ptr<AuxDataWeatherStation> externalStation;
    bool weatherUpdatePending = false;
    std::unique_ptr<ReflectorWrapper> reflectors;
    int weatherSource = weatherInternal;
    int externalStationKind = stationPerceptionII;
    bool externalStationActive = false;
    bool resetRefractionWhenHomed = true;
    bool resetRefractionPeriodically = false;
    int refractionResetPeriod = 20; // minutes
    bool storedFlag = false;
    int storedInt = 0;
    TkrStatus status;
    TkrSystemInfo systemInfo;
    // What the last sampling on the controller was asked for and gave; the
    // RMS is metres, NaN when the controller gave none.
    QString controllerSamplingInputParams;
    QString controllerSamplingOutputParams;
    double ControllerSamplingRMSErr = 0.0;
    // A run's first time-stamped point fixes the base (seconds) its times
    // count from: a scan process arms this before every scan; not archived.
    bool timeBaseResetPending = true;
    double timeBase = 0.0;

protected:
    TrackerLLCallBack* callback = nullptr;

private:
    void Load(CArchive& ar);
    void LoadFields(CArchive& ar);
    // Tells the external station to let go of its port, then deletes it.
    void DropExternalStation();
    // One reading of the external station, admitted by the rule for station
    // readings and stored as the external weather.
    bool ReadExternalStation(double& temperature, double& pressure, double& humidity,
                             QString& text);

    bool m_weatherSetUpInProgress = false;
};
