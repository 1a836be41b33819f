// Work on a fiber waits for its dialog without holding the code beneath it:
// the dialog's end resumes the work from whatever loop then runs, a box
// opened above that dialog included; inside a wait or a loop of its own the
// work runs its dialog's loop as before; an owner that goes first ends its
// fibers' dialogs as cancelled. The work suspends in each of its waits and
// boxes too, and whatever loop runs lets it look again once what it waits for
// can have changed: an event handled or the wait's own deadline, never a tick.
#include "framework/fiber.h"
#include "framework/ui/dialog.h"
#include "framework/ui/filedialog.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "support/operatorinput.h"
#include "support/pumpuntil.h"
#include "support/whenseen.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr int IDD_WORK = 4901;
constexpr int IDD_BOX = 4902;

// A dialog that ends itself (a progress window) with an OK button.
class WorkDlg : public Dialog {
public:
    explicit WorkDlg(int idd = IDD_WORK) : Dialog(idd) {
        SetWindowText(QStringLiteral("Work"));
        SetEndsItself(true);
        addButton(IDOK, QStringLiteral("Done"));
        addButton(IDCANCEL, QStringLiteral("Abort"));
    }
};

Dialog* ShownModal() {
    return qobject_cast<Dialog*>(QApplication::activeModalWidget());
}

// Work on a fiber that waits for a dialog of its own and keeps its answer.
struct WaitingWork {
    std::optional<int> result;
    QPointer<WorkDlg> dialog;

    void Start(const void* owner) {
        Fiber::Start(
            [this] {
                WorkDlg shown;
                dialog = &shown;
                result = shown.DoModal();
            },
            owner, nullptr);
    }
};

TEST(Fiber, WorkThatNeverWaitsRunsToItsEndAtOnce) {
    const int owner = 0;
    int seen = 0;
    bool couldSuspend = false;
    Fiber::Start(
        [&] {
            ++seen;
            couldSuspend = Fiber::CanSuspend();
            EXPECT_EQ(Fiber::Current()->Data(), &seen);
            EXPECT_EQ(Fiber::Current()->Owner(), &owner);
        },
        &owner, &seen);
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(couldSuspend);
    EXPECT_EQ(Fiber::Current(), nullptr);
    EXPECT_FALSE(Fiber::CanSuspend());
    EXPECT_EQ(Fiber::SuspendedCount(), 0);
}

TEST(Fiber, ADialogOnAFiberHoldsOnlyTheFiberAndTheOperatorsAnswerResumesIt) {
    const int owner = 0;
    WaitingWork work;
    work.Start(&owner);
    // The code beneath goes on while the dialog is open, modal.
    ASSERT_FALSE(work.result.has_value());
    ASSERT_FALSE(work.dialog.isNull());
    EXPECT_TRUE(work.dialog->isVisible());
    EXPECT_EQ(ShownModal(), work.dialog.data());
    EXPECT_EQ(Fiber::SuspendedCount(), 1);
    OperatorClick(work.dialog->GetDlgItem(IDOK));
    ASSERT_TRUE(PumpUntil([&] { return work.result.has_value(); }));
    EXPECT_EQ(*work.result, IDOK);
    EXPECT_EQ(Fiber::SuspendedCount(), 0);
}

TEST(Fiber, TheDialogsEndResumesTheWorkWhileABoxOpenedAboveItStaysOpen) {
    const int owner = 0;
    std::optional<int> result;
    bool boxOpenWhenTheWorkEnded = false;
    QPointer<WorkDlg> work;
    Fiber::Start(
        [&] {
            WorkDlg dialog;
            work = &dialog;
            result = dialog.DoModal();
            boxOpenWhenTheWorkEnded = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        },
        &owner, nullptr);
    ASSERT_FALSE(work.isNull());
    int answer = 0;
    MessageBoxScript show([&](const MessageBoxRecord&) {
        // In the box's own loop: the work's dialog ends beneath it.
        QTimer::singleShot(0, [&] {
            work->EndDialog(IDOK);
            WhenSeen([&] { return result.has_value(); },
                     [](bool seen) {
                         EXPECT_TRUE(seen) << "the work did not go on while the box was open";
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         ASSERT_NE(box, nullptr);
                         OperatorKey(box, Qt::Key_Return);
                     });
        });
        return MessageBoxScript::kShow;
    });
    answer = MessageBox(nullptr, QStringLiteral("Notes"), QStringLiteral("Work"), MB_OK);
    EXPECT_EQ(answer, IDOK);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, IDOK);
    EXPECT_TRUE(boxOpenWhenTheWorkEnded);
    EXPECT_EQ(Fiber::SuspendedCount(), 0);
}

