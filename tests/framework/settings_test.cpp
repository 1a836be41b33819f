#include "framework/settings.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(DataPaths, MapsWindowsDataFolderIntoTheDataRoot) {
    const QString root = DataPaths::DataRoot();
    EXPECT_EQ(DataPaths::MapPath(QStringLiteral("C:\\Vexlar Data\\Profiles\\a.msp")),
              root + QStringLiteral("/Profiles/a.msp"));
    EXPECT_EQ(DataPaths::MapPath(QStringLiteral("c:/VEXLAR DATA")), root);
    EXPECT_EQ(DataPaths::MapPath(QStringLiteral("Logs\\x.txt")),
              root + QStringLiteral("/Logs/x.txt"));
    EXPECT_EQ(DataPaths::MapPath(QStringLiteral("/tmp/elsewhere")),
              QStringLiteral("/tmp/elsewhere"));
}

TEST(DataPaths, EnvironmentChoosesTheRoot) {
    EXPECT_TRUE(QDir(DataPaths::DataRoot()).exists());
    EXPECT_EQ(DataPaths::DataRoot(), QDir::cleanPath(qEnvironmentVariable("VEXLAR_DATA")));
}

TEST(DataPaths, MapsTheDmsDataFolderIntoItsOwnRoot) {
    const QString root = DataPaths::DmsDataRoot();
    EXPECT_NE(root, DataPaths::DataRoot());
    EXPECT_EQ(DataPaths::MapPath(QStringLiteral("C:\\Vexlar DMS Data\\System\\ADMCheck.txt")),
              root + QStringLiteral("/System/ADMCheck.txt"));
    EXPECT_EQ(DataPaths::MapPath(QStringLiteral("c:/vexlar dms data")), root);
    EXPECT_EQ(DataPaths::MapPath(QStringLiteral("C:\\Vexlar DMS Data2\\x.txt")),
              QStringLiteral("C:/Vexlar DMS Data2/x.txt"));
}

TEST(DataPaths, DmsRootFromEnvironmentElseSettingElseHome) {
    const QByteArray saved = qgetenv("VEXLAR_DMS_DATA");
    EXPECT_EQ(DataPaths::DmsDataRoot(), QDir::cleanPath(QString::fromUtf8(saved)));
    qunsetenv("VEXLAR_DMS_DATA");
    AppSettings::WriteProfileString(QStringLiteral("paths"), QStringLiteral("DmsDataRoot"),
                                    QStringLiteral("/srv/dms/"));
    EXPECT_EQ(DataPaths::DmsDataRoot(), QStringLiteral("/srv/dms"));
    AppSettings::WriteProfileString(QStringLiteral("paths"), QStringLiteral("DmsDataRoot"),
                                    QString());
    EXPECT_EQ(DataPaths::DmsDataRoot(), QDir::homePath() + QStringLiteral("/Vexlar DMS Data"));
    qputenv("VEXLAR_DMS_DATA", saved);
}

TEST(AppSettings, IntegersAndStringsPersistUnderTheirSection) {
    AppSettings::WriteProfileInt(QStringLiteral("windows"), QStringLiteral("k"), 42);
    AppSettings::WriteProfileString(QStringLiteral("host"), QStringLiteral("name"),
                                    QStringLiteral("AT-1"));
    EXPECT_EQ(AppSettings::GetProfileInt(QStringLiteral("windows"), QStringLiteral("k"), 0), 42);
    EXPECT_EQ(AppSettings::GetProfileInt(QStringLiteral("windows"), QStringLiteral("none"), 7), 7);
    EXPECT_EQ(AppSettings::GetProfileString(QStringLiteral("host"), QStringLiteral("name")),
              QStringLiteral("AT-1"));
}
