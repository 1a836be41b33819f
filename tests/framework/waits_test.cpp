/*
 * Puts the blocking waits, the delays and the message pump through real time first and then
 * through an injected clock. A test keeps its flags on its own stack and hands the wait pointers
 * to them; handlers for messages, timers or sockets change those flags while the wait turns the
 * event loop on the same thread. Bounds on the real elapsed time tell a wait that ended on its
 * flag from one that ran out. The later tests replace the tick source, so that an hour on the
 * clock passes in a moment.
 */
#include "framework/clock.h"
#include "framework/messenger.h"
#include "framework/waits.h"
#include "support/virtualclock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Far below every time-out used here, far above what a quick answer takes.
constexpr qint64 kPromptly = 250;

constexpr UINT kReply = WM_APP + 1;

constexpr double kHour = 3600.0;
constexpr quint32 kHourMs = 3600000;

// A tick source that moves on by a step each time it is read, so that time
// passes even where no event is handled.
class SteppingTicks {
public:
    explicit SteppingTicks(quint32 stepMs, quint32 start = 0) : m_now(start), m_start(start) {
        // The step is added before the value is returned, so with a step of 1000 and a start of 0
        // the first reading is 1000. The lambda holds a pointer to this object, which is why the
        // class cannot be copied.
        Clock::SetTickSource([this, stepMs] { return m_now += stepMs; });
    }
    // Takes the lambda out of the clock before the object it points to is gone.
    ~SteppingTicks() { Clock::SetTickSource({}); }
    SteppingTicks(const SteppingTicks&) = delete;
    SteppingTicks& operator=(const SteppingTicks&) = delete;

    // Unsigned subtraction keeps this right across the wrap: from 0xFFFFF000, five steps of 1000
    // bring the counter to 904, and 904 minus the start is again 5000.
    quint32 Elapsed() const { return m_now - m_start; }

private:
    quint32 m_now;
    quint32 m_start;
};

// Counts processor time of the calling thread, not time on the wall, so a thread that sleeps adds
// almost nothing. Nanoseconds are cut down to whole milliseconds.
qint64 ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

TEST(Blocking, FlagAlreadyClearWinsAtOnceEvenOverAbort) {
    for (const bool abort : {false, true}) {
        bool busy = false;
        bool abortFlag = abort;
        QElapsedTimer clock;
        clock.start();
        // With both flags decided, true can only come from reading the busy flag before the abort
        // flag.
        EXPECT_TRUE(Blocking(0.5, &busy, &abortFlag).Wait()) << abort;
        EXPECT_LT(clock.elapsed(), kPromptly);
    }
}

TEST(Blocking, AbortWhileBusyGivesFalseAtOnce) {
    bool busy = true;
    bool abort = true;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Blocking(0.5, &busy, &abort).Wait());
    EXPECT_LT(clock.elapsed(), kPromptly);
    // Giving up leaves the busy flag as it was, so the caller can still see that no reply came.
    EXPECT_TRUE(busy);
}

TEST(Blocking, ReplyFromAnyKindOfEventEndsTheWait) {
    enum class Source { PostedMessage, SingleShotTimer, WindowTimer, MessagePostedByATimer };
    for (const Source source : {Source::PostedMessage, Source::SingleShotTimer, Source::WindowTimer,
                                Source::MessagePostedByATimer}) {
        bool busy = true;
        bool abort = false;
        MessengerWindow window;
        window.OnMessage(kReply, [&busy](WPARAM, LPARAM) {
            busy = false;
            return LRESULT(0);
        });
        // Both handlers are in place for every source; the switch below starts just one of them,
        // and that one has to clear the flag.
        window.OnTimerId(32780, [&busy] { busy = false; });
        switch (source) {
        case Source::PostedMessage:
            window.PostMessage(kReply);
            break;
        case Source::SingleShotTimer:
            QTimer::singleShot(30, &window, [&busy] { busy = false; });
            break;
        case Source::WindowTimer:
            window.SetTimer(32780, 30);
            break;
        case Source::MessagePostedByATimer:
            // Needs two turns: the timer's callback only posts, and the flag is still set when it
            // returns. A wait that stopped after its first event would miss the reply.
            QTimer::singleShot(30, &window, [&window] { window.PostMessage(kReply); });
            break;
        }
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(Blocking(0.5, &busy, &abort).Wait()) << static_cast<int>(source);
        // Less than the 500 ms time-out, so the flag ended the wait and not the clock.
        EXPECT_LT(clock.elapsed(), 450);
    }
}

