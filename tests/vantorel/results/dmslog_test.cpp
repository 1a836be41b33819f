/*
 * Checks the text files that DMSLog writes under a temporary data root, with time and locale
 * pinned so that whole files can be compared byte for byte. The fixture points the environment
 * variable at the temporary directory before it builds the log, and the tests then steer the log
 * through a shared switch and the clock. Two of the files are replaced by a new entry and one
 * grows. Failed writes show up as lines in the application log, which the fixture empties before a
 * test body runs.
 */
#include "vantorel/results/dmslog.h"

#include "framework/clock.h"
#include "framework/log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// A private DMS data root, a fixed clock and the C locale's time format.
class DMSLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        m_savedRoot = qgetenv("VEXLAR_DMS_DATA");
        qputenv("VEXLAR_DMS_DATA", m_root.path().toUtf8());
        // setlocale returns a pointer to storage that a later call may overwrite, so the name is
        // copied into a std::string before the locale is changed.
        m_savedLocale = std::setlocale(LC_TIME, nullptr);
        std::setlocale(LC_TIME, "C");
        SetNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        // The lambda reads m_switchOn through this when it is called, so a test can turn the log
        // off after construction.
        m_log = std::make_unique<DMSLog>([this] { return m_switchOn; });
        // Drops the lines logged so far, which would otherwise spoil the counts that some tests
        // make.
        AppLog::TakeRecentLines();
    }
    void TearDown() override {
        Clock::SetLocalTimeSource({});
        std::setlocale(LC_TIME, m_savedLocale.c_str());
        qputenv("VEXLAR_DMS_DATA", m_savedRoot);
    }

    // The lambda holds its own copy of the time, since it is called after this function has
    // returned.
    void SetNow(const QDateTime& now) {
        Clock::SetLocalTimeSource([now] { return now; });
    }
    void MakeSystemFolder() { ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("System"))); }
    QString SystemFile(const QString& name) const {
        return m_root.path() + QStringLiteral("/System/") + name;
    }
    // A file that cannot be opened reads as empty, so an empty result does not tell a missing file
    // from an empty one. Checks for absence use QFile::exists instead.
    static QByteArray Contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // WriteOnly truncates, so old contents go. The QFile closes as it leaves scope, which writes
    // the bytes out before the log opens the same path.
    static void Put(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_root;
    QByteArray m_savedRoot;
    std::string m_savedLocale;
    bool m_switchOn = true;
    // Declared last and so destroyed first, while the m_switchOn that its callback reads still
    // exists.
    std::unique_ptr<DMSLog> m_log;
};

// The two writers that keep only the latest entry.
struct LatestEntryFile {
    const char* name;
    void (DMSLog::*write)(const QStringList&);
};
const LatestEntryFile kLatestEntryFiles[] = {
    {"BirdBathCheck.txt", &DMSLog::LogBirdBathCheck},
    {"ADMCheck.txt", &DMSLog::LogADMCheck},
};

} // namespace

TEST_F(DMSLogTest, FilesLieInTheSystemFolderOfTheDmsDataRoot) {
    EXPECT_EQ(m_log->BirdBathPath(), SystemFile(QStringLiteral("BirdBathCheck.txt")));
    EXPECT_EQ(m_log->ADMPath(), SystemFile(QStringLiteral("ADMCheck.txt")));
    EXPECT_EQ(m_log->OpCheckPath(), SystemFile(QStringLiteral("LTrackOpCheck.txt")));
}

TEST_F(DMSLogTest, TimeStampIsTheLocalesDateAndTimeInParentheses) {
    // The C locale pads the day to two places, hence the two blanks before 4; a two-digit day such
    // as 31 leaves one.
    EXPECT_EQ(DMSLog::MakeTimeStamp(), QStringLiteral("(Wed Mar  4 05:06:07 2026)"));
    SetNow(QDateTime(QDate(2027, 12, 31), QTime(23, 59, 58)));
    EXPECT_EQ(DMSLog::MakeTimeStamp(), QStringLiteral("(Fri Dec 31 23:59:58 2027)"));
}

TEST_F(DMSLogTest, SecondEntryReplacesTheFirstInTheLatestEntryFiles) {
    MakeSystemFolder();
    for (const LatestEntryFile& file : kLatestEntryFiles) {
        SCOPED_TRACE(file.name);
        // The previous pass left the clock at 5 March, so it is set back for the second file.
        SetNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        (m_log.get()->*file.write)({QStringLiteral("first"), QStringLiteral("run")});
        SetNow(QDateTime(QDate(2026, 3, 5), QTime(10, 0, 1)));
        (m_log.get()->*file.write)({QStringLiteral("Delta 0.0012 m"), QStringLiteral("Pass")});
        EXPECT_EQ(Contents(SystemFile(QString::fromLatin1(file.name))),
                  QByteArray("(Thu Mar  5 10:00:01 2026)\r\n"
                             "   Delta 0.0012 m\r\n"
                             "   Pass\r\n"));
    }
}

