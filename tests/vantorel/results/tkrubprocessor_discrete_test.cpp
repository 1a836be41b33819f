// The discrete-point road: construction, the frames table, the auxiliary
// planes' roads and the controller-sampled differences.
#include "framework/log.h"
#include "kestrane/model/mplaneops.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/mshankpoints.h"
#include "resultstestkit.h"
#include "support/kestrane/unitsguard.h"
#include "ulvo/ulvolang.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

using namespace resultstest;

namespace {

// A point 2 m out at the given horizontal angle and zenith angle (degrees).
Vector At(double horizontal, double vertical = 90.0, double distance = 2.0) {
    // The order is distance, horizontal angle, zenith angle, so a zenith of 90 lies level with the
    // instrument and a smaller one above it. At(0.0, 80.0) is 2 * cos(80) = 0.347 m up.
    return Vector(distance, horizontal, vertical);
}

// Passing a rotation is what turns a test point into a six-degree one; tests of plain points pass
// {} instead.
const Vector kRotation(10.0, 20.0, 30.0);

// The xy plane of the tracker as the host would send it.
VXIPGeomPlane FloorPlane(const QString& name) {
    // The three corners lie at z = 0 and run counterclockwise, so the plane passes through the
    // instrument's origin with its normal along z. A point's height over it is then simply
    // distance * cos(zenith).
    VXIPGeomPlane plane;
    plane.name = name;
    plane.boundary.Add(Vector(0, 0, 0));
    plane.boundary.Add(Vector(100, 0, 0));
    plane.boundary.Add(Vector(0, 100, 0));
    return plane;
}

QStringList TargetsOf(const QList<TrackerCall>& calls) {
    // Keeps the order of the calls and repeated names, since several tests check that two calls
    // share one point name.
    QStringList targets;
    for (const TrackerCall& call : calls)
        targets << call.target;
    return targets;
}

} // namespace

// Adds nothing to the fixture. It gives these tests a suite of their own and serves as the base of
// the parameterised suite below.
class DiscreteRoad : public ResultsTest {};

// Name and offsets are read while the processor is being built, so the second half changes the
// dialog and the store first and then builds a new one. The offsets are held in metres, hence the
// factor kInch.
TEST_F(DiscreteRoad, ConstructionTakesTheDialogsNameAndTheActiveTargetsOffsets) {
    MSendPoints operation;
    {
        TkrUBProcessor processor(&tracker, &operation, false, false, 0.0);
        EXPECT_EQ(processor.GetBasePointName(), QStringLiteral("p1"));
        EXPECT_EQ(tracker.startPoint, QStringLiteral("p1"));
        EXPECT_NEAR(processor.GetPlanarOffset(), 0.75 * kInch, 1e-12);
        EXPECT_NEAR(processor.GetRadialOffset(), 0.125 * kInch, 1e-12);
        EXPECT_FALSE(processor.GetTwoShots());
    }
    dialog.targetName = QStringLiteral("Hole7");
    // With no target left there is nothing to take offsets from, and both must be exactly zero
    // rather than keep the values seen above.
    store.RemoveAllTargets();
    TkrUBProcessor processor(&tracker, &operation, false, false, 0.0);
    EXPECT_EQ(processor.GetBasePointName(), QStringLiteral("Hole7"));
    EXPECT_EQ(tracker.startPoint, QStringLiteral("Hole7"));
    EXPECT_EQ(processor.GetPlanarOffset(), 0.0);
    EXPECT_EQ(processor.GetRadialOffset(), 0.0);
}

TEST_F(DiscreteRoad, ShankOperationTakesTheOverridingShankRadiusForBothOffsets) {
    MShankPoints operation;
    // The radius counts only with this switch set. The 0.003 m then replaces both the 0.75 in
    // planar and the 0.125 in radial offset that a plain send takes from the same target.
    operation.overrideShankRad.SetValue(1);
    operation.shankRadius.SetValue(0.003);
    TkrUBProcessor processor(&tracker, &operation, false, false, 0.0);
    EXPECT_EQ(processor.GetRadialOffset(), 0.003);
    EXPECT_EQ(processor.GetPlanarOffset(), 0.003);
}

