// Geometry picked in the host, with the program running against the host
// emulator over loopback: each awaiting flag against each kind of reply,
// perimeters awaited both ways, a plane the host answers with, and a plane
// selection the operator stops.
#include "kestrane/model/mpatchscan.h"
#include "mainwindowtestkit.h"
#include "support/virtualclock.h"
#include "ulvo/hostlink/packets_selections.h"
#include "ulvo/ulvoprogress.h"

#include <QPointer>
#include <QSet>
#include <limits>

using namespace apptest;

namespace {

using Awaiting = VXTracker::Awaiting;

// The order of the enumerators matters when reading a failure: the tests print a reply as its
// number, so "reply 0" is Plane and "reply 8" is Perimeters.
enum class Reply { Plane, Frame, Line, Cylinder, Sphere, Circle, Multiple, Points, Perimeters };

// The corners lie in the plane at the given x. Pass an x other than 0: Triangle(0) would start at
// the origin, a point from which no shape is built.
VectorArray Triangle(double x) {
    VectorArray points;
    points.Add(Vector(x, 0, 0));
    points.Add(Vector(x, 10, 0));
    points.Add(Vector(x, 10, 10));
    return points;
}

// One packet of each kind the host answers with; the objects are named
// after their kind.
std::unique_ptr<CObject> MakeReply(Reply reply) {
    switch (reply) {
    case Reply::Plane: {
        auto plane = std::make_unique<VXIPGeomPlane>();
        plane->name = QStringLiteral("plane");
        return plane;
    }
    case Reply::Frame: {
        auto frame = std::make_unique<VXIPGeomFrame>();
        frame->name = QStringLiteral("frame");
        return frame;
    }
    case Reply::Line: {
        auto line = std::make_unique<VXIPGeomLine>();
        line->name = QStringLiteral("line");
        return line;
    }
    case Reply::Cylinder: {
        auto cylinder = std::make_unique<VXIPGeomCylinder>();
        cylinder->name = QStringLiteral("cylinder");
        return cylinder;
    }
    case Reply::Sphere: {
        auto sphere = std::make_unique<VXIPGeomSphere>();
        sphere->name = QStringLiteral("sphere");
        return sphere;
    }
    case Reply::Circle: {
        auto circle = std::make_unique<VXIPGeomCircle>();
        circle->name = QStringLiteral("circle");
        return circle;
    }
    case Reply::Multiple: {
        // The three objects are of different kinds and each counts as one trigger. The plane's
        // name differs from the "plane" of Reply::Plane, so a test can tell which of the two
        // replies the tracker stored last.
        auto reply = std::make_unique<VXIPRequestMultipleObjects>();
        auto plane = std::make_unique<VXIPGeomPlane>();
        plane->name = QStringLiteral("trigger plane");
        auto cylinder = std::make_unique<VXIPGeomCylinder>();
        cylinder->point2 = Vector(0, 0, 10);
        cylinder->radius = 1.0;
        auto sphere = std::make_unique<VXIPGeomSphere>();
        sphere->centre = Vector(50, 0, 0);
        sphere->radius = 2.0;
        reply->objects.push_back(std::move(plane));
        reply->objects.push_back(std::move(cylinder));
        reply->objects.push_back(std::move(sphere));
        return reply;
    }
    case Reply::Points: {
        // The same three points serve three selections: they make one perimeter, one poly-line or
        // three patches, depending on the flag that is set when they arrive.
        auto reply = std::make_unique<VXIPRequestPoints>();
        reply->points = Triangle(100);
        return reply;
    }
    case Reply::Perimeters: {
        auto reply = std::make_unique<VXIPRequestPerimeters>();
        // The last field says whether the perimeter is closed. The closed one comes first and the
        // open one second, an order that the test awaiting both ways relies on when it looks at
        // the last two regions.
        reply->perimeters = {
            {QStringLiteral("mmP5"), QStringLiteral("C"), QStringLiteral("G"), Triangle(100), true},
            {QStringLiteral("mmP5"), QStringLiteral("C"), QStringLiteral("G"), Triangle(120),
             false}};
        return reply;
    }
    }
    // Reached only with a value outside the enumeration, since each case above returns.
    return {};
}

// Hands the packet straight to the tracker's handler, without the socket, so its effects can be
// checked as soon as the call returns. The packet is destroyed at that point too.
void Deliver(VXTracker& tracker, Reply reply) {
    const std::unique_ptr<CObject> packet = MakeReply(reply);
    switch (reply) {
    case Reply::Multiple:
        tracker.OnRequestedMultipleObjects(packet.get());
        return;
    case Reply::Points:
        tracker.OnVXIPRequestPoints(packet.get());
        return;
    case Reply::Perimeters:
        tracker.OnVXIPRequestPerimeters(packet.get());
        return;
    // The six single-object kinds, Plane to Circle, share one handler, which gets just a CObject
    // pointer and so has to find the kind from the packet itself.
    default:
        tracker.OnRequestedObject(packet.get());
    }
}

// What a reply added to the edited acquisition.
struct Counts {
    int regions = 0;
    int lines = 0;
    int triggers = 0;
    // Memberwise equality lets a test compare all three counts at once, which also catches a shape
    // added to the wrong list.
    bool operator==(const Counts&) const = default;
};

// Takes a snapshot of the counts. Tests that deliver several replies to one acquisition take one
// before and one after and compare the difference, because the shapes pile up.
Counts Of(const MAcquisition& acquisition) {
    return {acquisition.scanRegions.GetRegionCount(), acquisition.scanPolyLines.GetPolyLinesCount(),
            acquisition.geometryTrigger.GetTriggerCount()};
}

class SelectionsTest : public MainWindowTest {
protected:
    // A patch scan becomes the acquisition the store edits.
    MAcquisition& EditPatchScan(const MAcquisition& scan = MPatchScan()) {
        MeasProfileWrapper& store = Store();
        // The new acquisition is expected at the end of the list, hence the index of size minus 1.
        // The returned reference is to the store's entry and not to the argument, which by default
        // is a temporary that is gone after the call.
        store.AddAcquisition(scan);
        store.currentAcquisitionIndex = store.acquisitions.GetSize() - 1;
        return *store.acquisitions[store.currentAcquisitionIndex];
    }
    static void ClearAwaiting() {
        // Count is the end marker and no flag itself: the flags run from 0 to Count - 1.
        for (int k = 0; k < int(Awaiting::Count); ++k)
            Tracker().SetAwaiting(Awaiting(k), false);
    }
    // Returns the numbers of the flags that are set. Comparing the whole set shows both that the
    // expected flag changed and that no other one was set on the way.
    static QSet<int> AwaitedNow() {
        QSet<int> set;
        for (int k = 0; k < int(Awaiting::Count); ++k)
            if (Tracker().IsAwaiting(Awaiting(k)))
                set.insert(k);
        return set;
    }
};

TEST_F(SelectionsTest, EachReplyClearsItsOwnAwaitingFlagAndFillsTheEditedAcquisition) {
    // The flags each reply clears.
    const QList<QPair<Reply, QList<Awaiting>>> clears = {
        {Reply::Plane, {Awaiting::Plane}},
        {Reply::Frame, {Awaiting::Frame}},
        {Reply::Line, {Awaiting::Line}},
        {Reply::Cylinder, {Awaiting::Cylinder}},
        {Reply::Sphere, {Awaiting::Sphere}},
        {Reply::Circle, {}},
        {Reply::Multiple, {Awaiting::MultipleObjects}},
        {Reply::Points,
         {Awaiting::PerimeterPoints, Awaiting::PolyLinePoints, Awaiting::PatchPoints}},
        {Reply::Perimeters, {Awaiting::PerimetersAsAreas, Awaiting::PerimetersAsLines}},
    };
    // What the reply adds under the flag; every multiple-objects reply adds
    // its three triggers.
    const auto added = [](Reply reply, int awaited) {
        // Starts from zero, so a pairing not named below is expected to add nothing, such as a
        // points reply while a plane is awaited.
        Counts c;
        if (reply == Reply::Multiple)
            c.triggers = 3;
        if (reply == Reply::Points && awaited == int(Awaiting::PerimeterPoints))
            c.regions = 1;
        if (reply == Reply::Points && awaited == int(Awaiting::PolyLinePoints))
            c.lines = 1;
        if (reply == Reply::Points && awaited == int(Awaiting::PatchPoints))
            c.regions = 3;
        // MakeReply puts two perimeters in the reply, and each becomes its own region or its own
        // line.
        if (reply == Reply::Perimeters && awaited == int(Awaiting::PerimetersAsAreas))
            c.regions = 2;
        if (reply == Reply::Perimeters && awaited == int(Awaiting::PerimetersAsLines))
            c.lines = 2;
        return c;
    };
    RunProgram({}, [&](CVantorelDlg&) {
        // One acquisition serves all pairings below, so its counts grow from pass to pass and only
        // differences mean anything.
        MAcquisition& edited = EditPatchScan();
        for (const auto& [reply, cleared] : clears) {
            // -1: nothing awaited. A perimeters reply nobody awaits is a
            // host command, which has its own tests.
            for (int awaited = -1; awaited < int(Awaiting::Count); ++awaited) {
                // For a perimeters reply this leaves just the two perimeter flags. The pass with
                // -1 is skipped as well, since -1 is in no list.
                if (reply == Reply::Perimeters && !cleared.contains(Awaiting(awaited)))
                    continue;
                SCOPED_TRACE(testing::Message()
                             << "reply " << int(reply) << ", awaited " << awaited);
                // A reply leaves a flag that is not its own set, so the pass before may have left
                // one. Without clearing it here, it would show up in this pass's set of awaited
                // flags.
                ClearAwaiting();
                if (awaited >= 0)
                    Tracker().SetAwaiting(Awaiting(awaited), true);
                const Counts before = Of(edited);
                Deliver(Tracker(), reply);
                const Counts after = Of(edited);
                const Counts expected = added(reply, awaited);
                EXPECT_EQ(after.regions - before.regions, expected.regions);
                EXPECT_EQ(after.lines - before.lines, expected.lines);
                EXPECT_EQ(after.triggers - before.triggers, expected.triggers);
                // The awaited flag must survive a reply of another kind. With Plane awaited, a
                // frame reply leaves the set {Plane} and a plane reply leaves it empty.
                QSet<int> still;
                if (awaited >= 0 && !cleared.contains(Awaiting(awaited)))
                    still.insert(awaited);
                EXPECT_EQ(AwaitedNow(), still);
            }
        }
        EXPECT_EQ(Tracker().GetHostFrame().name, QStringLiteral("frame"));
        EXPECT_EQ(Tracker().GetHostLine().name, QStringLiteral("line"));
        // The multiple-objects replies came last among the objects.
        EXPECT_EQ(Tracker().GetHostPlane().name, QStringLiteral("trigger plane"));
        // Only the multiple-objects reply sets these radii, 2 for the sphere and 1 for the
        // cylinder. They therefore show that its objects replaced those of the single replies,
        // which holds as long as Multiple stands after them in the list.
        EXPECT_EQ(Tracker().GetHostSphere().radius, 2.0);
        EXPECT_EQ(Tracker().GetHostCylinder().radius, 1.0);
    });
}

// One reply serves one selection: with both flags set the areas take it, and the flag for lines
// stays set.
TEST_F(SelectionsTest, PerimetersAwaitedBothWaysFillTheAreasOnly) {
    RunProgram({}, [&](CVantorelDlg&) {
        MAcquisition& edited = EditPatchScan();
        const Counts before = Of(edited);
        Tracker().SetAwaiting(Awaiting::PerimetersAsAreas, true);
        Tracker().SetAwaiting(Awaiting::PerimetersAsLines, true);
        Deliver(Tracker(), Reply::Perimeters);
        EXPECT_EQ(Of(edited), (Counts{before.regions + 2, before.lines, before.triggers}));
        EXPECT_FALSE(Tracker().IsAwaiting(Awaiting::PerimetersAsAreas));
        EXPECT_TRUE(Tracker().IsAwaiting(Awaiting::PerimetersAsLines));
        // The open perimeter stays open, the closed one closed.
        const int last = edited.scanRegions.GetRegionCount() - 1;
        // The regions are appended in the order of the reply, so the last but one is the closed
        // triangle at x = 100 and the last is the open one at x = 120. Each region holds its
        // perimeter at index 0.
        EXPECT_TRUE(edited.scanRegions.GetRegion(last - 1).GetPerimeter(0).perimeterFlag);
        EXPECT_FALSE(edited.scanRegions.GetRegion(last).GetPerimeter(0).perimeterFlag);
    });
}

// A selection with a point the tracker cannot be sent to (at the tracker,
// not finite, beyond reach) answers the selection that waited for it, and
// nothing is built from it; a finite one then is.
TEST_F(SelectionsTest, ASelectedPointTheTrackerCannotReachBuildsNoShape) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // These are the five flags under which points or perimeters turn into shapes. Each is tried
    // with all four points below, 20 passes in all.
    const Awaiting kinds[] = {Awaiting::PerimeterPoints, Awaiting::PolyLinePoints,
                              Awaiting::PatchPoints, Awaiting::PerimetersAsAreas,
                              Awaiting::PerimetersAsLines};
    RunProgram({}, [&](CVantorelDlg&) {
        MAcquisition& edited = EditPatchScan();
        for (const Awaiting awaited : kinds) {
            const bool perimeters =
                awaited == Awaiting::PerimetersAsAreas || awaited == Awaiting::PerimetersAsLines;
            // The first three points must be refused. The fourth is the control: it goes the same
            // way and must build the shape, which shows that the refusal comes from the point and
            // not from the setup.
            for (const Vector& bad :
                 {Vector(0, 0, 0), Vector(nan, 10, 0), Vector(1e308, 10, 0), Vector(100, 10, 10)}) {
                SCOPED_TRACE(testing::Message() << "awaited " << int(awaited) << ", point " << bad.x
                                                << " " << bad.y << " " << bad.z);
                // True for the last point only, as a comparison with NaN is false. 1e308 is a
                // finite double, yet it counts as false here too: the flag means that the point is
                // expected to be accepted.
                const bool finite = bad.x == 100;
                ClearAwaiting();
                Tracker().SetAwaiting(awaited, true);
                VectorArray points = Triangle(100);
                // Only the middle point is replaced. The two good ones around it show that a
                // single bad point refuses the whole selection, also for patches, where each point
                // would make a shape of its own.
                points[1] = bad;
                const Counts before = Of(edited);
                if (perimeters) {
                    // The first perimeter is good and the second has the point under test. With a
                    // bad point not even the first may be added: the reply is taken whole or not
                    // at all.
                    VXIPRequestPerimeters reply;
                    reply.perimeters = {{QStringLiteral("mmP5"), QStringLiteral("C"),
                                         QStringLiteral("G"), Triangle(120), true},
                                        {QStringLiteral("mmP5"), QStringLiteral("C"),
                                         QStringLiteral("G"), points, true}};
                    Tracker().OnVXIPRequestPerimeters(&reply);
                } else {
                    VXIPRequestPoints reply;
                    reply.points = points;
                    Tracker().OnVXIPRequestPoints(&reply);
                }
                // Checked ahead of the split below, so it holds for refused replies as well: a
                // refusal must not leave the selection waiting.
                EXPECT_TRUE(AwaitedNow().isEmpty());
                const Counts after = Of(edited);
                if (!finite) {
                    EXPECT_EQ(after, before);
                    continue;
                }
                // Two perimeters give two shapes, three patch points give three, and one perimeter
                // or poly-line gives one. For PolyLinePoints that means no new region and one new
                // line.
                const int added = perimeters ? 2 : awaited == Awaiting::PatchPoints ? 3 : 1;
                const bool lines =
                    awaited == Awaiting::PolyLinePoints || awaited == Awaiting::PerimetersAsLines;
                EXPECT_EQ(after.regions - before.regions, lines ? 0 : added);
                EXPECT_EQ(after.lines - before.lines, lines ? added : 0);
            }
        }
    });
}

