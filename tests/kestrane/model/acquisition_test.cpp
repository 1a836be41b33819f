/*
 * Checks the acquisition entity three ways: its constructed values, its binary record, and its
 * copy and setter behaviour. The record tests build the expected bytes by hand and run StoreRecord
 * and LoadRecord against them, so writer and reader are each compared with an independent layout
 * and not just with one another. SampleAcquisition and SampleAcquisitionBytes describe the same
 * object in two forms; a value changed in one has to be changed in the other, or the byte
 * comparison fails.
 */
#include "entity_test_support.h"

#include <gtest/gtest.h>

namespace {

// The values differ from the constructed ones that NewAcquisition expects, for example 9 points
// against 50 and stable recovery 0 against 1. A field that is skipped on load or assignment
// therefore shows up as its default.
MAcquisition SampleAcquisition() {
    MAcquisition a;
    a.name = QStringLiteral("Scan A");
    a.samplesPerPt.SetValue(7);
    a.points.SetValue(9);
    a.delayBeforeMeas.SetValue(0.25);
    a.sampleRate.SetValue(12.5);
    a.sampleOnController.SetValue(1);
    a.startTrigger.SetValue(1);
    a.stopTrigger.SetValue(2);
    a.pauseAtBeamBreak.SetValue(1);
    a.stableRecovery.SetValue(0);
    a.loop = true;
    a.SetAcmode(4);
    return a;
}

// The acquisition's own part of the sample's record at the given version.
QByteArray SampleAcquisitionBytes(BYTE version) {
    ByteBuilder bytes;
    // The base entity part comes first, then the version byte, and then the cells found in each
    // version. The -1 is expected although the sample's mode is 4, so the mode is not what is
    // stored there.
    bytes.Raw(EntityPart(QStringLiteral("Base Entity"), QStringLiteral("Scan A")))
        .Byte(version)
        .Int32(-1)
        .Raw(IntCell(QStringLiteral("Samples/Pt."), 7))
        .Raw(DoubleCell(QStringLiteral("Delay Before Meas"), 0.25))
        .Raw(DoubleCell(QStringLiteral("Sample Rate (Hz)"), 12.5))
        .Raw(ComboCell(QStringLiteral("Start Trigger"), 1, 1))
        .Raw(ComboCell(QStringLiteral("Stop Trigger"), 2, 2));
    // Each version adds one item at the end and keeps what came before. Version 2, for instance,
    // carries Points and Pause @ BeamBreak but neither Stable Recovery nor the final flag.
    if (version >= 1)
        bytes.Raw(IntCell(QStringLiteral("Points"), 9));
    if (version >= 2)
        bytes.Raw(BoolCell(QStringLiteral("Pause @ BeamBreak"), true));
    if (version >= 3)
        bytes.Raw(BoolCell(QStringLiteral("Stable Recovery"), false));
    if (version >= 4)
        bytes.Bool(true);
    return bytes;
}

TEST(MAcquisition, NewAcquisition) {
    const MAcquisition a;
    EXPECT_EQ(a.GetAcmode(), -1);
    EXPECT_EQ(a.GetImageIndex(), -1);
    EXPECT_EQ(a.samplesPerPt.GetName(), QStringLiteral("Samples/Pt."));
    EXPECT_EQ(a.samplesPerPt.GetValue(), 50);
    EXPECT_EQ(a.points.GetName(), QStringLiteral("Points"));
    EXPECT_EQ(a.points.GetValue(), 50);
    EXPECT_EQ(a.delayBeforeMeas.GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(a.sampleRate.GetValue(), 100.0);
    EXPECT_EQ(a.sampleOnController.GetValue(), 0);
    EXPECT_EQ(a.startTrigger.GetType(), 1);
    EXPECT_EQ(a.startTrigger.GetOptions(),
              (QStringList{QStringLiteral(" button/delay"), QStringLiteral(" button/stable")}));
    EXPECT_EQ(a.stopTrigger.GetType(), 2);
    EXPECT_EQ(a.stopTrigger.GetOptions(),
              (QStringList{QStringLiteral(" # points"), QStringLiteral(" beam break"),
                           QStringLiteral(" loop")}));
    EXPECT_EQ(a.stopTrigger.GetValAsString(), QStringLiteral(" # points"));
    EXPECT_EQ(a.pauseAtBeamBreak.GetValue(), 0);
    EXPECT_EQ(a.stableRecovery.GetValue(), 1);
    EXPECT_FALSE(a.loop);
}

TEST(MAcquisitionRecord, Version4BytesAsDocumented) {
    MAcquisition sample = SampleAcquisition();
    EXPECT_EQ(StoreRecord(sample), SampleAcquisitionBytes(4));

    // Loading into a fresh object and storing it again must give the same bytes. The fields
    // checked afterwards are those the record leaves out, so they hold constructed values although
    // the sample had 1 and 4.
    MAcquisition loaded;
    EXPECT_EQ(LoadRecord(SampleAcquisitionBytes(4), loaded), 0);
    EXPECT_EQ(StoreRecord(loaded), SampleAcquisitionBytes(4));
    EXPECT_EQ(loaded.sampleOnController.GetValue(), 0) << "not in the base record";
    EXPECT_EQ(loaded.GetAcmode(), -1) << "the mode comes from the class, not the record";
    EXPECT_EQ(loaded.startTrigger.GetOptions().size(), 2) << "options stay the constructor's";
}

TEST(MAcquisitionRecord, OlderVersionsKeepTheConstructorValues) {
    // Items newer than the record keep what the constructor set. At version 2 the points read 9
    // and the pause 1, while stable recovery stays 1 and the loop flag stays false.
    for (BYTE version = 0; version < 4; ++version) {
        SCOPED_TRACE(version);
        MAcquisition loaded;
        EXPECT_EQ(LoadRecord(SampleAcquisitionBytes(version), loaded), 0);
        EXPECT_EQ(loaded.samplesPerPt.GetValue(), 7);
        EXPECT_DOUBLE_EQ(loaded.sampleRate.GetValue(), 12.5);
        EXPECT_EQ(loaded.stopTrigger.GetValue(), 2);
        EXPECT_EQ(loaded.points.GetValue(), version >= 1 ? 9 : 50);
        EXPECT_EQ(loaded.pauseAtBeamBreak.GetValue(), version >= 2 ? 1 : 0);
        EXPECT_EQ(loaded.stableRecovery.GetValue(), version >= 3 ? 0 : 1);
        EXPECT_FALSE(loaded.loop);
    }
}

TEST(MAcquisitionRecord, TruncatedRecordLeavesTheAcquisition) {
    // Version 4 is the longest form, so cutting it short also reaches the optional cells at its
    // end.
    const QByteArray full = SampleAcquisitionBytes(4);
    MAcquisition live;
    ExpectEveryCutRefused(full, live);
}

TEST(MAcquisition, AssignmentCopiesCellsModeAndFlag) {
    const MAcquisition source = SampleAcquisition();
    MAcquisition destination;
    // Set on the destination alone, so that an assignment which also took over the source's plane
    // would overwrite the 9.
    destination.projectionPlane.pointsNeeded = 9;
    destination = source;
    EXPECT_EQ(destination.name, QStringLiteral("Scan A"));
    EXPECT_EQ(destination.GetAcmode(), 4);
    EXPECT_TRUE(destination.loop);
    EXPECT_EQ(destination.sampleOnController.GetValue(), 1);
    EXPECT_EQ(destination.startTrigger.GetValue(), 1);
    EXPECT_EQ(destination.samplesPerPt.GetValue(), 7);
    EXPECT_EQ(destination.points.GetValue(), 9);
    EXPECT_EQ(destination.projectionPlane.pointsNeeded, 9) << "embedded geometry is not copied";
}

TEST(MAcquisition, CopyIsADefaultObject) {
    const MAcquisition source = SampleAcquisition();
    // MakeNewCopy hands over a raw pointer that the caller must delete, hence the unique_ptr.
    // Despite its name it carries nothing over from the source here: the name and the samples per
    // point are the constructed ones.
    std::unique_ptr<MAcquisition> copy(source.MakeNewCopy());
    EXPECT_EQ(copy->name, QStringLiteral("Base Entity"));
    EXPECT_EQ(copy->samplesPerPt.GetValue(), 50);

    // The copy constructor, by contrast, assigns.
    const MAcquisition constructed(source);
    EXPECT_EQ(constructed.samplesPerPt.GetValue(), 7);
}

TEST(MAcquisition, SetAcmodeStoresAnyValue) {
    MAcquisition a;
    a.SetAcmode(99);
    EXPECT_EQ(a.GetAcmode(), 99);
}

TEST(MAcquisition, HostPlaneBecomesTheProjectionPlane) {
    MAcquisition a;
    // Set before the call, so the check at the end can tell whether taking over the host plane
    // resets it.
    a.projectionPlane.fitToPoints = true;
    VXIPGeomPlane plane;
    plane.name = QStringLiteral("Datum A");
    plane.frame.SetTranslation(1, 2, 3);
    EXPECT_TRUE(a.SetPlaneProjectionFrame(plane));
    EXPECT_TRUE(a.projectionPlane.HasPlaneDefined());
    EXPECT_EQ(a.projectionPlane.GetHostPlaneName(), QStringLiteral("Datum A"));
    EXPECT_TRUE(a.projectionPlane.fitToPoints) << "the acquisition's flag is not touched";
}

TEST(MAcquisition, SetNamesForTranslationKeepsSelections) {
    MAcquisition a;
    a.points.SetName(QStringLiteral("Punkte"));
    // Replacing name and options must leave the selected index alone. Index 2 stands for "c" here
    // and for " loop" once the original three options are back.
    a.stopTrigger.SetOptions({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    a.stopTrigger.SetValue(2);
    a.SetNamesForTranslation();
    EXPECT_EQ(a.points.GetName(), QStringLiteral("Points"));
    EXPECT_EQ(a.stopTrigger.GetValAsString(), QStringLiteral(" loop"));
}

} // namespace
