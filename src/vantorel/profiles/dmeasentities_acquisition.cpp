// The profile editor's acquisition rows: host geometry, the tracker's
// region and line tools, polls and the geometry triggers. Each works on the
// catalogue acquisition the editor shows; the host's answers to the
// selections land there through the instrument object.
#include "framework/grid/gridtypes.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/mpatchscan.h"
#include "ostwick/triggergeom.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"
#include "ulvo/vector.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/dmeasentities.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/results/socketgeometry.h"

#include <cmath>

namespace {

// Display units per inch of the current length unit.
double LocalPerInch() {
    // Both figures are read at the time of the call, so a changed length unit takes effect at the
    // next poll or trigger command. An inch of 0.0254 over a unit of 0.001, for instance, gives
    // 25.4.
    return Units::InchesToLocal / Units::UnitToMeters[Units::distunit];
}

// The largest gap between two rounded scale factors that still counts as the same scale. A gap of
// 1e-12 is ignored; one of 1e-6 brings up the question about deleting the triggers.
constexpr double kScaleTolerance = 1e-11;

} // namespace

// Picks the command by the translated row label, for some rows also by the acquisition's mode, and
// runs it on the catalogue entry. The tests form a chain without else, so control moves on to the
// next one after a command unless a branch returns.
void DMeasEntities::OnAcquisitionGridClick(const NM_GRIDVIEWROW& record) {
    const int row = record.iRow;
    if (!IsCellRow(*m_acquisitionGrid, row))
        return;
    const QString& label = record.rowName;
    // The service can be null; each branch that needs it tests it, and a click then has no effect.
    TkrUserBox* box = VantorelApp::TrackerService();
    VXTracker* instrument = Instrument();
    const int mode = SelectedAcquisition().GetAcmode();
    // A selection that waits for the host; false when it brought nothing
    // or the editor closed meanwhile.
    const auto select = [&](auto selection) {
        // Starts as false because Waited leaves the result unset when the editor was destroyed
        // during the wait.
        bool answered = false;
        return instrument && Waited(selection, &answered) && answered;
    };

    if (Labelled(label, "Edge Plane")) {
        VXIPGeomPlane plane;
        if (!select([&] { return instrument->SelectPlaneFromVX(plane); }))
            return;
        // Looked up after the wait, not before: events delivered meanwhile can change the selected
        // index or rebuild the catalogue, and an earlier reference could then belong to another or
        // a deleted entry.
        MAcquisition& acquisition = SelectedAcquisition();
        acquisition.SetPlaneProjectionFrame(plane);
        ShowInValueCell(*m_acquisitionGrid, row, acquisition.projectionPlane.GetHostPlaneName());
        return;
    }
    // The label alone does not decide here: the mode read before the tests has to match too, so a
    // label in another mode does nothing.
    if (Labelled(label, "Show Regions") && (mode == 18 || mode == 20) && box)
        box->SetScanRegionsWithOVC(SelectedAcquisition().scanRegions);
    if (Labelled(label, "Check/Set Regions - OVC") && mode == 14 && box)
        box->SetScanRegionsWithOVC(SelectedAcquisition().scanRegions);
    if (Labelled(label, "View Patches") && mode == 17)
        ViewPatches();
    // A selection that brought nothing does not end the handler while the editor is open. It ends
    // when the editor is closing, because the later branches use the grid and the catalogue.
    if (Labelled(label, "Add Patch(es)-VX Pts") && mode == 17 &&
        !select([&] { return instrument->SelectPatchPointsFromVX(); }) && closing)
        return;
    if (Labelled(label, "Measure PPt Distances") && box)
        box->ApplyScanRegionChanges(SelectedAcquisition().scanRegions, true);
    if (Labelled(label, "Measure LPt Distances") && box)
        box->ApplyScanLineChanges(SelectedAcquisition().scanPolyLines, true);
    if (Labelled(label, "Add Perimeter(s)-VX Pts") &&
        !select([&] { return instrument->SelectPerimeterPointsFromVX(); }) && closing)
        return;
    if (Labelled(label, "Add Perimeter(s)-VX Perims") &&
        !select([&] { return instrument->SelectPerimetersFromVX(); }) && closing)
        return;
    if (Labelled(label, "Check/Set Lines - OVC") && mode == 15 && box)
        box->SetScanLinesWithOVC(SelectedAcquisition().scanPolyLines);
    if (Labelled(label, "Add Line(s)-VX Pts") &&
        !select([&] { return instrument->SelectPolyLinePointsFromVX(); }) && closing)
        return;
    if (Labelled(label, "Add Line(s)-VX Perims") &&
        !select([&] { return instrument->SelectPerimetersAsLinesFromVX(); }) && closing)
        return;
    // A click in column 0 polls the tracker. Column 1 holds the value, and a click there leaves it
    // as it is.
    if ((Labelled(label, "Min Distance") || Labelled(label, "Max Distance") ||
         Labelled(label, "Ref Distance")) &&
        record.iColumn == 0)
        PollDistance(row, false);
    if ((Labelled(label, "Min Zenith") || Labelled(label, "Max Zenith")) && record.iColumn == 0)
        PollDistance(row, true);
    if (Labelled(label, "Geometry Triggers"))
        RunGeometryTriggers(row);
}