TEST(Blocking, ReplyInTheLastEventBeforeTheTimeOutCounts) {
    bool busy = true;
    bool abort = false;
    MessengerWindow window;
    // The reply handler clears the flag, then takes longer than the whole wait.
    window.OnMessage(kReply, [&busy](WPARAM, LPARAM) {
        busy = false;
        // When the handler returns, 150 ms are gone and the 100 ms limit has passed. The wait has
        // to look at the flag once more before it lets the clock decide, or a reply that did come
        // would be reported as a time-out.
        QThread::msleep(150);
        return LRESULT(0);
    });
    window.PostMessage(kReply);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(Blocking(0.1, &busy, &abort).Wait());
    EXPECT_GE(clock.elapsed(), 100);
}

TEST(Blocking, AbortSetDuringTheWaitEndsItBeforeTheTimeOut) {
    bool busy = true;
    bool abort = false;
    // The timer's lambda refers to a local flag. Tying it to this object, which is destroyed
    // before the flag, keeps a late timer from writing to a dead variable.
    QObject context;
    QTimer::singleShot(50, &context, [&abort] { abort = true; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Blocking(0.5, &busy, &abort).Wait());
    EXPECT_LT(clock.elapsed(), 400);
    EXPECT_TRUE(abort);
    EXPECT_TRUE(busy);
}

TEST(Blocking, TimeOutGivesFalseWithinAShortMargin) {
    for (const double timeout : {0.05, 0.2}) {
        bool busy = true;
        bool abort = false;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(Blocking(timeout, &busy, &abort).Wait());
        const qint64 elapsed = clock.elapsed();
        // The wait may not end early, and may end late only by the margin: for 0.2 s the elapsed
        // time must lie from 200 to below 450 ms.
        EXPECT_GE(elapsed, qint64(timeout * 1000)) << timeout;
        EXPECT_LT(elapsed, qint64(timeout * 1000) + kPromptly) << timeout;
        // Only the wait without a timer ever touched the flag on a time-out.
        EXPECT_TRUE(busy);
    }
}

TEST(Blocking, SleepsWhileNothingArrives) {
    bool busy = true;
    bool abort = false;
    const qint64 cpuBefore = ThreadCpuMilliseconds();
    EXPECT_FALSE(Blocking(0.3, &busy, &abort).Wait());
    // A loop that polled without sleeping would burn close to the full 300 ms of processor time;
    // under 60 ms means the thread was really idle.
    EXPECT_LT(ThreadCpuMilliseconds() - cpuBefore, 60);
}

TEST(Blocking, ZeroTimeOutMakesOnePassOnly) {
    bool busy = true;
    bool abort = false;
    MessengerWindow window;
    window.OnMessage(kReply, [&busy](WPARAM, LPARAM) {
        busy = false;
        return LRESULT(0);
    });
    window.PostMessage(kReply);
    // The reply is already queued, yet the answer is false: the flag is read and the time found to
    // be up before any event is handed out.
    EXPECT_FALSE(Blocking(0, &busy, &abort).Wait());
    EXPECT_TRUE(busy);
    // The reply was left waiting, not lost.
    ProcessWaitingMessages();
    EXPECT_FALSE(busy);
    // The flag is tested before the clock even when there is no time at all.
    EXPECT_TRUE(Blocking(0, &busy, &abort).Wait());
}

// The state is 0 while pending. A 1 ends the wait with true; the other values tried, 2 and -1, end
// it with false.
TEST(BlockingTriState, ReplyStateDecidesAtOnce) {
    struct Case {
        int reply;
        bool result;
    };
    for (const Case c : {Case{1, true}, Case{2, false}, Case{-1, false}}) {
        int state = 0;
        bool abort = false;
        MessengerWindow window;
        window.OnMessage(kReply, [&state](WPARAM wParam, LPARAM) {
            // WPARAM is unsigned, so the number travels through the signed LPARAM both ways; -1
            // arrives as -1 and not as a large positive value.
            state = static_cast<int>(static_cast<LPARAM>(wParam));
            return LRESULT(0);
        });
        window.PostMessage(kReply, static_cast<WPARAM>(static_cast<LPARAM>(c.reply)));
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(BlockingTriState(0.5, &state, &abort).Wait(), c.result) << c.reply;
        EXPECT_LT(clock.elapsed(), kPromptly) << c.reply;
        EXPECT_EQ(state, c.reply);
    }
}

TEST(BlockingTriState, StateAlreadyFinalWinsOverAbortAndZeroTimeOut) {
    bool abort = true;
    for (const int final : {1, 2}) {
        int state = final;
        // Abort is set and the time is zero, so true for state 1 shows that the state is read
        // before either of them.
        EXPECT_EQ(BlockingTriState(0, &state, &abort).Wait(), final == 1);
    }
}

TEST(BlockingTriState, AbortAndTimeOutLeaveTheStatePending) {
    int state = 0;
    bool abort = false;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(BlockingTriState(0.1, &state, &abort).Wait());
    EXPECT_GE(clock.elapsed(), 100);
    // The answer false is shared with a refused reply; the state still being 0 is what tells a
    // time-out or an abort from it.
    EXPECT_EQ(state, 0);

    QObject context;
    QTimer::singleShot(30, &context, [&abort] { abort = true; });
    // The state is still pending and the abort flag still clear from the first half, so the second
    // wait starts undecided and only the timer can end it early.
    clock.restart();
    EXPECT_FALSE(BlockingTriState(0.5, &state, &abort).Wait());
    EXPECT_LT(clock.elapsed(), 400);
    EXPECT_EQ(state, 0);
}

TEST(Blocking, HandlerRunsItsOwnWaitInsideAWait) {
    bool outerBusy = true;
    bool innerBusy = false;
    bool abort = false;
    bool innerResult = false;
    MessengerWindow window;
    // The outer wait dispatches this handler, which then pumps the queue itself until the second
    // message clears the inner flag. The outer flag is cleared only after that, so the outer wait
    // ends once both levels have unwound.
    window.OnMessage(WM_APP + 1, [&](WPARAM, LPARAM) {
        // Raised before the inner wait starts; a flag already clear would end that wait at once
        // and prove nothing.
        innerBusy = true;
        window.PostMessage(WM_APP + 2);
        innerResult = Blocking(0.5, &innerBusy, &abort).Wait();
        outerBusy = false;
        return LRESULT(0);
    });
    window.OnMessage(WM_APP + 2, [&innerBusy](WPARAM, LPARAM) {
        innerBusy = false;
        return LRESULT(0);
    });
    window.PostMessage(WM_APP + 1);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(Blocking(0.5, &outerBusy, &abort).Wait());
    EXPECT_TRUE(innerResult);
    EXPECT_LT(clock.elapsed(), kPromptly);
}

TEST(Blocking, OuterTimeOutDuringANestedWaitDoesNotEndTheInnerOne) {
    bool outerBusy = true;
    bool innerBusy = true;
    bool abort = false;
    bool innerResult = false;
    // Stays -1 if the handler never gets past its wait, which then fails the lower bound below.
    qint64 innerEnded = -1;
    QElapsedTimer clock;
    MessengerWindow window;
    window.OnMessage(WM_APP + 1, [&](WPARAM, LPARAM) {
        QTimer::singleShot(150, &window, [&innerBusy] { innerBusy = false; });
        // The outer limit of 50 ms passes while this wait is still running inside the outer one's
        // event. It has to go on to its own reply at about 150 ms; the outer wait can report its
        // time-out only after the handler returns.
        innerResult = Blocking(0.4, &innerBusy, &abort).Wait();
        innerEnded = clock.elapsed();
        return LRESULT(0);
    });
    window.PostMessage(WM_APP + 1);
    clock.start();
    EXPECT_FALSE(Blocking(0.05, &outerBusy, &abort).Wait());
    EXPECT_TRUE(innerResult);
    EXPECT_GE(innerEnded, 150);
    // Below the inner limit of 400 ms, so the inner wait did not run to its end.
    EXPECT_LT(clock.elapsed(), 400);
}

TEST(Blocking, SocketDataArrivesDuringTheWait) {
    QTcpServer server;
    // Port 0 lets the system pick a free one, which the client then asks for with serverPort.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, &server,
                     [&server] { server.nextPendingConnection()->write("reply\r\n"); });
    QTcpSocket client;
    QByteArray received;
    bool busy = true;
    bool abort = false;
    QObject::connect(&client, &QTcpSocket::readyRead, &client, [&] {
        // TCP may deliver the reply in pieces, each with its own signal. The pieces are gathered,
        // and the flag is cleared only when the line end is in.
        received += client.readAll();
        if (received.endsWith('\n'))
            busy = false;
    });
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    // Both ends live on this thread, so the wait's event loop has to accept the connection, send
    // the reply and receive it.
    EXPECT_TRUE(Blocking(0.5, &busy, &abort).Wait());
    EXPECT_EQ(received, QByteArray("reply\r\n"));
}

