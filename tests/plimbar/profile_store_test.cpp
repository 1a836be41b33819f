// The program's store of fit profiles: defaults, adding, names, selection
// and its record.
#include "plimbar/gfitprofilewrapper.h"
#include "support/recordbytes.h"

#include <gtest/gtest.h>

namespace {

// Lists the names in index order, so one comparison covers the content, the count and the order of
// a store.
QStringList Names(const GFitProfileWrapper& store) {
    QStringList names;
    for (int i = 0; i < store.GetSize(); ++i)
        names << store.GetAt(i)->GetName();
    return names;
}

TEST(ProfileStore, DefaultsAreOnePerFitTypeAndNotRepeated) {
    GFitProfileWrapper store;
    EXPECT_EQ(store.GetSize(), 0);
    store.MakeDefaultProfiles();
    // The order matters beyond this test: others reach the defaults by index, such as 0 for the
    // circle, 2 for the plane and 5 for the line.
    const QStringList defaults{
        QStringLiteral("Default Circle"),     QStringLiteral("Default Cylinder"),
        QStringLiteral("Default Plane"),      QStringLiteral("Default Sphere"),
        QStringLiteral("Default Paraboloid"), QStringLiteral("Line")};
    EXPECT_EQ(Names(store), defaults);
    const int types[] = {GFitCircle, GFitCylinder, GFitPlane, GFitSphere, GFitParaboloid, GFitLine};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(store.GetAt(i)->GetProfileType(), types[i]);
    store.MakeDefaultProfiles();
    EXPECT_EQ(store.GetSize(), 6) << "defaults already there are not added again";

    // Six defaults and one added sphere make seven, and removing index 2, the plane, leaves six.
    // The next call adds only the missing plane, at the end as index 6 and not in its old place,
    // and keeps the added sphere.
    store.AddProfile(GFitSphere, QStringLiteral("Sphere (no offset)"));
    store.RemoveProfile(2);
    store.MakeDefaultProfiles();
    EXPECT_EQ(store.GetSize(), 7);
    EXPECT_EQ(store.GetAt(6)->GetName(), QStringLiteral("Default Plane"));

    store.ClearProfilesFromMemory();
    EXPECT_EQ(store.GetSize(), 0);
    store.MakeDefaultProfiles();
    EXPECT_EQ(Names(store), defaults) << "clearing then defaults leaves only the defaults";
}

TEST(ProfileStore, AddProfileAppendsAtTheEnd) {
    GFitProfileWrapper store;
    store.MakeDefaultProfiles();
    // The pointer returned is the stored profile itself, so setting the offset mode through it
    // changes the store's entry.
    GFitProfile* added = store.AddProfile(GFitCircle, QStringLiteral("Inside Circle"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(store.GetAt(store.GetSize() - 1), added);
    EXPECT_TRUE(added->IsKindOf(RUNTIME_CLASS(GFCircProfile)));
    added->SetOffsetMode(GFitProfile::OffsetInside);
    // No profile class exists for kind 4, so nothing is added and the size stays at six defaults
    // plus the inside circle.
    EXPECT_EQ(store.AddProfile(4, QStringLiteral("Ellipse")), nullptr);
    EXPECT_EQ(store.GetSize(), 7);

    GFSphereProfile sphere;
    sphere.SetName(QStringLiteral("Locked"));
    sphere.SetLockRadius(true);
    // This overload stores a copy of the same class, including the sphere's own lock setting, so
    // the local object stays independent. The second argument selects the copy, which lands at
    // index 7 after entries 0 to 6.
    GFitProfile* copy = store.AddProfile(sphere, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &sphere);
    EXPECT_TRUE(DYNAMIC_DOWNCAST(GFSphereProfile, copy)->GetLockRadius());
    EXPECT_EQ(store.GetSelectedIndex(), 7);
    // The default sphere at index 3 comes earlier and would be the answer if nothing were
    // selected.
    EXPECT_EQ(store.GetSelectedProfile(GFitSphere), copy);
    EXPECT_EQ(store.AddProfile(GFitProfile(), false), nullptr) << "the base profile fits nothing";
    // With eight entries the valid indexes are 0 to 7; one past either end answers null.
    EXPECT_EQ(store.GetAt(8), nullptr);
    EXPECT_EQ(store.GetAt(-1), nullptr);
}

TEST(ProfileStore, NamesCompareTrimmedAndIgnoringCase) {
    GFitProfileWrapper store;
    store.MakeDefaultProfiles();
    // The second argument is an index to leave out of the comparison, and -1 leaves out none.
    // Passing 2 below skips the plane itself, so a profile may keep its own name.
    EXPECT_TRUE(store.SameNameInArray(QStringLiteral(" default plane "), -1));
    EXPECT_FALSE(store.SameNameInArray(QStringLiteral("Default Plane"), 2));
    EXPECT_FALSE(store.SameNameInArray(QStringLiteral("Plane"), -1));
    EXPECT_EQ(store.FindProfile(QStringLiteral("LINE")), 5);
    // The name exists, but on a line profile; giving a fit type narrows the search, and -1 means
    // not found.
    EXPECT_EQ(store.FindProfile(QStringLiteral("Line"), GFitCircle), -1);
}

TEST(ProfileStore, SelectionPerFitType) {
    GFitProfileWrapper store;
    store.MakeDefaultProfiles();
    store.AddProfile(GFitCircle, QStringLiteral("Inside Circle"));
    GFitProfile* inside = store.SelectProfile(GFitCircle, QStringLiteral("Inside Circle"));
    ASSERT_NE(inside, nullptr);
    EXPECT_TRUE(inside->IsSelected());
    store.SelectProfile(GFitSphere, QStringLiteral("Default Sphere"));
    EXPECT_TRUE(inside->IsSelected()) << "selecting a sphere leaves the circles alone";
    EXPECT_EQ(store.GetSelectedProfile(GFitCircle), inside);
    // A name that is not found still clears the selection of that fit type. GetSelectedProfile
    // then falls back to the first profile that fits, here the default circle at index 0.
    EXPECT_EQ(store.SelectProfile(GFitCircle, QStringLiteral("No such")), nullptr);
    EXPECT_FALSE(inside->IsSelected());
    EXPECT_EQ(store.GetSelectedProfile(GFitCircle), store.GetAt(0)) << "first compatible";
    EXPECT_EQ(store.GetSelectedProfile(4), nullptr);
}

TEST(ProfileStore, RecordRoundTripAndBytes) {
    GFitProfileWrapper store;
    store.AddProfile(GFitLine, QStringLiteral("L"));
    store.SetSelectedIndex(0);
    GFLineProfile line;
    line.SetName(QStringLiteral("L"));
    // The store's record is a version byte, a 16-bit little-endian count, the kind and full record
    // of each profile, and last the selected index. The kind stands ahead of the profile's record,
    // which holds it again after its own version byte.
    const QByteArray expected = ByteBuilder()
                                    .Byte(1)
                                    .Raw(QByteArray::fromHex("0100")) // count
                                    .Int32(GFitLine)
                                    .Raw(StoreRecord(line))
                                    .Int32(0)
                                    .Bytes();
    EXPECT_EQ(StoreRecord(store).toHex(' '), expected.toHex(' '));

    GFitProfileWrapper full;
    full.MakeDefaultProfiles();
    // The seventh entry has a setting that only spheres have, so the load must create the right
    // class and not just restore the common settings.
    GFitProfile* sphere = full.AddProfile(GFitSphere, QStringLiteral("Sphere (no offset)"));
    sphere->SetOffsetMode(GFitProfile::OffsetNone);
    DYNAMIC_DOWNCAST(GFSphereProfile, sphere)->SetLockRadius(true);
    full.SetSelectedIndex(6);
    const QByteArray bytes = StoreRecord(full);
    GFitProfileWrapper loaded;
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    EXPECT_EQ(StoreRecord(loaded), bytes);
    EXPECT_EQ(Names(loaded), Names(full));
    EXPECT_EQ(loaded.GetSelectedIndex(), 6);
    EXPECT_TRUE(loaded.GetAt(6)->IsKindOf(RUNTIME_CLASS(GFSphereProfile)));
    EXPECT_TRUE(DYNAMIC_DOWNCAST(GFSphereProfile, loaded.GetAt(6))->GetLockRadius());
}

TEST(ProfileStore, FailedLoadLeavesTheStoreAsItWas) {
    GFitProfileWrapper sample;
    sample.MakeDefaultProfiles();
    const QByteArray bytes = StoreRecord(sample);
    GFitProfileWrapper live;
    live.AddProfile(GFitPlane, QStringLiteral("Mine"));
    const QByteArray liveBytes = StoreRecord(live);
    ExpectEveryCutRefused(bytes, live);

    // An unknown kind, and a count larger than the data could hold.
    QByteArray unknown = bytes;
    // Byte 0 is the version and bytes 1 and 2 the count, so byte 3 is the low byte of the first
    // kind. That kind is the circle's 0, so the four bytes now read as 4.
    unknown[3] = 4;
    try {
        LoadRecord(unknown, live);
        ADD_FAILURE() << "kind 4 accepted";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
    QByteArray huge = bytes;
    // The two count bytes now read 0x7FFF, or 32767 profiles, while the data holds six.
    huge[1] = char(0xFF);
    huge[2] = char(0x7F);
    try {
        LoadRecord(huge, live);
        ADD_FAILURE() << "count beyond the data accepted";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badLength);
    }
    EXPECT_EQ(StoreRecord(live), liveBytes);
}

} // namespace
