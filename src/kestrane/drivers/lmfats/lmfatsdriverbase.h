#pragma once
// What the ATS-L and ATS drivers share: the idle-connected test, the guard
// their LMF work runs in and its three answers, the hidden window and the
// scan buffers it empties towards the host, the start-up with its twenty
// event connections, their undoing, the ends of the connection, and the
// events both families take the same way. What differs is the family's
// record, and the few operations and handlers a family overrides. The state
// is kept in three parts: the connection's, the target's and the scans'.
//
// Every event connection is kept as one record per connection; the
// destructor undoes what is still recorded and detaches the sinks, and a
// start undoes those of an earlier start first, so that no event reaches a
// deleted driver and none arrives twice.
//
// Every operation runs its LMF calls inside Guarded: a COM error or an LMF
// exception that the operation does not answer itself is answered there and
// the operation fails, so nothing reaches the tracker service or the event
// loop, where it would end the program.
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/tkrsysteminfo.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/lmfats/lmfatsconnectionpart.h"
#include "kestrane/drivers/lmfats/lmfatsscanpart.h"
#include "kestrane/drivers/lmfats/lmfatstargetpart.h"
#include "kestrane/drivers/lmfcommon/lmfeventconnections.h"
#include "kestrane/drivers/lmfcommon/lmffamilytraits.h"
#include "kestrane/drivers/lmfcommon/lmflevel.h"
#include "kestrane/drivers/lmfcommon/lmfmeasurementmodes.h"
#include "kestrane/drivers/lmfcommon/lmfpointarrival.h"
#include "ulvo/criticalsection.h"
#include "ulvo/modelessdialog.h"
#include "vendor/lmf/connectionpoints.h"
#include "vendor/lmf/lmfobjects.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LmfAtsSinkBase;
struct LmfCameraStyle;
struct LmfMoveStyle;
struct LmfReflectorFamily;
class LmfAtsWindowsMessenger;
class RuvavLMF1StartParams;
class TkrData;
class VXIPCloud;
class VXIPScanStripeCloudE57;
struct VXIPScanStripeE57;
struct VXIPScanStripePointE57;

