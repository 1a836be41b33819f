/*
 * Pins the byte layout of a MeasProfileWrapper record and what reading does with older, foreign or
 * cut data. Expected bytes are spelt out with ByteBuilder and compared with what StoreRecord
 * gives; LoadRecord feeds bytes back, and a second StoreRecord shows whether the store came
 * through whole. The same comparison, made before and after a refused load, shows that a live
 * store was left alone. The fixture tests at the end go through SaveProfiles and LoadProfiles with
 * files in a temporary directory, and look at the message boxes and renamed files that a bad file
 * leads to.
 */
#include "vantorel/profiles/measprofilewrapper.h"

#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "support/kestrane/reflector_bytes.h"
#include "support/recordbytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A store with something in each list and every field off its default.
void Fill(MeasProfileWrapper& store) {
    // The names set here double as search marks: the cut tests look up Fast Pt, SMR: Ball 1.5,
    // Ball 1.5 and Prox in the stored bytes to find where to cut, so a change here must be made
    // there too.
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
    // All three parts are needed, target, acquisition and operation: a profile with fewer is left
    // out when the record is read.
    profile.AddPart(std::make_unique<MTarget>());
    profile.AddPart(std::make_unique<MSinglePt>());
    profile.AddPart(std::make_unique<MSendPoints>());
    store.AddProfile(profile);
    store.profileFileName = QStringLiteral("/data/profiles.msp");
    store.currentProfileIndex = 0;
    // The indices 3 and 2 point past the one-entry lists. The record carries them as plain
    // numbers, so they come back unchanged and show that reading does not clamp them.
    store.currentAcquisitionIndex = 3;
    store.currentOperationIndex = 2;
    store.retroAddTargetOption = 1;
    store.reservedSetting = 7;
    store.autoProximityProfileName = QStringLiteral("Prox");
    store.trackArmProfileName = QStringLiteral("Arm");
}

QByteArray HomeRecord() {
    // The home record of a store whose home was never set. It stands in the store's record without
    // a class tag, so unlike a list entry it takes no number in the archive's count of classes and
    // objects.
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
    // The indices follow in the order acquisition, operation, profile, so 4, 5 and 6 must come
    // back in those fields. Three different values make a swapped pair show.
    ByteBuilder bytes;
    bytes.Byte(version).String(QStringLiteral("old.msp")).Int32(4).Int32(5).Int32(6);
    return bytes;
}

// A reflector as constructed, named, with one measured face offset; the face
// offset's class identification is the caller's, since it depends on what
// the archive met before.
Reflector BallReflector() {
    Reflector reflector;
    reflector.name = QStringLiteral("Ball 1.5");
    FaceOffset face;
    face.id = 1;
    face.name = QStringLiteral("F1");
    face.isDefined = true;
    reflector.faceOffsets->AddOffset(face);
    return reflector;
}

QByteArray BallReflectorBytes(const QByteArray& faceClass) {
    // The class tag is passed in because a class is spelt out by name the first time an archive
    // meets it and by number afterwards. Within the face offset the name comes before the id, the
    // other way round from the order in which BallReflector sets them.
    return ByteBuilder()
        .VectorRecord(0, 0, 0)
        .Raw(EmptyLogRecord())
        .Byte(8)
        .String(QStringLiteral("Ball 1.5"))
        .Double(0.01905) // radius
        .Bool(false)     // active
        .Bool(true)      // maker's definition
        .Double(0.0)     // ADM offset
        .Bool(false)     // 6D
        .Double(0.0)     // planar offset
        .Int32(2)        // maker's id
        .Int32(1)        // target type
        .Int32(1)        // first probe code
        .Int32(2)        // second probe code
        .Int32(0)        // maker's serial number
        .Bool(true)      // selectable
        .Bool(false)     // T-Probe
        .Byte(0)         // face offsets: version, count, elements
        .Word(1)
        .Raw(faceClass)
        .Byte(0)
        .String(QStringLiteral("F1"))
        .Int32(1)
        .Bool(true)
        .Raw(TransformRecord(Transform()))
        .Int32(-1) // locked face id
        .String(QString())
        .Double(0.0)  // shank length
        .Double(0.0); // version-8 value
}

// A target's record at version 3 with the offsets as constructed.
QByteArray TargetBytes(const QString& name, bool active, const QByteArray& reflector) {
    // Two versions are at work here: byte 0 opens the part with its kind and name, and byte 3 is
    // the target's own version. A profile's record opens in the same shape, with 5 as its own
    // version.
    return ByteBuilder()
        .Byte(0)
        .String(QStringLiteral("Target"))
        .String(name)
        .Byte(3)
        .Bool(active)
        .Double(0.01905)
        .Double(0.0)
        .Double(0.01905)
        .Raw(reflector)
        .Raw(EmptyLogRecord())
        .Int32(0)
        .Int32(0);
}

} // namespace

