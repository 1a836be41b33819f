#pragma once
// What the four emScon drivers share above their link: the operations of
// the tracker service, the dispatch of every received packet by its type
// and the handlers of the packets. Each driver class gives its differences
// as an EsLinkProfile.
#include "kestrane/drivers/emscon/estrackersettings.h"
#include "kestrane/drivers/emscon/ruvaveslink.h"

#include <functional>
#include <memory>

class IPStartParams;
class LevelMeasWrapper;
class RuvavEmsconSystemInfo;
class Reflector;

class RuvavESBase : public RuvavESLink {
    DECLARE_DYNAMIC(RuvavESBase)
public:
    // Without a callback the driver makes one of its own that reaches no
    // tracker service (dynamic creation).
    RuvavESBase(TrackerLLCallBack* callback, const EsLinkProfile& profile,
                EsStatusRecord statusRecord, std::unique_ptr<RuvavEmsconSystemInfo> systemInfo,
                std::unique_ptr<IPStartParams> startParams);
    ~RuvavESBase() override;

    // The model the class drives, as a caller names it; the driver's own
    // bodies ask the profile's fields for what differs between the models.
    bool IsAT9xx() const { return m_profile.model == EsModel::at9xx; }
    // The AT401 and AT402.
    bool IsSmallAT40x() const {
        return m_profile.model == EsModel::at401 || m_profile.model == EsModel::at402;
    }

    // ---- TrackerLowLevel ----------------------------------------------------

    // The base record, the start parameters, then the driver's own record.
    void Serialize(CArchive& ar) override;
    void ResetMeasurementState() override;
    bool InitTracker() override;
    bool ReInitTracker(bool wait) override;
    void TellTkrToInitAtStartUp() override;
    bool SetTrackerIP(const QString& address) override;
    QString GetTrackerIP() override;
    bool SetStartParams(TkrStartParams& params) override;
    void SetToRunWithoutInitRequirements() override;
    bool RunInSimulation() override;
    bool StartTracker() override;
    bool TerminateTracker() override;
    bool ApplyMeasurementMode() override;
    bool SetActiveReflector(const Reflector& reflector) override;
    bool ReloadMfcrReflectorsAndProbes(bool notify) override;
    TkrStatus& GetTkrStatus() override;
    TkrSystemInfo& GetTkrSystemInfo() override;
    bool GetDriverStateFlag() override;
    void PopTrackerSpecificSettingsDlg() override;
    bool ToggleSendReflectorPositions(bool on) override;
    bool IsPowerLockAvailable() override;
    bool IsPowerLockOn() override;
    // The measurement status (command 122).
    bool GetControllerFlag() override;
    // Sensor level first, then the controller's, in per cent.
    bool FetchControllerData(int& sensor, int& controller) override;
    bool Stop(int endState) override;
    bool ShutDownTracker() override;
    bool UpdateTkrStatus() override;
    bool UpdateTkrSystemInfo() override;
    QString GetDefaultTrackerIP() override;
    bool IsTrackerBusy() override;
    bool IsLaserWarmedUp() override;
    bool IsValid6DStatus() override;
    bool IsOKtoSet6dTargetActive() override;
    void MonitorLevel(bool resetOptions) override;
    bool HasLevelComp() override;

    // ---- Settings, status windows and utilities ------------------------------------

    // The general settings, then the search parameters they give.
    void EditTrackerSettings() override;
    void DisplayTkrStatus() override;
    void TkrUtilities() override;
    // What the tracker-specific settings dialog starts with, read from the
    // driver and the tracker.
    EsTrackerSettings ReadSpecificSettings();
    // What the operator chose in the dialog, against what it started with,
    // sent to the tracker under a progress window that can stop it.
    void ApplySpecificSettings(const EsTrackerSettings& shown, const EsTrackerSettings& chosen);
    // AT9xx: the tracker initialises and tests itself, then parks.
    void InitializeAndSelfTest();
    // AT9xx: the head goes to its park position with the motors off.
    void ParkHead();
    // 2 asks the tracker to hold its position at a beam break.
    bool SetBeamBreakBehavior(int behavior) override;

    // ---- Weather and part temperature --------------------------------------------

