#pragma once
// The driver of the LT and LTD trackers, whose controller is reached over a
// NetBIOS session: the session, the measurement queue, the hidden window
// with its receive thread, the controller's error texts and the reply
// handlers the window calls. Commands go out as TPRecord on the session,
// from the user-interface thread only. Operations wait by pumping messages
// until a reply handler ends the awaited-reply record of their request, with
// time-outs on the clock.
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/tkrsysteminfo.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/devices/thommenhm30_tp.h"
#include "kestrane/drivers/tplink/measpacket.h"
#include "kestrane/drivers/tplink/netbiossession.h"
#include "kestrane/drivers/tplink/tpawaitedreplies.h"
#include "kestrane/drivers/tplink/tppacket.h"
#include "ulvo/vector.h"

#include <memory>

class CSTStartTracker;
class LevelMeasWrapper;
class NBStartParams;
class TPRecord;
class TPWindowsMessenger;

class RuvavTPLowLevel : public TrackerLowLevel {
    DECLARE_SERIAL(RuvavTPLowLevel)
public:
    // Measurement modes.
    enum MeasurementMode { modeDiscrete = 0, modeDistanceScan = 1, modeTimeScan = 2 };
    static constexpr BYTE kRecordVersion = 0;
    // Adapters the automatic search tries.
    static constexpr int kAdapterCount = 20;
    // The atmosphere the host reads of the Thommen station until its first
    // good reading: 20 degrees Celsius, 760 mmHg, 50 percent.
    static constexpr float kStandardTemperature = 20.0f;
    static constexpr float kStandardPressure = 760.0f;
    static constexpr float kStandardHumidity = 50.0f;
    // What a request on a lost session, and the measurement it ended, say.
    static constexpr const char* kSessionLostText =
        "The session with the tracker controller was lost";

    // Made without a callback (dynamic creation), the driver holds none.
    RuvavTPLowLevel();
    explicit RuvavTPLowLevel(TrackerLLCallBack* callback);
    // Disconnects the Thommen station, then parks and closes the link as
    // TerminateTracker does.
    ~RuvavTPLowLevel() override;

    // The base part, the start tool's part, the Thommen station's part, then
    // version byte 0 (read and ignored).
    void Serialize(CArchive& ar) override;

    void ResetMeasurementState() override;
    // Boots the controller with the program, sends the calibration and
    // initialises it over the start tool's session, after the operator
    // confirmed the two files.
    bool InitTracker() override;
    void TellTkrToInitAtStartUp() override;
    bool SetStartParams(TkrStartParams& params) override;
    bool RunInSimulation() override;
    // Finds the controller, brings the window up, activates the station,
    // configures and reads system information and status.
    bool StartTracker() override;
    // Parks the head when started, waits 3 s of the clock, stops the receive
    // thread, hangs up and frees the queued packets.
    bool TerminateTracker() override;
    bool SetActiveReflector(const Reflector& reflector) override;
    // The definitions of the start tool's database replace the library's
    // manufacturer definitions once the operator confirms them; a cancelled
    // dialog changes nothing.
    bool ReloadMfcrReflectorsAndProbes(bool notify) override;
    TkrStatus& GetTkrStatus() override { return tpStatus; }
    TkrSystemInfo& GetTkrSystemInfo() override { return tpSystemInfo; }
    void DisplayTkrStatus() override;
    void TkrUtilities() override;
    bool SetBeamBreakBehavior(int behavior) override;
    bool Home(const Reflector& reflector, double value) override;
    bool HasHome(double value) override;
    bool PointAt(const Vector& xyz, bool cameraView) override;
    bool Jog(const Vector& delta, bool relative, bool second, bool report, bool fourth) override;
    bool VelocityDrive(int& horizontal, int& vertical, bool cameraView) override;
    bool ADMGoToSearchLock(const Vector& xyz, double radius, int timeOut, bool flag) override;
    bool ADMSearchLock(double radius, double seedDistance, int timeOut) override;
    bool IFMGoToLock(const Vector& xyz) override;
    bool IFMGoToWaitLock(const Vector& xyz) override;
    bool IFMSetDistance(double distance) override;
    bool PopCameraView() override;
    bool PopDriveADMUI() override;
    bool ChangeFace() override;
    bool MeasureDiscretePt(double rate, int count, bool onController) override;
    bool MeasureSpatialScan(double spacing, double rate, int samples, int pointLimit,
                            bool flag) override;
    bool MeasureTemporalScan(double rate, int samples, int pointLimit, bool flag) override;
    bool PollPosition(Vector& dhv, bool force) override;
    bool ConvertXYZToTrackerAngles(const Vector& xyz, Vector& rtp) override;
    bool Stop(int endState) override;
    bool UpdateTkrStatus() override;
    bool UpdateTkrSystemInfo() override;
    bool GetSysInfo(QStringList& lines) override;
    bool IsTrackerBusy() override;
    bool IsLaserWarmedUp() override;
    bool SetWeatherSource(int& kind, QString& message) override;
    void PopMeteoStationDlg() override;
    // The station's reading when it is active and the source; otherwise
    // zeros, "Thommen is NOT Active" and false. A failed reading changes
    // nothing.
    bool ReadWeatherSourceStatus(double& temperature, double& pressure, double& humidity,
                                 QString& source) override;
    // The station's second temperature.
    bool ReadPartTemperature(double& value) override;
    bool SetWeather(const double& temperature, const double& pressure, const double& humidity,
                    QStringList& report) override;
    void LevelSetUp() override;
    // The modal level monitor with two axes.
    void MonitorLevel(bool resetOptions) override;
    // Turns the head to 180, 90, 0 and -90 degrees and measures the Nivel
    // at each; the gravity frame and its report.
    bool MeasureLevel(Transform& frame, QString& title, QStringList& report) override;
    // The dwell, then the samples 0.5 s apart, each turned for the quadrant;
    // any inaccurate sample ends with the error box and the level monitor.
    bool MeasureNivelQuadrants(int quadrant, int samples, int dwell, int& count) override;
    // The stored tilt negated, arc seconds; 3 s of the clock for the reply.
    bool ReadNivel(double& x, double& y, bool& accurate, bool& noData) override;
    // Sends "C_REFRACTION" with the indices of the conditions and reports
    // them under the weather source.
    virtual bool SetRefractiveIndices(double& temperature, double& pressure, double& humidity,
                                      const QString& sourceName, QStringList& report);