TEST(Fiber, ABoxTheWorksOwnDialogAskedHoldsTheWorkUntilItIsAnswered) {
    const int owner = 0;
    std::optional<int> result;
    QPointer<WorkDlg> work;
    QStringList order;
    Fiber::Start(
        [&] {
            WorkDlg dialog;
            work = &dialog;
            result = dialog.DoModal();
            order << QStringLiteral("work went on");
        },
        &owner, nullptr);
    ASSERT_FALSE(work.isNull());
    MessageBoxScript show([&](const MessageBoxRecord&) {
        // The dialog's own question is open when the dialog ends beneath it.
        QTimer::singleShot(0, [&] {
            work->EndDialog(IDOK);
            WhenSeen([] { return false; },
                     [&](bool) {
                         order << QStringLiteral("box answered");
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         ASSERT_NE(box, nullptr);
                         OperatorKey(box, Qt::Key_Return);
                     },
                     50);
        });
        return MessageBoxScript::kShow;
    });
    EXPECT_EQ(MessageBox(work, QStringLiteral("Go on?"), QStringLiteral("Work"), MB_OK), IDOK);
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, IDOK);
    EXPECT_EQ(order, QStringList({"box answered", "work went on"}));
}

TEST(Fiber, InsideAWaitOrALoopOfItsOwnTheWorkRunsItsDialogsLoop) {
    const int owner = 0;
    std::optional<bool> inWait;
    std::optional<bool> inLoop;
    std::optional<int> nested;
    Fiber::Start(
        [&] {
            WaitUntil(
                1.0,
                [&] {
                    inWait = Fiber::CanSuspend();
                    return true;
                },
                nullptr);
            QEventLoop loop;
            QTimer::singleShot(0, [&] {
                inLoop = Fiber::CanSuspend();
                // Opened inside the loop, the dialog runs a loop of its own
                // and returns before the outer loop does.
                WorkDlg dialog;
                QTimer::singleShot(0, &dialog, [&dialog] { dialog.EndDialog(IDOK); });
                nested = dialog.DoModal();
                loop.quit();
            });
            loop.exec();
        },
        &owner, nullptr);
    ASSERT_TRUE(inWait.has_value());
    EXPECT_FALSE(*inWait);
    ASSERT_TRUE(inLoop.has_value());
    EXPECT_FALSE(*inLoop);
    ASSERT_TRUE(nested.has_value());
    EXPECT_EQ(*nested, IDOK);
    EXPECT_EQ(Fiber::SuspendedCount(), 0);
}

TEST(Fiber, AHiddenDialogResumesItsWorkAsCancelled) {
    const int owner = 0;
    WaitingWork work;
    work.Start(&owner);
    ASSERT_FALSE(work.dialog.isNull());
    work.dialog->DestroyWindow();
    ASSERT_TRUE(PumpUntil([&] { return work.result.has_value(); }));
    EXPECT_EQ(*work.result, IDCANCEL);
}

TEST(Fiber, FibersStartedOnAFiberResumeInWhateverOrderTheirDialogsEnd) {
    const int owner = 0;
    QStringList ended;
    QPointer<WorkDlg> outer;
    QPointer<WorkDlg> inner;
    Fiber::Start(
        [&] {
            Fiber::Start(
                [&] {
                    WorkDlg dialog;
                    inner = &dialog;
                    dialog.DoModal();
                    ended << QStringLiteral("inner");
                },
                &owner, nullptr);
            WorkDlg dialog;
            outer = &dialog;
            dialog.DoModal();
            ended << QStringLiteral("outer");
        },
        &owner, nullptr);
    ASSERT_FALSE(outer.isNull());
    ASSERT_FALSE(inner.isNull());
    EXPECT_EQ(Fiber::SuspendedCount(), 2);
    outer->EndDialog(IDOK);
    ASSERT_TRUE(PumpUntil([&] { return ended.size() == 1; }));
    inner->EndDialog(IDOK);
    ASSERT_TRUE(PumpUntil([&] { return ended.size() == 2; }));
    EXPECT_EQ(ended, QStringList({"outer", "inner"}));
}

