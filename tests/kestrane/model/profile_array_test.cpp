/*
 * Writes the archive of a three-profile array by hand and holds the array's own storing and
 * loading against it. ProfileList owns the live objects, ListBytes builds the expected bytes from
 * them, and LoadList reads an archive into a separate list before it touches the live one. The
 * class and object indexes depend on the order in which the archive meets them, so the segments of
 * ListBytes fit only when joined in sequence behind the count. The failure tests feed shortened or
 * altered archives and require the live list and the instance counters to stay as they were.
 */
#include "entity_test_support.h"

#include <gtest/gtest.h>

namespace {

// Three profiles; the first and the third share every part class, the
// second holds a plain acquisition.
struct ProfileList {
    ProfileList() : profiles(RUNTIME_CLASS(MProfile)) {
        // release() hands the profile over to the array; no other owner is left here.
        profiles.Add(MakeSampleProfile(QStringLiteral("First")).release());
        auto second = std::make_unique<MProfile>();
        second->name = QStringLiteral("Second");
        second->show = false;
        second->AddPart(std::make_unique<MTarget>());
        second->AddPart(std::make_unique<MAcquisition>());
        second->AddPart(std::make_unique<TestSendOperation>());
        profiles.Add(second.release());
        profiles.Add(MakeSampleProfile(QStringLiteral("Third")).release());
    }
    UlvoObArray<MProfile> profiles;
};

// The bytes before the parts: entity part, record version 5, activeTarget and the part count. The
// count is fixed at 3, so this fits only profiles that hold all three parts.
QByteArray Head(const MProfile& p) {
    return ByteBuilder()
        .Raw(EntityPart(QStringLiteral("Profile"), p.name))
        .Byte(5)
        .Bool(p.activeTarget)
        .Word(3);
}

// The values behind the parts, in the order of the record. A swap of two of the integers would
// keep the length and show only as wrong values.
QByteArray Tail(const MProfile& p) {
    return ByteBuilder()
        .Int32(p.GetImageIndex())
        .Int32(p.GetIterations())
        .Int32(p.GetToolbarQSIndex())
        .Bool(p.show);
}

// The archive of the list: the count, then each profile with its class,
// the first object of each class introducing it. Indexes: MProfile 1,
// first profile 2, MTarget 3, its target 4, TestPointAcquisition 5, its
// acquisition 6, TestSendOperation 7, its operation 8; the second profile
// 9 with target 10, MAcquisition 11 and its object 12, operation 13; the
// third profile 14 with parts 15, 16 and 17.
struct ListBytes {
    // Field values come from the live profiles, so only the framing is fixed by hand: tags, counts
    // and order. The sample targets must hold no objects of their own, since a nested object would
    // take an index and shift all the later ones.
    explicit ListBytes(const ProfileList& list) {
        const MProfile& p1 = *list.profiles[0];
        const MProfile& p2 = *list.profiles[1];
        const MProfile& p3 = *list.profiles[2];
        first = ByteBuilder()
                    .NewClass("MProfile")
                    .Raw(Head(p1))
                    .NewClass("MTarget")
                    .Raw(StoreRecord(*p1.GetTarg()))
                    .NewClass("TestPointAcquisition")
                    .Raw(StoreRecord(*p1.GetAc()))
                    .NewClass("TestSendOperation")
                    .Raw(StoreRecord(*p1.GetOp()))
                    .Raw(Tail(p1));
        // MProfile, MTarget and TestSendOperation are known by now and appear as references 1, 3
        // and 7. Only MAcquisition is new, so it is introduced by name and takes index 11.
        second = ByteBuilder()
                     .ClassRef(1)
                     .Raw(Head(p2))
                     .ClassRef(3)
                     .Raw(StoreRecord(*p2.GetTarg()))
                     .NewClass("MAcquisition")
                     .Raw(StoreRecord(*p2.GetAc()))
                     .ClassRef(7)
                     .Raw(StoreRecord(*p2.GetOp()))
                     .Raw(Tail(p2));
        // The third profile is kept in three pieces so that a test can put other bytes in the
        // place of its target and leave the rest as it is.
        thirdHead = ByteBuilder().ClassRef(1).Raw(Head(p3));
        thirdTarget = ByteBuilder().ClassRef(3).Raw(StoreRecord(*p3.GetTarg()));
        thirdRest = ByteBuilder()
                        .ClassRef(5)
                        .Raw(StoreRecord(*p3.GetAc()))
                        .ClassRef(7)
                        .Raw(StoreRecord(*p3.GetOp()))
                        .Raw(Tail(p3));
    }
    // The leading word is the number of profiles; target3 takes the place of the third profile's
    // target.
    QByteArray All(const QByteArray& target3) const {
        return ByteBuilder().Word(3).Raw(first).Raw(second).Raw(thirdHead).Raw(target3).Raw(
            thirdRest);
    }
    QByteArray All() const { return All(thirdTarget); }

