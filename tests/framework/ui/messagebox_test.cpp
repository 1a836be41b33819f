/*
 * Checks message boxes and beeps where no operator can answer. The type flags decide which answers
 * a box offers and which is the default; a MessageBoxScript in scope then answers from its planned
 * list or its callback and records each box, and without a script the default is returned and the
 * box is logged. Scripts answer only boxes from the test's own thread. The log is shared by the
 * tests, so those that read it empty it first.
 */
#include "framework/log.h"
#include "framework/settings.h"
#include "framework/ui/messagebox.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

bool logged(const QStringList& lines, const QString& text) {
    for (const QString& line : lines) {
        if (line.contains(text))
            return true;
    }
    return false;
}

} // namespace

// The default flag picks a button by position, and a position the box lacks falls back to the
// first button: MB_YESNO with MB_DEFBUTTON3 offers two buttons, so the default is IDYES, while
// MB_YESNOCANCEL with the same flag gives IDCANCEL.
TEST(MessageBox, DefaultAnswerFollowsTheButtonsAndTheDefaultFlag) {
    struct Case {
        UINT type;
        QList<int> answers;
        int defaultAnswer;
    };
    const QList<Case> cases = {
        {MB_OK, {IDOK}, IDOK},
        {MB_OK | MB_DEFBUTTON3, {IDOK}, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO},
        {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY},
        // Error boxes of the drivers: topmost and in front, which changes nothing here.
        {0x50010, {IDOK}, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(MessageBoxAnswers(c.type), c.answers);
        EXPECT_EQ(MessageBoxDefaultAnswer(c.type), c.defaultAnswer);
    }
}

// Two answers are planned for four boxes, so the first two boxes use up the list and the last two
// get their defaults. Such boxes are still recorded, which is why four records are expected while
// Planned() is 0.
TEST(MessageBox, ScriptAnswersInTurnAndRecordsEachBox) {
    MessageBoxScript script({IDNO, IDRETRY});
    EXPECT_EQ(MessageBox(QStringLiteral("Overwrite the profile?"), QStringLiteral("Profiles"),
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
              IDNO);
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("Tracker not ready."), QStringLiteral("Tracker"),
                         MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_TOPMOST),
              IDRETRY);
    // Nothing planned any more: the default answer.
    EXPECT_EQ(MessageBox(QStringLiteral("Save changes?"), QStringLiteral("Vantorel"),
                         MB_YESNOCANCEL | MB_DEFBUTTON3),
              IDCANCEL);
    // No caption is passed here; the record checked below shows the application's name in its
    // place.
    EXPECT_EQ(AfxMessageBox(QStringLiteral("Could not terminate tracker."), MB_ICONERROR), IDOK);
    EXPECT_EQ(script.Planned(), 0);

    const QList<MessageBoxRecord>& boxes = script.Boxes();
    ASSERT_EQ(boxes.size(), 4);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Overwrite the profile?"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Profiles"));
    // The record holds the type split into its parts, so icon and buttons compare equal without
    // the default flag or MB_TOPMOST mixed in.
    EXPECT_EQ(boxes[0].icon, MB_ICONQUESTION);
    EXPECT_EQ(boxes[0].buttons, MB_YESNO);
    EXPECT_EQ(boxes[0].defaultAnswer, IDNO);
    EXPECT_EQ(boxes[0].answer, IDNO);
    // MB_ICONEXCLAMATION and MB_ICONWARNING are two names for one value, as are MB_ICONERROR and
    // MB_ICONSTOP below.
    EXPECT_EQ(boxes[1].icon, MB_ICONWARNING);
    EXPECT_EQ(boxes[1].buttons, MB_RETRYCANCEL);
    EXPECT_EQ(boxes[1].defaultAnswer, IDRETRY);
    EXPECT_EQ(boxes[2].answer, IDCANCEL);
    EXPECT_EQ(boxes[3].caption, AppSettings::ApplicationName());
    EXPECT_EQ(boxes[3].icon, MB_ICONSTOP);
}

TEST(MessageBox, AnAnswerTheBoxDoesNotOfferTakesTheDefault) {
    AppLog::TakeRecentLines();
    // IDYES is 6, the number the log line must name. An MB_OK box has no such button, so the
    // planned answer gives way to IDOK, and the record holds the answer returned rather than the
    // one planned.
    MessageBoxScript script({IDYES});
    EXPECT_EQ(MessageBox(QStringLiteral("Done."), QStringLiteral("Check"), MB_OK), IDOK);
    EXPECT_EQ(script.Boxes().at(0).answer, IDOK);
    EXPECT_TRUE(logged(AppLog::TakeRecentLines(), QStringLiteral("has no button for answer 6")));
}

