// Work on a fiber waits for its dialog without holding the code beneath it:
// the dialog's end resumes the work from whatever loop then runs, a box
// opened above that dialog included; inside a wait or a loop of its own the
// work runs its dialog's loop as before; an owner that goes first ends its
// fibers' dialogs as cancelled.
#include "framework/fiber.h"
#include "framework/ui/dialog.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "support/operatorinput.h"
#include "support/pumpuntil.h"
#include "support/whenseen.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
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

} // namespace
