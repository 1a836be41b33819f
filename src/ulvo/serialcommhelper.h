#pragma once
// A serial port used from one thread with blocking, time-limited reads:
// send a command with the data suffix, read up to a terminator or a fixed
// number of bytes. Waits take their time from the clock and handle none of
// the thread's events. Each command is a request: what the line held before
// it answers an earlier one and is dropped. A line (the bytes up to a
// terminator) holds at most kLongestReply bytes: one that outgrows them is
// dropped whole and logged, and the reply after it is read as it came. A
// port that reports an error or hang-up is closed at once, and every later
// command fails until Start.
#include <QByteArray>
#include <memory>

class QSerialPort;

class SerialCommHelper {
public:
    static constexpr int kLongestReply = 4096;
    // How much of a dropped line the log quotes.
    static constexpr int kQuotedBytes = 200;

    // Line settings: parity 0 none, 1 odd, 2 even; stop bits 1 or 2; flow
    // control 0 none, 1 XON/XOFF, 2 RTS/CTS.
    struct LineSettings {
        int port = 1;
        int baud = 9600;
        int parity = 0;
        int stopBits = 1;
        int dataBits = 8;
        int flowControl = 0;
    };

    SerialCommHelper();
    ~SerialCommHelper();
    SerialCommHelper(const SerialCommHelper&) = delete;
    SerialCommHelper& operator=(const SerialCommHelper&) = delete;

    void Initialize(const LineSettings& settings) { m_settings = settings; }
    // Opens the port of the settings (a number of the framework's serial
    // port mapping); false when it does not open.
    bool Start();
    void Close();
    bool IsOpen() const;
    // The port was lost since the last Start.
    bool IsLost() const { return m_lost; }

    // Appended to every command sent.
    void SetDataSuffix(const QByteArray& suffix) { m_suffix = suffix; }
    // The bytes that end a reply read with ReadToTerminator.
    void SetTerminators(const QByteArray& terminators) { m_terminators = terminators; }

    bool SendCommand(const QByteArray& command);
    // The bytes before the first terminator, which is consumed; false when
    // none arrived within the time.
    bool ReadToTerminator(QByteArray& reply, int timeoutMs);
    // Exactly `count` bytes, or false when fewer arrived within the time.
    bool ReadCount(QByteArray& bytes, int count, int timeoutMs);
    // The terminator that ended the last ReadToTerminator.
    char LastTerminator() const { return m_lastTerminator; }

private:
    // Reads until `enough` holds for the buffer or the time is up.
    template <class Enough> bool Fill(int timeoutMs, Enough enough);
    // What the port has, as far as the buffer has room.
    void TakeAvailable();
    void OnError(int error);
    // Logs the overlong line being dropped and ends it.
    void LogOverlongLine(bool ended);
    // Forgets what was read and not taken; an overlong line is logged.
    void DropHeldBytes();

    LineSettings m_settings;
    QByteArray m_suffix;
    QByteArray m_terminators;
    QByteArray m_buffer;
    char m_lastTerminator = 0;
    std::unique_ptr<QSerialPort> m_port;
    bool m_lost = false;
    // The bytes at the end of the buffer after its last terminator.
    qsizetype m_runLength = 0;
    // The line being dropped for its length: its head and length so far.
    bool m_overflowing = false;
    qsizetype m_overlongLength = 0;
    QByteArray m_overlongHead;
};
