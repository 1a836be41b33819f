// Geometry the operator picks in the host for the profile editors: the
// request goes out, a progress window waits for the host's reply, and the
// reply handlers store what came and clear the awaiting flag.
#include "framework/log.h"
#include "framework/waits.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertarget.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/mpatchscan.h"
#include "ulvo/hostlink/packets_selections.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvoprogress.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"

namespace {

// Between two looks at the awaiting flag, seconds.
constexpr double kSelectionStep = 0.05;
// A cylinder's and a sphere's size as the host gives it.
constexpr double kHostGeometryScale = 1.0;

// Whether a shape of the host's selection (working frame, inches) holds a
// point the tracker cannot be sent to; the first such point is logged.
bool SelectedShapeRefused(const QList<VectorArray>& shapes, const Transform& toWorking) {
    for (qsizetype shape = 0; shape < shapes.size(); ++shape) {
        // The first refused shape ends the search, so later shapes are neither checked nor logged.
        // Both indexes count from 0 and are logged from 1: shape 0 with index 2 reads "shape 1,
        // point 3". An empty list is not refused.
        int index = 0;
        const QString refusal = TrackerTarget::ShapeRefusal(shapes[shape], toWorking, index);
        if (refusal.isEmpty())
            continue;
        AppLog::Warning(QStringLiteral("Selected points refused: shape %1, point %2: %3.")
                            .arg(shape + 1)
                            .arg(index + 1)
                            .arg(refusal));
        return true;
    }
    return false;
}

} // namespace

// The order of the reply is kept, so the shape number in a refusal message matches the perimeter's
// place in the host's selection.
QList<SelectedPerimeter> VXTracker::SelectedPerimeters(const VXIPRequestPerimeters& reply) {
    QList<SelectedPerimeter> perimeters;
    for (const VXIPSelectedPerimeter& selected : reply.perimeters)
        perimeters.append(SelectedPerimeter{selected.points, selected.closed});
    return perimeters;
}

// Reads and clears the flag in one call, so a second call for the same kind returns false. The
// reply handlers use it as a branch condition: the branch that finds its flag up owns the reply,
// and clearing it lets the loop in AwaitHostSelection finish.
bool VXTracker::TakeAwaiting(Awaiting kind) {
    const bool was = IsAwaiting(kind);
    SetAwaiting(kind, false);
    return was;
}

// Gives the entry inside the profile store, not a copy, so what a reply handler adds lands in the
// stored acquisition. It is null without a store or with an index outside 0 to size - 1, and the
// handlers must test for that.
MAcquisition* VXTracker::EditedAcquisition() {
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    if (!store || store->currentAcquisitionIndex < 0 ||
        store->currentAcquisitionIndex >= store->acquisitions.GetSize())
        return nullptr;
    return store->acquisitions[store->currentAcquisitionIndex];
}

// Returns true once the flag is down, which means that the host answered, not that something was
// built: a refused selection or a missing acquisition clears the flag too. False means that the
// request was not sent or the operator stopped the wait. There is no time limit on the wait.
bool VXTracker::AwaitHostSelection(Awaiting kind, CObject& request, const QString& title,
                                   const QString& message) {
    // The flag goes up before the request is sent, so that a reply coming straight back already
    // finds it raised.
    SetAwaiting(kind, true);
    // Without the host no reply can come.
    if (!IsConnectedToVX() || !GetQuickSock()->SendPacket(request)) {
        AppLog::Warning(QStringLiteral("%1: the request could not be sent to the host").arg(title));
        // A flag left up here would make a later reply look like the answer to this request.
        SetAwaiting(kind, false);
        return false;
    }
    UlvoProgress progress(title);
    progress.Start(message);
    progress.SetMsg(message);
    progress.Update(0);
    Delay(kSelectionStep, 1);
    for (;;) {
        // The stop is looked at before the flag, so a stop and a reply falling within the same
        // step count as cancelled.
        if (progress.StopNow) {
            // With the flag down, points that arrive after the stop match no branch in
            // OnVXIPRequestPoints and build nothing.
            SetAwaiting(kind, false);
            return false;
        }
        if (!IsAwaiting(kind))
            return true;
        Delay(kSelectionStep, 1);
    }
}

