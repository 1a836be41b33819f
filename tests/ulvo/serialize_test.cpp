/*
 * Runs UlvoSerialize against real files: writing a record, reading it back, the result codes of
 * failures and the choice of an unused file name. Paths are given in Windows form, and a test that
 * touches the disk itself maps them with DataPaths::MapPath first. UlvoSerializeTest empties its
 * folder before each test, because several results depend on which files are there. A failed write
 * must keep the old file, and a failed read the old object.
 */
#include "framework/archive.h"
#include "framework/settings.h"
#include "ulvo/ensuredirectory.h"
#include "ulvo/ulvoserialize.h"
#include "ulvo/vxipgeom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// An object whose record fails half-way, as a record with a bad value does.
class FailingRecord : public CObject {
public:
    // Part of the record has already gone to the archive when this throws, so a writer that worked
    // directly on the target file could have spoilt it by then.
    void Serialize(CArchive& ar) override {
        ar << std::int32_t(7);
        throw CArchiveException(CArchiveException::generic, QStringLiteral("refused"));
    }
};

// Answers an empty array when the file cannot be opened, so a missing file and an empty one look
// the same to the caller.
QByteArray FileBytes(const QString& windowsPath) {
    QFile file(DataPaths::MapPath(windowsPath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content; the file is closed on return, so the bytes can be read back at once.
// A failed ASSERT leaves this helper, not the test that called it.
void WriteBytes(const QString& windowsPath, const QByteArray& bytes) {
    QFile file(DataPaths::MapPath(windowsPath));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

VXIPGeomFrame SampleFrame() {
    VXIPGeomFrame frame;
    frame.name = QStringLiteral("Offset A");
    frame.transform = Transform(1, 2, 3, 4, 5, 6);
    return frame;
}

class UlvoSerializeTest : public ::testing::Test {
protected:
    // removeRecursively deletes the folder itself too, so it has to be created again.
    void SetUp() override {
        ASSERT_TRUE(EnsureDirectoryExists(kFolder));
        QDir(DataPaths::MapPath(kFolder)).removeRecursively();
        ASSERT_TRUE(EnsureDirectoryExists(kFolder));
    }
    const QString kFolder = QStringLiteral("C:\\Vexlar Data\\SerializeTest");
    const QString kPath = QStringLiteral("C:\\Vexlar Data\\SerializeTest\\frame.msp");
};

TEST_F(UlvoSerializeTest, WriteThenReadGivesTheSameRecord) {
    VXIPGeomFrame frame = SampleFrame();
    ASSERT_EQ(UlvoSerialize::WriteUsingSerialize(kPath, frame), UlvoSerialize::WriteOk);
    EXPECT_TRUE(QFileInfo::exists(DataPaths::MapPath(kPath)));

    VXIPGeomFrame loaded;
    ASSERT_EQ(UlvoSerialize::ReadUsingSerialize(kPath, &loaded), UlvoSerialize::ReadOk);
    EXPECT_EQ(loaded.name, frame.name);
    EXPECT_TRUE(loaded.transform.IsEqual(frame.transform, 0.0));
}

// Writing does not create folders: the caller has to make sure of them first.
TEST_F(UlvoSerializeTest, WriteIntoAMissingFolderCannotOpen) {
    VXIPGeomFrame frame = SampleFrame();
    EXPECT_EQ(UlvoSerialize::WriteUsingSerialize(
                  QStringLiteral("C:\\Vexlar Data\\SerializeTest\\no such\\f.msp"), frame),
              UlvoSerialize::WriteCannotOpen);
}

TEST_F(UlvoSerializeTest, FailedWriteKeepsTheOldFile) {
    VXIPGeomFrame frame = SampleFrame();
    ASSERT_EQ(UlvoSerialize::WriteUsingSerialize(kPath, frame), UlvoSerialize::WriteOk);
    const QByteArray before = FileBytes(kPath);

    FailingRecord failing;
    EXPECT_EQ(UlvoSerialize::WriteUsingSerialize(kPath, failing), UlvoSerialize::WriteError);
    EXPECT_EQ(FileBytes(kPath), before);
    // The listing also proves that the failed write left no second file beside the old one.
    EXPECT_EQ(QDir(DataPaths::MapPath(kFolder)).entryList(QDir::Files),
              QStringList{QStringLiteral("frame.msp")});
}

TEST_F(UlvoSerializeTest, ReadFailures) {
    VXIPGeomFrame target;
    // Nothing has been written at either path yet, and both calls, the null target included,
    // answer ReadCannotOpen.
    EXPECT_EQ(UlvoSerialize::ReadUsingSerialize(kFolder + QStringLiteral("\\missing.msp"), &target),
              UlvoSerialize::ReadCannotOpen);
    EXPECT_EQ(UlvoSerialize::ReadUsingSerialize(kPath, nullptr), UlvoSerialize::ReadCannotOpen);

    // A truncated file and a file of a newer version cannot be read by these classes.
    VXIPGeomFrame frame = SampleFrame();
    ASSERT_EQ(UlvoSerialize::WriteUsingSerialize(kPath, frame), UlvoSerialize::WriteOk);
    const QByteArray whole = FileBytes(kPath);
    // The cut is at the end, so the name could be read before the data ran out. The target must
    // still keep the name it had.
    WriteBytes(kPath, whole.left(whole.size() - 3));
    target.name = QStringLiteral("None Set");
    EXPECT_EQ(UlvoSerialize::ReadUsingSerialize(kPath, &target), UlvoSerialize::ReadIncompatible);
    EXPECT_EQ(target.name, QStringLiteral("None Set"));

    QByteArray newer = whole;
    // The file begins with the record's version byte, so the rest stays valid and the version
    // alone makes it unreadable.
    newer[0] = char(9);
    WriteBytes(kPath, newer);
    EXPECT_EQ(UlvoSerialize::ReadUsingSerialize(kPath, &target), UlvoSerialize::ReadIncompatible);
}

// The number goes before the extension, or at the end if there is none, and counting starts from
// the path given: with frame.msp and frame_1.msp present, frame.msp gives frame_2.msp. A number is
// added even when the name itself is free, as with noext. A path without a file name answers 0.
TEST_F(UlvoSerializeTest, MakeUniquePathFindsTheNextFreeName) {
    WriteBytes(kPath, "x");
    QString newPath;
    ASSERT_NE(UlvoSerialize::MakeUniquePath(kPath, newPath), 0);
    EXPECT_EQ(newPath, QStringLiteral("C:\\Vexlar Data\\SerializeTest\\frame_1.msp"));
    WriteBytes(newPath, "x");
    ASSERT_NE(UlvoSerialize::MakeUniquePath(kPath, newPath), 0);
    EXPECT_EQ(newPath, QStringLiteral("C:\\Vexlar Data\\SerializeTest\\frame_2.msp"));

    ASSERT_NE(UlvoSerialize::MakeUniquePath(kFolder + QStringLiteral("\\noext"), newPath), 0);
    EXPECT_EQ(newPath, kFolder + QStringLiteral("\\noext_1"));
    EXPECT_EQ(UlvoSerialize::MakeUniquePath(kFolder + QStringLiteral("\\"), newPath), 0);
}

TEST(EnsureDirectoryExistsTest, CreatesNestedFoldersInTheDataRoot) {
    const QString path = QStringLiteral("C:\\Vexlar Data\\Deep\\er\\Folder");
    ASSERT_TRUE(EnsureDirectoryExists(path));
    EXPECT_TRUE(QFileInfo(DataPaths::MapPath(path)).isDir());
    EXPECT_TRUE(DataPaths::MapPath(path).startsWith(DataPaths::DataRoot()));
    // A folder that already exists counts as success.
    EXPECT_TRUE(EnsureDirectoryExists(path));
    EXPECT_FALSE(EnsureDirectoryExists(QString()));

    // The parent folder exists thanks to the nested path created above, so this block has to come
    // after it. A plain file in the folder's place must be reported as failure, although the path
    // exists.
    const QString file = QStringLiteral("C:\\Vexlar Data\\Deep\\plain.txt");
    QFile blocker(DataPaths::MapPath(file));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(EnsureDirectoryExists(file));
}

} // namespace
