// The program's log is bounded in bytes whatever is logged: a peer's text is
// quoted by its beginning and its length, a line is cut, the recent lines
// are bounded in bytes as well as in count, and a full file is set aside.
#include "framework/log.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <gtest/gtest.h>

namespace {

// Logs to the file and the recent lines only: the test's own output is not
// flooded with what it logs.
class QuietLog {
public:
    QuietLog() {
        QLoggingCategory::setFilterRules(QStringLiteral("vexlar.*=false"));
        AppLog::TakeRecentLines();
    }
    ~QuietLog() {
        QLoggingCategory::setFilterRules(QString());
        AppLog::TakeRecentLines();
    }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

qint64 LogFileSize() {
    return QFileInfo(AppLog::FilePath()).size();
}

} // namespace

TEST(AppLogQuote, APeersTextIsQuotedWholeUpToTheLimitAndByItsBeginningAndLengthBeyond) {
    EXPECT_EQ(AppLog::Quoted(QStringLiteral("Home")), QStringLiteral("\"Home\""));
    const QString limit(AppLog::kQuoteLimit, QLatin1Char('x'));
    EXPECT_EQ(AppLog::Quoted(limit), QLatin1Char('"') + limit + QLatin1Char('"'));
    // A place holder in the peer's text stays as sent.
    const QString huge = QStringLiteral("%1 %2") + QString(100000, QLatin1Char('y'));
    const QString quoted = AppLog::Quoted(huge);
    EXPECT_EQ(quoted, QLatin1Char('"') + huge.left(AppLog::kQuoteLimit) +
                          QStringLiteral("...\" (%1 characters)").arg(huge.size()));
    EXPECT_LT(quoted.size(), AppLog::kQuoteLimit + 40);
}

TEST(AppLogBounds, AHugeLineIsCutAndSaysHowLongItWas) {
    QuietLog quiet;
    const qint64 before = LogFileSize();
    AppLog::Warning(QString(1024 * 1024, QLatin1Char('z')));
    const QStringList lines = AppLog::TakeRecentLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_LT(lines[0].size(), AppLog::kLineLimit + 100);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("... (a line of 1048576 characters, cut)")))
        << lines[0].right(80).toStdString();
    EXPECT_LT(LogFileSize() - before, AppLog::kLineLimit + 100);
}

TEST(AppLogBounds, TheRecentLinesKeepTheirBytesAndCountBounded) {
    QuietLog quiet;
    const QString long4k(AppLog::kLineLimit, QLatin1Char('r'));
    // Long lines reach the byte bound before the count bound.
    for (int i = 0; i < 400; ++i)
        AppLog::Info(long4k);
    AppLog::Info(QStringLiteral("the last line"));
    QStringList lines = AppLog::TakeRecentLines();
    qsizetype bytes = 0;
    for (const QString& line : lines)
        bytes += line.size() * qsizetype(sizeof(QChar));
    EXPECT_LE(bytes, AppLog::kRecentBytesLimit);
    EXPECT_GT(bytes, AppLog::kRecentBytesLimit / 2);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("the last line")));
    // Short lines reach the count bound.
    for (int i = 0; i < 3 * AppLog::kRecentLimit; ++i)
        AppLog::Info(QStringLiteral("short %1").arg(i));
    lines = AppLog::TakeRecentLines();
    EXPECT_EQ(lines.size(), AppLog::kRecentLimit);
    EXPECT_TRUE(
        lines.last().endsWith(QStringLiteral("short %1").arg(3 * AppLog::kRecentLimit - 1)));
}

TEST(AppLogBounds, AFullLogFileIsSetAsideAndTheNewOneSaysWhere) {
    QuietLog quiet;
    const QString path = AppLog::FilePath();
    const QString aside = path + QStringLiteral(".1");
    QFile::remove(aside);
    const QString long4k(AppLog::kLineLimit, QLatin1Char('f'));
    // Each line is a little over 4 kB: three files' worth at most.
    const int most = int(3 * AppLog::kFileLimitBytes / AppLog::kLineLimit);
    int written = 0;
    while (!QFile::exists(aside) && written < most) {
        AppLog::Info(long4k);
        ++written;
    }
    ASSERT_TRUE(QFile::exists(aside));
    AppLog::Info(QStringLiteral("after the turn"));
    EXPECT_LE(QFileInfo(aside).size(), AppLog::kFileLimitBytes);
    EXPECT_GT(QFileInfo(aside).size(), AppLog::kFileLimitBytes - 2 * AppLog::kLineLimit);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(
        lines[0].endsWith(QStringLiteral("The log reached %1 bytes; its earlier lines are in %2")
                              .arg(AppLog::kFileLimitBytes)
                              .arg(QFileInfo(aside).fileName())
                              .toUtf8()))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(long4k.toUtf8()));
    EXPECT_TRUE(lines[2].endsWith("after the turn"));
    QFile::remove(aside);
    QFile::remove(path);
}