// Shows the patches through the tracker service. When picked points were saved, the regions are
// first worked out again from them with the size and angle now in the grid; otherwise the regions
// go out as they stand.
void DMeasEntities::ViewPatches() {
    MAcquisition& acquisition = SelectedAcquisition();
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!box)
        return;
    if (acquisition.scanRegions.HasSavedPatchPts()) {
        // The grid is read first, so that a size or angle just typed is used for the adjustment
        // below.
        acquisition.GetDataFromGrid(*m_acquisitionGrid);
        // Both patch scans keep the patch's size and angle.
        const auto adjust = [&](auto* patches) {
            if (!patches)
                return false;
            // Held in a local of its own, because the call below reworks the same scanRegions
            // object the points come from.
            const VectorArray saved = patches->scanRegions.GetSavedPatchPts();
            patches->scanRegions.AdjustPatchRegionsFromPatchSizeAndSavedPts(
                box->GetTkrToWorld(), patches->patchSize.GetValue(), patches->patchAngle.GetValue(),
                saved);
            return true;
        };
        // The second cast is tried when the first finds no MPatchScan. An acquisition of neither
        // kind keeps its regions unchanged.
        if (!adjust(DynamicDowncast<MPatchScan>(&acquisition)))
            adjust(DynamicDowncast<MPatchScanL>(&acquisition));
        box->UpdatePatchScanRegionsInOVC(acquisition.scanRegions);
        RebuildAcquisitionGrid();
    }
    box->SetScanRegionsWithOVC(acquisition.scanRegions);
}

// Takes one reading, writes it into the clicked row and lets the normal grid reading carry it into
// the acquisition, so a polled value takes the same path as a typed one. With no service, a failed
// poll or a closing editor the row stays as it was.
void DMeasEntities::PollDistance(int row, bool zenith) {
    TkrUserBox* box = VantorelApp::TrackerService();
    Vector polled;
    bool polledOk = false;
    if (!box || !Waited([&] { return box->PollPosition(polled, zenith); }, &polledOk) || !polledOk)
        return;
    // The distance is turned from inches into the display unit, while the zenith is used as it
    // comes: x = 10 with 25.4 units per inch gives 254. The detour through float drops digits past
    // about the seventh.
    const double value =
        zenith ? double(float(polled.z)) : double(float(polled.x * LocalPerInch()));
    // The cell has to be filled before the grid is read back; the other way round the old text
    // would be read and the poll lost.
    ShowInValueCell(*m_acquisitionGrid, row,
                    QString::asprintf("%f", AdjustDoubleForRounding(value)));
    ReadAcquisitionGrid();
    UpdateData(false);
    ShowAcquisition();
}

