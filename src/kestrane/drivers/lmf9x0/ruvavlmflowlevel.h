#pragma once
// The driver of the Ruvav AT960 and AT930 laser trackers, reached through
// the LMF automation objects. Its event sinks and its hidden messenger
// window run the tracker's events and the posted hand-offs; its start-up
// joins them to the tracker. A line scanner on the tracker takes it over
// through the scanner service: the driver then gives the LMF side up and the
// scanner's link reports instead.
//
// No failure of an LMF call leaves an operation or an event handler: where
// the operation has no handler of its own, a COM error is reported through
// the tracker's description of it and the LMF's own exception with its
// texts, and the operation answers false.
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/tkrsysteminfo.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfeventconnections.h"
#include "kestrane/drivers/lmfcommon/lmffamilytraits.h"
#include "kestrane/drivers/lmfcommon/lmfmeasurementmodes.h"
#include "kestrane/drivers/lmfcommon/lmfpointarrival.h"
#include "ulvo/criticalsection.h"
#include "ulvo/modelessdialog.h"
#include "vendor/lmf/connectionpoints.h"
#include "vendor/lmf/lmfobjects.h"

#include <QDateTime>
#include <array>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

class LMFWindowsMessenger;
struct LmfMoveStates;
class Lmf9x0SinkBase;
struct LmfWizard;
class RDSWindowsMessenger;
class RuvavLMF1StartParams;
class UlvoProgress;
class TkrData;
class VXIPCloud;
class VXIPScanStripeCloud;
struct VXIPCloudBlockPt;

class RuvavLMFLowLevel : public TrackerLowLevel {
    DECLARE_SERIAL(RuvavLMFLowLevel)
public:
    static constexpr BYTE kRecordVersion = 2;
    // The settings key that names the tracker maker's firmware download
    // page; empty (the default): no page is known.
    static constexpr const char* kSettingsSection = "AT9x0";
    static constexpr const char* kDownloadPageEntry = "FirmwareDownloadPage";
    // The reflector type of the area scanners, the only probes the scanner
    // operations act on.
    static constexpr std::int32_t kAreaScannerType = 13;

    // Which member of the description a connection's cookie belongs to.
    enum class CookieKind { Main, Target, Measurement, Dialog };

    // Made through the run-time class: no callback, reports go nowhere.
    RuvavLMFLowLevel();
    explicit RuvavLMFLowLevel(TrackerLLCallBack* callback);
    ~RuvavLMFLowLevel() override;

    // How the AT9x0 differs from the other LMF families.
    static const LmfFamilyTraits& Traits() { return LmfTraitsOf(LmfFamily::AT9x0); }

    // ---- TrackerLowLevel ------------------------------------------------------

    // The base record, the start parameters, then version 2, the cloud-name
    // option and the thinning factor. A record that ends early changes
    // nothing.
    void Serialize(CArchive& ar) override;
    bool InitTracker() override;
    bool ReInitTracker(bool full) override;
    bool IsScannerActive() override;
    bool SetTrackerIP(const QString& address) override;
    QString GetTrackerIP() override;
    bool SetRunInSimulation() override;
    bool StartTracker() override;
    // Ends the connections of the start-up in their order, each with its
    // own sink and cookie; the camera dialog's stays.
    bool DisconnectTracker() override;
    bool TerminateTracker() override;
    bool TrackerSpecificOpChecks_Cals() override;
    bool SetActiveReflector(const Reflector& reflector) override;
    bool ReloadMfcrReflectorsAndProbes(bool notify) override;
    TkrStatus& GetTkrStatus() override;
    TkrSystemInfo& GetTkrSystemInfo() override;
    void EditTrackerSettings() override;
    void PopTrackerSpecificSettingsDlg() override;
    void DisplayTkrStatus() override;
    void TkrUtilities() override;
    bool ToggleSendReflectorPositions(bool on) override;
    bool VelocityDrive(int& horizontal, int& vertical, bool cameraView) override;
    bool PopCameraView() override;
    bool CloseCameraView() override;
    bool TogglePowerLock(bool on) override;
    // The charge level in per cent (truncated) and the supply kind.
    bool FetchControllerData(int& level, int& state) override;
    bool IsLMFRDSAutoSwitchingOn() override;
    bool Stop(int endState) override;
    bool ShutDownTracker() override;
    bool TrackerSleep(const QDateTime& until) override;
    bool UpdateTkrStatus() override;
    bool GetCloudDataSendingPeriod(double& period) override;
    bool GetSysInfo(QStringList& lines) override;
    bool IsLaserWarmedUp() override;
    bool SetWeatherSource(int& kind, QString& error) override;
    bool ReadPartTemperature(double& value) override;
    bool SetWeather(const double& temperature, const double& pressure, const double& humidity,
                    QStringList& messages) override;
    void PopAlarmsDlg() override;
    bool GetMeasurementImpedimentList(QString& list) override;
    bool ToggleLevelMonitor(bool on, bool& measured) override;
    bool SetLevelMonitorThreshold(double first, double thresholdDegrees) override;
    bool ResetLevelMonitor() override;
    bool SetLevelCompOn(bool on, bool flag, bool report) override;
    bool SetLevelCompAndReInitIfNeeded(bool on) override;
    void LevelSetUp() override;
    // Opens one more level monitor window each time the monitor switched on.
    void MonitorLevel(bool resetOptions) override;
    void StopLevelMonitor() override;
    bool MeasureLevel(Transform& frame, QString& name, QStringList& report) override;
    bool ReadNivel(double& levelX, double& levelY, bool& inAccurateRange,
                   bool& outOfMeasurableRange) override;
    bool GetLevelCompStatusAndUpdateButton() override;
    bool SetReflectorParametersViaRemoteMeasCommand(const QString& reflectorName,
                                                    const QString& targetName) override;
    bool ReadWeatherSourceStatus(double& temperature, double& pressure, double& humidity,
                                 QString& source) override;
    void PopMeteoStationDlg() override;
    bool SelectTkrCompensation(const QString& name) override;
    bool DeselectActiveProbeTipByName(const QString& name) override;

