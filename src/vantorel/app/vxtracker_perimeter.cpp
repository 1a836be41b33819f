// Scans within boundaries the host gives: a template scan profile takes the
// boundary (or the host's selected perimeters) in a copy of its acquisition
// and measures with it, or a profile keeps the perimeters for later.
#include "framework/log.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertarget.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/mprofile.h"
#include "ostwick/scanshape.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/hostlink/packets_selections.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/namedparameterset.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <memory>

namespace {

// The reflector type of a surface: the beam measures without a reflector.
constexpr int kSurfaceReflectorType = 10;
// A tracker still busy after its own work has ended gets this one wait in RunPerimeterScan; if it
// is busy after that, the scan is refused.
constexpr double kBusyWaitSeconds = 5.0;
constexpr double kCameraCloseSeconds = 2.0;
// Kind() gives no scan type to a shorter set: "mmP" has three characters and is refused, "mmP5"
// has four and goes on to the template search.
constexpr qsizetype kShortestSet = 4;

const char* const kScanFailed = "MP Scan Within Perimeter Command Failed";
const char* const kEditFailed = "MP Scan Edit Scan Perimeters Command Failed";

// Serves two failures: a set too short to have a kind, and a line-scan set that
// NamedParameterSet::Parse refuses.
QString ShortSetMessage() {
    return Tr("Named Parameter Set MUST be either 'mmPxxLxx', 'inPxxLxx', 'mmPxxLxxGSWxx', or "
              "'inPxxLxxGSWxx' for Area Scan, or\n'mmPxxLWxx', 'inPxxLWxx', 'mmPxxLWxxLtoLxx', or "
              "'inPxxLWxxLtoLxx' for Line Scan.\nLength of xx's must be valid for the scanner.");
}

// Sent when Parse refuses a set that IsLineScan does not take for a line scan.
QString AreaSetMessage() {
    return Tr("Named Parameter Set MUST be either 'mmPxxGSWxx', 'inPxxGSWxx', 'mmPxx', or "
              "'inPxx'. Length of xxx's does not matter but must be valid for the scanner. GSWxx "
              "can be left off if you don't want to change growShrinkWidth.");
}

} // namespace

// One scan within boundaries: the host's boundary, or its selected perimeters.
struct VXTracker::PerimeterScan {
    QString title;
    QString collection;
    QString group;
    QString parameterSet;
    // Counts only for a line scan along the host's boundary, where ApplyPerimeters repeats the
    // first point at the end.
    bool closed = false;
    VectorArray boundary;
    // Decides which shape is read: true means perimeters, false means boundary. Refusal and
    // ApplyPerimeters both go by this flag, so whoever fills the struct must set it to match.
    bool selected = false;
    QList<SelectedPerimeter> perimeters;

    // Why the tracker cannot scan within the boundary: the first of its
    // points (working frame, inches) that the one target check refuses as
    // the instrument sees it; empty when every point passes.
    QString Refusal(const Transform& instrumentToWorking) const {
        // Holds pointers into this scan's own arrays, so no points are copied; they are used only
        // within this call.
        QList<const VectorArray*> shapes;
        if (selected) {
            for (const SelectedPerimeter& perimeter : perimeters)
                shapes.append(&perimeter.points);
        } else {
            shapes.append(&boundary);
        }
        // Points in the shapes already passed, so that the number reported runs on across shapes.
        // With a first perimeter of 4 points and a refusal at index 2 of the second, the host
        // reads point 4 + 2 + 1 = 7.
        int before = 0;
        for (const VectorArray* points : shapes) {
            int index = 0;
            const QString refusal =
                TrackerTarget::ShapeRefusal(*points, instrumentToWorking, index);
            if (refusal.isEmpty()) {
                before += points->GetSize();
                continue;
            }
            const int number = before + index + 1;
            AppLog::Warning(
                QStringLiteral("Scan boundary refused: point %1: %2.").arg(number).arg(refusal));
            return QString::asprintf(qUtf8Printable(Tr("Boundary point %d refused: %s.")), number,
                                     qUtf8Printable(refusal));
        }
        return {};
    }

    // The template's acquisition type; empty when the set is too short.
    QString Kind(bool totalStation) const {
        // Asked first because a total station has a single kind of scan: its parameter set is
        // neither measured for length here nor parsed in TakeParameterSet.
        if (totalStation)
            return QStringLiteral("Perimeter Scan");
        if (parameterSet.size() < kShortestSet)
            return {};
        return NamedParameterSet::IsLineScan(parameterSet) ? QStringLiteral("Line Scan")
                                                           : QStringLiteral("Area Scan");
    }
};

