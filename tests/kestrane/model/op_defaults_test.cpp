// What each operation's constructor makes: names, picture, fit geometry
// kind, the kind flags and every cell with its default, base cells
// included.
#include "cell_dump_texts.h"
#include "entity_catalogue.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/mplaneops.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/mshankpoints.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The base cells by position.
enum BaseCell {
    // Positions count from 0 in the list that BaseCells returns, and the table below overwrites
    // cells through them. A cell inserted into that list shifts the later ones, so these numbers
    // must move with it.
    ShowFitDialog = 0,
    MakeCardinalPts = 1,
    MakeGeometry = 2,
    SendMeasuredPoints = 4,
    FitProfileButton = 7,
    FramesToSend = 9,
    PatchShift = 19,
    UseShank = 21,
};

// Each call builds a new list, so a test can overwrite entries for one class without disturbing
// the next. The order is the order in which CellDumps must report the cells.
QStringList BaseCells() {
    return {BoolCellText("Show Fit Dialog", false),
            BoolCellText("Make Cardinal Pt(s)", true),
            BoolCellText("Make Geometry", false),
            BoolCellText("Make Offset Pts", false),
            BoolCellText("Send Meas'd Points", false),
            IntCellText("Buffer Size", 2000),
            LengthCellText("RMS Rejection Tol.", 0.000254),
            ButtonCellText("Fit Profile", "Settings"),
            ButtonCellText("Offset Frame", "None Set"),
            ComboCellText("Frames To Send ", 0, {}),
            ButtonCellText("Intersection Plane", "None Set"),
            ButtonCellText("Projection Plane", "None Set"),
            BoolCellText("Lock Radius", false),
            LengthCellText("Locked Radius", 0.00635),
            ButtonCellText("Shank Plane", "None Set"),
            ButtonCellText("Plane1", "Fit to Pts."),
            ButtonCellText("Plane2", "Fit to Pts."),
            ButtonCellText("Plane3", "Fit to Pts."),
            ButtonCellText("Shift Plane", "Fit to Pts."),
            LengthCellText("Patch Shift", 0.0),
            LengthCellText("Shift Value", -0.0762),
            BoolCellText("Use Shank", false),
            BoolCellText("Override Shank Rad", false),
            LengthCellText("Shank Radius", 0.003)};
}

// One row of the table. A class is described by its difference from the base: the cells in changed
// replace base cells at their positions, and those in own are appended after the last base cell.
struct Defaults {
    const char* className;
    const char* typeName;
    const char* name;
    int image;
    // -1 stands for an operation that fits nothing. For the geometry makers it equals the profile
    // type of the fit profile they work with.
    int fitKind;
    // SendPoints, SendUpdates, SendCloudPts, SendFrames, SendFrameUpdates,
    // PollOnly, NeedStoredData, AutoProx, IsSinglePointCircle,
    // IsPlaneProjection, Is3PlanePoint, IsPlaneShift, IsShankMeas.
    const char* flags;
    // The text is a whole cell dump, label included, so an entry can rename a cell as well as
    // change its value: PatchShift becomes "Thickness" with 0.00091186 for the bottom surface.
    QList<std::pair<BaseCell, QString>> changed;
    QStringList own;
};

// Packs the flags into one string so that a row can state them all and a failure shows the whole
// pattern. "1100000100000" has its ones at positions 0, 1 and 7, which reads as SendPoints,
// SendUpdates and AutoProx.
QString Flags(MOperation& o) {
    QString flags;
    // The order of the calls fixes the position of each digit, so it has to match the order given
    // in Defaults; swapping two calls would change the meaning of the rows.
    for (bool flag :
         {o.SendPoints(), o.SendUpdates(), o.SendCloudPts(), o.SendFrames(), o.SendFrameUpdates(),
          o.PollOnly(), o.NeedStoredData(), o.AutoProx(), o.IsSinglePointCircle(),
          o.IsPlaneProjection(), o.Is3PlanePoint(), o.IsPlaneShift(), o.IsShankMeas()})
        flags += flag ? QLatin1Char('1') : QLatin1Char('0');
    return flags;
}

