#pragma once
// VXInstBase: the instrument object's base. It holds the host link (its
// QuickSock), decodes each host packet and calls the matching virtual
// handler, keeps what the host told it at sign-on and after (collection,
// index, interaction mode, transforms, factors), ends requests with
// completions, watches the heartbeat and reads and writes the settings
// archive. docs/host-link.md describes the link.
#include "framework/object.h"
#include "framework/types.h"
#include "ulvo/hostlink/cmdlinesocket.h"
#include "ulvo/hostlink/quicksock.h"
#include "ulvo/hostlink/udpdatablaster.h"
#include "ulvo/transform.h"

#include <QHash>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class QWidget;
struct TracedRecord;

class VXInstBase : public CObject {
    DECLARE_DYNAMIC(VXInstBase)
public:
    // The heartbeat: sent every period, lost after the silence limit.
    static constexpr quint32 kHeartbeatPeriodMs = 1000;
    static constexpr quint32 kHeartbeatLossMs = 5000;
    static constexpr int kHeartbeatCheckMs = 250;
    static constexpr double kConnectTimeoutSeconds = 10.0;

    // Handlers of host packets. The base logs the packet and, when it is a
    // numbered request, refuses it with completion 3.
#define VEXLAR_HOST_HANDLER(name) virtual void name(CObject* packet);

    VXInstBase(int major = 1, int minor = 1);
    ~VXInstBase() override;
    VXInstBase(const VXInstBase&) = delete;
    VXInstBase& operator=(const VXInstBase&) = delete;

    // --- Virtual operations, in slot order ---