    QByteArray first, second, thirdHead, thirdTarget, thirdRest;
};

// Loads a list the way its holders do: into a fresh list that replaces the
// live one only once the whole archive has been read.
void LoadList(const QByteArray& bytes, UlvoObArray<MProfile>& live) {
    UlvoObArray<MProfile> fresh(RUNTIME_CLASS(MProfile));
    // An exception from Serialize leaves the function here, before live is changed.
    EXPECT_EQ(LoadBytes(bytes, [&](CArchive& ar) { fresh.Serialize(ar); }), 0);
    // The old profiles go only now. Taking from the front keeps the order, and TakeAt removes each
    // profile from fresh, so that just one list holds it.
    live.DeleteAll();
    while (!fresh.IsEmpty())
        live.Add(fresh.TakeAt(0));
}

TEST(ProfileArray, ClassTagsAndBackReferences) {
    ProfileList list;
    const ListBytes expected(list);
    EXPECT_EQ(StoreRecord(list.profiles), expected.All());

    UlvoObArray<MProfile> loaded(RUNTIME_CLASS(MProfile));
    LoadList(expected.All(), loaded);
    ASSERT_EQ(loaded.GetSize(), 3);
    // Storing the loaded list again must give the same bytes, which covers the classes, the order
    // and every stored value at once.
    EXPECT_EQ(StoreRecord(loaded), expected.All());
    // The third entry is the telling one: class reference 5 must still lead to
    // TestPointAcquisition after MAcquisition has been introduced in between.
    const CRuntimeClass* acquisitionClasses[] = {RUNTIME_CLASS(TestPointAcquisition),
                                                 RUNTIME_CLASS(MAcquisition),
                                                 RUNTIME_CLASS(TestPointAcquisition)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded[i]->name, list.profiles[i]->name);
        EXPECT_EQ(loaded[i]->GetTarg()->GetRuntimeClass(), RUNTIME_CLASS(MTarget));
        EXPECT_EQ(loaded[i]->GetAc()->GetRuntimeClass(), acquisitionClasses[i]);
        EXPECT_EQ(loaded[i]->GetOp()->GetRuntimeClass(), RUNTIME_CLASS(TestSendOperation));
        // Every profile holds objects of its own.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(loaded[i]->GetTarg(), loaded[j]->GetTarg());
    }
    // The cast relies on the class checked in the loop. The value belongs to the derived class, so
    // it shows that more than the base fields were read.
    EXPECT_DOUBLE_EQ(static_cast<TestPointAcquisition*>(loaded[2]->GetAc())->measureTime.GetValue(),
                     1.5);
    EXPECT_FALSE(loaded[1]->show);
}

TEST(ProfileArray, TruncatedArchiveFailsCleanly) {
    ProfileList list;
    const QByteArray full = ListBytes(list).All();
    const QByteArray before = StoreRecord(list.profiles);
    // Addresses are kept as well as bytes, because a list replaced by equal copies would store the
    // same bytes.
    const MProfile* first = list.profiles[0];
    const MEntity* firstTarget = first->GetTarg();
    const int acquisitions = TestPointAcquisition::live;
    const int operations = TestSendOperation::live;
    // Tries each cut from the empty archive to one byte short of the full one. The counters are
    // compared after each cut, so objects read before the failure must be deleted again.
    for (qsizetype length = 0; length < full.size(); ++length) {
        EXPECT_THROW(LoadList(full.left(length), list.profiles), CArchiveException) << length;
        EXPECT_EQ(TestPointAcquisition::live, acquisitions) << length;
        EXPECT_EQ(TestSendOperation::live, operations) << length;
    }
    EXPECT_EQ(StoreRecord(list.profiles), before);
    EXPECT_EQ(list.profiles[0], first);
    EXPECT_EQ(list.profiles[0]->GetTarg(), firstTarget);
}

TEST(ProfileArray, CorruptedArchivesFailCleanly) {
    ProfileList list;
    const ListBytes bytes(list);
    const QByteArray before = StoreRecord(list.profiles);
    const int acquisitions = TestPointAcquisition::live;
    QByteArray unknownClass = bytes.All();
    // Both names have the same length, so the stored name length stays right and only the lookup
    // of the class can fail.
    unknownClass.replace("TestSendOperation", "TestSendOperatiox");
    QByteArray badSchema = bytes.All();
    // Offset 4 lies behind two bytes of profile count and two bytes of new-class tag.
    badSchema[2 + 2] = char(1); // the schema of MProfile
    // Object 4 is a real target but belongs to the first profile, hence badIndex. Object 9 is the
    // second profile, of the wrong kind, hence badClass. Index 4 used as a class reference names
    // an object and gives badIndex.
    const struct {
        const char* what;
        QByteArray archive;
        CArchiveException::Cause cause;
    } cases[] = {
        // The third profile's target refers back to the first profile's.
        {"a part shared with another profile", bytes.All(ByteBuilder().ObjectRef(4)),
         CArchiveException::badIndex},
        {"a profile where a target belongs", bytes.All(ByteBuilder().ObjectRef(9)),
         CArchiveException::badClass},
        {"a class reference to an object", bytes.All(ByteBuilder().ClassRef(4)),
         CArchiveException::badIndex},
        {"an unknown class", unknownClass, CArchiveException::badClass},
        {"another schema", badSchema, CArchiveException::badSchema},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            LoadList(c.archive, list.profiles);
            // Reached only when the load did not throw.
            ADD_FAILURE() << "loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << e.what();
        }
        EXPECT_EQ(StoreRecord(list.profiles), before);
        EXPECT_EQ(TestPointAcquisition::live, acquisitions);
    }
}

} // namespace
