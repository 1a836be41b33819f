// The lines each entity adds to the host's notes of a measurement, word
// for word, with the language's identity translation.
#include "entity_catalogue.h"
#include "entity_descriptions_golden.h"
#include "kestrane/model/mautogeom.h"
#include "kestrane/model/mhighpoint.h"
#include "kestrane/model/mplaneops.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/mshankpoints.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/msteadypt.h"
#include "kestrane/model/mtarget.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/model/mtriggers.h"

#include <gtest/gtest.h>

namespace {

// This suits entities whose GetDescription answers true. A false answer is reported as a failure
// but the lines are still returned, so the caller's own comparison runs as well. The list starts
// empty, and what comes back is therefore this entity's text alone.
QStringList Describe(MEntity& entity) {
    QStringList lines;
    EXPECT_TRUE(entity.GetDescription(lines));
    return lines;
}

// The name is all that is set, because the descriptions below show a plane by its name.
VXIPGeomPlane HostPlane(const QString& name) {
    VXIPGeomPlane plane;
    plane.name = name;
    return plane;
}

TEST(EntityDescriptions, EveryClassWithDefaultValues) {
    const QHash<QString, QStringList>& golden = GoldenDescriptions();
    for (const EntityClass& c : AllEntityClasses()) {
        const QString name = NameOf(c);
        SCOPED_TRACE(name.toStdString());
        // Without this check a class missing from the table would get an empty list from value(),
        // and an entity that added no lines would then pass unnoticed. A failure here ends the
        // whole test, so the classes after it are not tried.
        ASSERT_TRUE(golden.contains(name));
        std::unique_ptr<MEntity> entity = Create(c);
        EXPECT_EQ(Describe(*entity), golden.value(name));
    }
}

TEST(EntityDescriptions, TheBasesAppendNothing) {
    // One list goes through all five calls. The single entry at the end shows that none of them
    // cleared it or added to it, whether the call answered true or false.
    QStringList lines = {QStringLiteral("kept")};
    EXPECT_FALSE(MEntity().GetDescription(lines));
    EXPECT_FALSE(MAcquisition().GetDescription(lines));
    EXPECT_TRUE(MOperation().GetDescription(lines));
    EXPECT_TRUE(MTarget().GetDescription(lines));
    EXPECT_TRUE(MProfile().GetDescription(lines));
    EXPECT_EQ(lines, QStringList{QStringLiteral("kept")});
}

TEST(EntityDescriptions, TriggersLeaveOutTheDelayAndThePoints) {
    MTemporalScan scan;
    // Trigger value 1 prints as "button/stable" and stop value 2 as "loop". The list is compared
    // whole, so a line for the delay or for the points would fail the test. The two spaces after
    // the equals sign belong to the expected text.
    scan.startTrigger.SetValue(1);
    scan.stopTrigger.SetValue(2);
    const QStringList lines = Describe(scan);
    EXPECT_EQ(lines, (QStringList{"Temporal Scan Parameters:", "Start Trigger =  button/stable",
                                  "Pause when Beam Breaks = TRUE",
                                  "Wait for Stable When Beam Reset = FALSE", "Stop Trigger =  loop",
                                  "Sample Rate (Hz) = 3.000000"}));

    // The spatial scan's point count is its "Samples/Pt." cell.
    MSpatialScan spatial;
    // The numbers 9 and 4 differ so that each line can be traced to its cell. With stop trigger 1,
    // samplesPerPt prints as "Points = 4" and the 9 in points is not shown. With stop trigger 0,
    // points prints as "Samples/Pt. = 9".
    spatial.stopTrigger.SetValue(1);
    spatial.points.SetValue(9);
    spatial.samplesPerPt.SetValue(4);
    const QStringList spatialLines = Describe(spatial);
    EXPECT_FALSE(spatialLines.contains(QStringLiteral("Samples/Pt. = 9")));
    EXPECT_TRUE(spatialLines.contains(QStringLiteral("Points = 4")));
    spatial.stopTrigger.SetValue(0);
    EXPECT_TRUE(Describe(spatial).contains(QStringLiteral("Samples/Pt. = 9")));
}

TEST(EntityDescriptions, FrontBackAddsHowThePointsAreSent) {
    MSinglePt point;
    QStringList lines = Describe(point);
    EXPECT_TRUE(lines.contains(QStringLiteral("Front/Back=False")));
    // The lines are joined so that the text is looked for anywhere inside them.
    // QStringList::contains matches whole entries and would miss a line that has an option after
    // this label.
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("Send Ft/Bk Points As ")));

    point.frontBack.SetValue(1);
    point.sendFtBkPointsAs.SetValue(1);
    lines = Describe(point);
    const int frontBack = lines.indexOf(QStringLiteral("Front/Back=True"));
    // If the line were missing, the index would be -1 and the next check would compare the first
    // line of the list, giving a misleading message.
    ASSERT_GE(frontBack, 0);
    EXPECT_EQ(lines.value(frontBack + 1), QStringLiteral("Send Ft/Bk Points As Single Avg Pt"));
}

TEST(EntityDescriptions, TemporallySpacedPointsRepeatTheHeader) {
    MTemporallySpacedSinglePts points;
    const QStringList lines = Describe(points);
    // These counts match whole lines, so the two spellings of the start trigger, with and without
    // a space before the equals sign, are counted apart. Each must occur once, while the header
    // occurs twice.
    EXPECT_EQ(lines.count(QStringLiteral("Time Spaced Pts Parameters:")), 2);
    EXPECT_EQ(lines.count(QStringLiteral("Start Trigger =  button/stable")), 1);
    EXPECT_EQ(lines.count(QStringLiteral("Start Trigger= button/stable")), 1);
}

