#pragma once
// The driver of the Ruvav total stations (tracker types 17 to 22): GeoCOM
// requests over a serial line or TCP, one request and one reply at a time,
// with a hidden window that runs the polling timers and hands over the
// points the station sends by itself.
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/totalstation/tsserialmanager.h"
#include "ostwick/scanregions.h"
#include "ulvo/criticalsection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

class DeviceScanParams;
class JogKeys;
class PerimeterScanParams;
class QFile;
class QImage;
class QTemporaryDir;
class RuvavTotalStationWindowsMessenger;
class TkrData;
namespace GeoCom {
struct Rpc;
}

class RuvavTotalStationLowLevel : public TrackerLowLevel {
    DECLARE_SERIAL(RuvavTotalStationLowLevel)
public:
    static constexpr BYTE kVersion = 6;
    // Measuring states: the timers poll only while idle.
    enum MeasuringState { stateIdle = 0, stateStreaming = 1, stateBusy = 2 };
    // The timers of the messenger window.
    static constexpr UINT_PTR kJogTimer = 1036;
    static constexpr UINT_PTR kWeatherTimer = 1037;
    static constexpr UINT_PTR kStreamTimer = 1039;
    static constexpr UINT_PTR kBatteryTimer = 1040;
    static constexpr UINT_PTR kPrismTimer = 1041;
    // Device type bits.
    static constexpr int kMotorized = 0x4;
    static constexpr int kAtrBit = 0x8;
    static constexpr int kEgl = 0x10;
    static constexpr int kLaserPlumbed = 0x80;
    static constexpr int kAutoCollimationLamp = 0x100;
    static constexpr int kLaserPointerBit = 0x200;
    static constexpr int kPowerSearchBit = 0x800;

    RuvavTotalStationLowLevel(TrackerLLCallBack* callback, int trackerType);
    RuvavTotalStationLowLevel();
    ~RuvavTotalStationLowLevel() override;

    // The model name of a tracker type, untranslated.
    static QString ModelName(int trackerType);

    // ---- Operations of the driver interface ------------------------------

    void Serialize(CArchive& ar) override;
    bool SetTrackerIP(const QString& address) override;
    QString GetTrackerIP() override;
    bool SetStartParams(TkrStartParams& params) override;
    bool RunInSimulation() override;
    bool SetRunInSimulation() override;
    bool StartTracker() override;
    bool TerminateTracker() override;
    bool SetActiveReflector(const Reflector& reflector) override;
    bool ReloadMfcrReflectorsAndProbes(bool notify) override;
    TkrSystemInfo& GetTkrSystemInfo() override;
    void EditTrackerSettings() override;
    void PopTrackerSpecificSettingsDlg() override;
    void DisplayTkrStatus() override;
    void TkrUtilities() override;
    bool PopCameraView() override;
    bool PopDriveADMUI() override;
    bool FetchControllerData(int& first, int& second) override;
    bool SetScanRegionsWithOVC(ScanRegions& regions) override;
    bool UpdateAreaScanRegionsInOVC(ScanRegions& regions) override;
    bool LoadCurrentScanRegions(ScanRegions& regions) override;
    bool GetScanParameters(double& first, double& second, double& third, bool& flag,
                           double& fifth) override;
    bool HasSurfaceScan() override;
    bool IsTotalStation() override { return true; }
    bool MeasureAllYouCanSee() override;
    bool ConvertXYZToTrackerAngles(const Vector& xyz, Vector& rtp) override;
    bool CanShutDownTracker() override { return true; }
    bool ShutDownTracker() override;
    bool UpdateTkrStatus() override;
    bool UpdateTkrSystemInfo() override;
    bool GetSysInfo(QStringList& lines) override;
    bool SetWeatherSource(int& kind, QString& error) override;
    bool SetWeather(const double& temperature, const double& pressure, const double& humidity,
                    QStringList& messages) override;
    bool ReadWeatherSourceStatus(double& temperature, double& pressure, double& humidity,
                                 QString& source) override;
    bool SetLevelCompOn(bool on, bool flag, bool report) override;
    bool LevelCompFlagIsOn() override;
    bool GetLevelCompStatusAndUpdateButton() override;
    bool MeasureLevel(Transform& frame, QString& name, QStringList& report) override;
    bool SetReflectorParametersViaRemoteMeasCommand(const QString& name,
                                                    const QString& value) override;
    bool SetInstForSVIMeas() override;

