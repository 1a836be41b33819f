#pragma once
// The driver of the Ruvav AT500 laser tracker, reached through the LMF
// automation objects.
#include "kestrane/core/tkrsysteminfo.h"
#include "kestrane/drivers/at500/ruvavlmfbase.h"
#include "kestrane/drivers/lmfcommon/lmfmeasurementmodes.h"
#include "kestrane/drivers/lmfcommon/lmfpointarrival.h"
#include "kestrane/drivers/lmfcommon/lmfresultarrival.h"
#include "ulvo/criticalsection.h"
#include "ulvo/modelessdialog.h"

#include <QDateTime>
#include <list>
#include <memory>
#include <vector>

class LMFWindowsMessengerBase;
struct LmfMoveStates;
class RuvavLMF1StartParams;

class RuvavLMFAT500LowLevel : public RuvavLMFBase {
    DECLARE_SERIAL(RuvavLMFAT500LowLevel)
public:
    static constexpr BYTE kRecordVersion = 4;

    // Made through the run-time class: no callback, reports go nowhere.
    RuvavLMFAT500LowLevel();
    explicit RuvavLMFAT500LowLevel(TrackerLLCallBack* callback);
    ~RuvavLMFAT500LowLevel() override;

    // ---- TrackerLowLevel ------------------------------------------------------

    // The base record, the start parameters, then version 4 and the driver's
    // own fields. A record that ends early changes nothing.
    void Serialize(CArchive& ar) override;
    bool SetTrackerIP(const QString& address) override;
    QString GetTrackerIP() override;
    bool SetStartParams(TkrStartParams& params) override;
    bool SetRunInSimulation() override;
    bool StartTracker() override;
    bool TerminateTracker() override;
    // Releases the start's connections but the tracker events', unless the
    // start-up gave up.
    bool DisconnectTracker() override;
    bool ShutDownTracker() override;
    bool TrackerSleep(const QDateTime& until) override;
    bool InitTracker() override;
    bool ReInitTracker(bool full) override;
    bool TogglePowerLock(bool on) override;
    // Never moves the tracker: it only resets the motion states.
    bool VelocityDrive(int& horizontal, int& vertical, bool cameraView) override;
    bool UpdateTkrSystemInfo() override;
    TkrSystemInfo& GetTkrSystemInfo() override;
    bool TrackerSpecificOpChecks_Cals() override;
    bool SetActiveReflector(const Reflector& reflector) override;
    bool ReloadMfcrReflectorsAndProbes(bool notify) override;
    TkrStatus& GetTkrStatus() override;
    void EditTrackerSettings() override;
    void PopTrackerSpecificSettingsDlg() override;
    void DisplayTkrStatus() override;
    void TkrUtilities() override;
    bool ToggleSendReflectorPositions(bool on) override;
    bool SetTrackerForUseWithAutomationInterface(int& error, bool forTouchProbe) override;
    bool IsPowerLockAvailable() override;
    bool IsPowerLockOn() override;
    // The charge level in per cent (truncated) and the supply kind.
    bool FetchControllerData(int& level, int& state) override;
    bool GetScanParameters(double& maxPartDeviation, double& threshold, double& rejection,
                           bool& stationaryAtEnd, double& fifth) override;
    bool ConvertXYZToTrackerAngles(const Vector& xyz, Vector& rtp) override;
    bool Stop(int endState) override;
    bool CanShutDownTracker() override;
    bool HasDiscreteMeasurementOnController() override;
    bool CanOnlyDoDiscreteMeasurementOnController() override;
    bool GetCloudDataSendingPeriod(double& period) override;
    bool GetSysInfo(QStringList& lines) override;
    bool IsLaserWarmedUp() override;
    bool SetWeatherSource(int& kind, QString& error) override;
    void PopAlarmsDlg() override;
    bool GetMeasurementImpedimentList(QString& list) override;
    bool ToggleLevelMonitor(bool on, bool& measured) override;
    bool SetLevelMonitorThreshold(double first, double thresholdDegrees) override;
    bool ResetLevelMonitor() override;
    bool SetLevelCompAndReInitIfNeeded(bool on) override;

    // ---- Motion -------------------------------------------------------------------------

    // Each move waits for its completion under the stop flag; lengths are
    // metres, angles degrees.
    bool Home(const Reflector& reflector, double timeOut) override;
    bool PointAt(const Vector& xyz, bool cameraView) override;
    bool PointAtAndGetPos(const Vector& xyz, Vector& reached) override;
    // The horizontal angle is sent negated, not brought into 0 to 360.
    bool Jog(const Vector& delta, bool relative, bool cameraView, bool, bool) override;
    bool ADMGoToSearchLock(const Vector& xyz, double radius, int timeOut,
                           bool waitForTarget) override;
    bool ADMSearchLock(double radius, double seedDistance, int timeOut) override;
    bool IFMGoToWaitLock(const Vector& xyz) override;
    bool PopCameraView() override;
    bool CloseCameraView() override;
    bool PopDriveADMUI() override;
    bool EnsureInFrontFace() override;
    bool ChangeFace() override;
    bool GetCurrentFace(QString& face) override;
    bool PollPosition(Vector& dhv, bool force) override;
    bool FastPollPosition(Vector& dhv, bool force) override;
    bool GetReflectorCenterForBeamReset(Vector& centre) override;