const QList<Defaults>& Table() {
    const QString sendMeasured = BoolCellText("Send Meas'd Points", true);
    // The geometry makers change the same three cells: the caption of the fit profile button, the
    // label and state of the cardinal point cell, and whether geometry is made. The plane has
    // cardinal points off and geometry on, the line has both on, and the other makers have only
    // the cardinal points on.
    const auto maker = [](const char* caption, const char* cardinal, bool cardinalOn,
                          bool geometry) {
        return QList<std::pair<BaseCell, QString>>{
            {FitProfileButton, ButtonCellText("Fit Profile", caption)},
            {MakeCardinalPts, BoolCellText(cardinal, cardinalOn)},
            {MakeGeometry, BoolCellText("Make Geometry", geometry)}};
    };
    // Built on the first call and shared afterwards, which lets Table return a reference that
    // stays valid for the rest of the run.
    static const QList<Defaults> table{
        {"MSendPoints",
         "Send Points",
         "Send Points to VX",
         0,
         -1,
         "1000000000000",
         {{SendMeasuredPoints, sendMeasured}},
         {}},
        {"MSendUpdates", "Send Updates", "Send Updates to VX", 1, -1, "0100000000000", {}, {}},
        {"MSendCloudPts",
         "Send Cloud Points",
         "Send Cloud Points to VX",
         10,
         -1,
         "0010000000000",
         {},
         {}},
        {"MSendFrames",
         "Send Frames",
         "Send Frames to VX",
         8,
         -1,
         "0001000000000",
         {{FramesToSend,
           ComboCellText("Frames To Send ", 0,
                         {QStringLiteral("Raw Frame"), QStringLiteral("Offset Frame"),
                          QStringLiteral("Offset Point"), QStringLiteral("Both Offsets"),
                          QStringLiteral("Both Frames"), QStringLiteral("Pt. & Raw Frame"),
                          QStringLiteral("All")})}},
         {}},
        {"MSendFrameUpdates",
         "Send Frame Updates",
         "Send Frame Updates to VX",
         8,
         -1,
         "0000100000000",
         {{FramesToSend, ComboCellText("Frames To Send ", 0,
                                       {QStringLiteral("Raw Frame"), QStringLiteral("Offset Frame"),
                                        QStringLiteral("Offset Point")})}},
         {}},
        {"MPoll", "Poll", "Poll Data", 9, -1, "0000010000000", {}, {}},
        {"MAutoProximity",
         "Auto Proximity",
         "Auto Proximity",
         0,
         -1,
         "1100000100000",
         {{SendMeasuredPoints, sendMeasured}},
         {}},
        {"MSinglePointCircle",
         "SinglePointCircle",
         "Single Point Circles",
         3,
         -1,
         "1000000010000",
         {},
         {}},
        {"MPlaneProjectionPoints",
         "MPlaneProjectionPoints",
         "Patch Points",
         2,
         -1,
         "1000000001000",
         {},
         {}},
        {"MPlaneShiftPoints",
         "MPlaneShiftPoints",
         "Shift Points",
         2,
         -1,
         "1000000000010",
         {},
         {BoolCellText("Send Measured Pts.", false)}},
        {"M3PlanePoint", "M3PlanePoint", "3-Plane Point", 11, -1, "1000000000100", {}, {}},
        {"MShankPoints",
         "MShankPoints",
         "Shank Points",
         12,
         -1,
         "1000000000001",
         {{UseShank, BoolCellText("Use Shank", true)}},
         {}},
        {"MShankPointsBottomSurface",
         "MShankPointsBottomSurface",
         "Shank Points Bottom",
         13,
         -1,
         "1000000000001",
         {{UseShank, BoolCellText("Use Shank", true)},
          {PatchShift, LengthCellText("Thickness", 0.00091186)}},
         {}},
        {"MMakeGeom", "Base Entity", "Base Entity", 1, -1, "0000001000000", {}, {}},
        {"MMakePlane",
         "Plane",
         "Make a Plane",
         2,
         2,
         "0000001000000",
         maker("Default Plane", "Make Centroid Pt", false, true),
         {}},
        {"MMakeCircle",
         "Circle",
         "Make a Circle",
         3,
         0,
         "0000001000000",
         maker("Default Circle", "Make Center Pt", true, false),
         {}},
        {"MMakeSphere",
         "Sphere",
         "Make a Sphere",
         4,
         3,
         "0000001000000",
         maker("Default Sphere", "Make Center Pt", true, false),
         {}},
        {"MMakeCylinder",
         "Cylinder",
         "Make a Cylinder",
         5,
         1,
         "0000001000000",
         maker("Default Cylinder", "Make Center Line Pts", true, false),
         {}},
        {"MMakeParaboloid",
         "Paraboloid",
         "Make a Paraboloid",
         7,
         5,
         "0000001000000",
         maker("Default Paraboloid", "Make Focal Pt. and Vertex", true, false),
         {}},
        {"MMakeLine",
         "Line",
         "Make a Line",
         6,
         7,
         "0000001000000",
         maker("Line", "Make End Pts", true, true),
         {}},
    };
    return table;
}

