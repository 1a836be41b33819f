/*
 * Checks a window whose message queue and timers run on Qt's event loop: a posted message waits
 * until events are delivered, while a sent one runs its handler at once and returns the result.
 * RecordingWindow notes each message and tick before passing it to the base class, and the tests
 * compare those lists with what was posted or timed. Nothing posted arrives by itself, so a test
 * has to call DeliverPosted or wait with the event loop running before it looks at the lists.
 */
#include "framework/messenger.h"
#include "framework/waits.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <tuple>

namespace {

using Message = std::tuple<UINT, WPARAM, LPARAM>;

// Delivers what is posted now and what those handlers post in turn.
void DeliverPosted() {
    // This handles posted events only and does not wait, so a test that depends on timers needs a
    // real wait instead.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents();
}

class RecordingWindow : public MessengerWindow {
public:
    using MessengerWindow::MessengerWindow;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Noted before the base class runs the handler, so a message is in the list even when its
        // handler destroys the window, and it stands ahead of anything the handler causes.
        messages.append({msg, wParam, lParam});
        return MessengerWindow::WindowProc(msg, wParam, lParam);
    }
    void OnTimer(UINT_PTR id) override {
        timers.append(id);
        // The base class runs the function set with OnTimerId; without this call ticks would be
        // listed but not handled.
        MessengerWindow::OnTimer(id);
    }

    QList<Message> messages;
    QList<UINT_PTR> timers;
};

} // namespace

TEST(MessengerWindow, PostReturnsAtOnceAndDeliversInPostingOrder) {
    RecordingWindow window(QStringLiteral("TWWinMessengerWnd"));
    EXPECT_EQ(window.WindowName(), QStringLiteral("TWWinMessengerWnd"));
    // The numbers are unsorted and two of them repeat, so sorting or merging messages would show.
    // The values -1 and 70000 would not survive being cut to 16 unsigned bits.
    const QList<Message> posted = {{WM_APP + 7, 1, -1},
                                   {WM_APP + 5, 2, 0},
                                   {WM_APP + 16, 3, 70000},
                                   {WM_APP + 7, 4, 0},
                                   {WM_APP + 5, 0, 5}};
    for (const auto& [msg, wParam, lParam] : posted)
        EXPECT_TRUE(window.PostMessage(msg, wParam, lParam));
    // Still empty although the poster is the window's own thread: posting only queues.
    EXPECT_TRUE(window.messages.isEmpty());
    DeliverPosted();
    EXPECT_EQ(window.messages, posted);
}

TEST(MessengerWindow, HandlersAreFoundByMessageNumber) {
    RecordingWindow window;
    int fives = 0;
    window.OnMessage(WM_APP + 5, [&fives](WPARAM wParam, LPARAM lParam) {
        ++fives;
        return static_cast<LRESULT>(wParam) + lParam;
    });
    window.OnMessage(WM_APP + 6, [](WPARAM, LPARAM) { return LRESULT(1); });
    // A second handler for the same number replaces the first, so the send below returns 2, not 1.
    window.OnMessage(WM_APP + 6, [](WPARAM, LPARAM) { return LRESULT(2); });

    // The handler's own result comes back to the sender: 2 + 3 = 5.
    EXPECT_EQ(window.SendMessage(WM_APP + 5, 2, 3), 5);
    EXPECT_EQ(fives, 1);
    EXPECT_EQ(window.SendMessage(WM_APP + 6), 2);
    // A number without a handler gives 0.
    EXPECT_EQ(window.SendMessage(WM_APP + 9, 1, 1), 0);

    window.PostMessage(WM_APP + 5);
    window.PostMessage(WM_APP + 9);
    DeliverPosted();
    // One send and one post reached the handler. The list below holds five because it counts three
    // sends and two posts, the unhandled WM_APP + 9 among them.
    EXPECT_EQ(fives, 2);
    // Every message, handled or not, passes the overridable window procedure.
    EXPECT_EQ(window.messages.size(), 5);
}

TEST(MessengerWindow, MessagePostedByAHandlerFollowsIt) {
    RecordingWindow window;
    QStringList log;
    window.OnMessage(WM_APP + 1, [&](WPARAM, LPARAM) {
        log << QStringLiteral("A begins");
        window.PostMessage(WM_APP + 2);
        log << QStringLiteral("A ends");
        return LRESULT(0);
    });
    window.OnMessage(WM_APP + 2, [&](WPARAM, LPARAM) {
        log << QStringLiteral("B");
        return LRESULT(0);
    });
    window.PostMessage(WM_APP + 1);
    // Queued before the first handler has run, so it is ahead of the message that handler posts:
    // the order is 1, 3, 2.
    window.PostMessage(WM_APP + 3);
    DeliverPosted();
    EXPECT_EQ(log, QStringList({"A begins", "A ends", "B"}));
    // It queues behind what was already waiting.
    ASSERT_EQ(window.messages.size(), 3);
    EXPECT_EQ(std::get<0>(window.messages[1]), WM_APP + 3);
    EXPECT_EQ(std::get<0>(window.messages[2]), WM_APP + 2);
}