    // ---- Measurement modes -----------------------------------------------------------

    bool SetHardwareAcquisitionMode(int mode) override;
    // Waits for the point; true only when it was stored.
    bool MeasureDiscretePt(double sampleRateHz, int samplesPerPoint, bool) override;
    bool CanDoRuvavGoAndMeasure() override;
    bool RuvavGoAndMeasure(const Vector& target, double measureSeconds, double) override;
    bool MeasureSpatialScan(double incrementMetres, double, int, int pointLimit, bool) override;
    bool MeasureTemporalScan(double sampleRateHz, int, int pointLimit, bool) override;
    bool MeasureCustomTrigger(int clockSource, int activeLevel, int startStopSource,
                              int clockTransmission, double minimalDelayMs,
                              double internalFrequency, int packetRate, bool noBuffering) override;
    bool MeasureTouchTrigger(int pointLimit) override;
    bool MeasureAllYouCanSee() override;
    bool SetExternalTriggerForTMACTouchProbe(bool) override;
    // Makes the first profile of that name the controller's active one.
    bool FindLmfMeasurementProfile(const QString& name);

    // ---- RuvavLMFBase ------------------------------------------------------------

    void DeliverLmfPointBuffer(bool lockFirst) override;
    void StopLmfPollTimer() override;
    void OnMeasurementStatusChanged(short status) override;
    void ReportLmfMeasurementPreconditions() override;
    void UpdateLmfPowerSupplyStatus() override;
    void OnBubbleReadoutArrived(double first, double second, double timeStamp, bool inWorkingRange,
                                bool inValidRange) override;

    // ---- Measurement results ---------------------------------------------------------

    // Stationary points and streams become points of the point set, handed
    // to the tracker service through the messenger.
    void OnMeasurementArrived(lmf::LmfPtr<lmf::LmfMeasurementResults> results,
                              lmf::LmfPtr<lmf::LmfMeasurementResult> single) override;
    // Custom-trigger points, handed on through the messenger, or at once
    // when the custom-trigger mode asked for no buffering.
    void OnTriggeredMeasurementsArrived(
        lmf::LmfPtr<lmf::LmfTriggeredMeasurements> measurements) override;
    // The streamed target position becomes the last single measurement and
    // goes to the host as a position update, at most at the update rate.
    void OnTargetPositionChanged(lmf::LmfPtr<lmf::LmfMeasurementResult> position) override;
    // Clock ticks of the last target position sent to the host.
    quint32 m_dwLastUpdateTick = 0;

    // ---- The driver's own ----------------------------------------------------------

    // Replaces the start parameters' list of discovered trackers with the
    // trackers reachable now ("address name serial"); nothing when the
    // finder cannot be made.
    void DiscoverTrackers();
    // Takes the address of the first discovered tracker whose entry contains
    // the text, discovering first when the list is empty.
    bool LookupDiscoveredTracker(const QString& text);
    // Has the tracker write its log file and opens the file's folder.
    void GenerateLogFile();
    // Stops a running measurement and the target search; with keepRunning
    // the process is stopped but not aborted.
    virtual bool StopLmfMeasurement(bool keepRunning);
    // Whether the tracker's orient-to-gravity switch is on.
    bool ReadOtgState();
    RuvavLMF1StartParams& StartParams() { return *m_pStartParams; }
    LMFWindowsMessengerBase& Messenger() { return *m_pMessenger; }

    // ---- Members, in their documented order -------------------------------------