TEST(Fiber, AnOwnerThatGoesEndsItsFibersDialogsAsCancelledAndOnlyItsOwn) {
    const int owner = 0;
    const int other = 0;
    std::optional<int> mine;
    WaitingWork theirs;
    int dialogsAfterTheFirst = 0;
    Fiber::Start(
        [&] {
            WorkDlg dialog;
            mine = dialog.DoModal();
            // What it opens as it ends is ended too.
            WorkDlg next;
            ++dialogsAfterTheFirst;
            next.DoModal();
        },
        &owner, nullptr);
    theirs.Start(&other);
    EXPECT_EQ(Fiber::SuspendedCount(), 2);
    EXPECT_EQ(Fiber::EndAll(&owner), 0);
    ASSERT_TRUE(mine.has_value());
    EXPECT_EQ(*mine, IDCANCEL);
    EXPECT_EQ(dialogsAfterTheFirst, 1);
    EXPECT_FALSE(theirs.result.has_value());
    EXPECT_EQ(Fiber::SuspendedCount(), 1);
    ASSERT_FALSE(theirs.dialog.isNull());
    theirs.dialog->EndDialog(IDOK);
    ASSERT_TRUE(PumpUntil([&] { return theirs.result.has_value(); }));
    EXPECT_EQ(*theirs.result, IDOK);
    EXPECT_EQ(Fiber::SuspendedCount(), 0);
}

// A step's wait on a fiber holds nothing beneath it: the reply comes while a
// loop opened meanwhile (the operator's box) runs, and the step ends inside
// that loop, before the loop returns.
TEST(Fiber, AWaitApartEndsInsideALoopOpenedAfterIt) {
    const int owner = 0;
    bool replied = false;
    std::optional<bool> waited;
    bool dialogsApart = false;
    Fiber::Start(
        [&] {
            dialogsApart = Fiber::DialogsWaitApart();
            waited = WaitUntil(
                30.0, [&] { return replied; }, nullptr);
        },
        &owner, nullptr);
    EXPECT_TRUE(dialogsApart);
    EXPECT_FALSE(waited.has_value());
    EXPECT_EQ(Fiber::SuspendedCount(), 1);
    // The wait still runs, though nothing of it is on this stack.
    EXPECT_EQ(RunningWaits(), 1);
    EXPECT_EQ(WaitsOnThisStack(), 0);

    QEventLoop box;
    bool endedInsideTheBox = false;
    QTimer::singleShot(0, [&] {
        replied = true;
        WhenSeen([&] { return waited.has_value(); },
                 [&](bool seen) {
                     endedInsideTheBox = seen;
                     box.quit();
                 });
    });
    box.exec();
    EXPECT_TRUE(endedInsideTheBox);
    ASSERT_TRUE(waited.has_value());
    EXPECT_TRUE(*waited);
    EXPECT_EQ(Fiber::SuspendedCount(), 0);
}

// The wait's time counts as it does in place: without a reply it ends false
// once its time is up, and a delay lasts its time.
TEST(Fiber, AWaitApartEndsAtItsTime) {
    const int owner = 0;
    std::optional<bool> waited;
    bool delayed = false;
    Fiber::Start(
        [&] {
            const QElapsedTimer clock = [] {
                QElapsedTimer started;
                started.start();
                return started;
            }();
            Delay(0.05, 1);
            delayed = clock.elapsed() >= 50;
            waited = WaitUntil(
                0.05, [] { return false; }, nullptr);
        },
        &owner, nullptr);
    EXPECT_FALSE(waited.has_value());
    ASSERT_TRUE(PumpUntil([&] { return waited.has_value(); }));
    EXPECT_TRUE(delayed);
    EXPECT_FALSE(*waited);
}