    bool SetWeatherSource(int& kind, QString& error) override;
    void PopMeteoStationDlg() override;
    bool ReadWeatherSourceStatus(double& temperature, double& pressure, double& humidity,
                                 QString& text) override;
    bool ReadPartTemperature(double& value) override;
    bool SetWeather(const double& temperature, const double& pressure, const double& humidity,
                    QStringList& report) override;
    // Sets the refractive indices for the weather (unless the tracker's own
    // station gives it) and reports them with the source.
    virtual bool ApplyManualEnvironment(double& temperature, double& pressure, double& humidity,
                                        const QString& sourceName, QStringList& report);

    // AT9xx, for the whole program: a part-temperature sensor has answered.
    static bool partSensorSeen;

    // ---- External trigger (AT9xx) -----------------------------------------------------

    // The touch probe or the automation interface triggers the 6D points;
    // `error` names the step that failed.
    bool SetTrackerForUseWithAutomationInterface(int& error, bool forTouchProbe) override;
    bool SetExternalTriggerForTMACTouchProbe(bool forTouchProbe) override;
    // The driver triggers again.
    bool SetInternalTrigger() override;
    bool IsExternalTriggerSet() override;
    bool GetTMACMultiFaceNumFacesAndLockedFaceIndex(long& faces, long& lockedFace,
                                                    QString& faceName) override;

    // ---- The overview camera ----------------------------------------------------

    // The camera values (command 84) in the sliders' order: the tracker's
    // second value first, then its first, then its third.
    bool QueryControllerState(int& first, int& second, int& third) override;
    // Command 83 with the values in the order the query gave them.
    bool SendControllerSetting(int& first, int& second, int& third) override;
    // Opens the camera view again (command 9).
    bool QueryControllerFlag() override;
    // Whether the camera's video control can play here (its player library
    // loads); with showErrors the operator is told when it cannot.
    bool EnsureVideoControlRegistered(bool showErrors);
    // Opens the camera view and its dialog; the AT9xx switches the camera on
    // first when it is off.
    bool PopCameraView() override;
    // The AT40x camera dialog, in retry-init mode while the tracker is not
    // started, or the AT9xx's mouse drive dialog; answers whether the
    // tracker has a distance afterwards.
    bool PopDriveADMUI() override;
    // The AT9xx's: with the video control and the connection, the position
    // polled, the mouse drive dialog and the status refreshed.
    bool PopMouseDriveDialog();

    // ---- Tracker Pilot, its wizards and the server's web application ------------

    // The tracker is handed to the maker's check and compensation tools.
    bool TrackerSpecificOpChecks_Cals() override;
    // AT9xx: releases the tracker, runs T-Mac wizard `which` (0 to 6, as
    // RunTMacWizard numbers them) without boxes and starts the tracker again.
    bool RunAutomatedMfcrChecks_Cals(const int& which) override;
    // The AT40x wizards; the AT9xx has none of them, the AT401 no tip wizards.
    void TPWizardTwoFaceCheck() override;
    void TPWizardScaleBarCheck() override;
    void TPWizardAngleCheck() override;
    void TPWizardADMCheck() override;
    void TPWizardTipCheck() override;
    void TPWizardAdmCompensation() override;
    void TPWizardAngleCompensation() override;
    void TPWizardTipCompensation() override;
    // AT9xx: the T-Mac wizards: 0 measurement check 3D, 1 measurement check
    // 6D, 2 stylus check, 3 stylus compensation, 4 shank compensation,
    // 5 create and 6 edit a virtual stylus; any other number runs nothing.
    void RunTMacWizard(int which, bool quiet);
    // Tells the host and the operator how a wizard ended; the AT9xx shows
    // no box when quiet or when no box may be shown.
    void ReportEsWizardResult(int code, const QString& name, bool quiet = false);
    // AT9xx: the server's web application in the browser.
    bool OpenBUIWebApp();
    // AT9xx: the T-Mac Tracker Pilot's check menu, once it is installed.
    bool RunTMacTrackerPilot();
    // AT40x: the tracker let go for the Tracker Pilot check menu and
    // started again; false when it cannot be let go or started again.
    bool RunAT40xCheckMenu();
    // The tracker let go for Tracker Pilot, started and closing cleared;
    // false, after telling the operator, when it cannot be let go.
    bool ReleaseForTrackerPilot();
    // The tracker started again after the T-Mac Tracker Pilot; a failed
    // start ends the program.
    void RestartAfterTMacTrackerPilot();

    // ---- Pointing, search, home, jog, drive and faces ---------------------------------