    // The base part of the settings archive (docs/host-link.md).
    void Serialize(CArchive& ar) override;
    // The instrument-to-working transform changed; the base has nothing of
    // its own that depends on it.
    virtual void OnInstToWorkingTransform();
    VEXLAR_HOST_HANDLER(OnMPCommandString)
    VEXLAR_HOST_HANDLER(OnMPConfigureAndMeasure)
    VEXLAR_HOST_HANDLER(OnMultiMeasVectorInput)
    VEXLAR_HOST_HANDLER(OnPointAt)
    VEXLAR_HOST_HANDLER(OnUpdateRequest)
    VEXLAR_HOST_HANDLER(OnSetCollectionGroupTarget)
    VEXLAR_HOST_HANDLER(OnSaveLoadProfiles)
    VEXLAR_HOST_HANDLER(OnInstrumentAction)
    VEXLAR_HOST_HANDLER(OnVXIPWindowPos)
    VEXLAR_HOST_HANDLER(OnVXIPWindowState)
    VEXLAR_HOST_HANDLER(On6DStreamUpdates)
    VEXLAR_HOST_HANDLER(OnRequestedObject)
    VEXLAR_HOST_HANDLER(OnRequestedMultipleObjects)
    VEXLAR_HOST_HANDLER(OnMPScanWithinPerimeter)
    VEXLAR_HOST_HANDLER(OnVXIPRequestPoints)
    VEXLAR_HOST_HANDLER(OnVXIPRequestPerimeters)
    VEXLAR_HOST_HANDLER(OnVXIPCreateDynamicReference)
    VEXLAR_HOST_HANDLER(OnMeasureBatchOfPoints)
    VEXLAR_HOST_HANDLER(OnVXIPCloudViewControl)
    VEXLAR_HOST_HANDLER(OnVXPPMachineCommand)
    VEXLAR_HOST_HANDLER(OnVXIPAlignmentProjector)
    VEXLAR_HOST_HANDLER(OnDynamicBeamRecovery)
    VEXLAR_HOST_HANDLER(OnTriggerProbeMeasurement)
    VEXLAR_HOST_HANDLER(OnADMSearchLock)
    VEXLAR_HOST_HANDLER(OnADMPointCheck)
    VEXLAR_HOST_HANDLER(OnGetAirTemperature)
    VEXLAR_HOST_HANDLER(OnReadPartTemperature)
    VEXLAR_HOST_HANDLER(OnSetWeather)
    VEXLAR_HOST_HANDLER(OnGetBeamStatus)
    VEXLAR_HOST_HANDLER(OnVXIPPointGroup)
    VEXLAR_HOST_HANDLER(OnMeasBatchOfVectors)
    VEXLAR_HOST_HANDLER(OnVXIPMeasureSpecifiedGeometry)
    VEXLAR_HOST_HANDLER(OnVXIPConstructMirrorFromPlane)
    VEXLAR_HOST_HANDLER(OnVXIPImage)
    VEXLAR_HOST_HANDLER(OnVXIPProjector)
    VEXLAR_HOST_HANDLER(OnVXIPProjectorCAL)
    VEXLAR_HOST_HANDLER(OnSetUnits)
    VEXLAR_HOST_HANDLER(OnVXIPContextSensitiveMeasurement)
    VEXLAR_HOST_HANDLER(OnVXIPOffsetAzimuthMeasurements)
    VEXLAR_HOST_HANDLER(OnVXIPAutoMeasProximity)
    // Keeps the transforms and factors; calls OnInstToWorkingTransform when
    // the working transform changed.
    virtual void OnVXIPInstBaseAndWorking(CObject* packet);
    VEXLAR_HOST_HANDLER(OnSignOnAcknowledged)
    VEXLAR_HOST_HANDLER(OnVXIPContainerList)
    VEXLAR_HOST_HANDLER(OnVXIPCollectionList)
    VEXLAR_HOST_HANDLER(OnVXIPSetMeasMode)
    VEXLAR_HOST_HANDLER(OnVXIPCloudSendingParameters)
    VEXLAR_HOST_HANDLER(OnMPResult)
    VEXLAR_HOST_HANDLER(OnVXIPOpCheck)
    // The host's heartbeat stopped. The base calls it once per loss, after
    // logging the loss, and does nothing more in it.
    virtual void OnHeartbeatStopped();
    VEXLAR_HOST_HANDLER(OnSetMeasProfile)
    VEXLAR_HOST_HANDLER(OnMPSetOffsetFrame)
    VEXLAR_HOST_HANDLER(OnVXIPLRHardwareConnect)
    VEXLAR_HOST_HANDLER(OnVXIPLRHardwareDisconnect)
    VEXLAR_HOST_HANDLER(OnVXIPLRVerifyHardwareConnectionRequest)
    VEXLAR_HOST_HANDLER(OnVXIPLRSetRedLaserIntensity)
    VEXLAR_HOST_HANDLER(OnVXIPLRSelfTest)
    VEXLAR_HOST_HANDLER(OnVXIPLRSelfTestLinearization)
    VEXLAR_HOST_HANDLER(OnVXIPLRSelfTestFlipTest)
    VEXLAR_HOST_HANDLER(OnVXIPLRSelfTestLOSep)
    VEXLAR_HOST_HANDLER(OnVXIPLRGetMostRecentSNRInfo)
    VEXLAR_HOST_HANDLER(OnVXIPLRActivateMcmCalibration)
    VEXLAR_HOST_HANDLER(OnVXIPLRGetActiveMcmCalibration)
    VEXLAR_HOST_HANDLER(OnVXIPCloudInfo)
    VEXLAR_HOST_HANDLER(OnVXIPMakeVectorGroupSubset)
    VEXLAR_HOST_HANDLER(OnGetMeasProfileList)
    VEXLAR_HOST_HANDLER(OnWRTLChannel)
    VEXLAR_HOST_HANDLER(OnMPMultiMeasure)
    VEXLAR_HOST_HANDLER(OnGetEstimatedScanTime)
    // The instrument's two capability flags, sent with the sign-on.
    virtual void GetCapabilityFlags(int& flag1, int& flag2);
    // The names the host rereads after OnCGTargetNameChanged.
    virtual void GetCollectionGroupTargetNames(QString& collection, QString& group,
                                               QString& target);
    VEXLAR_HOST_HANDLER(OnToolbarModeChanged)
    VEXLAR_HOST_HANDLER(OnOVCScan)
    VEXLAR_HOST_HANDLER(OnToolbarAction)
    VEXLAR_HOST_HANDLER(OnVXIRCVisibility)
    VEXLAR_HOST_HANDLER(OnAttributesRequest)
    VEXLAR_HOST_HANDLER(OnVXIRCPacket)
    // Initialises the base and, unless told to skip it, reads the settings.
    virtual bool DoInitInstanceStuff(bool skipSettings);
    // Starts serving the connection: packets go to the handlers, the sign-on
    // goes out and the heartbeat starts. False when not connected.
    virtual bool ActivateInstQuickSock();
    // Reads the settings archive into this object; true when read or when
    // there is no file. quiet leaves out the line that tells a good read. A
    // file that cannot be read is moved to a free name and the operator
    // told; false then.
    virtual bool LoadSettings(bool quiet);
    // Writes the settings archive (temporary file, then renamed). Where
    // another instance wrote the file since this one read or wrote it, this
    // instance takes up what that one saved and writes over it only the
    // settings this one changed; a setting both changed takes this one's
    // value, and the log names it.
    virtual bool SaveSettings();
    // As SaveSettings, without telling the operator.
    virtual bool SaveSettingsNoTTS();
    // Why the last save failed, in the system's words where the system
    // failed ("No space left on device"); empty after a save that wrote.
    QString SaveFailure() const {
        return m_saveFailure;
    }
    // Start-up has filled what the file left empty: the settings as they
    // stand now are what this instance began from, and what its operator
    // changes differs from them.
    void KeepSettingsAsStarted();
    // The host answered the jump request; the base keeps the instrument's
    // new name and index.
    virtual void OnVXIPJumpVXInstrument(CObject* packet);
    // The host asks the program to close; the base logs and refuses.
    VEXLAR_HOST_HANDLER(OnCloseRequest)
#undef VEXLAR_HOST_HANDLER

