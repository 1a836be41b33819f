#pragma once
// VXTracker: the instrument object the host drives. It signs the program on
// to the host, keeps the names the next measurement goes out under, answers
// the host's measurement requests through the tracker service, sends the
// measured points and holds the program's part of the settings archive. The
// application creates exactly one and keeps it for the program's life. The
// host's requests are declared in a role header included in the class body.
#include "ulvo/hostlink/vxinstbase.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "ulvo/vxipgeom.h"
#include "vantorel/app/pendingsample.h"
#include "vantorel/app/vantorelapplink.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AcquisitionDescription;
class BeamRecovery;
class DMSLog;
class FaceOffset;
class TkrData;
class TkrProcessEndState;
class WeatherMan;
class MAcquisition;
class MOperation;
class MSinglePt;
class TkrUBProcessor;
class Reflector;
class VXIPMPSetOffsetFrame;
class VXIPAutoMeasProximity;
class VXIPMeasurement;
class VXIPRequestPerimeters;
struct NamedParameterSet;
struct SelectedPerimeter;
class VXIRCActionTracker;
class VXIRCAttributesTracker;
class VXIRCStatusTracker;

class VXTracker : public VXInstBase, public VXTrackerLink {
    DECLARE_DYNCREATE(VXTracker)
public:
    static constexpr BYTE kSettingsVersion = 10;
    // How many measurements an iteration count of 0 stands for.
    static constexpr int kEndlessIterations = 50000;
    // Told once, at the end of a host's point's process, when a window's
    // loop above its progress dialog keeps the measuring call from
    // returning: whether the point was measured and sent, and its ppm.
    using PointEndedBeneathWindow = std::function<void(bool measured, double ppm)>;

    VXTracker();
    ~VXTracker() override;

    // ---- Settings archive ----
    // The base part, the tracker service, the profiles, the fit profiles,
    // then the program's own fields (docs/vantorel-settings.md).
    void Serialize(CArchive& ar) override;
    // Not written while the tracker service's type has no driver in this
    // build: that build's placeholder driver record would be misread later.
    bool SaveSettings() override;
    bool SaveSettingsNoTTS() override;
    // Finds (or makes) the program, "Data Files" and "Persistence" folders.
    void LocateHostFolders();
    // Deletes the persistence folder's settings file; true when deleted.
    bool DeleteSettingsFile();

    // ---- Connection and sign-on ----
    bool ConnectAndSignOn();
    // The connection dialog: the host, its port and the instrument's name,
    // and the start-up options; false when the operator cancels.
    virtual bool PopConnectionDlg();
    void OnSignOnAcknowledged(CObject* packet) override;
    void criticalNetError(const QString& text) override;
    // The tracker type decoded at sign-on, -1 for an unknown code.
    int GetSignedOnTrackerType() const { return m_trackerType; }
    int GetHostInstrumentCode() const { return m_hostCode; }
    bool IsWaitingForSignOn() const { return m_waitingForSignOn; }

    // ---- Measurements ----
    bool StartMeasurement() override;
    // False after reporting why the measurement may not run.
    bool CheckMeasurementAllowed();
    // Reads the facade's weather into the last weather.
    void ReadWeather();

