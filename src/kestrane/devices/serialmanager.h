#pragma once
// A text-line link to an instrument: a serial port, a TCP peer, or a
// loopback without hardware. On a serial port one reader thread owns the
// port, cuts what arrives into lines at the terminator bytes and queues
// them; the owner writes texts, waits for the next line, pops lines and
// clears the queue from its own thread.
#include "framework/object.h"
#include "framework/types.h"
#include "kestrane/devices/seriallineassembler.h"
#include "ulvo/criticalsection.h"
#include "ulvo/sockaddress.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>
#include <atomic>
#include <memory>

class QThread;
class SerialReader;
class SerialSocket;

class SerialManager : public CObject {
public:
    SerialManager();
    ~SerialManager() override;
    SerialManager(const SerialManager&) = delete;
    SerialManager& operator=(const SerialManager&) = delete;

    // Takes effect at the next Connect. Parity and stop bits in the Windows
    // DCB coding: parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits
    // 0 one, 1 one and a half, 2 two. The port is a number of the framework's
    // serial port mapping.
    void SetPortSettings(BYTE port, DWORD baud, BYTE dataBits, BYTE parity, BYTE stopBits);
    // Switches the link to TCP.
    void SetNetworkAddress(const QString& host, quint16 port);

    // 1 when the link is open (TCP: when the connect has started).
    int Connect();
    // Always 1.
    int Disconnect();

    // The text unchanged, no terminator added. Every write is a request, on
    // a serial port as over TCP: what the line held before it (queued lines,
    // the partial line, bytes not yet read) answers an earlier request and
    // is dropped first, so a late or unended answer is never read as this
    // one's.
    bool Write(QString text);
    // The text, for an owner that goes on reading the answers to earlier
    // requests: what the line holds stays.
    bool WriteKeepingInput(const QString& text);
    int WriteBytes(const char* data, DWORD count);
    // Waits up to `seconds` for a line and pops the oldest into `line`. The
    // wait blocks the caller's thread without handling any of its events;
    // it ends at once when the port is lost.
    int ReadLine(QString& line, float seconds);
    int PopLine(QString& line);
    // The number of lines discarded (the partial line goes too); -1 when not
    // connected.
    int ClearLines();
    int GetLineCount();
    // The serial port reported an error or hang-up since the last Connect:
    // it was closed then, once, and every write fails until Connect.
    bool IsPortLost() const;

    // Runs after each line is queued: on the reader thread, with the line
    // lock released. The base answers "No Hardware Found!", or nothing while
    // the hook is suspended.
    virtual QString OnLineReceived();

    int portNumber = 1;
    DWORD baudRate = 9600;
    BYTE dataBits = 8;
    BYTE parity = 0;
    BYTE stopBits = 0;
    int connected = 0;
    // An owner may replace the set before Connect; at most 20 count.
    QByteArray terminators{"\r\n\x03", 3};
    QStringList receivedLines;
    int hookSuspended = 0;
    CriticalSectionWrapper lineLock;
    SerialSocket* socket;
    SockAddress networkAddress;
    int noHardware = 0;
    int networkMode = 0;

    static constexpr int kMaxTerminators = 20;

protected:
    // The serial part of Connect.
    int OpenPort();

private:
    friend class SerialReader;
    // On the reader thread: the bytes the port delivered.
    void TakeBytes(QByteArrayView bytes);
    // On the reader thread, before a request goes out.
    void DropHeldInput();
    // Logs the overlong lines the assembler dropped, outside the line lock.
    void LogDroppedLines();
    // On the reader thread, once the lost port is closed.
    void PortLost(const QString& device, const QString& reason);
    bool WaitForLine(qint64 limitMs);
    void StopReader();
    bool PopQueued(QString& line);

    SerialLineAssembler m_assembler;
    QMutex m_arrival;
    QWaitCondition m_lineArrived;
    std::unique_ptr<QThread> m_thread;
    SerialReader* m_reader = nullptr;
    std::atomic<bool> m_lost = false;
};