    // Measurement modes. A discrete point is always the controller's own
    // average: the tracker hands over one point, never its samples.
    bool HasDiscreteMeasurementOnController() override;
    bool CanOnlyDoDiscreteMeasurementOnController() override;
    bool MeasureDiscretePt(double rate, int count, bool onController) override;
    bool CanDoRuvavGoAndMeasure() override;
    bool RuvavGoAndMeasure(const Vector& xyz, double seconds, double value) override;
    bool MeasureCustomTrigger(int clockSource, int activeLevel, int startStopSource,
                              int clockTransmission, double minimalDelayMs,
                              double internalFrequency, int packetRate, bool noBuffering) override;
    bool MeasureTouchTrigger(int pointLimit) override;
    // The continuous scans; a point limit of 0 lets a scan run until the
    // process stops it.
    bool MeasureSpatialScan(double incrementMetres, double, int, int pointLimit, bool) override;
    bool MeasureTemporalScan(double sampleRateHz, int, int pointLimit, bool) override;
    bool SetExternalTriggerForTMACTouchProbe(bool on) override;
    bool MeasureAllYouCanSee() override;
    bool IsOKToSend6DProbeModel() override;
    bool IsOKtoSet3dTargetActive() override;

    // Pointing, search and face.
    bool ADMGoToSearchLock(const Vector& xyz, double radius, int timeOut,
                           bool waitForTarget) override;
    bool ADMSearchLock(double radius, double seedDistance, int timeOut) override;
    bool IFMGoToWaitLock(const Vector& xyz) override;
    bool PointAt(const Vector& xyz, bool cameraView) override;
    bool Jog(const Vector& delta, bool relative, bool cameraView, bool, bool) override;
    bool Home(const Reflector& reflector, double timeOut) override;
    bool ChangeFace() override;
    bool EnsureInFrontFace() override;
    bool GetCurrentFace(QString& face) override;
    bool PollPosition(Vector& dhv, bool anglesOnly) override;
    bool FastPollPosition(Vector& dhv, bool anglesOnly) override;
    bool GetReflectorCenterForBeamReset(Vector& centre) override;
    bool IsPowerLockOn() override;
    bool GetTMACMultiFaceNumFacesAndLockedFaceIndex(long& faces, long& lockedFace,
                                                    QString& name) override;
    bool GetWRTLStatusAndChannel(bool& status, int& channel) override;
    bool PopDriveADMUI() override;
    // Edits the start parameters, the reachable trackers found first.
    bool SetStartParams(TkrStartParams& params) override;

    // The scanner link. An explicit switch allows automatic switching for
    // its own length only.
    bool SwitchToLMF() override;
    bool SwitchToRDS() override;
    bool ToggleLMFRDSAutoSwitching(bool on) override;
    // These act only on a scanner whose definition is the active reflector.
    bool SetScannerProfile(const QString& profile) override;
    bool StartScannerMeasurement() override;
    bool StopScannerMeasurement() override;
    bool SetWRTLChannel(int channel) override;
    void ShowRDSCommands() override;

