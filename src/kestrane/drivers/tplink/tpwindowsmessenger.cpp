/*
 * Carries controller packets from a blocking receive thread to the window and calls the driver
 * there. Receive sorts each packet: an error is posted as its code, a measurement goes into the
 * driver's queue with a message to wake the window, and other replies travel in an event that owns
 * them. WindowProc handles all of these, and the driver's draining flag keeps one drain from
 * starting inside another. Create starts the thread; StopReceiving or the destructor ends it, with
 * stopReceiving telling the thread that the end was intended.
 */
#include "kestrane/drivers/tplink/tpwindowsmessenger.h"

#include "kestrane/drivers/tplink/measpacket.h"
#include "kestrane/drivers/tplink/ruvavtplowlevel.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

const QEvent::Type kReplyEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class ReplyEvent : public QEvent {
public:
    explicit ReplyEvent(std::unique_ptr<TPPacket> packet)
        : QEvent(kReplyEventType), m_packet(std::move(packet)) {}
    const TPPacket* Packet() const { return m_packet.get(); }

private:
    std::unique_ptr<TPPacket> m_packet;
};

} // namespace

TPWindowsMessenger::TPWindowsMessenger(RuvavTPLowLevel& driver)
    : MessengerWindow(QStringLiteral("TPWinMessengerWnd")), m_driver(driver) {}

TPWindowsMessenger::~TPWindowsMessenger() {
    // Set before the hang-up, so that the receive it breaks off is not reported as a lost session.
    stopReceiving = true;
    if (m_thread.joinable()) {
        m_threadSession.HangUp(m_threadSession.GetSessionNumber());
        m_thread.join();
    }
    // Done after the join, when the thread can post nothing more; deleting the waiting events
    // frees their packets.
    QCoreApplication::removePostedEvents(this, kReplyEventType);
}

bool TPWindowsMessenger::Create() {
    if (!IsWindow())
        return false;
    // One thread at a time: a running one keeps receiving, one whose session
    // ended is joined and replaced.
    if (m_thread.joinable()) {
        if (m_receiving)
            return created = true;
        // The old thread's loop has ended, but a std::thread that is still joinable must not be
        // assigned over: that would terminate the program.
        m_thread.join();
    }
    stopReceiving = false;
    // Set here and not in the thread, so a second Create right after this one already sees it
    // running.
    m_receiving = true;
    m_threadSession = m_driver.session;
    // The session copy and the new number are made in the capture, on the caller's side, so the
    // thread reads neither the driver's session nor m_threads.
    m_thread = std::thread(
        [this, session = m_driver.session, thread = ++m_threads] { Receive(session, thread); });
    created = true;
    return true;
}

void TPWindowsMessenger::StopReceiving() {
    stopReceiving = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool TPWindowsMessenger::PostReply(std::unique_ptr<TPPacket> packet) {
    // Without a window the packet is freed on return, as this function already owns it.
    if (!IsWindow())
        return false;
    QCoreApplication::postEvent(this, new ReplyEvent(std::move(packet)));
    return true;
}

void TPWindowsMessenger::Receive(NetBiosSession session, int thread) {
    const BYTE number = session.GetSessionNumber();
    while (!stopReceiving) {
        // Received straight into the zero-filled block that is handed over,
        // so each packet is copied once, by the receive itself.
        auto packet = std::make_unique<TPPacket>();
        if (session.Receive(number, packet->bytes.data(), kTPPacketSize) != NetBios::rcSuccess)
            break;
        packet->received = session.GetReceivedLength();
        // Tested before the class, so a packet with "ERROR" in its text is never queued as a
        // measurement, whatever its name.
        if (TPReply::IsError(*packet)) {
            PostMessage(kErrorMessage, 0, LPARAM(TPReply::ErrorCode(*packet)));
            continue;
        }
        if (TPReply::Classify(TPReply::Name(*packet)) == TPReply::classMeasurement) {
            const int index =
                m_driver.measurementQueue.Append(std::make_unique<MeasPacket>(std::move(packet)));
            PostMessage(kMeasurementMessage, 0, LPARAM(index));
        } else {
            PostReply(std::move(packet));
        }
    }
    session.Clear();
    // Cleared before the message is posted, so a Create made in answer to it finds the thread
    // ended and replaces it.
    m_receiving = false;
    // A session that ended without the driver's stop was lost.
    if (!stopReceiving)
        PostMessage(kSessionEndedMessage, 0, LPARAM(thread));
}

bool TPWindowsMessenger::event(QEvent* e) {
    if (e->type() != kReplyEventType)
        return MessengerWindow::event(e);
    // The packet belongs to the event, which Qt deletes after this returns: a handler must copy
    // what it wants to keep.
    if (IsWindow())
        WindowProc(kReplyMessage, 0, LPARAM(static_cast<ReplyEvent*>(e)->Packet()));
    return true;
}

LRESULT TPWindowsMessenger::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kMeasurementMessage:
        // A drain further up the stack takes the new packet too.
        if (m_driver.draining)
            return MessengerWindow::WindowProc(msg, wParam, lParam);
        DrainMeasurementQueue();
        break;
    case kErrorMessage:
        OnControllerError(qint32(lParam));
        break;
    case kSessionEndedMessage:
        if (int(lParam) == m_threads && created)
            m_driver.OnSessionLost();
        break;
    case kReplyMessage:
        if (lParam)
            OnReply(*reinterpret_cast<const TPPacket*>(lParam));
        break;
    default:
        break;
    }
    // A measurement message that arrives during a drain returns above and leaves this flag as it
    // is; other messages clear it.
    m_driver.setDistancePending = false;
    return MessengerWindow::WindowProc(msg, wParam, lParam);
}