TEST(OperationDefaults, EveryClassAsConstructed) {
    // The sizes are compared first because the loop walks the table only: an operation class
    // without a row would otherwise go unnoticed.
    ASSERT_EQ(Table().size(), OperationClasses().size());
    for (const Defaults& expected : Table()) {
        SCOPED_TRACE(expected.className);
        // The class is found by name and made through its runtime class, so the row also proves
        // that the class is registered and can be created without being named in code.
        const CRuntimeClass* rc = CRuntimeClass::FromName(QString::fromLatin1(expected.className));
        ASSERT_NE(rc, nullptr);
        // CreateObject returns a pointer the caller owns. The unique_ptr takes it at once, so the
        // object is freed even when a later check ends the test.
        std::unique_ptr<MEntity> entity(static_cast<MEntity*>(rc->CreateObject()));
        auto& operation = static_cast<MOperation&>(*entity);
        EXPECT_EQ(entity->GetTypeName(), QString::fromLatin1(expected.typeName));
        EXPECT_EQ(entity->name, QString::fromLatin1(expected.name));
        EXPECT_EQ(operation.GetImageIndex(), expected.image);
        EXPECT_EQ(operation.GetFitGeometryKind(), expected.fitKind);
        EXPECT_EQ(Flags(operation), QString::fromLatin1(expected.flags));
        // This is narrower than the SendPoints flag: MAutoProximity and MShankPoints send points
        // too, yet only MSendPoints itself answers true.
        EXPECT_EQ(operation.IsSendPointsOp(), rc == RUNTIME_CLASS(MSendPoints));
        EXPECT_EQ(operation.GetCloudBufferSize(), 2000);

        QStringList cells = BaseCells();
        // Replacement comes before the own cells are appended, and the length stays at 24 during
        // it. MPlaneShiftPoints then ends with 25 cells, its own one last.
        for (const auto& [index, text] : expected.changed)
            cells[index] = text;
        cells += expected.own;
        EXPECT_EQ(CellDumps(*entity), cells);
    }
}

TEST(OperationDefaults, GeometryMakersFitWithTheirOwnProfile) {
    // The array owns its makers, so the profile references taken in the loop stay valid while it
    // runs.
    const struct {
        std::unique_ptr<MOperation> maker;
        int profileType;
        const char* profileName;
    } makers[] = {{std::make_unique<MMakePlane>(), GFitPlane, "Default Plane"},
                  {std::make_unique<MMakeCircle>(), GFitCircle, "Default Circle"},
                  {std::make_unique<MMakeSphere>(), GFitSphere, "Default Sphere"},
                  {std::make_unique<MMakeCylinder>(), GFitCylinder, "Default Cylinder"},
                  {std::make_unique<MMakeParaboloid>(), GFitParaboloid, "Default Paraboloid"},
                  {std::make_unique<MMakeLine>(), GFitLine, "Line"}};
    for (const auto& m : makers) {
        SCOPED_TRACE(m.profileName);
        GFitProfile& profile = m.maker->Getfp();
        // Comparing addresses shows that Getfp was overridden to give the maker's own profile. The
        // inherited fitProfile is still there, but it is not the one used for fitting.
        EXPECT_NE(&profile, &m.maker->fitProfile);
        EXPECT_EQ(profile.GetProfileType(), m.profileType);
        EXPECT_EQ(profile.GetName(), QString::fromLatin1(m.profileName));
        // The kind the operation reports and the type of its profile are separate answers that
        // have to agree.
        EXPECT_EQ(m.maker->GetFitGeometryKind(), m.profileType);
    }
    // The base fits nothing: the plain profile and no settings dialog.
    MMakeGeom base;
    EXPECT_EQ(&base.Getfp(), &base.fitProfile);
    EXPECT_EQ(base.PopFitParamsDlg(), 0);
    MSendPoints send;
    EXPECT_EQ(send.PopFitParamsDlg(), 0);
}

