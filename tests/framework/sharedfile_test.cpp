// A shared file replaced whole: a new version goes in by one rename, and a
// write the system refuses leaves the old file as it was and says why in the
// system's own words.
#include "framework/sharedfile.h"
#include "support/smallfilesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

TEST(SharedFile, ANewVersionReplacesTheOldOneAndKeepsItsPermissions) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.bin"));
    ASSERT_EQ(ReplaceFileWhole(path, QByteArray("first")), FileReplace::replaced);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_EQ(ReplaceFileWhole(path, QByteArray("second")), FileReplace::replaced);
    EXPECT_EQ(Read(path), QByteArray("second"));
    struct stat kept {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &kept), 0);
    EXPECT_EQ(kept.st_mode & 0777, 0600U);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("settings.bin")});
}

TEST(SharedFile, AFolderThatIsNotThereIsTheSystemsReason) {
    QTemporaryDir dir;
    QString reason;
    EXPECT_EQ(ReplaceFileWhole(dir.filePath(QStringLiteral("gone/settings.bin")), QByteArray("x"),
                               &reason),
              FileReplace::cannotOpen);
    EXPECT_EQ(reason, SystemReason(ENOENT));
}

// A full disk and a read-only file: the old file stays whole, nothing is
// left beside it, and the reason is the system's.
TEST(SharedFile, AFullDiskOrAReadOnlyFileKeepsTheOldFileAndSaysWhy) {
    const struct {
        const char* name;
        bool readOnly;
        FileReplace result;
        int error;
    } cases[] = {{"full", false, FileReplace::failed, ENOSPC},
                 {"read-only", true, FileReplace::cannotOpen, ::geteuid() == 0 ? EROFS : EACCES}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("disk"));
        SmallFileSystem disk(folder, 64);
        if (!disk.Mounted())
            GTEST_SKIP() << disk.WhyNot();
        const QString path = folder + QStringLiteral("/settings.bin");
        const QByteArray old(3000, 'o');
        ASSERT_EQ(ReplaceFileWhole(path, old), FileReplace::replaced);
        if (c.readOnly)
            ASSERT_TRUE(::geteuid() == 0 ? disk.MakeReadOnly()
                                         : ::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        else
            ASSERT_TRUE(disk.Fill());
        QString reason;
        EXPECT_EQ(ReplaceFileWhole(path, QByteArray(8000, 'n'), &reason), c.result);
        EXPECT_EQ(reason, SystemReason(c.error));
        EXPECT_EQ(Read(path), old);
        QStringList left = QDir(folder).entryList(QDir::Files);
        left.removeAll(QStringLiteral("filler"));
        EXPECT_EQ(left, QStringList{QStringLiteral("settings.bin")});
    }
}

} // namespace