TEST_F(SelectionsTest, PatchPointsMakeOnePatchPerPointInEitherPatchScan) {
    RunProgram({}, [&](CVantorelDlg&) {
        MPatchScan filtered;
        MPatchScanL plain;
        // The casts give both pointers one type, which a braced list in a range-based for needs.
        for (const MAcquisition* scan :
             {static_cast<MAcquisition*>(&filtered), static_cast<MAcquisition*>(&plain)}) {
            SCOPED_TRACE(scan->GetRuntimeClass()->ClassName().toStdString());
            // Each pass edits a newly added acquisition, so the region count can be compared with
            // 3 itself and not with a difference.
            MAcquisition& edited = EditPatchScan(*scan);
            Tracker().SetAwaiting(Awaiting::PatchPoints, true);
            Deliver(Tracker(), Reply::Points);
            EXPECT_EQ(edited.scanRegions.GetRegionCount(), 3);
            EXPECT_TRUE(edited.scanRegions.HasSavedPatchPts());
            EXPECT_FALSE(Tracker().IsAwaiting(Awaiting::PatchPoints));
        }
    });
}

// Each select call blocks until the host has answered. The answer is therefore given to the
// emulator beforehand, and the progress window is read from the clock's tick during the wait.
TEST_F(SelectionsTest, EachSelectionAsksTheHostAndTakesItsAnswer) {
    struct Case {
        const char* what;
        std::function<bool()> select;
        QString request;
        int objectType; // -1: the request has none
        QString title;
        QString message;
        QString answer;
    };
    // The first two selections write their result into these through captured references, so they
    // have to outlive the table of cases.
    VXIPGeomFrame frame;
    VXIPGeomPlane plane;
    // Two points are enough here: they make one perimeter, one poly-line or two patches.
    const QString points = QStringLiteral("VXIPRequestPoints points=[[100,0,0],[100,10,0]]");
    const QString perimeters = QStringLiteral(
        "VXIPRequestPerimeters perimeters=[{\"name\":\"p\",\"points\":[[100,0,0],[100,10,0],"
        "[100,10,10]]}]");
    const QString objects = QStringLiteral("VXIPRequestObject");
    // The answers to these requests carry no objects, so the three selections succeed without
    // adding a trigger, and the final trigger count is 0.
    const QString multiple = QStringLiteral("VXIPRequestMultipleObjects");
    const QString selectingPoints = QStringLiteral("Selecting Points From VX");
    const QString selectingPerimeters = QStringLiteral("Selecting Perimeters From VX");
    const QList<Case> cases = {
        {"frame", [&] { return Tracker().SelectFrameFromVX(frame); }, objects, 0,
         "Selecting Frame From VX", "Selecting Frame...",
         "VXIPGeomFrame name=\"Probe A\" transform=[1,0,0,5,0,1,0,6,0,0,1,7,0,0,0,1]"},
        {"plane", [&] { return Tracker().SelectPlaneFromVX(plane); }, objects, 1,
         "Selecting Plane From VX", "Selecting Plane...",
         "VXIPGeomPlane name=\"Datum A\" frame=[1,0,0,5,0,1,0,6,0,0,1,7,0,0,0,1]"},
        {"planes", [] { return Tracker().SelectPlanesFromVX(); }, multiple, 1,
         "Selecting Planes From VX", "Selecting Planes...", "VXIPRequestMultipleObjects"},
        {"cylinders", [] { return Tracker().SelectCylindersFromVX(); }, multiple, 3,
         "Selecting Cylinders From VX", "Selecting Cylinders...", "VXIPRequestMultipleObjects"},
        {"spheres", [] { return Tracker().SelectSpheresFromVX(); }, multiple, 5,
         "Selecting Spheres From VX", "Selecting Spheres...", "VXIPRequestMultipleObjects"},
        {"perimeters", [] { return Tracker().SelectPerimetersFromVX(); }, "VXIPRequestPerimeters",
         -1, selectingPerimeters, "Selecting Perimeters...", perimeters},
        {"perimeters as lines", [] { return Tracker().SelectPerimetersAsLinesFromVX(); },
         "VXIPRequestPerimeters", -1, selectingPerimeters, "Selecting Perimeters...", perimeters},
        {"perimeter points", [] { return Tracker().SelectPerimeterPointsFromVX(); },
         "VXIPRequestPoints", -1, selectingPoints, "Selecting Points to Add a Perimeter...",
         points},
        {"poly-line points", [] { return Tracker().SelectPolyLinePointsFromVX(); },
         "VXIPRequestPoints", -1, selectingPoints, "Selecting Points to Add a PolyLine...", points},
        {"patch points", [] { return Tracker().SelectPatchPointsFromVX(); }, "VXIPRequestPoints",
         -1, selectingPoints, "Selecting Point(s) to Add Patch(es)...", points},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        MAcquisition& edited = EditPatchScan();
        // The window's title and message, read while it waits.
        QPointer<Dialog> window;
        QString title;
        QString message;
        // The script only notes the window and leaves it open for the answer to end the wait. The
        // QPointer becomes null when the window is destroyed, so a later tick does not touch it.
        DialogScript progress(UlvoProgress::IDD, [&](Dialog& shown) { window = &shown; });
        VirtualClock clock(50);
        // The heartbeat keeps the link alive while virtual time runs. Title and message are copied
        // on each tick because the window may be gone once the select call returns.
        clock.onTick = [&](quint32) {
            host->sim->SendHeartbeat();
            if (window) {
                title = window->GetWindowText();
                message = window->GetDlgItemText(UlvoProgress::IDC_MESSAGE);
            }
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            QString error;
            // Set anew for each case, because several cases share a request class but need
            // different answers: the frame and the plane both ask with VXIPRequestObject.
            ASSERT_TRUE(host->sim->SetAnswer(c.request, c.answer, &error)) << error.toStdString();
            const qsizetype asked = host->Sent(c.request).size();
            // Neighbouring cases can expect the same texts, as the two perimeter selections do.
            // Left uncleared, the texts of the first would let the second pass without showing a
            // window.
            title.clear();
            message.clear();
            EXPECT_TRUE(c.select());
            EXPECT_EQ(AwaitedNow(), QSet<int>());
            const QList<QJsonObject> requests = host->Sent(c.request);
            // This has to stop the test on failure, because last() below needs a list that is not
            // empty.
            ASSERT_EQ(requests.size(), asked + 1);
            if (c.objectType >= 0) {
                EXPECT_EQ(requests.last().value(QStringLiteral("objectType")).toInt(),
                          c.objectType);
            }
            EXPECT_EQ(title, c.title);
            EXPECT_EQ(message, c.message);
        }
        EXPECT_EQ(frame.name, QStringLiteral("Probe A"));
        // The transform is listed row by row, so its fourth number, 5, is the element in row 0 and
        // column 3.
        EXPECT_EQ(frame.transform.GetElement(0, 3), 5.0);
        EXPECT_EQ(plane.name, QStringLiteral("Datum A"));
        EXPECT_EQ(Tracker().GetHostPlane().name, QStringLiteral("Datum A"));
        // The frame selection must stay first in the table: its request is the first of this class
        // and is expected to carry the number 1.
        EXPECT_EQ(host->Sent(objects).first().value(QStringLiteral("number")).toInt(), 1);
        // Perimeters as regions and as lines, perimeter points, a line of
        // points and two patches.
        EXPECT_EQ(Of(edited), (Counts{1 + 1 + 2, 1 + 1, 0}));
    });
}