// Events a step handles as it goes (a scan between its points) are left to
// the loop beneath, and the step goes on at that loop's next pass.
TEST(Fiber, WaitingEventsHandledApartAreLeftToTheLoopBeneath) {
    const int owner = 0;
    bool handled = false;
    std::optional<bool> handledWhenBack;
    Fiber::Start(
        [&] {
            QTimer::singleShot(0, [&] { handled = true; });
            ProcessWaitingMessages();
            handledWhenBack = handled;
        },
        &owner, nullptr);
    EXPECT_FALSE(handledWhenBack.has_value());
    ASSERT_TRUE(PumpUntil([&] { return handledWhenBack.has_value(); }));
    EXPECT_TRUE(*handledWhenBack);
}

// An owner that goes first lets its waiting steps run on in place: the wait
// goes on until it settles, and the work ends before EndAll returns.
TEST(Fiber, AnOwnerThatGoesLetsAWaitApartRunOnInPlace) {
    const int owner = 0;
    bool replied = false;
    std::optional<bool> waited;
    bool after = false;
    Fiber::Start(
        [&] {
            waited = WaitUntil(
                30.0, [&] { return replied; }, nullptr);
            // A later wait runs in place too.
            Delay(0.01, 1);
            after = true;
        },
        &owner, nullptr);
    ASSERT_EQ(Fiber::SuspendedCount(), 1);
    QTimer::singleShot(20, [&] { replied = true; });
    EXPECT_EQ(Fiber::EndAll(&owner), 0);
    ASSERT_TRUE(waited.has_value());
    EXPECT_TRUE(*waited);
    EXPECT_TRUE(after);
    EXPECT_EQ(Fiber::SuspendedCount(), 0);
}

// A wait apart costs nothing while nothing comes: the loop beneath sleeps, and
// the work is looked at again only at the passes that handled an event and at
// the wait's own deadline, never on a tick of its own.
TEST(Fiber, AWaitApartIsLookedAtOnlyWhenAnEventCameAndAtItsDeadline) {
    const int owner = 0;
    std::optional<bool> waited;
    int looks = 0;
    QEventLoop beneath;
    QElapsedTimer clock;
    clock.start();
    Fiber::Start(
        [&] {
            waited = WaitUntil(
                0.3,
                [&] {
                    ++looks;
                    return false;
                },
                nullptr);
            beneath.quit();
        },
        &owner, nullptr);
    ASSERT_FALSE(waited.has_value());
    const int looksBefore = looks;
    // A few events of the program's own come meanwhile.
    int events = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] {
        if (++events == 5)
            other.stop();
    });
    other.start(20);
    beneath.exec();
    ASSERT_TRUE(waited.has_value());
    EXPECT_FALSE(*waited);
    EXPECT_GE(clock.elapsed(), 300);
    // One look per event at most, and the deadline's.
    EXPECT_LE(looks - looksBefore, events + 2);
}

// Every wait a step or a handler makes suspends it, and ends at its own event
// while a loop opened meanwhile (the operator's box) still runs.
struct ApartRoad {
    const char* name;
    // Waits on the fiber; true when it ended as it should.
    std::function<bool(bool& busy, int& state)> wait;
    // What the wait waits for, given in the box's loop.
    std::function<void(bool& busy, int& state)> reply;
};

class WaitsApartTest : public ::testing::TestWithParam<ApartRoad> {};