    // The text of a controller error code; empty for a code without one.
    QString GetControllerErrorText(int code) const;
    // Sends the whole record on the session; the return code.
    BYTE SendRecord(const TPRecord& record);
    // Opens a record awaiting a reply of `kind` and sends the command. On a
    // lost session nothing is sent, and a command that could not be sent
    // ends its own record as failed: both give null, no reply can come.
    TPAwaitedReplies::Record SendAwaited(const TPRecord& record, int kind);
    TPWindowsMessenger& Messenger() { return *messenger; }
    // "%sTPStartSettings.bin" in the working directory unless set.
    QString StartSettingsPath();

    // ---- Positioning and measuring ------------------------------------------
    // A host position (range, horizontal, vertical in degrees) in the
    // controller's convention: horizontal negated into -180..180, vertical
    // into 0..360.
    static Vector ConvertToTrackerAngles(const Vector& rtp);
    // The positioning core; the target is in the controller's convention.
    bool PositionAndWait(const Vector& target, bool lock, bool waitForRetro, bool search,
                         bool setADMDistance, bool modeFlag, bool eighthFlag);
    bool MoveHeadToAzimuth(double horizontal);
    // Empties the queue, starts a new stream and sends "M_START"; false, with
    // the reason as status text, when it could not be sent.
    bool StartMeasuring(double rate);
    void StopMeasuring();
    void InitializeAndSelfTest();
    void ParkHead();

    // ---- Reply handlers, called by the window ------------------------------
    // True while the queue is to be drained further; false discards it.
    virtual bool OnMeasurementPacket(const TPPacket& packet);
    // Counts a scan point taken; true, after stopping the measurement, when
    // it was the last of the scan's limit.
    bool TakeScanPoint();
    virtual void OnCommandReply(const TPPacket& packet);
    virtual void OnPositioningReply(const TPPacket& packet);
    virtual void OnVelocityDriveReply(const TPPacket& packet);
    virtual void OnStatusReply(const TPPacket& packet);
    virtual void OnChangeFaceReply(const TPPacket& packet);
    virtual void OnPositionReply(const TPPacket& packet);
    virtual void OnHardwareConfigReply(const TPPacket& packet);
    virtual void OnNivelReply(const TPPacket& packet);
    // The two characters after the name are the tracker's network
    // identifier; the reply has no effect.
    virtual void OnLanCheckReply(const TPPacket& packet);
    // A controller error; while a measurement streams, it ends the
    // measurement as failed with the error's text.
    void OnControllerError(qint32 code);
    // The receive thread found the session gone: every awaited reply and the
    // measurement end as failed at once, and the tracker counts as not
    // started: later requests fail until a start brings a new session up.
    void OnSessionLost();

    // ---- Members -----------------------------------------------------------