    // ---- The link the result processor and the messenger use ----
    void SendInstReport(const QString& title, const QString& subtitle,
                        const QStringList& lines) override;
    void SendInstReportLines(const QStringList& lines) override;
    void SendTrackerAttributes() override;
    int GetVXInteractionMode() override;
    QString GetCollectionName() override { return m_collectionName; }
    QString GetGroupName() override { return m_groupName; }
    void SetGroupName(const QString& name) override;
    QString GetAltGroupName() override { return m_altGroupName; }
    QString GetTargetName() override { return m_targetName; }
    void SetTargetName(const QString& name) override;
    QString GetStartPointName() override { return m_pointName; }
    void SetStartPointName(const QString& name) override { m_pointName = name; }
    void StripOffsetFromTargetName() override;
    int GetTrackerType() override { return m_trackerType; }
    int GetSignificantDigits() override;
    Transform GetTkrToWorking() override;
    bool GetSendMeasWithUpdate() override { return m_pendingSample.IsWanted(); }
    void SetSendMeasWithUpdate(bool on) override;
    bool GetPositionCheck(Vector& reference, double& tolerance) override;
    void CountPositionCheckPoint() override;
    bool SendMeasurement(VXInstBase* instrument, Vector& polar, Transform& probingFrame,
                         float* radial, float* planar, float* temperature, float* pressure,
                         float* humidity, double* rms, int* rejected, const QString& groupSuffix,
                         const QString& note, const QString& extraNote, bool site, bool probing,
                         bool description, int kind) override;
    bool SendMeasurementArray(VXInstBase* instrument, const VXdhvInchesArray& polars,
                              DoubleArray& times, TransformArray* frames, float* radial,
                              float* planar, float* temperature, float* pressure, float* humidity,
                              bool hasRotation, int kind) override;
    bool SendUpdate(VXInstBase* instrument, const VXdhvInches& polar, Transform& probingFrame,
                    bool always, float* radial, float* planar, float* temperature, float* pressure,
                    float* humidity, bool blast, bool description, bool probing) override;
    bool SendUpdatePoint(const VXdhvInches& polar, bool always, float* radial, float* planar,
                         bool blast, bool description) override;
    bool SendFrameUpdate(VXInstBase* instrument, Transform& frame, float* radial, float* planar,
                         bool blast, bool description) override;
    bool SendMeasuredFrame(VXInstBase* instrument, Transform& frame, float* radial, float* planar,
                           const QString& suffix, QStringList& notes, int probeModel, int blast,
                           int description) override;
    bool SendFrameScan(VXInstBase* instrument, TransformArray& frames, DoubleArray& times,
                       float* radial, float* planar, bool offsets) override;
    bool SendCloudPoints(VXInstBase* instrument, VectorArray& xyz, float* radial,
                         float* planar) override;
    void BlastPointsUDP(VectorArray& xyz, DoubleArray& times) override;
    void BlastFramesUDP(TransformArray& frames, DoubleArray& times) override;
    void StoreTkrData(TkrData& sample) override;
    void AutoProximityCheckFrame(TransformArray& frames, float* radial, float* temperature,
                                 float* pressure, float* humidity) override;
    void AutoProximityCheckPoints(VectorArray& xyz, const VXdhvInchesArray& polars, float* radial,
                                  float* planar, float* temperature, float* pressure,
                                  float* humidity) override;
    bool CheckAutoProximityPoint(VXInstBase* instrument, Vector& xyz, float* radius,
                                 QString& name) override;
    bool SendAutoMeasuredPoint(VXInstBase* instrument, const VXdhvInches& polar, QString& name,
                               float* radial, float* planar, float* temperature, float* pressure,
                               float* humidity, bool description) override;
    void FillWeatherMan(float temperature, float pressure, float humidity,
                        WeatherMan& out) override;
    VXIRCStatusTracker& GetTrackerStatus() override { return *m_status; }
    void SendTrackerStatus() override;
    DMSLog* GetDMSLog() override { return m_dmsLog.get(); }
    bool GetCheckLogOn() override { return m_checkLogOn; }
    Transform GetTkrToWorld() override;
    void RequestStop() override { m_stopRequested = true; }
    void SendUnsolicitedMeasurementNotification(bool measuring) override;
    void SendAutoHomingNotification(bool homing) override;
    void OnScannerMeasurementForVX(VXIPCloud& cloud, bool advanceGroup) override;
    void OnLineScannerMeasurementForVX(VXIPScanStripeCloud& stripes, bool advanceGroup) override;
    void OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes,
                                          bool advanceGroup) override;
    void OnImage(VXIPImage& image) override;
    void SendGeomLine(const Vector& start, const Vector& end) override;
    QString GetWorkingDirectory() override { return m_dataFilesFolder; }
    bool MeasureAndSendDiscretePt() override;
    void ReadNamesFromDialog() override;

    // ---- What the application and the main dialog read and set ----
    MSinglePt& GetAutoMeasAcquisition() { return *m_autoMeas; }
    bool IsAutoIncrementGroup() const { return m_autoIncrementGroup; }
    bool IsAutoIncrementTarget() const { return m_autoIncrementTarget; }
    // The main dialog's names and ticks as it closes.
    void TakeNames(const QString& collection, const QString& group, const QString& target,
                   bool incrementGroup, bool incrementTarget);
    void SetTrackerSNText(const QString& serial) { m_trackerSN = serial; }
    QString GetSpareText() const { return m_spareText; }
    int GetProfileQuickSelect() const { return m_profileQuickSelect; }
    int GetTargetQuickSelect() const { return m_targetQuickSelect; }
    void SetProfileQuickSelect(int slot) { m_profileQuickSelect = slot; }
    void SetTargetQuickSelect(int slot) { m_targetQuickSelect = slot; }

    // ---- Remote controls ----
    // The quick-select index moves on cyclically through 1 to 4 to the next
    // slot that holds a profile (a target), which the main dialog makes
    // current; after five tries it gives up. The attributes follow.
    bool ActivateNextProfileQuickSelect() override;
    bool ActivateNextTargetQuickSelect() override;
    // In toolbar mode, while no measurement runs, asks the host to move its
    // toolbar quick select on.
    void RequestNextToolbarQuickSelect() override;
    // The host's inspection navigation; a running scan is paused around it.
    void InspectionNavigation(int code) override;
    bool IsMeasuringBatchOfPoints() override { return m_batchRunning; }
    // Collection, group, target and point name at once.
    void SetObservationNames(const QString& collection, const QString& group,
                             const QString& target);
    bool GetHoldPositionOff() const { return m_holdPositionOff; }
    void SetHoldPositionOff(bool off) { m_holdPositionOff = off; }
    bool GetImportOption(int which) const { return which ? m_importElevation : m_importAzimuthCW; }
    void SetImportOptions(bool azimuthClockwise, bool elevation) {
        m_importAzimuthCW = azimuthClockwise;
        m_importElevation = elevation;
    }

    // ---- The host's toolbar ----
    // The host's toolbar takes the main dialog's place (leave false) or
    // gives it back.
    void OnToolbarModeChanged(CObject* packet) override;
    void ToolbarModeChanged(bool leave);
    // A toolbar button the host pressed.
    void OnToolbarAction(CObject* packet) override;
    // The host asks for the attributes: sent whether or not in toolbar mode.
    void OnAttributesRequest(CObject* packet) override;
    // The host's overview-camera scan button.
    void OnOVCScan(CObject* packet) override;
    void UpdateToolbarStatus();
    // The five capability flags of the attributes: the answer to the host's
    // request (onRequest) and the attributes sent on a change differ.
    static std::array<bool, 5> ToolbarCapabilityFlags(int trackerType, bool totalStation,
                                                      bool overviewCamera, bool onRequest);
    // Tracking was switched off by the host's pause button.
    bool IsTrackingPausedFromToolbar() const { return m_trackingPausedFromToolbar; }

    // ---- Beam recovery and auto-proximity ----
    BeamRecovery& GetBeamRecovery() { return *m_beamRecovery; }
    // The host's request set of the latest auto-proximity run.
    VXIPAutoMeasProximity& GetAutoMeasProximity() { return *m_autoMeasProximity; }
    void OnVXIPAutoMeasProximity(CObject* packet) override;
    // One run at a time; a request while one runs is ignored.
    void RunAutoMeasureProximity(const VXIPAutoMeasProximity& request);

    // ---- Senders ----
    // A point the host asked for, measured by the tracker service: dhv is
    // the result (the averaged position when the auto-measurement
    // acquisition averages its faces); the second face goes as a second
    // item when faces go separately and its RMS is not negative.
    bool SendAutoMeasDiscretePt(const Vector& dhv, double rms, int rejected, const Vector& backDhv,
                                double backRms, int backRejected, float* radial, float* planar,
                                float* temperature, float* pressure, float* humidity,
                                const QString& groupSuffix, const QString& note,
                                const QString& extraNote);
    // An auto-proximity point under the given names; shank marks a point
    // taken on a probe shank.
    bool SendAutoProximityPoint(const QString& collection, const QString& group,
                                const VXdhvInches& polar, const QString& name, float* radial,
                                float* planar, float* temperature, float* pressure, float* humidity,
                                bool description, bool shank);
    // Dynamic beam recovery refuses invalid update samples while it runs.
    void SetBeamRecoveryRunning(bool running) { m_beamRecoveryRunning = running; }
    bool IsBeamRecoveryRunning() const { return m_beamRecoveryRunning; }

    // ---- The host's text commands: their settings and retries ----
    double GetCommandTimeOut() const { return m_commandTimeOut; }
    void SetCommandTimeOut(double seconds) { m_commandTimeOut = seconds; }
    bool GetCommandRetry() const { return m_commandRetry; }
    void SetCommandRetry(bool on) { m_commandRetry = on; }
    double GetCommandRetryWait() const { return m_commandRetryWait; }
    void SetCommandRetryWait(double seconds) { m_commandRetryWait = seconds; }
    // Waits the retry wait; false, at once, when the host asks to close
    // meanwhile, so a command never holds the program open.
    bool WaitBeforeRetry();
    // A host request that would start work waits on its fiber for the
    // program's own work to end (kOwnWorkSeconds at most); false when a stop
    // of the tracker service came first.
    bool LetOwnWorkEnd();
    // The angle (degrees) and distance (metres) of a "Min Angle Filter"
    // command; -420 and -42 for a command without that form or with a
    // negative value.
    static void MinAngleFilterParameters(const QString& command, double& angle, double& distance);
    void LogMPCommandRetry(const QString& command, bool succeeded);

    // ---- Selections from the host ----
    // What the instrument awaits from the host, one flag per kind of
    // selection; set by a select operation, cleared by its reply or by the
    // operator's stop.
    enum class Awaiting {
        Frame,
        Plane,
        Line,
        Cylinder,
        Sphere,
        MultipleObjects,
        PerimeterPoints,
        PerimetersAsAreas,
        PolyLinePoints,
        PerimetersAsLines,
        PatchPoints,
        Count
    };
    bool IsAwaiting(Awaiting kind) const { return m_awaiting[size_t(kind)]; }
    void SetAwaiting(Awaiting kind, bool on) { m_awaiting[size_t(kind)] = on; }
    // Each asks the host to pick, then waits under a progress window until
    // the reply has come (true) or the operator stopped the window (false).
    // The frame selection copies the host's frame to the caller.
    bool SelectFrameFromVX(VXIPGeomFrame& frame);
    bool SelectPlaneFromVX(VXIPGeomPlane& plane);
    bool SelectPlanesFromVX();
    bool SelectCylindersFromVX();
    bool SelectSpheresFromVX();
    bool SelectPerimetersFromVX();
    bool SelectPerimetersAsLinesFromVX();
    bool SelectPerimeterPointsFromVX();
    bool SelectPolyLinePointsFromVX();
    bool SelectPatchPointsFromVX();
    // The latest objects the host returned.
    const VXIPGeomFrame& GetHostFrame() const { return m_hostFrame; }
    const VXIPGeomPlane& GetHostPlane() const { return m_hostPlane; }
    const VXIPGeomLine& GetHostLine() const { return m_hostLine; }
    const VXIPGeomCylinder& GetHostCylinder() const { return m_hostCylinder; }
    const VXIPGeomSphere& GetHostSphere() const { return m_hostSphere; }
    void OnRequestedObject(CObject* packet) override;
    void OnRequestedMultipleObjects(CObject* packet) override;
    void OnVXIPRequestPoints(CObject* packet) override;
    void OnVXIPRequestPerimeters(CObject* packet) override;

    // ---- The host's requests, in their role header ----