// A store with an entry in every list. The archive numbers classes and
// objects as it meets them: MProfile 1 and its object 2, MTarget 3 and 4,
// FaceOffset 5 with 6 and 7, MSinglePt 8 and 9, MSendPoints 10 and 11; the
// catalogue's acquisition and operation and the target list's target refer
// back to those classes.
TEST(MeasProfileWrapperRecord, VersionSixWithEveryListIsWrittenByteForByte) {
    MeasProfileWrapper store;
    MTarget listTarget;
    listTarget.name = QStringLiteral("SMR: Ball 1.5");
    // The list's target is active and the profile's is not, so the two target records differ in
    // this flag as well as in name and reflector.
    listTarget.active = true;
    *listTarget.reflector = BallReflector();
    store.AddTarget(listTarget);
    MSinglePt single;
    single.name = QStringLiteral("Fast Pt");
    store.AddAcquisition(single);
    MSendPoints send;
    store.AddOperation(send, false);
    MProfile profile;
    profile.name = QStringLiteral("Fast Pt. To VX");
    // Two iterations and not the plain default, so that the count is seen to travel through the
    // record.
    profile.SetIterations(2);
    auto profileTarget = std::make_unique<MTarget>();
    profileTarget->name = QStringLiteral("Probe A");
    *profileTarget->reflector = SampleReflector();
    profile.AddPart(std::move(profileTarget));
    profile.AddPart(std::make_unique<MSinglePt>());
    profile.AddPart(std::make_unique<MSendPoints>());
    store.AddProfile(profile);
    store.profileFileName = QStringLiteral("/data/profiles.msp");
    store.currentAcquisitionIndex = 3;
    store.currentOperationIndex = 2;
    store.currentProfileIndex = 0;
    store.retroAddTargetOption = 1;
    store.reservedSetting = 7;
    store.autoProximityProfileName = QStringLiteral("Prox");
    store.trackArmProfileName = QStringLiteral("Arm");

    // The acquisition and operation records are the model's own; what the
    // store adds around them is spelt out here.
    const QByteArray singleBody = StoreRecord(*profile.GetAc());
    const QByteArray sendBody = StoreRecord(*profile.GetOp());
    // StoreRecord gives the body alone, without a class tag. That lets the expected bytes put a
    // tag of their own before it: the class name for the first object of a class, a number for a
    // later one.
    const QByteArray catalogueSingle = StoreRecord(*store.acquisitions[0]);
    const QByteArray catalogueSend = StoreRecord(*store.operations[0]);
    // Numbering runs on past the profile: after 11 the catalogue's acquisition becomes object 12,
    // its operation 13, the list's target 14 and that target's face offset 15. Since their classes
    // were met inside the profile, they are tagged 8, 10, 3 and 5. An object added or moved
    // earlier in the record shifts every later number, so the class references here must be worked
    // out again.
    const QByteArray expected =
        ByteBuilder()
            .Byte(6)
            .String(QStringLiteral("/data/profiles.msp"))
            .Int32(3)
            .Int32(2)
            .Int32(0)
            // profiles
            .Word(1)
            .NewClass("MProfile")
            .Byte(0)
            .String(QStringLiteral("Profile"))
            .String(QStringLiteral("Fast Pt. To VX"))
            .Byte(5)
            .Bool(true) // use the active target
            .Word(3)
            .NewClass("MTarget")
            .Raw(TargetBytes(QStringLiteral("Probe A"), false, SampleReflectorBytes(5)))
            .NewClass("MSinglePt")
            .Raw(singleBody)
            .NewClass("MSendPoints")
            .Raw(sendBody)
            .Int32(0)   // image
            .Int32(2)   // iterations
            .Int32(0)   // toolbar quick-select
            .Bool(true) // shown
            // acquisitions
            .Word(1)
            .ClassRef(8)
            .Raw(catalogueSingle)
            // operations
            .Word(1)
            .ClassRef(10)
            .Raw(catalogueSend)
            // the home record, bare
            .Byte(0)
            .String(QString())
            .Int32(1)
            .Double(0.0)
            .Double(0.01905)
            .Double(0.0)
            .Double(0.01905)
            .Int32(0)
            .VectorRecord(0, 0, 0)
            // targets
            .Word(1)
            .ClassRef(3)
            .Raw(TargetBytes(QStringLiteral("SMR: Ball 1.5"), true,
                             BallReflectorBytes(RecordBytes::ClassRef(5))))
            .Int32(1) // retro-add option
            .Int32(7) // reserved setting
            .String(QStringLiteral("Prox"))
            .String(QStringLiteral("Arm"));
    EXPECT_EQ(StoreRecord(store), expected);

    // Reading starts from the hand-built bytes and not from the writer's output, so a mistake
    // shared by writer and reader cannot hide.
    MeasProfileWrapper read;
    EXPECT_EQ(LoadRecord(expected, read), 0);
    EXPECT_EQ(read.profileFileName, QStringLiteral("/data/profiles.msp"));
    EXPECT_EQ(read.currentAcquisitionIndex, 3);
    EXPECT_EQ(read.currentOperationIndex, 2);
    EXPECT_EQ(read.currentProfileIndex, 0);
    // The list sizes are asserted, not just expected, because the lines after them reach into the
    // first entry.
    ASSERT_EQ(read.profiles.GetSize(), 1);
    ASSERT_EQ(read.profiles[0]->GetPartCount(), 3);
    EXPECT_EQ(read.profiles[0]->GetTarg()->reflector->faceOffsets->GetCount(), 2);
    EXPECT_EQ(read.profiles[0]->GetIterations(), 2);
    ASSERT_EQ(read.acquisitions.GetSize(), 1);
    EXPECT_EQ(read.acquisitions[0]->name, QStringLiteral("Fast Pt"));
    EXPECT_EQ(read.operations.GetSize(), 1);
    ASSERT_EQ(read.targets.GetSize(), 1);
    EXPECT_TRUE(read.targets[0]->active);
    EXPECT_EQ(read.targets[0]->reflector->faceOffsets->GetCount(), 1);
    EXPECT_EQ(read.retroAddTargetOption, 1);
    EXPECT_EQ(read.reservedSetting, 7);
    EXPECT_EQ(read.autoProximityProfileName, QStringLiteral("Prox"));
    EXPECT_EQ(read.trackArmProfileName, QStringLiteral("Arm"));
    // Storing the store that was read covers the fields not looked at one by one above, such as
    // the home record and the target offsets.
    EXPECT_EQ(StoreRecord(read), expected);
}

