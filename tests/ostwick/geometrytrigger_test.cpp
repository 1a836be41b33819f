// Geometry triggers: where a scan path crosses host planes, cylinders and
// spheres, and the trigger editor.
#include "framework/ui/dialogscript.h"
#include "ostwick/geometrytrigger.h"
#include "ostwick/geomtriggerdlg.h"

#include <QListWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The expected points are simple fractions of the path, so only rounding error is allowed for.
constexpr double kTol = 1e-12;

// The frame's Z axis is the plane's normal. Set can refuse its input, so its result is checked
// here and a bad test plane is reported at its source.
VXIPGeomPlane HostPlane(const QString& name, const Vector& origin, const Vector& normal) {
    VXIPGeomPlane plane;
    plane.name = name;
    EXPECT_TRUE(plane.frame.Set(origin, normal));
    plane.boundary.Add(origin);
    return plane;
}

VXIPGeomCylinder HostCylinder(const QString& name, const Vector& p1, const Vector& p2,
                              double radius) {
    VXIPGeomCylinder cylinder;
    cylinder.name = name;
    cylinder.point1 = p1;
    cylinder.point2 = p2;
    cylinder.radius = radius;
    return cylinder;
}

VXIPGeomSphere HostSphere(const QString& name, const Vector& centre, double radius) {
    VXIPGeomSphere sphere;
    sphere.name = name;
    sphere.centre = centre;
    sphere.radius = radius;
    return sphere;
}

// The ASSERT leaves only this helper, not the calling test; it keeps a missing hit from being read
// out of range. Tests that need the exact number check GetSize themselves.
void ExpectHit(const VectorNamedArray& hits, int index, const Vector& point, const QString& name) {
    ASSERT_LT(index, hits.GetSize());
    EXPECT_NEAR(hits[index].x, point.x, kTol);
    EXPECT_NEAR(hits[index].y, point.y, kTol);
    EXPECT_NEAR(hits[index].z, point.z, kTol);
    EXPECT_EQ(hits[index].GetName(), name);
}

TEST(GeometryTrigger, PlaneFiresWhereThePathCrossesIt) {
    GeometryTrigger triggers;
    ASSERT_TRUE(triggers.AddSelectedPlane(HostPlane("PLN1", Vector(0, 0, 0), Vector(0, 0, 1))));
    VectorNamedArray hits;
    // The path runs from z = -1 to z = 3 and meets z = 0 after a quarter of its length. The 0.25
    // passed as third argument does not move the hit off the plane.
    ASSERT_TRUE(triggers.Check(Vector(1, 2, -1), Vector(1, 2, 3), 0.25, hits));
    ASSERT_EQ(hits.GetSize(), 1);
    ExpectHit(hits, 0, Vector(1, 2, 0), QStringLiteral("Plane Trigger PLN1"));

    // Both samples lie above the plane, so there is no crossing, and the array filled by the
    // previous call must come back empty.
    EXPECT_FALSE(triggers.Check(Vector(1, 2, 1), Vector(1, 2, 3), 0.25, hits));
    EXPECT_TRUE(hits.IsEmpty()) << "hits of the last call are not kept";
}

// Successive calls share a sample: the end of one step is the start of the next. A sample exactly
// on the plane counts for the step that arrives there and not for the one that leaves, or it would
// fire twice.
TEST(GeometryTrigger, ASampleOnThePlaneIsHitOnce) {
    GeometryTrigger triggers;
    triggers.AddSelectedPlane(HostPlane("P", Vector(0, 0, 0), Vector(0, 0, 1)));
    VectorNamedArray hits;
    const Vector onPlane(4, 5, 0);
    ASSERT_TRUE(triggers.Check(Vector(4, 5, -2), onPlane, 0.0, hits));
    ASSERT_EQ(hits.GetSize(), 1);
    // Compared exactly, without the tolerance, because the sample must be handed over as it is and
    // not recomputed as a crossing point.
    EXPECT_TRUE(hits[0].GetVector() == onPlane) << "the sample itself, so it keeps its rotation";
    EXPECT_FALSE(triggers.Check(onPlane, Vector(4, 5, 2), 0.0, hits));
}

