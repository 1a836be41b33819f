#pragma once
// The one object through which the program reaches a tracker. It owns the
// tracker wrapper, the program's messenger and the seven check objects; it
// chooses the driver for a tracker type; and it is the unit boundary:
// lengths handed to it and returned by it are inches, while the wrapper and
// the drivers work in metres. A few settings of the program's side live
// here as well and are stored in its record.
#include "framework/object.h"
#include "framework/types.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapperowner.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <utility>

class ADMcheck_cal;
class BallBar;
class Closure;
class Drift;
class IFMcheck_cal;
class MAcquisition;
class Reflector;
class ReflectorCenter;
class ReflectorWrapper;
class RemoteIFMReset;
class ScanPolyLines;
class ScanRegions;
class TrackerWrapper;
class TwoFace;
class UBMessenger;
class UBProcessor;
class VectorArray;
class WeatherMan;

class TkrUserBox : public CObject, public TrackerWrapperOwner {
    DECLARE_SERIAL(TkrUserBox)
public:
    static constexpr int kDefaultTrackerType = kTypeSimulator;
    static constexpr int kMaxTrackerType = kTypeTotalStationSimulator;
    // The wrapper's code for the ATS-L tracker, accepted here as well.
    static constexpr int kATSLTrackerType = kTypeATSL;
    static constexpr BYTE kRecordVersion = 6;

    // Owns the messenger from now on; null gets a default one.
    explicit TkrUserBox(UBMessenger* messenger);
    TkrUserBox();
    // Lets the driver drop its connection, then deletes the wrapper (and
    // with it the driver), the messenger and the checks.
    ~TkrUserBox() override;
    TkrUserBox(const TkrUserBox&) = delete;
    TkrUserBox& operator=(const TkrUserBox&) = delete;

    // The wrapper's record, the closure, ADM, IFM, ball-bar, drift and
    // two-face checks' records, version byte 6, then the own fields with the
    // reflector-centre check's record among them. A record that fails to
    // load leaves the facade as it was.
    void Serialize(CArchive& ar) override;

    TrackerWrapper* GetTrackerWrapper() const { return m_wrapper.get(); }
    // The program's messenger, owned by the facade.
    UBMessenger* GetMessenger() override { return m_messenger.get(); }

    // ---- Set-up, start and shut-down ---------------------------------------

    // Deletes the current driver and creates the one of the type. False for
    // a type outside 0 to 25 (stored as 5, the simulator created) and for
    // the refused types 8 and 13 (the driver stays). A type whose family no
    // driver folder registered is left without a driver, as the types that
    // have none. Refused (false, logged, told to the operator; type and
    // driver stay) while a process runs or a driver call is under way.
    bool SetTrackerType(int type);
    int GetTrackerType() const { return m_trackerType; }
    // The driver family the type table names for a type; empty for the
    // types that create no driver and for numbers outside the table.
    static QString DriverFamily(int type);
    // The family of a type whose driver no driver folder registered; empty
    // otherwise.
    static QString MissingDriverFamily(int type);
    // Stores the type as SetTrackerType does without touching the driver;
    // the trackers whose traits say so need .NET 4.5 or later.
    bool CheckSystemRequirements(int type);
    // Run after a successful tracker start: the host's units, the steps the
    // tracker type needs, the monitor windows. False without a driver.
    bool PerformPostInitOperations();
    bool SetStartParams();
    bool SetTrackerIP(const QString& address);
    QString GetTrackerIP();
    void SetTrackerName(const QString& name);
    QString GetTrackerName();
    QString GetTrackerSN();
    bool SetTrackerForUseWithAutomationInterface(int& error, bool forTouchProbe);
    void TellTkrToInitAtStartUp();
    void SetToRunWithoutInitRequirements();
    void SetHomeAtStartup(bool on);
    // Fails with a message when no driver folder registered the tracker
    // type's family.
    bool StartTracker();
    bool InitTracker();
    bool ReInitTracker(bool wait);
    bool RestartTracker();
    bool IsStarted();
    bool IsValidPeripheralStarted();
    bool CanShutDownTracker();
    bool ShutDownTracker();
    bool TerminateTracker();
    bool TrackerSleep(QDateTime until);
    bool RunInSimulation();
    bool SetRunInSimulation();
    void SetSimulationDataArray(const VectorArray& data);
    QString GetVersion() const { return m_version; }