#include "vantorel/app/vxtracker_hostrequests.h"

private:
    // The answer to the host's sign-on acknowledgement, VXIPFlags (5, 1).
    void AnswerSignOn();
    void LoadProgramFields(CArchive& ar);
    void StoreProgramFields(CArchive& ar);
    bool SettingsMayBeWritten() const;
    // The standard note lines of a sent point (their conditions decide which).
    void AddStandardNotes(QStringList& notes, bool description, double rms, int rejected);
    // The face or site line, the notes of the source kind, the standard
    // notes and the caller's texts.
    void AddNotes(QStringList& notes, double rms, int rejected, const QString& note,
                  const QString& extraNote, bool site, bool description, int kind);
    QString LevelCompNote() const;
    // The names from the main dialog when there is one.
    void NamesFromDialog();

    // Members, in their documented order.
    std::unique_ptr<VXIRCStatusTracker> m_status;
    int m_lastTrafficLight = 0;
    std::unique_ptr<MSinglePt> m_autoMeas;
    QString m_collectionName;
    QString m_groupName = QStringLiteral("Main");
    QString m_altGroupName;
    QString m_targetName = QStringLiteral("p1");
    bool m_autoIncrementGroup = false;
    bool m_autoIncrementTarget = true;
    QString m_pointName = QStringLiteral("p1");
    std::unique_ptr<DMSLog> m_dmsLog;
    int m_profileQuickSelect = 1;
    int m_targetQuickSelect = 1;
    bool m_holdPositionOff = false;
    bool m_timedMeasurement = false;
    double m_measuringTime = 0.0;
    double m_temperature = 0.0;
    double m_pressure = 0.0;
    double m_humidity = 0.0;
    // The last weather line and what it was printed from: the weather
    // changes far more seldom than points are sent.
    struct WeatherLine {
        double temperature = 0.0;
        int tempUnit = -1;
        double pressure = 0.0;
        int pressUnit = -1;
        double humidity = 0.0;
        QString text;
    };
    mutable WeatherLine m_weatherLine;
    // The acquisition's description lines, kept while what they are made
    // from stays as it was.
    std::unique_ptr<AcquisitionDescription> m_description;
    bool m_heartbeatStopped = false;
    // The host's multi-measure stop: no further iteration of the running request.
    bool m_iterationsStopped = false;

    // The settings' remaining fields.
    QString m_spareText;
    bool m_importAzimuthCW = false;
    bool m_importElevation = false;

    // Sign-on.
    int m_trackerType = -1;
    int m_hostCode = 0;
    bool m_waitingForSignOn = true;
    bool m_signOnLinkLost = false;
    // The first acknowledgement has been handled.
    bool m_signedOn = false;
    QString m_trackerSN;

    // The discrete-point packet, reused for every point.
    std::unique_ptr<VXIPMeasurement> m_measurement;
    bool m_alternateSite = false;
    // The next update sample taken as a point.
    PendingSample m_pendingSample;
    // Ends the pending sample and its request (or, with evenUnasked, sends
    // the completion unsolicited when no request asked).
    void EndSampleRequest(int code, bool evenUnasked);
    bool m_stopRequested = false;
    bool m_checkLogOn = false;
    bool m_positionCheck = false;
    Vector m_positionReference;
    double m_positionTolerance = 0.0;
    int m_positionCheckCount = 0;

    // ---- Measurement requests: profiles, actions, triggers, batches ----
    // The measurement of one iteration; stop is set when its end state ends
    // the iterations.
    bool MeasureIteration(int iteration, bool& stop);
    // An iteration's results once its process ended: the geometry made and
    // sent, the names moved on. True when it measured.
    bool ProcessIteration(TkrUBProcessor& processor, MAcquisition& acquisition,
                          MOperation& operation);
    // The "Watch Update" profile, else the first that sends updates from a
    // temporal scan.
    bool MeasureWatchUpdate();
    void TriggerStop();
    void RefuseInstrumentActionWhileBusy(int actionCode);
    // The longest a host request waits for the program's own work.
    static constexpr double kOwnWorkSeconds = 30.0;
    // Only what the program started by itself runs: the tracker service's
    // background polls, or a beam recovery's move.
    bool IsBusyWithOwnWorkOnly();
    // A beam recovery's move: from the recovery's start until the driver
    // reports it ended (no longer busy, or a process held is someone else's).
    bool m_recoveryMove = false;
    bool RecoveryMoveGoesOn();
    void TriggerMeasurement();
    bool m_triggerStop = false;
    bool m_batchRunning = false;

    // ---- Pointing, ADM and update requests ----
    // What the facade measured: the first face's (or averaged) point and the
    // second face's, each with its value and rejected-sample count.
    struct MeasuredPoint {
        Vector xyz;
        Vector dhv;
        Vector backXyz;
        Vector backDhv;
        double value = 0.0;
        // Stays negative when no second face was measured.
        double backValue = -1.0;
        int rejected = 0;
        int backRejected = 0;
    };
    // Sends the point the facade measured, with the sampling texts and the
    // active target's offsets; its distance and angles and its value come
    // back. A point whose position is not finite is refused with a report
    // and false.
    bool SendMeasuredPoint(MeasuredPoint& measured, WeatherMan& weather, bool frontBackWait,
                           Vector& position, double& ppm);
    // Whether the measured point can go to the host: its positions (the
    // second face's when it goes along) are finite. A refusal is logged and
    // reported to the host.
    bool IsSendablePoint(const MeasuredPoint& measured);
    // The auto-measurement acquisition's point, optionally after the wait
    // that lets a two-face measurement settle. The point goes out once, at
    // its process's end: then endedBeneathWindow runs, should a window's
    // loop hold the call.
    bool MeasureAndSendPoint(TkrProcessEndState& endState, Vector& position, double& ppm,
                             bool frontBackWait,
                             const PointEndedBeneathWindow& endedBeneathWindow = {});
    // 2 when measured within the acquisition's "PPM Tolerance", 4 beyond
    // it, 3 when not measured.
    int PointCompletion(bool measured, double ppm) const;
    // Ends the running handler's request with its point's completion at the
    // point's process's end, while a window's loop holds the handler; the
    // handler's own completion is then dropped.
    PointEndedBeneathWindow EndAtThePointsProcess();
    // The names of a point request: the packet's where given, else the main
    // dialog's.
    void TakeRequestNames(const QString& collection, const QString& group, const QString& target);
    // The active target's offsets in inches; fallback for both without one.
    void ActiveTargetOffsets(float& radial, float& planar, float fallback) const;
    std::unique_ptr<TkrData> m_latestObservation;

    // ---- Profile, frame, unit and weather requests; 6D frames; text commands ----
    // The frame update itself, without the capture and pending checks.
    bool SendFrameUpdatePacket(const Transform& frame, const float* radial, const float* planar,
                               bool blast, bool description);
    // Whether the measurement that runs polls only.
    bool PollingOperationRunning() const;
    // The online part of a face offset: the raw frame measured on the
    // locked face; false after its refusal went to the host.
    bool MeasureOnlineRawFrame(const VXIPMPSetOffsetFrame& request, Reflector& probe,
                               Transform& raw);
    void OffsetFrameFailed(const QString& line);
    bool m_captureRawFrame = false;
    bool m_captureBaseFrame = false;
    bool m_frameUpdatePending = false;
    bool m_lastDataIs6D = false;
    Transform m_rawFrame;
    Transform m_baseFrame;
    double m_commandTimeOut = 5.0;
    bool m_commandRetry = false;
    double m_commandRetryWait = 2.0;
    bool m_closeRequestedByHost = false;

    // ---- The host's toolbar ----
    // The targets, profiles and the settings of the toolbar profiles.
    void FillAttributes(VXIRCAttributesTracker& attributes);
    // The attributes with the capability flags of a host request, or of the
    // unasked packet of toolbar mode (they differ in flags 1 and 5).
    void SendAttributes(bool requested);
    void ToolbarTargetQuickSelect(int slot, const QString& name);
    void ToolbarProfileQuickSelect(int slot, const QString& name);
    void ToolbarProfileSettings(const VXIRCActionTracker& action);
    // Reports the refused values of a profile's toolbar settings; false, and
    // nothing sent, when none was refused.
    bool RefuseToolbarSettings(const QString& profile, const QStringList& refused);
    void ToolbarFastPointStream();
    // 2 with a valid IFM distance, 3 with another valid distance, else 0.
    void SetTrafficLightFromDistance();
    bool m_trackingPausedFromToolbar = false;

    // ---- Beam recovery and auto-proximity ----
    // Checks scanned points (inches, the host's frame) against the request
    // set while the tone runs: the tone follows each check, and each hit
    // goes to the host as a point named after its feature, with a beep.
    void AutoProximityCheckScanned(const std::vector<Vector>& points);
    template <class Cloud> void SendStripeCloud(Cloud& stripes);
    void SendToolbarNotice(int actionCode, bool starts, int lightWithDistance);
    void FillToolbarProfileSettings(VXIRCAttributesTracker& attributes);
    // Measures with the auto-proximity profile, or the first profile that
    // scans over time for auto-proximity.
    void MeasureAutoProximity();
    std::unique_ptr<BeamRecovery> m_beamRecovery;
    std::unique_ptr<VXIPAutoMeasProximity> m_autoMeasProximity;
    bool m_autoProximityRunning = false;

    // ---- Senders ----
    void StoreWeather(const float* temperature, const float* pressure, const float* humidity);
    // Keeps the weather and puts it into the packet's; false without the host.
    bool StartPacket(WeatherMan& weather, const float* temperature, const float* pressure,
                     const float* humidity);
    // The toolbar status goes out with the point's weather.
    bool SendPointWithStatus(VXIPMeasurement& packet);
    void AdvanceTarget(int steps);
    // Note lines: the tracker line, the distance, reflector and target
    // lines, the RMS and rejected-sample lines, the weather line.
    QString TrackerNote() const;
    void AddTargetNotes(QStringList& notes) const;
    static void AddQualityNotes(QStringList& notes, double rms, int rejected);
    QString WeatherNote() const;
    // The current acquisition's description lines.
    void AddDescription(QStringList& notes);
    // The group of a point: the measured-points group of an operation with a
    // geometry, else the group and suffix.
    QString PointGroup(const QString& suffix);
    bool SendSingleSampleFromUpdate(const VXdhvInches& polar, Transform& probingFrame,
                                    float* radial, float* planar, bool probing);
    static bool IsFiniteSample(const VXdhvInches& polar);
    bool m_beamRecoveryRunning = false;
    // Updates are being refused for positions that are not finite.
    bool m_refusingUpdates = false;
    bool m_sendingArray = false;
    bool m_sendingCloud = false;
    float m_lastCloudRadial = 0.0f;
    float m_lastCloudPlanar = 0.0f;

    // ---- Selections from the host ----
    // Sends the request, then waits for the reply to clear the flag.
    bool AwaitHostSelection(Awaiting kind, CObject& request, const QString& title,
                            const QString& message);
    // The acquisition the profile store is editing; null without one.
    MAcquisition* EditedAcquisition();
    // The host's perimeters as the scan shapes take them.
    static QList<SelectedPerimeter> SelectedPerimeters(const VXIPRequestPerimeters& reply);
    // Clears the flag; true when it was set.
    bool TakeAwaiting(Awaiting kind);
    std::array<bool, size_t(Awaiting::Count)> m_awaiting{};
    VXIPGeomFrame m_hostFrame;
    VXIPGeomPlane m_hostPlane;
    VXIPGeomLine m_hostLine;
    VXIPGeomCylinder m_hostCylinder;
    VXIPGeomSphere m_hostSphere;

    // ---- Scans within perimeters and measurement along vectors ----
    struct PerimeterScan;
    struct SviSettings;
    void RunPerimeterScan(const PerimeterScan& scan);
    // Reports the line under the scan's title and ends the request with 3.
    void FailPerimeterScan(const PerimeterScan& scan, const QString& line);
    // Makes the profile current and parses the scan's set; false (failed)
    // when either does not succeed.
    bool TakeParameterSet(const QString& profile, const PerimeterScan& scan,
                          NamedParameterSet& set);
    // The template profile of the scan kind and operation; -1 (reported)
    // when the store has none.
    int FindTemplateProfile(const QString& acquisition, bool sendPoints, const QString& title);
    // Puts the boundary or the perimeters into the acquisition with the
    // set's spacing and widths.
    void ApplyPerimeters(MAcquisition& acquisition, const PerimeterScan& scan,
                         const NamedParameterSet& set);
    SviSettings ReadSviSettings();
    // Sends the position found on the vector as the measurement, or
    // measures there; false when the measurement failed, or (rejected set,
    // reported) when it lies outside the rejection tolerance.
    bool MeasureFoundPosition(const Vector& found, const Vector& base, const Vector& direction,
                              const SviSettings& settings, bool batch, bool& rejected);
};