TEST(GeometryTrigger, SamplesAreTakenIntoTheWorkingFrame) {
    GeometryTrigger triggers;
    triggers.AddSelectedPlane(HostPlane("P", Vector(0, 0, 0), Vector(0, 0, 1)));
    // The shift of 10 is added to the samples before the test: z = -12 and -8 become -2 and 2,
    // which straddle the plane.
    triggers.workingTransform.SetTranslation(0, 0, 10);
    VectorNamedArray hits;
    ASSERT_TRUE(triggers.Check(Vector(0, 0, -12), Vector(0, 0, -8), 0.0, hits));
    // The hit is given back in the samples' own coordinates, so it lies at z = -10 and not at 0.
    ExpectHit(hits, 0, Vector(0, 0, -10), QStringLiteral("Plane Trigger P"));
    // Without the transform this step would cross the plane; with it the samples are at 9 and 11,
    // both on one side.
    EXPECT_FALSE(triggers.Check(Vector(0, 0, -1), Vector(0, 0, 1), 0.0, hits));
}

TEST(GeometryTrigger, CylinderAndSphereAreEnteredAndLeft) {
    GeometryTrigger triggers;
    ASSERT_TRUE(triggers.AddSelectedCylinder(
        HostCylinder("CYL1", Vector(0, 0, 0), Vector(0, 0, 10), 1.0), 1.0));
    VectorNamedArray hits;
    // One step can pass right through the body, so a single call may give two hits, the entry at x
    // = -1 before the exit at x = 1.
    ASSERT_TRUE(triggers.Check(Vector(-3, 0, 5), Vector(3, 0, 5), 0.0, hits));
    ASSERT_EQ(hits.GetSize(), 2);
    ExpectHit(hits, 0, Vector(-1, 0, 5), QStringLiteral("Cylinder Trigger CYL1"));
    ExpectHit(hits, 1, Vector(1, 0, 5), QStringLiteral("Cylinder Trigger CYL1"));
    // The path goes from z = -50 to 50 although the cylinder's points are at 0 and 10, and stays
    // at most 0.5 from the axis. No hit means that the two points give only the axis, not end
    // faces.
    EXPECT_FALSE(triggers.Check(Vector(0, 0, -50), Vector(0.5, 0, 50), 0.0, hits))
        << "inside all along";

    GeometryTrigger spheres;
    ASSERT_TRUE(spheres.AddSelectedSphere(HostSphere("SPH1", Vector(5, 0, 0), 1.0), 1.0));
    ASSERT_TRUE(spheres.Check(Vector(0, 0, 0), Vector(10, 0, 0), 0.0, hits));
    ASSERT_EQ(hits.GetSize(), 2);
    ExpectHit(hits, 0, Vector(4, 0, 0), QStringLiteral("Sphere Trigger SPH1"));
    ExpectHit(hits, 1, Vector(6, 0, 0), QStringLiteral("Sphere Trigger SPH1"));
    // At y = 1 the line is tangent to the sphere of radius 1: it neither enters nor leaves, so it
    // does not count.
    EXPECT_FALSE(spheres.Check(Vector(0, 1, 0), Vector(10, 1, 0), 0.0, hits)) << "a touch";
    // The sphere begins at x = 4 and the step ends at 3.9; the crossing is looked for on the
    // segment, not on the endless line.
    EXPECT_FALSE(spheres.Check(Vector(0, 0, 0), Vector(3.9, 0, 0), 0.0, hits)) << "short of it";
}

