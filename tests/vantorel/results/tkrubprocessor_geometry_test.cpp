// Geometry fitted from synthetic points and sent to the host emulator.
#include "framework/log.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/mplaneops.h"
#include "plimbar/dbasefitdlg.h"
#include "plimbar/gfitprofilewrapper.h"
#include "resultstestkit.h"
#include "vantorel/results/socketgeometry.h"

#include <QJsonArray>
#include <cmath>

using namespace resultstest;

namespace {

// A stored point at xyz (inches).
TkrData At(const Vector& xyz) {
    TkrData data;
    data.dhv = (xyz * kInch).XYZtoRTP();
    data.Setxyz();
    return data;
}

// Element (row, column) of a transform sent as sixteen numbers.
double Element(const QJsonObject& packet, const char* field, int row, int column) {
    return packet.value(QLatin1String(field)).toArray().at(row * 4 + column).toDouble();
}

VXIPGeomPlane HostPlane(const QString& name, double z, const Vector& normal = {0, 0, 1}) {
    VXIPGeomPlane plane;
    plane.name = name;
    Transform frame;
    frame.AlignZAxis(normal);
    frame.SetTranslation(normal * z);
    plane.frame = frame;
    plane.boundary.Add(frame * Vector(0, 0, 0));
    plane.boundary.Add(frame * Vector(10, 0, 0));
    plane.boundary.Add(frame * Vector(0, 10, 0));
    return plane;
}

} // namespace

class Geometry : public ResultsTest {
protected:
    Geometry() {
        // Points without probe compensation: the fits give the geometry
        // through the points.
        store.targets[0]->probeRadius = 0.0;
        store.targets[0]->extraPlanarOffset = 0.0;
        store.targets[0]->lateralOffset = 0.0;
    }

    void Store(TkrUBProcessor& processor, const QList<Vector>& points) {
        for (const Vector& point : points)
            processor.AddPtToStoredDataSet(At(point));
    }

    static QList<Vector> Circle(double z0, double dz) {
        QList<Vector> points;
        for (int i = 0; i < 6; ++i) {
            const double a = i * M_PI / 3.0;
            points << Vector(100.0 + 5.0 * std::cos(a), 5.0 * std::sin(a), z0 + dz * (i % 2));
        }
        return points;
    }
};

TEST_F(Geometry, PlaneGoesToTheHostScaledByTheInstrumentsScale) {
    ConnectHost();
    QString error;
    ASSERT_TRUE(host->Send(QStringLiteral("VXIPInstBaseAndWorking scaleFactor=1.25"), &error));
    ASSERT_TRUE(PumpUntil([this] { return tracker.GetInstrumentScaleFactor() == 1.25; }));
    MMakePlane operation;
    operation.Getfp().SetMakegeometry(true);
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    Store(processor, {{50, 0, 10}, {60, 0, 10}, {50, 10, 10}, {60, 10, 10}});
    ASSERT_TRUE(processor.MakeGeometry());
    const QList<QJsonObject> planes = Received(QStringLiteral("VXIPGeomPlane"), 1);
    ASSERT_EQ(planes.size(), 1);
    EXPECT_EQ(planes[0].value(QStringLiteral("name")).toString(), QStringLiteral("G1_p1"));
    EXPECT_EQ(planes[0].value(QStringLiteral("collection")).toString(), QStringLiteral("Part A"));
    // The stored points are scaled once into the fit and the plane once
    // more on its way out.
    EXPECT_NEAR(std::fabs(Element(planes[0], "frame", 2, 3)), 10.0 * 1.25 * 1.25, 1e-6);
    for (const QJsonValue& point : planes[0].value(QStringLiteral("boundary")).toArray())
        EXPECT_NEAR(point.toArray().at(2).toDouble(), 10.0 * 1.25 * 1.25, 1e-6);
    EXPECT_EQ(tracker.reports.size(), 1);
    EXPECT_EQ(operation.makeGeometry.GetValue(), 1);
}