    // ---- Tracker processes (inches) ----------------------------------------

    bool Home(const Reflector& reflector, double value);
    bool Home(double value);
    bool ChangeFace();
    bool EnsureInFrontFace();
    bool DoMeasurement(MAcquisition* acquisition, UBProcessor* processor,
                       TkrProcessEndState& endState, int iteration,
                       const ProcessEndedBeneathWindow& endedBeneathWindow = {});
    bool DoMeasurementNoUI(MAcquisition* acquisition);
    // The distance of each distance-and-angles result the measurement wrote
    // comes back in inches: the front face's on success, the back face's
    // with Front/Back as well. What was not written keeps the caller's value.
    // Should the point's dialog end beneath another window's loop, the
    // results are ready at the process's end and endedBeneathWindow runs
    // then, with what this call returns.
    bool MeasureDiscretePt(TkrProcessEndState& endState, Vector& xyz, Vector& dhv, double& value,
                           int& count, Vector& backXyz, Vector& backDhv, double& backValue,
                           int& backCount, WeatherMan& weather, int samples, double rate,
                           bool onController, bool frontBack, int sendAs, double ppm,
                           bool outlierRejection, double outlierSigma, bool confirmOutOfTolerance,
                           bool confirmBelowMinimum, double quietModeMinVal, bool returnFace,
                           const ProcessEndedBeneathWindow& endedBeneathWindow = {});
    // Why the last discrete point was refused after it was measured (a point
    // without an RMS); empty when it was not. Taking it clears it.
    QString TakePointRefusal() { return std::exchange(m_pointRefusal, QString()); }
    // With a default weather record.
    bool MeasureDiscretePt(TkrProcessEndState& endState, Vector& xyz, Vector& dhv, double& value,
                           int& count, Vector& backXyz, Vector& backDhv, double& backValue,
                           int& backCount, int samples, double rate, bool onController,
                           bool frontBack, int sendAs, double ppm, bool outlierRejection,
                           double outlierSigma, bool confirmOutOfTolerance,
                           bool confirmBelowMinimum, double quietModeMinVal, bool returnFace);
    // The target is inches; the results come back as MeasureDiscretePt's.
    // The last argument is not used by the wrapper.
    bool RuvavGoAndMeasure(TkrProcessEndState& endState, Vector& xyz, Vector& dhv, double& value,
                           int& count, Vector& backXyz, Vector& backDhv, double& backValue,
                           int& backCount, const Vector& target, double seconds, bool frontBack,
                           int sendAs, long unused,
                           const ProcessEndedBeneathWindow& endedBeneathWindow = {});
    bool CanDoRuvavGoAndMeasure();
    // Whether the tracker may be sent to the point (inches, Cartesian) or
    // search at the distance (inches): finite, at least 1 mm and within the
    // seed bound (trackertarget.h). Every entry here that sends the tracker
    // somewhere asks first and, refused, moves nothing and answers false; a
    // refusal is logged in one line.
    static bool AdmitTarget(const Vector& xyz);
    static bool AdmitDistance(double inches);
    // Drives without locking on; the option is the driver's point-at option.
    bool PointAt(TkrProcessEndState& endState, const Vector& target, bool option);
    bool PointAtNoUI(const Vector& target);
    // The position reached comes back in inches.
    bool PointAtAndGetPos(const Vector& target, Vector& reached);
    // Radius inches; the seed distance is the target's length. A time-out
    // below 1 takes the driver's ADM time-out.
    bool ADMGoToSearchLock(TkrProcessEndState& endState, const Vector& target, double radius,
                           long timeOut, bool waitForTarget);
    // Around the current direction; radius and seed distance inches.
    bool ADMSearchLock(TkrProcessEndState& endState, double radius, double seedDistance,
                       long timeOut) override;
    bool IFMGoToLock(TkrProcessEndState& endState, const Vector& target);
    bool IFMGoToWaitLock(TkrProcessEndState& endState, const Vector& target);
    bool ADMResetHere();
    bool NeedADMReset();
    void AutoIFM();
    bool LookForTarget(const Vector& target);
    bool PowerSearch(bool flag, int value);
    // Only the first component (the distance) is a length.
    bool Jog(const Vector& delta, bool relative, bool second, bool report, bool fourth);
    bool MeasureLevel(Transform& frame, QString& name, QStringList& lines, UBProcessor* processor);
    bool MeasureAllYouCanSee();
    bool MeasureCameraScan();
    bool TriggerIProbeMeas();
    bool PerformIVisionMultiSMRMeasurement();
    bool Stop(bool done);
    void PauseProcess();
    void PauseProcessAndWaitForMoveAndStable();
    void PauseProcessAndWaitForStable();
    void ResumeProcess();
    bool ActiveProcessIsPaused();
    void ClearProcMgr();
    bool IsBusy();
    bool IsMeasuring();
    // Only the tracker service's own background polls run, which end by
    // themselves.
    bool IsBusyWithOwnWorkOnly();
    // How many stops the service has raised (see TrackerWrapper::StopsRaised).
    std::uint64_t StopsRaised();
    // A tracker process (a measurement, a drive, a search) is held.
    bool HoldsProcess();
    bool WaitForProcessDoneOrUserStop(bool* flag, const QString& title, const QString& prompt,
                                      const QString& status);
    // The wait window shares the running flag with the caller.
    void ModelessWaitForProcessDoneOrUserStop(std::shared_ptr<const bool> running,
                                              const QString& title, const QString& prompt,
                                              bool unused);
    void CloseModelessWaitForProc();
    void StopVXMeasurement();
    bool SendRobotGo(double value);
    bool WaitForRobotPosReached(double seconds);
    bool IsRobotProgActive();