TEST_F(SelectionsTest, AStoppedPlaneSelectionLeavesTheStoredPlane) {
    RunProgram({}, [&](CVantorelDlg&) {
        VirtualClock clock(50);
        clock.onTick = [this](quint32) { host->sim->SendHeartbeat(); };
        // Stores a plane named "plane" before the selection starts, so the check at the end can
        // tell whether the stopped selection replaced it.
        Deliver(Tracker(), Reply::Plane);
        // Presses Stop as soon as the progress window appears. That ends the wait inside
        // SelectPlaneFromVX, which then returns false.
        DialogScript stop(UlvoProgress::IDD,
                          [](Dialog& window) { window.ClickButton(UlvoProgress::IDC_STOP); });
        VXIPGeomPlane plane;
        plane.name = QStringLiteral("untouched");
        EXPECT_FALSE(Tracker().SelectPlaneFromVX(plane));
        EXPECT_EQ(stop.Runs(), 1);
        EXPECT_EQ(plane.name, QStringLiteral("untouched"));
        EXPECT_EQ(Tracker().GetHostPlane().name, QStringLiteral("plane"));
        // A stop must also withdraw the flag, or the tracker would go on waiting for a plane that
        // nobody wants any more.
        EXPECT_FALSE(Tracker().IsAwaiting(Awaiting::Plane));
        // The single request shows that the host had been asked, so it was a selection under way
        // that was stopped.
        EXPECT_EQ(host->Sent(QStringLiteral("VXIPRequestObject")).size(), 1);
    });
}

} // namespace
