/*
 * Checks how paths written for Windows are mapped into two data roots, how those roots are chosen,
 * and that settings read back as written. MapPath finds the known folder at the start of a path
 * and puts the matching root in its place, while a relative path goes under DataRoot. The roots
 * follow the environment as it stands at the call, so the tests that change a variable or the
 * working folder put it back for those that run later.
 */
#include "framework/settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DataPaths, MapsWindowsDataFolderIntoTheDataRoot) {
    const QString root = DataPaths::DataRoot();
    EXPECT_EQ(DataPaths::MapPath(QStringLiteral("C:\\Vexlar Data\\Profiles\\a.msp")),
              root + QStringLiteral("/Profiles/a.msp"));
    // The folder alone maps to the root with no slash added, and neither case nor the kind of
    // slash matters.
    EXPECT_EQ(DataPaths::MapPath(QStringLiteral("c:/VEXLAR DATA")), root);
    EXPECT_EQ(DataPaths::MapPath(QStringLiteral("Logs\\x.txt")),
              root + QStringLiteral("/Logs/x.txt"));
    // An absolute path outside the known folders stays as it is.
    EXPECT_EQ(DataPaths::MapPath(QStringLiteral("/tmp/elsewhere")),
              QStringLiteral("/tmp/elsewhere"));
}

TEST(DataPaths, EnvironmentChoosesTheRoot) {
    EXPECT_TRUE(QDir(DataPaths::DataRoot()).exists());
    EXPECT_EQ(DataPaths::DataRoot(), QDir::cleanPath(qEnvironmentVariable("VEXLAR_DATA")));
}

// A relative root stands for the folder the program started in, taken once:
// paths mapped under it are joined to it once, and it stays that folder
// when the working folder changes.
TEST(DataPaths, ARelativeRootIsTakenFromTheWorkingFolderOnceAndStaysAbsolute) {
    const QByteArray saved = qgetenv("VEXLAR_DATA");
    const QString savedFolder = QDir::currentPath();
    QTemporaryDir started;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(started.isValid() && elsewhere.isValid());
    ASSERT_TRUE(QDir::setCurrent(started.path()));
    const QString expected = QDir(started.path()).filePath(QStringLiteral("out/x/data"));
    // Three spellings of one folder, so each has to be cleaned to the same absolute path.
    for (const char* relative : {"out/x/data", "./out/x/data/", "out/../out/x/data"}) {
        SCOPED_TRACE(relative);
        qputenv("VEXLAR_DATA", relative);
        EXPECT_EQ(DataPaths::DataRoot(), expected);
        EXPECT_EQ(DataPaths::MapPath(QStringLiteral("Persistence/VX_Tracker_TkrSettings.bin")),
                  expected + QStringLiteral("/Persistence/VX_Tracker_TkrSettings.bin"));
        // Mapping a path that already has the root must leave it alone; joining again would repeat
        // the root inside itself.
        EXPECT_EQ(DataPaths::MapPath(DataPaths::DataRoot() + QStringLiteral("/Persistence")),
                  expected + QStringLiteral("/Persistence"));
    }
    // The variable still holds the last relative text, so a root worked out afresh here would land
    // under the other folder.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    EXPECT_EQ(DataPaths::DataRoot(), expected);
    // The working folder goes back before the temporary folders are deleted at the end of the
    // test.
    ASSERT_TRUE(QDir::setCurrent(savedFolder));
    qputenv("VEXLAR_DATA", saved);
    EXPECT_EQ(DataPaths::DataRoot(), QDir::cleanPath(QString::fromUtf8(saved)));
}

TEST(DataPaths, MapsTheDmsDataFolderIntoItsOwnRoot) {
    const QString root = DataPaths::DmsDataRoot();
    // With equal roots the checks below could not tell which one was used.
    EXPECT_NE(root, DataPaths::DataRoot());
    EXPECT_EQ(DataPaths::MapPath(QStringLiteral("C:\\Vexlar DMS Data\\System\\ADMCheck.txt")),
              root + QStringLiteral("/System/ADMCheck.txt"));
    EXPECT_EQ(DataPaths::MapPath(QStringLiteral("c:/vexlar dms data")), root);
    // This name merely begins like the known folder. Matching without a separator after it would
    // replace part of a longer name, so only the slashes change.
    EXPECT_EQ(DataPaths::MapPath(QStringLiteral("C:\\Vexlar DMS Data2\\x.txt")),
              QStringLiteral("C:/Vexlar DMS Data2/x.txt"));
}

TEST(DataPaths, DmsRootFromEnvironmentElseSettingElseHome) {
    const QByteArray saved = qgetenv("VEXLAR_DMS_DATA");
    EXPECT_EQ(DataPaths::DmsDataRoot(), QDir::cleanPath(QString::fromUtf8(saved)));
    // The variable outranks the setting, so it has to be gone before the setting can take effect.
    qunsetenv("VEXLAR_DMS_DATA");
    AppSettings::WriteProfileString(QStringLiteral("paths"), QStringLiteral("DmsDataRoot"),
                                    QStringLiteral("/srv/dms/"));
    // The trailing slash is cleaned off, so paths can be joined to the root with a single one.
    EXPECT_EQ(DataPaths::DmsDataRoot(), QStringLiteral("/srv/dms"));
    AppSettings::WriteProfileString(QStringLiteral("paths"), QStringLiteral("DmsDataRoot"),
                                    QString());
    // With the setting cleared, the folder under the user's home is the last resort.
    EXPECT_EQ(DataPaths::DmsDataRoot(), QDir::homePath() + QStringLiteral("/Vexlar DMS Data"));
    qputenv("VEXLAR_DMS_DATA", saved);
}

TEST(AppSettings, IntegersAndStringsPersistUnderTheirSection) {
    AppSettings::WriteProfileInt(QStringLiteral("windows"), QStringLiteral("k"), 42);
    AppSettings::WriteProfileString(QStringLiteral("host"), QStringLiteral("name"),
                                    QStringLiteral("AT-1"));
    EXPECT_EQ(AppSettings::GetProfileInt(QStringLiteral("windows"), QStringLiteral("k"), 0), 42);
    // A key that was never written gives the caller's default.
    EXPECT_EQ(AppSettings::GetProfileInt(QStringLiteral("windows"), QStringLiteral("none"), 7), 7);
    EXPECT_EQ(AppSettings::GetProfileString(QStringLiteral("host"), QStringLiteral("name")),
              QStringLiteral("AT-1"));
}
