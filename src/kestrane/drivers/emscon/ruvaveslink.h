#pragma once
// The link of an emScon driver to the tracker's emScon server: the TCP
// socket, the framing of what arrives, the hidden messenger window that
// turns socket notices and data-ready notices into calls on the
// user-interface thread, and the synchronous commands with their pending
// flags and waits. The driver above it decodes and handles the packets.
#include "framework/types.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/emscon/escodec.h"
#include "kestrane/drivers/emscon/eslevelstate.h"
#include "kestrane/drivers/emscon/eslinkprofile.h"
#include "kestrane/drivers/emscon/esmeasurementstate.h"
#include "kestrane/drivers/emscon/esprobestate.h"
#include "kestrane/drivers/emscon/esreceiver.h"
#include "kestrane/drivers/emscon/esserverstate.h"
#include "kestrane/drivers/emscon/essessionstate.h"
#include "kestrane/drivers/emscon/essocket.h"
#include "kestrane/drivers/emscon/esstatusrecord.h"
#include "kestrane/drivers/emscon/esstoredsettings.h"

#include <array>
#include <functional>
#include <map>
#include <memory>

class MessengerWindow;

// The driver's data lives in one record per role (stored settings, what the
// server reported, the session, level, probes, measurement), each in its
// own header.
class RuvavESLink : public TrackerLowLevel,
                    public EsStoredSettings,
                    public EsServerState,
                    public EsSessionState,
                    public EsLevelState,
                    public EsProbeState,
                    public EsMeasurementState {
public:
    RuvavESLink(TrackerLLCallBack* callback, const EsLinkProfile& profile,
                EsStatusRecord statusRecord);
    ~RuvavESLink() override;

    // ---- The link -----------------------------------------------------------

    // One send of the whole packet; false without a socket or when the send
    // failed (the socket keeps the error).
    virtual bool TransmitPacket(const char* bytes, int length);
    // The data-ready message: hands the measured points to the tracker
    // service unless a delivery runs or a stop is requested; the last one
    // posted after a counted scan's end reports that end.
    void OnDataMessage();
    void PostDataReady();
    // Creates the hidden window on first use; whether it exists.
    bool CreateMessengerWindow();

    MessengerWindow* GetMessenger() const { return m_messenger.get(); }
    ESSocket* GetSocket() const { return m_socket.get(); }
    // Connected, and the stream in step: answers can still arrive.
    bool LinkUp() const { return m_socket && m_socket->HasHandle() && m_receiver.InStep(); }
    const EsLinkProfile& Profile() const { return m_profile; }
    // The server's port; 700 unless changed.
    void SetLinkPort(quint16 port) { m_port = port; }
    // Decodes the packet and hands it to the handler of its type; a packet
    // that does not fit its layout is logged and dropped unhandled.
    virtual bool DispatchEsPacket(const char* packet, int length) = 0;

    // ---- Synchronous commands -------------------------------------------------
    // Each sends its command and waits as the command catalogue says; true
    // when the answer came in time and, for a tri-state, reported success.

    bool EsGetSystemStatus();
    bool EsGetTrackerStatus();
    bool EsSetLaserTemperatureRange(int range);
    bool EsSetUnits();
    bool EsInitialize();
    bool EsReleaseMotors();
    bool EsOpenCameraView(double timeout);
    bool EsPark();
    bool EsSetEnvironment(double temperature, double pressure, double humidity);
    // The answer's flag stays the sender's: the weather flag is cleared
    // again after the wait.
    bool EsGetEnvironment();
    bool EsSetRefractiveIndices(double interferometer, double adm);
    bool EsSetMeasurementMode(int mode);
    // The mode, 0 when the wait failed.
    int EsGetMeasurementMode();
    bool EsSetCoordinateSystem();
    bool EsSetStationaryParameters(double seconds);
    bool EsSetContinuousTimeParameters(double rate, int count);
    bool EsSetContinuousDistanceParameters(double distance, int first, int second);
    bool EsSetReflector(int reflectorId);
    bool EsGetReflectors();
    bool EsSetSearchParameters(double radius, double seconds);
    bool EsSetAdmParameters(double stabilityTolerance, int retryTimeFrameMs, int retries);
    bool EsGetAdmParameters();
    bool EsSetSystemSettings(const EsCodec::SystemSettings& settings);
    bool EsGetSystemSettings();
    // Waits until the server is ready, sets the counts and starts; with
    // `wait` the start's answer is waited for. Its own pending flag is up
    // until the start is answered.
    bool EsStartMeasurement(int expectedResults, bool wait);
    // The longest a start of a measurement may go unanswered.
    static constexpr double kStartAnswerSeconds = 3.0;
    bool EsStopMeasurement();
    bool EsChangeFace();
    bool EsGoToPosition(double horizontal, double vertical, double distance, bool withAdm,
                        double timeout);
    // Step in degrees; the horizontal step goes out negated, in radians.
    bool EsJogByAngles(double horizontalDegrees, double verticalDegrees);
    bool EsPointAt(double horizontal, double vertical, double distance);
    bool EsMoveNivelToPosition(int quadrant);
    bool EsFindReflector(double distance);
    bool EsGetDirection();
    bool EsSetStatisticsMode();
    bool EsSetCameraParameters(int first, int second, int third);
    bool EsGetCameraParameters();
    bool EsGetFirstModuleVersion();
    bool EsGetSystemInformation();
    bool EsGetSecondModuleVersion();
    bool EsSetTriggerSource(int source);
    bool EsGetTriggerSource();
    bool EsGetFace();
    bool EsGetProbes(double timeout);
    bool EsGetTipAdapters();
    bool EsGetActiveTipAdapter();
    bool EsSetExternalTriggerParameters(int clockTransition, int mode, int startSignal,
                                        int minimalDelayMs);
    bool EsGetExternalTriggerParameters();
    bool EsGetActiveProbe();
    bool EsSetSystemParameter(int parameter, int value);
    // Waits on the parameter's own flag; the value goes where the answer
    // keeps it.
    bool EsGetSystemParameter(int parameter);
    // The stored level-compensation state, false when the wait failed.
    bool EsGetLevelCompensation();
    // The stored power-lock mode, -1 when the wait failed.
    int EsGetPowerLockMode();
    bool EsSetLevelCompensation(bool on, double timeout);
    bool EsGetMeasurementStatus();
    bool EsGetReflectorPosition(double timeout);
    bool EsGetPartTemperature();
    bool EsGetTrackerInformation();
    bool EsGoAndMeasure(double horizontal, double vertical, double distance, double timeout);
    bool EsSetProbe(int probeId);
    bool EsGetAtrInformation();
    bool EsGetVersionText();

    // Fire-and-forget: the packet goes out and no pending state is touched.
    bool SendCommand(qint32 commandId);
    bool SendCommand(const EsCodec::CommandPacket& packet);

    // ---- Waits on the server's state -------------------------------------------

    bool WaitSecondsUnlessAborted(double seconds);
    bool WaitWhileEsNotReady(double seconds);
    bool WaitWhileEsServerWorking(double seconds);
    bool WaitWhileEsServerBusy(double seconds);

    // ---- Pending state ------------------------------------------------------------

    // The flag or tri-state each command's wait watches; commands that share
    // one name the same.
    bool& PendingFlag(qint32 commandId);
    // Where a failure answer to the command is marked; null outside the
    // catalogue's ids.
    bool* FailedSlot(qint32 commandId);
    int& WaitState(qint32 commandId);
    bool& ParameterPending(qint32 parameter);

protected:
    friend class ESSocket;

    // What a received answer or status event ends; the handlers come after.
    void EndWaitOnAnswer(const EsCodec::CommandAnswer& answer);
    void EndWaitOnFailure(const EsCodec::CommandAnswer& answer);
    void EndWaitOnEvent(qint32 event);

    void ReceiveOnePacket(int error);
    // A refused header: the link is failed before the stop, so nothing the
    // stop's waits let in is read from the stream out of step; then it closes.
    void OnInvalidPacket(qint32 packetSize);
    // Closes the failed link after its stop; the closed link brings no result
    // for the stop request to drop, and a new start must not find it.
    void CloseFailedLink();
    void OnOverrun(const EsReceiver::Step& step);
    void OnDispatchException();
    void RecoverAfterOverrun();
    // The server ended the connection: the socket closes and, unless the
    // driver was closing, the operator is told.
    void OnLinkLost();
    // Closes the socket of a failed link; the object stays until the next start.
    void CloseSocket();
    void ReleaseSocket();
    void PostSocketNotice();
    // AT9xx and AT403 closing: the park command's answer, read straight off
    // the socket with nothing else handled; false without it in 3 s.
    bool ParkBeforeDestruction();
    // Waits until `answered` holds, the abort flag is set, the time is up or
    // the link is gone (no answer can come then); true when answered.
    bool WaitForAnswer(double timeout, const std::function<bool()>& answered, const bool* abort);

    bool WaitOnFlag(const EsCodec::CommandPacket& packet, bool& flag, double timeout,
                    bool abortable, bool failOnSendFailure = false);
    bool WaitOnState(const EsCodec::CommandPacket& packet, int& state, double timeout,
                     bool abortable, bool failOnSendFailure = false);
    bool ServerAtLeast(int major, int minor) const;

    const EsLinkProfile& m_profile;
    std::unique_ptr<MessengerWindow> m_messenger;
    bool m_messengerCreated = false;
    std::unique_ptr<TkrStatus> m_status;
    EsStatusFlags m_flags;
    bool* m_ready;
    std::unique_ptr<ESSocket> m_socket;
    quint16 m_port = 700;
    EsReceiver m_receiver;
    bool m_deliveringData = false;
    // Data-ready messages posted and not yet handled.
    int m_dataMessagesPosted = 0;

    static constexpr int kCommandSlots = 145;
    std::array<bool, kCommandSlots> m_pending{};
    // Commands whose last answer was a failure: a flag wait that such an
    // answer ended reports failure, not success.
    std::array<bool, kCommandSlots> m_failed{};
    std::array<int, kCommandSlots> m_state;
    std::map<qint32, bool> m_parameterPending;
};