TEST_P(WaitsApartTest, TheWaitEndsAtItsEventWhileTheOperatorsBoxStaysOpen) {
    const int owner = 0;
    bool busy = true;
    int state = 0;
    std::optional<bool> waited;
    Fiber::Start([&] { waited = GetParam().wait(busy, state); }, &owner, nullptr);
    ASSERT_FALSE(waited.has_value());
    EXPECT_EQ(Fiber::SuspendedCount(), 1);
    bool boxOpenAtTheEnd = false;
    MessageBoxScript show([&](const MessageBoxRecord&) {
        QTimer::singleShot(0, [&] {
            GetParam().reply(busy, state);
            WhenSeen([&] { return waited.has_value(); },
                     [&](bool seen) {
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         boxOpenAtTheEnd = seen && box && box->isVisible();
                         ASSERT_NE(box, nullptr);
                         OperatorKey(box, Qt::Key_Return);
                     });
        });
        return MessageBoxScript::kShow;
    });
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("Notes"), QStringLiteral("Editor"), MB_OK), IDOK);
    EXPECT_TRUE(boxOpenAtTheEnd);
    ASSERT_TRUE(waited.has_value());
    EXPECT_TRUE(*waited);
    EXPECT_EQ(Fiber::SuspendedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, WaitsApartTest,
    ::testing::Values(ApartRoad{"Delay",
                                [](bool&, int&) {
                                    QElapsedTimer clock;
                                    clock.start();
                                    Delay(0.02, 1);
                                    return clock.elapsed() >= 20;
                                },
                                [](bool&, int&) {}},
                      ApartRoad{"WaitUntil",
                                [](bool& busy, int&) {
                                    return WaitUntil(
                                        30.0, [&busy] { return !busy; }, nullptr);
                                },
                                [](bool& busy, int&) { busy = false; }},
                      ApartRoad{"Blocking",
                                [](bool& busy, int&) {
                                    bool abort = false;
                                    return Blocking(30.0, &busy, &abort).Wait();
                                },
                                [](bool& busy, int&) { busy = false; }},
                      ApartRoad{"BlockingTriState",
                                [](bool&, int& state) {
                                    bool abort = false;
                                    return BlockingTriState(30.0, &state, &abort).Wait();
                                },
                                [](bool&, int& state) { state = 1; }},
                      ApartRoad{"AbortFlag",
                                [](bool& busy, int&) {
                                    static bool abort;
                                    abort = false;
                                    QTimer::singleShot(0, [] { abort = true; });
                                    return !Blocking(30.0, &busy, &abort).Wait() && busy;
                                },
                                [](bool&, int&) {}},
                      ApartRoad{"ProcessWaitingMessages",
                                [](bool&, int&) {
                                    bool handled = false;
                                    QTimer::singleShot(0, [&handled] { handled = true; });
                                    ProcessWaitingMessages();
                                    return handled;
                                },
                                [](bool&, int&) {}}),
    [](const ::testing::TestParamInfo<ApartRoad>& info) { return std::string(info.param.name); });

// An object the work gave deleteLater before a wait apart is still there when
// the wait returns, as it is after a wait in place, however many events the
// loop beneath handled meanwhile; it is deleted once the work has ended.
TEST(Fiber, WhatTheWorkGaveDeleteLaterLivesThroughItsWaitApart) {
    const int owner = 0;
    bool replied = false;
    std::optional<bool> aliveAfterTheWait;
    QPointer<QObject> given = new QObject;
    QEventLoop beneath;
    // The work starts as a handler of the loop does, as a process's start.
    QTimer::singleShot(0, [&] {
        Fiber::Start(
            [&] {
                given->deleteLater();
                WaitUntil(
                    30.0, [&] { return replied; }, nullptr);
                aliveAfterTheWait = !given.isNull();
            },
            &owner, nullptr);
    });
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (++ticks == 5)
            replied = true;
        if (aliveAfterTheWait.has_value() && given.isNull())
            beneath.quit();
    });
    tick.start(2);
    QTimer::singleShot(10000, &beneath, &QEventLoop::quit);
    beneath.exec();
    ASSERT_TRUE(aliveAfterTheWait.has_value());
    EXPECT_TRUE(*aliveAfterTheWait);
    EXPECT_TRUE(given.isNull());
    EXPECT_EQ(Fiber::SuspendedCount(), 0);
}