    // The I/O Control Box and the robot it hand-shakes with. The queries and
    // the robot operations address the last box connected, even after it
    // was disconnected. A robot wait ends on Stop; a failure after Robot Go
    // was raised lowers it first.
    bool ConnectLMFIO(const QString& address) override;
    bool DisconnectLMFIO() override;
    bool IsRobotProgActive() override;
    bool SendRobotGo(double timeOutSeconds) override;
    bool WaitForRobotPosReached(double timeOutSeconds) override;

    // ---- The driver's own -----------------------------------------------------------

    virtual void ShowTPIErrorDescription(int code, const QString& wizardName, bool quiet);

    // The body of TrackerSpecificOpChecks_Cals.
    bool RunTrackerPilotChecks();
    // The Tracker Pilot wizard a button of the check dialog runs, with the
    // path the check run read; a failure of the launch itself stays inside
    // the driver.
    void RunWizard(const LmfWizard& wizard, bool quiet);

    // The five fields the settings dialog edits; the distance in the
    // operator's distance unit.
    struct SettingsDialogFields {
        bool autoIncrementCloudName = false;
        int thinningFactor = 10;
        bool minAngleFilter = false;
        double minAngle = 25.0; // degrees
        double maxDistance = 0.0;
    };
    SettingsDialogFields LoadSettingsDialogFields() const;
    void StoreSettingsDialogFields(const SettingsDialogFields& fields);

    // Replaces the start parameters' list of discovered trackers with the
    // trackers reachable now ("address name serial"); nothing when the
    // finder cannot be made.
    void DiscoverLmfTrackers();
    // Takes the address of the first discovered tracker whose entry contains
    // the text, discovering first when the list is empty.
    bool LookupDiscoveredTracker(const QString& text);
    // Has the tracker write its log file and opens the file's folder.
    void GenerateLogFile();
    bool OnCameraViewClosed();

    // Event handlers the sinks call.
    void OnLmfTargetSelected(const lmf::LmfPtr<lmf::LmfTargets>& sender,
                             const lmf::LmfPtr<lmf::LmfTarget>& target);
    void OnLmfActiveTipChanged(const lmf::LmfPtr<lmf::LmfUnknown>& tip);
    void OnLmfTrackingStateChanged(qint32 state);
    void ReportLmfMeasurementPreconditions();
    void OnMeasurementArrived(const lmf::LmfPtr<lmf::LmfMeasurementResults>& results);
    // A collection, or one result of the go-and-measure.
    void OnMeasurementArrived(const lmf::LmfPtr<lmf::LmfMeasurementResults>& results,
                              const lmf::LmfPtr<lmf::LmfMeasurementResult>& single);
    void OnTriggeredMeasurementsArrived(const lmf::LmfPtr<lmf::LmfTriggeredMeasurements>& results);
    void OnTargetPositionChanged(const lmf::LmfPtr<lmf::LmfMeasurementResult>& position);
    void UpdateLmfPowerSupplyStatus();
    // Inclinations in arc seconds and the reading's two range flags.
    void OnInclinationChanged(double levelX, double levelY, bool& outOfMeasurableRange,
                              bool& inAccurateRange);

    // Reads the tracker's level-compensation switch into levelCompOn.
    bool ReadLmfLevelCompState();
    // As ReadLmfLevelCompState; empty when the switch could not be read.
    std::optional<bool> ReadOtgState();
    lmf::LmfPtr<lmf::LmfInclinationSensor> GetLmfInclinationSensor();

    // The point set to the host: with waitForWriter the buffer lock is taken
    // and dropped first, so that an addition in progress ends. Without it
    // (the posted hand-off) the next arrival may post again.
    void DeliverPointBuffer(bool waitForWriter);
    // Posts the hand-off unless one is already on its way: that one takes
    // every point added before it runs.
    void PostPointHandOff();
    void StopPointTimer();
    // The latest single observation to the host as a position update.
    void DeliverLastObservation();

