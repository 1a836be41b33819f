// The copy rules particular to operations: the geometry makers' copies and
// send flag, the cells only some operations copy, and the shank points'
// own settings.
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/mplaneops.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/mshankpoints.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// MakeNew gives an object of the same class with the constructor's values, MakeNewCopy one that
// carries the source's values too. Both hand back a raw pointer that the caller must own.
TEST(OperationCopy, GeometryMakerBaseCopiesItself) {
    MMakeGeom source;
    source.rmsRejectionTol.SetValue(0.001);
    source.sendMeasuredPoints.SetValue(1);
    source.name = QStringLiteral("Fit");
    std::unique_ptr<MOperation> made(source.MakeNew());
    ASSERT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(MMakeGeom));
    // The source holds 0.001, so 0.000254 here shows that MakeNew took the class but not the
    // tolerance.
    EXPECT_DOUBLE_EQ(made->rmsRejectionTol.GetValue(), 0.000254);
    EXPECT_TRUE(made->NeedStoredData());
    std::unique_ptr<MOperation> copy(source.MakeNewCopy());
    ASSERT_EQ(copy->GetRuntimeClass(), RUNTIME_CLASS(MMakeGeom));
    EXPECT_DOUBLE_EQ(copy->rmsRejectionTol.GetValue(), 0.001);
    EXPECT_EQ(copy->name, QStringLiteral("Fit"));
    EXPECT_TRUE(copy->SendPoints());
    EXPECT_TRUE(copy->NeedStoredData());
}

TEST(OperationCopy, GeometryMakersSendPointsWhenToldTo) {
    MMakePlane on;
    // The flag has to follow the cell both ways: copying from a 1 raises it, and assigning from a
    // maker left at 0 lowers it again.
    on.sendMeasuredPoints.SetValue(1);
    MMakePlane off;
    MMakePlane destination(on);
    EXPECT_TRUE(destination.SendPoints());
    destination = off;
    EXPECT_FALSE(destination.SendPoints());
    EXPECT_EQ(destination.sendMeasuredPoints.GetValue(), 0);

    // Other operations neither copy the cell nor change their flag by it.
    MSendPoints send;
    MSendPoints quiet;
    // A new MSendPoints starts with this cell at 1, so the source needs a 0 to tell a copied cell
    // from one left alone.
    quiet.sendMeasuredPoints.SetValue(0);
    send = quiet;
    EXPECT_EQ(send.sendMeasuredPoints.GetValue(), 1);
    EXPECT_TRUE(send.SendPoints());
}

TEST(OperationCopy, BufferSizeOnlyWithCloudPoints) {
    MSendPoints points;
    // 10 differs from the constructor's 2000, so the copies tell the classes apart: MSendPoints
    // falls back to 2000, MSendCloudPts keeps 10.
    points.bufferSize.SetValue(10);
    EXPECT_EQ(std::unique_ptr<MOperation>(points.MakeNewCopy())->GetCloudBufferSize(), 2000);
    MSendCloudPts cloud;
    cloud.bufferSize.SetValue(10);
    EXPECT_EQ(std::unique_ptr<MOperation>(cloud.MakeNewCopy())->GetCloudBufferSize(), 10);
}

TEST(OperationCopy, ShankPointsAlwaysUseTheShank) {
    MShankPoints top;
    // With 0 in the source a plain cell copy would give 0. The expected 1 is the constructor's
    // value left standing, while the radius set next to it does carry over.
    top.useShank.SetValue(0);
    top.shankRadius.SetValue(0.004);
    MShankPoints topCopy(top);
    EXPECT_EQ(topCopy.useShank.GetValue(), 1);
    EXPECT_DOUBLE_EQ(topCopy.shankRadius.GetValue(), 0.004);
    EXPECT_FALSE(topCopy.MeasuredUnderMaterial());

    MShankPointsBottomSurface bottom;
    bottom.patchShift.SetValue(0.002);
    std::unique_ptr<MOperation> bottomCopy(bottom.MakeNewCopy());
    // The static cast checks nothing at run time; it relies on MakeNewCopy having made the
    // source's own class.
    auto& copied = static_cast<MShankPointsBottomSurface&>(*bottomCopy);
    EXPECT_TRUE(copied.MeasuredUnderMaterial());
    EXPECT_EQ(copied.patchShift.GetName(), QStringLiteral("Thickness"));
    EXPECT_DOUBLE_EQ(copied.patchShift.GetValue(), 0.002);
    EXPECT_TRUE(copied.IsShankMeas());
}

TEST(OperationCopy, PlaneAndCircleMakersCarryTheProjectionPlane) {
    for (bool carried : {true, false}) {
        std::unique_ptr<MOperation> source;
        // The circle maker's copy keeps the host plane name, the sphere maker's does not.
        if (carried)
            source = std::make_unique<MMakeCircle>();
        else
            source = std::make_unique<MMakeSphere>();
        source->projectionPlane.SetHostPlaneName(QStringLiteral("Datum A"));
        std::unique_ptr<MOperation> copy(source->MakeNewCopy());
        EXPECT_EQ(copy->projectionPlane.GetHostPlaneName(),
                  carried ? QStringLiteral("Datum A") : QString());
    }
    MMakePlane plane;
    plane.projectionPlane.SetHostPlaneName(QStringLiteral("Datum B"));
    plane.planeProfile.SetName(QStringLiteral("Flat"));
    MMakePlane planeCopy(plane);
    EXPECT_EQ(planeCopy.projectionPlane.GetHostPlaneName(), QStringLiteral("Datum B"));
    EXPECT_EQ(planeCopy.planeProfile.GetName(), QStringLiteral("Flat"));
    // The fit profile the operation works with is the copied one.
    EXPECT_EQ(planeCopy.Getfp().GetName(), QStringLiteral("Flat"));
}

TEST(OperationCopy, ThreePlanePointCarriesItsPlanes) {
    M3PlanePoint source;
    // These planes start with the mark true, so a false in the copy can only have come from the
    // source.
    source.plane2.fitToPoints = false;
    source.plane2.SetHostPlaneName(QStringLiteral("Top"));
    std::unique_ptr<MOperation> copy(source.MakeNewCopy());
    EXPECT_TRUE(copy->Is3PlanePoint());
    EXPECT_FALSE(copy->plane2.fitToPoints);
    EXPECT_EQ(copy->plane2.GetHostPlaneName(), QStringLiteral("Top"));
    EXPECT_TRUE(copy->plane1.fitToPoints);
}

} // namespace