TEST_F(DMSLogTest, OperationalCheckEntriesAccumulateOldestFirst) {
    MakeSystemFolder();
    m_log->LogOpCheck({QStringLiteral("Closure"), QStringLiteral("0.0001")});
    SetNow(QDateTime(QDate(2026, 3, 4), QTime(6, 0, 0)));
    m_log->LogOpCheck({QStringLiteral("Two-face")});
    EXPECT_EQ(Contents(SystemFile(QStringLiteral("LTrackOpCheck.txt"))),
              QByteArray("(Wed Mar  4 05:06:07 2026)\r\n"
                         "   Closure\r\n"
                         "   0.0001\r\n"
                         "(Wed Mar  4 06:00:00 2026)\r\n"
                         "   Two-face\r\n"));
}

TEST_F(DMSLogTest, EmptyLineIsThreeBlanksAndOtherCharactersBecomeQuestionMarks) {
    MakeSystemFolder();
    // Text is written as Latin-1: U+0394 has no place there and becomes a question mark, while
    // U+00B5 is the single byte B5. In the expected literal the hex escape ends at the m, which is
    // not a hex digit.
    m_log->LogOpCheck({QString(), QStringLiteral("\u0394 = 5 \u00b5m")});
    EXPECT_EQ(Contents(SystemFile(QStringLiteral("LTrackOpCheck.txt"))),
              QByteArray("(Wed Mar  4 05:06:07 2026)\r\n"
                         "   \r\n"
                         "   ? = 5 \xb5m\r\n"));
}

TEST_F(DMSLogTest, EmptyArrayWritesTheHeaderAloneAfterEmptyingTheFile) {
    MakeSystemFolder();
    for (const LatestEntryFile& file : kLatestEntryFiles) {
        SCOPED_TRACE(file.name);
        const QString path = SystemFile(QString::fromLatin1(file.name));
        Put(path, "(older)\r\n   line\r\n");
        (m_log.get()->*file.write)({});
        EXPECT_EQ(Contents(path), QByteArray("(Wed Mar  4 05:06:07 2026)\r\n"));
    }
    // This file does not exist yet, so the lone header shows that an empty list still creates it.
    m_log->LogOpCheck({});
    EXPECT_EQ(Contents(SystemFile(QStringLiteral("LTrackOpCheck.txt"))),
              QByteArray("(Wed Mar  4 05:06:07 2026)\r\n"));
}

TEST_F(DMSLogTest, SwitchOffTouchesNoFile) {
    // The folder exists here, so files that stay absent are due to the switch and not to a failed
    // open.
    MakeSystemFolder();
    m_switchOn = false;
    const QString birdBath = SystemFile(QStringLiteral("BirdBathCheck.txt"));
    Put(birdBath, "(kept)\r\n");
    m_log->LogBirdBathCheck({QStringLiteral("new")});
    m_log->LogADMCheck({QStringLiteral("new")});
    m_log->LogOpCheck({QStringLiteral("new")});
    EXPECT_EQ(Contents(birdBath), QByteArray("(kept)\r\n"));
    EXPECT_FALSE(QFile::exists(SystemFile(QStringLiteral("ADMCheck.txt"))));
    EXPECT_FALSE(QFile::exists(SystemFile(QStringLiteral("LTrackOpCheck.txt"))));
    EXPECT_TRUE(AppLog::TakeRecentLines().isEmpty());
}

TEST_F(DMSLogTest, MissingFolderWritesNothingAndLogsOncePerFile) {
    // Six failed writes must give three lines, as a file's second failure is silent. The lines
    // come in the order of first failure, which the paths array below follows.
    for (int run = 0; run < 2; ++run) {
        m_log->LogBirdBathCheck({QStringLiteral("a")});
        m_log->LogADMCheck({QStringLiteral("b")});
        m_log->LogOpCheck({QStringLiteral("c")});
    }
    EXPECT_FALSE(QDir(m_root.path() + QStringLiteral("/System")).exists());
    const QStringList logged = AppLog::TakeRecentLines();
    ASSERT_EQ(logged.size(), 3);
    const QString paths[] = {m_log->BirdBathPath(), m_log->ADMPath(), m_log->OpCheckPath()};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(logged[i].contains(QStringLiteral("\"%1\" cannot be written").arg(paths[i])))
            << logged[i].toStdString();
}

TEST_F(DMSLogTest, FileThatCannotBeOpenedIsReportedAndTheOthersStillWritten) {
    MakeSystemFolder();
    // A directory takes the file's name, which makes opening it for writing fail although the
    // folder is there.
    ASSERT_TRUE(QDir().mkpath(SystemFile(QStringLiteral("ADMCheck.txt"))));
    m_log->LogADMCheck({QStringLiteral("lost")});
    m_log->LogADMCheck({QStringLiteral("lost")});
    m_log->LogOpCheck({QStringLiteral("kept")});
    EXPECT_EQ(AppLog::TakeRecentLines().size(), 1);
    EXPECT_EQ(Contents(SystemFile(QStringLiteral("LTrackOpCheck.txt"))),
              QByteArray("(Wed Mar  4 05:06:07 2026)\r\n   kept\r\n"));
}