TEST(Delay, PumpingDelayHandlesEventsAndSleepingDelayDoesNot) {
    int messages = 0;
    int ticks = 0;
    MessengerWindow window;
    window.OnMessage(kReply, [&messages](WPARAM, LPARAM) {
        ++messages;
        return LRESULT(0);
    });
    window.OnTimerId(32781, [&ticks] { ++ticks; });
    window.SetTimer(32781, 20);
    window.PostMessage(kReply);

    QElapsedTimer clock;
    clock.start();
    // With 0 the delay only sleeps: the 20 ms timer falls due several times and the message lies
    // in the queue, but neither handler runs.
    Delay(0.1, 0);
    EXPECT_GE(clock.elapsed(), 100);
    EXPECT_EQ(messages, 0);
    EXPECT_EQ(ticks, 0);

    clock.restart();
    Delay(0.1, 1);
    EXPECT_GE(clock.elapsed(), 100);
    EXPECT_LT(clock.elapsed(), 100 + kPromptly);
    // The message posted before the first delay was kept and is handled just once in the second.
    EXPECT_EQ(messages, 1);
    // One tick is enough to show that timers run; how many periods are merged into one is left
    // open.
    EXPECT_GE(ticks, 1);
}

TEST(ProcessWaitingMessages, DispatchesWhatIsWaitingWithoutBlocking) {
    int messages = 0;
    MessengerWindow window;
    window.OnMessage(kReply, [&messages](WPARAM, LPARAM) {
        ++messages;
        return LRESULT(0);
    });
    for (int i = 0; i < 3; ++i)
        window.PostMessage(kReply);
    QElapsedTimer clock;
    clock.start();
    ProcessWaitingMessages();
    EXPECT_EQ(messages, 3);
    // The queue is empty by now, so this call has to return instead of waiting for a message.
    ProcessWaitingMessages();
    EXPECT_LT(clock.elapsed(), kPromptly);
}