// The sphere is added first but surrounds the plane, so listing the hits trigger by trigger would
// give 4, 6, 5. They must be sorted along the path to 4, 5, 6.
TEST(GeometryTrigger, HitsOfSeveralTriggersComeInPathOrder) {
    GeometryTrigger triggers;
    triggers.AddSelectedSphere(HostSphere("S", Vector(5, 0, 0), 1.0), 1.0);
    triggers.AddSelectedPlane(HostPlane("P", Vector(5, 0, 0), Vector(1, 0, 0)));
    VectorNamedArray hits;
    ASSERT_TRUE(triggers.Check(Vector(0, 0, 0), Vector(10, 0, 0), 0.0, hits));
    ASSERT_EQ(hits.GetSize(), 3);
    ExpectHit(hits, 0, Vector(4, 0, 0), QStringLiteral("Sphere Trigger S"));
    ExpectHit(hits, 1, Vector(5, 0, 0), QStringLiteral("Plane Trigger P"));
    ExpectHit(hits, 2, Vector(6, 0, 0), QStringLiteral("Sphere Trigger S"));
}

TEST(GeometryTrigger, SelectedGeometryIsCheckedAndScaled) {
    GeometryTrigger triggers;
    // Two equal points give no axis direction, so the cylinder is refused; the next two calls are
    // refused for a radius of zero and a negative one.
    EXPECT_FALSE(
        triggers.AddSelectedCylinder(HostCylinder("C", Vector(1, 1, 1), Vector(1, 1, 1), 1), 1.0));
    EXPECT_FALSE(
        triggers.AddSelectedCylinder(HostCylinder("C", Vector(), Vector(0, 0, 1), 0), 1.0));
    EXPECT_FALSE(triggers.AddSelectedSphere(HostSphere("S", Vector(), -1.0), 1.0));
    VXIPGeomPlane flat;
    // A zero Z axis leaves the plane without a normal. SetAxes is used because the frame has to be
    // built degenerate on purpose.
    flat.frame.SetAxes(Vector(1, 0, 0), Vector(0, 1, 0), Vector());
    EXPECT_FALSE(triggers.AddSelectedPlane(flat));
    // A refused geometry must not leave an entry behind.
    EXPECT_FALSE(triggers.HasTriggersDefined());

    // The last argument scales positions and radii alike on the way in: centre (1, 2, 3) becomes
    // (2, 4, 6) and radius 0.5 becomes 1.
    ASSERT_TRUE(triggers.AddSelectedSphere(HostSphere("S", Vector(1, 2, 3), 0.5), 2.0));
    ASSERT_TRUE(triggers.AddSelectedCylinder(
        HostCylinder("C", Vector(1, 0, 0), Vector(1, 0, 4), 0.25), 2.0));
    // Triggers are indexed in the order they were added. The cast is to a reference, so a wrong
    // type throws and fails the test.
    const auto& sphere = dynamic_cast<const TriggerSphere&>(triggers.GetTrigger(0));
    EXPECT_EQ(sphere.centre, Vector(2, 4, 6));
    EXPECT_EQ(sphere.radius, 1.0);
    const auto& cylinder = dynamic_cast<const TriggerCylinder&>(triggers.GetTrigger(1));
    EXPECT_EQ(cylinder.axisPoint, Vector(2, 0, 0));
    // The axis of length 4 is stored as a unit vector; the scale affects the axis point and the
    // radius but not the direction.
    EXPECT_EQ(cylinder.axisDirection, Vector(0, 0, 1));
    EXPECT_EQ(cylinder.radius, 0.5);
    // With two triggers the valid indexes are 0 and 1, so 2 is the first one past the end. A bad
    // index throws and is not ignored.
    EXPECT_THROW(triggers.GetTrigger(2), std::invalid_argument);
    EXPECT_THROW(triggers.RemoveTrigger(-1), std::invalid_argument);
}

