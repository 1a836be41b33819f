#include "vantorel/profiles/measprofilewrapper.h"

#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "support/recordbytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A store with something in each list and every field off its default.
void Fill(MeasProfileWrapper& store) {
    MTarget target;
    target.name = QStringLiteral("SMR: Ball 1.5");
    target.reflector->name = QStringLiteral("Ball 1.5");
    store.AddTarget(target);
    MSinglePt single;
    single.name = QStringLiteral("Fast Pt");
    store.AddAcquisition(single);
    MSendPoints send;
    store.AddOperation(send, false);
    MProfile profile;
    profile.name = QStringLiteral("Fast Pt. To VX");
    profile.AddPart(std::make_unique<MTarget>());
    profile.AddPart(std::make_unique<MSinglePt>());
    profile.AddPart(std::make_unique<MSendPoints>());
    store.AddProfile(profile);
    store.profileFileName = QStringLiteral("/data/profiles.msp");
    store.currentProfileIndex = 0;
    store.currentAcquisitionIndex = 3;
    store.currentOperationIndex = 2;
    store.retroAddTargetOption = 1;
    store.reservedSetting = 7;
    store.autoProximityProfileName = QStringLiteral("Prox");
    store.trackArmProfileName = QStringLiteral("Arm");
}

QByteArray HomeRecord() {
    return ByteBuilder()
        .Byte(0)
        .String(QString())
        .Int32(1)
        .Double(0.0)
        .Double(0.01905)
        .Double(0.0)
        .Double(0.01905)
        .Int32(0)
        .VectorRecord(0, 0, 0);
}

// The head of a record: version, file name and the three indices.
ByteBuilder Head(int version) {
    ByteBuilder bytes;
    bytes.Byte(version).String(QStringLiteral("old.msp")).Int32(4).Int32(5).Int32(6);
    return bytes;
}

} // namespace

TEST(MeasProfileWrapperRecord, VersionSixIsWrittenFieldByField) {
    MeasProfileWrapper store;
    MSinglePt single;
    single.name = QStringLiteral("Fast Pt");
    store.AddAcquisition(single);
    store.profileFileName = QStringLiteral("a.msp");
    store.currentProfileIndex = 2;
    store.retroAddTargetOption = 1;
    const QByteArray expected = ByteBuilder()
                                    .Byte(6)
                                    .String(QStringLiteral("a.msp"))
                                    .Int32(0)
                                    .Int32(0)
                                    .Int32(2)
                                    .Word(0)
                                    .Word(1)
                                    .Raw(StoreObject(*store.acquisitions[0]))
                                    .Word(0)
                                    .Raw(HomeRecord())
                                    .Word(0)
                                    .Int32(1)
                                    .Int32(4)
                                    .String(QStringLiteral("Auto-Proximity Scan"))
                                    .String(QStringLiteral("Spatial Scan To VX"));
    EXPECT_EQ(StoreRecord(store), expected);
}

TEST(MeasProfileWrapperRecord, OlderVersionsKeepTheFreshValuesOfWhatTheyLack) {
    MSinglePt single;
    single.name = QStringLiteral("Old Pt");
    const QByteArray acquisitions = ByteBuilder().Word(1).Raw(StoreObject(single));
    const QByteArray oneTarget = ByteBuilder().Word(1).Raw(StoreObject(MTarget()));
    const QByteArray odd = ByteBuilder()
                               .Byte(3)
                               .String(QStringLiteral("x"))
                               .Int32(9)
                               .Double(8)
                               .Double(7)
                               .Double(6)
                               .Double(5)
                               .Int32(3)
                               .VectorRecord(1, 2, 3);
    for (int version = 0; version <= 5; ++version) {
        SCOPED_TRACE(version);
        ByteBuilder bytes = Head(version);
        bytes.Word(0).Raw(acquisitions).Word(0);
        if (version >= 1)
            bytes.Raw(odd); // read alike whatever its version byte
        if (version >= 2)
            bytes.Raw(oneTarget);
        if (version >= 3)
            bytes.Int32(1);
        if (version >= 4)
            bytes.Int32(9);
        if (version >= 5)
            bytes.String(QStringLiteral("Prox"));
        MeasProfileWrapper store;
        EXPECT_EQ(LoadRecord(bytes.Bytes(), store), 0);
        EXPECT_EQ(store.profileFileName, QStringLiteral("old.msp"));
        EXPECT_EQ(store.currentAcquisitionIndex, 4);
        EXPECT_EQ(store.currentOperationIndex, 5);
        EXPECT_EQ(store.currentProfileIndex, 6);
        ASSERT_EQ(store.acquisitions.GetSize(), 1);
        EXPECT_EQ(store.acquisitions[0]->name, QStringLiteral("Old Pt"));
        EXPECT_EQ(store.homeRecord->secondInteger, version >= 1 ? 3 : 0);
        EXPECT_EQ(store.homeRecord->position.z, version >= 1 ? 3.0 : 0.0);
        EXPECT_EQ(store.targets.GetSize(), version >= 2 ? 1 : 0);
        EXPECT_EQ(store.retroAddTargetOption, version >= 3 ? 1 : 0);
        EXPECT_EQ(store.reservedSetting, version >= 4 ? 9 : 4);
        EXPECT_EQ(store.autoProximityProfileName,
                  version >= 5 ? QStringLiteral("Prox") : QStringLiteral("Auto-Proximity Scan"));
        EXPECT_EQ(store.trackArmProfileName, QStringLiteral("Spatial Scan To VX"));
    }
}