// ---- The select operations --------------------------------------------------------

bool VXTracker::SelectFrameFromVX(VXIPGeomFrame& frame) {
    // The caller's frame is written only on success; after a stop or a failed send it keeps what
    // it held.
    VXIPRequestObject request;
    request.objectType = hostObjectFrame;
    request.number = 1;
    if (!AwaitHostSelection(Awaiting::Frame, request, Tr("Selecting Frame From VX"),
                            Tr("Selecting Frame...")))
        return false;
    // OnRequestedObject stored this frame before it lowered the flag, so the member holds the
    // answer by the time the wait returns true.
    frame = m_hostFrame;
    return true;
}

bool VXTracker::SelectPlaneFromVX(VXIPGeomPlane& plane) {
    VXIPRequestObject request;
    request.objectType = hostObjectPlane;
    request.number = 1;
    if (!AwaitHostSelection(Awaiting::Plane, request, Tr("Selecting Plane From VX"),
                            Tr("Selecting Plane...")))
        return false;
    // This member is shared with OnRequestedMultipleObjects, which also writes it, so it is copied
    // out as soon as the wait ends.
    plane = m_hostPlane;
    return true;
}

// Nothing is handed back here: OnRequestedMultipleObjects puts the planes into the edited
// acquisition's geometry trigger. Planes, cylinders and spheres wait on the same flag, and the
// handler sorts the reply by the type of its objects, not by what was asked.
bool VXTracker::SelectPlanesFromVX() {
    VXIPRequestMultipleObjects request;
    request.objectType = hostObjectPlane;
    return AwaitHostSelection(Awaiting::MultipleObjects, request, Tr("Selecting Planes From VX"),
                              Tr("Selecting Planes..."));
}

bool VXTracker::SelectCylindersFromVX() {
    VXIPRequestMultipleObjects request;
    request.objectType = hostObjectCylinder;
    return AwaitHostSelection(Awaiting::MultipleObjects, request, Tr("Selecting Cylinders From VX"),
                              Tr("Selecting Cylinders..."));
}

bool VXTracker::SelectSpheresFromVX() {
    VXIPRequestMultipleObjects request;
    request.objectType = hostObjectSphere;
    return AwaitHostSelection(Awaiting::MultipleObjects, request, Tr("Selecting Spheres From VX"),
                              Tr("Selecting Spheres..."));
}

// The request is the same as the one for lines. Only the raised flag tells OnVXIPRequestPerimeters
// to turn the answer into scan areas.
bool VXTracker::SelectPerimetersFromVX() {
    VXIPRequestPerimeters request;
    return AwaitHostSelection(Awaiting::PerimetersAsAreas, request,
                              Tr("Selecting Perimeters From VX"), Tr("Selecting Perimeters..."));
}

// The same packet as for areas, but this flag makes the handler add the perimeters to the scan
// polylines.
bool VXTracker::SelectPerimetersAsLinesFromVX() {
    VXIPRequestPerimeters request;
    return AwaitHostSelection(Awaiting::PerimetersAsLines, request,
                              Tr("Selecting Perimeters From VX"), Tr("Selecting Perimeters..."));
}

// Perimeter, polyline and patch requests send identical packets, so the flag named here alone
// decides what OnVXIPRequestPoints builds from the points.
bool VXTracker::SelectPerimeterPointsFromVX() {
    VXIPRequestPoints request;
    return AwaitHostSelection(Awaiting::PerimeterPoints, request, Tr("Selecting Points From VX"),
                              Tr("Selecting Points to Add a Perimeter..."));
}