// Returns the store index of the first profile with this acquisition type and the matching send
// operation. On failure it has reported the reason to the host but has not completed the request:
// the caller must do that when it gets -1.
int VXTracker::FindTemplateProfile(const QString& acquisition, bool sendPoints,
                                   const QString& title) {
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    QStringList names;
    QList<int> indices;
    if (store && store->FindProfilesByTypes(acquisition,
                                            sendPoints ? QStringLiteral("Send Points")
                                                       : QStringLiteral("Send Cloud Points"),
                                            names, indices))
        return indices.first();
    SendInstReport(title, QString(),
                   {QString::asprintf(qUtf8Printable(Tr("Could not find a valid %s definition.")),
                                      qUtf8Printable(acquisition))});
    return -1;
}

// Writes the boundary into the acquisition it is given, in place, so the caller decides whether
// that is a copy or the stored one. The kind picks the target: scan regions for a total station or
// an area scan, polylines for a line scan. The tracker service must exist, as it is used
// unchecked.
void VXTracker::ApplyPerimeters(MAcquisition& acquisition, const PerimeterScan& scan,
                                const NamedParameterSet& set) {
    const Transform toWorking = GetInstToWorkingTransform();
    const QString kind = scan.Kind(VantorelApp::TrackerService()->IsTotalStation());
    if (kind == QStringLiteral("Perimeter Scan")) {
        ScanRegions& regions = acquisition.scanRegions;
        if (!scan.selected) {
            regions.ClearRegionsAndAddPerimeterFromVectorArray(scan.boundary, toWorking);
            return;
        }
        // The template's own regions go first, so that the scan covers the selected perimeters
        // alone; the single-boundary call above clears and adds in one step.
        regions.ClearAllRegions();
        regions.AddPerimetersFromSelectedPerims(scan.perimeters, toWorking);
        return;
    }
    if (!set.lineScan) {
        ScanRegions& regions = acquisition.scanRegions;
        if (scan.selected)
            regions.AddPerimetersFromSelectedPerims(scan.perimeters, toWorking);
        else
            regions.AddPerimeterFromSelectedPts(scan.boundary, toWorking);
        // Region 0 exists only if something was added; without this check the access below would
        // have nothing to refer to.
        if (regions.GetRegionCount() == 0)
            return;
        ScanRegion& first = regions.GetRegion(0);
        first.pointSpacing = set.pointSpacing;
        // A set without a GSW part, such as "mmP5", changes the spacing and leaves the grow/shrink
        // width as it stands in the acquisition.
        if (set.growShrinkWidth != NamedParameterSet::kUnchanged)
            first.growShrinkWidth = set.growShrinkWidth;
        return;
    }
    ScanPolyLines& lines = acquisition.scanPolyLines;
    if (scan.selected) {
        lines.AddPolyLineFromSelectedPerims(scan.perimeters, toWorking);
    } else {
        // Closing works on a copy, so the scan keeps the boundary as the host sent it. A closed
        // boundary A, B, C becomes the line A, B, C, A; an empty one has no first point to repeat.
        VectorArray points = scan.boundary;
        if (scan.closed && !points.IsEmpty())
            points.Add(points[0]);
        lines.ClearLinesAndAddLineFromVectorArray(points, toWorking);
    }
    if (lines.GetPolyLinesCount() == 0)
        return;
    PolyLines& first = lines.GetPolyLines(0);
    first.pointSpacing = set.pointSpacing;
    first.lineWidth = set.lineWidth;
    first.lineToLineDistance = set.lineToLine;
}

// Reports the reason and completes the request with 3, so a caller only has to return afterwards.
// Completing again would end the same request twice.
void VXTracker::FailPerimeterScan(const PerimeterScan& scan, const QString& line) {
    SendInstReport(scan.title, QString(), {line});
    OnMeasurementDone(3);
}

// Makes the profile current, then reads the parameter set into set. On false the host has its
// report and the request is completed; the caller just returns.
bool VXTracker::TakeParameterSet(const QString& profile, const PerimeterScan& scan,
                                 NamedParameterSet& set) {
    QString reply;
    if (!SetMeasProfileByName(profile, reply)) {
        FailPerimeterScan(scan, reply);
        return false;
    }
    // A total station passes without parsing, which leaves set as the caller made it;
    // ApplyPerimeters does not read it for a perimeter scan.
    if (VantorelApp::TrackerService()->IsTotalStation() ||
        NamedParameterSet::Parse(scan.parameterSet, set))
        return true;
    FailPerimeterScan(scan, NamedParameterSet::IsLineScan(scan.parameterSet) ? ShortSetMessage()
                                                                             : AreaSetMessage());
    return false;
}