// Every wait, each running out its time on a clock that steps a minute with
// every turn of the event loop: an hour passes on the clock and none in fact.
TEST(WaitsOnAnInjectedClock, AnHourRunsOutAtOnce) {
    const std::function<bool()> waits[] = {
        [] {
            // Delay has no answer of its own; the lambda returns false so that one check serves
            // all the waits.
            Delay(kHour, 1);
            return false;
        },
        [] {
            bool busy = true;
            bool abort = false;
            return Blocking(kHour, &busy, &abort).Wait();
        },
        [] {
            int state = 0;
            bool abort = false;
            return BlockingTriState(kHour, &state, &abort).Wait();
        },
    };
    for (const auto& wait : waits) {
        // A new clock for each wait, so that the bounds below count from zero. An hour is 60 steps
        // of 60000 ms, and up to three more are allowed for the turns around the wait.
        const VirtualClock clock(60000);
        QElapsedTimer real;
        real.start();
        EXPECT_FALSE(wait());
        EXPECT_GE(clock.Now(), kHourMs);
        EXPECT_LT(clock.Now(), kHourMs + 3 * 60000);
        EXPECT_LT(real.elapsed(), kPromptly);
    }
}

TEST(WaitsOnAnInjectedClock, ReplyHalfwayThroughTheClockTimeEndsTheWait) {
    VirtualClock clock(60000);
    bool busy = true;
    bool abort = false;
    clock.onTick = [&busy](quint32 now) {
        // Half an hour is 1800000 ms, or 30 steps; the clock itself plays the part of the replying
        // handler here.
        if (now >= kHourMs / 2)
            busy = false;
    };
    EXPECT_TRUE(Blocking(kHour, &busy, &abort).Wait());
    EXPECT_GE(clock.Now(), kHourMs / 2);
    EXPECT_LT(clock.Now(), kHourMs);
}