// What the work gives deleteLater in a run that a loop's pass resumed (the
// step after its first wait, as a scan's next point) lives through its next
// wait apart as well; several works resumed in one pass keep each their own:
// the work that ended lets its object go at once, the one that waits on
// keeps its object until it ends; and what the loop's own handlers give
// deleteLater meanwhile goes at once, held by no work that waits.
TEST(Fiber, WhatEachResumedRunGaveDeleteLaterLivesThroughItsOwnWaitApartOnly) {
    const int owner = 0;
    bool first = false;
    bool second = false;
    bool ended = false;
    QPointer<QObject> endingWorks = new QObject;
    QPointer<QObject> waitingWorks = new QObject;
    QPointer<QObject> handlers = new QObject;
    std::optional<bool> endingWorksGoneBeforeTheSecond;
    std::optional<bool> handlersGoneBeforeTheSecond;
    std::optional<bool> aliveAfterTheWait;
    QEventLoop beneath;
    QTimer::singleShot(0, [&] {
        // Both wait for the same reply, so one pass resumes both, in turn.
        Fiber::Start(
            [&] {
                WaitUntil(
                    30.0, [&] { return first; }, nullptr);
                endingWorks->deleteLater();
            },
            &owner, nullptr);
        Fiber::Start(
            [&] {
                WaitUntil(
                    30.0, [&] { return first; }, nullptr);
                waitingWorks->deleteLater();
                WaitUntil(
                    30.0, [&] { return second; }, nullptr);
                aliveAfterTheWait = !waitingWorks.isNull();
                ended = true;
            },
            &owner, nullptr);
    });
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        if (ticks == 2)
            first = true;
        if (ticks == 3)
            handlers->deleteLater();
        if (ticks == 6) {
            endingWorksGoneBeforeTheSecond = endingWorks.isNull();
            handlersGoneBeforeTheSecond = handlers.isNull();
            second = true;
        }
        if (ended && waitingWorks.isNull())
            beneath.quit();
    });
    tick.start(2);
    QTimer::singleShot(10000, &beneath, &QEventLoop::quit);
    beneath.exec();
    ASSERT_TRUE(aliveAfterTheWait.has_value());
    EXPECT_TRUE(*aliveAfterTheWait);
    EXPECT_TRUE(waitingWorks.isNull());
    ASSERT_TRUE(endingWorksGoneBeforeTheSecond.has_value());
    EXPECT_TRUE(*endingWorksGoneBeforeTheSecond);
    EXPECT_TRUE(*handlersGoneBeforeTheSecond);
    EXPECT_EQ(Fiber::SuspendedCount(), 0);
}

