#pragma once
// A stand-in for a TP-Link tracker controller on 127.0.0.1: it listens on a
// free port, speaks the NetBIOS session service with bytes of its own making,
// accepts a session for the names it is told and refuses any other, records
// every command it receives and answers each by its name from a script.
// It serves one connection at a time on a thread of its own, so a caller
// that blocks on the link never blocks the controller, and a call waits
// while another session is up. Like a controller, it boots once it has
// received the program a "C_BOOT" announced: that session ends.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QtGlobal>
#include <atomic>
#include <mutex>
#include <thread>

class FakeTPController {
public:
    // What the script does with a command.
    struct Reply {
        enum Kind { answer, held, none, raw, delivered, close, halfOpen };
        Kind kind = none;
        QByteArray bytes;
        static Reply Answer(QByteArray bytes) { return {answer, std::move(bytes)}; }
        // Sent only when the test calls ReleaseHeld: a reply that comes late.
        static Reply Held(QByteArray bytes) { return {held, std::move(bytes)}; }
        static Reply None() { return {none, {}}; }
        // Bytes written to the connection as they stand, without a session
        // message header: a frame cut short, one whose header lies about its
        // length or one the session service does not know.
        static Reply Raw(QByteArray bytes) { return {raw, std::move(bytes)}; }
        // A session message whose header promises the whole payload, of
        // which only the first `sent` bytes follow; the rest never comes.
        // Owed only until those bytes have reached the caller.
        static Reply Cut(const QByteArray& payload, int sent) {
            return {delivered, FrameHeader(0x00, quint32(payload.size())) + payload.left(sent)};
        }
        // The rest of a message cut before comes late, in front of the
        // answer; owed until both have reached the caller.
        static Reply AfterRest(const QByteArray& rest, const QByteArray& payload) {
            return {delivered, rest + FrameHeader(0x00, quint32(payload.size())) + payload};
        }
        // The controller ends the session instead of answering.
        static Reply Close() { return {close, {}}; }
        // The session stays open but the controller hears and says nothing
        // more on it, as a controller that lost power behind a switch.
        static Reply HalfOpen() { return {halfOpen, {}}; }
    };

    FakeTPController();
    ~FakeTPController();
    FakeTPController(const FakeTPController&) = delete;
    FakeTPController& operator=(const FakeTPController&) = delete;

    quint16 Port() const { return m_port; }

    // A session request calling `name` (blanks at the end ignored) is
    // accepted; any other is refused with "called name not present".
    void AcceptName(const QByteArray& name);
    // Replaces the script's line for the command name.
    void Script(const QByteArray& commandName, Reply reply);

    // Every command received so far, whole, in order.
    QList<QByteArray> Commands() const;
    int CommandCount() const;
    // Forgets the commands received so far.
    void ClearCommands();
    // The calling name of the last session request (16 bytes).
    QByteArray CallingName() const;
    bool HasSession() const { return m_connection.load() >= 0; }
    int SessionsAccepted() const { return m_accepted.load(); }

    // Sends on the open session; false without one.
    bool Send(const QByteArray& payload);
    // Sends a session message one byte at a time, each byte a write of its
    // own: a slow or congested link.
    bool SendByteByByte(const QByteArray& payload);
    bool SendKeepAlive();
    // Writes the bytes as they stand, as Reply::Raw does: the rest of a
    // message cut before, arriving late.
    bool SendRaw(const QByteArray& bytes) { return WriteRaw(bytes); }
    // Sends every held reply, in the order they were held.
    bool ReleaseHeld();
    // Whether the controller owes the driver the reply to its last command
    // of this name on the open session: a command is still on its way to the
    // controller (in the caller's send queue, which may hold a small record
    // back until the controller acknowledged the one before, or unread on the
    // controller's side) or in its hands, or the last one of this name was
    // answered with a reply message on this session, or a cut reply to it
    // (Cut, AfterRest) is still on its way. Silence, a closed session, raw bytes, what a cut
    // reply leaves out and a reply still held owe nothing, so a test clock
    // that holds while a reply is owed holds exactly as long as one is really
    // coming.
    bool Owes(const QByteArray& commandName) const;
    // Whether bytes the controller sent on the open session have not yet
    // been read by the caller's side (which must run in this process).
    bool Delivering() const;
    // Whether anything is on its way between the caller and the controller
    // on the open session, or a command is in the controller's hands; unlike
    // Owes, it says nothing of a reply sent earlier and already taken.
    bool Conversing() const { return m_inHand.load() || InFlight() || Delivering(); }
    // Whether the controller ended the last session itself (Close,
    // CloseSession, CloseSessionAfter), until it accepts the next one.
    bool EndedTheSession() const { return m_ended.load(); }
    // Ends the open session from the controller's side.
    void CloseSession();
    // Ends the session once it has received this many commands, as a
    // controller that restarts amid a conversation; later sessions stay up.
    void CloseSessionAfter(int commands) { m_closeAfter = commands; }

    // A session service header: type, flags with the length's 17th bit,
    // 16-bit length high byte first (type 0x00 is a session message).
    static QByteArray FrameHeader(quint8 type, quint32 length);
    // The packets the controller sends, laid out byte by byte.
    static QByteArray ErrorPacket(qint32 code);
    struct MeasPoint {
        char kind = '0';
        double horizontal = 0; // radians
        double vertical = 0;   // radians
        double range = 0;      // metres
    };
    static QByteArray MeasPacket(const QList<MeasPoint>& points);
    // "T_STATUS": bytes 9-12 tracking state, 14 on retro, 15 valid distance,
    // 17 started, 18 calibration set, 20 motors on, 21 encoder error, 35-38
    // laser state.
    static QByteArray StatusPacket(bool onRetro, bool validDistance, bool motorsOn,
                                   qint32 laserState, qint32 tracking = 4);
    static QByteArray HardwareConfigPacket(const QList<qint32>& fields);
    // "M_GET": the head's angles (radians) and range (metres).
    static QByteArray PositionPacket(double horizontal, double vertical, double range);

private:
    void Serve();
    void Converse(int fd);
    // Reads and forgets everything until the connection ends.
    static void Drain(int fd);
    // Bytes of the driver's on their way: written and not yet taken in by the
    // controller's side (unacknowledged on the caller's socket), or taken in
    // and not yet read by the controller.
    bool InFlight() const;
    bool WriteRaw(const QByteArray& bytes);

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<int> m_connection{-1};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_closeAfter{0};
    std::atomic<bool> m_stopping{false};
    // From the first byte of a command until the controller has acted on it.
    std::atomic<bool> m_inHand{false};
    std::atomic<bool> m_ended{false};
    // The caller's end of the open session when the caller runs in this
    // process, else -1; guarded by m_writeLock like m_connection.
    int m_callerFd = -1;
    mutable std::mutex m_lock;
    QList<QByteArray> m_acceptedNames;
    QMap<QByteArray, Reply> m_script;
    QList<QByteArray> m_commands;
    QList<QPair<QByteArray, QByteArray>> m_held; // command name, reply
    QSet<QByteArray> m_answered;
    QSet<QByteArray> m_cut; // command names whose last reply was Cut or AfterRest
    QByteArray m_callingName;
    mutable std::mutex m_writeLock;
    std::thread m_thread;
};

// The commands with this name, whole, in order.
inline QList<QByteArray> Named(const QList<QByteArray>& commands, const QByteArray& name) {
    QList<QByteArray> found;
    for (const QByteArray& command : commands) {
        if (command.startsWith(name + '/') || command == name + '\0')
            found.append(command);
    }
    return found;
}