    // ---- Position and beam ---------------------------------------------------

    // On success the distance is inches.
    bool PollPosition(Vector& dhv, bool force);
    bool FastPollPosition(Vector& dhv, bool force);
    // Distance inches, angles degrees, both ways.
    Vector GetLastGoodTkrPosDHV();
    Vector GetLastGoodTkrPosXYZ();
    void SetLastGoodTkrPos(Vector& dhv);
    bool ValidDist();
    bool ValidIFMDist();
    bool IsOnRetro();
    bool IsTrackingOn();
    bool ToggleTracking(bool on);
    bool SetMotorModeTracking();
    bool ToggleMotors(unsigned char on);
    bool ToggleLaser(unsigned char on);
    bool TogglePowerLock(bool on);
    bool IsPowerLockAvailable();
    bool IsPowerLockOn();
    bool ToggleSpiralSearch(bool on);
    bool ToggleHoldPositionNoBeamLock(unsigned char on);
    bool BeamIntensity(double& intensity);
    int GetBeamBreakBehavior() const;
    bool SetBeamBreakBehavior(int behavior);
    bool InitFor6DBeamRecovery();
    bool GetReflectorCenterForBeamReset(Vector& centre);
    bool GetCurrentFace(QString& face);
    bool GetOppositeFace(QString& face);
    bool GetTMACMultiFaceNumFacesAndLockedFaceIndex(long& faces, long& lockedFace, QString& text);
    bool IsLockedOnIProbe();
    Transform GetTkrToWorking();
    Transform GetTkrToWorld();

    // ---- Capabilities and status -----------------------------------------------

    bool HasADM();
    bool HasIFM();
    // False for the trackers without a home nest.
    bool HasHome() const;
    bool HasOverviewCamera();
    bool HasSurfaceScan();
    bool HasDiscreteMeasurementOnController();
    bool CanOnlyDoDiscreteMeasurementOnController();
    bool IsTotalStation();
    bool IsLaserWarmedUp();
    bool TkrCanStreamData();
    bool GetStatus(QStringList& lines, bool problemsOnly);
    bool GetSysInfo(QStringList& lines);
    void DisplayTkrStatus();
    void TkrUtilities();
    bool GetMeasurementImpedimentList(QString& list);
    bool AlarmConditionActive();
    void PopAlarmsDlg();
    bool IsValid6DStatus();

    // ---- Measurement settings (lengths inches) ---------------------------------