TEST_F(Geometry, CircleIsFittedInTheDefinedPlaneAndSaysSo) {
    ConnectHost();
    MMakeCircle operation;
    VXIPGeomPlane plane = HostPlane(QStringLiteral("Datum"), 0.0);
    operation.SetPlaneProjectionFrame(plane);
    operation.Getfp().SetMakegeometry(true);
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    Store(processor, Circle(1.0, 2.0));
    ASSERT_TRUE(processor.MakeGeometry());
    const QList<QJsonObject> circles = Received(QStringLiteral("VXIPGeomCircle"), 1);
    ASSERT_EQ(circles.size(), 1);
    EXPECT_NEAR(circles[0].value(QStringLiteral("radius")).toDouble(), 5.0, 1e-6);
    EXPECT_NEAR(Element(circles[0], "frame", 0, 3), 100.0, 1e-6);
    EXPECT_NEAR(Element(circles[0], "frame", 2, 3), 0.0, 1e-6);
    EXPECT_EQ(circles[0].value(QStringLiteral("notes")).toArray().at(0).toString(),
              QStringLiteral("Fit Points Projected to Plane Datum"));
}

TEST_F(Geometry, SphereGoesWithoutACollection) {
    ConnectHost();
    MMakeSphere operation;
    operation.Getfp().SetMakegeometry(true);
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    Store(processor,
          {{105, 0, 0}, {95, 0, 0}, {100, 5, 0}, {100, -5, 0}, {100, 0, 5}, {100, 0, -5}});
    ASSERT_TRUE(processor.MakeGeometry());
    const QList<QJsonObject> spheres = Received(QStringLiteral("VXIPGeomSphere"), 1);
    ASSERT_EQ(spheres.size(), 1);
    EXPECT_NEAR(spheres[0].value(QStringLiteral("radius")).toDouble(), 5.0, 1e-6);
    EXPECT_NEAR(spheres[0].value(QStringLiteral("centre")).toArray().at(0).toDouble(), 100.0, 1e-6);
    EXPECT_TRUE(spheres[0].value(QStringLiteral("collection")).toString().isEmpty());
}

TEST_F(Geometry, CylinderGoesWithTwiceItsRadius) {
    ConnectHost();
    MMakeCylinder operation;
    operation.Getfp().SetMakegeometry(true);
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    QList<Vector> points;
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4.0;
        points << Vector(100.0 + 5.0 * std::cos(a), 5.0 * std::sin(a), 2.5 * i);
    }
    Store(processor, points);
    ASSERT_TRUE(processor.MakeGeometry());
    const QList<QJsonObject> cylinders = Received(QStringLiteral("VXIPGeomCylinder"), 1);
    ASSERT_EQ(cylinders.size(), 1);
    EXPECT_NEAR(cylinders[0].value(QStringLiteral("radius")).toDouble(), 10.0, 1e-6);
    EXPECT_EQ(cylinders[0].value(QStringLiteral("collection")).toString(),
              QStringLiteral("Part A"));
}

TEST_F(Geometry, LineGoesWithItsFlagSet) {
    ConnectHost();
    MMakeLine operation;
    operation.Getfp().SetMakegeometry(true);
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    Store(processor, {{50, 5, 0}, {60, 5, 0}, {70, 5, 0}, {80, 5, 0}});
    ASSERT_TRUE(processor.MakeGeometry());
    const QList<QJsonObject> lines = Received(QStringLiteral("VXIPGeomLine"), 1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].value(QStringLiteral("flag")).toInt(), 1);
    EXPECT_NEAR(lines[0].value(QStringLiteral("point1")).toArray().at(1).toDouble(), 5.0, 1e-6);
}

TEST_F(Geometry, FailedSendAnswersFalse) {
    MMakeSphere operation;
    operation.Getfp().SetMakegeometry(true);
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    Store(processor,
          {{105, 0, 0}, {95, 0, 0}, {100, 5, 0}, {100, -5, 0}, {100, 0, 5}, {100, 0, -5}});
    EXPECT_FALSE(processor.MakeGeometry());
}