    std::unique_ptr<CSTStartTracker> startTool;
    QString startSettingsPath;
    TPMeasQueue measurementQueue;
    NetBiosSession session;
    bool draining = false;
    bool setDistancePending = false;
    RuvavTPStatus tpStatus;
    RuvavTPSystemInfo tpSystemInfo;
    ThommenHM30_TP weatherStation;
    std::unique_ptr<LevelMeasWrapper> levelReadings;
    std::unique_ptr<NBStartParams> startParams;
    qint32 measurementMode = modeDiscrete;
    Vector lastKeptScanPoint; // Cartesian, metres
    double scanSpacing = 0.0254 * 0.15;
    std::unique_ptr<TPWindowsMessenger> messenger;
    qint32 pointsWanted = 0;
    qint32 pointsTaken = 0;
    // A scan's point limit (0: none) and the points it has taken.
    qint32 scanPointLimit = 0;
    qint32 scanPointsTaken = 0;
    bool keepLastPosition = false;
    // The replies awaited, one record per request.
    TPAwaitedReplies awaited;
    // Whether the measurement stream runs: from "M_START" until its last
    // sample, its stop or its failure.
    bool measuring = false;
    // Why the running measurement failed (a controller error, a lost
    // session); empty while it goes on.
    QString measurementFailure;
    // When the running stream was started and when its last packet came.
    quint32 streamStartMs = 0;
    quint32 lastStreamPacketMs = 0;
    // A stream was stopped and the record that ends it (kind '4') has not
    // come yet.
    bool streamEndOwed = false;
    // The controller was seen to end a stopped stream with that record.
    bool streamsEndWithRecord = false;
    // The running stream's packets are still the stopped one's: they are
    // passed over until its end record.
    bool skippingOldStream = false;
    // Set by a lost session, cleared by a start that called the controller.
    bool sessionLost = false;
    // The acknowledgement of an initialisation or reset, which the operator's
    // wait dialog watches.
    bool waitCommand = false;
    double lastLevelX = 0.0; // arc seconds
    double lastLevelY = 0.0;
    double lastLevelTemperature = 20.0;
    qint32 lastLevelState = 0;
    // Whether a positioning request awaits its reply.
    bool Positioning() const { return awaited.Awaiting(TPReply::classPositioning); }
    // Cleared before each move, set when the beam holds a valid distance.
    bool readyToMeasure = false;
    // Set by Stop unless its end state is 2: the next drain discards the queue.
    bool dropFlag = false;

private:
    // A reply that is short or carries a number that is not finite ends the
    // oldest wait of its kind as refused; the log says why.
    void RefuseReply(const TPPacket& packet, int kind);
    // Waits for the reply of a request sent by SendAwaited for up to
    // `timeOutMs` of the clock, pumping every 0.1 s; true when it was
    // answered. A wait that times out leaves the request owed, unless the
    // reply it timed out on had begun to come (DropIncompleteReply).
    bool WaitAnswered(const TPAwaitedReplies::Record& record, quint32 timeOutMs,
                      const QString& timeOutText);
    // Forgets what the driver knew of the controller's streams (a new
    // session).
    void ForgetStreams();
    // Ends the running measurement as failed and reports why to the host;
    // `text` says why unless its cause said so already.
    bool FailMeasurement(const QString& text = {});
    // Parks a started tracker, then ends the session.
    void CloseLink();
    // Stops the receive thread, hangs up and frees the queued packets.
    void EndSession();
    bool ConnectController();
    // Pumps events for 0.1 s of the clock.
    static void Tick();
    // Called when a wait for a reply timed out. A message the controller
    // began and did not finish is no reply to anything still to be asked:
    // the session drops it, so the next reply is read from its own header.
    // Where what came of it names its kind, it ends the oldest request of
    // that kind as refused, as a reply too short to read does.
    void DropIncompleteReply();
    // Reports a time-out after dropping a message half received: the text,
    // a second's wait.
    void TimedOut(const QString& text);
    void ReportTimeOut(const QString& text);
    // Every wait for a reply that ends without it gives up here, whatever
    // ended it (its time-out, a stop, a lost session): a message half
    // received is dropped first (DropIncompleteReply), then the request is
    // held for its late reply (`hold`) or ended as failed. False.
    bool GiveUpWaiting(const TPAwaitedReplies::Record& record, bool hold);
    // Ends the positioning request with false.
    bool FailPositioning(const TPAwaitedReplies::Record& record);
    // Opens a positioning request and sends "T_POSHZV"; null when it could
    // not be sent.
    TPAwaitedReplies::Record SendPositioning(const Vector& target, double window, quint16 mode,
                                             double timeOut, double diameter);
    // Pumps until the positioning request is answered; the stop flag and a
    // request that failed end with false.
    bool WaitPositioningCleared(const TPAwaitedReplies::Record& record);
    bool ADMSearchLoop(const TPAwaitedReplies::Record& record, int timeOut,
                       const QString& timeOutText);
    static double RangeWindow(double range);
    quint16 PointingMode(bool modeFlag) const;
};