    // ---- Measuring and pointing ------------------------------------------

    bool ServiceActiveProcess() override;
    // The station measures every point itself, a go-and-measure's too.
    bool HasDiscreteMeasurementOnController() override { return true; }
    bool CanOnlyDoDiscreteMeasurementOnController() override { return true; }
    bool RuvavGoAndMeasure(const Vector& target, double seconds, double value) override;
    bool MeasureDiscretePt(double rate, int count, bool onController) override;
    bool MeasureSpatialScan(double spacing, double rate, int samples, int pointLimit,
                            bool pauseAtBeamBreak) override;
    bool MeasureTemporalScan(double rate, int samples, int pointLimit,
                             bool pauseAtBeamBreak) override;
    bool PollPosition(Vector& dhv, bool anglesOnlyWanted) override;
    bool PointAt(const Vector& xyz, bool cameraView) override;
    bool PointAtAndGetPos(const Vector& xyz, Vector& reached) override;
    bool Jog(const Vector& delta, bool relative, bool second, bool report, bool fourth) override;
    bool ADMSearchLock(double horizontalWindow, double verticalWindow, int seconds) override;
    bool PowerSearch(bool inWindow, int range) override;
    bool ToggleTracking(bool on) override;
    bool IsTrackingOn() override { return tracking; }
    bool Stop(int endState) override;
    bool ChangeFace() override;
    bool EnsureInFrontFace() override;
    bool GetCurrentFace(QString& face) override;
    bool ConfirmBackFaceShot() override;
    bool ToggleLaser(unsigned char on) override { return ToggleLaser(on != 0); }
    bool SetHardwareAcquisitionMode(int mode) override;

    // ---- Operations of its own ---------------------------------------------

    // Splits a reply; in simulation every line is a success (the loopback
    // reads back the request itself).
    bool ParseReply(const QString& line, QString& fields, int& returnCode);
    void ReportReturnCode(const int& returnCode, QString context);
    void ReportError(QString title, QString text);
    bool SendStarRAndWaitAck();
    // On the link's reader thread: reads the GSI lines queued, keeps the
    // measurement of the last one and posts its hand-over to the window.
    void ProcessGsiLines(QString& result);
    void FlushDataSet(bool synchronise);

    bool ResetSerialComPort();
    bool IsNetworkLink() const { return link.networkMode != 0; }
    void SetScanParameters(double first, double second, double third, bool flag, double fifth);
    void ClearScanRegions();
    bool ReadBattery();

    bool GetAngle(double& horizontal, double& vertical);
    bool GetSimpleMea(Vector& observation, bool startDistance, bool anglesOnlyWanted);
    bool ParseSimpleMeasurement(const QString& fields);
    // One 2108 read: the valid-distance and on-retro flags follow its answer.
    bool SingleDistanceMeasurement();
    int QueryFaceNumber();
    bool Search(int seconds);
    bool FineAdjust();
    bool LockIn();
    bool LockMode(bool on);
    bool SetAtr(bool on);
    bool StartDistanceMeasurement(int mode);
    bool SetMeasurementProgram(const int& program);
    void SetProgramForRate(double rate);
    bool ReleaseAtrAndRelock();
    bool ReadSearchArea(double& horizontalCentre, double& verticalCentre, double& horizontalRange,
                        double& verticalRange, bool& enabled);
    bool SetSearchArea(double horizontalCentre, double verticalCentre, double horizontalRange,
                       double verticalRange, bool enabled);
    // The instrument has ATR, the target is a prism that is not tape, and
    // ATR is wanted.
    bool AtrConditions() const;
    bool Reflectorless() const { return targetType == 1; }
    // One step of the position stream, on timer 1039.
    void StreamStep();

    // ---- Device scans, file transfers and photos ----------------------------