TEST_F(Geometry, WithoutMakeGeometryTheFitIsReportedAndNothingSent) {
    MMakeSphere operation;
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    Store(processor,
          {{105, 0, 0}, {95, 0, 0}, {100, 5, 0}, {100, -5, 0}, {100, 0, 5}, {100, 0, -5}});
    EXPECT_TRUE(processor.MakeGeometry());
    EXPECT_EQ(tracker.reports.size(), 1);
}

TEST_F(Geometry, TwoShotsNameEachPairOnceAndCountUpThreeTimes) {
    MMakePlane operation;
    operation.Getfp().SetMakegeometry(false);
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    processor.SetTwoShots(true);
    Store(processor,
          {{50, 0, 10}, {51, 0, 10}, {60, 0, 10}, {61, 0, 10}, {50, 10, 10}, {51, 10, 10}});
    ASSERT_TRUE(processor.MakeGeometry());
    ASSERT_EQ(tracker.reports.size(), 1);
    const QString report = tracker.reports[0].lines.join(QLatin1Char('\n'));
    for (const char* name : {"G1_p1 (Shot1)", "G1_p1 (Shot2)", "G1_p2 (Shot1)", "G1_p2 (Shot2)",
                             "G1_p3 (Shot1)", "G1_p3 (Shot2)"})
        EXPECT_TRUE(report.contains(QLatin1String(name))) << name;
    EXPECT_FALSE(report.contains(QStringLiteral("G1_p4")));
}

TEST_F(Geometry, ProjectionPlaneFitsOnItsFourthPointAndIsRegenerated) {
    ConnectHost();
    MPlaneProjectionPoints operation;
    operation.projectionPlane.fitToPoints = true;
    operation.projectionPlane.pointsNeeded = 4;
    operation.projectionPlane.regenerate = true;
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    const QList<Vector> points{{50, 0, 10}, {60, 0, 10}, {50, 10, 10}, {60, 10, 10}};
    for (int i = 0; i < 4; ++i) {
        processor.GetTkrDataSet().AddPt((points[i] * kInch).XYZtoRTP(), -1.0);
        Vector xyz;
        Vector polar;
        double rms = 0.0;
        Vector rotation;
        int rejected = 0;
        ASSERT_TRUE(processor.ProcessDiscretePt(1e9, xyz, polar, rms, rotation, rejected, false,
                                                3.0, false, false, false, QString()));
        EXPECT_EQ(operation.projectionPlane.fitted, i == 3);
    }
    EXPECT_TRUE(
        operation.projectionPlane.fitNotes.contains(QStringLiteral("Fit Using  4  Points")));
    ASSERT_TRUE(processor.MakeGeometry());
    const QList<QJsonObject> planes = Received(QStringLiteral("VXIPGeomPlane"), 1);
    ASSERT_EQ(planes.size(), 1);
    EXPECT_EQ(planes[0].value(QStringLiteral("name")).toString(),
              QStringLiteral("G1::p1_Projection Plane"));
}

TEST_F(Geometry, ParallelPlanesGiveNoThreePlanePoint) {
    ConnectHost();
    M3PlanePoint operation;
    VXIPGeomPlane one = HostPlane(QStringLiteral("A"), 0.0);
    VXIPGeomPlane two = HostPlane(QStringLiteral("B"), 5.0);
    VXIPGeomPlane three = HostPlane(QStringLiteral("C"), 0.0, {1, 0, 0});
    operation.SetPlane1(one);
    operation.SetPlane2(two);
    operation.SetPlane3(three);
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    EXPECT_FALSE(processor.MakeGeometry());
    EXPECT_TRUE(tracker.calls.isEmpty());
}

