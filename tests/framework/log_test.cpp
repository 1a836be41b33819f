// The program's log is bounded in bytes whatever is logged: a peer's text is
// quoted by its beginning and its length, a line is cut, the recent lines
// are bounded in bytes as well as in count, and a full file is set aside.
// One call is one line of the file, and programs sharing the file set it
// aside one at a time.
#include "framework/log.h"
#include "framework/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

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

TEST(AppLogQuote, ControlCharactersQuotesAndBackslashesAreWrittenOutSoAQuoteStaysWhole) {
    struct Case {
        QString peer;
        QString quoted;
    };
    const QList<Case> cases = {
        {QStringLiteral("a\nb"), QStringLiteral("\"a\\nb\"")},
        {QStringLiteral("a\r\nb"), QStringLiteral("\"a\\r\\nb\"")},
        {QStringLiteral("tab\there"), QStringLiteral("\"tab\\there\"")},
        {QStringLiteral("esc\x1b[2J bell\x07 nul") + QChar(0) + QStringLiteral("!"),
         QStringLiteral("\"esc\\x1b[2J bell\\x07 nul\\x00!\"")},
        {QStringLiteral("del\x7f"), QStringLiteral("\"del\\x7f\"")},
        {QStringLiteral("next") + QChar(0x85) + QStringLiteral("line") + QChar(0x2028),
         QStringLiteral("\"next\\x85line\\u2028\"")},
        // Printable text and text beyond Latin-1 stay as sent.
        {QStringLiteral("Vexlar Data Ü €"), QStringLiteral("\"Vexlar Data Ü €\"")},
        // A quote or a backslash of the peer's cannot close the quote nor
        // pass for an escape of the log's own.
        {QStringLiteral("C:\\Vexlar Data\\x"), QStringLiteral("\"C:\\\\Vexlar Data\\\\x\"")},
        {QStringLiteral("Home\" [error] vexlar: \"done"),
         QStringLiteral("\"Home\\\" [error] vexlar: \\\"done\"")},
        {QStringLiteral("a\\nb\nc\\"), QStringLiteral("\"a\\\\nb\\nc\\\\\"")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppLog::Quoted(c.peer), c.quoted) << c.quoted.toStdString();
    // Cut to its beginning, a long text is escaped as well.
    const QString longText =
        QStringLiteral("x\n\"\\") + QString(AppLog::kQuoteLimit, QLatin1Char('y'));
    EXPECT_TRUE(AppLog::Quoted(longText).startsWith(QStringLiteral("\"x\\n\\\"\\\\yyy")))
        << AppLog::Quoted(longText).toStdString();
    EXPECT_FALSE(AppLog::Quoted(longText).contains(QLatin1Char('\n')));
}

TEST(AppLogBounds, OneLogCallIsOneLineOfTheFileWhateverItsText) {
    QuietLog quiet;
    const QString path = AppLog::FilePath();
    const auto lines = [&] {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll().split('\n');
    };
    AppLog::Info(QStringLiteral("before"));
    const qsizetype before = lines().size();
    // A host's text that would forge a line of its own, quoted and not.
    const QString forged = QStringLiteral("Home\n2026-01-01 00:00:00.000 [error] vexlar: forged\r");
    AppLog::Warning(QStringLiteral("Unknown text command %1").arg(AppLog::Quoted(forged)));
    AppLog::Warning(QStringLiteral("Late reply dropped: %1").arg(forged));
    const QList<QByteArray> after = lines();
    ASSERT_EQ(after.size(), before + 2);
    EXPECT_TRUE(after[after.size() - 3].endsWith(
        "Unknown text command \"Home\\n2026-01-01 00:00:00.000 [error] vexlar: forged\\r\""))
        << after[after.size() - 3].toStdString();
    EXPECT_TRUE(after[after.size() - 2].endsWith(
        "Late reply dropped: Home\\n2026-01-01 00:00:00.000 [error] vexlar: forged\\r"));
}

TEST(AppLogBounds, AFileThatCannotBeSetAsideIsKeptAndSaysSo) {
    QuietLog quiet;
    const QString path = AppLog::FilePath();
    const QString aside = path + QStringLiteral(".1");
    QFile::remove(aside);
    QFile::remove(path);
    // A folder in the place of the file set aside: the set-aside fails.
    ASSERT_TRUE(QDir().mkpath(aside + QStringLiteral("/in the way")));
    AppLog::Info(QStringLiteral("the first line"));
    const QString long4k(AppLog::kLineLimit, QLatin1Char('k'));
    const int toTheLimit = int(AppLog::kFileLimitBytes / AppLog::kLineLimit) + 10;
    for (int i = 0; i < toTheLimit; ++i)
        AppLog::Info(long4k);
    AppLog::Info(QStringLiteral("past the limit"));
    EXPECT_GT(QFileInfo(path).size(), AppLog::kFileLimitBytes);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_TRUE(text.startsWith(QByteArray()) &&
                    text.split('\n')[0].endsWith("the first line"));
        EXPECT_EQ(text.count("cannot be set aside as " + QFileInfo(aside).fileName().toUtf8()), 1);
        EXPECT_TRUE(text.endsWith("past the limit\n"));
    }
    // Kept, the file takes lines up to twice its limit; past it a line goes
    // to the recent lines (and standard error) only.
    while (QFileInfo(path).size() + 2 * AppLog::kLineLimit <= 2 * AppLog::kFileLimitBytes)
        AppLog::Info(long4k);
    const qint64 full = QFileInfo(path).size();
    AppLog::TakeRecentLines();
    AppLog::Info(long4k);
    AppLog::Info(long4k);
    EXPECT_EQ(AppLog::TakeRecentLines().size(), 2);
    EXPECT_LE(QFileInfo(path).size(), 2 * AppLog::kFileLimitBytes);
    EXPECT_LT(QFileInfo(path).size(), full + 2 * AppLog::kLineLimit);
    // Once the way is free the next line sets the file aside, whole.
    ASSERT_TRUE(QDir(aside).removeRecursively());
    const qint64 kept = QFileInfo(path).size();
    AppLog::Info(QStringLiteral("after the turn"));
    EXPECT_EQ(QFileInfo(aside).size(), kept);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains("its earlier lines are in"));
    EXPECT_TRUE(lines[1].endsWith("after the turn"));
    QFile::remove(aside);
    QFile::remove(path);
}