TEST(WaitsOnAnInjectedClock, PauseWithoutEventsLastsItsClockTimeAndHandlesNothing) {
    int messages = 0;
    MessengerWindow window;
    window.OnMessage(kReply, [&messages](WPARAM, LPARAM) {
        ++messages;
        return LRESULT(0);
    });
    window.PostMessage(kReply);
    // Starting just short of the tick counter's wrap: the pause still lasts
    // the whole hour.
    const SteppingTicks ticks(1000, 0xFFFFF000u);
    QElapsedTimer real;
    real.start();
    Delay(kHour, 0);
    EXPECT_GE(ticks.Elapsed(), kHourMs);
    EXPECT_LT(ticks.Elapsed(), kHourMs + 2000);
    EXPECT_LT(real.elapsed(), kPromptly);
    EXPECT_EQ(messages, 0);
}

TEST(WaitsOnAnInjectedClock, PauseWithoutEventsEndsWhenTheClockStandsStill) {
    int messages = 0;
    MessengerWindow window;
    window.OnMessage(kReply, [&messages](WPARAM, LPARAM) {
        ++messages;
        return LRESULT(0);
    });
    window.PostMessage(kReply);
    // This clock moves only with the event loop, which the pause never turns.
    const VirtualClock clock;
    QElapsedTimer real;
    real.start();
    Delay(kHour, 0);
    // The clock never moved, so its hour could not run out. The pause has to notice that time
    // stands still and return, or this test would hang.
    EXPECT_EQ(clock.Now(), 0u);
    EXPECT_LT(real.elapsed(), kPromptly);
    EXPECT_EQ(messages, 0);
}

TEST(WaitUntil, EndsOnTheConditionTheAbortFlagOrTheClock) {
    const VirtualClock clock;
    bool abort = false;
    bool flag = false;
    MessengerWindow window;
    window.OnMessage(kReply, [&flag](WPARAM, LPARAM) {
        flag = true;
        return LRESULT(0);
    });
    window.PostMessage(kReply);
    quint32 start = clock.Now();
    EXPECT_TRUE(WaitUntil(
        5.0, [&flag] { return flag; }, &abort));
    EXPECT_LT(clock.Now() - start, 10u);

    // A condition that already holds wins over a set abort flag.
    abort = true;
    // The time-out is zero as well, so the condition is tested before both the abort flag and the
    // clock.
    EXPECT_TRUE(WaitUntil(
        0.0, [] { return true; }, &abort));
    EXPECT_FALSE(WaitUntil(
        5.0, [] { return false; }, &abort));

    abort = false;
    start = clock.Now();
    EXPECT_FALSE(WaitUntil(
        2.0, [] { return false; }, &abort));
    // The virtual clock lets the limit be checked to the millisecond, which real time would not
    // allow.
    EXPECT_EQ(clock.Now() - start, 2000u);
    start = clock.Now();
    // The abort pointer may be null; the wait then ends on the condition or the clock alone.
    EXPECT_FALSE(WaitUntil(
        2.0, [] { return false; }, nullptr));
    EXPECT_EQ(clock.Now() - start, 2000u);
}