TEST(MeasProfileWrapperRecord, VersionSixIsWrittenFieldByField) {
    MeasProfileWrapper store;
    MSinglePt single;
    single.name = QStringLiteral("Fast Pt");
    store.AddAcquisition(single);
    store.profileFileName = QStringLiteral("a.msp");
    // There is no profile at all, yet index 2 is written as it stands: the writer does not fit the
    // index to the list.
    store.currentProfileIndex = 2;
    store.retroAddTargetOption = 1;
    // StoreObject writes the acquisition in an archive of its own, class tag included. Its bytes
    // can be pasted in because the acquisition is also the first object of the store's record, so
    // the numbering starts alike. The last three values were never set: 4 and the two profile
    // names are what a new store holds.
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
    // The target is stored in a separate archive and then placed after an acquisition. That works
    // because a class met for the first time is written by name, which does not depend on what
    // came before.
    const QByteArray oneTarget = ByteBuilder().Word(1).Raw(StoreObject(MTarget()));
    // Distinct numbers in descending order let a misplaced field be told from its neighbours. The
    // leading 3 is the home record's own version byte, not the store's.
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
    // Each version adds one item to the tail: 1 the home record, 2 the targets, 3 the retro-add
    // option, 4 the reserved setting, 5 the proximity profile's name. Version 6, written
    // elsewhere, adds the track arm profile's name.
    for (int version = 0; version <= 5; ++version) {
        SCOPED_TRACE(version);
        ByteBuilder bytes = Head(version);
        // The three counted lists come in the order profiles, acquisitions, operations and are
        // present from version 0 on.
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
        // Both checks look for 3 but in different places: the first is the integer after the four
        // doubles, the second the last coordinate of the position.
        EXPECT_EQ(store.homeRecord->secondInteger, version >= 1 ? 3 : 0);
        EXPECT_EQ(store.homeRecord->position.z, version >= 1 ? 3.0 : 0.0);
        EXPECT_EQ(store.targets.GetSize(), version >= 2 ? 1 : 0);
        EXPECT_EQ(store.retroAddTargetOption, version >= 3 ? 1 : 0);
        // A record below version 4 leaves the value a new store has, which is 4 and not 0. With
        // version 3, for example, the retro option comes from the record while this stays 4.
        EXPECT_EQ(store.reservedSetting, version >= 4 ? 9 : 4);
        EXPECT_EQ(store.autoProximityProfileName,
                  version >= 5 ? QStringLiteral("Prox") : QStringLiteral("Auto-Proximity Scan"));
        // The arm profile's name is in none of these versions, so it keeps its fresh value all the
        // way through the loop.
        EXPECT_EQ(store.trackArmProfileName, QStringLiteral("Spatial Scan To VX"));
    }
}