    double GetADMSearchRadius() const;
    void SetADMSearchRadius(const double& radius);
    double GetADMSeedDistance() const;
    // A distance AdmitDistance refuses is not taken: the seed stays and the
    // answer is false.
    bool SetADMSeedDistance(const double& distance);
    double GetADMTimeout() const;
    void SetADMTimeout(const double& seconds);
    bool GetADMWaitForTarget() const;
    void SetADMWaitForTarget(bool on);
    bool GetStationaryMeasMode(double& seconds, bool& flag);
    bool SetStationaryMeasMode(const double& seconds, const bool& flag);
    bool SetHardwareAcquisitionMode(int mode);
    bool SetAnglesOnly(bool on);
    int GetDistanceMode_Faro() const;
    bool SetDistanceMode_Faro(int mode);
    void EnableFaroCameraSearch(bool on);
    bool SetExternalTrigger();
    bool SetInternalTrigger();
    void SetExternalTTLTrigger(bool on);
    bool SetExternalTriggerForTMACTouchProbe(bool on);
    bool SetMeasureWithNoTip(bool on);
    void SetIteratingDiscretePts(bool on);
    bool GetUpdateVXWhenNotMeasuring() const;
    void SetUpdateVXWhenNotMeasuring(bool on);
    void SetTimeStampOffsetFromVX(double offset, bool use);
    bool GetAutoStartWatchUpdate() const;
    void SetAutoStartWatchUpdate(bool on);
    bool IsSendingUpdatesInUDPStream();
    void ToggleSendUpdatesInUDPStream(bool on);
    bool ToggleSendReflectorPositions(bool on);
    bool GetCloudDataSendingPeriod(double& period);
    bool GetSVISettings(double& first, double& second, double& third, bool& flag, double& fifth);
    bool SetInstForSVIMeas();
    bool GetWRTLStatusAndChannel(bool& status, int& channel);
    bool SetWRTLChannel(int channel);
    QString GetControllerSamplingInputParams();
    QString GetControllerSamplingOutputParams();
    // The RMS of the controller's own sampling of the last point, metres.
    // False, rms untouched, while none is available.
    bool GetControllerSamplingRMSErr(double& rms) const;

    // ---- Reflectors, probes and remote reset positions ---------------------------

    bool GetActiveReflector(Reflector& out) const;
    QString GetActiveReflectorName();
    bool SetActiveReflectorByName(const QString& name);
    bool GetReflector(const QString& name, Reflector& out);
    // The driver's reflector library; null without a driver.
    ReflectorWrapper* GetCurrentReflectors() const;
    bool SetCurrentReflectors(const ReflectorWrapper& library);
    bool SetRetroReflector(const Reflector& reflector);
    void SetDefault3DReflectorSizeString(const QString& size);
    bool ReloadMfcrReflectorsAndProbes();
    // False when either text is empty.
    bool SetReflectorParametersViaRemoteMeasCommand(const QString& first, const QString& second);
    bool TkrHasA6DReflector();
    bool TkrHasAMfcrReflector();
    bool IsActiveTarget6D();
    bool IsOKtoSet3dTargetActive();
    bool IsOKtoSet6dTargetActive();
    bool IsOKToSend6DProbeModel();
    bool DeselectActiveProbeTipByName(const QString& name);
    bool PopProbeManagement();
    bool IsRunningProbeManagement();
    void PopIProbeGlbDlg();
    void PopIProbeOffsetDlg();
    // The index of the new position.
    std::int64_t AddRemotePt(RemoteIFMReset& position);
    bool RemoveRemotePt(const QString& name);
    void ClearRemoteResetDefs(UBProcessor* processor);
    // The remote resets' editing dialog; true when the operator keeps the
    // changes.
    bool EditRemoteResetDefinitions(UBProcessor* processor);
    QString GetActiveRemoteName();
    bool SetActiveRemote(const QString& name);
    bool IsARemoteHomeSet();
    bool GoRemote();

    // ---- Weather and part temperature ----------------------------------------

    bool ReadWeather(double& temperature, double& pressure, double& humidity, QString& source);
    bool ReadWeather(WeatherMan& weather, QString& source);
    bool SetWeather(const double& temperature, const double& pressure, const double& humidity,
                    QStringList& lines);
    void WeatherSetUp(UBProcessor* processor);
    int GetWeatherSource() const;
    void ShowCurrentWeatherInfoAndDeltas();
    void ShowCurrentWeatherValuesAndSource();
    bool ReadPartTemperature(double& value);
    void MonitorPartTemperature();
    void CheckPartTempMonitorShutdownState();