TEST(OperationDefaults, SphereMakerLocksItsProfilesRadius) {
    MMakeSphere sphere;
    // The lock and the locked value are set by separate calls, and both have to reach the sphere
    // profile.
    sphere.SetLockRadius(true);
    // Metres in, the profile's inches out.
    EXPECT_TRUE(sphere.SetLockRadiusValue(0.0127));
    EXPECT_TRUE(sphere.sphereProfile.GetLockRadius());
    EXPECT_DOUBLE_EQ(sphere.sphereProfile.GetLockRadiusValue(), 0.5);
    // A refused radius must leave the profile as it was, so the 0.5 inch from the accepted call is
    // still expected.
    EXPECT_FALSE(sphere.SetLockRadiusValue(-1.0));
    EXPECT_DOUBLE_EQ(sphere.sphereProfile.GetLockRadiusValue(), 0.5);
}

TEST(OperationDefaults, ShankPointsKnowWhichSurfaceTheyMeasure) {
    EXPECT_FALSE(MShankPoints().MeasuredUnderMaterial());
    EXPECT_TRUE(MShankPointsBottomSurface().MeasuredUnderMaterial());
}

TEST(OperationDefaults, ThreePlanePointFitsEachPlaneToPoints) {
    M3PlanePoint point;
    // The three planes are separate members, so they are visited through pointers and not as
    // copies, which would test the copying instead.
    for (const ProjectionPlane* plane : {&point.plane1, &point.plane2, &point.plane3}) {
        EXPECT_TRUE(plane->fitToPoints);
        EXPECT_EQ(plane->GetHostPlaneName(), QStringLiteral("Fit to Pts."));
    }
    // The mark belongs to the three planes only; the projection plane of the same operation starts
    // without it.
    EXPECT_FALSE(point.projectionPlane.fitToPoints);
}

TEST(OperationDefaults, RunTimeClassesDeriveAsTheFamilyDoes) {
    const struct {
        const char* name;
        const char* base;
    } classes[] = {{"MSendPoints", "MOperation"},
                   {"MShankPoints", "MOperation"},
                   {"MShankPointsBottomSurface", "MShankPoints"},
                   {"MMakeGeom", "MOperation"},
                   {"MMakePlane", "MMakeGeom"},
                   {"MMakeCircle", "MMakeGeom"},
                   {"MMakeSphere", "MMakeGeom"},
                   {"MMakeCylinder", "MMakeGeom"},
                   {"MMakeParaboloid", "MMakeGeom"},
                   {"MMakeLine", "MMakeGeom"},
                   {"M3PlanePoint", "MOperation"}};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        const CRuntimeClass* rc = CRuntimeClass::FromName(QString::fromLatin1(c.name));
        ASSERT_NE(rc, nullptr);
        // Runtime classes are compared by address: there is one object per class, and the base
        // pointer has to lead to the very one that the name lookup finds.
        EXPECT_EQ(rc->m_pBaseClass, CRuntimeClass::FromName(QString::fromLatin1(c.base)));
    }
    // The first list is a sample with the bases written out; this loop covers the whole catalogue.
    // Looking each class up by its name must give the same object, which fails if two classes
    // share a name.
    for (const EntityClass& c : OperationClasses()) {
        SCOPED_TRACE(NameOf(c).toStdString());
        EXPECT_EQ(c.runtimeClass->m_wSchema, 0u);
        EXPECT_EQ(CRuntimeClass::FromName(NameOf(c)), c.runtimeClass);
    }
}

TEST(OperationDefaults, TheSphereMakerTakesItsLockRadiusInMetres) {
    // An inch is 0.0254 m, so 0.00635 / 0.0254 gives 0.25 and 0.0254 gives 1.0. The refused rows
    // expect 0.25 because that is what a new sphere's profile already holds.
    const struct {
        double metres;
        bool accepted;
        double inches; // what the fit profile then holds
    } cases[] = {{0.00635, true, 0.25},
                 {0.0254, true, 1.0},
                 {0.0, false, 0.25},
                 {-0.01, false, 0.25},
                 {std::nan(""), false, 0.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.metres);
        // A new sphere for each row keeps an accepted radius from showing up as the leftover value
        // of a refused one.
        MMakeSphere sphere;
        // The return value is the only sign of a refusal, so it is checked along with what the
        // profile holds.
        EXPECT_EQ(sphere.SetLockRadiusValue(c.metres), c.accepted);
        EXPECT_NEAR(sphere.sphereProfile.GetLockRadiusValue(), c.inches, 1e-12);
    }
}

} // namespace