// The writes this thread has made so far (each post to its loop writes one
// to wake it), as the system counts them.
qint64 ThreadWrites() {
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("syscw:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A switch into work on a fiber and back writes nothing: a step that looks
// at the waiting events round after round (a scan's points) costs the loop's
// pass that resumes it two marks, the second of which is the pass's wake,
// and the wake the step's layout before it suspends asks for while the first
// mark waits to be delivered.
TEST(Fiber, ARoundOfAStepApartWritesOnlyWhatItsPassNeeds) {
    constexpr int kRounds = 1000;
    const int owner = 0;
    int rounds = 0;
    qint64 writes = -1;
    QEventLoop beneath;
    QTimer::singleShot(0, [&] {
        Fiber::Start(
            [&] {
                const qint64 before = ThreadWrites();
                for (rounds = 0; rounds < kRounds; ++rounds)
                    ProcessWaitingMessages();
                writes = ThreadWrites() - before;
                beneath.quit();
            },
            &owner, nullptr);
    });
    QTimer::singleShot(30000, &beneath, &QEventLoop::quit);
    beneath.exec();
    ASSERT_EQ(rounds, kRounds);
    ASSERT_GE(writes, 0);
    EXPECT_LE(writes, 3 * kRounds);
    EXPECT_EQ(Fiber::SuspendedCount(), 0);
}

// Work that keeps a window across its wait holds it by a guarded pointer: a
// dialog or a box whose owner goes while the work waits on it apart goes with
// it, and the work goes on as cancelled.
TEST(Fiber, AWindowWhoseOwnerGoesWhileItsWorkWaitsResumesTheWorkAsCancelled) {
    const int owner = 0;
    auto* dialogsOwner = new QWidget;
    auto* boxesOwner = new QWidget;
    boxesOwner->show();
    std::optional<int> dialogResult;
    std::optional<int> boxAnswer;
    QPointer<WorkDlg> shown;
    Fiber::Start(
        [&] {
            auto* dialog = new WorkDlg;
            dialog->setParent(dialogsOwner, dialog->windowFlags());
            shown = dialog;
            dialogResult = dialog->DoModal();
        },
        &owner, nullptr);
    MessageBoxScript show([](const MessageBoxRecord&) { return MessageBoxScript::kShow; });
    Fiber::Start(
        [&] {
            boxAnswer = MessageBox(boxesOwner, QStringLiteral("Go on?"), QStringLiteral("Step"),
                                   MB_OKCANCEL);
        },
        &owner, nullptr);
    ASSERT_FALSE(shown.isNull());
    ASSERT_EQ(Fiber::SuspendedCount(), 2);
    delete dialogsOwner;
    delete boxesOwner;
    EXPECT_TRUE(shown.isNull());
    ASSERT_TRUE(PumpUntil([&] { return dialogResult.has_value() && boxAnswer.has_value(); }));
    EXPECT_EQ(*dialogResult, IDCANCEL);
    EXPECT_EQ(*boxAnswer, IDCANCEL);
    EXPECT_EQ(Fiber::SuspendedCount(), 0);
}

// A handler's own wait for the instrument (a jog) suspends its fiber: a box
// a window opens from the loop beneath never holds the handler's end.
TEST(Fiber, AHandlersWaitEndsWhileABoxOpenedBesideItStaysOpen) {
    const int owner = 0;
    bool replied = false;
    std::optional<bool> waited;
    bool boxOpenAtTheEnd = false;
    int answer = 0;
    MessageBoxScript show([&](const MessageBoxRecord&) {
        QTimer::singleShot(0, [&] {
            replied = true;
            WhenSeen([&] { return waited.has_value(); },
                     [&](bool seen) {
                         EXPECT_TRUE(seen) << "the handler's wait was held by the box";
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         boxOpenAtTheEnd = seen && box && box->isVisible();
                         ASSERT_NE(box, nullptr);
                         OperatorKey(box, Qt::Key_Return);
                     });
        });
        return MessageBoxScript::kShow;
    });
    // The operator's box opens from the loop that runs once the handler waits.
    QTimer::singleShot(0, [&] {
        answer = MessageBox(nullptr, QStringLiteral("Notes"), QStringLiteral("Editor"), MB_OK);
    });
    Fiber::Start(
        [&] {
            waited = WaitUntil(
                30.0, [&] { return replied; }, nullptr);
        },
        &owner, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return answer != 0; }, 30.0));
    ASSERT_TRUE(waited.has_value());
    EXPECT_TRUE(*waited);
    EXPECT_TRUE(boxOpenAtTheEnd);
}

// A box a step opens itself suspends the step: a wait in place beneath the
// loop that resumed the step (another request's handler) ends at its reply
// while the step's box stays open.
TEST(Fiber, AStepsOwnBoxNeverHoldsAWaitInPlaceBeneathIt) {
    const int owner = 0;
    bool goOn = false;
    bool replied = false;
    std::optional<int> stepAnswer;
    std::optional<bool> handlerWaited;
    MessageBoxScript show([&](const MessageBoxRecord&) {
        // The step's box is open: the handler's reply comes now.
        QTimer::singleShot(0, [&] {
            replied = true;
            WhenSeen([&] { return handlerWaited.has_value(); },
                     [&](bool seen) {
                         EXPECT_TRUE(seen) << "the handler's wait was held by the step's box";
                         if (auto* box =
                                 qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                             OperatorKey(box, Qt::Key_Return);
                     });
        });
        return MessageBoxScript::kShow;
    });
    Fiber::Start(
        [&] {
            WaitUntil(
                30.0, [&] { return goOn; }, nullptr);
            stepAnswer =
                MessageBox(nullptr, QStringLiteral("Fit failed"), QStringLiteral("Step"), MB_OK);
        },
        &owner, nullptr);
    ASSERT_FALSE(stepAnswer.has_value());
    // A handler on the thread's own stack waits in place for its reply; the
    // step goes on inside that wait and opens its box.
    QTimer::singleShot(0, [&] { goOn = true; });
    handlerWaited = WaitUntil(
        30.0, [&] { return replied; }, nullptr);
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    EXPECT_TRUE(*handlerWaited);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(stepAnswer.has_value());
    OperatorKey(box, Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return stepAnswer.has_value(); }));
    EXPECT_EQ(*stepAnswer, IDOK);
    EXPECT_EQ(Fiber::SuspendedCount(), 0);
}