void TPWindowsMessenger::DrainMeasurementQueue() {
    m_driver.draining = true;
    while (!m_driver.stopFlag) {
        MeasPacket* first = m_driver.measurementQueue.First();
        if (!first)
            break;
        // The packet stays in the queue while the driver handles it, so the pointer must remain
        // valid until RemoveFirst. A false result drops everything queued, while stopFlag ends the
        // loop and leaves the rest in place.
        if (!m_driver.OnMeasurementPacket(first->Packet())) {
            m_driver.measurementQueue.Clear();
            break;
        }
        m_driver.measurementQueue.RemoveFirst();
    }
    m_driver.draining = false;
}

void TPWindowsMessenger::OnControllerError(qint32 code) {
    m_driver.OnControllerError(code);
    // These codes all end the valid distance, but only 702 leaves the beam marked as on the
    // reflector: 703 clears both flags. The beam state is updated last, from the new values.
    if (code >= 701 && code <= 704) {
        m_driver.tpStatus.validDistance = false;
        m_driver.tpStatus.onRetro = code == 702;
        m_driver.UpdateBeamState();
    }
    if (code == 31 || code == 133)
        m_driver.tpSystemInfo.levelEnabled = false;
}

void TPWindowsMessenger::OnReply(const TPPacket& packet) {
    switch (TPReply::Classify(TPReply::Name(packet))) {
    case TPReply::classAcknowledgement:
        m_driver.OnCommandReply(packet);
        break;
    case TPReply::classGoodNews:
        // Both flags are set before the status is requested, and the reply then goes to the same
        // handler as a plain positioning reply.
        m_driver.readyToMeasure = true;
        m_driver.tpStatus.distanceLastSetWithADM = true;
        m_driver.UpdateTkrStatus();
        m_driver.OnPositioningReply(packet);
        break;
    case TPReply::classPositioning:
        m_driver.OnPositioningReply(packet);
        break;
    case TPReply::classVelocityDrive:
        m_driver.OnVelocityDriveReply(packet);
        break;
    case TPReply::classStatus:
        m_driver.OnStatusReply(packet);
        break;
    case TPReply::classChangeFace:
        m_driver.OnChangeFaceReply(packet);
        break;
    case TPReply::classLanCheck:
        m_driver.OnLanCheckReply(packet);
        break;
    case TPReply::classPosition:
        m_driver.OnPositionReply(packet);
        break;
    case TPReply::classHardwareConfig:
        m_driver.OnHardwareConfigReply(packet);
        break;
    case TPReply::classNivel:
        m_driver.OnNivelReply(packet);
        break;
    default:
        // The time, boot and calibration replies are accepted without effect.
        break;
    }
}