    bool MeasureScanArea(const DeviceScanParams& params) override;
    bool SetScanTypeAndMemory(int scanType, int memoryType);
    // The perimeter's points in the station's frame, as angles (radians) and
    // a distance (metres).
    bool SendScanPerimeter(int region, int perimeter);
    bool SetDeviceScanParameters(const DeviceScanParams& params);
    // Starts the scan, follows its progress and gives the station's path of
    // the scan file.
    bool PerformDeviceScan(QString& scanFilePath);
    bool AbortDownload();
    bool SetupDownload(const int& device, const int& fileType, const QString& fileName,
                       const bool& largeBlocks, int& blockCount, QString& diagnostic);
    bool DownloadBlocks(const int& blockCount, const bool& showProgress, const bool& largeBlocks,
                        QFile* file, QString& diagnostic);
    bool DeleteDeviceFiles(const int& device, const int& fileType, const QString& namePattern,
                           int& count);
    // One transfer of the station's file into the folder under the same
    // name; a name that is not a plain file name fails with a diagnostic.
    bool TransferDeviceFile(int device, int fileType, const QString& fileName,
                            const QTemporaryDir& folder, QString& diagnostic);
    // Fetches, converts and hands the scan to the host; deletes it on the
    // station.
    bool DownloadScanToHost(int memoryType, QString stationPath);
    bool CaptureDeviceImage(const int& camera, const int& imageMode, const int& value2,
                            const int& value3, const QString& imageName);
    bool TakePhoto(const int& camera, QImage& image);

    // ---- The camera's video and focus ------------------------------------------

    bool FocusCamera();
    // Asks for the stream with the long setting, then with the short one.
    bool StartCameraStream(const int& camera);
    bool StopCameraStream();

    // ---- Perimeter scans ---------------------------------------------------

    // Scans every perimeter of the scan regions along computed lines,
    // reflectorless, one measured point at a time.
    bool MeasureScanRegions(const PerimeterScanParams& params) override;
    bool MeasureScanPoint();

    // ---- Reflectors, weather ----------------------------------------------

    void LoadPrismDefinitions();
    bool PollActiveReflector();
    bool SetTargetType(const int& type);
    bool ReadTargetType();
    bool ReadReflectorlessConstant(double& constant);
    void ReadInternalWeather();
    bool ReadAtmosphericCorrection(double& pressure, double& dry, double& wet);
    bool PositionToAngles(const double& horizontal, const double& vertical);
    bool ToggleLaser(bool on);
    bool ClearDistance();
    bool SetAnglesOnly(bool on) override;
    bool ReadSpiralWindow(double& horizontal, double& vertical);
    // The window of a search and a fine adjustment, in radians: the spiral
    // window, or 0.08 on both axes when it cannot be read.
    void SearchWindow(double& horizontal, double& vertical);
    bool SetSpiralWindow(double horizontal, double vertical);
    bool StartLock();

    // One keyboard-jog pass with the keys held now; true when the keys ask
    // for a turn.
    bool JogPass();

    // The TCP port that port 1212 of the start parameters connects to.
    void SetNetworkPort(quint16 port) { networkPort = port; }
    RuvavTotalStationWindowsMessenger* Messenger() const { return messenger.get(); }
    RuvavTotalStationStartParams& StartParams() { return *startParams; }
    JogKeys& Keys() { return *jogKeys; }

    // One request: the reply's return code and fields; `replied` when a line
    // arrived at all.
    struct Reply {
        bool replied = false;
        bool parsed = false;
        int returnCode = -1;
        QString fields;
        bool Ok() const { return parsed && returnCode == 0; }
    };
    // The time-out and the waits are the request's own, from the table of
    // requests; the search alone gives its time.
    Reply Request(const QString& request);
    // A reply that answered but not with the values asked for (missing, or
    // not finite numbers).
    void LogMissingValues(const QString& context, const Reply& reply);
    Reply Request(const QString& request, double seconds);
    // One request cycle: the line read, empty when none came in time.
    QString Transact(const QString& request, double seconds);

    // ---- Members, in their documented order ------------------------------