    // Socket errors and the loss of the link; the base logs them.
    virtual void netError(const QString& text);
    virtual void criticalNetError(const QString& text);

    // --- The connection ---

    bool ConnectToVX();
    // Closes the link; inside a handler, once the handlers have returned and
    // their replies are written.
    void DisconnectFromVX();
    // The host asked for the link to close: its end is then no loss.
    void NoteCloseRequested() {
        m_closeRequested = true;
    }
    int IsConnectedToVX() const;
    QuickSock* GetQuickSock() const {
        return m_quickSock.get();
    }

    // --- Completions and notices ---

    // Each ends the innermost request whose handler runs and has not ended.
    // While the host's heartbeat is lost on a link still up, a numbered
    // completion is kept and goes out, in order, when the heartbeat returns;
    // a link lost meanwhile drops it. Once QuickSock::kMaxKeptPackets are
    // kept, a completion goes out at once, and a request that comes ends 3 at
    // once without its handler.
    void ProcessCompleted(int code);
    void OnMeasurementDone(int code);
    // The number of that request; 0 when none.
    std::uint32_t OpenRequestNumber() const;
    // Ends the request with the number, whether or not its handler still
    // runs; 0 sends the completion unsolicited.
    void OnMeasurementDoneFor(std::uint32_t number, int code);
    // Ends the running measurement request with the number at its
    // process's end, while a window's loop above the handler keeps it from
    // returning: the completion goes out now, and the one the handler gives
    // once it returns is dropped. False when no such request runs.
    bool EndMeasurementAtProcessEnd(std::uint32_t number, int code);
    // Whether the running handler's request already ended that way.
    bool RequestEndedWithItsProcess() const;
    // Ends what the handlers waiting on their fibers wait for (their
    // dialogs, as cancelled) and lets them run to their ends; called before
    // what they use goes. Returns how many could not be ended.
    int EndRunningHandlers();
    // How many requests' handlers run now, those waiting on their fibers
    // included.
    int RunningHandlers() const {
        return int(m_running.size());
    }
    void OnMeasurementInitiated(const QString& collection, const QString& group,
                                const QString& target, const QString& profile);
    void SendAutoMeasFailedMsg();
    // Sends a report on the request that runs. While the host's heartbeat is
    // lost it is kept, as that request's completion is, and goes out ahead
    // of it when the heartbeat returns. False when neither sent nor kept.
    bool SendRequestReport(CObject& report);
    void SetInterfaceBusy(bool busy);
    void SignalInterfaceReady();
    void SignalInterfaceFailed();
    void SetVXToolbarVisible(bool visible);
    // The program's window tells the host about the hardware it started.
    void OnHardwareConnected(const QString& serialNumber, const QStringList& lines);
    // The operator asked for the host's instrument toolbar: the host is asked
    // to show it, and its toolbar mode follows.
    void OnToolbarActivationButtonPressed();
    // The program's window has finished its start-up.
    void OnInstrumentInterfaceInitDialogEnding();
    void OnCGTargetNameChanged();
    bool SendVXIRCPacket(CObject& packet);
    // Set while a host measurement request awaits its completion.
    bool IsRequestPending() const {
        return m_requestPending;
    }