// Runs the checks from cheap to costly, then lends the template profile a modified acquisition for
// one measurement and gives it back its own. Nearly every early exit below has to complete the
// request itself or through FailPerimeterScan, otherwise the host is left waiting.
void VXTracker::RunPerimeterScan(const PerimeterScan& scan) {
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    if (!box || !store) {
        OnMeasurementDone(3);
        return;
    }
    const auto fail = [&](const QString& line) { FailPerimeterScan(scan, line); };
    // Refused before anything waits, moves or is built from it.
    if (const QString refusal = scan.Refusal(GetInstToWorkingTransform()); !refusal.isEmpty()) {
        fail(refusal);
        return;
    }
    // False means that a stop came during the wait. The stop ends this request too, so it is
    // completed as failed without a report of its own.
    if (!LetOwnWorkEnd()) {
        OnMeasurementDone(3);
        return;
    }
    // Own work has ended by now or has run out of time, so what is busy here may be the host's or
    // the operator's. It gets one fixed wait, and the second look decides.
    if (box->IsBusy())
        Delay(kBusyWaitSeconds, 1);
    if (box->IsBusy()) {
        fail(Tr("Instrument is busy"));
        return;
    }
    // The camera view gets up to two waits of 2 seconds to close, the second only if it is still
    // open. The scan then goes on in either case.
    if (box->IsCameraViewOpen()) {
        box->CloseCameraView();
        Delay(kCameraCloseSeconds, 1);
        if (box->IsCameraViewOpen())
            Delay(kCameraCloseSeconds, 1);
    }
    VantorelDlgLink* dialog = VantorelApp::MainDialog();
    // The names are taken over only after the busy check, so a request refused as busy leaves them
    // alone. An empty name keeps the current one.
    if (!scan.collection.isEmpty()) {
        m_collectionName = scan.collection;
        if (dialog)
            dialog->SetCollectionName(scan.collection);
    }
    if (!scan.group.isEmpty()) {
        m_groupName = scan.group;
        if (dialog)
            dialog->SetGroupName(scan.group);
    }
    Reflector active;
    if (!box->GetActiveReflector(active) || active.reflectorType != kSurfaceReflectorType) {
        fail(Tr("Current Target is not a Surface"));
        return;
    }
    // The caller owns the acquisition that GetCurrentAcquisition returns; the temporary pointer
    // frees it at once, as only its existence matters here.
    if (!std::unique_ptr<MAcquisition>(store->GetCurrentAcquisition())) {
        fail(Tr("Could not retrieve current acquisition mode."));
        return;
    }
    if (!CheckMeasurementAllowed())
        return;
    const QString kind = scan.Kind(box->IsTotalStation());
    if (kind.isEmpty()) {
        fail(ShortSetMessage());
        return;
    }
    const bool totalStation = box->IsTotalStation();
    // A total station looks for a template that sends points whatever the parameter set says; for
    // other trackers the set decides between points and cloud points.
    const int index = FindTemplateProfile(
        kind, totalStation || NamedParameterSet::SendsPoints(scan.parameterSet), scan.title);
    if (index < 0) {
        OnMeasurementDone(3);
        return;
    }
    NamedParameterSet set;
    // Selects the template as the current profile too, which StartMeasurement below relies on. A
    // failure is already reported and completed.
    if (!TakeParameterSet(store->profiles[index]->name, scan, set))
        return;
    MProfile& profile = *store->profiles[index];
    // Two separate copies: one keeps the template's acquisition as it was, the other takes the
    // boundary. Without the first, the host's boundary would stay in the template for later scans.
    const std::unique_ptr<MAcquisition> own(profile.GetAc()->MakeNewCopy());
    const std::unique_ptr<MAcquisition> modified(profile.GetAc()->MakeNewCopy());
    ApplyPerimeters(*modified, scan, set);
    profile.SetAc(*modified);
    StartMeasurement();
    // The profile is looked up again by index, and the index checked again, because the store may
    // have changed during StartMeasurement; the earlier reference is not relied on.
    if (index < store->profiles.GetSize())
        store->profiles[index]->SetAc(*own);
    WaitForPendingRequest();
}

// Gives the request up to kPendingWaitSeconds to be completed elsewhere. If it is still open after
// that, it is completed as failed, so the host gets an answer.
void VXTracker::WaitForPendingRequest() {
    WaitUntil(
        kPendingWaitSeconds, [this] { return !IsRequestPending(); }, nullptr);
    if (IsRequestPending())
        OnMeasurementDone(3);
}

