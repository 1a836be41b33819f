// Fit profile records: the documented bytes, round trips of every class,
// and loads that fail leaving the live profile as it was.
#include "plimbar/gfitprofile.h"
#include "support/recordbytes.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The common part of a profile record as docs/plimbar-records.md gives it.
ByteBuilder BaseRecord(int type, const QString& name, double tolerance, bool cardinal, bool offset,
                       bool geometry, int mode, int shared) {
    // The caller chains the class's own part onto the builder returned here: a version byte and
    // then that class's settings. For the base class this common part is already the whole record.
    ByteBuilder b;
    b.Byte(1).Int32(type).String(name).Double(tolerance);
    // The mode goes in as its plain number; the tests below fix 0 as inside, 1 as outside and 2 as
    // none, so renumbering the enum would change the meaning of stored records.
    b.Bool(cardinal).Bool(offset).Bool(geometry).Int32(mode).Int32(shared);
    return b;
}

TEST(ProfileRecord, SphereBytesAreAsDocumented) {
    GFSphereProfile profile;
    profile.SetName(QStringLiteral("Ball"));
    // The setters that can refuse a value answer false, so asserting here stops the test at the
    // refused setting instead of at a puzzling byte difference later.
    ASSERT_TRUE(profile.SetTolerance(0.005));
    profile.SetMakecardinalpts(true);
    profile.SetMakeoffsetpts(false);
    profile.SetMakegeometry(true);
    ASSERT_TRUE(profile.SetOffsetMode(GFitProfile::OffsetNone));
    profile.SetShared(1);
    profile.SetLockRadius(true);
    ASSERT_TRUE(profile.SetLockRadiusValue(0.5));
    // Type 3 and mode 2 stand for the sphere and OffsetNone. The sphere's own part follows the
    // common one: version 1, the lock flag, then the lock radius as a double.
    const QByteArray expected =
        BaseRecord(3, QStringLiteral("Ball"), 0.005, true, false, true, 2, 1)
            .Byte(1)
            .Bool(true)
            .Double(0.5)
            .Bytes();
    // Comparing as spaced hex makes a failure print both records byte by byte, so the first
    // differing field can be found by counting.
    EXPECT_EQ(StoreRecord(profile).toHex(' '), expected.toHex(' '));
}

TEST(ProfileRecord, CircleAndPlaneBytesAreAsDocumented) {
    GFCircProfile circle;
    ASSERT_TRUE(circle.SetPlaneMode(GFCircProfile::PlaneProjected));
    circle.SetPlaneReference(QStringLiteral("P1"));
    // Only the plane mode and reference were set, so the name, tolerance 0.01 and flags here are
    // the circle's defaults. Changing a default in the class breaks this test too.
    const QByteArray expected =
        BaseRecord(0, QStringLiteral("Default Circle"), 0.01, true, false, false, 1, 0)
            .Byte(1)
            .Int32(1)
            .String(QStringLiteral("P1"))
            .Bytes();
    EXPECT_EQ(StoreRecord(circle).toHex(' '), expected.toHex(' '));

    GFPlaneProfile plane;
    // A plane has no settings of its own but still writes its version byte; the base class below
    // writes neither an own part nor a version for one, and carries type -1.
    EXPECT_EQ(StoreRecord(plane),
              BaseRecord(2, QStringLiteral("Default Plane"), 0.01, false, false, true, 1, 0)
                  .Byte(1)
                  .Bytes());
    GFitProfile base;
    EXPECT_EQ(StoreRecord(base),
              BaseRecord(-1, QStringLiteral("Default"), 0.01, true, false, false, 1, 0).Bytes());
}

// Every class: changed settings survive a round trip and fill a default
// object of the class completely.
struct RoundTripCase {
    // Becomes the suffix of the generated test's name, so it has to be unique and made of letters
    // and digits.
    const char* name;
    // A factory rather than an object, because the test needs three separate fresh profiles: the
    // sample, the one loaded into and the live one.
    std::function<std::unique_ptr<GFitProfile>()> make;
};