    // Marks the host link busy for its lifetime.
    class InterfaceBusyHelper {
    public:
        explicit InterfaceBusyHelper(VXInstBase* instrument);
        ~InterfaceBusyHelper();
        InterfaceBusyHelper(const InterfaceBusyHelper&) = delete;
        InterfaceBusyHelper& operator=(const InterfaceBusyHelper&) = delete;

    private:
        VXInstBase* m_instrument;
    };

    // --- The command line and the UDP data stream ---

    CmdLineSocket& GetCmdLineSocket() {
        return m_cmdLine;
    }
    UDPDataBlaster& GetUDPDataBlaster() {
        return m_udpBlaster;
    }
    // The stream's window (on or off, its destinations); true after OK.
    bool BlastUDPProperties(QWidget* parent = nullptr);
    // Streams a point or a frame to the UDP listeners (time -1: none); false
    // when the stream is off or nothing went out.
    bool Blast3dUDPData(const Vector& point, double lengthScale, double time);
    bool Blast6dUDPData(const Transform& frame, double lengthScale, double angleScale, double time);

    // --- Calls the host answers ---

    bool RemoveLastMeasurementInVX(bool confirm);
    int LockContainer(const QString& collection, const QString& group, int* changed);
    int UnLockContainer();
    // Only asks; the caller waits for the VXIPJumpVXInstrument answer.
    bool RequestVXConnectionJump(const QString& instrumentName, int index);

    // --- What the host told ---

    QString GetInstrumentCollection() const {
        return m_collection;
    }
    int GetInstrumentArrayIndex() const {
        return m_arrayIndex;
    }
    QString GetInstrumentFullName() const {
        return m_fullName;
    }
    void GetVXInteractionMode(int& mode1, int& mode2, int& mode3) const;
    double GetInstrumentScaleFactor() const {
        return m_scaleFactor;
    }
    double GetInstrumentUnitFactor() const {
        return m_unitFactor;
    }
    const Transform& GetInstToWorkingTransform() const {
        return m_instToWorking;
    }
    const Transform& GetBaseTransform() const {
        return m_base;
    }
    int GetSignOnNumber() const {
        return m_signOnNumber;
    }
    QString GetSignOnText1() const {
        return m_signOnText1;
    }
    QString GetSignOnText2() const {
        return m_signOnText2;
    }
    bool IsHeartbeatLost() const {
        return m_heartbeatLost;
    }

    // --- The link's settings and folders ---

    QString m_hostAddress;
    int m_port = 0;
    QString m_instrumentName;
    int m_instrumentIndex = 0;
    QString m_programFolder;
    QString m_dataFilesFolder;
    QString m_persistenceFolder;
    QString m_settingsFileName;
    QString m_version;