TEST(MeasProfileWrapperRecord, ClassTagsNumberOnAfterAnEarlierObject) {
    MSinglePt earlier;
    MeasProfileWrapper store;
    MSinglePt single;
    single.name = QStringLiteral("Fast Pt");
    store.AddAcquisition(single);
    // Both objects go through one archive. The earlier one takes class number 1 and object number
    // 2, so the store's acquisition is tagged with a reference to class 1 instead of the class
    // name.
    const QByteArray bytes = StoreBytes([&](CArchive& ar) {
        ar.WriteObject(&earlier);
        store.Serialize(ar);
    });
    // The -1 among the indices is the current profile of a new store, meaning that the writer
    // stores a negative index as it is.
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
    // The reader has to take the objects in the order they were written. Without reading the first
    // one, the archive would not yet know class 1 when the store's acquisition refers to it.
    EXPECT_EQ(LoadBytes(bytes,
                        [&](CArchive& ar) {
                            // The object read belongs to the caller, so it goes straight into the
                            // unique_ptr.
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
    // Comparing bytes instead of fields means that a field added to the record later is covered
    // here without a change, as long as Fill gives it a value that differs from a new store's.
    EXPECT_EQ(StoreRecord(read), bytes);
}

TEST(MeasProfileWrapperRecord, EveryCutIsRefusedAndLeavesTheStore) {
    MeasProfileWrapper sample;
    Fill(sample);
    // The live store holds an acquisition of its own, so a load that cleared it or took over part
    // of the sample before failing would be noticed.
    MeasProfileWrapper live;
    MSinglePt single;
    live.AddAcquisition(single);
    ExpectEveryCutRefused(StoreRecord(sample), live);
}

namespace {

// One malformed record: the label shown when the case fails, and the function that writes the
// bytes from the head up to the fault.
struct BadRecord {
    const char* what;
    std::function<void(CArchive&)> write;
};

// Writes a version-6 head and then whatever the case puts in the profile list.
void WriteHead(CArchive& ar) {
    // After the head the reader expects the count of the profile list, so each case goes on with
    // that count.
    ar << BYTE(6) << QString() << qint32(0) << qint32(0) << qint32(0);
}

} // namespace

TEST(MeasProfileWrapperRecord, ListsRefuseForeignClassesEmptyEntriesBackReferencesAndHugeCounts) {
    const BadRecord cases[] = {
        {"an acquisition among the profiles",
         [](CArchive& ar) {
             // The acquisition is whole and of a known class; it is refused only because it stands
             // in the profile list.
             WriteHead(ar);
             MSinglePt single;
             ar.WriteCount(1);
             ar.WriteObject(&single);
         }},
        {"an empty entry",
         [](CArchive& ar) {
             WriteHead(ar);
             ar.WriteCount(1);
             // A null pointer is stored as a tag for no object, so the count promises one entry
             // while the list would get nothing to hold.
             ar.WriteObject(nullptr);
         }},
        {"the same profile twice",
         [](CArchive& ar) {
             // The second WriteObject of the same pointer does not write the profile again but a
             // reference to object 2. Taken as it is, that would put one object into an owning
             // list twice, and it would then be deleted twice.
             WriteHead(ar);
             MProfile profile;
             ar.WriteCount(2);
             ar.WriteObject(&profile);
             ar.WriteObject(&profile);
         }},
        {"a target that refers back to an acquisition",
         [](CArchive& ar) {
             // Profiles and operations are empty and the home record sits between the lists, so
             // the reader gets as far as the targets before it meets the fault. There the tag
             // refers back to the acquisition, object 2, which is not a target. By then an
             // acquisition has been read, so this case also shows that nothing of a half-read
             // record reaches the live store.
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
             // A count word of 0xFFFF says that the real count follows in 32 bits. Here it claims
             // 2147483647 profiles with no byte behind it.
             ar << WORD(0xFFFF) << quint32(0x7FFFFFFF);
         }},
    };
    for (const BadRecord& bad : cases) {
        SCOPED_TRACE(bad.what);
        MeasProfileWrapper live;
        Fill(live);
        const QByteArray before = StoreRecord(live);
        const QByteArray bytes = StoreBytes(bad.write);
        // Empties the log, so that the lines taken after the load stem from the load and not from
        // Fill or an earlier case.
        AppLog::TakeRecentLines();
        // The refusal must be a CArchiveException and no other type. The live store is compared
        // with its earlier bytes straight afterwards.
        EXPECT_THROW(LoadRecord(bytes, live), CArchiveException);
        EXPECT_EQ(StoreRecord(live), before);
        const QStringList logged = AppLog::TakeRecentLines();
        ASSERT_FALSE(logged.isEmpty());
        EXPECT_TRUE(logged.join(QLatin1Char('\n'))
                        .contains(QStringLiteral("Profile store record not read")));
    }
}

TEST(MeasProfileWrapperRecord, AProfileWithoutAllItsPartsIsLeftOutAndTheRestRead) {
    // Counts the parts the short profile gets: none, then a target, then a target and an
    // acquisition. In no round does it have an operation.
    for (int parts = 0; parts <= 2; ++parts) {
        SCOPED_TRACE(parts);
        MeasProfileWrapper written;
        Fill(written);
        MProfile second;
        second.name = QStringLiteral("Second");
        second.AddPart(std::make_unique<MTarget>());
        second.AddPart(std::make_unique<MSinglePt>());
        second.AddPart(std::make_unique<MSendPoints>());
        written.AddProfile(second);
        // The index is set for the list as it will be once the short profile is in: Fast Pt. To VX
        // at 0, Short at 1, Second at 2.
        written.currentProfileIndex = 2;
        // The short profile sits between the two whole ones.
        auto shortProfile = std::make_unique<MProfile>();
        shortProfile->name = QStringLiteral("Short");
        if (parts >= 1)
            shortProfile->AddPart(std::make_unique<MTarget>());
        if (parts >= 2)
            shortProfile->AddPart(std::make_unique<MSinglePt>());
        // The profile is put into the list directly instead of through AddProfile. The list owns
        // its entries, hence the release.
        written.profiles.InsertAt(1, shortProfile.release());

        MeasProfileWrapper read;
        // Drains the log so that the message about the short profile can only come from the load
        // below.
        AppLog::TakeRecentLines();
        EXPECT_EQ(LoadRecord(StoreRecord(written), read), 0);
        const QString logged = AppLog::TakeRecentLines().join(QLatin1Char('\n'));
        EXPECT_TRUE(logged.contains(QStringLiteral("Profile \"Short\" left out")))
            << logged.toStdString();
        ASSERT_EQ(read.profiles.GetSize(), 2);
        EXPECT_EQ(read.profiles[0]->name, QStringLiteral("Fast Pt. To VX"));
        // With Short gone, Second moves from place 2 to place 1. The current index has to move
        // down with it, from 2 to 1, or it would point past the end of the list.
        EXPECT_EQ(read.profiles[1]->name, QStringLiteral("Second"));
        // The current profile is still "Second".
        EXPECT_EQ(read.currentProfileIndex, 1);
        // Everything after the profile list was read too.
        EXPECT_EQ(read.acquisitions.GetSize(), written.acquisitions.GetSize());
        EXPECT_EQ(read.operations.GetSize(), written.operations.GetSize());
        EXPECT_EQ(read.targets.GetSize(), written.targets.GetSize());
        EXPECT_EQ(read.trackArmProfileName, QStringLiteral("Arm"));

        // Written again, it is the store without the short profile.
        delete written.profiles.TakeAt(1);
        // Taking Short out by hand also needs the index lowered by hand. Only then do both stores
        // give the same bytes.
        written.currentProfileIndex = 1;
        EXPECT_EQ(StoreRecord(read), StoreRecord(written));
    }
}

// googletest builds the fixture anew for each test, so files and recorded boxes do not carry over
// between tests. Within one test the boxes add up, which is why the looping tests compare with the
// number seen before.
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
    // The store already has a profile of this name, so the import is called Fast Pt. To VX*. At
    // the second import both names are taken and another star is added, giving Fast Pt. To VX**.
    ASSERT_TRUE(store.LoadProfiles(Path(QStringLiteral("p.msp"))));
    ASSERT_TRUE(store.LoadProfiles(Path(QStringLiteral("p.msp"))));
    ASSERT_EQ(store.profiles.GetSize(), 3);
    EXPECT_EQ(store.profiles[1]->name, QStringLiteral("Fast Pt. To VX*"));
    EXPECT_EQ(store.profiles[2]->name, QStringLiteral("Fast Pt. To VX**"));
    // The store's own acquisition and operation stay; nothing else merges.
    EXPECT_EQ(store.acquisitions.GetSize(), 1);
    EXPECT_EQ(store.operations.GetSize(), 1);
    EXPECT_EQ(store.targets.GetSize(), 1);
    // Renaming an imported profile is done without asking or telling the user.
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

TEST_F(MeasProfileWrapperFile, ImportKeepsTheStoresOwnAcquisitionWhileTheProfileKeepsTheFilesCopy) {
    MeasProfileWrapper exported;
    MSinglePt fileSingle;
    fileSingle.name = QStringLiteral("Fast Pt");
    // The two acquisitions named Fast Pt differ in this value alone, 9 in the file and 4 in the
    // store, so it tells which copy ended up where.
    fileSingle.samplesPerPt.SetValue(9);
    exported.AddAcquisition(fileSingle);
    MSinglePt fileOnly;
    fileOnly.name = QStringLiteral("Only In File");
    exported.AddAcquisition(fileOnly);
    // An operation to choose, or the profile is not taken.
    MSendPoints send;
    send.name = QStringLiteral("Send Points");
    exported.AddOperation(send, false);
    MProfile profile;
    profile.name = QStringLiteral("Fast Pt. To VX");
    profile.AddPart(std::make_unique<MTarget>());
    profile.AddPart(std::make_unique<MSinglePt>(fileSingle));
    profile.AddPart(std::make_unique<MSendPoints>());
    exported.AddProfile(profile);
    ASSERT_TRUE(exported.SaveProfiles(Path(QStringLiteral("p.msp"))));

    MeasProfileWrapper store;
    MSinglePt own;
    own.name = QStringLiteral("Fast Pt");
    own.samplesPerPt.SetValue(4);
    store.AddAcquisition(own);
    ASSERT_TRUE(store.LoadProfiles(Path(QStringLiteral("p.msp"))));
    // Acquisitions are merged by name: Fast Pt is already there and stays with its 4, Only In File
    // is new and is appended.
    ASSERT_EQ(store.acquisitions.GetSize(), 2);
    EXPECT_EQ(store.acquisitions[0]->samplesPerPt.GetValue(), 4);
    EXPECT_EQ(store.acquisitions[1]->name, QStringLiteral("Only In File"));
    ASSERT_EQ(store.profiles.GetSize(), 1);
    EXPECT_EQ(store.profiles[0]->name, QStringLiteral("Fast Pt. To VX"));
    EXPECT_EQ(store.profiles[0]->GetAc()->name, QStringLiteral("Fast Pt"));
    // The profile carries its own acquisition, so it still measures with the file's 9 although the
    // store's entry of the same name says 4.
    EXPECT_EQ(store.profiles[0]->GetAc()->samplesPerPt.GetValue(), 9);
}

TEST_F(MeasProfileWrapperFile, AFileThatCannotBeOpenedAddsNothingAndAnswersFalse) {
    MeasProfileWrapper store;
    Fill(store);
    const QByteArray before = StoreRecord(store);
    AppLog::TakeRecentLines();
    // No file was ever made under this name, so opening fails before there is a record to read.
    // The answer is false and a log line, with the store's bytes unchanged.
    EXPECT_FALSE(store.LoadProfiles(Path(QStringLiteral("missing.msp"))));
    EXPECT_EQ(StoreRecord(store), before);
    EXPECT_FALSE(AppLog::TakeRecentLines().isEmpty());
}

TEST_F(MeasProfileWrapperFile, AnIncompatibleFileIsRenamedOrLeftButNeverDeleted) {
    const QString path = Path(QStringLiteral("bad.msp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Whole, yet its first profile is of a class this version does not know.
    file.write(ByteBuilder()
                   .Byte(6)
                   .String(QString())
                   .Int32(0)
                   .Int32(0)
                   .Int32(0)
                   .Word(1)
                   .NewClass("MFutureProfile")
                   .Byte(0)
                   .String(QStringLiteral("Profile"))
                   .Bytes());
    // Closing writes out what QFile still buffers. LoadProfiles would otherwise open a file that
    // may lack its bytes.
    file.close();

    MeasProfileWrapper store;
    EXPECT_FALSE(store.LoadProfiles(path));
    EXPECT_FALSE(QFile::exists(path));
    // The new name is the old one with _1 before the extension. The old path must be free
    // afterwards, which shows a rename and not a copy.
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("bad_1.msp"))));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONERROR);
    // An unknown class is called not compatible, while data that ends too early is called damaged
    // or incomplete. The later tests rely on this difference in wording.
    EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(
        QStringLiteral("Profiles not compatible with this version.  File renamed to:\n")));
    EXPECT_TRUE(store.profiles.IsEmpty());
}