TEST(EntityDescriptions, ConvertedLengths) {
    MShankPoints shank;
    shank.overrideShankRad.SetValue(1);
    // The radius is stored in metres and printed in inches: 0.003 / 0.0254 = 0.118110.
    shank.shankRadius.SetValue(0.003);
    EXPECT_EQ(Describe(shank).last(), QStringLiteral("Radius Overridden to 0.118110\""));

    MShankPointsBottomSurface bottom;
    bottom.overrideShankRad.SetValue(1);
    bottom.shankRadius.SetValue(0.003);
    // The patch shift is the material thickness in the text, and it is converted too: 0.00635 /
    // 0.0254 = 0.25, printed without an inch mark.
    bottom.patchShift.SetValue(0.00635);
    EXPECT_EQ(Describe(bottom), (QStringList{"Shank Points Bottom Parameters:", "No plane defined",
                                             "Material Thickness 0.250000",
                                             "Shank Radius Overridden to 0.118110\""}));

    MSinglePointCircle circle;
    circle.lockRadius.SetValue(1);
    // The circle prints millimetres where the shank prints inches, so 0.00635 becomes 6.350000 mm.
    circle.lockedRadius.SetValue(0.00635);
    VXIPGeomPlane deck = HostPlane(QStringLiteral("Deck"));
    circle.SetSinglePtCircleFrame(deck);
    EXPECT_EQ(Describe(circle),
              (QStringList{"Single Point Circles Parameters:", "Locked Radius = 6.350000 mm",
                           "Plane for Circles 'Deck'"}));
}

TEST(EntityDescriptions, SendFramesWithAnIdentityFrameSaysSoOnly) {
    MSendFrames frames;
    EXPECT_EQ(Describe(frames), (QStringList{"Send Frames to VX Parameters:",
                                             "No offset Frame Set. Raw Probe measurements used."}));

    // Any translation makes the offset frame something other than the identity, and with that the
    // frame name, the probe name and the frames to send appear in place of the "No offset Frame
    // Set" line.
    frames.offsetFrame.SetTranslation(1.0, 2.0, 3.0);
    frames.referenceFrame.name = QStringLiteral("Tool");
    frames.probeName = QStringLiteral("6D Probe");
    // The last line takes its option text from the cell itself, so this test does not settle which
    // option is the default.
    EXPECT_EQ(Describe(frames),
              (QStringList{"Send Frames to VX Parameters:", "Offset Frame Name 'Tool'",
                           "Probe Name '6D Probe'",
                           "Frames To Send  = " + frames.framesToSend.GetValAsString()}));
}

TEST(EntityDescriptions, PlaneShiftNamesItsShiftPlane) {
    // Only the shift plane is given: it is the one described.
    MPlaneShiftPoints shift;
    // The two setters fill different planes, so each is tried alone on a new entity. Were both
    // planes set on one object, a description that took the wrong one could not be told from one
    // that fell back to it.
    VXIPGeomPlane datum = HostPlane(QStringLiteral("Datum B"));
    shift.SetShiftPlane(datum);
    EXPECT_EQ(Describe(shift), (QStringList{"Shift Points Parameters:", "Shift Plane 'Datum B'"}));

    // Only the projection plane is given: the shift plane is not defined.
    MPlaneShiftPoints projected;
    VXIPGeomPlane other = HostPlane(QStringLiteral("Other"));
    projected.SetPlaneProjectionFrame(other);
    EXPECT_EQ(Describe(projected), (QStringList{"Shift Points Parameters:", "No plane defined"}));
}

TEST(EntityDescriptions, HighPointResetDistanceOnlyWhenAllowed) {
    MHighPoint high;
    QStringList lines = Describe(high);
    EXPECT_TRUE(lines.contains(QStringLiteral("Allow Auto Reset = FALSE")));
    EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("Reset Distance")));
    high.allowReset.SetValue(1);
    lines = Describe(high);
    // Taking the last two lines checks that the distance directly follows the reset line and that
    // nothing comes after it.
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{"Allow Auto Reset = TRUE", "Reset Distance = 0.012700"}));
}

TEST(EntityDescriptions, ValuesPassTheRoundingAdjustment) {
    MAutoSphere sphere;
    // Half of the last printed digit shows whether the adjustment ran. The nearest double to
    // 0.0000005 lies just below it, so plain formatting to six places gives 0.000000, as the
    // steady point below does, while the adjusted value prints as 0.000001.
    sphere.lockRadValue.SetValue(0.0000005);
    const QStringList lines = Describe(sphere);
    EXPECT_TRUE(lines.contains(QStringLiteral("Lock Rad. Value = 0.000001")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Lock Radius = TRUE")));

    // The steady point prints its two timing values as they are.
    MSteadyPt steady;
    steady.secBetweenRetries.SetValue(0.0000005);
    EXPECT_TRUE(Describe(steady).contains(QStringLiteral("Sec. Between Retries=0.000000")));
}

TEST(EntityDescriptions, TwoEntitiesInOneArray) {
    MAutoProximity proximity;
    proximity.useShank.SetValue(1);
    MTouchTrigger touch;
    // The list is not cleared between the two calls, so the second entity has to add its lines
    // behind those of the first.
    QStringList lines;
    ASSERT_TRUE(proximity.GetDescription(lines));
    ASSERT_TRUE(touch.GetDescription(lines));
    EXPECT_EQ(lines, (QStringList{"Auto Proximity Parameters:", "Probe Shank Used.",
                                  "Touch Trigger Parameters:", "Stop Trigger =  beam break"}));
}

} // namespace