// Settles triggers made under another instrument scale, prepares the units and the transform, then
// alternates between the trigger editor and host selections until no request is left. At the end
// the description is shown and the chosen planes and cylinders are sent to the host.
void DMeasEntities::RunGeometryTriggers(int row) {
    VXTracker* instrument = Instrument();
    // Fetches the triggers anew at each use. The commands below wait several times, and a
    // reference kept across a wait could point into a catalogue entry that has been replaced.
    const auto triggers = [this]() -> GeometryTrigger& {
        return SelectedAcquisition().geometryTrigger;
    };
    const double scale = instrument ? instrument->GetInstrumentScaleFactor() : 1.0;
    // The scale matters just for triggers that exist, so an empty set brings no question.
    if (triggers().HasTriggersDefined() &&
        std::fabs(AdjustDoubleForRounding(triggers().creationScaleFactor) -
                  AdjustDoubleForRounding(scale)) > kScaleTolerance) {
        // Counted before anything is cleared, since the report after a Yes states how many
        // triggers were deleted.
        const int count = triggers().GetTriggerCount();
        const int answer = MessageBox(
            this,
            Tr("Instrument Scale Factor has been changed since existing triggers were "
               "created.\nALL TRIGGERS SHOULD BE DELETED.\n\nYes to Confirm and Delete. No to "
               "Keep Current Triggers."),
            Tr("Inst Scale Changed"), MB_YESNO | MB_ICONQUESTION | MB_TOPMOST | MB_SETFOREGROUND);
        if (answer == IDYES) {
            if (instrument)
                instrument->SendInstReport(
                    Tr("Geometry Triggers Deleted"), QString(),
                    {QString::asprintf("%d", count) +
                     Tr(" Triggers were deleted due to Instrument Scale Factor change.")});
            triggers().ClearAllTriggers();
            ReadAcquisitionGrid();
            UpdateData(false);
            ShowAcquisition();
        } else if (instrument) {
            instrument->SendInstReport(
                Tr("Geometry Trigger Scale Change Notification"), QString(),
                {Tr("User was advised to delete ") + QString::asprintf("%d", count) +
                 Tr(" Triggers due to Instrument Scale Factor change, but opted to keep them.")});
        }
    }
    // These values are set before the editor opens, because SetTriggers runs on the same trigger
    // object.
    if (instrument)
        triggers().workingTransform = instrument->GetInstToWorkingTransform();
    triggers().unitFactor = LocalPerInch();
    triggers().unitName = Units::DistUnitNames[Units::distunit];
    // Kept triggers are marked with the present scale too, so the question above returns only
    // after a further change of scale.
    triggers().creationScaleFactor = scale;

    bool sendPlanes = false;
    bool sendCylinders = false;
    bool changed = false;
    // Opens the trigger editor once. The busy flag covers the time it is open and is cleared only
    // when Waited says the editor lives on; after a false answer this object may be gone and must
    // not be touched.
    const auto edit = [&] {
        busy = true;
        const bool ok = Waited(
            [&] { return triggers().SetTriggers(sendPlanes, sendCylinders, this); }, &changed);
        if (ok)
            busy = false;
        return ok;
    };
    if (!edit())
        return;
    // The host's geometry of each kind asked for, the editor again after each.
    const struct {
        // Pairs the request flag of a kind with the host selection that answers it, so the loop
        // below handles the kinds alike. A further kind needs one more entry here.
        bool GeometryTrigger::*request;
        bool (VXTracker::*select)();
    } kinds[] = {{&GeometryTrigger::planeRequest, &VXTracker::SelectPlanesFromVX},
                 {&GeometryTrigger::cylinderRequest, &VXTracker::SelectCylindersFromVX},
                 {&GeometryTrigger::sphereRequest, &VXTracker::SelectSpheresFromVX}};
    for (const auto& kind : kinds) {
        // A loop and not a single test: the editor opened after a selection may ask for the same
        // kind again.
        while (triggers().*kind.request) {
            bool selected = false;
            if (!instrument || !Waited([&] { return (instrument->*kind.select)(); }, &selected) ||
                !selected)
                return;
            // Cleared before the editor reopens, so that a flag found set afterwards is a new
            // request and not the one just served.
            triggers().*kind.request = false;
            if (!edit())
                return;
        }
    }
    ShowInValueCell(*m_acquisitionGrid, row, triggers().GetDescription());
    if ((sendPlanes || sendCylinders) && instrument) {
        SocketGeometry socket(instrument);
        for (int i = 0; i < triggers().GetTriggerCount(); ++i) {
            auto* plane = dynamic_cast<TriggerPlane*>(&triggers().GetTrigger(i));
            if (!sendPlanes || !plane)
                continue;
            // The call gets local copies, so whatever it does to its arguments does not reach the
            // stored trigger.
            Transform frame = plane->frame;
            VectorArray points = plane->points;
            QString description = plane->GetDescription();
            QStringList notes;
            socket.SendPlane(frame, points, description, notes);
        }
        for (int i = 0; i < triggers().GetTriggerCount(); ++i) {
            auto* cylinder = dynamic_cast<TriggerCylinder*>(&triggers().GetTrigger(i));
            // The cast gives null for a trigger of another kind, which is then skipped. Planes
            // were sent in the loop before, so they reach the host ahead of the cylinders.
            if (!sendCylinders || !cylinder)
                continue;
            Vector point = cylinder->axisPoint;
            Vector direction = cylinder->axisDirection;
            QString description = cylinder->GetDescription();
            QStringList notes;
            // The trigger stores a radius and the call is given twice that: a radius of 3 is sent
            // as 6.
            socket.SendCylinder(point, direction, 2.0 * cylinder->radius, description, notes);
        }
    }
    if (changed) {
        ReadAcquisitionGrid();
        UpdateData(false);
        ShowAcquisition();
    }
}