    // The settings archive's path: the persistence folder and the file name.
    QString SettingsFilePath() const;
    // How often the heartbeat is looked at (tests make it 0 to look at every
    // pass of the event loop).
    void SetHeartbeatCheckInterval(int ms) {
        m_heartbeatTimer.setInterval(ms);
    }

    static constexpr BYTE kSettingsVersion = 1;

protected:
    // Refusal of a packet whose handler is not overridden.
    void NotHandled(const char* handler, CObject* packet);

private:
    using Handler = void (VXInstBase::*)(CObject*);
    struct RunningRequest {
        std::uint32_t number;
        bool completed;
        // Ended by its process while a window held the handler
        // (EndMeasurementAtProcessEnd); the handler's own completion is dropped.
        bool endedByProcess = false;
    };

    void Dispatch(std::unique_ptr<CObject> packet);
    void EndRunning(const RunningRequest* running);
    // The request of the handler running now, on its own fiber; null outside
    // every handler.
    RunningRequest* HandlersOwnRequest() const;
    void Complete(CObject& completion, int code, const char* what);
    void Send(CObject& completion, std::uint32_t number, int code, const char* what);
    bool SendNotice(CObject& packet);
    void CheckHeartbeat();
    // While the heartbeat is lost and nothing more can be kept: ends a
    // numbered request with 3 at once, and says so in the log once per loss.
    // The host's close and its stops are never ended so.
    bool EndedBeyondKeeping(const CObject& packet);
    // Logs, once, how many reports were dropped because nothing more could
    // be kept, and starts the count again.
    void ReportDroppedReports();
    void SendThroughHold(CObject& completion);
    void OnLinkLost(const QString& reason);
    static void KeepUnreadableSettings(const QString& path);
    static void HoldAfterCheckForTest(const QString& path);
    // The settings file's bytes as a digest; empty when there is no file.
    static QByteArray SettingsFingerprint(const QString& path);
    // Keeps the settings as they stand now as what this instance read.
    void NoteSettingsRead();
    // Takes up what another instance saved in the file since this one read
    // it, and keeps this instance's own changes over it; false when the
    // file's settings cannot be merged, and this instance's stand.
    bool TakeUpOtherInstancesSettings(const QString& path, const TracedRecord& mine);
    // Reads settings this program wrote into this object; false, logged,
    // when they cannot be read, and this object is as it was.
    bool LoadSettingsFrom(const QByteArray& bytes);
    static const QHash<QString, Handler>& DispatchTable();

    std::unique_ptr<QuickSock> m_quickSock;
    CmdLineSocket m_cmdLine;
    UDPDataBlaster m_udpBlaster;
    // Every handler running or waiting on its fiber, oldest first.
    std::list<RunningRequest> m_running;
    bool m_requestPending = false;
    bool m_closeAfterHandlers = false;
    // The link is to close, at the host's request or this side's.
    bool m_closeRequested = false;

    // The settings file as this instance last read or wrote it.
    QByteArray m_settingsSeen;
    bool m_settingsSeenKnown = false;
    // The settings as this instance read them (or last wrote them), as this
    // program writes them: what its operator changed since differs from it.
    std::unique_ptr<TracedRecord> m_settingsRead;
    QString m_saveFailure;

    // The first sign-on acknowledgement's identity, kept for the run.
    bool m_signOnKept = false;
    QString m_collection;
    int m_arrayIndex = 0;
    QString m_fullName;
    int m_signOnNumber = 0;
    QString m_signOnText1;
    QString m_signOnText2;
    int m_interactionMode[3] = {0, 0, 0};
    Transform m_base;
    Transform m_instToWorking;
    double m_unitFactor = 1.0;
    double m_scaleFactor = 1.0;

    QTimer m_heartbeatTimer;
    quint32 m_lastHeartbeatSent = 0;
    quint32 m_lastHeartbeatReceived = 0;
    std::uint32_t m_heartbeatSequence = 0;
    bool m_heartbeatLost = false;
    // The log has said that no more completions are kept in this loss.
    bool m_keepingFullLogged = false;
    int m_droppedReports = 0;
};
