#pragma once
// A total station at the far end of a TCP connection on 127.0.0.1 or of a
// pseudo-terminal, on its own thread. It reads request lines, records them
// and answers each by the script of its procedure number, naming in its
// reply the transaction id the request carries (or 0 to all, when told to
// echo none): a reply it formats
// itself, no reply, raw bytes, or a reply held back until the test clock has
// moved on, which holds back the answers to the requests after it. It also
// sends lines nobody asked for, as a station sends GSI lines after a
// measurement on its keyboard. On TCP it also closes the connection or falls
// silent with it held open, when the script says so.
#include "framework/clock.h"
#include "support/pseudoterminal.h"
#include "support/replyhold.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// A test clock that moves on by a step at each reading and at each pass of
// the event loop, and that another thread may look at without moving it.
// Waits that read it, and waits that handle events, last their clock time
// with little real time spent.
class SharedSteppingClock {
public:
    explicit SharedSteppingClock(quint32 stepMs) : m_step(stepMs) {
        Clock::SetTickSource([this] {
            const quint32 step = Step();
            return m_now.fetch_add(step) + step;
        });
        QObject::connect(&m_tick, &QTimer::timeout, [this] { m_now.fetch_add(Step()); });
        m_tick.start(0);
    }
    ~SharedSteppingClock() { Clock::SetTickSource({}); }
    SharedSteppingClock(const SharedSteppingClock&) = delete;
    SharedSteppingClock& operator=(const SharedSteppingClock&) = delete;

    quint32 Peek() const { return m_now.load(); }

    // Moves on by a millisecond only while `busy` says a peer's thread has
    // bytes to take in or to answer: a wait of a few readings lasts only a
    // few slices of real time, which a loaded machine may not give that
    // thread. The clock still moves, so a pause that reads it until it has
    // passed its time does not take a still clock for its end. Each slowing
    // lasts at most `mostMs` of real time. Without `busy` the clock keeps its
    // step.
    void SlowWhile(std::function<bool()> busy, qint64 mostMs) {
        const std::lock_guard lock(m_slowLock);
        if (!busy) {
            m_slow.reset();
            return;
        }
        m_slow.emplace([busy = std::move(busy)] { return busy() ? 1u : 0u; }, mostMs);
    }

private:
    quint32 Step() {
        const std::lock_guard lock(m_slowLock);
        return m_slow && m_slow->Holding() ? 1 : m_step;
    }

    quint32 m_step;
    std::atomic<quint32> m_now{0};
    QTimer m_tick;
    std::mutex m_slowLock;
    std::optional<ReplyHold> m_slow;
};

class FakeGeoComStation {
public:
    enum class Link { Tcp, Pty };
    // The keys of the lines that carry no procedure number.
    static constexpr int kStarR = -2;
    static constexpr int kOtherLine = -1;

    struct Answer {
        enum class Kind { Reply, None, Raw, Close, HalfOpen };
        Kind kind = Kind::Reply;
        QByteArray bytes;                                  // the reply's fields, or the raw bytes
        std::function<QByteArray(const QByteArray&)> make; // raw bytes for the id
        int returnCode = 0;
        quint32 delayMs = 0; // on the shared test clock
        bool untilNextRequest = false;
        // With untilNextRequest: only a request of this procedure lets it
        // go, the ones before it are answered in its place; 0 for any.
        int untilRpc = 0;
        // Held in the station's order until a request of this procedure;
        // 0 when not.
        int inOrderUntilRpc = 0;