TEST(MessengerWindow, MessagesFromAnotherThreadKeepTheirOrder) {
    RecordingWindow window;
    constexpr int count = 200;
    QThread* poster = QThread::create([&window] {
        for (int i = 0; i < count; ++i)
            window.PostMessage(WM_APP + 1, static_cast<WPARAM>(i));
    });
    poster->start();
    // This wait does not run the event loop; all 200 posts are made by its end, and qWaitFor below
    // delivers them. The thread must have finished before it is deleted.
    ASSERT_TRUE(poster->wait(5000));
    delete poster;
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.messages.size() == count; }, 500));
    // wParam carries the sequence number, so a message out of place shows at its index.
    for (int i = 0; i < window.messages.size(); ++i)
        EXPECT_EQ(std::get<1>(window.messages[i]), static_cast<WPARAM>(i));
}

TEST(MessengerWindow, TimersKeepTheirIdsSideBySide) {
    RecordingWindow window;
    int weatherTicks = 0;
    window.OnTimerId(32780, [&weatherTicks] { ++weatherTicks; });
    EXPECT_EQ(window.SetTimer(32780, 20), UINT_PTR(32780));
    EXPECT_EQ(window.SetTimer(32781, 30), UINT_PTR(32781));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window.timers.count(32780) >= 2 && window.timers.count(32781) >= 2; }, 500));
    EXPECT_EQ(weatherTicks, window.timers.count(32780));
    EXPECT_EQ(window.timers.count() - window.timers.count(32780) - window.timers.count(32781), 0);

    EXPECT_TRUE(window.KillTimer(32780));
    // The first call ended the timer, so there is none left under this id.
    EXPECT_FALSE(window.KillTimer(32780));
    const qsizetype killedTicks = window.timers.count(32780);
    const qsizetype otherTicks = window.timers.count(32781);
    // Three more ticks of the 30 ms timer take longer than one 20 ms period, so a timer that had
    // survived KillTimer would have added to its count by then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.timers.count(32781) >= otherTicks + 3; }, 500));
    EXPECT_EQ(window.timers.count(32780), killedTicks);
}

TEST(MessengerWindow, SettingARunningTimerAgainRestartsIt) {
    RecordingWindow window;
    // A minute cannot pass within the 500 ms wait below, so a tick there proves that the second
    // interval took over.
    window.SetTimer(32783, 60000);
    EXPECT_EQ(window.SetTimer(32783, 20), UINT_PTR(32783));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.timers.isEmpty(); }, 500));
    // One timer runs under the id, not two.
    EXPECT_TRUE(window.KillTimer(32783));
    EXPECT_FALSE(window.KillTimer(32783));
    const qsizetype ticks = window.timers.size();
    Delay(0.1, 1);
    EXPECT_EQ(window.timers.size(), ticks);
    EXPECT_FALSE(window.KillTimer(12345));
}

TEST(MessengerWindow, NothingReachesADestroyedWindow) {
    RecordingWindow window;
    window.OnMessage(WM_APP + 1, [&window](WPARAM, LPARAM) {
        // The window goes while one of its own messages is being handled and two more are queued.
        // Those two must be dropped, which leaves one message in the list.
        window.DestroyWindow();
        return LRESULT(0);
    });
    window.SetTimer(32780, 10);
    window.PostMessage(WM_APP + 1);
    window.PostMessage(WM_APP + 2);
    window.PostMessage(WM_APP + 3);
    DeliverPosted();
    ASSERT_EQ(window.messages.size(), 1);
    EXPECT_FALSE(window.IsWindow());

    // After destruction each call reports failure by its return value: false, 0 and timer id 0.
    // The list stays at one, so even the sent message does not reach WindowProc.
    EXPECT_FALSE(window.PostMessage(WM_APP + 2));
    EXPECT_EQ(window.SendMessage(WM_APP + 2), 0);
    EXPECT_EQ(window.SetTimer(32781, 10), UINT_PTR(0));
    Delay(0.1, 1);
    EXPECT_EQ(window.messages.size(), 1);
    EXPECT_TRUE(window.timers.isEmpty());
}

TEST(MessengerWindow, NothingReachesADeletedWindow) {
    // The count lives outside the window so that it can still be read after the delete, which
    // happens with a message queued and a timer running.
    int handled = 0;
    auto* window = new MessengerWindow;
    window->OnMessage(WM_APP + 1, [&handled](WPARAM, LPARAM) {
        ++handled;
        return LRESULT(0);
    });
    window->OnTimerId(32780, [&handled] { ++handled; });
    window->SetTimer(32780, 10);
    window->PostMessage(WM_APP + 1);
    delete window;
    Delay(0.1, 1);
    EXPECT_EQ(handled, 0);
}