// The wording has three forms, for none, one and several, so it is checked at 0, 1 and 3 triggers.
TEST(GeometryTrigger, DescriptionCountsTheTriggers) {
    GeometryTrigger triggers;
    EXPECT_EQ(triggers.GetDescription(), QStringLiteral("No Triggers Defined"));
    triggers.AddSelectedSphere(HostSphere("S", Vector(), 1.0), 1.0);
    EXPECT_EQ(triggers.GetDescription(), QStringLiteral("1 Trigger"));
    triggers.AddSelectedSphere(HostSphere("S2", Vector(), 1.0), 1.0);
    // The empty name is deliberate: the description must then end after the kind, with no trailing
    // blank.
    triggers.AddSelectedPlane(HostPlane("", Vector(), Vector(0, 0, 1)));
    EXPECT_EQ(triggers.GetDescription(), QStringLiteral("3 Triggers"));
    EXPECT_EQ(triggers.GetTrigger(2).GetDescription(), QStringLiteral("Plane Trigger"));

    // The factor is set after the triggers were added, so it is applied when the text is made: the
    // stored radius 1 times 25.4 is printed with four decimals.
    triggers.unitFactor = 25.4;
    triggers.unitName = QStringLiteral("mm");
    EXPECT_EQ(triggers.GetTriggerDescriptions().at(0),
              QStringLiteral("Sphere Trigger S  (R = 25.4000 mm)"));
    triggers.ClearAllTriggers();
    EXPECT_FALSE(triggers.HasTriggersDefined());
    EXPECT_EQ(triggers.GetTriggerCount(), 0);
}

// Additions count as a change until an editor pass is closed with OK. Doing that pass here gives
// each test a settled list, so a later true from SetTriggers comes from what that test does.
GeometryTrigger ThreeTriggers() {
    GeometryTrigger triggers;
    triggers.AddSelectedPlane(HostPlane("P", Vector(), Vector(0, 0, 1)));
    triggers.AddSelectedCylinder(HostCylinder("C", Vector(), Vector(0, 0, 1), 1.0), 1.0);
    triggers.AddSelectedSphere(HostSphere("S", Vector(), 1.0), 1.0);
    bool sendPlanes = false;
    bool sendCylinders = false;
    // One editor pass takes up the additions.
    DialogScript accept(DGeomTriggers::IDD_GEOM_TRIGGERS,
                        [](Dialog& dialog) { dialog.ClickButton(IDOK); });
    // True here is the report of the three additions. The script ends with this function, so it
    // does not answer the caller's editor.
    EXPECT_TRUE(triggers.SetTriggers(sendPlanes, sendCylinders));
    return triggers;
}

// The order in the list matches the order of the triggers, so deleting row 1 removes the cylinder
// and leaves plane and sphere.
TEST(GeometryTrigger, EditorDeletesAndChoosesWhatToSend) {
    GeometryTrigger triggers = ThreeTriggers();
    QStringList shown;
    DialogScript script(DGeomTriggers::IDD_GEOM_TRIGGERS, [&](Dialog& dialog) {
        // The cast is unchecked and relies on the editor's list control being a QListWidget.
        auto* list = static_cast<QListWidget*>(dialog.GetDlgItem(DGeomTriggers::IDC_TRIGGER_LIST));
        for (int i = 0; i < list->count(); ++i)
            shown.append(list->item(i)->text());
        // The row must be current before the click, as the delete button works on the selected
        // trigger.
        list->setCurrentRow(1);
        dialog.ClickButton(DGeomTriggers::IDC_DELETE_TRIGGER);
        dialog.CheckDlgButton(DGeomTriggers::IDC_SEND_PLANES, 1);
        dialog.ClickButton(IDOK);
    });
    // Both flags start as the opposite of what is expected, so each has to be written by the
    // editor for the test to pass.
    bool sendPlanes = false;
    bool sendCylinders = true;
    EXPECT_TRUE(triggers.SetTriggers(sendPlanes, sendCylinders));
    // Makes sure the script really ran; otherwise the checks inside it would count for nothing.
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_EQ(shown.size(), 3);
    EXPECT_TRUE(sendPlanes);
    EXPECT_FALSE(sendCylinders);
    ASSERT_EQ(triggers.GetTriggerCount(), 2);
    EXPECT_EQ(triggers.GetTrigger(0).GetKind(), TriggerGeom::plane);
    EXPECT_EQ(triggers.GetTrigger(1).GetKind(), TriggerGeom::sphere);
    // Choosing to send planes is separate from asking the host for more planes and must not raise
    // that request.
    EXPECT_FALSE(triggers.planeRequest);
}