TEST_F(DiscreteRoad, PlainPointGoesOutInInchesWithTheTargetsOffsetsAndCountsUp) {
    MSendPoints operation;
    TkrUBProcessor processor(&tracker, &operation, false, false, 0.0);
    ASSERT_TRUE(Point(processor, At(30.0), {}, false, QStringLiteral("caller")));
    ASSERT_EQ(tracker.Ops(), QStringList{QStringLiteral("SendMeasurement")});
    const TrackerCall& call = tracker.calls[0];
    // The distance is converted on the way out, 2 m becoming about 78.74 in, while the angles stay
    // in degrees.
    EXPECT_NEAR(call.polar.x, 2.0 / kInch, 1e-9);
    EXPECT_NEAR(call.polar.y, 30.0, 1e-9);
    EXPECT_NEAR(call.radial, 0.125, 1e-6);
    EXPECT_NEAR(call.planar, 0.75, 1e-6);
    EXPECT_EQ(call.note, QStringLiteral("caller"));
    EXPECT_TRUE(call.extraNote.isEmpty());
    EXPECT_TRUE(call.description);
    EXPECT_FALSE(call.probing);
    // The point itself went out as p1; the name moves on only afterwards, ready for the next
    // point.
    EXPECT_EQ(tracker.target, QStringLiteral("p2"));
    EXPECT_EQ(processor.GetPointsReceived(), 1);
}

// Whatever changes the targets between two points, the next point, discrete
// or a scan batch, goes out with the offsets of the target active then.
TEST_F(DiscreteRoad, TheNextPointTakesTheOffsetsOfTheTargetActiveThen) {
    // Takes its lengths in inches and stores metres. The planar offset expected later is probe
    // radius plus extra offset, so T1 gives 0.5 + 0.25 = 0.75 in, and the radial one is the
    // lateral offset. The reflector radius is zeroed so that the expected sums need no further
    // term.
    const auto target = [](const char* name, double probe, double extra, double lateral) {
        MTarget t;
        t.name = QString::fromLatin1(name);
        t.probeRadius = probe * kInch;
        t.extraPlanarOffset = extra * kInch;
        t.lateralOffset = lateral * kInch;
        t.reflector->radius = 0.0;
        return t;
    };
    // One way of changing the targets, with the offsets in inches that the second point must carry
    // after it.
    struct Case {
        const char* name;
        std::function<void()> change;
        float radial;
        float planar;
    };
    const Case cases[] = {
        {"another target flagged active",
         [&] {
             // Only the flags are flipped, with no call to the store. The processor therefore
             // can't depend on being told of a change and has to find the active target anew for
             // each send.
             store.targets[0]->active = false;
             store.targets[1]->active = true;
         },
         0.25f, 1.5f},
        {"another target made active by the store",
         [&] { store.MarkActiveTarget(QString(), QStringLiteral("T2")); }, 0.25f, 1.5f},
        {"the active target's offsets edited",
         [&] {
             // The same target stays active and only its values change, so comparing names or
             // positions would miss it. The extra offset remains 0.25, which makes the planar
             // offset 0.25 + 0.25 = 0.5 in.
             store.targets[0]->lateralOffset = 0.375 * kInch;
             store.targets[0]->probeRadius = 0.25 * kInch;
         },
         0.375f, 0.5f},
        {"the targets replaced",
         [&] {
             // The targets known at the first point are gone by the second, so nothing remembered
             // about them may be used. T3 has no extra offset and gives 0.125 in planar.
             store.RemoveAllTargets();
             MTarget third = target("T3", 0.125, 0.0, 0.0625);
             store.AddTarget(third);
             store.targets[0]->active = true;
         },
         0.0625f, 0.125f},
    };
    for (const bool scan : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (scan ? ", scan batch" : ", discrete point"));
            // Each case leaves the store altered, so the targets are built afresh for every pass,
            // and the calls are cleared to keep the count of two below exact.
            store.RemoveAllTargets();
            MTarget first = target("T1", 0.5, 0.25, 0.125);
            MTarget second = target("T2", 1.0, 0.5, 0.25);
            store.AddTarget(first);
            store.AddTarget(second);
            store.targets[0]->active = true;
            tracker.calls.clear();
            MSendPoints operation;
            // One processor sends both points. If it kept the offsets found at construction, the
            // second point would repeat 0.125 and 0.75.
            TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
            // A failed ASSERT in here leaves only the lambda, not the test; the check for two
            // calls below then stops the case before calls[1] is read.
            const auto send = [&] {
                if (!scan) {
                    ASSERT_TRUE(Point(processor, At(30.0)));
                    return;
                }
                TkrDataSet batch;
                batch.AddPt(At(30.0), 0.0);
                processor.OnScanData(batch);
            };
            send();
            c.change();
            send();
            ASSERT_EQ(tracker.calls.size(), 2);
            EXPECT_NEAR(tracker.calls[0].radial, 0.125f, 1e-6);
            EXPECT_NEAR(tracker.calls[0].planar, 0.75f, 1e-6);
            EXPECT_NEAR(tracker.calls[1].radial, c.radial, 1e-6);
            EXPECT_NEAR(tracker.calls[1].planar, c.planar, 1e-6);
        }
    }
}

