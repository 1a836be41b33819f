#include "kestrane/drivers/tplink/ruvavtplowlevel.h"

#include "framework/waits.h"
#include "kestrane/drivers/tplink/tprecord.h"
#include "kestrane/drivers/tplink/tpwindowsmessenger.h"

namespace {

// How long the head is given to park before the link closes.
constexpr double kParkSeconds = 3.0;

} // namespace

RuvavTPLowLevel::RuvavTPLowLevel(TrackerLLCallBack* callback)
    : TrackerLowLevel(callback), messenger(std::make_unique<TPWindowsMessenger>(*this)) {}

RuvavTPLowLevel::~RuvavTPLowLevel() {
    CloseLink();
}

bool RuvavTPLowLevel::TerminateTracker() {
    CloseLink();
    return true;
}

void RuvavTPLowLevel::CloseLink() {
    if (tpStatus.started) {
        readyToMeasure = false;
        SendRecord(TPRecord("T_PARK"));
    }
    Delay(kParkSeconds, 0);
    messenger->stopReceiving = true;
    session.HangUp(session.GetSessionNumber());
    messenger->StopReceiving();
    session.Clear();
    measurementQueue.Clear();
}

BYTE RuvavTPLowLevel::SendRecord(const TPRecord& record) {
    return session.Send(session.GetSessionNumber(), record.Data(), WORD(record.Size()));
}

bool RuvavTPLowLevel::OnMeasurementPacket(const TPPacket&) {
    return false;
}
void RuvavTPLowLevel::OnCommandReply(const TPPacket&) {}
void RuvavTPLowLevel::OnPositioningReply(const TPPacket&) {}
void RuvavTPLowLevel::OnVelocityDriveReply(const TPPacket&) {}
void RuvavTPLowLevel::OnStatusReply(const TPPacket&) {}
void RuvavTPLowLevel::OnChangeFaceReply(const TPPacket&) {}
void RuvavTPLowLevel::OnPositionReply(const TPPacket&) {}
void RuvavTPLowLevel::OnHardwareConfigReply(const TPPacket&) {}
void RuvavTPLowLevel::OnNivelReply(const TPPacket&) {}
void RuvavTPLowLevel::OnLanCheckReply(const TPPacket&) {}