TEST_F(MeasProfileWrapperFile, ACutFileIsRenamedAndCalledDamagedOrIncomplete) {
    MeasProfileWrapper exported;
    Fill(exported);
    const QString whole = Path(QStringLiteral("whole.msp"));
    ASSERT_TRUE(exported.SaveProfiles(whole));
    QFile wholeFile(whole);
    ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = wholeFile.readAll();
    // Makes sure the saved file has more than the few bytes kept below, so that the cut really
    // removes something.
    ASSERT_GT(bytes.size(), 8);
    // Cut inside a value: the data ends where the record still needs bytes.
    for (const qsizetype kept : {qsizetype(1)}) {
        SCOPED_TRACE(kept);
        const QString path = Path(QStringLiteral("cut%1.msp").arg(kept));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // With one byte kept, only the version is there and the file name that should follow is
        // missing entirely.
        file.write(bytes.left(kept));
        file.close();

        MeasProfileWrapper store;
        Fill(store);
        const QByteArray before = StoreRecord(store);
        // Remembers how many boxes there were, so that exactly one more can be asked for after the
        // load.
        const qsizetype shown = boxes.Boxes().size();
        EXPECT_FALSE(store.LoadProfiles(path));
        EXPECT_EQ(StoreRecord(store), before);
        EXPECT_FALSE(QFile::exists(path));
        const QString renamed = Path(QStringLiteral("cut%1_1.msp").arg(kept));
        EXPECT_TRUE(QFile::exists(renamed));
        ASSERT_EQ(boxes.Boxes().size(), shown + 1);
        EXPECT_EQ(boxes.Boxes().last().icon, MB_ICONERROR);
        EXPECT_EQ(boxes.Boxes().last().text,
                  QStringLiteral("Profile file damaged or incomplete.  File renamed to:\n") +
                      renamed);
    }
}

