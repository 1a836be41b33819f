/*
 * Checks a set of weather values, a log of dated entries with its viewer, and a prompt that asks
 * for one line of text. Nothing here waits for a person: scripts answer the viewer, the file
 * dialog, the message box and the prompt, and each has to be in place before the call that opens
 * its dialog. Time is controlled in the same way, through a replaceable source in Clock that
 * outlives a single test, so the tests that set it also put it back. Text written to the
 * application log is read back through AppLog.
 */
#include "framework/clock.h"
#include "framework/log.h"
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/filedialog.h"
#include "framework/ui/messagebox.h"
#include "ulvo/askuser.h"
#include "ulvo/logwrapper.h"
#include "ulvo/weatherman.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each value has a valid mark of its own, kept apart from the number. InvalidateAll clears the
// marks but leaves the last temperature and the time stamp readable, so a caller has to check the
// mark before using a number.
TEST(WeatherManTest, SettersMarkValidAndInvalidateKeepsValues) {
    WeatherMan weather;
    EXPECT_FALSE(weather.ValidTemperature());
    EXPECT_FALSE(weather.ValidPressure());
    EXPECT_FALSE(weather.ValidHumidity());

    weather.SetTemperature(21.5f);
    weather.SetPressure(755.0f);
    EXPECT_TRUE(weather.ValidTemperature());
    EXPECT_TRUE(weather.ValidPressure());
    EXPECT_FALSE(weather.ValidHumidity());
    EXPECT_FALSE(weather.AllValid());
    weather.SetHumidity(40.0f);
    EXPECT_TRUE(weather.AllValid());

    weather.SetTimeStamp(1700000000);
    weather.InvalidateAll();
    EXPECT_FALSE(weather.ValidTemperature() || weather.ValidPressure() || weather.ValidHumidity());
    EXPECT_EQ(weather.GetTemperature(), 21.5f);
    EXPECT_EQ(weather.GetTimeStamp(), 1700000000);
}

// Values are kept in °C and mmHg and converted on the way in and out: 20 * 9 / 5 + 32 = 68 °F, 762
// / 25.4 = 30 inHg, and 29.92 * 25.4 = 759.968 mmHg. At -40 both temperature scales read the same.
TEST(WeatherManTest, HostUnits) {
    WeatherMan weather;
    weather.SetTemperature(20.0f);
    weather.SetPressure(762.0f);
    EXPECT_FLOAT_EQ(weather.GetTemperatureF(), 68.0f);
    EXPECT_FLOAT_EQ(weather.GetPressureInHg(), 30.0f);
    weather.SetTemperatureF(-40.0f);
    EXPECT_FLOAT_EQ(weather.GetTemperature(), -40.0f);
    weather.SetPressureInHg(29.92f);
    EXPECT_NEAR(weather.GetPressure(), 759.968f, 1e-3);
}

TEST(WeatherManTest, NotReadMark) {
    WeatherMan weather;
    EXPECT_FALSE(weather.IsMarkedNotRead());
    weather.MarkNotRead();
    EXPECT_TRUE(weather.IsMarkedNotRead());
    // The mark lives in the humidity itself, as a valid value of -42. Code that asks only
    // ValidHumidity would therefore take a marked object for a real reading.
    EXPECT_TRUE(weather.ValidHumidity());
    EXPECT_EQ(weather.GetHumidity(), -42.0f);
    weather.InvalidateAll();
    EXPECT_FALSE(weather.IsMarkedNotRead());
    weather.SetHumidity(45.0f);
    EXPECT_FALSE(weather.IsMarkedNotRead());
}

TEST(WeatherManTest, StampNowUsesTheClock) {
    Clock::SetLocalTimeSource([] { return QDateTime::fromSecsSinceEpoch(1234567890); });
    WeatherMan weather;
    weather.StampNow();
    Clock::SetLocalTimeSource({});
    EXPECT_EQ(weather.GetTimeStamp(), 1234567890);
}

