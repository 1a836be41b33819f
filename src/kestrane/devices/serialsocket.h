#pragma once
// The TCP side of a serial link: text lines that end in LF arrive from the
// peer, texts go out followed by one zero byte. One character per byte
// (Latin-1) both ways. Its notifications arrive on the thread that made it.
// Lines are cut as on a serial port: one longer than kLongestPending bytes
// before its LF is dropped whole and logged, so a peer that never ends a
// line costs no more.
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
    // Before a request: the lines queued, the bytes the socket holds unread
    // and the unended line all answer an earlier request; they go.
    void DropHeldInput();

    // The text shown when a connect fails with this (Winsock) error code.
    static QString ConnectErrorText(int code);

private:
    // Waits up to five seconds of the clock while the socket connects;
    // true once it is connected.
    bool WaitConnected();
    void OnReceive();
    // Logs the overlong lines dropped, outside the lock.
    void LogDroppedLines();
    // An unfinished line ends with its connection: the next peer's first
    // line starts clean.
    void DropPending();
    void OnConnectError();

    CriticalSectionWrapper m_lock;
    QStringList m_receivedLines;
    // Cuts the received text at LF; what followed the last LF waits in it.
    SerialLineAssembler m_assembler;
    QTcpSocket* m_socket;
    bool m_connecting = false;
};
