#pragma once
// The TCP side of a serial link: text lines that end in LF arrive from the
// peer, texts go out followed by one zero byte. One character per byte
// (Latin-1) both ways. Its notifications arrive on the thread that made it.
// A line is kept up to kLongestPending bytes; what a peer sends beyond that
// before its LF is dropped, so a peer that never ends a line costs no more.
#include "kestrane/devices/seriallineassembler.h"
#include "ulvo/criticalsection.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QTcpSocket;

class SerialSocket : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kLongestPending = SerialLineAssembler::kLongestLine;

    SerialSocket();
    ~SerialSocket() override;

    // Starts connecting; the outcome arrives later (OnConnect).
    bool StartConnect(const QString& host, quint16 port);
    void Close();
    // The text's bytes and a zero byte, in one send, once a connect under way
    // has ended; false on a socket error.
    bool SendText(const QString& text);
    // Waits up to the milliseconds for a line, handling only this socket's
    // notifications; with 0 it only looks. Pops the oldest line.
    bool WaitLine(QString& line, const double& milliseconds);
    int ClearLines();
    int LineCount();

    // The text shown when a connect fails with this (Winsock) error code.
    static QString ConnectErrorText(int code);

private:
    // Waits up to five seconds of the clock while the socket connects;
    // true once it is connected.
    bool WaitConnected();
    void OnReceive();
    // Queues the lines the text ends and keeps what follows the last LF;
    // under the lock.
    void TakeText(QLatin1StringView text);
    // Adds the run to the pending text as far as it has room.
    void KeepPending(QLatin1StringView run);
    // An unfinished line ends with its connection: the next peer's first
    // line starts clean.
    void DropPending();
    void OnConnectError();

    CriticalSectionWrapper m_lock;
    QStringList m_receivedLines;
    QString m_pendingText; // what followed the last LF
    // The pending line has outgrown its room: the log has said so once.
    bool m_overflowing = false;
    QTcpSocket* m_socket;
    bool m_connecting = false;
};