void VXTracker::OnMPScanWithinPerimeter(CObject* packet) {
    const auto* request = DynamicDowncast<VXIPMPScanWithinPerimeter>(packet);
    if (!request) {
        OnMeasurementDone(3);
        return;
    }
    PerimeterScan scan;
    scan.title = Tr(kScanFailed);
    scan.collection = request->collection;
    scan.group = request->group;
    scan.parameterSet = request->parameterSet;
    scan.closed = request->closed;
    scan.boundary = request->boundary;
    RunPerimeterScan(scan);
}

// Collection, group and parameter set come from the first perimeter alone, whose name serves as
// the parameter set; the shapes of all the perimeters are scanned. The list must therefore be
// checked for being empty before front() is used.
void VXTracker::ScanWithinPerimeters(const VXIPRequestPerimeters& request) {
    if (request.perimeters.empty()) {
        SendInstReport(Tr("Command Failed"), QString(), {Tr("No Perimeters are selected")});
        OnMeasurementDone(3);
        return;
    }
    const VXIPSelectedPerimeter& first = request.perimeters.front();
    PerimeterScan scan;
    scan.title = Tr(kScanFailed);
    scan.collection = first.collection;
    scan.group = first.group;
    scan.parameterSet = first.name;
    scan.selected = true;
    scan.perimeters = SelectedPerimeters(request);
    RunPerimeterScan(scan);
}

// Stores the perimeters in a profile without measuring. With create set it first builds the
// profile from a template; then both cases go through the same code, which finds the profile by
// name and edits its acquisition.
void VXTracker::EditScanPerimeters(const VXIPRequestPerimeters& request) {
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    PerimeterScan scan;
    scan.title = Tr(kEditFailed);
    scan.selected = true;
    scan.perimeters = SelectedPerimeters(request);
    const auto fail = [&](const QString& line) { FailPerimeterScan(scan, line); };
    // Must come before front() below. A missing tracker service or profile store gets the same
    // message as an empty selection.
    if (!box || !store || request.perimeters.empty()) {
        fail(Tr("No Perimeters are selected"));
        return;
    }
    scan.parameterSet = request.perimeters.front().name;
    if (const QString refusal = scan.Refusal(GetInstToWorkingTransform()); !refusal.isEmpty()) {
        fail(refusal);
        return;
    }
    const QString& name = request.profileName;
    // Creating needs a free name and editing needs an existing one; each mismatch is refused
    // before the store is touched.
    const bool exists = store->FindProfile(name) >= 0;
    if (request.create && exists) {
        fail(Tr("Profile already exists"));
        return;
    }
    if (!request.create && !exists) {
        fail(Tr("Profile does not exist"));
        return;
    }
    const bool totalStation = box->IsTotalStation();
    const QString kind = scan.Kind(totalStation);
    if (kind.isEmpty()) {
        fail(ShortSetMessage());
        return;
    }
    if (request.create) {
        const int index = FindTemplateProfile(
            kind, totalStation || NamedParameterSet::SendsPoints(scan.parameterSet), scan.title);
        if (index < 0) {
            OnMeasurementDone(3);
            return;
        }
        // Works on a copy of the template profile, so the template keeps its name and its
        // acquisition.
        MProfile profile(*store->profiles[index]);
        profile.name = name;
        const std::unique_ptr<MAcquisition> acquisition(profile.GetAc()->MakeNewCopy());
        acquisition->name = QStringLiteral("%1 %2").arg(kind, name);
        // Acquisition names must be unique in the store. If "Area Scan Wing" is taken, the new one
        // becomes "Area Scan Wing*", then "Area Scan Wing**", until a free name is found.
        while (store->AcquisitionNameExists(acquisition->name, -1))
            acquisition->name += QLatin1Char('*');
        store->AddAcquisition(*acquisition);
        profile.SetAc(*acquisition);
        store->AddProfile(profile);
    }
    NamedParameterSet set;
    // Selects the profile by name, so a newly created one has to be in the store before this call.
    if (!TakeParameterSet(name, scan, set))
        return;
    // A reference to the profile's own acquisition, not a copy: ApplyPerimeters changes the
    // profile for good, unlike in RunPerimeterScan.
    MAcquisition& acquisition = *store->profiles[store->FindProfile(name)]->GetAc();
    ApplyPerimeters(acquisition, scan, set);
    // The store also lists acquisitions apart from the profiles. The entry of the same name is
    // brought up to date, so that the two agree; without such an entry, only the profile changes.
    const int stored = store->FindAcquisition(acquisition.name);
    if (stored >= 0)
        *store->acquisitions[stored] = static_cast<const MEntity&>(acquisition);
    OnMeasurementDone(2);
}