TEST_F(DiscreteRoad, SixDPointOfAPlainSendSendsAFrameUpdateBeforeThePoint) {
    MSendPoints operation;
    TkrUBProcessor processor(&tracker, &operation, false, false, 0.0);
    // The rotation alone makes the difference to the plain point above: the frame update comes
    // first, and the measurement is then marked as probing and carries a frame that is not the
    // identity.
    ASSERT_TRUE(Point(processor, At(0.0), kRotation));
    EXPECT_EQ(tracker.Ops(),
              (QStringList{QStringLiteral("SendFrameUpdate"), QStringLiteral("SendMeasurement")}));
    EXPECT_TRUE(tracker.calls[1].probing);
    EXPECT_FALSE(tracker.calls[1].frame.IsIdentity());
}

TEST_F(DiscreteRoad, RefusedPointSendsNothing) {
    MSendPoints operation;
    TkrUBProcessor processor(&tracker, &operation, false, false, 0.0);
    Vector xyz;
    Vector polar;
    double rms = 0.0;
    Vector rotation;
    int rejected = 0;
    // A refusal has to show in both places, as false for the caller and as an empty call list, so
    // no partial sequence may go out before the point is turned down.
    EXPECT_FALSE(processor.ProcessDiscretePt(1e9, xyz, polar, rms, rotation, rejected, false, 3.0,
                                             false, false, false, QString()));
    EXPECT_TRUE(tracker.calls.isEmpty());
}

TEST_F(DiscreteRoad, BareInstrumentLogsAndRefuses) {
    VXInstBase bare;
    MSendPoints operation;
    TkrUBProcessor processor(&bare, &operation, false, false, 0.0);
    // Drops the lines logged so far, including those of the construction, so the message found
    // below must come from the point itself.
    AppLog::TakeRecentLines();
    EXPECT_FALSE(Point(processor, At(0.0)));
    EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains(
        QStringLiteral("SendMeasurement: the result processor has no tracker instrument")));
}

// One row of the table: the operation's setting, the calls it must cause, the point name of each
// call in the same order, and the name the tracker is left with.
struct FramesCase {
    int framesToSend;
    QStringList ops;
    QStringList targets;
    QString targetAfter;
};

class FramesToSend : public DiscreteRoad, public ::testing::WithParamInterface<FramesCase> {};

TEST_P(FramesToSend, PointSendsInOrderUnderItsNames) {
    const FramesCase& c = GetParam();
    MSendFrames operation;
    operation.framesToSend.SetValue(c.framesToSend);
    TkrUBProcessor processor(&tracker, &operation, false, false, 0.0);
    ASSERT_TRUE(Point(processor, At(0.0), kRotation));
    EXPECT_EQ(tracker.Ops(), c.ops);
    EXPECT_EQ(TargetsOf(tracker.calls), c.targets);
    EXPECT_EQ(tracker.target, c.targetAfter);
    // Sorts the calls into three kinds by operation and name: a frame carries its RMS note, a
    // point named p1_offset is the offset origin, and a point under the plain name is the raw one.
    // A new kind of call needs a branch here, or it is held to the raw point's note.
    for (const TrackerCall& call : tracker.calls) {
        if (call.op == QStringLiteral("SendMeasuredFrame")) {
            // value(0) yields an empty string for an empty list, so a frame without notes fails
            // the check instead of reading out of range.
            EXPECT_TRUE(call.notes.value(0).startsWith(QStringLiteral("RMS Error ")));
        } else if (call.target == QStringLiteral("p1_offset")) {
            EXPECT_EQ(call.note, QStringLiteral("Offset Frame Origin"));
        } else {
            EXPECT_EQ(call.extraNote, QStringLiteral("Raw Pt."));
        }
    }
}

