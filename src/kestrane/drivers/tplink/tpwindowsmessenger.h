#pragma once
// The TP-Link driver's hidden window and its receive thread. The thread only
// receives, classifies and hands over: error packets as their code, reply
// packets inside the posted message that owns them, measurement packets
// through the driver's queue. The window handles all three on the
// user-interface thread, drains the queue (never from inside a running
// drain) and calls the driver's reply handler for each reply's class.
#include "framework/messenger.h"
#include "kestrane/drivers/tplink/netbiossession.h"
#include "kestrane/drivers/tplink/tppacket.h"

#include <atomic>
#include <memory>
#include <thread>

class RuvavTPLowLevel;

class TPWindowsMessenger : public MessengerWindow {
public:
    static constexpr UINT kReplyMessage = WM_APP + 1;
    static constexpr UINT kMeasurementMessage = WM_APP + 3;
    static constexpr UINT kErrorMessage = WM_APP + 4;
    // The receive thread's session ended without a stop: lParam is the
    // thread's number, so a message from a thread the driver has replaced
    // since is ignored.
    static constexpr UINT kSessionEndedMessage = WM_APP + 5;

    explicit TPWindowsMessenger(RuvavTPLowLevel& driver);
    // Stops receiving first; a receive still blocked is ended by hanging up
    // the thread's session.
    ~TPWindowsMessenger() override;

    // Starts the receive thread on a copy of the driver's session unless one
    // runs (a thread that has ended is joined first); false when the window
    // is gone.
    bool Create();
    // Lets the receive thread end once its pending receive fails (the caller
    // hangs the session up) and waits for it.
    void StopReceiving();

    // Hands a reply to the window; the posted message owns it, so a packet
    // never handled is freed with the message.
    bool PostReply(std::unique_ptr<TPPacket> packet);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    bool created = false;
    std::atomic<bool> stopReceiving{false};

protected:
    bool event(QEvent* e) override;

private:
    void Receive(NetBiosSession session, int thread);
    void DrainMeasurementQueue();
    void OnControllerError(qint32 code);
    void OnReply(const TPPacket& packet);

    RuvavTPLowLevel& m_driver;
    NetBiosSession m_threadSession;
    // True from the thread's start until its receive loop has ended.
    std::atomic<bool> m_receiving{false};
    // Counts the receive threads started.
    int m_threads = 0;
    std::thread m_thread;
};