    bool m_bSendReflectorPositions = true;
    double m_dInclinationX = 0.0;
    double m_dInclinationY = 0.0;
    double m_dInclinationThird = 0.0;
    bool m_bInclinationFlagA = false;
    bool m_bInclinationFlagB = false;
    // Guards the point set between the measurement handlers and the hand-off.
    CriticalSectionWrapper m_pPointLock;
    bool m_bArchivedFlag = false;
    double m_dSviMaxPartDeviation = 0.0127; // metres
    double m_dSviThreshold = 0.0000762;     // metres
    double m_dSviRejection = 0.127;         // metres
    bool m_bSviStationaryAtEnd = false;
    double m_dSviFifth = 0.5;
    RuvavLMFSystemInfo m_SysInfo;
    int m_nMeasPointLimit = 0; // 0: no limit
    int m_nMeasPointCount = 0;
    bool m_bMeasuring = false;
    bool m_bLmfMeasurementInProgress = false;
    bool m_bFrontFace = true;
    bool m_bConnectAborted = false;
    bool m_bCameraViewOpen = false;
    bool m_bPositionArrived = false;
    QString m_strActiveTargetName;
    QString m_strActiveProbeName;
    int m_nActiveTipIndex = -1;
    bool m_bTriggeredNoBuffering = false;
    QString m_strFirmwareVersion;
    // The page a firmware update is fetched from; empty: none is offered.
    QString m_strFirmwareDownloadPage;
    // The driver's own sinks, connected by the start-up.
    std::shared_ptr<LmfSinkBase> m_pPowerSupplySink;
    std::shared_ptr<LmfSinkBase> m_pLevelMonitorSink;

    // ---- Reflectors, level and environment -----------------------------------

    bool SetReflectorParametersViaRemoteMeasCommand(const QString& reflectorName,
                                                    const QString& targetName) override;
    void OnTargetSelectedChanged(lmf::LmfPtr<lmf::LmfTargets> targets,
                                 lmf::LmfPtr<lmf::LmfTarget> target) override;
    void ProcessActiveTipChanged(lmf::LmfPtr<lmf::LmfUnknown> tip) override;
    void LevelSetUp() override;
    // Opens one more level monitor window each time the monitor switched on.
    void MonitorLevel(bool resetOptions) override;
    bool BubbleLevel() override;
    void StopLevelMonitor() override;
    bool MeasureLevel(Transform& frame, QString& name, QStringList& report) override;
    bool ReadNivel(double& x, double& y, bool& inAccurateRange,
                   bool& outOfMeasurableRange) override;
    bool SetLevelCompOn(bool on, bool flag, bool report) override;
    bool GetLevelCompStatusAndUpdateButton() override;
    void OnInclinationChanged(double x, double y, bool* secondFlagUp, bool* firstFlagDown) override;
    bool SetWeather(const double& temperature, const double& pressure, const double& humidity,
                    QStringList& lines) override;
    bool ReadWeatherSourceStatus(double& temperature, double& pressure, double& humidity,
                                 QString& source) override;
    // -42.0 when nothing was read.
    bool ReadPartTemperature(double& value) override;
    void PopMeteoStationDlg() override;
    bool SelectTkrCompensation(const QString& name) override;
    // The last bubble readout: L and T values, time stamp, in working range,
    // in valid range.
    void GetInclinationStreamValues(double& l, double& t, double& timeStamp, bool& inWorkingRange,
                                    bool& inValidRange) const;
    // Starts or stops the inclination sensor's readout stream; a failure is
    // logged at the driver's boundary.
    void EnableInclinationStream(bool on);
    // The body of TrackerSpecificOpChecks_Cals.
    bool RunTrackerPilotChecks();

    // Each level monitor window MonitorLevel opened, closed when the driver goes.
    std::list<ModelessDialogTracker> m_levelMonitorWindows;
    // The status window DisplayTkrStatus opened, at most one.
    ModelessDialogTracker m_StatusDlgTracker;
    // Keeps the one inclination stream window BubbleLevel opens.
    ModelessDialogTracker m_BubbleDlgTracker;

private:
    void StoreRecord(CArchive& ar);
    void LoadRecord(CArchive& ar);
    bool RunStartUp();
    // Steps of the start-up: false ends it.
    bool ConnectToTarget(const lmf::LmfPtr<lmf::LmfConnection>& connection);
    bool CheckFirmwareOnStart();
    bool OpenFirmwareDownloadPage();
    // The seven connections of the driver's own sinks.
    void ConnectOwnSinks();
    // The arrivals' view of the driver: reaching the point limit stops the
    // poll timer and the measurement and hands the points on.
    LmfPointArrival PointArrival();
    // The power state the driver reads and listens to.
    lmf::LmfPtr<lmf::LmfPowerSupply> ReadPowerSupply();

    // The completion states of the moves, which every move waits on.
    LmfMoveStates Moves();
    // Shows or closes the tracker's camera dialog, keeping both open flags.
    bool RunCameraDialog(bool show);
    // The modes' view of the driver.
    LmfModeDriver ModeDriver();

    // Steps of the reflector operations.
    // Posts the host's target match and beeps.
    void AnnounceActiveReflector();
    // The default reflector made active, when the library has one.
    void SelectDefaultReflector(bool beamCheck);
    // A valid distance once the tracker is ready to measure.
    void CheckBeamOnTarget();

    std::unique_ptr<LMFWindowsMessengerBase> m_pMessenger;
    std::unique_ptr<RuvavLMF1StartParams> m_pStartParams;
};