const QString kFrame = QStringLiteral("SendMeasuredFrame");
const QString kPoint = QStringLiteral("SendMeasurement");
const QString kP1 = QStringLiteral("p1");
const QString kOffset = QStringLiteral("p1_offset");

// The name left behind depends on the last call. Rows 2 and 3 end with a point and move on to p2;
// the others end with a frame and stay at p1, even rows 5 and 6, which send points earlier in the
// sequence. Settings 0 and 1 behave alike.
INSTANTIATE_TEST_SUITE_P(
    ZeroToSix, FramesToSend,
    ::testing::Values(FramesCase{0, {kFrame}, {kP1}, kP1}, FramesCase{1, {kFrame}, {kP1}, kP1},
                      FramesCase{2, {kPoint}, {kOffset}, QStringLiteral("p2")},
                      FramesCase{3, {kFrame, kPoint}, {kP1, kOffset}, QStringLiteral("p2")},
                      FramesCase{4, {kFrame, kFrame}, {kP1, kP1}, kP1},
                      FramesCase{5, {kPoint, kFrame}, {kP1, kP1}, kP1},
                      FramesCase{
                          6, {kFrame, kPoint, kPoint, kFrame}, {kP1, kP1, kOffset, kP1}, kP1}));

TEST_F(DiscreteRoad, FramesOfferTheOffsetFrameWithItsSuffixFirstOnAll) {
    MSendFrames operation;
    operation.framesToSend.SetValue(6);
    TkrUBProcessor processor(&tracker, &operation, false, false, 0.0);
    ASSERT_TRUE(Point(processor, At(0.0), kRotation));
    // Row 6 sends two frames under the same name p1, so the suffix is what tells them apart: the
    // first is the offset frame, the last the measured one.
    EXPECT_EQ(tracker.calls[0].groupSuffix, QStringLiteral("_offset"));
    EXPECT_TRUE(tracker.calls[3].groupSuffix.isEmpty());
}

TEST_F(DiscreteRoad, SinglePointCircleFitsItsPlaneThenSendsCircleCentreAndPoint) {
    // The circles go to the host as packets and not through the tracker's recorded calls, so the
    // host must be connected before the first point.
    ConnectHost();
    MSinglePointCircle operation;
    operation.singlePointCircle.fitToPoints = true;
    operation.singlePointCircle.pointsNeeded = 3;
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    EXPECT_TRUE(Point(processor, At(0.0)));
    // All three points have a zenith of 90, so the fitted plane is the level one through the
    // instrument. Until the third arrives each point is accepted but nothing is sent.
    EXPECT_TRUE(Point(processor, At(10.0, 90.0, 2.1)));
    EXPECT_TRUE(tracker.calls.isEmpty());
    EXPECT_TRUE(Point(processor, At(20.0)));
    EXPECT_TRUE(operation.singlePointCircle.fitted);
    EXPECT_EQ(tracker.Ops(), QStringList{QStringLiteral("SendInstReport")});
    // The fit uses up the points it collected, so they don't mix with those measured for circles
    // afterwards.
    EXPECT_TRUE(processor.GetStoredDataSet().IsEmpty());
    EXPECT_TRUE(
        operation.singlePointCircle.fitNotes.contains(QStringLiteral("Fit Using  3  Points")));
    tracker.calls.clear();

    // Half an inch above the measured points: the 0.75 in ball reaches the
    // plane.
    const double zenith = std::acos(0.5 / (2.0 / kInch)) * 180.0 / M_PI;
    // The zenith comes to about 89.64 degrees. Two rounds show that centre and measured point
    // share one number and that the name counts up only after the pair.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Point(processor, At(5.0 + i, zenith)));
    }
    EXPECT_EQ(tracker.Ops(), (QStringList{kPoint, kPoint, kPoint, kPoint}));
    EXPECT_EQ(TargetsOf(tracker.calls),
              (QStringList{kP1, kP1, QStringLiteral("p2"), QStringLiteral("p2")}));
    EXPECT_EQ(tracker.calls[0].note, QStringLiteral("Single Point Circle Center"));
    // The centre is a computed point that no ball touched, so it goes without an offset, unlike
    // the measured point after it.
    EXPECT_EQ(tracker.calls[0].radial, 0.0f);
    EXPECT_EQ(tracker.calls[1].note, QStringLiteral("Single Point Circle - Point On Normal"));
    EXPECT_EQ(tracker.calls[1].groupSuffix, QStringLiteral(" -Pts. On Normal"));
    EXPECT_NEAR(tracker.calls[1].planar, 0.75, 1e-6);
    const QList<QJsonObject> circles = Received(QStringLiteral("VXIPGeomCircle"), 2);
    ASSERT_EQ(circles.size(), 2);
    EXPECT_EQ(circles[0].value(QStringLiteral("name")).toString(),
              QStringLiteral("SinglePtCircle  In Plane G1::p1_Intersection Plane"));
    // The ball touches the rim in the fitted plane.
    TkrData fourth;
    fourth.dhv = At(5.0, zenith);
    double h = 0.0;
    // The height is squared below, so it doesn't matter on which side of the plane the point lies.
    // With h at 0.5 the radius is sqrt(0.5625 - 0.25), about 0.559.
    ASSERT_TRUE(operation.singlePointCircle.GetSignedDistance(fourth.Getxyz(), h));
    EXPECT_NEAR(circles[0].value(QStringLiteral("radius")).toDouble(),
                std::sqrt(0.75 * 0.75 - h * h), 1e-6);
}