TEST(LogWrapperTest, EntriesAreDatedAndLogged) {
    const QDateTime when(QDate(2023, 11, 2), QTime(8, 15, 0));
    Clock::SetLocalTimeSource([when] { return when; });
    // Taking the lines also empties the store, so the lines taken further down come from this test
    // alone.
    AppLog::TakeRecentLines();
    LogWrapper log;
    // The three calls cover an entry with text only, one with text and detail lines, and one with
    // detail lines only, whose text stays empty.
    log.AddEntry(QStringLiteral("Added (11/02/23 08:15:00)"), 150);
    log.AddEntry(QStringLiteral("IFM Ops Check Results"),
                 {QStringLiteral("line 1"), QStringLiteral("line 2")}, 150);
    log.AddEntry(QStringList{QStringLiteral("report only")}, 100);
    // The clock is put back before the first ASSERT, because a failed ASSERT leaves the test at
    // once and would skip it.
    Clock::SetLocalTimeSource({});

    ASSERT_EQ(log.GetCount(), 3);
    EXPECT_EQ(log.GetEntry(0).time, when);
    EXPECT_EQ(log.GetEntry(0).text, QStringLiteral("Added (11/02/23 08:15:00)"));
    EXPECT_TRUE(log.GetEntry(0).lines.isEmpty());
    EXPECT_EQ(log.GetEntry(1).lines.size(), 2);
    EXPECT_TRUE(log.GetEntry(2).text.isEmpty());
    EXPECT_EQ(log.GetEntry(2).significance, 100);

    const QString logged = AppLog::TakeRecentLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.contains(QStringLiteral("Added (11/02/23 08:15:00)")));
    // An entry with detail lines reaches the application log as a single line, its parts joined by
    // " | ".
    EXPECT_TRUE(logged.contains(QStringLiteral("IFM Ops Check Results | line 1 | line 2")));
}

TEST(LogWrapperTest, TheViewerShowsEveryEntryWithItsTimeUnderTheTitle) {
    const QDateTime when(QDate(2023, 11, 2), QTime(8, 15, 0));
    Clock::SetLocalTimeSource([when] { return when; });
    LogWrapper log;
    log.AddEntry(QStringLiteral("Created from SMR"), 150);
    log.AddEntry(QStringLiteral("IFM Ops Check Results"), {QStringLiteral("line 1")}, 150);
    Clock::SetLocalTimeSource({});
    // Detail lines are indented by four spaces and carry no time of their own. The text has no
    // line feed at its end.
    const QString expected = QStringLiteral("2023-11-02 08:15:00  Created from SMR\n"
                                            "2023-11-02 08:15:00  IFM Ops Check Results\n"
                                            "    line 1");
    EXPECT_EQ(log.ViewText(), expected);
    QString title;
    QString text;
    // Title and text are copied out while the dialog is open, since the checks run after ViewLog
    // has returned.
    DialogScript viewer(LogWrapper::kViewerDialogId, [&](Dialog& d) {
        title = d.windowTitle();
        text = d.GetDlgItemText(LogWrapper::kViewerTextId);
        d.ClickButton(IDOK);
    });
    log.ViewLog(QStringLiteral("copy: SMR"), 1);
    EXPECT_EQ(viewer.Runs(), 1);
    EXPECT_EQ(title, QStringLiteral("copy: SMR"));
    EXPECT_EQ(text, expected);
}

TEST(LogWrapperTest, AssignmentCopiesAndClearEmpties) {
    LogWrapper log;
    log.AddEntry(QStringLiteral("Created by Measuring."), 150);
    LogWrapper copy;
    copy.AddEntry(QStringLiteral("other"), 1);
    // Assignment replaces what the target held: "other" is gone, so the count below is 1 and not
    // 2. The copy also keeps its entry when the source is cleared.
    copy = log;
    EXPECT_EQ(copy, log);
    log.Clear();
    EXPECT_TRUE(log.IsEmpty());
    EXPECT_EQ(copy.GetCount(), 1);
}