// A file dialog a step opens suspends the step as its boxes do: a wait in
// place beneath the loop that resumed the step ends at its reply while the
// dialog stays open, and the operator's Cancel then resumes the step.
TEST(Fiber, AStepsFileDialogNeverHoldsAWaitInPlaceBeneathIt) {
    const int owner = 0;
    bool goOn = false;
    bool replied = false;
    std::optional<std::optional<QString>> chosen;
    std::optional<bool> handlerWaited;
    bool watched = false;
    FileDialogScript show(FileDialogScript::kShow);
    Fiber::Start(
        [&] {
            WaitUntil(
                30.0, [&] { return goOn; }, nullptr);
            FileDialogRequest request;
            request.title = QStringLiteral("Select Program");
            chosen = GetFilePath(request);
        },
        &owner, nullptr);
    ASSERT_FALSE(chosen.has_value());
    const auto shownDialog = [] {
        return qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    };
    // The step's dialog is open: the handler's reply comes now. Should the
    // dialog hold the handler, it is cancelled after a while instead.
    WhenSeen([&] { return shownDialog() && shownDialog()->isVisible(); },
             [&](bool seen) {
                 EXPECT_TRUE(seen);
                 replied = true;
                 WhenSeen([&] { return handlerWaited.has_value(); },
                          [&](bool waited) {
                              watched = true;
                              EXPECT_TRUE(waited) << "the handler's wait was held by the dialog";
                              if (!waited && shownDialog())
                                  OperatorKey(shownDialog(), Qt::Key_Escape);
                          },
                          3000);
             });
    // A handler on the thread's own stack waits in place for its reply; the
    // step goes on inside that wait and opens its dialog.
    QTimer::singleShot(0, [&] { goOn = true; });
    handlerWaited = WaitUntil(
        30.0, [&] { return replied; }, nullptr);
    EXPECT_TRUE(*handlerWaited);
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(chosen.has_value());
    EXPECT_EQ(show.Requests().size(), 1);
    OperatorKey(dialog, Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([&] { return chosen.has_value() && watched; }));
    EXPECT_EQ(*chosen, std::nullopt);
    EXPECT_EQ(Fiber::SuspendedCount(), 0);
}

// A dialog whose own work (a step on a fiber of its own) may still run after
// it ended.
class DialogWithWork : public WorkDlg {
public:
    explicit DialogWithWork(const bool& workRunning) : m_workRunning(workRunning) {}

protected:
    bool ReadyToReturn() const override { return !m_workRunning; }

private:
    const bool& m_workRunning;
};

// The code waiting apart on such a dialog goes on only once that work has
// returned, on every road: the dialog's end, and its owner's end (EndAll).
class ReadyToReturnTest : public ::testing::TestWithParam<bool> {};

TEST_P(ReadyToReturnTest, TheWaitingCodeGoesOnOnlyOnceTheDialogsWorkHasReturned) {
    const bool byTheOwnersEnd = GetParam();
    const int handlers = 0;
    const int steps = 0;
    bool workRunning = true;
    bool replied = false;
    bool workReturnedFirst = false;
    std::optional<int> result;
    QPointer<WorkDlg> shown;
    Fiber::Start(
        [&] {
            WaitUntil(
                30.0, [&] { return replied; }, nullptr);
            workRunning = false;
            workReturnedFirst = !result.has_value();
        },
        &steps, nullptr);
    Fiber::Start(
        [&] {
            DialogWithWork dialog(workRunning);
            shown = &dialog;
            result = dialog.DoModal();
        },
        &handlers, nullptr);
    ASSERT_FALSE(shown.isNull());
    shown->EndDialog(IDOK);
    QTimer::singleShot(20, [&] { replied = true; });
    if (byTheOwnersEnd) {
        EXPECT_EQ(Fiber::EndAll(&handlers), 0);
    }
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(workReturnedFirst);
    EXPECT_FALSE(workRunning);
    EXPECT_EQ(Fiber::SuspendedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, ReadyToReturnTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OwnersEnd" : "DialogsEnd");
                         });

} // namespace