namespace {

// Two programs on one data root are two processes of this test program,
// each running the writer below: the variable names the writer and the data
// root's folder.
constexpr char kWriterVariable[] = "VEXLAR_TEST_LOG_WRITER";
constexpr char kWriterRootVariable[] = "VEXLAR_TEST_LOG_WRITER_ROOT";
constexpr int kWriterLines = 2500;

QByteArray WriterLine(const QByteArray& writer, int number) {
    // About 3.5 kB: the two writers set the file aside three times.
    return "writer " + writer + " line " + QByteArray::number(number) + ' ' +
           QByteArray(3500, writer.at(0));
}

} // namespace

TEST(AppLogProcesses, TwoProgramsWritingPastTheSetAsideLoseNoLineOfTheKeptWindow) {
    QuietLog quiet;
    const QByteArray writer = qgetenv(kWriterVariable);
    if (!writer.isEmpty()) {
        // The writer's own run: into the log of the data root it was given.
        qputenv("VEXLAR_DATA", qgetenv(kWriterRootVariable));
        for (int i = 0; i < kWriterLines; ++i)
            AppLog::Info(QString::fromLatin1(WriterLine(writer, i)));
        return;
    }
    const QString path = AppLog::FilePath();
    const QString aside = path + QStringLiteral(".1");
    QFile::remove(aside);
    QFile::remove(path);
    const QByteArray names[] = {"A", "B"};
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const QByteArray& name : names) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kWriterVariable), QString::fromLatin1(name));
        environment.insert(QString::fromLatin1(kWriterRootVariable), DataPaths::DataRoot());
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=AppLogProcesses.*")});
        writers.push_back(std::move(process));
    }
    for (const auto& process : writers) {
        ASSERT_TRUE(process->waitForFinished(60000));
        ASSERT_EQ(process->exitCode(), 0) << process->readAllStandardOutput().toStdString();
    }
    // The kept window: the file set aside, then the file.
    QList<QByteArray> lines;
    for (const QString& name : {aside, path}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray text = file.readAll();
        ASSERT_TRUE(text.endsWith('\n'));
        EXPECT_LE(text.size(), AppLog::kFileLimitBytes);
        lines += text.chopped(1).split('\n');
    }
    // Each writer's lines in the window run without a gap to its last, each
    // whole.
    static const QRegularExpression form(
        QStringLiteral("vexlar: writer (A|B) line (\\d+) (A+|B+)$"));
    QMap<QString, QList<int>> seen;
    int notes = 0;
    for (const QByteArray& line : lines) {
        const QRegularExpressionMatch match = form.match(QString::fromLatin1(line));
        if (!match.hasMatch()) {
            EXPECT_TRUE(line.contains("The log reached")) << line.left(200).toStdString();
            ++notes;
            continue;
        }
        EXPECT_EQ(match.captured(3).size(), 3500);
        EXPECT_EQ(match.captured(3).at(0), match.captured(1).at(0));
        seen[match.captured(1)] << match.captured(2).toInt();
    }
    EXPECT_EQ(notes, 2) << "the window is the file set aside and the file after it";
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QList<int> numbers = seen.value(QString::fromLatin1(name));
        ASSERT_FALSE(numbers.isEmpty());
        EXPECT_EQ(numbers.last(), kWriterLines - 1);
        for (qsizetype i = 1; i < numbers.size(); ++i)
            ASSERT_EQ(numbers[i], numbers[i - 1] + 1) << "a line lost before " << numbers[i];
    }
    QFile::remove(aside);
    QFile::remove(path);
}