std::unique_ptr<GFitProfile> Changed(std::unique_ptr<GFitProfile> p) {
    p->SetName(QStringLiteral("Changed ") + p->GetName());
    p->SetTolerance(0.0123);
    // Flipped rather than set to a fixed value because the defaults differ by class: a plane
    // starts with cardinal points off and geometry on, a circle the other way round.
    p->SetMakecardinalpts(!p->GetMakecardinalpts());
    p->SetMakeoffsetpts(true);
    p->SetMakegeometry(!p->GetMakegeometry());
    p->SetOffsetMode(GFitProfile::OffsetInside);
    p->SetShared(7);
    // The cast gives null for a profile of another class, so the branch is skipped there. A class
    // that gains a setting of its own needs a branch here, or the round trip only sees its
    // default.
    if (auto* sphere = DYNAMIC_DOWNCAST(GFSphereProfile, p.get())) {
        sphere->SetLockRadius(true);
        sphere->SetLockRadiusValue(1.25);
    }
    if (auto* circle = DYNAMIC_DOWNCAST(GFCircProfile, p.get())) {
        circle->SetPlaneMode(GFCircProfile::PlaneProjected);
        circle->SetPlaneReference(QStringLiteral("Datum A"));
    }
    return p;
}

class ProfileRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ProfileRoundTrip, EverySettingSurvives) {
    std::unique_ptr<GFitProfile> sample = Changed(GetParam().make());
    const QByteArray bytes = StoreRecord(*sample);
    std::unique_ptr<GFitProfile> loaded = GetParam().make();
    EXPECT_EQ(LoadRecord(bytes, *loaded), 0);
    // Storing the loaded profile again compares all that the record holds in one step. It cannot
    // notice a setting that is missing from the record altogether, which is why the getters are
    // checked as well.
    EXPECT_EQ(StoreRecord(*loaded), bytes);
    EXPECT_EQ(loaded->GetName(), sample->GetName());
    EXPECT_EQ(loaded->GetTolerance(), 0.0123);
    EXPECT_TRUE(loaded->GetMakeoffsetpts());
    EXPECT_EQ(loaded->GetOffsetMode(), GFitProfile::OffsetInside);
    EXPECT_EQ(loaded->GetShared(), 7);
    EXPECT_EQ(loaded->GetProfileType(), sample->GetProfileType());

    // Every truncation fails and leaves a live profile untouched.
    std::unique_ptr<GFitProfile> live = GetParam().make();
    // The live profile is a fresh default and so differs from the record, which lets a partly
    // applied load show up.
    ExpectEveryCutRefused(bytes, *live);
}

const RoundTripCase kClasses[] = {
    {"Base", [] { return std::make_unique<GFitProfile>(); }},
    {"Plane", [] { return std::make_unique<GFPlaneProfile>(); }},
    {"Circle", [] { return std::make_unique<GFCircProfile>(); }},
    {"Sphere", [] { return std::make_unique<GFSphereProfile>(); }},
    {"Cylinder", [] { return std::make_unique<GFCylProfile>(); }},
    {"Paraboloid", [] { return std::make_unique<GFParaboloidProfile>(); }},
    {"Line", [] { return std::make_unique<GFLineProfile>(); }},
};

// The last argument names each case after its class, giving a test that ends in "/Sphere" rather
// than in an index.
INSTANTIATE_TEST_SUITE_P(Classes, ProfileRoundTrip, ::testing::ValuesIn(kClasses),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                             return std::string(info.param.name);
                         });