TEST(MessageBox, CallbackSeesTheBoxBeforeAnswering) {
    // Returning 0 leaves the box to its default. The first text contains "delete" and gets IDYES
    // against its default; the second does not, so MB_DEFBUTTON2 makes it IDNO.
    MessageBoxScript script([](const MessageBoxRecord& box) {
        return box.text.contains(QStringLiteral("delete")) ? IDYES : 0;
    });
    EXPECT_EQ(MessageBox(QStringLiteral("Really delete target T1?"), QStringLiteral("Targets"),
                         MB_YESNO | MB_DEFBUTTON2),
              IDYES);
    EXPECT_EQ(MessageBox(QStringLiteral("Keep the frame?"), QStringLiteral("Frames"),
                         MB_YESNO | MB_DEFBUTTON2),
              IDNO);
    EXPECT_EQ(script.Boxes().size(), 2);
}

// The inner script takes the first box without using up the outer one's planned IDYES, which is
// still there for the second box.
TEST(MessageBox, TheNewestScriptAnswersUntilItEnds) {
    MessageBoxScript outer({IDYES});
    {
        MessageBoxScript inner({IDNO});
        EXPECT_EQ(MessageBox(QStringLiteral("a"), QStringLiteral("c"), MB_YESNO), IDNO);
        EXPECT_EQ(inner.Boxes().size(), 1);
    }
    EXPECT_EQ(MessageBox(QStringLiteral("b"), QStringLiteral("c"), MB_YESNO), IDYES);
    EXPECT_EQ(outer.Boxes().size(), 1);
}

TEST(MessageBox, UnattendedBoxesTakeTheDefaultAndGoToTheLog) {
    // The tests run offscreen: with no script nobody could answer.
    EXPECT_TRUE(IsUnattended());
    AppLog::TakeRecentLines();
    EXPECT_EQ(MessageBox(QStringLiteral("Beam lost.\nRecover?"),
                         QStringLiteral("Measurement Error"),
                         MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2),
              IDNO);
    EXPECT_EQ(MessageBox(QStringLiteral("Level is off."), QStringLiteral("Level"), MB_ICONWARNING),
              IDOK);
    const QStringList lines = AppLog::TakeRecentLines();
    // One line for each box, in the order shown. The icon sets the level: MB_ICONERROR logs as
    // error and MB_ICONWARNING as warning.
    ASSERT_EQ(lines.size(), 2);
    // The box's line break is written out: the box is one line of the log.
    EXPECT_TRUE(lines[0].contains(
        QStringLiteral("[error] vexlar: Message box \"Measurement Error\": Beam lost.\\nRecover? "
                       "[answer: No]")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("[warning] vexlar: Message box \"Level\"")));

    SetUnattended(true);
    EXPECT_TRUE(IsUnattended());
    // Clears the flag again so that it does not stay set for later tests.
    SetUnattended(false);
}

// The box gets its default, IDNO, and the script's IDYES stays planned, so a thread cannot use up
// an answer meant for the test's own boxes.
TEST(MessageBox, ABoxFromAReaderThreadNeverReachesTheScript) {
    MessageBoxScript script({IDYES});
    int answer = 0;
    QThread* reader = QThread::create([&] {
        answer = MessageBox(QStringLiteral("Port closed."), QStringLiteral("Serial"),
                            MB_YESNO | MB_DEFBUTTON2);
    });
    reader->start();
    // The thread must have finished before it is deleted, as Qt does not allow a running QThread
    // to be destroyed. Waiting also makes it sound to read the answer it wrote.
    ASSERT_TRUE(reader->wait(5000));
    delete reader;
    EXPECT_EQ(answer, IDNO);
    EXPECT_TRUE(script.Boxes().isEmpty());
    EXPECT_EQ(script.Planned(), 1);
}

// The tone asked for lasts 3000 ms, so a Beep that waited for its end would break the 1000 ms
// limit below. The recorder also takes the call made on another thread, and waiting for that
// thread fixes it as the third.
TEST(Beep, SoundsAreRecordedAndDoNotBlock) {
    BeepRecorder recorder;
    QElapsedTimer timer;
    timer.start();
    MessageBeep(MB_ICONHAND);
    Beep(880, 3000);
    QThread* reader = QThread::create([] { MessageBeep(MB_ICONEXCLAMATION); });
    reader->start();
    ASSERT_TRUE(reader->wait(5000));
    delete reader;
    EXPECT_LT(timer.elapsed(), 1000);

    const QList<BeepCall> calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_FALSE(calls[0].tone);
    EXPECT_EQ(calls[0].kind, MB_ICONHAND);
    EXPECT_TRUE(calls[1].tone);
    EXPECT_EQ(calls[1].frequency, 880u);
    EXPECT_EQ(calls[1].duration, 3000u);
    EXPECT_EQ(calls[2].kind, MB_ICONEXCLAMATION);
}