    // The AT40x answer true to both without moving.
    bool Home(const Reflector& reflector, double seconds) override;
    bool HasHome(double seconds) override;
    // With the camera asked for, a successful pointing opens the camera view.
    bool PointAt(const Vector& xyz, bool cameraView) override;
    // A relative step adds to the stored angles whatever the wait gave; the
    // absolute form sends the horizontal angle as given, not negated.
    bool Jog(const Vector& delta, bool relative, bool second, bool report, bool fourth) override;
    int GetNumFaces() override;
    // Speeds from -100 to 100; nothing is sent outside.
    bool VelocityDrive(int& horizontal, int& vertical, bool cameraView) override;
    bool ADMGoToSearchLock(const Vector& xyz, double radius, int timeOut,
                           bool waitForTarget) override;
    bool ADMSearchLock(double radius, double seedDistance, int timeOut) override;
    bool IFMGoToLock(const Vector& xyz) override;
    bool IFMGoToWaitLock(const Vector& xyz) override;
    bool IFMSetDistance(double distance) override;
    bool EnsureInFrontFace() override;
    // The AT9xx succeeds when locked again; the AT40x on the answer.
    bool ChangeFace() override;
    bool GetCurrentFace(QString& face) override;
    bool GetOppositeFace(QString& face) override;
    // AT9xx: asks the reflector position and stops the tracker after 100
    // requests left unanswered; the AT40x answer from the streamed position.
    bool FastPollPosition(Vector& dhv, bool directionOnly) override;
    bool GetReflectorCenterForBeamReset(Vector& centre) override;
    bool ToggleMotors(unsigned char on) override;
    bool TogglePowerLock(bool on) override;
    bool ToggleHoldPositionNoBeamLock(unsigned char hold) override;
    bool ToggleSpiralSearch(bool on) override;
    // AT9xx: drives to the position without the ADM and waits for the
    // operator to bring a reflector into the beam; without limit while
    // `seconds` is not above 0.
    bool IFMGoToWaitForRetro(const Vector& xyz, double seconds);
    // AT9xx: the tracker's own home run, waiting for the reflector.
    bool HomeAndWaitForRetro(const Reflector& reflector, double seconds);

    // ---- Reflectors, probes and tip adapters -----------------------------------

    // AT9xx: the no-tip switch (system parameter 52), sent only when the
    // tracker was not told that state last; the AT40x keep the base's answer.
    bool SetMeasureWithNoTip(bool noTip) override;
    // The probe list (AT9xx, AT401), with one retry; a list with type-3
    // probes sets the trigger source internal.
    bool ReloadProbeList();
    // Asks the active tip adapter and then the active probe; the answers
    // switch the active reflector.
    bool RefreshActiveTip();
    // The list answers, one packet per element, and the active tip adapter
    // and probe.
    virtual void OnGetReflectorsAnswer(const EsCodec::ReflectorAnswer& answer);
    virtual void OnGetProbesAnswer(const EsCodec::ProbeAnswer& answer);
    virtual void OnGetTipAdaptersAnswer(const EsCodec::TipAdapterAnswer& answer);
    virtual void OnActiveTipAdapterAnswer(const EsCodec::ActiveTipAdapterAnswer& answer);
    virtual void OnActiveProbeAnswer(const EsCodec::ActiveProbeAnswer& answer);
    // Makes the 6D probe of the serial number active; false, after telling
    // the operator, when the library has none.
    bool SwitchToProbeWithSerial(qint32 serial);

    // ---- Level, Nivel and level compensation ------------------------------------

    void LevelSetUp() override;
    bool MeasureLevel(Transform& frame, QString& name, QStringList& report) override;
    bool MeasureNivelQuadrants(int quadrant, int samples, int dwell, int& outOfRange) override;
    // Tilts in arc seconds, their sign taken from the reference distance.
    bool ReadNivel(double& x, double& y, bool& accurate, bool& outOfRange) override;
    bool IsReferenceDistanceZero() override;
    bool SetLevelCompOn(bool on, bool showProgress, bool report) override;
    bool SetLevelCompAndReInitIfNeeded(bool on) override;
    bool GetLevelCompStatusAndUpdateButton() override;
    // AT9xx: turns the head to the Nivel position of the quadrant (1 to 4).
    bool GoNivelPosition(int quadrant);
    // Whether the tracker's system settings have the Nivel switched on.
    bool NivelEnabled() const { return systemSettings.nivelEnabled != 0; }