class LmfAtsDriverBase : public TrackerLowLevel,
                         public LmfAtsConnectionPart,
                         public LmfAtsTargetPart,
                         public LmfAtsScanPart {
    DECLARE_DYNAMIC(LmfAtsDriverBase)
public:
    // Where the settings name the Tracker Pilot program.
    static constexpr const char* kTrackerPilotKey = "SOFTWARE\\TrackerPilotATS6xx";

    // The family's record names the window, among all else that differs.
    LmfAtsDriverBase(TrackerLLCallBack* callback, const LmfFamilyTraits& traits);
    ~LmfAtsDriverBase() override;

    // How this driver's family differs from the other LMF families.
    const LmfFamilyTraits& Traits() const { return m_traits; }

    // ---- TrackerLowLevel ------------------------------------------------------

    // Connects, checks the tracker, joins the sinks, sets the units, reads the
    // state, waits for the laser and initialises; false when it gave up.
    bool StartTracker() override;
    // Undoes the connections but the tracker events', which must still bring
    // "Disconnected"; the tracker object stays.
    bool DisconnectTracker() override;
    bool TerminateTracker() override;
    bool ShutDownTracker() override;
    bool TrackerSleep(const QDateTime& until) override;
    bool Stop(int endState) override;
    bool TrackerSpecificOpChecks_Cals() override;
    bool InitTracker() override;
    bool ReInitTracker(bool full) override;
    bool SetTrackerIP(const QString& address) override;
    bool SetStartParams(TkrStartParams& params) override;
    bool ReadPartTemperature(double& value) override;
    bool IsScannerActive() override;
    QString GetTrackerIP() override;
    bool SetRunInSimulation() override;
    TkrStatus& GetTkrStatus() override;
    TkrSystemInfo& GetTkrSystemInfo() override;
    void DisplayTkrStatus() override;
    bool ToggleSendReflectorPositions(bool on) override;
    // Never moves the tracker: it only resets three states.
    bool VelocityDrive(int& horizontal, int& vertical, bool cameraView) override;
    bool EnsureInFrontFace() override;
    bool TogglePowerLock(bool on) override;
    // The battery level truncated and the power-source kind.
    bool FetchControllerData(int& level, int& kind) override;
    bool SendStoredScanData() override;
    bool SendStoredScanDataAll() override;
    // Sends what is stored, as SendStoredScanData; false when nothing is.
    bool HasStoredScanData() override;
    bool GetScanParameters(double& maxPartDeviation, double& threshold, double& rejection,
                           bool& stationaryAtEnd, double& stationaryValue) override;
    bool ConvertXYZToTrackerAngles(const Vector& xyz, Vector& rtp) override;
    bool GetCurrentFace(QString& face) override;
    bool UpdateTkrSystemInfo() override;
    bool IsOKToSend6DProbeModel() override;
    // The controller measures every point itself.
    bool HasDiscreteMeasurementOnController() override { return true; }
    bool CanOnlyDoDiscreteMeasurementOnController() override { return true; }
    bool GetCloudDataSendingPeriod(double& period) override;
    bool GetSysInfo(QStringList& lines) override;
    bool IsLaserWarmedUp() override;
    bool IsOKtoSet3dTargetActive() override;
    void PopAlarmsDlg() override;
    bool GetMeasurementImpedimentList(QString& list) override;
    // The controller's targets, probes and tips in the library; the
    // definition's target selected on the controller, and back.
    bool ReloadMfcrReflectorsAndProbes(bool notify) override;
    bool SetActiveReflector(const Reflector& reflector) override;
    bool SetReflectorParametersViaRemoteMeasCommand(const QString& reflectorName,
                                                    const QString& targetName) override;
    bool DeselectActiveProbeTipByName(const QString& name) override;
    // Makes the controller's reflectorless target the active reflector.
    bool SetInstForSVIMeas() override;

    // ---- Pointing, search and motion ------------------------------------------------

    // A time-out of 0 or less waits 10 s.
    bool Home(const Reflector& reflector, double timeOut) override;
    // Without hardware the head is swung off and back without a wait.
    bool PointAt(const Vector& xyz, bool cameraView) override;
    bool PointAtAndGetPos(const Vector& xyz, Vector& reached) override;
    bool Jog(const Vector& delta, bool relative, bool cameraView, bool report,
             bool fourth) override;
    // Reflectors of types 10, 11, 15 and 16 are only pointed at; the others
    // are driven to and locked on. The radius is not used.
    bool ADMGoToSearchLock(const Vector& xyz, double radius, int timeOut,
                           bool waitForTarget) override;
    bool ADMSearchLock(double radius, double seedDistance, int timeOut) override;
    bool IFMGoToWaitLock(const Vector& xyz) override;
    bool PopCameraView() override;
    // The driver's view flag stays up until the dialog reports its closing.
    bool CloseCameraView() override;
    bool PopDriveADMUI() override;
    // False when the tracker answers no face it changed to.
    bool ChangeFace() override;
    bool IsPowerLockOn() override;
    bool PollPosition(Vector& dhv, bool force) override;
    // The poll's own answer, with the reflector positions' flag forced.
    bool FastPollPosition(Vector& dhv, bool force) override;
    bool GetReflectorCenterForBeamReset(Vector& centre) override;

    // ---- Stationary measurement modes -----------------------------------------------

    // The controller's profile of the host's acquisition mode.
    bool SetHardwareAcquisitionMode(int mode) override;
    // Waits, without a time-out, until the point arrived, the lock dropped
    // or a Stop came.
    bool MeasureDiscretePt(double rate, int count, bool onController) override;
    bool CanDoRuvavGoAndMeasure() override { return true; }
    bool RuvavGoAndMeasure(const Vector& target, double seconds, double value) override;
    bool MeasureAllYouCanSee() override;

    // ---- Triggered measurement modes and the level -----------------------------------

    // The custom trigger checks the acquisition's settings against the
    // profile's limits; both triggers start the run and return, the points
    // arriving as events.
    bool MeasureCustomTrigger(int clockSource, int activeLevel, int startStopSource,
                              int clockTransmission, double minimalDelayMs,
                              double internalFrequency, int packetRate, bool noBuffering) override;
    bool MeasureTouchTrigger(int pointLimit) override;
    bool SetExternalTriggerForTMACTouchProbe(bool on) override;
    // The inclination to gravity as the level frame's rotation.
    bool MeasureLevel(Transform& frame, QString& name, QStringList& report) override;
    bool ReadNivel(double& x, double& y, bool& inAccurateRange,
                   bool& outOfMeasurableRange) override;
    void LevelSetUp() override;
    // Switches the monitor on and opens one more monitor window.
    void MonitorLevel(bool resetOptions) override;
    void StopLevelMonitor() override;
    bool ToggleLevelMonitor(bool on, bool& measured) override;
    bool SetLevelMonitorThreshold(double auxiliaryValue, double thresholdDegrees) override;
    bool ResetLevelMonitor() override;
    bool SetLevelCompOn(bool on, bool flag, bool report) override;
    bool SetLevelCompAndReInitIfNeeded(bool on) override;
    bool GetLevelCompStatusAndUpdateButton() override;
    // Two tilts (arc seconds) to the level alarm as one magnitude.
    void ReportLevelTilt(double first, double second);

    // The monitor's operations need firmware 1.1; older firmware is reported.
    bool LevelMonitorFirmwareSupported();
    // Whether the firmware switches the compensation; where the family needs
    // firmware 1.1, older firmware is refused with a box.
    bool LevelCompFirmwareSupported();

    // Each level monitor window MonitorLevel opened, closed when the driver goes.
    std::list<ModelessDialogTracker> m_levelMonitorWindows;

    // ---- The added operation ----------------------------------------------------

    virtual void ShowTPIErrorDescription(int code, const QString& heading, bool quiet);

    // ---- The events, as the sinks hand them on ------------------------------------

    virtual void OnInitializeFinished(const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception);
    virtual void OnPositionToFinished(const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception);
    virtual void OnGoHomePositionFinished(const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception);
    virtual void OnDisconnected();
    virtual void OnGetDirectionFinished(const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception);
    virtual void OnInformationArrived(const lmf::LmfPtr<lmf::LmfInformation>& information);
    virtual void OnWarningArrived(const lmf::LmfPtr<lmf::LmfWarning>& warning);
    virtual void OnErrorArrived(const lmf::LmfPtr<lmf::LmfError>& error);
    // A failed measurement is reported and stops what runs.
    virtual void OnLmfMeasurementArrived(const lmf::LmfPtr<lmf::LmfMeasurementResults>& results,
                                         const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception);
    // A collection of at least one result, without a failure; a failure
    // within is answered here and ends the arrival.
    void OnResultsArrived(const lmf::LmfPtr<lmf::LmfMeasurementResults>& results);
    virtual void OnPreconditionsChanged(const lmf::LmfPtr<lmf::LmfMeasurementConditions>& list);
    // The points of a triggered run, counted, time-stamped and handed on.
    virtual void OnLmfTriggeredMeasurementsArrived(
        const lmf::LmfPtr<lmf::LmfTriggeredMeasurements>& measurements);
    // A changed region or line list; nothing unless the family marks it.
    virtual void OnAreaScanChanged() {}
    virtual void OnLineScanChanged() {}
    virtual void OnMeasStatusChanged(short status);
    // No target is a broken beam; a target is followed in the library.
    virtual void OnTargetSelectedChanged(const lmf::LmfPtr<lmf::LmfTargets>& targets,
                                         const lmf::LmfPtr<lmf::LmfTarget>& target);
    // An object that is no result is no position.
    virtual void OnLmfTargetPositionChanged(const lmf::LmfPtr<lmf::LmfUnknown>& target);
    virtual void OnActiveTipChanged(const lmf::LmfPtr<lmf::LmfUnknown>& tip);
    virtual void OnTargetSearchFinished(const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception);
    virtual void OnTriggerHappened(const lmf::LmfPtr<lmf::LmfTrigger>& trigger,
                                   const lmf::LmfPtr<lmf::LmfTriggerEvent>& event);
    // The event gives the humidity before the pressure.
    virtual void OnEnvironmentalValuesChanged(const lmf::LmfPtr<lmf::LmfMeteoStation>& station,
                                              double temperature, double humidity, double pressure);
    virtual void OnInclinationChanged(const lmf::LmfPtr<lmf::LmfInclinationMonitoring>& monitor);
    virtual void OnLevelCompensationChanged(const lmf::LmfPtr<lmf::LmfUnknown>& sender);
    virtual void OnInclinationStatusChanged(const lmf::LmfPtr<lmf::LmfUnknown>& sender);
    virtual void
    OnInclinationToGravityFinished(const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception);
    virtual void OnPowerSupplyChanged();
    // The regions or lines sent to the dialog are taken back.
    virtual void OnCameraDialogClosed();

    // ---- The family's hooks of the motions ---------------------------------------------

    // The flag the motion waits and the reflector wait end on.
    virtual bool& MotionAbortFlag() { return abortFlag; }
    // Sends the move that drives to the tracker angles rtp and locks on a
    // reflector.
    virtual SearchLockStart SendGoToSearchLock(const Vector& rtp);
    // Reflector kinds ADMGoToSearchLock only points at.
    bool IsPointedOnly(std::int32_t reflectorType) const;
    // Makes the selected reflectorless target the one measured on; false
    // when the selected target is none.
    virtual bool RefreshMeasurementTarget();

    // ---- The family's hooks of the start-up -----------------------------------------

    // The checks of the connected tracker's family and mount: an AT40x, or a
    // tracker without the ATS600 view where the family refuses it, ends the
    // program; an open quick release is pointed out. False ends the start.
    bool CheckTrackerFamily();
    // The selected target as the start and the target events hand it on.
    virtual void ProcessTargetSelectedChanged(const lmf::LmfPtr<lmf::LmfTargets>& targets,
                                              const lmf::LmfPtr<lmf::LmfTarget>& target);
    // What runs while the tracker is released for the Tracker Pilot checks;
    // nothing unless the family has a checks dialog.
    virtual void RunReleasedTrackerChecks() {}

    // ---- Arriving results ------------------------------------------------------------

    // Whether a feature's points follow it to the host while a feature scan
    // delivers directly: the setting, where the family offers it.
    bool SendsCloudWithFeatures() const;

    // The shared LMF steps with this driver's members and differences.
    LmfPointArrival PointArrival();
    // A collection, or the one result of the go-and-measure.
    void OnMeasurementArrived(const lmf::LmfPtr<lmf::LmfMeasurementResults>& results,
                              const lmf::LmfPtr<lmf::LmfMeasurementResult>& single);
    // Ignored while the connection ends.
    void OnTargetPositionChanged(const lmf::LmfPtr<lmf::LmfMeasurementResult>& position);
    // A circle, sphere, slot or point feature goes to the host, its points
    // after it when allowed; false for any other result.
    bool TakeFeatureResult(const lmf::LmfPtr<lmf::LmfMeasurementResult>& first);
    // A feature's four note lines: its time and its weather (Celsius, mmHg,
    // percent) in the display units. A time that is no date reads zeros.
    static QStringList FeatureNotes(lmf::DATE time, double temperature, double pressure,
                                    double humidity);

    // ---- The controller's target and tip, followed in the library --------------------

    // The definition of the target the operator selected becomes active; a
    // LAS probe hands the tracker to the scanner.
    void FollowSelectedTarget(const lmf::LmfPtr<lmf::LmfTarget>& target);
    // The definition of the mounted tip becomes active; none is reported.
    void FollowActiveTip(const lmf::LmfPtr<lmf::LmfUnknown>& tip);
    // Ends the LMF connection for the scanner; always false.
    bool SwitchFromLmfToLas();

    // ---- Shared operations ------------------------------------------------------------

    // Selects the controller's first profile of that name; true at once
    // without hardware.
    bool FindLmfMeasurementProfile(const QString& name);
    // A measuring operation's message, caption and text translated by the
    // caller: the host's status and a pause in tool-bar mode, else a box.
    void ShowModeError(const QString& caption, const QString& text);
    // The tracker's horizontal angle, vertical angle (degrees, each in 0 to
    // 360) and distance (metres) of a world point in inches.
    Vector WorldPointToTrackerAngles(const Vector& world);
    // The same of a point's range (inches) and host angles in the tracker's
    // frame.
    static Vector HostToTrackerAngles(const Vector& rtpInches);
    // Drives to a world point (inches) and measures it on the selected
    // reflectorless target; the measured world point (inches) and distance
    // (metres).
    bool MeasureStationaryAtWorldPoint(const Vector& world, double seconds, Vector* measured,
                                       double* distance);
    // The host's point (inches, tracker frame) of an LMF position (x the
    // horizontal angle, y the vertical angle, z the distance in metres).
    static void LmfSphericalToHostXYZ(const Vector& lmf, Vector* out);
    // The scan flags cleared, as every measuring mode starts.
    void ClearScanFlags();
    // The feature scan's flag cleared, which only a family with that scan
    // sets.
    void ClearFamilyScanFlags() { m_bFeatureScanActive = false; }
    // What the shared modes need of this driver.
    LmfModeDriver ModeDriver();

    // Walks the unmet preconditions, clears the flags they name and reports them.
    void ReportLmfMeasurementPreconditions();
    // The battery level (110 on mains power) to the alarms and the host.
    void UpdateLmfPowerSupplyStatus();
    // Whether the inclination sensor's compensation is on; false when not
    // idle-connected or after a reported failure.
    bool GetLmfLevelCompensationState();
    // The tracker's firmware texts; true when the installed one is the newer.
    bool CheckLmfFirmwareVersion(QString& installed, QString& expected);
    // Replaces the discovered-tracker list with what the finder lists now.
    void DiscoverLmfTrackers();
    // The address of the first discovered tracker whose line holds the text.
    bool LookupDiscoveredTracker(const QString& text);
    // The profile walk the connections and their undoing share.
    ProfileKinds FindProfileKinds();
    const std::vector<LmfEventConnections::Connection>& AdviseRecords() const {
        return m_adviseCookies.Connections();
    }

    // The tracker is connected and neither handed to nor being handed to the
    // LAS scanner.
    bool IsIdleConnected() const;
    // Waits for the scan lock first when asked, then hands the point set to
    // the host.
    void DeliverLmfPointBuffer(bool waitForLock);
    // Under the scan lock: sends the buffer of the selected delivery and
    // empties it; 1 when something was sent.
    int FlushScanBuffers();
    void StopLmfPollTimer();
    // The scratch record to the host as a position update.
    void DeliverCurrentPosition();
    // The pose of the scanner that took the stripe, from its middle point.
    static bool SetScanStripeSensorPose(VXIPScanStripeE57& stripe);
    // Has the tracker write its log file and opens its folder when that is a
    // folder here; otherwise one report line says where the file is.
    void GenerateLogFile();

    // The measurement status: 1 measuring, 2 and 3 not ready (a running
    // measurement is stopped), 0 ready (a running scan is closed towards
    // the host); other values change nothing.
    void OnMeasurementStatusChanged(short status);

    // The settings in the dialog's terms, and the dialog's answer taken over
    // only on OK.
    LmfAtsSettingsRecord FillSettingsRecord() const;
    void TakeSettingsRecord(int dialogResult, const LmfAtsSettingsRecord& record);

    // ---- Scan regions and lines on the controller; the controller's scans -----------

    // The busy queries of the feature, area, line and ring scans: false
    // while the kind's flag is clear (a family without the feature scan
    // never sets its flag) or without a tracker, else whether the
    // controller still measures. Once it has ended, the points still
    // waiting for the messenger's hand-off are handed over first.
    bool IsFeatureScanRunning() override;
    bool IsAreaScanRunning() override;
    bool IsLineScanRunning() override;
    bool IsRingScanRunning() override;
    // The host's shapes written for the camera dialog, which then opens;
    // the dialog's answer, whatever the write gave.
    bool SetScanRegionsWithOVC(ScanRegions& regions) override;
    bool SetScanLinesWithOVC(ScanPolyLines& lines) override;
    // Refused while a scan of the kind runs; otherwise the dialog closes and
    // the shapes are read back, re-measured when asked.
    bool ApplyScanRegionChanges(ScanRegions& regions, bool measureDistances) override;
    bool ApplyScanLineChanges(ScanPolyLines& lines, bool measureDistances) override;
    // Written without clearing; only new items while the dialog has them.
    bool UpdateAreaScanRegionsInOVC(ScanRegions& regions) override;
    bool UpdatePatchScanRegionsInOVC(ScanRegions& regions) override;
    bool UpdateLinesInOVC(ScanPolyLines& lines) override;
    // Refused while a scan of the kind runs; read back while the camera
    // dialog is shown, else written after clearing the controller's.
    bool LoadCurrentScanRegions(ScanRegions& regions) override;
    bool LoadCurrentScanLines(ScanPolyLines& lines) override;
    bool MeasureAreaScan(int accuracy, int signalFilter, double aoiFilter, double minDistance,
                         double maxDistance, bool sendCloud, bool separateClouds) override;
    // The area scan with the patch scan's text for a controller without regions.
    bool MeasurePatchScan(int accuracy, int signalFilter, double aoiFilter, double minDistance,
                          double maxDistance, bool sendCloud, bool separateClouds) override;
    // The controller's estimate (seconds) of the scan of the host's profile
    // of that name, the host's regions or lines written first.
    bool GetExtraScanData(QString profileName, double& seconds) override;

    // ---- The line, ring and continuous scans; weather and compensations --------------

    // The controller's "Line Scan" over its lines, and its "Ring Scan" with
    // the five ring values, each kept within the profile's range. Both
    // return once the measurement started; a ring scan still measuring is
    // refused.
    bool MeasureLineScan(int accuracy, double minDistance, double maxDistance, bool sendCloud,
                         bool separateClouds) override;
    bool MeasureRingScan(int accuracy, double minDistance, double maxDistance, bool sendCloud,
                         double lineToLine, double pointToPoint, double refDistance,
                         double maxZenith, double minZenith) override;
    // The failed start of a line or ring scan: as the area scan's, with the
    // LMF exception's texts also sent as report lines.
    static LmfGuard LineScanStartGuard();
    // A point each increment (metres) or at the rate (per second), up to the
    // limit (0 none); the scan flags are cleared first.
    bool MeasureSpatialScan(double incrementMetres, double, int, int pointLimit, bool) override;
    bool MeasureTemporalScan(double sampleRateHz, int, int pointLimit, bool) override;
    // The weather source and the weather, written only while the driver
    // holds the tracker.
    bool SetWeatherSource(int& kind, QString& message) override;
    bool SetWeather(const double& temperature, const double& pressure, const double& humidity,
                    QStringList& lines) override;
    bool ReadWeatherSourceStatus(double& temperature, double& pressure, double& humidity,
                                 QString& source) override;
    void PopMeteoStationDlg() override;
    // Without the tracker nothing is asked and the answer is false.
    bool SelectTkrCompensation(const QString& name) override;
    // The one-button scan of what the controller holds: a running scan is
    // stopped; otherwise the camera-scan targets are made active and the
    // family's feature phase, the area phase and the line phase run one
    // after the other, each waited for.
    bool MeasureCameraScan() override;

    // The flag of the camera scan's feature phase; null where the family
    // has no feature scan.
    bool* FeatureScanFlag() { return m_traits.hasFeatureScan ? &m_bFeatureScanActive : nullptr; }
    // The family's hook of the camera scan: the target it measures on of a
    // controller target (null: not of its kind).
    virtual lmf::LmfPtr<lmf::LmfTarget> CameraScanTarget(const lmf::LmfPtr<lmf::LmfTarget>& target);

    // Whether a perimeter of any region has at least three points.
    static bool HasUsablePerimeter(const lmf::LmfPtr<lmf::LmfScanRegions>& regions);
    // The estimate under the prompt's format (after a 0.75 s pause when
    // asked), the point set armed when asked, the kind's flag set and the
    // start; a failed start clears the flag before the guard answers it.
    bool StartLmfAtsScan(bool& flag, const std::function<lmf::LmfPtr<lmf::LmfDuration>()>& estimate,
                         const char* prompt, bool estimatePause, bool armPoints,
                         const LmfGuard& guard);

    // The writers: the host's shapes into the controller's "Area Scan" or
    // "Line Scan" profile, committed; the limited settings, reference
    // distances and new-item flags go back into the host's object. A point
    // the controller refuses fails the writer, uncommitted. False without a
    // tracker.
    bool SetRuvavScanRegions(ScanRegions& regions, bool clearFirst, bool onlyNew);
    bool SetRuvavScanLines(ScanPolyLines& lines, bool clearFirst, bool onlyNew);
    // The readers: the controller's shapes replace the host's, their points
    // re-measured when asked. A reader that fails leaves the host's object
    // as it was. False without a tracker.
    bool GetScanRegionsFromController(ScanRegions* regions, bool measureDistances);
    bool GetScanLinesFromController(ScanPolyLines* lines, bool measureDistances);
    // The dialog closed: what was sent to it goes back to the host; the
    // host's answer, true when nothing went back.
    bool SyncScanAreasFromController();
    // The distance (metres) of a shape point measured where the world point
    // (inches) lies; false leaves the point as the controller holds it.
    virtual bool MeasureShapePointDistance(const Vector& world, double& distance);

    // What a scan kind adds to the sequence every controller scan runs: the
    // host's settings, the profile it selects, its flag, its own checks and
    // writes on the selected profile (false ends the scan; `estimate` is
    // left reading the profile's estimated duration afresh, or empty for a
    // profile that offers none) and the answer to a failed start.
    struct LmfAtsScanKind {
        const char* operation;
        QString profile;
        bool& flag;
        bool sendsCloud;
        double minDistance;
        double maxDistance;
        std::optional<bool> separateClouds;
        std::function<bool(std::function<lmf::LmfPtr<lmf::LmfDuration>()>& estimate)> prepare;
        LmfGuard startGuard = LmfStartGuard();
    };
    // The sequence: guard, settings, preconditions, profile, the kind's
    // steps, estimate, arming and the start, whose failure clears the flag
    // before it is answered. Any other LMF failure is answered as a failed
    // start would be.
    bool RunLmfAtsScan(const LmfAtsScanKind& kind);
    // The kind's busy query.
    bool IsScanKindMeasuring(bool flag);
    // The busy query a process asks while it waits for the kind's scan.
    bool ScanKindStillRunning(bool flag);
    // The points of a running area, line or ring scan: filtered by distance,
    // cut into stripes and regions and kept as records or coloured stripe
    // points; false when no such scan runs.
    bool TakeScanPoints(const lmf::LmfPtr<lmf::LmfMeasurementResults>& results);
    // A scan point (metres) as a stripe point in inches, coloured by its two
    // scan values.
    static VXIPScanStripePointE57 ScanStripePoint(const Vector& dhv, double first, double second);

    // ---- The three answers to a failed LMF call ---------------------------------

    // False, with nothing reported, for a null exception object.
    bool ReportLmfException(const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception, bool lines,
                            double pauseSeconds, bool box);
    void ReportLmfError(const lmf::LmfComError& error, bool box);
    // The four texts untranslated: status, prompt, host error, report.
    void ReportOperationException(const char* status, const char* prompt, const char* error,
                                  const char* report);
    // Runs the operation's LMF work; a COM error or an LMF exception the
    // work leaves unanswered gets its answer here, anything else is logged,
    // and the operation answers false.
    bool Guarded(const char* operation, const std::function<bool()>& work);

    RuvavLMF1StartParams& StartParams() { return *m_pStartParams; }
    LmfAtsWindowsMessenger& Messenger() { return *m_pMessenger; }

    // True while the tracker passes between the LMF and the LAS scanner;
    // one driver runs at a time, so one flag serves both families.
    static bool s_bSwitchingLmfLas;

    // ---- Members, in their documented order ---------------------------------
    // The connection's, the target's and the scans' state are the parts'.

    const LmfFamilyTraits& m_traits;
    ModelessDialogTracker m_dialogs;
    lmf::LmfPtr<lmf::LmfTracker> m_pLmfTracker;
    lmf::LmfPtr<lmf::LmfTarget> m_pActiveTarget;
    std::unique_ptr<TkrData> m_pScratchPoint;
    std::unique_ptr<CriticalSectionWrapper> m_pScanLock;
    std::unique_ptr<VXIPCloud> m_pScanCloud;
    std::unique_ptr<VXIPScanStripeCloudE57> m_pStripeCloud;
    std::unique_ptr<LmfAtsWindowsMessenger> m_pMessenger;
    RuvavLMFStatus m_status;
    RuvavLMFSystemInfo m_sysInfo;
    std::unique_ptr<RuvavLMF1StartParams> m_pStartParams;
    // The event connections, each labelled by its row in the start-up's
    // order (1 to 20).
    LmfEventConnections m_adviseCookies;
    // The target sink, which the start makes.
    std::shared_ptr<lmf::EventSink> m_pTargetSink;
    // Up from the first part temperature any of these drivers read, for the
    // whole run: from then on a missing sensor is reported to the alarms.
    static bool s_bPartTemperatureSeen;

protected:
    // The family's moves, ended by this driver's motion flag.
    LmfMoveStyle MoveStyle();
    // What the shared reflector bodies need of this driver; the reload hands
    // in where the first plain reflector's name goes.
    LmfReflectorFamily ReflectorFamily(std::optional<QString>* firstPlainName);
    // The steps the target and tip handlers share.
    void TellHostOfActiveReflector();
    void CheckValidDistance();
    void DropProbeModel();
    // Sends the stored stripes with their poses and a closing empty cloud.
    void SendStripesAndClosingCloud();
    // The base record, the start parameters, the version and the six
    // settings both families keep.
    void StoreSharedRecord(CArchive& ar, BYTE version);
    // Reads what StoreSharedRecord writes and answers the version; a version
    // above `newest` is refused, since what follows it cannot be read.
    BYTE LoadSharedRecord(CArchive& ar, BYTE newest);

private:
    void FollowSelectedProbe(const lmf::LmfPtr<lmf::LmfProbe>& probe);
    bool RunStartUp();
    // Makes the fourteen sinks and joins them, rows 1 to 20.
    void AdviseLmfEventSinks();
    void Advise(int row, const lmf::LmfPtr<lmf::LmfUnknown>& source, const lmf::IID& iid,
                const std::shared_ptr<LmfAtsSinkBase>& sink, bool holdsSink);
    // Undoes the row's connection on the object as it is fetched now.
    void Unadvise(int row, const lmf::LmfPtr<lmf::LmfUnknown>& source);
    // Undoes every recorded connection on the object it was made on and
    // detaches every sink made so far.
    void ReleaseConnections();
};