bool VXTracker::SelectPolyLinePointsFromVX() {
    VXIPRequestPoints request;
    return AwaitHostSelection(Awaiting::PolyLinePoints, request, Tr("Selecting Points From VX"),
                              Tr("Selecting Points to Add a PolyLine..."));
}

bool VXTracker::SelectPatchPointsFromVX() {
    VXIPRequestPoints request;
    return AwaitHostSelection(Awaiting::PatchPoints, request, Tr("Selecting Points From VX"),
                              Tr("Selecting Point(s) to Add Patch(es)..."));
}

// ---- The host's replies -------------------------------------------------------------

void VXTracker::OnRequestedObject(CObject* packet) {
    if (const auto* plane = DynamicDowncast<VXIPGeomPlane>(packet)) {
        // In each branch the geometry is stored first and the flag lowered second, because the
        // waiting operation reads the member once the flag is down.
        m_hostPlane = *plane;
        SetAwaiting(Awaiting::Plane, false);
    } else if (const auto* frame = DynamicDowncast<VXIPGeomFrame>(packet)) {
        m_hostFrame = *frame;
        SetAwaiting(Awaiting::Frame, false);
    } else if (const auto* line = DynamicDowncast<VXIPGeomLine>(packet)) {
        m_hostLine = *line;
        SetAwaiting(Awaiting::Line, false);
    } else if (const auto* cylinder = DynamicDowncast<VXIPGeomCylinder>(packet)) {
        m_hostCylinder = *cylinder;
        SetAwaiting(Awaiting::Cylinder, false);
    } else if (const auto* sphere = DynamicDowncast<VXIPGeomSphere>(packet)) {
        m_hostSphere = *sphere;
        SetAwaiting(Awaiting::Sphere, false);
    }
}

void VXTracker::OnRequestedMultipleObjects(CObject* packet) {
    const auto* reply = DynamicDowncast<VXIPRequestMultipleObjects>(packet);
    if (!reply)
        return;
    MAcquisition* acquisition = EditedAcquisition();
    // Each recognised object also overwrites its m_host member, so the last of a type remains
    // there: for planes A and B both go to the trigger and m_hostPlane ends as B. Without an
    // edited acquisition only the members are filled.
    for (const std::unique_ptr<VXIPGeomItem>& object : reply->objects) {
        if (const auto* plane = DynamicDowncast<VXIPGeomPlane>(object.get())) {
            m_hostPlane = *plane;
            if (acquisition)
                acquisition->geometryTrigger.AddSelectedPlane(*plane);
        } else if (const auto* cylinder = DynamicDowncast<VXIPGeomCylinder>(object.get())) {
            m_hostCylinder = *cylinder;
            if (acquisition)
                acquisition->geometryTrigger.AddSelectedCylinder(*cylinder, kHostGeometryScale);
        } else if (const auto* sphere = DynamicDowncast<VXIPGeomSphere>(object.get())) {
            m_hostSphere = *sphere;
            if (acquisition)
                acquisition->geometryTrigger.AddSelectedSphere(*sphere, kHostGeometryScale);
        }
    }
    // Lowered after all objects are in, and also when the reply is empty or there is no
    // acquisition, so that the operator's wait ends.
    SetAwaiting(Awaiting::MultipleObjects, false);
}