// The name has to be joined from its pieces. If a translated piece were used as a format string,
// the percent signs in it would be taken for placeholders.
TEST_F(DiscreteRoad, SinglePointCircleNameKeepsPercentSignsOfATranslationAsTheyAre) {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("Test.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each line holds the key, a tab and the translation. The blanks beside the tab and before the
    // line end belong to the texts: the expected name relies on them to separate its parts.
    file.write("SinglePtCircle \tKreis 5% \n In Plane \t in Ebene %s \n");
    // Closing writes the buffered text to disk; without it the loader could find an empty file.
    file.close();
    ASSERT_TRUE(UlvoLang.LoadLanguageFile(file.fileName()));
    // The language table is global. Clearing it in a destructor also covers an ASSERT that leaves
    // the test early, so later tests don't see the German texts.
    struct English {
        ~English() { UlvoLang.Clear(); }
    } english;
    ConnectHost();
    dialog.targetName = QStringLiteral("Hole");
    MSinglePointCircle operation;
    // The plane gets no name, so the circle's name ends in group and point with "_Intersection
    // Plane" instead.
    VXIPGeomPlane plane = FloorPlane(QString());
    operation.SetSinglePtCircleFrame(plane);
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    const double zenith = std::acos(0.5 / (2.0 / kInch)) * 180.0 / M_PI;
    ASSERT_TRUE(Point(processor, At(5.0, zenith)));
    const QList<QJsonObject> circles = Received(QStringLiteral("VXIPGeomCircle"), 1);
    ASSERT_EQ(circles.size(), 1);
    EXPECT_EQ(circles[0].value(QStringLiteral("name")).toString(),
              QStringLiteral("Kreis 5% Hole in Ebene %s G1::p1_Intersection Plane"));
}

TEST_F(DiscreteRoad, FailedSinglePointCircleFallsBackToThePlainRoad) {
    MSinglePointCircle operation;
    // The operation has neither been given a plane nor told to fit one, so no circle can be
    // computed. The point is still sent, once, with the caller's note.
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    EXPECT_TRUE(Point(processor, At(0.0), {}, false, QStringLiteral("caller")));
    ASSERT_EQ(tracker.Ops(), QStringList{kPoint});
    EXPECT_EQ(tracker.calls[0].note, QStringLiteral("caller"));
}

TEST_F(DiscreteRoad, ProjectionSendsTheProjectedPointOrRefusesWithoutAPlane) {
    MPlaneProjectionPoints operation;
    {
        TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
        // Without a plane this road refuses the point, where the single point circle above falls
        // back to a plain send.
        EXPECT_FALSE(Point(processor, At(0.0, 80.0)));
        EXPECT_TRUE(tracker.calls.isEmpty());
    }
    VXIPGeomPlane plane = FloorPlane(QStringLiteral("Datum"));
    operation.SetPlaneProjectionFrame(plane);
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    ASSERT_TRUE(Point(processor, At(0.0, 80.0), {}, false, QStringLiteral("caller")));
    ASSERT_EQ(tracker.Ops(), QStringList{kPoint});
    const TrackerCall& call = tracker.calls[0];
    EXPECT_NEAR(call.polar.z, 90.0, 1e-9);
    // The point drops straight down to the floor, which keeps only its level distance: 2 * sin(80)
    // = 1.970 m, or about 77.54 in.
    EXPECT_NEAR(call.polar.x, 2.0 / kInch * std::sin(80.0 * M_PI / 180.0), 1e-6);
    EXPECT_NEAR(call.radial, 0.125, 1e-6);
    // The projected point already lies on the surface, so a planar offset would move it off again;
    // the radial one is kept.
    EXPECT_EQ(call.planar, 0.0f);
    EXPECT_EQ(call.note, QStringLiteral("caller"));
    EXPECT_EQ(call.extraNote, QStringLiteral("Projected To Plane  Datum"));
}

TEST_F(DiscreteRoad, ShiftSendsTheShiftedAndTheMeasuredPointUnderOneNumber) {
    MPlaneShiftPoints operation;
    {
        TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
        EXPECT_FALSE(Point(processor, At(0.0)));
    }
    VXIPGeomPlane plane = FloorPlane(QStringLiteral("Top"));
    operation.SetShiftPlane(plane);
    // The shift is held in metres, so kInch is the one inch that the note below reports.
    operation.shiftValue.SetValue(kInch);
    operation.sendMeasuredPoints.SetValue(1);
    // The note is written in the global distance unit. The guard comes before the assignment so
    // that it sees the unit as it was.
    UnitsGuard units;
    Units::distunit = 1;
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    ASSERT_TRUE(Point(processor, At(0.0), {}, false, QStringLiteral("caller")));
    ASSERT_EQ(tracker.Ops(), (QStringList{kPoint, kPoint}));
    EXPECT_EQ(TargetsOf(tracker.calls), (QStringList{kP1, kP1}));
    // The caller's note belongs to what was measured, so it travels with the second call, and the
    // shifted point explains itself in its extra note only.
    EXPECT_TRUE(tracker.calls[0].note.isEmpty());
    EXPECT_EQ(tracker.calls[0].extraNote,
              QStringLiteral("Shifted Along Normal of Plane  Top  by 1.000000 in"));
    // The level point rises by 1 in at a level distance of 78.74 in, which brings the zenith from
    // 90 to about 89.27 degrees.
    EXPECT_NEAR(tracker.calls[0].polar.z, std::atan2(2.0 / kInch, 1.0) * 180.0 / M_PI, 1e-6);
    EXPECT_EQ(tracker.calls[1].groupSuffix, QStringLiteral("_Measured"));
    EXPECT_EQ(tracker.calls[1].note, QStringLiteral("caller"));
    EXPECT_TRUE(tracker.calls[1].site);
}

TEST_F(DiscreteRoad, ShankPointNeedsAPlaneAndAnActiveTarget) {
    MShankPoints operation;
    {
        TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
        EXPECT_FALSE(Point(processor, At(0.0, 80.0), kRotation));
    }
    VXIPGeomPlane plane = FloorPlane(QStringLiteral("Plate"));
    operation.SetShankMeasPlane(plane);
    {
        TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
        // A probe pointing straight down onto the floor plane.
        ASSERT_TRUE(Point(processor, At(0.0, 80.0), Vector(180.0, 0.0, 0.0)));
        ASSERT_EQ(tracker.Ops(), QStringList{kPoint});
        // The probe axis is followed to where it meets the plane. Pointing straight down from a
        // zenith of 80, it ends on the floor, at a zenith of 90.
        EXPECT_NEAR(tracker.calls[0].polar.z, 90.0, 1e-6);
        EXPECT_EQ(tracker.calls[0].planar, 0.0f);
        EXPECT_NEAR(tracker.calls[0].radial, 0.125, 1e-6);
    }
    tracker.calls.clear();
    // The plane is still set here, so the refusal that follows comes from the missing target
    // alone.
    store.RemoveAllTargets();
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    EXPECT_FALSE(Point(processor, At(0.0, 80.0), kRotation));
    EXPECT_TRUE(tracker.calls.isEmpty());
}

TEST_F(DiscreteRoad, HiddenPointSendsTopAndBottomToTheHostBeforeThePoint) {
    ConnectHost();
    MSendPoints operation;
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    // The offsets are handed in as 0.01 m planar and 0.02 m radial, and the checks expect about
    // 0.394 in and 0.787 in. They take the place of the active target's 0.75 and 0.125.
    ASSERT_TRUE(processor.ProcessHiddenPt(Vector(), At(0.0), 0.01, 0.02, QStringLiteral("hidden"),
                                          true, Vector(80.0, 10.0, 90.0),
                                          Vector(70.0, 11.0, 91.0)));
    const QList<QJsonObject> packets = Received(QStringLiteral("VXIPMeasurement"), 2);
    ASSERT_EQ(packets.size(), 2);
    EXPECT_EQ(packets[0].value(QStringLiteral("pointName")).toString(), QStringLiteral("p1-Top"));
    EXPECT_EQ(packets[1].value(QStringLiteral("pointName")).toString(),
              QStringLiteral("p1-Bottom"));
    EXPECT_EQ(packets[0].value(QStringLiteral("group")).toString(), QStringLiteral("G1-Meas"));
    EXPECT_EQ(packets[0].value(QStringLiteral("notes")).toVariant().toStringList(),
              (QStringList{QStringLiteral("Top Point"), QStringLiteral("hidden")}));
    EXPECT_NEAR(packets[0].value(QStringLiteral("planarOffset")).toDouble(), 0.01 / kInch, 1e-4);
    // The two auxiliary points reach the host directly as packets; only the hidden point itself
    // passes through the tracker, and only it is stored.
    ASSERT_EQ(tracker.Ops(), QStringList{kPoint});
    EXPECT_EQ(tracker.calls[0].rms, -1.0);
    EXPECT_EQ(tracker.calls[0].extraNote, QStringLiteral("hidden"));
    EXPECT_NEAR(tracker.calls[0].radial, 0.02 / kInch, 1e-4);
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 1);
}