// A record of another class, a newer version or a value out of range is
// refused and the live profile stays as it was.
TEST(ProfileRecord, RefusesForeignNewerAndOutOfRangeRecords) {
    GFSphereProfile sphere;
    const QByteArray sphereBytes = StoreRecord(sphere);
    GFCircProfile circle;
    // The name differs from the default and from the sphere's, so a foreign record that got as far
    // as its name would be visible in the comparison.
    circle.SetName(QStringLiteral("Keep"));
    const QByteArray circleBytes = StoreRecord(circle);

    // The cause has to be checked as well as the type of exception, hence the try block;
    // ADD_FAILURE is reached only if the load does not throw.
    try {
        LoadRecord(sphereBytes, circle);
        ADD_FAILURE() << "a sphere record read as a circle";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
    EXPECT_EQ(StoreRecord(circle), circleBytes);

    QByteArray newer = circleBytes;
    // Byte 0 is the version of the common part, the first thing in the record.
    newer[0] = 2;
    try {
        LoadRecord(newer, circle);
        ADD_FAILURE() << "a newer record read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
    }
    QByteArray newerOwn = circleBytes;
    // Counted from the end: the plane reference is empty and takes four bytes (a three-byte mark
    // and a zero length), the plane mode takes four, and the version byte stands just before them.
    newerOwn[circleBytes.size() - 4 - 4 - 1] = 2; // the circle part's version byte
    EXPECT_THROW(LoadRecord(newerOwn, circle), CArchiveException);
    EXPECT_EQ(StoreRecord(circle), circleBytes);

    // Everything but the mode is valid, so a refusal can only come from the mode. The values 3 and
    // -1 lie just outside the accepted 0 to 2.
    const auto withMode = [](int mode) {
        return BaseRecord(2, QStringLiteral("P"), 0.01, true, false, true, mode, 0).Byte(1).Bytes();
    };
    GFPlaneProfile plane;
    const QByteArray planeBytes = StoreRecord(plane);
    EXPECT_THROW(LoadRecord(withMode(3), plane), CArchiveException);
    EXPECT_THROW(LoadRecord(withMode(-1), plane), CArchiveException);
    EXPECT_EQ(StoreRecord(plane), planeBytes);
    // Mode 0 loads, which shows that the hand-built record is otherwise well formed. From here on
    // the plane holds this record's values and planeBytes no longer describes it.
    EXPECT_EQ(LoadRecord(withMode(0), plane), 0);
    EXPECT_EQ(plane.GetOffsetMode(), GFitProfile::OffsetInside);

    const QByteArray negativeTolerance =
        BaseRecord(2, QStringLiteral("P"), -0.5, true, false, true, 1, 0).Byte(1).Bytes();
    EXPECT_THROW(LoadRecord(negativeTolerance, plane), CArchiveException);
    // A lock radius of zero is refused on loading just as SetLockRadiusValue refuses it. No load
    // into this sphere has succeeded, so it can still be compared with its first bytes.
    const QByteArray zeroLock = BaseRecord(3, QStringLiteral("S"), 0.01, true, false, true, 1, 0)
                                    .Byte(1)
                                    .Bool(true)
                                    .Double(0.0)
                                    .Bytes();
    EXPECT_THROW(LoadRecord(zeroLock, sphere), CArchiveException);
    EXPECT_EQ(StoreRecord(sphere), sphereBytes);
}

// Assignment through the base class copies every setting of the class;
// between classes only the common ones, and never the store's selection.
TEST(ProfileAssignment, CopiesEverySettingThroughTheBase) {
    GFSphereProfile source;
    source.SetName(QStringLiteral("Sphere (no offset)"));
    source.SetOffsetMode(GFitProfile::OffsetNone);
    source.SetLockRadius(true);
    source.SetLockRadiusValue(0.375);
    source.SetSelected(true);
    GFSphereProfile target;
    GFitProfile& base = target;
    // Both sides are seen as the base class, where a plain base assignment would copy the common
    // settings only. The lock radius arriving in the target shows that the assignment follows the
    // real class.
    base = static_cast<const GFitProfile&>(source);
    EXPECT_EQ(target.GetName(), source.GetName());
    EXPECT_TRUE(target.GetLockRadius());
    EXPECT_EQ(target.GetLockRadiusValue(), 0.375);
    EXPECT_FALSE(target.IsSelected());
    // The records match although only the source is selected, so the selection is not part of a
    // profile's record.
    EXPECT_EQ(StoreRecord(target), StoreRecord(source));

    GFCircProfile circle;
    circle.SetPlaneReference(QStringLiteral("Stays"));
    // Circle and sphere share only the common settings: the name and mode come across, while the
    // plane reference and the fit type stay the circle's own.
    static_cast<GFitProfile&>(circle) = source;
    EXPECT_EQ(circle.GetName(), source.GetName());
    EXPECT_EQ(circle.GetOffsetMode(), GFitProfile::OffsetNone);
    EXPECT_EQ(circle.GetPlaneReference(), QStringLiteral("Stays"));
    EXPECT_EQ(circle.GetProfileType(), GFitCircle);

    std::unique_ptr<GFitProfile> clone = CloneFitProfile(source);
    EXPECT_TRUE(clone->IsKindOf(RUNTIME_CLASS(GFSphereProfile)));
    EXPECT_EQ(StoreRecord(*clone), StoreRecord(source));
}

TEST(ProfileSettings, DefaultsCompatibilityAndRefusals) {
    struct Expected {
        int type;
        const char* name;
        bool cardinal;
        bool geometry;
        int mode;
    };
    // The line is the odd one out: its name lacks "Default", it makes both cardinal points and
    // geometry, and it has no offset. The paraboloid alone starts with the offset inside.
    const Expected expected[] = {
        {GFitCircle, "Default Circle", true, false, GFitProfile::OffsetOutside},
        {GFitCylinder, "Default Cylinder", true, false, GFitProfile::OffsetOutside},
        {GFitPlane, "Default Plane", false, true, GFitProfile::OffsetOutside},
        {GFitSphere, "Default Sphere", true, false, GFitProfile::OffsetOutside},
        {GFitParaboloid, "Default Paraboloid", true, false, GFitProfile::OffsetInside},
        {GFitLine, "Line", true, true, GFitProfile::OffsetNone},
    };
    for (const Expected& e : expected) {
        std::unique_ptr<GFitProfile> p(CreateFitProfile(e.type));
        ASSERT_TRUE(p) << e.type;
        EXPECT_EQ(p->GetProfileType(), e.type);
        EXPECT_EQ(p->GetName(), QString::fromLatin1(e.name));
        EXPECT_EQ(p->GetMakecardinalpts(), e.cardinal) << e.name;
        EXPECT_EQ(p->GetMakegeometry(), e.geometry) << e.name;
        EXPECT_FALSE(p->GetMakeoffsetpts());
        EXPECT_EQ(p->GetOffsetMode(), e.mode) << e.name;
        EXPECT_EQ(p->GetTolerance(), 0.01);
        // A profile accepts its own fit type and no other; the list also holds -1 and 4, for which
        // CreateFitProfile has no class.
        for (const int other : {-1, 0, 1, 2, 3, 4, 5, 6, 7})
            EXPECT_EQ(p->isCompatible(other), other == e.type) << e.name << " " << other;
    }
    EXPECT_EQ(CreateFitProfile(4), nullptr);
    EXPECT_EQ(CreateFitProfile(-1), nullptr);
    GFitProfile base;
    EXPECT_FALSE(base.isCompatible(GFitNone));

    GFSphereProfile sphere;
    EXPECT_FALSE(sphere.SetTolerance(-1.0));
    // Ordered comparisons with NaN are false, so a check written only as "less than zero" would
    // let it through.
    EXPECT_FALSE(sphere.SetTolerance(std::nan("")));
    EXPECT_FALSE(sphere.SetOffsetMode(3));
    EXPECT_FALSE(sphere.SetLockRadiusValue(0.0));
    // A refused value leaves the earlier one in place, here the defaults 0.01, outside and 0.25.
    EXPECT_EQ(sphere.GetTolerance(), 0.01);
    EXPECT_EQ(sphere.GetOffsetMode(), GFitProfile::OffsetOutside);
    EXPECT_EQ(sphere.GetLockRadiusValue(), 0.25);
}

} // namespace