    // ---- Start-up and initialisation steps --------------------------------------

    // The AT40x report of the level compensator's start-up condition for
    // the level state of the measurement status (0 to 3).
    void ReportLevelCompStartupCondition(int levelState);
    // The text of an emScon error code, reported with its description to
    // the host; empty for a code without one. The warm-up code asks whether
    // to re-initialise and answers with the operator's choice.
    QString FormatTPIErrorText(qint32 code);
    // The description of the code reported to the host and, unless quiet or
    // in interaction mode 2, shown in a box (the AT9xx form).
    virtual void ShowTPIErrorDescription(qint32 code, const QString& heading, bool quiet);
    // The same, always with the box (the AT40x form).
    virtual void ShowTPIErrorDescriptionBox(qint32 code, const QString& heading);

    // ---- Measurement: single points, scans, streamed positions and polls ----------

    // The AT9xx chooses the mode by its reflector (3D or 6D) and by
    // `stationary`; the AT40x always measure one stationary point of
    // sampleCount / sampleRate seconds, at least 0.5 s. A sample rate not
    // above zero is refused before anything is sent.
    bool MeasureDiscretePt(double sampleRate, int sampleCount, bool stationary) override;
    bool CanDoRuvavGoAndMeasure() override;
    // AT40x: points at the target and measures there with one command; the
    // wait ends when the point has arrived or after `timeOut` seconds.
    bool RuvavGoAndMeasure(const Vector& target, double measuringTime, double timeOut) override;
    bool SetStationaryMeasMode(const double& seconds, const bool& outdoor) override;
    bool GetStationaryMeasMode(double& seconds, bool& outdoor) override;
    bool IsOKToSend6DProbeModel() override;
    // Every emScon tracker samples on its controller; the AT40x only there.
    bool HasDiscreteMeasurementOnController() override;
    bool CanOnlyDoDiscreteMeasurementOnController() override;
    bool MeasureSpatialScan(double spacing, double rate, int samples, int pointCount,
                            bool pauseAtBeamBreak) override;
    bool MeasureTemporalScan(double rate, int samples, int pointCount,
                             bool pauseAtBeamBreak) override;
    bool PollPosition(Vector& observation, bool force) override;
    // The current pose of a 6D probe: its orientation and its raw observation.
    bool MeasureContinuous(Vector& orientation, Vector& rawObservation, bool& valid) override;
    // Distance and the tracker's horizontal and vertical angle, in radians,
    // of a Cartesian target; false for the origin.
    bool ConvertXYZToTrackerAngles(const Vector& xyz, Vector& result) override;
    // The answer to the direction query: the current position's angles.
    virtual void OnDirectionAnswer(const EsCodec::DirectionAnswer& answer);

protected:
    // The seconds of the three stationary modes (20, 21, 22).
    static double StationaryModeSeconds(int mode);
    // The observation of a result given in radians and metres: distance,
    // 360 less the horizontal angle, vertical angle. The reflector's ADM
    // offset is subtracted always or only from a user definition; face 2
    // turns both angles when asked, without wrapping.
    Vector ResultObservation(const Reflector& active, double horizontal, double vertical,
                             double distance, bool alwaysOffset, bool faceStep);
    // The weather of a result, with the time it was taken when `stamp`; the
    // alarms check the stored (float) values or the packet's. A weather the
    // codec dropped leaves the last good one in place.
    void TakeResultWeather(const EsCodec::OptionalWeather& weather, bool stamp,
                           bool alarmsFromStored);
    // The weather, RMS error and deviation text of a single result (types 2
    // and 9).
    void TakeSingleResultValues(const EsCodec::SingleMeasurement& packet, bool alarmsFromStored);
    // Says in the log, once a measurement each, that a result came with a
    // weather or standard deviations that were not finite and were dropped.
    void NoteDroppedValues(bool weatherDropped, int deviationsDropped);
    // Starts the measurement for `expected` results (0 no limit); the
    // AT9xx and the AT403's scans wait for the answer.
    bool StartMeasuring(int expected, bool waitForAnswer);
    // A start that failed: the operator is told, and one the server did not
    // answer is stopped.
    bool StartNotAnswered();
    // Whether a running point measurement has to end: an abort, a link that
    // is gone (the operator was told when it went), a result refused, or its
    // process ended the loop it runs in.
    bool MeasurementCut() const {
        return abortFlag || !LinkUp() || resultRefused || !measuringLoops.GoesOn();
    }
    // A result packet refused for a number that is not finite, or one whose
    // records all were: the measurement waiting for it fails, with a report.
    void RefuseResult();
    // Says once per packet how many of its records were left out.
    void LogDroppedRecords(int dropped, size_t kept);
    // Stops a measurement whose count was reached.
    void StopCountedMeasurement();
    // The AT9xx and AT403 scans' start: the tracker on its reflector, no
    // streaming B-Probe on the AT403, the mode for the reflector, the
    // scan's own parameters, then the start.
    bool StartScan(int mode3D, int mode6D, int pointCount,
                   const std::function<bool()>& setParameters, const char* parametersFailure);
    // Whether the server has measured every point of a counted scan: its
    // later results belong to no measurement.
    bool ScanCountReached() const {
        return expectedResults == 0 && scanPointLimit > 0 && scanRecords >= scanPointLimit;
    }
    // Counts a scan record taken; true when it was the last of the count.
    bool CountScanRecord();
    // The AT40x profile or stationary time for `seconds`, with its texts.
    bool ApplyStationaryTime(double seconds);
    // The direction query of a poll without a valid distance.
    bool PollDirection(Vector& observation);
    // Waits for the poll's or pose query's result; false on abort or a lost
    // distance, after stopping the measurement.
    bool WaitForPolledResult();
    // Whether the results of a scan packet stop coming in: a lost distance
    // and, unless the profile says otherwise, an abort.
    bool ScanHalted() const;
    void CollectMultiResult(const EsCodec::MultiMeasurement& packet);
    // Keeps a 6D result's rotations and raw observation, given in radians.
    void TakeProbePose(double rotationX, double rotationY, double rotationZ, double distance,
                       double horizontal, double vertical);
    // The server wait of the driver: the AT401 and AT402 wait while busy.
    bool WaitForServer(double seconds);
    bool IsLocked() const;
    // Clears the on-reflector and valid-distance flags and shows red.
    void ClearBeamAndShowRed();
    // Command 43, the radius 0 while the spiral search is off; the radius
    // and time-out asked for are kept on success.
    bool SendSearchParameters(double radius, int seconds);
    bool UpdateStatusUntil(const std::function<bool()>& condition);
    void ShowWaitingForRetro(double seconds);
    bool WaitForRetroUntil(double seconds, const char* timeOutLine);
    bool SendHomeCommand();
    bool RequestReflectorPosition(double seconds);
    bool KnowsOutdoorParameter() const;

public:
    // Decodes the packet and hands it to the handler of its type; a packet
    // that does not fit its layout is logged and dropped unhandled.
    bool DispatchEsPacket(const char* packet, int length) override;
    IPStartParams& StartParams() { return *m_startParams; }