    // Runs the body where the operation has no handler of its own: an LMF
    // exception is reported with its texts, a COM error through the
    // tracker's description of it; those and any other failure answer false.
    bool Unguarded(const char* operation, const std::function<bool()>& body);
    // The tracker is connected and neither a scanner holds it nor a switch runs.
    bool LmfGuardPasses() const;
    // The profile of that name made the controller's active one.
    bool FindLmfMeasurementProfile(const QString& name);
    // The index of the box's first channel of that name; -1 without a box
    // or such a channel. Box failures are thrown.
    int FindIoChannel(const QString& name);
    // Until the robot leaves its position ("Robot Position Reached" false);
    // box failures are thrown.
    bool WaitForRobotMoveStart(double timeOutSeconds);
    // The scanner link made anew; whether the service reports the scanner.
    bool ConnectToRds();
    // At most 10 s while the service is busy and reports no scanner.
    void WaitForRdsConnection();
    // The tracker handed to the scanner link and back; true when it ends up
    // on the side asked for. Both refuse while automatic switching is off
    // or another switch runs.
    bool SwitchLmfToRds();
    bool SwitchRdsToLmf();
    // The scanner's points, chunk by chunk, into the cloud or a new stripe:
    // every n-th of `count` 36-byte records, in the host's frame and inches.
    void AddScannerPoints(const char* records, int count, const Transform& pose);
    void AddScanPoint(const VXIPCloudBlockPt& point);
    void AddScanStripe();
    void AddStripePoint(const VXIPCloudBlockPt& point);
    // The periodic hand-off of the collected cloud or stripes; false when
    // there was nothing to hand off or the data is blocked.
    bool DeliverScanCloud();
    // The end of a scan: what is collected, then the empty cloud that
    // closes the scan on the host's side.
    void FlushScanData();
    // The commands of the scanner's profiles, as the host sends them.
    static QStringList ScannerProfileCommands(const QStringList& profiles);
    // The commands in the "AS1 MP Commands" list; no profile opens nothing.
    void ShowScannerProfileCommands(const QStringList& profiles);
    // One scanner point to the host as a measured point.
    void DeliverRdsSingleMeasurement(const TkrData& record);
    // Tells the host the target that matches the active reflector.
    void TellHostActiveReflector();
    // The installed firmware and the LMF assembly both take a target with
    // the go-and-measure and the target-driven move (1.3 on).
    bool TargetMovesSupported();

    RuvavLMF1StartParams& StartParams() { return *startParams; }
    LMFWindowsMessenger& Messenger() { return *messenger; }
    const std::vector<LmfEventConnections::Connection>& SinkConnections() const {
        return sinkConnections.Connections();
    }

    // ---- Members, in their documented order -------------------------------------

    lmf::LmfPtr<lmf::LmfTracker> lmfTracker;
    // The connections the start-up made, in the order it made them, labelled
    // by their CookieKind.
    LmfEventConnections sinkConnections;
    std::shared_ptr<lmf::EventSink> targetSinkDispatch;
    std::shared_ptr<lmf::EventSink> levelSinkDispatch;
    lmf::LmfPtr<lmf::LmfTarget> activeLmfTarget;
    bool fastPollMode = true;
    std::unique_ptr<TkrData> lastObservation;
    // Guards the point set between the measurement handlers and the hand-off.
    CriticalSectionWrapper bufferLock;
    // A posted hand-off has not yet run (under bufferLock).
    bool pointHandOffPosted = false;
    double pointHandOffPeriod = 0.1; // seconds
    std::unique_ptr<VXIPCloud> cloud;
    std::unique_ptr<VXIPScanStripeCloud> stripeCloud;
    double cloudFlushPeriod = 0.25; // seconds
    bool autoIncrementCloudName = false;
    bool scannerActive = false;
    std::unique_ptr<RDSWindowsMessenger> rdsMessenger;
    std::unique_ptr<LMFWindowsMessenger> messenger;
    RuvavLMFStatus m_Status;
    RuvavLMFSystemInfo m_SysInfo;
    // Major, minor, third and fourth number of the installed firmware.
    std::array<int, 4> firmwareVersion{};
    int expectedPointCount = 0;
    int receivedPointCount = 0;
    bool measuring = false;
    // The tracker reported the running measurement failed.
    bool measurementFailed = false;
    bool continuousMeasuring = false;
    bool inFace1 = true;
    bool terminating = false;
    bool shuttingDown = false;
    bool firmwareUpdateLaunched = false;
    bool sinksAdvised = false;
    bool rdsAutoSwitching = true;
    bool initializePending = false;
    // Completion states: 0 running, 1 finished, 2 failed.
    int goHomeState = 1;
    int positionToState = 1;
    int targetSearchState = 1;
    int getDirectionState = 1;
    int gravityState = 1;
    QString activeReflectorName;
    QString activeTargetName;
    QString activeProbeName;
    int activeTipIndex = -1;
    bool noBufferingFlag = false;
    // The tick the last target position went to the host.
    quint32 lastPositionUpdateTick = 0;
    std::unique_ptr<RuvavLMF1StartParams> startParams;
    QString lmfAssemblyVersion;
    QString trackerPilotPath;
    lmf::LmfPtr<lmf::LmfIoControlBox> ioBox;
    bool ioBoxConnected = false;
    // Each level monitor window MonitorLevel opened, closed when the driver goes.
    std::list<ModelessDialogTracker> levelMonitorWindows;
    // The status window DisplayTkrStatus opened, at most one.
    ModelessDialogTracker statusDialogs;