// The result tells whether the triggers changed, not whether OK was clicked. The send flags are
// answers for this pass only: they come in true and leave false because the boxes were not
// checked.
TEST(GeometryTrigger, EditorWithoutChangesAnswersUnchanged) {
    GeometryTrigger triggers = ThreeTriggers();
    DialogScript script(DGeomTriggers::IDD_GEOM_TRIGGERS,
                        [](Dialog& dialog) { dialog.ClickButton(IDOK); });
    bool sendPlanes = true;
    bool sendCylinders = true;
    EXPECT_FALSE(triggers.SetTriggers(sendPlanes, sendCylinders));
    EXPECT_FALSE(sendPlanes);
    EXPECT_FALSE(sendCylinders);
    EXPECT_EQ(triggers.GetTriggerCount(), 3);
}

// The editor cannot pick host geometry itself. The button closes it, raises the matching request
// flag and answers false; the caller then fetches the geometry, clears the flag and opens the
// editor again.
TEST(GeometryTrigger, EditorAsksForHostGeometry) {
    GeometryTrigger triggers = ThreeTriggers();
    DialogScript script(DGeomTriggers::IDD_GEOM_TRIGGERS, [](Dialog& dialog) {
        // No OK or Cancel follows, so the run can end only if this button closes the dialog.
        dialog.ClickButton(DGeomTriggers::IDC_ADD_CYLINDERS);
    });
    bool sendPlanes = false;
    bool sendCylinders = false;
    EXPECT_FALSE(triggers.SetTriggers(sendPlanes, sendCylinders));
    EXPECT_TRUE(triggers.cylinderRequest);
    EXPECT_FALSE(triggers.planeRequest);
    EXPECT_FALSE(triggers.sphereRequest);

    // The host's cylinder arrives; the next pass reports the change.
    triggers.cylinderRequest = false;
    // Added outside the editor, so the change is still waiting to be reported: the next OK answers
    // true with 3 + 1 = 4 triggers.
    triggers.AddSelectedCylinder(HostCylinder("C2", Vector(), Vector(1, 0, 0), 2.0), 1.0);
    DialogScript accept(DGeomTriggers::IDD_GEOM_TRIGGERS,
                        [](Dialog& dialog) { dialog.ClickButton(IDOK); });
    EXPECT_TRUE(triggers.SetTriggers(sendPlanes, sendCylinders));
    EXPECT_EQ(triggers.GetTriggerCount(), 4);
}

// Everything is deleted and a box is checked before Cancel, so the count of 3 shows that edits
// reach the triggers only through OK.
TEST(GeometryTrigger, CancelledEditorChangesNothing) {
    GeometryTrigger triggers = ThreeTriggers();
    DialogScript script(DGeomTriggers::IDD_GEOM_TRIGGERS, [](Dialog& dialog) {
        dialog.ClickButton(DGeomTriggers::IDC_DELETE_ALL);
        dialog.CheckDlgButton(DGeomTriggers::IDC_SEND_CYLINDERS, 1);
        dialog.ClickButton(IDCANCEL);
    });
    // Both flags start true: Cancel has to clear them, so a caller that ignores the result still
    // sends nothing.
    bool sendPlanes = true;
    bool sendCylinders = true;
    EXPECT_FALSE(triggers.SetTriggers(sendPlanes, sendCylinders));
    EXPECT_FALSE(sendPlanes);
    EXPECT_FALSE(sendCylinders);
    EXPECT_EQ(triggers.GetTriggerCount(), 3);
}

// No script is active, since the one in ThreeTriggers has ended. The editor then behaves as if
// cancelled and does not wait for a user.
TEST(GeometryTrigger, UnattendedEditorIsCancelled) {
    GeometryTrigger triggers = ThreeTriggers();
    bool sendPlanes = true;
    bool sendCylinders = true;
    EXPECT_FALSE(triggers.SetTriggers(sendPlanes, sendCylinders));
    EXPECT_FALSE(sendPlanes);
    EXPECT_EQ(triggers.GetTriggerCount(), 3);
}

} // namespace