void VXTracker::OnVXIPRequestPoints(CObject* packet) {
    const auto* reply = DynamicDowncast<VXIPRequestPoints>(packet);
    if (!reply)
        return;
    MAcquisition* acquisition = EditedAcquisition();
    TkrUserBox* box = VantorelApp::TrackerService();
    const Transform toWorking = GetInstToWorkingTransform();
    // Points the tracker cannot be sent to bound no scan: the answer is
    // taken, and nothing is built from it.
    if (SelectedShapeRefused({reply->points}, toWorking)) {
        // The && stops at the first flag found up, so one refused reply settles one request. The
        // order is the same as in the branches below.
        if (!TakeAwaiting(Awaiting::PerimeterPoints) && !TakeAwaiting(Awaiting::PolyLinePoints))
            TakeAwaiting(Awaiting::PatchPoints);
        return;
    }
    // The flag is taken before the acquisition is tested, so the wait ends even when there is
    // nothing to add the points to. With no flag up the reply is dropped.
    if (TakeAwaiting(Awaiting::PerimeterPoints)) {
        if (!acquisition)
            return;
        acquisition->scanRegions.AddPerimeterFromSelectedPts(reply->points, toWorking);
        if (box)
            box->UpdateAreaScanRegionsInOVC(acquisition->scanRegions);
    } else if (TakeAwaiting(Awaiting::PolyLinePoints)) {
        if (!acquisition)
            return;
        acquisition->scanPolyLines.AddPolyLineFromSelectedPts(reply->points, toWorking);
        if (box)
            box->UpdateLinesInOVC(acquisition->scanPolyLines);
    } else if (TakeAwaiting(Awaiting::PatchPoints)) {
        // Both patch scans keep the patch's size and angle.
        const auto addPatches = [&](auto* patches) {
            // A null pointer means that the acquisition is not of this patch type; the false
            // result lets the caller try the other one.
            if (!patches)
                return false;
            patches->scanRegions.AddPatchRegionsFromSelectedPts(reply->points, toWorking,
                                                                patches->patchSize.GetValue(),
                                                                patches->patchAngle.GetValue());
            if (box)
                box->UpdatePatchScanRegionsInOVC(patches->scanRegions);
            return true;
        };
        // The second type is tried only when the first did not match. An acquisition of neither
        // type gets no patches, though its flag is already down.
        if (!addPatches(DynamicDowncast<MPatchScan>(acquisition)))
            addPatches(DynamicDowncast<MPatchScanL>(acquisition));
    }
}

void VXTracker::OnVXIPRequestPerimeters(CObject* packet) {
    const auto* reply = DynamicDowncast<VXIPRequestPerimeters>(packet);
    if (!reply || reply->perimeters.empty())
        return;
    MAcquisition* acquisition = EditedAcquisition();
    TkrUserBox* box = VantorelApp::TrackerService();
    const Transform toWorking = GetInstToWorkingTransform();
    // The flags are only looked at here, not taken, because the branches below still need them to
    // choose between areas and lines. A reply that no select operation waits for skips this check.
    if (IsAwaiting(Awaiting::PerimetersAsAreas) || IsAwaiting(Awaiting::PerimetersAsLines)) {
        QList<VectorArray> shapes;
        for (const SelectedPerimeter& perimeter : SelectedPerimeters(*reply))
            shapes.append(perimeter.points);
        if (SelectedShapeRefused(shapes, toWorking)) {
            // Taking the flag ends the operator's wait although nothing is built; the reason for
            // the refusal is in the log.
            if (!TakeAwaiting(Awaiting::PerimetersAsAreas))
                TakeAwaiting(Awaiting::PerimetersAsLines);
            return;
        }
    }
    if (TakeAwaiting(Awaiting::PerimetersAsAreas)) {
        if (!acquisition)
            return;
        acquisition->scanRegions.AddPerimetersFromSelectedPerims(SelectedPerimeters(*reply),
                                                                 toWorking);
        if (box)
            box->UpdateAreaScanRegionsInOVC(acquisition->scanRegions);
    } else if (TakeAwaiting(Awaiting::PerimetersAsLines)) {
        if (!acquisition)
            return;
        acquisition->scanPolyLines.AddPolyLineFromSelectedPerims(SelectedPerimeters(*reply),
                                                                 toWorking);
        if (box)
            box->UpdateLinesInOVC(acquisition->scanPolyLines);
    } else if (!reply->profileName.isEmpty()) {
        // With neither flag up the reply is a command in itself: a profile name sends it to
        // editing, an empty name to scanning.
        EditScanPerimeters(*reply);
    } else {
        ScanWithinPerimeters(*reply);
    }
}
