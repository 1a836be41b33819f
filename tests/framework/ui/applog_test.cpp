/*
 * Checks the program's log from outside: each test writes lines and compares what TakeRecentLines
 * hands back and, in some, what the file at FilePath contains. Both stores serve the whole
 * process, and taking the recent lines empties that store, so tests drain it before they count.
 * Nothing here clears the file, which is why texts looked up in it carry a fresh UUID.
 */
#include "framework/log.h"
#include "framework/settings.h"

#include <QFile>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

QString unique(const QString& what) {
    return what + QLatin1Char(' ') + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A file that can't be opened reads as an empty string, so the failure shows in the caller's
// contains or count check.
QString logFile() {
    QFile file(AppLog::FilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(AppLog, LinesGoToTheProgramsFileInTheDataRoot) {
    EXPECT_EQ(AppLog::FilePath(), DataPaths::DataRoot() + QStringLiteral("/Logs/") +
                                      AppSettings::ApplicationName() + QStringLiteral(".log"));
    struct Case {
        void (*log)(const QString&);
        QString level;
    };
    const QList<Case> cases = {{AppLog::Info, QStringLiteral("[info]")},
                               {AppLog::Warning, QStringLiteral("[warning]")},
                               {AppLog::Error, QStringLiteral("[error]")}};
    AppLog::TakeRecentLines();
    for (const Case& c : cases) {
        const QString text = unique(QStringLiteral("Tracker started"));
        c.log(text);
        const QStringList recent = AppLog::TakeRecentLines();
        ASSERT_EQ(recent.size(), 1);
        EXPECT_TRUE(recent.first().endsWith(c.level + QStringLiteral(" vexlar: ") + text))
            << recent.first().toStdString();
        EXPECT_TRUE(logFile().contains(recent.first() + QLatin1Char('\n')));
    }
}

TEST(AppLog, InstalledHandlerTakesEveryCategory) {
    AppLog::Install();
    AppLog::TakeRecentLines();
    const QString text = unique(QStringLiteral("socket refused"));
    qWarning().noquote() << text;
    const QString own = unique(QStringLiteral("own line"));
    AppLog::Info(own);
    const QStringList recent = AppLog::TakeRecentLines();
    // Each message once, though both roads lead to the log.
    ASSERT_EQ(recent.size(), 2);
    EXPECT_TRUE(recent[0].endsWith(QStringLiteral("[warning] default: ") + text));
    EXPECT_TRUE(recent[1].endsWith(QStringLiteral("[info] vexlar: ") + own));
    const QString file = logFile();
    EXPECT_EQ(file.count(text), 1);
    EXPECT_EQ(file.count(own), 1);
}

TEST(AppLog, DebugOutputIsWrittenOnceItsRuleAsksForIt) {
    AppLog::Install();
    EXPECT_FALSE(lcVexlar().isDebugEnabled());
    EXPECT_TRUE(lcVexlar().isInfoEnabled());
    QLoggingCategory::setFilterRules(QStringLiteral("vexlar.debug=true"));
    AppLog::TakeRecentLines();
    const QString text = unique(QStringLiteral("xyz"));
    qCDebug(lcVexlar).noquote() << text;
    const QStringList recent = AppLog::TakeRecentLines();
    // Filter rules hold for the whole process. They are set back before the first ASSERT, which
    // could leave the test early and keep debug output on for later tests.
    QLoggingCategory::setFilterRules(QString());
    ASSERT_EQ(recent.size(), 1);
    EXPECT_TRUE(recent[0].endsWith(QStringLiteral("[debug] vexlar: ") + text));
    EXPECT_FALSE(lcVexlar().isDebugEnabled());
}

TEST(AppLog, ReaderThreadsLogWithoutLosingLines) {
    // Written and dropped before any thread starts, so it is not among the lines counted below.
    AppLog::Info(QStringLiteral("readers starting"));
    AppLog::TakeRecentLines();
    const QString tag = unique(QStringLiteral("reader"));
    constexpr int kThreads = 4;
    constexpr int kLines = 100;
    std::vector<std::unique_ptr<QThread>> readers;
    for (int t = 0; t < kThreads; ++t) {
        readers.emplace_back(QThread::create([t, tag] {
            for (int i = 0; i < kLines; ++i)
                AppLog::Info(QStringLiteral("%1 %2/%3").arg(tag).arg(t).arg(i));
        }));
        readers.back()->start();
    }
    // The lines may be counted only after all threads have finished; each gets up to ten seconds.
    for (auto& reader : readers)
        ASSERT_TRUE(reader->wait(10000));
    // 4 threads with 100 lines each make 400, well under the 1000 that the recent list holds, so a
    // missing line can't be put down to trimming.
    EXPECT_EQ(AppLog::TakeRecentLines().size(), kThreads * kLines);
    EXPECT_EQ(logFile().count(tag), kThreads * kLines);
}

TEST(AppLog, RecentLinesKeepOnlyTheNewest) {
    AppLog::TakeRecentLines();
    for (int i = 0; i < 1200; ++i)
        AppLog::Info(QStringLiteral("line %1").arg(i));
    const QStringList recent = AppLog::TakeRecentLines();
    EXPECT_EQ(recent.size(), 1000);
    EXPECT_TRUE(recent.last().endsWith(QStringLiteral("line 1199")));
    // Of the 1200 lines numbered 0 to 1199 the last 1000 stay, so 0 to 199 have dropped out and
    // 200 is the oldest.
    EXPECT_TRUE(recent.first().endsWith(QStringLiteral("line 200")));
    EXPECT_TRUE(AppLog::TakeRecentLines().isEmpty());
}