// Where a stored file is cut, found in its own bytes: inside the header
// (the version, the file name's length and characters, the indexes), inside
// a class name, inside the strings of the records, inside fixed-size values.
TEST_F(MeasProfileWrapperFile, ACutAnywhereIsCalledDamagedOrIncompleteAndChangesNothing) {
    MeasProfileWrapper exported;
    Fill(exported);
    const QString whole = Path(QStringLiteral("whole.msp"));
    ASSERT_TRUE(exported.SaveProfiles(whole));
    QFile wholeFile(whole);
    ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = wholeFile.readAll();
    // Finds the first place where the given bytes occur. Because a stored string begins with its
    // length, looking for Fast Pt does not stop at Fast Pt. To VX, whose length is 14 and not 7.
    const auto at = [&bytes](const QByteArray& part) {
        const qsizetype found = bytes.indexOf(part);
        EXPECT_GE(found, 0) << part.toHex().toStdString();
        return found;
    };
    // A string's characters begin after its four-byte Unicode prefix.
    const auto inString = [&](const QString& text, qsizetype characters) {
        // Each character takes two bytes. The file name's string starts at offset 1, after the
        // version, so three characters into it is 1 + 4 + 6 = 11 bytes kept.
        return at(RecordBytes::String(text)) + 4 + 2 * characters;
    };
    // SaveProfiles records the path it writes to, which is why the file's own path can be found in
    // its header. Three indices of four bytes follow it: +2 falls in the first, +9 in the third (8
    // to 11), and +13 splits the two-byte profile count at 12.
    const qsizetype afterName = at(RecordBytes::String(whole)) + RecordBytes::String(whole).size();
    // Two cuts are counted back from a known place. Before Prox lie the retro option and the
    // reserved setting, four bytes each, so 6 back is the middle of the option. The last string,
    // Arm, takes 4 + 6 = 10 bytes, so 7 off the end leaves three bytes of its prefix and drops the
    // length.
    const struct {
        const char* where;
        qsizetype kept;
    } cuts[] = {
        {"empty", 0},
        {"after the version", 1},
        {"inside the file name's Unicode mark", 2},
        {"inside the file name's length", 4},
        {"inside the file name", inString(whole, 3)},
        {"inside the file name's last character", inString(whole, whole.size() - 1) + 1},
        {"before the indexes", afterName},
        {"inside the first index", afterName + 2},
        {"inside the last index", afterName + 9},
        {"inside the profile count", afterName + 13},
        {"inside a class name", at("MProfile") + 3},
        {"inside the profile's name", inString(QStringLiteral("Fast Pt. To VX"), 5)},
        {"inside the acquisition's name", inString(QStringLiteral("Fast Pt"), 2)},
        {"inside the target's name", inString(QStringLiteral("SMR: Ball 1.5"), 7)},
        {"inside the reflector's name", inString(QStringLiteral("Ball 1.5"), 1)},
        {"inside the retro option", at(RecordBytes::String(QStringLiteral("Prox"))) - 6},
        {"inside the proximity profile's name", inString(QStringLiteral("Prox"), 2)},
        {"inside the last string's length", bytes.size() - 7},
        {"one byte short", bytes.size() - 1},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.where);
        ASSERT_GE(cut.kept, 0);
        // Keeping all the bytes would be no cut at all, so every place must lie strictly before
        // the end.
        ASSERT_LT(cut.kept, bytes.size());
        // The number of bytes kept goes into the name, so each cut has a file of its own and its
        // renamed copy gets the suffix _1.
        const QString path = Path(QStringLiteral("cut%1.msp").arg(cut.kept));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(cut.kept));
        file.close();

        MeasProfileWrapper store;
        Fill(store);
        const QByteArray before = StoreRecord(store);
        const qsizetype shown = boxes.Boxes().size();
        EXPECT_FALSE(store.LoadProfiles(path));
        EXPECT_EQ(StoreRecord(store), before);
        const QString renamed = Path(QStringLiteral("cut%1_1.msp").arg(cut.kept));
        QFile kept(renamed);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The renamed file must hold exactly the cut bytes, so whatever is left of a user's
        // profiles is still there to be recovered.
        EXPECT_EQ(kept.readAll(), bytes.left(cut.kept)) << "renamed byte for byte";
        ASSERT_EQ(boxes.Boxes().size(), shown + 1);
        EXPECT_EQ(boxes.Boxes().last().icon, MB_ICONERROR);
        EXPECT_EQ(boxes.Boxes().last().text,
                  QStringLiteral("Profile file damaged or incomplete.  File renamed to:\n") +
                      renamed);
    }
}

