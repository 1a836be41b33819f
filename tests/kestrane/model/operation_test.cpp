/*
 * Checks the base operation itself: its constructor values, its record, its assignment and its
 * frame and plane setters. One sample operation feeds most of the tests, and a second function
 * spells out the bytes that sample must give at a chosen record version. Storing is compared with
 * those bytes, and loading runs from them at version 6 and at each older one. The two functions
 * repeat the same values, so a change to the sample needs the same change in the bytes and in the
 * expected values of the tests.
 */
#include "entity_test_support.h"

#include <gtest/gtest.h>

namespace {

// The values set here differ from the constructor's, so a field that is not stored, loaded or
// copied shows up as a default: the shank radius, for instance, would be 0.003 and not 0.004.
MOperation SampleOperation() {
    MOperation o;
    o.name = QStringLiteral("Frames");
    o.referenceFrame.name = QStringLiteral("Tool");
    o.referenceFrame.transform = Transform(0, 0, 90, 1, 2, 3);
    o.measuredFrame = Transform(10, 0, 0, -1, 0, 0);
    o.offsetFrame.SetTranslation(0, 0, 0.5);
    o.probeName = QStringLiteral("B-Probe");
    o.framesToSend.SetValue(2);
    o.probeRadius = 0.003;
    o.lockRadius.SetValue(1);
    o.lockedRadius.SetValue(0.01);
    o.patchShift.SetValue(0.002);
    o.useShank.SetValue(1);
    o.overrideShankRad.SetValue(1);
    o.shankRadius.SetValue(0.004);
    return o;
}

// Takes the frame by value because the sample it comes from is const, and StoreRecord is given a
// separate object that can be changed.
QByteArray FrameBytes(VXIPGeomFrame frame) {
    return StoreRecord(frame);
}

// The version byte states how much follows. Each version only appends to the one before, so
// version 3 ends after the probe radius and lacks the lock, patch and shank cells. The picture and
// fit kind are present from version 0.
QByteArray SampleOperationBytes(BYTE version) {
    const MOperation sample = SampleOperation();
    ByteBuilder bytes;
    bytes.Raw(EntityPart(QStringLiteral("Base Entity"), QStringLiteral("Frames")))
        .Byte(version)
        .Int32(1)
        .Int32(-1);
    // The frames and the probe name came together in one step, so a record has either all four or
    // none.
    if (version >= 1)
        bytes.Raw(FrameBytes(sample.referenceFrame))
            .Raw(TransformRecord(sample.measuredFrame))
            .Raw(TransformRecord(sample.offsetFrame))
            .String(QStringLiteral("B-Probe"));
    if (version >= 2)
        bytes.Raw(ComboCell(QStringLiteral("Frames To Send "), 2, 0));
    if (version >= 3)
        bytes.Double(0.003);
    if (version >= 4)
        bytes.Raw(BoolCell(QStringLiteral("Lock Radius"), true))
            .Raw(DoubleCell(QStringLiteral("Locked Radius"), 0.01));
    if (version >= 5)
        bytes.Raw(DoubleCell(QStringLiteral("Patch Shift"), 0.002));
    if (version >= 6)
        bytes.Raw(BoolCell(QStringLiteral("Use Shank"), true))
            .Raw(BoolCell(QStringLiteral("Override Shank Rad"), true))
            .Raw(DoubleCell(QStringLiteral("Shank Radius"), 0.004));
    return bytes;
}

TEST(MOperation, NewOperation) {
    MOperation o;
    EXPECT_EQ(o.GetImageIndex(), 1);
    EXPECT_EQ(o.GetFitGeometryKind(), -1);
    EXPECT_EQ(o.referenceFrame.name, QStringLiteral("None Set"));
    EXPECT_EQ(o.probeName, QStringLiteral("none set"));
    EXPECT_EQ(o.probeRadius, 0.0);
    EXPECT_TRUE(o.measuredFrame.IsIdentity());
    EXPECT_TRUE(o.offsetFrame.IsIdentity());
    EXPECT_EQ(o.makeCardinalPts.GetValue(), 1);
    EXPECT_EQ(o.GetCloudBufferSize(), 2000);
    EXPECT_DOUBLE_EQ(o.rmsRejectionTol.GetValue(), 0.000254);
    EXPECT_EQ(o.fitProfileButton.GetName(), QStringLiteral("Settings"));
    EXPECT_EQ(o.fitProfileButton.GetLabel(), QStringLiteral("Fit Profile"));
    EXPECT_EQ(o.plane2Button.GetName(), QStringLiteral("Fit to Pts."));
    EXPECT_EQ(o.plane2Button.GetLabel(), QStringLiteral("Plane2"));
    EXPECT_EQ(o.framesToSend.GetName(), QStringLiteral("Frames To Send "));
    EXPECT_TRUE(o.framesToSend.GetOptions().isEmpty());
    EXPECT_DOUBLE_EQ(o.lockedRadius.GetValue(), 0.00635);
    EXPECT_DOUBLE_EQ(o.shiftValue.GetValue(), -0.0762);
    EXPECT_DOUBLE_EQ(o.shankRadius.GetValue(), 0.003);
    // The base class claims no kind for itself; a derived operation has to turn on its own flags.
    // IsSendPointsOp is included although it is not one of the thirteen that the defaults table
    // lists.
    const bool flags[] = {o.SendPoints(),        o.SendUpdates(),      o.SendCloudPts(),
                          o.SendFrames(),        o.SendFrameUpdates(), o.PollOnly(),
                          o.NeedStoredData(),    o.AutoProx(),         o.IsSinglePointCircle(),
                          o.IsPlaneProjection(), o.Is3PlanePoint(),    o.IsPlaneShift(),
                          o.IsShankMeas(),       o.IsSendPointsOp()};
    for (bool flag : flags)
        EXPECT_FALSE(flag);
    EXPECT_EQ(o.PopFitParamsDlg(), 0);
    EXPECT_EQ(&o.Getfp(), &o.fitProfile);
}

TEST(MOperationRecord, Version6BytesAsDocumented) {
    MOperation sample = SampleOperation();
    EXPECT_EQ(StoreRecord(sample), SampleOperationBytes(6));

    MOperation loaded;
    EXPECT_EQ(LoadRecord(SampleOperationBytes(6), loaded), 0);
    // Storing the loaded operation again and comparing bytes covers the stored fields in one
    // check, including the transforms that are not tested one by one.
    EXPECT_EQ(StoreRecord(loaded), SampleOperationBytes(6));
    EXPECT_EQ(loaded.referenceFrame.name, QStringLiteral("Tool"));
    EXPECT_EQ(loaded.probeName, QStringLiteral("B-Probe"));
}

TEST(MOperationRecord, OlderVersionsKeepTheConstructorValues) {
    // At version 3, for example, the probe radius is read as 0.003, while the locked radius, which
    // starts with version 4, keeps its 0.00635.
    for (BYTE version = 0; version < 6; ++version) {
        SCOPED_TRACE(version);
        MOperation loaded;
        EXPECT_EQ(LoadRecord(SampleOperationBytes(version), loaded), 0);
        EXPECT_EQ(loaded.name, QStringLiteral("Frames"));
        EXPECT_EQ(loaded.probeName, version >= 1 ? "B-Probe" : "none set");
        EXPECT_EQ(loaded.referenceFrame.name, version >= 1 ? "Tool" : "None Set");
        EXPECT_EQ(loaded.framesToSend.GetValue(), version >= 2 ? 2 : 0);
        EXPECT_DOUBLE_EQ(loaded.probeRadius, version >= 3 ? 0.003 : 0.0);
        EXPECT_EQ(loaded.lockRadius.GetValue(), version >= 4 ? 1 : 0);
        EXPECT_DOUBLE_EQ(loaded.lockedRadius.GetValue(), version >= 4 ? 0.01 : 0.00635);
        EXPECT_DOUBLE_EQ(loaded.patchShift.GetValue(), version >= 5 ? 0.002 : 0.0);
        EXPECT_EQ(loaded.useShank.GetValue(), version >= 6 ? 1 : 0);
        EXPECT_DOUBLE_EQ(loaded.shankRadius.GetValue(), version >= 6 ? 0.004 : 0.003);
    }
}

TEST(MOperationRecord, TruncatedRecordLeavesTheOperation) {
    // Version 6 is the longest record, so the cuts can fall inside any of the parts that the
    // versions added.
    const QByteArray full = SampleOperationBytes(6);
    MOperation live;
    ExpectEveryCutRefused(full, live);
}

TEST(MOperation, AssignmentCopiesTheSharedPartOnly) {
    MOperation source = SampleOperation();
    // These four cells and marks are not in the record, so comparing records cannot tell whether
    // they were copied. Each is given a value other than its default and checked by itself: the
    // shift value is copied, the other three are not.
    source.bufferSize.SetValue(10);
    source.sendMeasuredPoints.SetValue(1);
    source.shiftValue.SetValue(0.25);
    source.plane1.fitToPoints = true;

    MOperation destination;
    destination = source;
    // Equal records stand for equality of the stored fields, and with them of the frames and the
    // probe name.
    EXPECT_EQ(StoreRecord(destination), StoreRecord(source));
    EXPECT_DOUBLE_EQ(destination.shiftValue.GetValue(), 0.25);
    EXPECT_EQ(destination.GetCloudBufferSize(), 2000);
    EXPECT_EQ(destination.sendMeasuredPoints.GetValue(), 0);
    EXPECT_FALSE(destination.plane1.fitToPoints);

    // A copy shares nothing with its source.
    destination.referenceFrame.name = QStringLiteral("Changed");
    // The source is read back after changing the copy; a frame held by both would show the new
    // name or the translation 9, 9, 9.
    destination.measuredFrame.SetTranslation(9, 9, 9);
    EXPECT_EQ(source.referenceFrame.name, QStringLiteral("Tool"));
    EXPECT_EQ(source.measuredFrame.GetTranslation(), Vector(-1, 0, 0));
}

TEST(MOperation, OffsetFrameRelatesMeasuredAndReferenceFrames) {
    MOperation o = SampleOperation();
    // Replaces the sample's own offset with the one that leads from the measured frame to the
    // reference frame, that is, the inverse of measured times reference. With the old offset of
    // 0.5 along z the next check would fail.
    ASSERT_TRUE(o.SetOffsetFrame());
    // measured x offset gives the reference frame back.
    EXPECT_TRUE(
        o.GetOffsetMeasuredFrame(o.measuredFrame).IsEqual(o.referenceFrame.transform, 1e-12));
    // The radius comes back through the reference parameter and the origin as the return value.
    // The origin is 1, 2, 3, the reference frame's translation, because the offset was just
    // computed to lead there.
    double radius = 0;
    const Vector origin = o.GetOffsetMeasuredFrameOriginAndProbeRadius(o.measuredFrame, radius);
    EXPECT_DOUBLE_EQ(radius, 0.003);
    EXPECT_TRUE(origin.IsEqual(Vector(1, 2, 3), 1e-12));

    // With an identity offset the origin is the measured frame's.
    MOperation plain;
    plain.probeRadius = 0.01;
    const Transform measured(5, 5, 5, 4, -3, 2);
    // Exact equality is expected here, without the tolerance used above, since an identity offset
    // leaves the translation 4, -3, 2 unchanged.
    EXPECT_EQ(plain.GetOffsetMeasuredFrameOriginAndProbeRadius(measured, radius),
              measured.GetTranslation());
    EXPECT_DOUBLE_EQ(radius, 0.01);
}

TEST(MOperation, HostPlanesClearTheFitToPointsMark) {
    using Setter = bool (MOperation::*)(VXIPGeomPlane&);
    const struct {
        Setter set;
        // The holders are members of different types, so a function returns each one as its common
        // base PlaneHolder. It returns a reference, so that the test sees the operation's own
        // holder and not a copy.
        PlaneHolder& (*holder)(MOperation&);
        const char* name;
    } cases[] = {
        {&MOperation::SetPlane1, [](MOperation& o) -> PlaneHolder& { return o.plane1; }, "plane 1"},
        {&MOperation::SetPlane2, [](MOperation& o) -> PlaneHolder& { return o.plane2; }, "plane 2"},
        {&MOperation::SetPlane3, [](MOperation& o) -> PlaneHolder& { return o.plane3; }, "plane 3"},
        {&MOperation::SetPlaneProjectionFrame,
         [](MOperation& o) -> PlaneHolder& { return o.projectionPlane; }, "projection"},
        {&MOperation::SetShankMeasPlane, [](MOperation& o) -> PlaneHolder& { return o.shankPoint; },
         "shank"},
        {&MOperation::SetShiftPlane, [](MOperation& o) -> PlaneHolder& { return o.shiftPlane; },
         "shift"},
        {&MOperation::SetSinglePtCircleFrame,
         [](MOperation& o) -> PlaneHolder& { return o.singlePointCircle; }, "circle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MOperation o;
        // The mark is false in a new base operation, so it is raised first; otherwise the check
        // that the setter clears it would pass without any work done.
        c.holder(o).fitToPoints = true;
        VXIPGeomPlane plane;
        plane.name = QString::fromLatin1(c.name);
        EXPECT_TRUE((o.*c.set)(plane));
        EXPECT_FALSE(c.holder(o).fitToPoints);
        // The host name must be the name of the plane passed in. As each row uses its own name, a
        // failure also tells which setter did not reach its holder.
        EXPECT_EQ(c.holder(o).GetHostPlaneName(), plane.name);
    }
}

} // namespace