TEST_F(DiscreteRoad, FrameIsCountedAndSentWithTheProcessorsOffsets) {
    MSendFrames operation;
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    Transform frame;
    QString name = QStringLiteral("F");
    QStringList notes{QStringLiteral("n")};
    ASSERT_TRUE(processor.ProcessFrame(frame, name, notes, 1, true));
    EXPECT_EQ(processor.GetPointsReceived(), 1);
    ASSERT_EQ(tracker.Ops(), QStringList{kFrame});
    // The name given to the frame arrives as the group suffix, not as the point name.
    EXPECT_EQ(tracker.calls[0].groupSuffix, QStringLiteral("F"));
    EXPECT_NEAR(tracker.calls[0].planar, 0.75, 1e-6);
}

// A frame's note gives its RMS as a number only when the RMS is known.
TEST_F(DiscreteRoad, AFramesNoteWritesAnUnknownRmsAsNone) {
    // The RMS comes in metres, so 0.0254 reads as one inch. Not-a-number, infinity and negative
    // values all count as unknown; -1 is also what a hidden point is sent with.
    const struct {
        double rms;
        const char* note;
    } cases[] = {
        {0.0254, "RMS Error 1.000000 in"},
        {std::numeric_limits<double>::quiet_NaN(), "RMS Error --- in"},
        {std::numeric_limits<double>::infinity(), "RMS Error --- in"},
        {-1.0, "RMS Error --- in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rms);
        tracker.calls.clear();
        MSendFrames operation;
        TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
        ASSERT_TRUE(ControllerPoint(processor, At(0.0), kRotation, c.rms, QString(), QString()));
        ASSERT_EQ(tracker.Ops(), QStringList{kFrame});
        EXPECT_EQ(tracker.calls[0].notes.value(0), QString::fromLatin1(c.note));
    }
}

// Where the controller-sampled point takes another road than the plain one.
TEST_F(DiscreteRoad, ControllerSampledPointDiffersWhereItsTableSays) {
    {
        MSendPoints operation;
        TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
        ASSERT_TRUE(ControllerPoint(processor, At(0.0), {}, 0.0001, QStringLiteral("first"),
                                    QStringLiteral("second")));
        EXPECT_EQ(tracker.calls[0].note, QStringLiteral("first"));
        EXPECT_EQ(tracker.calls[0].extraNote, QStringLiteral("second"));
        EXPECT_EQ(tracker.calls[0].rejected, 0);
        // The RMS of a point is passed on as it came, without the conversion to inches that its
        // distance gets.
        EXPECT_EQ(tracker.calls[0].rms, 0.0001);
    }
    tracker.calls.clear();
    {
        MSendFrames operation;
        operation.framesToSend.SetValue(2);
        TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
        ASSERT_TRUE(
            ControllerPoint(processor, At(0.0), kRotation, 0.0, QString(), QString(), true));
        ASSERT_EQ(tracker.Ops(), QStringList{kPoint});
        // The controller's offset point has its site flag off although true was passed last; the
        // plain road, given true below, has it on.
        EXPECT_FALSE(tracker.calls[0].site);
        tracker.calls.clear();
        // The point before moved the name on to p2, so it is set back to let the plain point start
        // from the same name.
        tracker.target = kP1;
        ASSERT_TRUE(Point(processor, At(0.0), kRotation, true));
        EXPECT_TRUE(tracker.calls[0].site);
    }
    tracker.calls.clear();
    {
        MPlaneShiftPoints operation;
        VXIPGeomPlane plane = FloorPlane(QStringLiteral("Top"));
        operation.SetShiftPlane(plane);
        operation.sendMeasuredPoints.SetValue(1);
        TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
        ASSERT_TRUE(ControllerPoint(processor, At(0.0), {}, 0.0, QStringLiteral("first"), QString(),
                                    false));
        // Here the first note goes with the shifted point, which the plain road sends with an
        // empty note.
        EXPECT_EQ(tracker.calls[0].note, QStringLiteral("first"));
        EXPECT_FALSE(tracker.calls[1].site);
    }
    tracker.calls.clear();
    {
        MSendUpdates operation;
        // The request holds for one point: sending clears it, so it has to be set again before the
        // second one.
        tracker.sendMeasWithUpdate = true;
        TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
        ASSERT_TRUE(Point(processor, At(0.0), kRotation));
        // The plain road writes a fixed note of its own, whereas the controller's point below
        // keeps both notes it was given.
        EXPECT_EQ(tracker.CallsOf(kPoint).value(0).note,
                  QStringLiteral("Point Sent During Update Operation"));
        EXPECT_EQ(processor.GetPointsSent(), 1);
        tracker.calls.clear();
        tracker.sendMeasWithUpdate = true;
        ASSERT_TRUE(ControllerPoint(processor, At(0.0), kRotation, 0.0, QStringLiteral("first"),
                                    QStringLiteral("second")));
        EXPECT_EQ(tracker.CallsOf(kPoint).value(0).note, QStringLiteral("first"));
        EXPECT_EQ(tracker.CallsOf(kPoint).value(0).extraNote, QStringLiteral("second"));
        EXPECT_FALSE(tracker.sendMeasWithUpdate);
        // The extra point goes out ahead of the update it accompanies, and the two together raise
        // the count of sent points by one.
        EXPECT_EQ(tracker.calls.last().op, QStringLiteral("SendUpdate"));
        EXPECT_EQ(processor.GetPointsSent(), 2);
    }
    tracker.calls.clear();
    {
        MPoll operation;
        TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
        ASSERT_TRUE(Point(processor, At(0.0)));
        EXPECT_EQ(tracker.Ops(), QStringList{QStringLiteral("StoreTkrData")});
        tracker.calls.clear();
        ASSERT_TRUE(ControllerPoint(processor, At(0.0), {}, 0.0, QString(), QString()));
        // While polling, the plain road stores the reading through the tracker. The controller's
        // point is accepted too, but causes no call at all.
        EXPECT_TRUE(tracker.calls.isEmpty());
    }
}

TEST_F(DiscreteRoad, SinglePointCircleMeasuredPointOfTheControllerGoesWithoutOffsets) {
    ConnectHost();
    MSinglePointCircle operation;
    VXIPGeomPlane plane = FloorPlane(QStringLiteral("Face"));
    operation.SetSinglePtCircleFrame(plane);
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    const double zenith = std::acos(0.5 / (2.0 / kInch)) * 180.0 / M_PI;
    ASSERT_TRUE(ControllerPoint(processor, At(5.0, zenith), {}, 0.0, QString(), QString()));
    ASSERT_EQ(tracker.Ops(), (QStringList{kPoint, kPoint}));
    // The second call is the measured point. The plain road sends it with a planar offset of 0.75
    // in, the controller's road with none.
    EXPECT_EQ(tracker.calls[1].radial, 0.0f);
    EXPECT_EQ(tracker.calls[1].planar, 0.0f);
    const QList<QJsonObject> circles = Received(QStringLiteral("VXIPGeomCircle"), 1);
    ASSERT_EQ(circles.size(), 1);
    // The name on this road is also shorter: it has a single blank after the first word and takes
    // the plane's own name.
    EXPECT_EQ(circles[0].value(QStringLiteral("name")).toString(),
              QStringLiteral("SinglePtCircle In Plane Face"));
}
