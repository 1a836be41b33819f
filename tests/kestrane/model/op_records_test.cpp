// Golden records of operations, one of each shape: no part of their own
// (send points), no version byte after the base (geometry makers),
// duplicated cells (shank points) and embedded objects before the version
// byte (shift points); each with an older version read back.
#include "entity_record_bytes.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/mplaneops.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/mshankpoints.h"

#include <gtest/gtest.h>

namespace {

// The record is the entity part followed by the operation part and nothing more, so a byte added
// by the class itself would break the comparison.
TEST(OperationRecords, SendPointsIsTheOperationRecord) {
    const QByteArray expected =
        ByteBuilder()
            .Raw(EntityPart(QStringLiteral("Send Points"), QStringLiteral("Send Points to VX")))
            .Raw(OperationPart({.image = 0}));
    MSendPoints send;
    EXPECT_EQ(StoreRecord(send), expected);
    // The other operations without a part differ by names and picture only.
    const struct {
        // Each operation is stored through a base pointer, so the names and picture written come
        // from the object's real class.
        std::unique_ptr<MOperation> operation;
        const char* typeName;
        const char* name;
        int image;
    } others[] = {{std::make_unique<MSendUpdates>(), "Send Updates", "Send Updates to VX", 1},
                  {std::make_unique<MSendFrames>(), "Send Frames", "Send Frames to VX", 8},
                  {std::make_unique<MSendFrameUpdates>(), "Send Frame Updates",
                   "Send Frame Updates to VX", 8},
                  {std::make_unique<MPoll>(), "Poll", "Poll Data", 9}};
    for (const auto& other : others) {
        SCOPED_TRACE(other.typeName);
        EXPECT_EQ(StoreRecord(*other.operation),
                  ByteBuilder()
                      .Raw(EntityPart(QString::fromLatin1(other.typeName),
                                      QString::fromLatin1(other.name)))
                      .Raw(OperationPart({.image = other.image}))
                      .Bytes());
    }

    // The operation's part at version 0: the picture and the fit kind only.
    MSendPoints old;
    // Set before loading to a value that is neither in the record nor the constructor's 0.003.
    // Finding 0.001 afterwards shows that loading leaves fields the old version lacks untouched
    // and does not reset them.
    old.shankRadius.SetValue(0.001);
    const QByteArray v0 = ByteBuilder()
                              .Raw(EntityPart(QStringLiteral("Send Points"), QStringLiteral("Old")))
                              .Byte(0)
                              .Int32(4)
                              .Int32(-1);
    ASSERT_EQ(LoadRecord(v0, old), 0);
    EXPECT_EQ(old.name, QStringLiteral("Old"));
    EXPECT_EQ(old.GetImageIndex(), 4);
    EXPECT_EQ(old.probeName, QStringLiteral("none set"));
    EXPECT_DOUBLE_EQ(old.shankRadius.GetValue(), 0.001);
    // The record carries no such flag; it comes from the class's constructor and survives the
    // load.
    EXPECT_TRUE(old.SendPoints());
}

// Builds a plane maker's record with the maker's part at a given version. Versions are cumulative:
// each adds cells after those of the one before. At version 0 makeCentroid has no effect because
// its cell is not written.
QByteArray MakePlaneRecord(BYTE makeGeomVersion, bool makeCentroid) {
    ByteBuilder bytes;
    bytes.Raw(EntityPart(QStringLiteral("Plane"), QStringLiteral("Make a Plane")))
        .Raw(OperationPart({.image = 2, .fitKind = 2}))
        .Byte(makeGeomVersion)
        .Raw(BoolCell(QStringLiteral("Send Meas'd Points"), true))
        .Raw(ButtonCell(QStringLiteral("Default Plane"), QStringLiteral("Fit Profile")));
    if (makeGeomVersion >= 1)
        bytes.Raw(BoolCell(QStringLiteral("Show Fit Dialog"), false))
            .Raw(BoolCell(QStringLiteral("Make Centroid Pt"), makeCentroid))
            .Raw(BoolCell(QStringLiteral("Make Geometry"), true))
            .Raw(BoolCell(QStringLiteral("Make Offset Pts"), false));
    if (makeGeomVersion >= 2)
        bytes.Raw(DoubleCell(QStringLiteral("RMS Rejection Tol."), 0.000254));
    if (makeGeomVersion >= 3)
        bytes.Raw(DefaultPlane());
    // The profile's record follows the maker's part at every version, with no version byte of the
    // plane maker in between. A reader that expected one would take the profile's first byte for
    // it.
    GFPlaneProfile profile;
    profile.SetName(QStringLiteral("Flat"));
    return bytes.Raw(StoreRecord(profile));
}

TEST(OperationRecords, GeometryMakerHasNoVersionByteOfItsOwn) {
    MMakePlane plane;
    plane.sendMeasuredPoints.SetValue(1);
    plane.planeProfile.SetName(QStringLiteral("Flat"));
    // Storing uses the newest version, 3. The false is the centroid cell's default for a plane
    // maker, which was not changed here.
    EXPECT_EQ(StoreRecord(plane), MakePlaneRecord(3, false));

    MMakePlane loaded;
    // The record says true for the centroid cell while the constructor says false, so the 1 below
    // must have been read.
    ASSERT_EQ(LoadRecord(MakePlaneRecord(3, true), loaded), 0);
    EXPECT_EQ(loaded.makeCardinalPts.GetValue(), 1);
    EXPECT_EQ(loaded.planeProfile.GetName(), QStringLiteral("Flat"));
    EXPECT_EQ(loaded.sendMeasuredPoints.GetValue(), 1);

    // Version 0 of the maker's part: the make cells keep the constructor's
    // values ("Make Centroid Pt" off, "Make Geometry" on).
    MMakePlane old;
    // The true passed here never reaches the bytes, which is why the cell is expected to be 0.
    ASSERT_EQ(LoadRecord(MakePlaneRecord(0, true), old), 0);
    EXPECT_EQ(old.makeCardinalPts.GetValue(), 0);
    EXPECT_EQ(old.makeGeometry.GetValue(), 1);
    EXPECT_EQ(old.planeProfile.GetName(), QStringLiteral("Flat"));
    // The loaded profile must be the one that fitting uses, not a second object beside it.
    EXPECT_EQ(old.Getfp().GetName(), QStringLiteral("Flat"));
}

// The override and the shank radius are written once in the operation's part and again in the
// shank part, after a plane. Both copies must stay in the record to keep its layout.
TEST(OperationRecords, ShankPointsStoreTwoCellsTwice) {
    const QByteArray head =
        ByteBuilder()
            .Raw(EntityPart(QStringLiteral("MShankPoints"), QStringLiteral("Shank Points")))
            .Raw(OperationPart({.image = 12, .useShank = true}));
    MShankPoints shank;
    EXPECT_EQ(StoreRecord(shank), ByteBuilder()
                                      .Raw(head)
                                      .Raw(DefaultPlane())
                                      .Raw(BoolCell(QStringLiteral("Override Shank Rad"), false))
                                      .Raw(DoubleCell(QStringLiteral("Shank Radius"), 0.003))
                                      .Byte(0)
                                      .Bytes());

    // The copies in the shank part come last and count.
    const QByteArray twice = ByteBuilder()
                                 .Raw(head)
                                 .Raw(DefaultPlane())
                                 .Raw(BoolCell(QStringLiteral("Override Shank Rad"), true))
                                 .Raw(DoubleCell(QStringLiteral("Shank Radius"), 0.005))
                                 .Byte(0);
    MShankPoints loaded;
    ASSERT_EQ(LoadRecord(twice, loaded), 0);
    EXPECT_EQ(loaded.overrideShankRad.GetValue(), 1);
    EXPECT_DOUBLE_EQ(loaded.shankRadius.GetValue(), 0.005);

    MShankPointsBottomSurface bottom;
    // Two zero bytes end this record: the first closes the MShankPoints part as above, the second
    // belongs to the derived class. The renamed cell is stored under "Thickness", in the place of
    // the base's patch shift.
    EXPECT_EQ(StoreRecord(bottom), ByteBuilder()
                                       .Raw(EntityPart(QStringLiteral("MShankPointsBottomSurface"),
                                                       QStringLiteral("Shank Points Bottom")))
                                       .Raw(OperationPart({.image = 13,
                                                           .useShank = true,
                                                           .patchShift = 0.00091186,
                                                           .patchShiftName = "Thickness"}))
                                       .Raw(DefaultPlane())
                                       .Raw(BoolCell(QStringLiteral("Override Shank Rad"), false))
                                       .Raw(DoubleCell(QStringLiteral("Shank Radius"), 0.003))
                                       .Byte(0)
                                       .Byte(0)
                                       .Bytes());
}

TEST(OperationRecords, ShiftPointsStoreTheirPlaneAndCellsFirst) {
    // The shift plane writes its own version byte and its own shift value after the plane data.
    // That value is separate from the "Shift Value" cell stored next.
    ByteBuilder shiftPlane;
    shiftPlane.Raw(DefaultPlane()).Byte(0).Double(0.0);
    const QByteArray expected =
        ByteBuilder()
            .Raw(EntityPart(QStringLiteral("MPlaneShiftPoints"), QStringLiteral("Shift Points")))
            .Raw(OperationPart({.image = 2}))
            .Raw(shiftPlane)
            .Raw(DoubleCell(QStringLiteral("Shift Value"), -0.0762))
            .Raw(BoolCell(QStringLiteral("Send Measured Pts."), false))
            .Byte(0);
    MPlaneShiftPoints shift;
    EXPECT_EQ(StoreRecord(shift), expected);

    MPlaneShiftPoints source;
    // 0.01 in the cell and 0.4 in the plane are different on purpose, so a load that mixed up the
    // two shift values would fail.
    source.shiftValue.SetValue(0.01);
    source.shiftPlane.shiftValue = 0.4;
    source.sendMeasuredPts.SetValue(1);
    MPlaneShiftPoints loaded;
    // Loading goes into a new operation, whose values differ from the source's in all three places
    // checked.
    ASSERT_EQ(LoadRecord(StoreRecord(source), loaded), 0);
    EXPECT_DOUBLE_EQ(loaded.shiftValue.GetValue(), 0.01);
    EXPECT_DOUBLE_EQ(loaded.shiftPlane.shiftValue, 0.4);
    EXPECT_EQ(loaded.sendMeasuredPts.GetValue(), 1);
}

TEST(OperationRecords, ThreePlanePointStoresItsPlanesFirst) {
    M3PlanePoint point;
    // New planes are alike, so one block of bytes serves for all three. They precede the class's
    // version byte, so they have to be read before that version is known.
    ByteBuilder plane;
    plane.Byte(0).Bool(true).Int32(3).Bool(false).Bool(false).Bool(false).String(
        QStringLiteral("Fit to Pts."));
    // The frame is appended to the same builder, so the two words land after it and close the
    // plane's block.
    IdentityFrame(plane).Word(0).Word(0);
    EXPECT_EQ(StoreRecord(point),
              ByteBuilder()
                  .Raw(EntityPart(QStringLiteral("M3PlanePoint"), QStringLiteral("3-Plane Point")))
                  .Raw(OperationPart({.image = 11}))
                  .Raw(plane)
                  .Raw(plane)
                  .Raw(plane)
                  .Byte(0)
                  .Bytes());
}

} // namespace