TEST(MeasProfileWrapperRecord, ClassTagsNumberOnAfterAnEarlierObject) {
    MSinglePt earlier;
    MeasProfileWrapper store;
    MSinglePt single;
    single.name = QStringLiteral("Fast Pt");
    store.AddAcquisition(single);
    const QByteArray bytes = StoreBytes([&](CArchive& ar) {
        ar.WriteObject(&earlier);
        store.Serialize(ar);
    });
    const QByteArray expected = ByteBuilder()
                                    .Raw(StoreObject(earlier))
                                    .Byte(6)
                                    .String(QString())
                                    .Int32(0)
                                    .Int32(0)
                                    .Int32(-1)
                                    .Word(0)
                                    .Word(1)
                                    .ClassRef(1)
                                    .Raw(StoreRecord(*store.acquisitions[0]))
                                    .Word(0)
                                    .Raw(HomeRecord())
                                    .Word(0)
                                    .Int32(0)
                                    .Int32(4)
                                    .String(QStringLiteral("Auto-Proximity Scan"))
                                    .String(QStringLiteral("Spatial Scan To VX"));
    EXPECT_EQ(bytes, expected);

    MeasProfileWrapper read;
    std::unique_ptr<CObject> first;
    EXPECT_EQ(LoadBytes(bytes,
                        [&](CArchive& ar) {
                            first.reset(ar.ReadObject(nullptr));
                            read.Serialize(ar);
                        }),
              0);
    ASSERT_EQ(read.acquisitions.GetSize(), 1);
    EXPECT_EQ(read.acquisitions[0]->name, QStringLiteral("Fast Pt"));
}

TEST(MeasProfileWrapperRecord, WriteReadWriteGivesEqualBytes) {
    MeasProfileWrapper store;
    Fill(store);
    const QByteArray bytes = StoreRecord(store);
    MeasProfileWrapper read;
    EXPECT_EQ(LoadRecord(bytes, read), 0);
    EXPECT_EQ(StoreRecord(read), bytes);
}

TEST(MeasProfileWrapperRecord, EveryCutIsRefusedAndLeavesTheStore) {
    MeasProfileWrapper sample;
    Fill(sample);
    MeasProfileWrapper live;
    MSinglePt single;
    live.AddAcquisition(single);
    ExpectEveryCutRefused(StoreRecord(sample), live);
}

namespace {

struct BadRecord {
    const char* what;
    std::function<void(CArchive&)> write;
};

// Writes a version-6 head and then whatever the case puts in the profile list.
void WriteHead(CArchive& ar) {
    ar << BYTE(6) << QString() << qint32(0) << qint32(0) << qint32(0);
}

} // namespace