    // ---- Level compensation ------------------------------------------------------

    bool HasLevelComp();
    bool LevelCompFlagIsOn();
    bool SetLevelCompOn(bool on);
    bool SetLevelCompAndReInitIfNeeded(bool on);
    bool GetLevelCompStatusAndUpdateButton();
    // The display name of the tracker's level compensation, translated.
    QString GetLevelCompName();
    void LevelSetUp();
    void MonitorLevel();
    bool BubbleLevel();
    void PerformVirtualLevel();
    bool ShowOptionToUseSavedVLFrame(bool show);

    // ---- Checks and compensations ------------------------------------------------

    // Trackers without a home nest only report that the check does not apply.
    bool ClosureOpCheck(UBProcessor* processor);
    bool ADMOpCheck(UBProcessor* processor, const Reflector& reference, Reflector& result,
                    QStringList& report);
    bool IFMOpCheck(UBProcessor* processor, const Reflector& reference, Reflector& result,
                    QStringList& report);
    bool BallBarOpCheck(UBProcessor* processor);
    bool DriftOpCheck(UBProcessor* processor);
    bool TwoFaceOpCheck(UBProcessor* processor);
    bool ReflectorCenterOpCheck(UBProcessor* processor);
    bool ADMOpCheckHere();
    bool TwoFaceOpCheckHere();
    void ClearDriftRefPts();
    // Zero when the tracker has no IFM.
    Vector GetClosureBaseline();
    bool TrackerSpecificOpChecks_Cals();
    bool RunAutomatedMfcrChecks_Cals(const int& kind);
    bool SelectTkrCompensation(const QString& name);
    bool RunCompIT();
    bool RunAutoCompNoUI(bool flag);
    bool RunFaroDirectAngularAccuracyCheck();
    bool RunFaroDirectIFMADMCheck();
    bool RunFaroDirectSelfComp();
    bool RunFaroNoUIAAC();
    bool RunFaroNoUIQuickCompensation();

    // ---- Scanning ----------------------------------------------------------------

    bool ApplyScanLineChanges(ScanPolyLines& lines, bool flag);
    bool ApplyScanRegionChanges(ScanRegions& regions, bool flag);
    bool LoadCurrentScanLines(ScanPolyLines& lines);
    bool LoadCurrentScanRegions(ScanRegions& regions);
    bool SetScanLinesWithOVC(ScanPolyLines& lines);
    bool SetScanRegionsWithOVC(ScanRegions& regions);
    bool UpdateAreaScanRegionsInOVC(ScanRegions& regions);
    bool UpdateLinesInOVC(ScanPolyLines& lines);
    bool UpdatePatchScanRegionsInOVC(ScanRegions& regions);
    bool GetEstimatedScanTime(QString scanProfileName, double& seconds);
    bool SetLineScanThinningFactor(int factor);
    bool ToggleLineScanMinAngleFilter(bool on);
    // False when either value is negative.
    bool SetMinAngFilterParameters(const double& minAngle, const double& maxDistance);
    bool IsScannerActive();
    void BlockScannerData(bool on);
    bool SetScannerProfile(const QString& profile);
    bool StartScannerMeasurement();
    bool StopScannerMeasurement();
    bool ConnectLMFIO(const QString& address);
    bool DisconnectLMFIO();
    bool SwitchToLMF();
    bool SwitchToRDS();
    bool IsLMFRDSAutoSwitchingOn();
    bool ToggleLMFRDSAutoSwitching(bool on);

    // ---- Camera, vision and teach ------------------------------------------------

    bool PopCameraView();
    bool CloseCameraView();
    bool IsCameraViewOpen();
    bool EnableIVision();
    bool DisableIVision();
    bool PopIVisionDlg();
    bool RunInnovoTeach();
    bool RunInnovoTeachMeasurement();
    void SetInnovoMeasDurationSeconds(double seconds);
    void SetInnovoMultiMeasTimeoutSeconds(double seconds);
    bool SetInnovoTeachMeasIterations(int iterations);
    bool SetInnovoTeachMeasXMLPath(QString path);

    // ---- Dialogs, monitors and units ---------------------------------------------