    // ---- Packet handlers; empty until their operations are built ------------

    // Stores what a successful answer carries (the waits ended before).
    virtual void OnCommandAnswerPacket(const EsCodec::CommandAnswer& answer);
    // Marks a failed answer's command, tells the operator and reacts.
    virtual void OnCommandFailure(const EsCodec::CommandAnswer& answer);
    virtual void OnSystemStatusAnswer(const EsCodec::SystemStatusAnswer& answer);
    virtual void OnTrackerStateAnswer(qint32 state);
    virtual void OnMeasurementStatusAnswer(qint32 statusBits);
    virtual void OnSystemInformationAnswer(const EsCodec::SystemInformationAnswer& answer);
    virtual void OnErrorPacket(const EsCodec::ErrorPacket& packet);
    virtual void OnSingleMeasurementPacket(const EsCodec::SingleMeasurement& packet);
    virtual void OnMultiMeasurementPacket(const EsCodec::MultiMeasurement& packet);
    virtual void OnProbeSingleResultPacket(const EsCodec::ProbeSingleResult& packet);
    virtual void OnProbeMultiResultPacket(const EsCodec::ProbeMultiResult& packet);
    virtual void OnNivelResultPacket(const EsCodec::NivelResult& packet);
    virtual void OnReflectorPositionPacket(const EsCodec::ReflectorPosition& packet);
    virtual void OnSystemStatusChangePacket(const EsCodec::SystemStatusChange& packet);
    virtual void OnSingleMeasurement2Packet(const EsCodec::SingleMeasurement& packet);
    virtual void OnMultiMeasurement2Packet(const EsCodec::MultiMeasurement& packet);
    virtual void On6DMeasurementPacket(const EsCodec::SixDResult& packet);