        // The same answer, sent once the clock has moved on by ms.
        Answer After(quint32 ms) const {
            Answer later = *this;
            later.delayMs = ms;
            return later;
        }
        // The same answer, held back until the station reads its next
        // request and sent ahead of that request's answer, in one write:
        // later than its own request's wait however the threads run.
        Answer AtNextRequest() const {
            Answer later = *this;
            later.untilNextRequest = true;
            return later;
        }
        // The same answer, held back until the station reads its next
        // request of the procedure and sent just before that request's
        // answer; the requests between are answered as if it had been sent.
        Answer AtNextRequestOf(int rpc) const {
            Answer later = AtNextRequest();
            later.untilRpc = rpc;
            return later;
        }
        // The same answer, held back until the station reads a request of
        // the procedure, as a station that answers in order and took long
        // over this one: the answers to the requests between wait behind it,
        // and all go out together ahead of that request's own, in one write.
        // Late by its order, not by a time that races the driver's waits.
        Answer InOrderUntilRequestOf(int rpc) const {
            Answer later = *this;
            later.inOrderUntilRpc = rpc;
            return later;
        }
        // The same answer, then a second reply with these fields naming the
        // same request, held back until the station reads its next request
        // and sent ahead of that request's answer: a station that answered
        // with a line of another shape and then, late, with the request's
        // own reply.
        Answer FollowedAtNextRequestBy(const QByteArray& fields) const {
            Answer followed = *this;
            followed.following = true;
            followed.followingFields = fields;
            return followed;
        }
        bool following = false;
        QByteArray followingFields;
    };
    static Answer Reply(int returnCode, const QByteArray& fields = {});
    static Answer NoReply();
    // The bytes as they stand, but every kEchoedId in them replaced by the
    // id the reply names.
    static Answer Raw(const QByteArray& bytes);
    static constexpr const char* kEchoedId = "<id>";
    // Raw bytes made for the id the reply names, as the reply's text.
    static Answer RawFor(std::function<QByteArray(const QByteArray& echoedId)> make);
    // TCP: the station closes the connection instead of answering.
    static Answer Close();
    // TCP: the station goes on reading but answers nothing more on this
    // connection, which stays up; a new connection is answered again.
    static Answer HalfOpen();

    // With a clock, the clock moves slowly while a request is on its way to
    // the station or in its hands, or an answer on its way back.
    explicit FakeGeoComStation(Link link, SharedSteppingClock* clock = nullptr);
    ~FakeGeoComStation();
    FakeGeoComStation(const FakeGeoComStation&) = delete;
    FakeGeoComStation& operator=(const FakeGeoComStation&) = delete;

    quint16 Port() const { return m_port; }
    QString DevicePath() const { return m_pty.DevicePath(); }

    // The answers to the procedure's next requests, in order; the last one
    // answers every request after them.
    void Script(int rpc, const QList<Answer>& answers);
    // Sends the bytes now, as they stand.
    void SendUnasked(const QByteArray& bytes);

    // A station that answers every request with id 0 instead of its
    // transaction id; from the next request on.
    void EchoNoIds(bool none) { m_echoNoIds = none; }

    // Every request line with its CR LF, its transaction id taken out, so
    // it reads as the request's text; TCP's zero bytes dropped.
    QList<QByteArray> Requests() const;
    // The request lines exactly as they came (TCP's zero bytes dropped).
    QList<QByteArray> RequestsAsSent() const;
    int RequestCount(int rpc) const;
    void ClearRequests();
    // Whether a TCP peer is connected now.
    bool PeerConnected() const { return m_client.load() >= 0; }

    // The procedure number of a request line, or one of the keys above.
    static int RpcOf(const QByteArray& line);
    // The transaction id a request line carries; 0 when it carries none.
    static int TransactionIdOf(const QByteArray& line);

private:
    struct Held {
        QByteArray bytes;
        quint32 due;
        // Not due by the clock: let go by a request of this procedure.
        int untilRpc = 0;
    };
    void Run();
    void Answer_(const QByteArray& line);
    void Send(const QByteArray& bytes);
    int Output() const;
    // Bytes on their way between the driver and the station, either way,
    // or a request the station has read and not yet answered.
    bool InFlight() const;
    // Closes the TCP connection, if any, and puts `replacement` in its place.
    void ReplaceClient(int replacement);

    Link m_link;
    SharedSteppingClock* m_clock;
    PseudoTerminal m_pty;
    int m_line = -1;
    int m_listener = -1;
    std::atomic<int> m_client{-1};
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QHash<int, QList<Answer>> m_script;
    QList<QByteArray> m_requests; // as they came
    std::atomic<bool> m_echoNoIds{false};
    QList<QByteArray> m_unasked;
    QList<Held> m_held;
    // Answers held for a later request, with the procedure that lets each
    // go (0 for any); on the station's thread.
    QList<QPair<int, QByteArray>> m_heldForNextRequest;
    bool m_deaf = false; // on the station's thread
    std::atomic<bool> m_inHand{false};
    // Keeps the connection's descriptor from being closed under InFlight.
    mutable std::mutex m_clientLock;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
