#pragma once
// The driver of the LT and LTD trackers, whose controller is reached over a
// NetBIOS session: the session, the measurement queue, the hidden window
// with its receive thread, the controller's error texts and the reply
// handlers the window calls. Commands go out as TPRecord on the session,
// from the user-interface thread only.
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/tplink/measpacket.h"
#include "kestrane/drivers/tplink/netbiossession.h"
#include "kestrane/drivers/tplink/tppacket.h"

#include <memory>

class TPRecord;
class TPWindowsMessenger;

class RuvavTPLowLevel : public TrackerLowLevel {
public:
    explicit RuvavTPLowLevel(TrackerLLCallBack* callback);
    // Parks and closes the link as TerminateTracker does.
    ~RuvavTPLowLevel() override;

    // Parks the head when started, waits 3 s of the clock, stops the receive
    // thread, hangs up and frees the queued packets.
    bool TerminateTracker() override;
    TkrStatus& GetTkrStatus() override { return tpStatus; }
    TkrSystemInfo& GetTkrSystemInfo() override { return tpSystemInfo; }

    // The text of a controller error code; empty for a code without one.
    QString GetControllerErrorText(int code) const;
    // Sends the whole record on the session; the return code.
    BYTE SendRecord(const TPRecord& record);
    TPWindowsMessenger& Messenger() { return *messenger; }

    // ---- Reply handlers, called by the window ------------------------------
    // True while the queue is to be drained further; false discards it. No
    // measurement runs before the measuring operations exist, so every
    // queued packet is discarded.
    virtual bool OnMeasurementPacket(const TPPacket& packet);
    // Empty until the operations that await their replies exist.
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

    // ---- Members -----------------------------------------------------------

    TPMeasQueue measurementQueue;
    NetBiosSession session;
    bool draining = false;
    bool setDistancePending = false;
    RuvavTPStatus tpStatus;
    RuvavTPSystemInfo tpSystemInfo;
    // Cleared before each move, set when the beam holds a valid distance.
    bool readyToMeasure = false;
    std::unique_ptr<TPWindowsMessenger> messenger;

private:
    void CloseLink();
};