TEST_F(Geometry, ThreePlanesMeetInOnePointSentWithItsFrame) {
    M3PlanePoint operation;
    VXIPGeomPlane one = HostPlane(QStringLiteral("A"), 3.0);
    VXIPGeomPlane two = HostPlane(QStringLiteral("B"), 4.0, {0, 1, 0});
    VXIPGeomPlane three = HostPlane(QStringLiteral("C"), 50.0, {1, 0, 0});
    operation.SetPlane1(one);
    operation.SetPlane2(two);
    operation.SetPlane3(three);
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    ASSERT_TRUE(processor.MakeGeometry());
    ASSERT_EQ(tracker.Ops(), QStringList{QStringLiteral("SendMeasurement")});
    const Vector corner = tracker.calls[0].polar.RTPtoXYZ();
    EXPECT_NEAR(corner.x, 50.0, 1e-9);
    EXPECT_NEAR(corner.y, 4.0, 1e-9);
    EXPECT_NEAR(corner.z, 3.0, 1e-9);
    EXPECT_TRUE(tracker.calls[0].probing);
}

TEST_F(Geometry, SocketGeometryAnswersWhetherThePacketWentOut) {
    Vector a(1, 2, 3);
    Vector b(4, 5, 6);
    QString name = QStringLiteral("L");
    QStringList notes;
    EXPECT_EQ(SocketGeometry(&tracker).SendLine(a, b, true, name, notes), 0);
    ConnectHost();
    EXPECT_NE(SocketGeometry(&tracker).SendLine(a, b, true, name, notes), 0);
    EXPECT_EQ(Received(QStringLiteral("VXIPGeomLine"), 1).size(), 1);
}

TEST_F(Geometry, ParaboloidSendsNoGeometryAndSaysWhy) {
    MMakeParaboloid operation;
    operation.Getfp().SetMakegeometry(true);
    operation.Getfp().SetMakecardinalpts(false);
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    QList<Vector> points;
    for (int i = 0; i < 10; ++i) {
        const double a = i * M_PI / 5.0;
        const double r = 2.0 + i % 3;
        points << Vector(100.0 + r * std::cos(a), r * std::sin(a), r * r / 20.0);
    }
    Store(processor, points);
    AppLog::TakeRecentLines();
    ASSERT_TRUE(processor.MakeGeometry());
    EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains(
        QStringLiteral("no geometry goes to the host")));
    EXPECT_EQ(tracker.reports.size(), 1);
}

TEST_F(Geometry, FitDialogAcceptedWritesTheProfileBackIntoTheOperationsRows) {
    GFitProfileWrapper profiles;
    app.fitProfiles = &profiles;
    MMakePlane operation;
    operation.showFitDialog.SetValue(1);
    operation.Getfp().SetMakegeometry(false);
    profiles.AddProfile(operation.Getfp(), false);
    TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
    Store(processor, {{50, 0, 10}, {60, 0, 10}, {50, 10, 10}, {60, 10, 10}});
    operation.makeCardinalPts.SetValue(1);
    operation.makeGeometry.SetValue(1);
    DialogScript script(DBaseFitDlg::IDD,
                        [&](Dialog& dialog) { EXPECT_TRUE(dialog.ClickButton(IDOK)); });
    ASSERT_TRUE(processor.MakeGeometry());
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_EQ(tracker.reports.size(), 1);
    // The operation's rows show the profile the fit ran with.
    EXPECT_EQ(operation.makeCardinalPts.GetValue(), 0);
    EXPECT_EQ(operation.makeGeometry.GetValue(), 0);

    DialogScript cancel(DBaseFitDlg::IDD, [&](Dialog& dialog) { dialog.ClickButton(IDCANCEL); });
    TkrUBProcessor second(&tracker, &operation, true, false, 0.0);
    Store(second, {{50, 0, 10}, {60, 0, 10}, {50, 10, 10}, {60, 10, 10}});
    EXPECT_FALSE(second.MakeGeometry());
    EXPECT_EQ(tracker.reports.size(), 1);
}
