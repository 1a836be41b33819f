#pragma once
#include <QString>

#include <memory>

class QTcpSocket;
class RuvavESLink;

// The driver's socket: one TCP connection to the emScon server. Without
// a connection (after Close) it has no handle and cannot connect again.
class ESSocket {
public:
    ESSocket(RuvavESLink& owner, int& instances);
    ~ESSocket();
    ESSocket(const ESSocket&) = delete;
    ESSocket& operator=(const ESSocket&) = delete;

    // Opens the stream socket; false when another socket of the class
    // lives or the socket cannot be made.
    bool Create();
    // A blocking connect; afterwards every arrival posts the socket
    // notice to the owner's messenger window.
    bool Connect(const QString& address, quint16 port);
    // Ends the notices and closes the socket; nothing when closed.
    void Close();
    // Reads and dispatches at most one packet.
    void OnReceive(int error);

    bool HasHandle() const { return m_handle != nullptr; }
    QTcpSocket* Handle() const { return m_handle.get(); }
    int lastError = 0;

private:
    RuvavESLink& m_owner;
    int& m_instances;
    std::unique_ptr<QTcpSocket> m_handle;
};