TEST(MeasProfileWrapperRecord, ListsRefuseForeignClassesEmptyEntriesBackReferencesAndHugeCounts) {
    const BadRecord cases[] = {
        {"an acquisition among the profiles",
         [](CArchive& ar) {
             WriteHead(ar);
             MSinglePt single;
             ar.WriteCount(1);
             ar.WriteObject(&single);
         }},
        {"an empty entry",
         [](CArchive& ar) {
             WriteHead(ar);
             ar.WriteCount(1);
             ar.WriteObject(nullptr);
         }},
        {"the same profile twice",
         [](CArchive& ar) {
             WriteHead(ar);
             MProfile profile;
             ar.WriteCount(2);
             ar.WriteObject(&profile);
             ar.WriteObject(&profile);
         }},
        {"a target that refers back to an acquisition",
         [](CArchive& ar) {
             WriteHead(ar);
             MSinglePt single;
             ar.WriteCount(0);
             ar.WriteCount(1);
             ar.WriteObject(&single);
             ar.WriteCount(0);
             HomeDataBase_BackCompatible().Serialize(ar);
             ar.WriteCount(1);
             ar.WriteObject(&single);
         }},
        {"a count beyond the bytes",
         [](CArchive& ar) {
             WriteHead(ar);
             ar << WORD(0xFFFF) << quint32(0x7FFFFFFF);
         }},
    };
    for (const BadRecord& bad : cases) {
        SCOPED_TRACE(bad.what);
        MeasProfileWrapper live;
        Fill(live);
        const QByteArray before = StoreRecord(live);
        const QByteArray bytes = StoreBytes(bad.write);
        AppLog::TakeRecentLines();
        EXPECT_THROW(LoadRecord(bytes, live), CArchiveException);
        EXPECT_EQ(StoreRecord(live), before);
        const QStringList logged = AppLog::TakeRecentLines();
        ASSERT_FALSE(logged.isEmpty());
        EXPECT_TRUE(logged.join(QLatin1Char('\n'))
                        .contains(QStringLiteral("Profile store record not read")));
    }
}

class MeasProfileWrapperFile : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
    MessageBoxScript boxes;
};

TEST_F(MeasProfileWrapperFile, ImportingTheSameProfileTwiceAppendsOneStarThenTwo) {
    MeasProfileWrapper exported;
    Fill(exported);
    ASSERT_TRUE(exported.SaveProfiles(Path(QStringLiteral("p.msp"))));

    MeasProfileWrapper store;
    Fill(store);
    ASSERT_TRUE(store.LoadProfiles(Path(QStringLiteral("p.msp"))));
    ASSERT_TRUE(store.LoadProfiles(Path(QStringLiteral("p.msp"))));
    ASSERT_EQ(store.profiles.GetSize(), 3);
    EXPECT_EQ(store.profiles[1]->name, QStringLiteral("Fast Pt. To VX*"));
    EXPECT_EQ(store.profiles[2]->name, QStringLiteral("Fast Pt. To VX**"));
    // The store's own acquisition and operation stay; nothing else merges.
    EXPECT_EQ(store.acquisitions.GetSize(), 1);
    EXPECT_EQ(store.operations.GetSize(), 1);
    EXPECT_EQ(store.targets.GetSize(), 1);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

TEST_F(MeasProfileWrapperFile, AFileThatCannotBeOpenedAddsNothingAndAnswersFalse) {
    MeasProfileWrapper store;
    Fill(store);
    const QByteArray before = StoreRecord(store);
    AppLog::TakeRecentLines();
    EXPECT_FALSE(store.LoadProfiles(Path(QStringLiteral("missing.msp"))));
    EXPECT_EQ(StoreRecord(store), before);
    EXPECT_FALSE(AppLog::TakeRecentLines().isEmpty());
}

TEST_F(MeasProfileWrapperFile, AnIncompatibleFileIsRenamedOrLeftButNeverDeleted) {
    const QString path = Path(QStringLiteral("bad.msp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x06 not a record");
    file.close();

    MeasProfileWrapper store;
    EXPECT_FALSE(store.LoadProfiles(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("bad_1.msp"))));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONERROR);
    EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(
        QStringLiteral("Profiles not compatible with this version.  File renamed to:\n")));
    EXPECT_TRUE(store.profiles.IsEmpty());
}

TEST_F(MeasProfileWrapperFile, AnIncompatibleFileWithoutAFreeNameStaysWhereItIs) {
    const QString path = Path(QStringLiteral("bad.msp"));
    for (const QString& name : {QStringLiteral("bad.msp")}) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x06 not a record");
    }
    for (int n = 1; n <= 9999; ++n) {
        QFile taken(Path(QStringLiteral("bad_%1.msp").arg(n)));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    }
    MeasProfileWrapper store;
    EXPECT_FALSE(store.LoadProfiles(path));
    EXPECT_TRUE(QFile::exists(path));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONERROR);
    EXPECT_TRUE(boxes.Boxes()[0].text.contains(QStringLiteral("File left unchanged.")));
}