TEST(LogWrapperTest, TheViewerSavesItsTextToTheChosenFileAndCopiesIt) {
    const QDateTime when(QDate(2023, 11, 2), QTime(8, 15, 0));
    Clock::SetLocalTimeSource([when] { return when; });
    LogWrapper log;
    log.AddEntry({QStringLiteral("Reflector definition 'SMR'")}, 100);
    Clock::SetLocalTimeSource({});
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("results.txt"));
    FileDialogScript files([&](const FileDialogRequest&) { return std::optional<QString>(path); });
    // Emptied first, so that text found there later can only come from the Copy button.
    QApplication::clipboard()->clear();
    DialogScript viewer(LogWrapper::kViewerDialogId, [&](Dialog& d) {
        // Save and Copy both leave the viewer open, so one run can press them in turn before OK
        // closes it.
        d.ClickButton(LogWrapper::kViewerSaveId);
        d.ClickButton(LogWrapper::kViewerCopyId);
        d.ClickButton(IDOK);
    });
    log.ViewLog(QStringLiteral("Reflector Center Results"), 1);
    ASSERT_EQ(files.Requests().size(), 1);
    EXPECT_FALSE(files.Requests()[0].open);
    EXPECT_EQ(files.Requests()[0].defaultExtension, QStringLiteral("txt"));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file ends with one line feed that the viewer's text and the clipboard lack. It is read
    // as raw bytes, so line ends translated on writing would fail here.
    EXPECT_EQ(saved.readAll(), (log.ViewText() + QLatin1Char('\n')).toUtf8());
    EXPECT_EQ(QApplication::clipboard()->text(), log.ViewText());
}

TEST(LogWrapperTest, ACancelledOrUnwritableSaveWritesNothing) {
    LogWrapper log;
    log.AddEntry(QStringLiteral("entry"), 100);
    {
        // An empty optional stands for a cancelled file dialog. The inner block ends this script
        // before the next one is installed.
        FileDialogScript files([](const FileDialogRequest&) { return std::optional<QString>(); });
        EXPECT_FALSE(log.SaveViewText());
    }
    QTemporaryDir folder;
    // The folder "missing" is never created, so the file cannot be opened for writing. The user is
    // told in one error box, and the save returns false as it does after a cancel.
    const QString path = folder.filePath(QStringLiteral("missing/results.txt"));
    FileDialogScript files([&](const FileDialogRequest&) { return std::optional<QString>(path); });
    MessageBoxScript boxes;
    EXPECT_FALSE(log.SaveViewText());
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONERROR);
    EXPECT_FALSE(QFile::exists(path));
}

// The answer argument goes both ways: it brings in the proposal and takes the edited text back
// only on OK. Both cases type "SMR 2", so the Cancel case shows that typed text is dropped.
TEST(AskUserTest, OKTakesTheEditedAnswerAndCancelKeepsTheProposal) {
    struct Case {
        int button;
        bool confirmed;
        QString answer;
    };
    const QList<Case> cases = {{IDOK, true, QStringLiteral("SMR 2")},
                               {IDCANCEL, false, QStringLiteral("SMR")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        QString shown;
        QString prompt;
        DialogScript ask(kAskUserDialogId, [&](Dialog& d) {
            // Read before the edit below, so it holds the proposal as the dialog first showed it.
            shown = d.GetDlgItemText(kAskUserAnswerId);
            prompt = d.GetDlgItemText(kAskUserPromptId);
            d.SetDlgItemText(kAskUserAnswerId, QStringLiteral("SMR 2"));
            d.ClickButton(c.button);
        });
        QString answer = QStringLiteral("SMR");
        EXPECT_EQ(AskUser(QStringLiteral("Set Name for this Reflector"), answer), c.confirmed);
        EXPECT_EQ(shown, QStringLiteral("SMR"));
        EXPECT_EQ(prompt, QStringLiteral("Set Name for this Reflector"));
        EXPECT_EQ(answer, c.answer);
    }
}

} // namespace