// Every shorter length of a stored file is a cut file.
TEST_F(MeasProfileWrapperFile, EveryShorterLengthOfAStoredFileIsDamagedOrIncomplete) {
    MeasProfileWrapper exported;
    Fill(exported);
    const QString whole = Path(QStringLiteral("whole.msp"));
    ASSERT_TRUE(exported.SaveProfiles(whole));
    QFile wholeFile(whole);
    ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = wholeFile.readAll();
    const QString path = Path(QStringLiteral("cut.msp"));
    // Collects the lengths that got some other message, so that one run lists them all in a single
    // failure instead of one for each length.
    QStringList otherwise;
    for (qsizetype kept = 0; kept < bytes.size(); ++kept) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.left(kept));
        file.close();
        MeasProfileWrapper store;
        EXPECT_FALSE(store.LoadProfiles(path));
        if (!boxes.Boxes().last().text.startsWith(
                QStringLiteral("Profile file damaged or incomplete.  File renamed to:\n")))
            otherwise.append(QStringLiteral("%1: %2").arg(kept).arg(boxes.Boxes().last().text));
        // The load renames cut.msp to cut_1.msp. Removing it frees that name for the next round,
        // which would otherwise have to look for another one.
        QFile::remove(Path(QStringLiteral("cut_1.msp")));
    }
    EXPECT_EQ(otherwise, QStringList());
    // Lengths run from 0 to one below the full size, so there are as many loads as the file has
    // bytes, and each must show exactly one box.
    EXPECT_EQ(boxes.Boxes().size(), bytes.size());
}

TEST_F(MeasProfileWrapperFile, AnIncompatibleFileWithoutAFreeNameStaysWhereItIs) {
    const QString path = Path(QStringLiteral("bad.msp"));
    for (const QString& name : {QStringLiteral("bad.msp")}) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x06 not a record");
    }
    // Opening for writing creates an empty file, which is enough to take a name. With bad_1 to
    // bad_9999 all taken, the rename finds no free name.
    for (int n = 1; n <= 9999; ++n) {
        QFile taken(Path(QStringLiteral("bad_%1.msp").arg(n)));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    }
    MeasProfileWrapper store;
    EXPECT_FALSE(store.LoadProfiles(path));
    // Without a free name the file keeps its path and no taken file is replaced for it. The user
    // still gets one error box, which says that the file was left unchanged.
    EXPECT_TRUE(QFile::exists(path));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONERROR);
    EXPECT_TRUE(boxes.Boxes()[0].text.contains(QStringLiteral("File left unchanged.")));
}
