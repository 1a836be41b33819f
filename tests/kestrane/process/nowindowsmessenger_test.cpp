// The process's hidden window: the continue message and the tick timer.
#include "support/kestrane/processtestsupport.h"

#include "framework/waits.h"
#include "kestrane/process/nowindowsmessenger.h"

#include <QDeadlineTimer>

namespace {

using NOWindowsMessengerRunTest = ProcessFixture;

TEST(NOWindowsMessengerTest, TheContinueMessageReachesTheProcessOnlyWhenTheLoopRuns) {
    Probe probe;
    TestProcess process(&probe);
    NOWindowsMessenger* messenger = process.GetMessenger();
    EXPECT_EQ(messenger->WindowName(), QStringLiteral("NOWinMessengerWnd"));

    // Posting only queues the message, so the probe stays empty until the event loop runs.
    EXPECT_TRUE(messenger->PostMessage(WM_APP + 5));
    EXPECT_TRUE(messenger->PostMessage(WM_APP + 6));
    EXPECT_TRUE(probe.resumes.isEmpty());

    ProcessWaitingMessages();
    // Of the two queued messages only WM_APP + 5 counts as a resume; WM_APP + 6 leaves no entry.
    EXPECT_EQ(probe.resumes, QList<UINT>{WM_APP + 5});
}

TEST(NOWindowsMessengerTest, AMessageStillQueuedWhenTheProcessGoesIsDropped) {
    Probe probe;
    auto process = std::make_unique<TestProcess>(&probe);
    process->GetMessenger()->PostMessage(WM_APP + 5);
    // The process goes before the loop runs, while the probe outlives it and can still show a late
    // delivery.
    process.reset();

    ProcessWaitingMessages();
    EXPECT_TRUE(probe.resumes.isEmpty());
}

TEST_F(NOWindowsMessengerRunTest, EachTickCountsASecondIntoTheProgressBar) {
    int firstTick = 0;
    QString labelAfterTwo;
    int countAfterRestart = -1;
    probe.start = [&](NotificationObject& p) {
        NOWindowsMessenger* messenger = p.GetMessenger();
        p.SetProgressRange(100, 0);
        messenger->StartTickTimer();
        // Bounds the wait: without a tick the loop gives up after 3 seconds and firstTick stays 0,
        // failing the check below.
        const QDeadlineTimer deadline(3000);
        while (messenger->GetTickCount() == 0 && !deadline.hasExpired())
            Delay(0.05, 1);
        firstTick = messenger->GetTickCount();
        // Calling the handler directly takes the count from 1 to 2 without waiting another second.
        messenger->OnTimer(NOWindowsMessenger::kTickTimer);
        labelAfterTwo = p.GetDialog()->GetDlgItemText(DProg::IDC_COUNT);
        messenger->StartTickTimer();
        // Read straight after the restart, before the event loop can deliver a new tick.
        countAfterRestart = messenger->GetTickCount();
        messenger->StopTickTimer();
        return p.Finish(true);
    };
    // The prototype is destroyed when this statement ends, so nothing later may refer to it.
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe)));

    EXPECT_EQ(RunDialog(), IDOK);

    EXPECT_EQ(firstTick, 1);
    EXPECT_EQ(labelAfterTwo, QStringLiteral("2"));
    EXPECT_EQ(countAfterRestart, 0);
}

} // namespace