    void EditTrackerSettings();
    void PopTrackerSpecificSettingsDlg();
    bool PopDriveADMUI();
    // The modal live position window on a copy of the frame; its decimal
    // places are kept between openings.
    void ShowLiveData(Transform& frame);
    void ToggleRMSMonitor();
    bool RMSMonitorIsPopped();
    void MinimizeRMSMonitorWindow();
    void RestoreRMSMonitorWindow();
    void CheckRMSMonitorShutdownState();
    // Metres: the out limit (the first argument of SetRMSMonitorThresholds),
    // then the warning limit.
    void GetRMSMonitorThresholds(double& out, double& warning);
    void SetRMSMonitorThresholds(const double& out, const double& warning);
    void EditUnits();
    // Each accepts the indices of its unit table and answers false (nothing
    // changes) for any other value.
    bool SetDistUnit(int unit);
    bool SetAngUnit(int unit);
    bool SetPressUnit(int unit);
    bool SetTempUnit(int unit);
    void BeepUser(const int& kind);

    // ---- Program-side settings -----------------------------------------------------

    bool GetQuietMode() const { return m_quietMode; }
    void SetQuietMode(bool on) override { m_quietMode = on; }
    bool GetQuietModeMin() const { return m_quietModeMin; }
    void SetQuietModeMin(bool on) override { m_quietModeMin = on; }
    // Metres.
    double GetQuietModeMinVal() const { return m_quietModeMinVal; }
    void SetQuietModeMinVal(double value) override { m_quietModeMinVal = value; }
    bool GetDeletePtConfirmationOff() const { return m_deletePtConfirmationOff; }
    void SetDeletePtConfirmationOff(bool on) { m_deletePtConfirmationOff = on; }
    bool WasInToolBarMode() const { return m_toolBarMode; }
    void SetWasInToolBarMode(bool on) { m_toolBarMode = on; }
    int GetLiveDataDecimalPlaces() const { return m_liveDataDecimalPlaces; }

    // The units the host asked for, -1 for none; PerformPostInitOperations
    // applies them.
    int hostTempUnit = -1;
    int hostDistUnit = -1;

protected:
    // The installed .NET versions as texts.
    virtual QStringList InstalledDotNetVersions() const;

private:
    // The wrapper reaches these through its owner interface.
    void OnBeamBreak() override;
    void OnBeamReturn() override;
    void OnBeamSetADM() override;
    void OnBeamSetIFM() override;
    void OnSmallAuxLightGreen() override;
    void OnSmallAuxLightRed() override;
    void OnSmallAuxLightYellow() override;

    // The type as the facade keeps it: outside 0 to 25, 5.
    static int StoredType(int type);
    // Every drive the facade runs; lengths metres.
    bool Drive(TkrProcessEndState& endState, const Vector& target, bool ifmLock, bool waitForTarget,
               bool admSearch, bool searchHere, bool pointAtOption, double searchRadius,
               double seedDistance, long timeOut);
    // The steps of the post-initialisation table that need the driver.
    bool RunPostInitSteps();
    void LoadRecord(CArchive& ar);
    void StoreRecord(CArchive& ar);
    // The wrapper's and the checks' records, which both directions share.
    void SerializeParts(CArchive& ar);

    // Members, in their documented order.
    std::unique_ptr<UBMessenger> m_messenger;
    bool m_quietMode = true;
    bool m_quietModeMin = false;
    double m_quietModeMinVal = 2.54e-05;
    bool m_deletePtConfirmationOff = false;
    std::unique_ptr<TrackerWrapper> m_wrapper;
    QString m_pointRefusal;
    std::unique_ptr<Closure> m_closure;
    std::unique_ptr<ADMcheck_cal> m_admCheck;
    std::unique_ptr<IFMcheck_cal> m_ifmCheck;
    std::unique_ptr<BallBar> m_ballBar;
    std::unique_ptr<Drift> m_drift;
    std::unique_ptr<TwoFace> m_twoFace;
    std::unique_ptr<ReflectorCenter> m_reflectorCenter;
    int m_trackerType = kDefaultTrackerType;
    int m_liveDataDecimalPlaces = 4;
    bool m_toolBarMode = false;
    QString m_version = QStringLiteral("2023.05.12");
};
