// Golden records of acquisitions, one of each shape: a plain part (cross
// section), the discrete point's old layout, duplicated cells (steady
// points) and an embedded object before the version byte (edge points,
// custom trigger); each with an older version read back.
#include "entity_record_bytes.h"
#include "kestrane/model/mcrosssection.h"
#include "kestrane/model/medgepoints.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/msteadypt.h"
#include "kestrane/model/mtriggers.h"

#include <gtest/gtest.h>

namespace {

// Builds the record in stored order: entity part, acquisition part, version byte, own cells. The
// version decides both the byte and which cells follow, so one helper serves the current layout
// and the old one.
QByteArray CrossSectionRecord(BYTE version, bool useClosestPoint) {
    ByteBuilder bytes;
    bytes.Raw(EntityPart(QStringLiteral("Cross Section"), QStringLiteral("Cross Section")))
        .Raw(AcquisitionPart({.image = 4, .samples = 1, .points = 25}))
        .Byte(version)
        .Raw(DoubleCell(QStringLiteral("Sampling Increment"), 0.0254))
        .Raw(ComboCell(QStringLiteral("Working Frame Axis"), 2, 0))
        .Raw(DoubleCell(QStringLiteral("Axis Cross Value"), 0.0));
    // A version 0 record ends after "Axis Cross Value", and useClosestPoint is then ignored.
    if (version >= 1)
        bytes.Raw(BoolCell(QStringLiteral("Use Closest Point"), useClosestPoint));
    return bytes;
}

TEST(AcquisitionRecords, CrossSectionIsAPlainPart) {
    MCrossSection section;
    // A store writes the current version, 1, with the constructor's defaults.
    EXPECT_EQ(StoreRecord(section), CrossSectionRecord(1, false));

    MCrossSection loaded;
    // The flag is stored as true, the opposite of the default, so the 1 read afterwards can only
    // come from the record.
    ASSERT_EQ(LoadRecord(CrossSectionRecord(1, true), loaded), 0);
    EXPECT_EQ(loaded.useClosestPoint.GetValue(), 1);

    // Version 0 has no "Use Closest Point": the object keeps what it has.
    MCrossSection old;
    // Both cells get values other than their defaults, so that a cell left alone can be told from
    // one that was read: the flag stays 1, while 0.5 gives way to the stored 0.0.
    old.useClosestPoint.SetValue(1);
    old.axisCrossValue.SetValue(0.5);
    ASSERT_EQ(LoadRecord(CrossSectionRecord(0, false), old), 0);
    EXPECT_EQ(old.useClosestPoint.GetValue(), 1);
    EXPECT_DOUBLE_EQ(old.axisCrossValue.GetValue(), 0.0);
    EXPECT_EQ(old.points.GetValue(), 25);
    EXPECT_EQ(old.GetAcmode(), 4);
}

TEST(AcquisitionRecords, DiscretePointCellsAndItsOldLayout) {
    const QByteArray front = BoolCell(QStringLiteral("Front/Back"), true);
    // Pins the size of the helper's own output, so a change to the cell encoding shows here and
    // not only as a mismatch in a long record.
    EXPECT_EQ(front.size(), 30);

    // Common to all three layouts below. Its point count of 1 matters for version 0, where a
    // second count follows.
    const QByteArray head =
        ByteBuilder()
            .Raw(EntityPart(QStringLiteral("Discrete Point"), QStringLiteral("Discrete Point")))
            .Raw(AcquisitionPart({.image = 0, .points = 1}));
    // The stored order differs from the dump: "Sample On Controller", a base cell, is written
    // within this part, and the "Send Ft/Bk Points As " combo comes last.
    const QByteArray current =
        ByteBuilder()
            .Raw(head)
            .Byte(4)
            .Raw(DoubleCell(QStringLiteral("PPM Tolerance"), 20.0))
            .Raw(BoolCell(QStringLiteral("Front/Back"), false))
            .Raw(BoolCell(QStringLiteral("Sample On Controller"), true))
            .Raw(BoolCell(QStringLiteral("Auto-Outlier Rejection"), false))
            .Raw(DoubleCell(QStringLiteral("Auto-Outlier Threshold (Sigma)"), 3.0))
            .Raw(ComboCell(QStringLiteral("Send Ft/Bk Points As "), 0, 0));
    MSinglePt point;
    EXPECT_EQ(StoreRecord(point), current);

    // Version 0 kept the point count right after its version byte.
    const QByteArray v0 = ByteBuilder()
                              .Raw(head)
                              .Byte(0)
                              .Raw(IntCell(QStringLiteral("Points"), 4))
                              .Raw(DoubleCell(QStringLiteral("PPM Tolerance"), 12.0))
                              .Raw(front);
    MSinglePt old;
    ASSERT_EQ(LoadRecord(v0, old), 0);
    // The acquisition part said 1 and the cell after the version byte says 4; the later one wins.
    EXPECT_EQ(old.points.GetValue(), 4);
    EXPECT_DOUBLE_EQ(old.ppmTolerance.GetValue(), 12.0);
    EXPECT_EQ(old.frontBack.GetValue(), 1);
    // Absent from version 0 and 1: the constructor's "Sample On Controller"
    // stays on.
    EXPECT_EQ(old.sampleOnController.GetValue(), 1);
    // Version 0 doesn't hold this cell either, so the constructor's 3.0 remains.
    EXPECT_DOUBLE_EQ(old.autoOutlierThreshold.GetValue(), 3.0);

    // Differs from version 0 only in the version byte and the missing count. A reader that still
    // expected the count would take the tolerance cell for it.
    const QByteArray v1 = ByteBuilder()
                              .Raw(head)
                              .Byte(1)
                              .Raw(DoubleCell(QStringLiteral("PPM Tolerance"), 12.0))
                              .Raw(front);
    MSinglePt version1;
    ASSERT_EQ(LoadRecord(v1, version1), 0);
    // With no second count in the record, the 1 from the acquisition part stands.
    EXPECT_EQ(version1.points.GetValue(), 1);
    EXPECT_EQ(version1.sampleOnController.GetValue(), 1);
}

TEST(AcquisitionRecords, MeasureTimePointStoresItsCountTwice) {
    // The two counts differ on purpose, 5 in the acquisition part and 9 at the end, to show which
    // one a load keeps. The subclass part has a version byte of its own behind the discrete
    // point's cells.
    const QByteArray bytes =
        ByteBuilder()
            .Raw(EntityPart(QStringLiteral("Measure Time Discrete Point"),
                            QStringLiteral("Meas Time Discrete Point")))
            .Raw(AcquisitionPart({.image = 0, .samples = 200, .points = 5}))
            .Byte(4)
            .Raw(DoubleCell(QStringLiteral("PPM Tolerance"), 20.0))
            .Raw(BoolCell(QStringLiteral("Front/Back"), false))
            .Raw(BoolCell(QStringLiteral("Sample On Controller"), true))
            .Raw(BoolCell(QStringLiteral("Auto-Outlier Rejection"), false))
            .Raw(DoubleCell(QStringLiteral("Auto-Outlier Threshold (Sigma)"), 3.0))
            .Raw(ComboCell(QStringLiteral("Send Ft/Bk Points As "), 0, 0))
            .Byte(1)
            .Raw(DoubleCell(QStringLiteral("Measure Time (Sec)"), 2.0))
            .Raw(IntCell(QStringLiteral("Points"), 9));
    MMeasTimeSinglePt loaded;
    ASSERT_EQ(LoadRecord(bytes, loaded), 0);
    EXPECT_EQ(loaded.points.GetValue(), 9);
    // One member feeds both stored counts. Setting it to 5 brings it back to the first count, so
    // only the last cell of the expected bytes has to change.
    loaded.points.SetValue(5);
    QByteArray written = bytes;
    // Works because the count is the last cell of the record: it is cut off by its size and
    // written again with 5.
    written.chop(IntCell(QStringLiteral("Points"), 9).size());
    written.append(IntCell(QStringLiteral("Points"), 5));
    EXPECT_EQ(StoreRecord(loaded), written);
}

// The repeated cell takes two separate arguments so that a test can give the copies different
// values and see which one is used.
QByteArray SteadyCells(bool firstFound, bool secondFound) {
    return ByteBuilder()
        .Raw(DoubleCell(QStringLiteral("RMS Requirement"), 0.0000508))
        .Raw(IntCell(QStringLiteral("Retries"), 5))
        .Raw(DoubleCell(QStringLiteral("Sec. Between Retries"), 2.5))
        .Raw(BoolCell(QStringLiteral("Sample On Controller"), false))
        .Raw(BoolCell(QStringLiteral("Measure When Beam Found"), firstFound))
        .Raw(BoolCell(QStringLiteral("Measure When Beam Found"), secondFound));
}

TEST(AcquisitionRecords, SteadyPointStoresACellTwice) {
    const QByteArray head =
        ByteBuilder()
            .Raw(EntityPart(QStringLiteral("Steady Point"), QStringLiteral("Steady Point")))
            .Raw(AcquisitionPart({.image = 9, .points = 1, .pause = true}));
    MSteadyPt steady;
    // A store writes the one member into both copies, and "Stable Iterations" closes the version 1
    // layout.
    EXPECT_EQ(StoreRecord(steady), ByteBuilder()
                                       .Raw(head)
                                       .Byte(1)
                                       .Raw(SteadyCells(false, false))
                                       .Raw(BoolCell(QStringLiteral("Stable Iterations"), false))
                                       .Bytes());

    // The second copy is the one that counts; version 0 has no "Stable
    // Iterations", which keeps its value.
    const QByteArray v0 = ByteBuilder().Raw(head).Byte(0).Raw(SteadyCells(false, true));
    MSteadyPt old;
    old.stableIterations.SetValue(1);
    ASSERT_EQ(LoadRecord(v0, old), 0);
    EXPECT_EQ(old.measureWhenBeamFound.GetValue(), 1);
    EXPECT_EQ(old.stableIterations.GetValue(), 1);
}

TEST(AcquisitionRecords, MeasureTimeSteadyPointSkipsTheSteadyPart) {
    // The first version byte is 1, yet "Stable Iterations" does not follow the steady cells as it
    // does in a plain steady point. It comes after the measure time in the second part, so the
    // plain point's layout can't be reused for this class.
    ByteBuilder head;
    head.Raw(EntityPart(QStringLiteral("Measure Time Steady Point"),
                        QStringLiteral("Measure Time Steady Point")))
        .Raw(AcquisitionPart({.image = 9, .samples = 50, .points = 1, .pause = true}))
        .Byte(1)
        .Raw(SteadyCells(false, false));
    // The cells carry "Sample On Controller" on in this class.
    QByteArray cells = head.Bytes();
    const QByteArray off = BoolCell(QStringLiteral("Sample On Controller"), false);
    // Swaps the cell in place for one that differs only in its value, leaving the bytes around it
    // untouched.
    cells.replace(cells.indexOf(off), off.size(),
                  BoolCell(QStringLiteral("Sample On Controller"), true));
    MMeasTimeSteadyPt steady;
    EXPECT_EQ(StoreRecord(steady), ByteBuilder()
                                       .Raw(cells)
                                       .Byte(1)
                                       .Raw(DoubleCell(QStringLiteral("Measure Time (Sec)"), 0.5))
                                       .Raw(BoolCell(QStringLiteral("Stable Iterations"), false))
                                       .Bytes());

    // Its second part at version 0: the measure time alone.
    MMeasTimeSteadyPt old;
    // Turned on beforehand because the default is off; only then does the final check show that
    // the load left it alone.
    old.stableIterations.SetValue(1);
    ASSERT_EQ(LoadRecord(ByteBuilder().Raw(cells).Byte(0).Raw(
                             DoubleCell(QStringLiteral("Measure Time (Sec)"), 1.25)),
                         old),
              0);
    EXPECT_DOUBLE_EQ(old.measureTime.GetValue(), 1.25);
    EXPECT_EQ(old.stableIterations.GetValue(), 1);
}

TEST(AcquisitionRecords, EdgePlaneStandsBeforeTheVersionByte) {
    // The plane is stored ahead of the version byte, so it has to be read before the version is
    // known. "Stable Space" comes before "Stable Time", the reverse of the dump, and ButtonCell
    // takes the button's text first and its label second.
    const QByteArray expected =
        ByteBuilder()
            .Raw(EntityPart(QStringLiteral("Edge Points"), QStringLiteral("Edge Points")))
            .Raw(AcquisitionPart(
                {.image = 8, .samples = 2, .rate = 10.0, .points = 1, .pause = true}))
            .Raw(DefaultPlane())
            .Byte(0)
            .Raw(DoubleCell(QStringLiteral("Stable Space"), 0.000381))
            .Raw(DoubleCell(QStringLiteral("Stable Time"), 1.0))
            .Raw(ButtonCell(QStringLiteral("None Set"), QStringLiteral("Edge Plane")));
    // Every byte after the plane, the version byte first, is displaced if this size changes.
    EXPECT_EQ(DefaultPlane().size(), 113);
    MEdgePoints edge;
    EXPECT_EQ(StoreRecord(edge), expected);

    MEdgePoints source;
    // The plane's name and the button's text are two separate members; setting one here doesn't
    // stand in for the other, so both are set and both are checked after the round trip.
    source.projectionPlane.SetHostPlaneName(QStringLiteral("Edge"));
    source.edgePlaneButton.SetName(QStringLiteral("Edge"));
    MEdgePoints loaded;
    ASSERT_EQ(LoadRecord(StoreRecord(source), loaded), 0);
    EXPECT_EQ(loaded.projectionPlane.GetHostPlaneName(), QStringLiteral("Edge"));
    EXPECT_EQ(loaded.edgePlaneButton.GetName(), QStringLiteral("Edge"));
    // The label is a separate string from the name and survives the renaming.
    EXPECT_EQ(loaded.edgePlaneButton.GetLabel(), QStringLiteral("Edge Plane"));
}

// Clock source and start/stop source are 1 instead of the default 0, so a load that skipped them
// would be noticed.
QByteArray ExternalTriggerRecord(BYTE version) {
    ByteBuilder bytes;
    bytes.Raw(EntityPart(QStringLiteral("Custom Trigger"), QStringLiteral("Custom Trigger")))
        .Raw(AcquisitionPart({.image = 3,
                              .samples = 1,
                              .rate = 10.0,
                              .stop = 1,
                              .points = 0,
                              .pause = true,
                              .recovery = false}))
        .Raw(DefaultPlane())
        .Byte(version)
        .Raw(ComboCell(QStringLiteral("Clock Source"), 1, 0))
        .Raw(ComboCell(QStringLiteral("Start/Stop Active Level"), 0, 0))
        .Raw(ComboCell(QStringLiteral("Start/Stop Source"), 1, 0))
        .Raw(ComboCell(QStringLiteral("Clock Transmission"), 0, 0))
        .Raw(DoubleCell(QStringLiteral("Minimal Time Delay ms"), 0.5));
    // Each version adds one cell at the end and keeps the earlier ones: version 2 has the
    // frequency and the packet rate but not "No Buffering".
    if (version >= 1)
        bytes.Raw(DoubleCell(QStringLiteral("Internal Source Meas Freq"), 250.0));
    if (version >= 2)
        bytes.Raw(IntCell(QStringLiteral("Packet Rate"), 10));
    if (version >= 3)
        bytes.Raw(BoolCell(QStringLiteral("No Buffering"), false));
    return bytes;
}

TEST(AcquisitionRecords, CustomTriggerAndItsOlderVersions) {
    MExternalTrigger trigger;
    // Matches the two values that the helper writes as 1; the rest of the record consists of
    // defaults.
    trigger.clockSource.SetValue(1);
    trigger.startStopSource.SetValue(1);
    EXPECT_EQ(StoreRecord(trigger), ExternalTriggerRecord(3));

    // Stops at 2 because version 3 is the current layout, covered by the store above.
    for (BYTE version = 0; version < 3; ++version) {
        SCOPED_TRACE(version);
        MExternalTrigger old;
        // The three starting values differ from the record's 250.0, 10 and false, so each check
        // can tell a cell that was read from one that was kept. At version 1, for example, the
        // frequency becomes 250.0 and the packet rate stays 3.
        old.internalSourceMeasFreq.SetValue(99.0);
        old.packetRate.SetValue(3);
        old.noBuffering.SetValue(1);
        ASSERT_EQ(LoadRecord(ExternalTriggerRecord(version), old), 0);
        EXPECT_EQ(old.clockSource.GetValue(), 1);
        EXPECT_EQ(old.startStopSource.GetValue(), 1);
        EXPECT_DOUBLE_EQ(old.internalSourceMeasFreq.GetValue(), version >= 1 ? 250.0 : 99.0);
        EXPECT_EQ(old.packetRate.GetValue(), version >= 2 ? 10 : 3);
        // No version in this loop holds the cell, so the value set before the load always remains.
        EXPECT_EQ(old.noBuffering.GetValue(), 1);
    }
}

TEST(AcquisitionRecords, TouchTriggerIsItsPlaneAndAVersionByte) {
    MTouchTrigger touch;
    // The acquisition part equals the custom trigger's except for the image. Nothing follows the
    // version byte, in line with the class having no cells beyond the base's.
    EXPECT_EQ(StoreRecord(touch),
              ByteBuilder()
                  .Raw(EntityPart(QStringLiteral("Touch Trigger"), QStringLiteral("Touch Trigger")))
                  .Raw(AcquisitionPart({.image = 7,
                                        .samples = 1,
                                        .rate = 10.0,
                                        .stop = 1,
                                        .points = 0,
                                        .pause = true,
                                        .recovery = false}))
                  .Raw(DefaultPlane())
                  .Byte(0)
                  .Bytes());
}

} // namespace