    // Process-wide: a switch between the tracker and the scanner link runs;
    // that switch is the one back to the tracker; a part temperature was read.
    inline static bool lmfRdsSwitching = false;
    inline static bool returningToLmf = false;
    inline static bool partTemperatureSeen = false;
    // Library-wide: the scan hand-offs since the last position update.
    inline static int scanDeliveries = 0;

private:
    void SetDefaults();
    // The completion states of the moves, which every move waits on.
    LmfMoveStates Moves();
    void StoreRecord(CArchive& ar);
    void LoadRecord(CArchive& ar);

    bool RunStartUp();
    // Steps of the start-up: false ends it.
    void ParseFirmwareVersion(const QString& installed);
    bool CheckFirmwareOnStart();
    // Opens the download page; false when none is set or it cannot be opened.
    bool OpenFirmwareDownloadPage();
    void AdviseEventSinks();
    void ApplyTrackingState();

    // Joins the sink to the object's interface and keeps the connection; a
    // refused join is left out silently.
    void Advise(const lmf::LmfPtr<lmf::LmfUnknown>& source, const lmf::IID& iid,
                const std::shared_ptr<Lmf9x0SinkBase>& sink, bool holdsSink, CookieKind kind);
    // Ends the connections the predicate picks, in the order of the
    // description's disconnection, and forgets them.
    void Unadvise(const std::function<bool(const LmfEventConnections::Connection&)>& which);
    lmf::LmfPtr<lmf::LmfPowerSupply> PowerSupply();

    // The installed firmware reads the level sensor (1.1 on), read afresh.
    bool LevelFirmwareSupported(QString& installed);
    // The firmware gate of the level monitor's operations; a firmware too
    // old is reported.
    bool LevelMonitorAllowed();
    // The firmware gate with the upgrade box, shown in every interaction mode.
    bool LevelFirmwareOrUpgradeBox(const char* text);

    // The modes' and the arrivals' view of the driver.
    LmfModeDriver ModeDriver();
    // Reads "Robot Position Reached" after each step of a pumping wait until
    // it reads `reached`; false on Stop or after the time-out (0 or less:
    // two hours), reported by `timedOutFormat`, or without the channel,
    // reported by `missingText`.
    bool WaitForRobotPosition(bool reached, double timeOutSeconds, const char* missingText,
                              const char* timedOutFormat);
    // The box's channel of that name; null without it, which `missingText`
    // then reports.
    lmf::LmfPtr<lmf::LmfIoChannel> IoChannel(const QString& name, const char* missingText);
    LmfPointArrival PointArrival();
    // The tip handler's body, under its failure report.
    void ProcessActiveTipChanged(const lmf::LmfPtr<lmf::LmfTip>& tip);
    // The tracker angles of a move to xyz; false for the origin.
    bool LmfAnglesOfMove(const Vector& xyz, Vector& rtp);
    // While the scanner link holds the tracker: moves it to xyz there.
    bool RdsPositionToTarget(const Vector& xyz);
    // An RDS request that failed: prompt, host error, 3.5 s, one report line.
    void ReportRdsRequestFailure(const char* text);
    // The scanner operations' gate: the link up and a scanner active.
    bool ScannerOperationAllowed();
    // A scanner operation behind the gate; its failure reported by its text.
    bool RunScannerOperation(const std::function<bool()>& request, const char* failure);
    // A progress window of the switches, told to a tool-bar host as well.
    void StartSwitchProgress(UlvoProgress& progress, const char* title, const char* heading);
    // The beam taken as locked when the tracker says it holds a target.
    void ConfirmBeam();
    // Sets the active face of the active definition and of its stored copy.
    void SetActiveFace(int faceId);
    // A switch to the scanner that let the tracker go and found no scanner:
    // says why and takes the tracker back.
    void ReturnToTrackerAfterFailedSwitch();
    // The start's take-over of the probe the tracker has selected: a
    // scanner's selected tip goes to ProcessActiveTipChanged, another
    // probe's definition (with its tip's face) becomes the active one.
    void TakeOverSelectedProbe();
    // The beam taken as valid when the tracker is ready and no valid
    // distance is known yet.
    void ValidateDistanceWhenReady();
};