    // As the last system status gave it (0 to 5).
    int LaserProcessorState() const { return *m_flags.laserProcessorState; }
    // The readings of one gravity measurement.
    std::unique_ptr<LevelMeasWrapper> levelMeas;

private:
    bool StartTrackerAT9xx();
    bool StartTrackerAT40x();
    // The opening of both start-ups: the connection, the tracker-type check
    // and the first system status; false when stopped or refused.
    bool ConnectAndReadStatus();
    // Steps 1 to 4 of both start-ups: the window, the socket and the connect.
    bool OpenLink(const QString& address, const QString& connecting);
    // The tracker-type check of the start-up; false when the wrong type is
    // connected (the program then ends).
    bool AssertTrackerType();
    bool RefuseWrongTrackerType();
    // The laser check of the AT9xx start-up and initialisation.
    bool CheckLaserWarmedUp();
    // The first initialisation steps of every emScon tracker: units,
    // coordinate system and statistics mode, progress 0 to 4.
    bool InitUnitsAndStatistics();
    bool InitTrackerAT9xx();
    bool InitTrackerAT40x();
    bool RetryInitialize();
    bool InitWeatherAT40x();
    void CheckWeatherAlarms();
    bool ActivateMeteoStation();
    void ApplyHardwareSettingsFailed();
    bool SetAndKeepMeasurementMode(int mode, const char* failureText);
    // A stop check: false when a stop was requested.
    bool NotStopped() const { return !stopFlag; }
    void Progress(int position);
    // The live switches as a settings command carries them: the AT40x
    // always stream reflector positions, the AT9xx as it was told last.
    EsCodec::SystemSettings SwitchesToSend() const;
    bool WeatherSwitchOn() const { return systemSettings.weatherMonitor != 0; }
    // Command 47; on success the driver keeps the hold setting and takes
    // the switches as what is installed.
    bool SendSwitches(const EsCodec::SystemSettings& switches);
    // Command 47 with the weather monitor on or off, the rest as stored.
    bool SetWeatherMonitor(bool on);
    // The controller's weather (command 21), the monitor switched on first;
    // false when the monitor stays off, which leaves no live source.
    bool ReadEnvironment();
    // Command 96, then the source read back.
    bool SetAndReadTriggerSource(int source);
    EsTrackerSettings ReadSpecificSettingsAT9xx();
    EsTrackerSettings ReadSpecificSettingsAT40x();
    void ApplySpecificSettingsAT9xx(const EsTrackerSettings& shown,
                                    const EsTrackerSettings& chosen);
    void ApplySpecificSettingsAT40x(const EsTrackerSettings& shown,
                                    const EsTrackerSettings& chosen);
    // Servers from 3.6 build 394 on, as the settings dialog compares the
    // version: each number on its own.
    bool SettingsKnowPowerLockMode() const;
    // Tells the operator and the host which set-up step failed.
    void ReportTriggerSetUpError(int& error, int step);
    // Sends the command and waits in the tracker service's progress window
    // until its answer clears the flag.
    void RunUntilAnswered(qint32 commandId, bool& flag, const char* title, const char* text);
    // The camera dialog of the driver's kind, modal.
    void RunCameraDialog(bool retryInit);
    // AT9xx: the T-Mac Tracker Pilot's path from the settings; false, after
    // the operator and the host were told, when it is not installed.
    bool FindTMacTrackerPilot(const char* missingPathReport);
    // Ends the program after the operator was told; the driver's waits end.
    void QuitProgram();
    // Status events of the AT40x: a probe's button press, a level state change.
    void MeasureOnProbeButton();
    void OnLevelStateChange();
    void StoreSystemParameter(const EsCodec::SystemParameterAnswer& answer);
    void OnInitializeFailure(const EsCodec::CommandAnswer& answer, const QString& text, bool& beep);
    void ShowStartupError(const QString& text, const char* caption);
    // The version of the driver's own record, after the base's.
    static constexpr BYTE kRecordVersion = 6;
    void StoreRecord(CArchive& ar);
    void LoadRecord(CArchive& ar);

    std::unique_ptr<TrackerLLCallBack> m_ownCallback;
    std::unique_ptr<RuvavEmsconSystemInfo> m_systemInfo;
    std::unique_ptr<IPStartParams> m_startParams;
};