    ModelessDialogTracker statusDialogTracker;
    ModelessDialogTracker rotationDialogTracker;
    // The camera window works on the driver: it goes with it.
    ModelessDialogTracker cameraDialogTracker;
    std::unique_ptr<TkrData> currentObservation;
    double scanParam1 = 0.0254;
    double scanParam2 = 0.000762;
    double scanParam3 = 0.127;
    bool scanFlag = false;
    double scanParam5 = 0.5;
    std::unique_ptr<RuvavTotalStationWindowsMessenger> messenger;
    TotalStationSystemInfo tsSystemInfo;
    TSSerialManager link;
    ScanRegions scanRegions;
    std::unique_ptr<RuvavTotalStationStartParams> startParams;
    CriticalSectionWrapper dataLock;
    Vector lastStreamedPoint;
    QString activePrismName;
    std::atomic<int> measuringState{stateIdle};
    double storedHorizontal = 0.0; // degrees
    double storedVertical = 0.0;   // degrees
    double storedDistance = 0.0;   // metres
    int anglesOnly = 0;
    int measurementProgram = -1;
    bool atr = true;
    bool pauseDuringTwoFace = true;
    bool levelCompValid = true;
    double streamPeriodMs = 0.0;
    double minimumSpacing = 0.0;
    int reflectorKind = -1;
    int targetType = 0; // on the instrument: 0 reflector, 1 reflectorless
    bool locked = false;
    bool tracking = false;
    int serialNumber = 0;
    int reflectorlessClass = 0;
    int deviceClass = 0;
    int deviceTypeBits = 0;
    int batteryCapacity = 0;
    int jogSpeed = 3;
    int streamPointLimit = 0;
    int streamPointCount = 0;
    double edmWavelength = -999999.0;
    int pointAtWithLaser = 0;
    int laserAfterTrackingLoss = 1;
    int lockFlyMode = 0;
    int swing = 1;

private:
    void Initialise(int trackerType);
    void Store(CArchive& ar);
    void LoadFields(CArchive& ar);
    bool ConnectAndConfigure();
    // The device configuration read at connect: the answer that names the
    // request's id, or, from a station that names none, two answers in a row
    // that read the same, so that a line of an earlier session never becomes
    // the configuration. Sets how the station names its replies; false when
    // four requests go unanswered or four answers are not confirmed.
    bool ReadConfirmedConfiguration();
    // Around an operation that talks to the station at length: the distance
    // cleared and the poll timers stopped, then the timers and the lock back.
    void BeginDeviceOperation();
    void EndDeviceOperation();
    // One device scan, or one per perimeter of the scan regions; the result
    // of the last download.
    bool RunDeviceScans(const DeviceScanParams& params);

    // The line read within the time, or an empty one.
    QString ReadLine(qint64 limitMs);
    // The id of the next request: the ids run through a long cycle, so a
    // late answer never meets its own id again.
    int NextTransactionId();
    // The reply that names the request's id (0 on a station that echoes
    // none); a reply naming another id is late, logged and dropped. A line
    // without the reply shape ends the wait: it fails the request, and so
    // does a reply naming no request on a station that echoes
    // (`namedNoRequest`). Until the station's naming is known, only the
    // device configuration's answer is taken.
    QString ReadReply(const GeoCom::Rpc& row, int id, qint64 limitMs, bool& namedNoRequest);
    // Whether the line may be the device configuration's answer to the
    // request of `id`: return code 0, two integer fields, naming that id or
    // 0.
    bool IsDeviceConfigurationAnswer(const QString& line, int id);
    // On a station that answers in order, after a request that went
    // unanswered: asks the device configuration and drops every line before
    // its answer, which must read as at connect. False when it does not come.
    bool Resynchronise();
    // A reply dropped unread is logged once, quoted.
    void LogDroppedLine(const QString& line);
    // Drops every line queued, logging the replies among the first
    // kMostDroppedLines; before a write, also those arrived unread.
    void DropQueuedLines(bool beforeWrite);
    // A station that floods the line costs a request no more than this.
    static constexpr int kMostDroppedLines = 64;
    // A new connection: how its station names replies is learned anew.
    void NewConnection();

    // How the station names the request a reply answers, learned from the
    // device configuration's reply at connect.
    enum class ReplyNaming {
        Unknown,
        // It echoes the request's transaction id.
        EchoesIds,
        // It answers every request with id 0, so it is taken to answer in
        // the order it is asked.
        AnswersInOrder
    };
    ReplyNaming replyNaming = ReplyNaming::Unknown;
    // The last transaction id given; never reset, so that ids stay apart
    // across connections.
    int transactionId = 0;
    // A station that answers in order may still answer an earlier request:
    // the next request is sent only once the device configuration has
    // brought the link back in step.
    bool outOfStep = false;
    // The device configuration's reply line read at connect, trimmed.
    QString configurationAnswer;
    quint16 networkPort = TkrStartParams::kTcpPort;
    std::unique_ptr<JogKeys> jogKeys;
    // Whether the current key hold has read the angles yet.
    bool jogHoldStarted = false;
};
