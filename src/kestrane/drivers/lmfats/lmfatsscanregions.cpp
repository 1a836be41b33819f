// The scan regions and scan lines of the ATS-L and ATS on their
// controller: written into and read from the "Area Scan" and "Line Scan"
// profiles, edited in the controller's camera dialog and taken back when it
// closes, and brought into agreement with the host's before a scan.
#include "framework/waits.h"
#include "kestrane/base/units.h"
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "ostwick/scanpolylines.h"
#include "ostwick/scanregions.h"
#include "ulvo/transform.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvoprogress.h"

#include <cmath>
#include <optional>
#include <vector>

using namespace lmf;

namespace {

// SetRefDistance goes from metres to inches through centimetres with this: 2 m is 200 cm, and 200
// / 2.54 gives about 78.74 inches.
constexpr double kCmPerInch = 2.54;
constexpr double kMissingProfilePause = 3.5;   // seconds
constexpr double kToolBarMessagePause = 3.5;   // seconds
constexpr double kLoadRefusalPause = 2.0;      // seconds
constexpr double kApplyRefusalPause = 3.5;     // seconds
constexpr double kShapePointMeasureTime = 0.5; // seconds
// A perimeter point this near the tracker (metres) is moved out to the
// controller's nearest distance.
constexpr double kNearestPerimeterDistance = 1.0;
// Lies just above the limit because the test in AddShapePoints includes the limit itself: 0.4 m
// and 1.0 m both become 1.01 m, while 1.005 m is written as it is.
constexpr double kRaisedPerimeterDistance = 1.01;
// The region reader asks for one perimeter with at least this many points; a single one is enough
// to keep all that was read.
constexpr int kUsablePerimeterPoints = 3;
// Compared with the sum of the points over all lines, not with the points of a single line.
constexpr int kUsableLinePoints = 2;
const QString kAreaScan = QStringLiteral("Area Scan");
const QString kLineScan = QStringLiteral("Line Scan");
const char* const kLoadRefusal =
    "Cannot start a measurement when another measurement is in progress.";
const char* const kApplyRefusal = "Let the previous scan finish sending data or Abort.";

// The value brought within the parameter's limits, the lower one first.
double Limited(const LmfPtr<LmfRangedDouble>& parameter, double value) {
    const double min = parameter->MinValue();
    if (min > value)
        value = min;
    // The upper limit is applied last, so it wins if the two limits ever cross. With limits 1 and
    // 10, 0.5 becomes 1, 12 becomes 10 and 4 passes unchanged.
    const double max = parameter->MaxValue();
    if (max < value)
        value = max;
    return value;
}

// The controller's item for host item `index`: the one added for it, else
// the one at that index, which the adding made sure exists.
template <class Item, class List>
LmfPtr<Item> ControllerItem(const LmfPtr<List>& list, int index, bool clearFirst) {
    // Stays null when the list was already long enough, and then the item is looked up by index.
    // After a clear, one item is added per call and the index is not used. Otherwise the list
    // grows to reach the index: with 1 item and index 3, three are added and the last of them is
    // returned.
    LmfPtr<Item> added;
    if (clearFirst) {
        added = list->Add();
    } else {
        while (list->Count() < index + 1)
            added = list->Add();
    }
    return added ? added : list->Item(index);
}

// The tracker-frame reference distance of a shape in inches, when it has one.
template <class Shape> void SetRefDistance(Shape& shape, const Transform& tkrToWorld) {
    // Changes only the host's shape, not the controller's item. When the shape has no such
    // distance, its refDistance keeps the value it had.
    double metres = 0.0;
    if (shape.GetRefDistFromCentroid(tkrToWorld, metres))
        shape.refDistance = metres * 100.0 / kCmPerInch;
}

// The points added to the controller's list one by one, each fetching the
// list anew; a point the controller refuses is answered and ends the
// writing (false). Each horizontal angle is written the shorter way round
// from the one written before it (`previousHz`, carried from shape to shape
// of one region), not brought into 0 to 360 on its own: a shape across the
// zero direction (a host region from -60 to 60 degrees) is written as one
// piece, never as an edge from 300 to 60 degrees that could be meant either
// way round. A perimeter (`closed`) whose closing edge would still span more
// than half a turn winds round the tracker: no polygon of angles is that
// region, so it is refused with its report before any point is written.
bool AddShapePoints(LmfAtsDriverBase& driver,
                    const std::function<LmfPtr<LmfShapePoints>()>& pointList,
                    const VectorArray& points, bool closed, std::optional<double>& previousHz) {
    // The points are converted in a first pass and sent in a second, because whether a perimeter
    // winds round the tracker is known only once its last angle is. In these vectors x is the
    // horizontal angle, y the vertical angle and z the distance in metres.
    std::vector<Vector> written;
    written.reserve(size_t(points.GetSize()));
    std::optional<double> hz = previousHz;
    for (int k = 0; k < points.GetSize(); ++k) {
        Vector angles = driver.WorldPointToTrackerAngles(points[k]);
        // A step of more than half a turn is brought back by whole turns. After 350 degrees a
        // point at 10 differs by -340, which rounds to -1 turn, so it is written as 370. A step of
        // exactly 180 degrees stays as it is.
        if (hz && std::abs(angles.x - *hz) > 180.0)
            angles.x -= 360.0 * std::round((angles.x - *hz) / 360.0);
        // The adjusted angle is carried on, not the raw one. After 370, a raw 20 becomes 380, so
        // the shape does not jump back by a turn at its next point.
        hz = angles.x;
        if (closed && angles.z <= kNearestPerimeterDistance)
            angles.z = kRaisedPerimeterDistance;
        written.push_back(angles);
    }
    // The closing edge runs from the last point to the first. Corners at 0, 90, 180 and 270
    // degrees step by 90 each, but the closing edge spans 270, so the perimeter is refused.
    // Corners between -60 and 60 degrees close over at most 120 and pass.
    if (closed && written.size() > 1 && std::abs(written.back().x - written.front().x) > 180.0) {
        const QString text =
            Tr("A scan region winds round the tracker: it cannot be scanned as one region. "
               "Split it into regions that each span less than half a turn.");
        driver.SetStatusText(text);
        driver.OnReportDataAvailable({text});
        return false;
    }
    // Handed on only once the shape has passed the check, so that the next perimeter of the region
    // continues in the same turn. If this one ended at 370, a following one starting at a raw 10
    // is also written from 370.
    previousHz = hz;
    for (const Vector& angles : written) {
        // A refusal here can come after earlier points of the shape were added. The callers answer
        // the false by returning before their Commit, so a partly written shape is not committed
        // by them.
        try {
            pointList()->Add(angles.x, angles.y, angles.z);
        } catch (const LmfComError& error) {
            driver.ReportLmfError(error, true);
            return false;
        } catch (const LmfPtr<ILmfExceptionCOM>& exception) {
            // An empty exception is a refused point too: committing without
            // it would scan another area.
            if (!driver.ReportLmfException(exception, true, 3.0, true))
                driver.OnReportDataAvailable({Tr("A scan point was not taken by the controller.")});
            return false;
        } catch (...) {
            return false;
        }
    }
    return true;
}

// The first step of the four operations: the profile of that name made the
// controller's selected one (a missing one costs a pause) and taken as its
// kind; null when it is missing (`found` false) or of another kind.
template <class Kind>
LmfPtr<Kind> SelectScanProfile(LmfAtsDriverBase& driver, const QString& name, bool& found) {
    // Left true when the selected profile turns out to be of another kind. The readers use this to
    // tell a wrong kind, which they report, from a missing profile, for which they only return
    // false.
    found = driver.FindLmfMeasurementProfile(name);
    if (!found) {
        Delay(kMissingProfilePause, 1);
        return {};
    }
    return driver.m_pLmfTracker->Measurement()->Profiles()->Selected().template Query<Kind>();
}

// A reader's refusal, under the profile caption.
void ReaderReport(LmfAtsDriverBase& driver, const char* text) {
    driver.ShowModeError(Tr("Set Profile Error"), Tr(text));
}

// The progress window of a reader, closed whichever way the reader ends.
class ReaderProgress {
public:
    ReaderProgress(const char* title, const char* message) : m_window(Tr(title), 0, 1) {
        m_window.Start(Tr(title));
        m_window.SetMsg(Tr(message));
        m_window.ChangeVisibility(1, 0);
    }
    // On the normal way out Close has already run, so Kill is called a second time here. On an
    // early return or an exception this is the call that takes the window down.
    ~ReaderProgress() { m_window.Kill(); }
    ReaderProgress(const ReaderProgress&) = delete;
    ReaderProgress& operator=(const ReaderProgress&) = delete;
    void SetTotal(int total) {
        m_total = total;
        m_window.Update(0, total);
    }
    // Called by ShapePointReader only for points that are measured anew. Without measuring, the
    // display stays at 0 of the total.
    void Advance() { m_window.Update(++m_done, m_total); }
    void Close() { m_window.Kill(); }

private:
    UlvoProgress m_window;
    int m_total = 0;
    int m_done = 0;
};

// Reads the controller's points into world points (inches), each measured
// anew where asked.
class ShapePointReader {
public:
    // The tracker's transform is taken once, so the points of one read share the same frame even
    // if the driver's transform changes meanwhile. The progress window is held by reference and
    // must outlive the reader.
    ShapePointReader(LmfAtsDriverBase& driver, bool measure, ReaderProgress& progress)
        : m_driver(driver), m_tkrToWorld(driver.GetTkrToWorld()), m_measure(measure),
          m_progress(progress) {}

    // Appends to `out` without clearing it, in the controller's order, so a caller wanting only
    // these points passes an empty array.
    void Read(const LmfPtr<LmfShapePoints>& points, VectorArray& out) {
        for (qint32 k = 0; k < points->Count(); ++k) {
            const LmfPtr<LmfShapePoint> point = points->Item(k);
            const double hz = point->Hz()->Value();
            const double v = point->V()->Value();
            double distance = point->Distance()->Value();
            Vector world = World(hz, v, distance);
            if (m_measure) {
                // The world point from the stored distance serves as the place to aim at. If
                // measuring succeeds, the point is worked out again with the new distance and the
                // same two angles; if it fails, the stored point is kept, so the number of points
                // does not change.
                if (m_driver.MeasureShapePointDistance(world, distance))
                    world = World(hz, v, distance);
                m_progress.Advance();
            }
            out.Add(world);
        }
    }

private:
    // Takes the controller's angles and distance to the host's tracker-frame coordinates first and
    // only then into the world. The transform applies to Cartesian points, so the two steps cannot
    // be swapped.
    Vector World(double hz, double v, double distance) const {
        Vector xyz;
        LmfAtsDriverBase::LmfSphericalToHostXYZ(Vector(hz, v, distance), &xyz);
        return m_tkrToWorld * xyz;
    }

    LmfAtsDriverBase& m_driver;
    Transform m_tkrToWorld;
    bool m_measure;
    ReaderProgress& m_progress;
};

} // namespace

// ---- The writers ---------------------------------------------------------------------------

bool LmfAtsDriverBase::SetRuvavScanRegions(ScanRegions& regions, bool clearFirst, bool onlyNew) {
    // Pairs host region i with controller region i and commits once, after the last region. A
    // missing profile or a refused point returns false before that Commit. The host's regions
    // change too: spacing and width are brought within the controller's limits, the reference
    // distance is set and the new marks of written perimeters are cleared.
    return Guarded("SetRuvavScanRegions", [&] {
        if (!m_pLmfTracker)
            return false;
        bool found = false;
        const auto profile = SelectScanProfile<LmfAreaScanProfile>(*this, kAreaScan, found);
        if (!profile)
            return false;
        const LmfPtr<LmfScanRegions> list = profile->Regions();
        if (clearFirst)
            list->Clear();
        int pointCount = 0;
        // Having no points counts as success. The Commit is still needed here, since with
        // `clearFirst` it is what puts the emptied list into effect.
        if (!regions.HasPerimPtsDefined(pointCount)) {
            SetStatusText(Tr("Trying to set with Regions that have no points defined."));
            list->Commit();
            return true;
        }
        const Transform tkrToWorld = GetTkrToWorld();
        for (int i = 0; i < regions.GetRegionCount(); ++i) {
            ScanRegion& region = regions.GetRegion(i);
            if (!region.HasPerimetersDefined())
                continue;
            // An unchanged region is skipped only if the controller already has an item at its
            // index. With 2 items there, an unchanged region 1 is skipped, but an unchanged region
            // 2 is written because the controller lacks it.
            if (onlyNew && !region.HasNewPerimetersDefined() && list->Count() >= i + 1)
                continue;
            const auto item = ControllerItem<LmfScanRegion>(list, i, clearFirst);
            // The limits are asked of the controller's own item, and the limited value goes back
            // into the host's region, so that both sides hold the same number after the write.
            region.pointSpacing = Limited(item->PointSpacing(), region.pointSpacing);
            region.growShrinkWidth = Limited(item->GrowShrinkWidth(), region.growShrinkWidth);
            item->LineSpacing()->SetValue(region.lineSpacing);
            item->PointSpacing()->SetValue(region.pointSpacing);
            item->SetFlag(ToVariantBool(region.regionFlag));
            item->GrowShrinkWidth()->SetValue(region.growShrinkWidth);
            SetRefDistance(region, tkrToWorld);
            const LmfPtr<LmfScanPerimeters> perimeters = item->Perimeters();
            // Declared per region, not per perimeter: the perimeters of a region have to lie in
            // the same turn to keep their position relative to each other.
            std::optional<double> previousHz;
            for (int j = 0; j < region.GetPerimeterCount(); ++j) {
                ScanPerimeter& perimeter = region.GetPerimeter(j);
                // The index rule of the regions applied once more to the perimeters. One that is
                // not skipped is appended as a new polygon; nothing already in the list is
                // overwritten.
                if (onlyNew && !perimeter.newPerimeter && perimeters->Count() >= j + 1)
                    continue;
                perimeter.newPerimeter = false;
                const LmfPtr<LmfPerimeterPolygon> added = perimeters->Add();
                // The flag belongs to the general perimeter interface and the points to the
                // polygon interface; both reach the same added object.
                added.Query<LmfScanPerimeter>()->SetFlag(ToVariantBool(perimeter.perimeterFlag));
                if (!AddShapePoints(
                        *this, [&] { return added->Points(); }, perimeter.points, true, previousHz))
                    return false;
            }
        }
        list->Commit();
        return true;
    });
}

// Follows the same course as SetRuvavScanRegions, with groups in place of regions and open lines
// in place of perimeters. It likewise changes the host's groups and commits only when all the
// points were taken.
bool LmfAtsDriverBase::SetRuvavScanLines(ScanPolyLines& lines, bool clearFirst, bool onlyNew) {
    return Guarded("SetRuvavScanLines", [&] {
        if (!m_pLmfTracker)
            return false;
        bool found = false;
        const auto profile = SelectScanProfile<LmfLineScanProfile>(*this, kLineScan, found);
        if (!profile)
            return false;
        const LmfPtr<LmfScanLines> list = profile->Lines();
        if (clearFirst)
            list->Clear();
        // With nothing to write, the list is committed and true is returned, as for regions. In
        // tool bar mode the message is also sent as a status error and left standing for a pause
        // before the work goes on.
        if (!lines.HasPolyLinesDefined()) {
            const QString text = Tr("Trying to set with a scan that has no PolyLines defined.");
            SetStatusText(text);
            if (Units::toolBarModeOn) {
                UpdateVXIRCStatusErrorMsg(text, true);
                Delay(kToolBarMessagePause, 1);
            }
            list->Commit();
            return true;
        }
        const Transform tkrToWorld = GetTkrToWorld();
        for (int i = 0; i < lines.GetPolyLinesCount(); ++i) {
            PolyLines& group = lines.GetPolyLines(i);
            if (!group.HasLinesDefined())
                continue;
            if (onlyNew && !group.HasNewLinesDefined() && list->Count() >= i + 1)
                continue;
            const auto item = ControllerItem<LmfScanLine>(list, i, clearFirst);
            group.pointSpacing = Limited(item->PointSpacing(), group.pointSpacing);
            group.lineToLineDistance =
                Limited(item->LineToLineDistance(), group.lineToLineDistance);
            group.lineWidth = Limited(item->LineWidth(), group.lineWidth);
            item->PointSpacing()->SetValue(group.pointSpacing);
            item->LineToLineDistance()->SetValue(group.lineToLineDistance);
            item->LineWidth()->SetValue(group.lineWidth);
            item->SetFlag(ToVariantBool(group.groupFlag));
            // The controller is given only 0 or 1: a host mode of 2 is written as 1. Reading back
            // takes the controller's value as it stands, so such a mode returns as 1.
            item->LineToLineMode()->SetValue(group.lineToLineMode != 0 ? 1 : 0);
            SetRefDistance(group, tkrToWorld);
            const LmfPtr<LmfPolylines> polylines = item->Polylines();
            for (int j = 0; j < group.GetLineCount(); ++j) {
                PolyLine& line = group.GetLine(j);
                if (onlyNew && !line.newLine && polylines->Count() >= j + 1)
                    continue;
                line.newLine = false;
                const LmfPtr<LmfPolyline> added = polylines->Add();
                // Starts afresh for each line, since separate lines need not share a turn. As the
                // lines are open, AddShapePoints checks no closing edge and leaves near distances
                // alone, so a line may run more than half a turn round the tracker.
                std::optional<double> previousHz;
                if (!AddShapePoints(
                        *this, [&] { return added->Points(); }, line.points, false, previousHz))
                    return false;
            }
        }
        list->Commit();
        return true;
    });
}

// ---- The readers ---------------------------------------------------------------------------

bool LmfAtsDriverBase::MeasureShapePointDistance(const Vector& world, double& distance) {
    // Only the distance is wanted; ShapePointReader combines it with the angles the controller
    // stored.
    return MeasureStationaryAtWorldPoint(world, kShapePointMeasureTime, nullptr, &distance);
}

// Reads into a local set and copies it to the caller's at the end. A true result does not promise
// any regions: an empty controller list, or one without a usable perimeter, leaves the caller's
// set cleared and still returns true.
bool LmfAtsDriverBase::GetScanRegionsFromController(ScanRegions* regions, bool measureDistances) {
    return Guarded("GetScanRegionsFromController", [&] {
        if (!regions || !m_pLmfTracker)
            return false;
        bool found = false;
        const auto profile = SelectScanProfile<LmfAreaScanProfile>(*this, kAreaScan, found);
        // A missing profile ends here without a report from the reader, and the caller's regions
        // stay as they were.
        if (!profile && !found)
            return false;
        if (!profile) {
            ReaderReport(*this, "Could not locate an Area Scan mode on the controller.");
            return false;
        }
        const LmfPtr<LmfScanRegions> list = profile->Regions();
        // An empty list is a valid answer from the controller, so the host's regions are cleared
        // to match it and the read counts as done.
        if (!list || list->Count() < 1) {
            regions->ClearAllRegions();
            ReaderReport(*this, "No Regions defined in Area Scan mode on the controller.");
            return true;
        }
        ReaderProgress progress("Setting Stored Scan Region",
                                measureDistances
                                    ? "Setting correct distance for each Perimeter Point.\n\n"
                                      "Please Wait..."
                                    : "\nPlease Wait...");
        // The points are counted in a pass of their own, because the progress needs its total
        // before the first, possibly slow, measurement.
        int total = 0;
        for (qint32 i = 0; i < list->Count(); ++i) {
            const LmfPtr<LmfScanPerimeters> perimeters = list->Item(i)->Perimeters();
            for (qint32 j = 0; j < perimeters->Count(); ++j)
                total += perimeters->Item(j).Query<LmfPerimeterPolygon>()->Points()->Count();
        }
        progress.SetTotal(total);
        // Read beside the host's, which a failure on the way leaves alone.
        ScanRegions read;
        ShapePointReader reader(*this, measureDistances, progress);
        // One perimeter with enough points keeps everything read, the smaller perimeters included.
        // Perimeters of 2 and 4 points are both kept; with 2 and 1 points the whole set is
        // cleared.
        bool usable = false;
        for (qint32 i = 0; i < list->Count(); ++i) {
            ScanRegion& region = read.AddRegion();
            const LmfPtr<LmfScanRegion> item = list->Item(i);
            region.lineSpacing = item->LineSpacing()->Value();
            region.pointSpacing = item->PointSpacing()->Value();
            region.growShrinkWidth = item->GrowShrinkWidth()->Value();
            region.regionFlag = IsVariantTrue(item->Flag());
            const LmfPtr<LmfScanPerimeters> perimeters = item->Perimeters();
            for (qint32 j = 0; j < perimeters->Count(); ++j) {
                ScanPerimeter& perimeter = region.AddPerimeter();
                const LmfPtr<LmfScanPerimeter> controllerPerimeter = perimeters->Item(j);
                perimeter.perimeterFlag = IsVariantTrue(controllerPerimeter->Flag());
                const LmfPtr<LmfShapePoints> points =
                    controllerPerimeter.Query<LmfPerimeterPolygon>()->Points();
                if (points->Count() >= kUsablePerimeterPoints)
                    usable = true;
                reader.Read(points, perimeter.points);
            }
        }
        if (!usable) {
            SetStatusText(Tr("No Scan Points Defined! Clearing defined regions."));
            read.ClearAllRegions();
        }
        progress.Close();
        *regions = read;
        return true;
    });
}

// Works like the region reader, but too few points is a failure here: the caller's lines are
// cleared and false is returned, where the region reader returns true.
bool LmfAtsDriverBase::GetScanLinesFromController(ScanPolyLines* lines, bool measureDistances) {
    return Guarded("GetScanLinesFromController", [&] {
        if (!lines || !m_pLmfTracker)
            return false;
        bool found = false;
        const auto profile = SelectScanProfile<LmfLineScanProfile>(*this, kLineScan, found);
        if (!profile && !found)
            return false;
        if (!profile) {
            ReaderReport(*this, "Could not locate a Line Scan mode on the controller.");
            return false;
        }
        // Within this statement `found` is the list and hides the flag of the same name above.
        if (const LmfPtr<LmfScanLines> found = profile->Lines(); !found || found->Count() < 1) {
            lines->ClearAllPolyLines();
            ReaderReport(*this, "No Lines defined in Line Scan mode on the controller.");
            return true;
        }
        ReaderProgress progress("Setting Stored Scan Lines", "\nPlease Wait...");
        const LmfPtr<LmfScanLines> list = profile->Lines();
        if (!list)
            return false;
        int total = 0;
        for (qint32 i = 0; i < list->Count(); ++i) {
            const LmfPtr<LmfPolylines> polylines = list->Item(i)->Polylines();
            for (qint32 j = 0; j < polylines->Count(); ++j)
                total += polylines->Item(j)->Points()->Count();
        }
        // The sum over all lines decides. A single line with 1 point gives 1 and is turned down;
        // one line with 2 points passes.
        if (total < kUsableLinePoints) {
            progress.Close();
            SetStatusText(Tr("No Line Points Defined! Clearing defined regions."));
            lines->ClearAllPolyLines();
            ReaderReport(*this, "Must have 2 or more points defined in Line Scan mode on the "
                                "controller.");
            return false;
        }
        progress.SetTotal(total);
        ScanPolyLines read;
        ShapePointReader reader(*this, measureDistances, progress);
        for (qint32 i = 0; i < list->Count(); ++i) {
            PolyLines& group = read.AddPolyLines();
            const LmfPtr<LmfScanLine> item = list->Item(i);
            group.pointSpacing = item->PointSpacing()->Value();
            group.lineToLineDistance = item->LineToLineDistance()->Value();
            group.lineWidth = item->LineWidth()->Value();
            group.groupFlag = IsVariantTrue(item->Flag());
            group.lineToLineMode = item->LineToLineMode()->Value();
            const LmfPtr<LmfPolylines> polylines = item->Polylines();
            for (qint32 j = 0; j < polylines->Count(); ++j)
                reader.Read(polylines->Item(j)->Points(), group.AddLine().points);
        }
        progress.Close();
        *lines = read;
        return true;
    });
}

// ---- The camera dialog's slots ----------------------------------------------------------------

bool LmfAtsDriverBase::SetScanRegionsWithOVC(ScanRegions& regions) {
    // The regions must be on the controller before the dialog opens to show them. The flag marks
    // them to be read back when it closes and, until then, switches the update methods to their
    // other mode. The result is that of opening the dialog.
    SetRuvavScanRegions(regions, true, false);
    m_bRegionsSentToDialog = true;
    return PopCameraView();
}

bool LmfAtsDriverBase::SetScanLinesWithOVC(ScanPolyLines& lines) {
    SetRuvavScanLines(lines, true, false);
    m_bLinesSentToDialog = true;
    return PopCameraView();
}

bool LmfAtsDriverBase::UpdateAreaScanRegionsInOVC(ScanRegions& regions) {
    // Before the regions were sent, all that have perimeters are written; afterwards only new ones
    // and those the controller lacks. The list is not cleared in either case.
    return SetRuvavScanRegions(regions, false, m_bRegionsSentToDialog);
}

bool LmfAtsDriverBase::UpdatePatchScanRegionsInOVC(ScanRegions& regions) {
    // Once the regions were sent, the list is cleared first. It then never holds an item at the
    // index being looked at, so the only-new test skips no region and the patch is written afresh.
    return SetRuvavScanRegions(regions, m_bRegionsSentToDialog, m_bRegionsSentToDialog);
}

bool LmfAtsDriverBase::UpdateLinesInOVC(ScanPolyLines& lines) {
    return SetRuvavScanLines(lines, false, m_bLinesSentToDialog);
}

void LmfAtsDriverBase::OnCameraDialogClosed() {
    SyncScanAreasFromController();
}

// Takes back what was sent to the dialog, regions before lines; lines are looked at only when no
// regions were taken. A flag is cleared even when its read failed, so a later close does not try
// again. With nothing taken the result is true.
bool LmfAtsDriverBase::SyncScanAreasFromController() {
    // LoadCurrentScanRegions and LoadCurrentScanLines choose their direction by the second of
    // these flags: from here on they write to the controller again instead of reading from it.
    cameraViewOpen = false;
    m_bCameraViewOpen = false;
    if (m_bRegionsSentToDialog) {
        ScanRegions regions;
        if (GetScanRegionsFromController(&regions, false)) {
            const bool taken = SetCurrentScanRegions(regions);
            m_bRegionsSentToDialog = false;
            return taken;
        }
    }
    m_bRegionsSentToDialog = false;
    if (m_bLinesSentToDialog) {
        ScanPolyLines lines;
        if (GetScanLinesFromController(&lines, false)) {
            const bool taken = SetCurrentScanLines(lines);
            m_bLinesSentToDialog = false;
            return taken;
        }
    }
    m_bLinesSentToDialog = false;
    return true;
}

// ---- Before and after a scan ------------------------------------------------------------------

bool LmfAtsDriverBase::IsScanKindMeasuring(bool flag) {
    // Without a tracker nothing can still be measuring.
    if (!flag || !m_pLmfTracker)
        return false;
    // The controller tells only that something is measuring, not what. The caller's flag supplies
    // the kind, so both must hold for that kind of scan to count as running.
    return AtDriverBoundary(QStringLiteral("the scan busy query"), [this] {
        return IsVariantTrue(m_pLmfTracker->Measurement()->IsMeasuring());
    });
}

// More than a query: whenever the answer is false, also when this kind was never started, the
// buffered points are delivered before it returns. Callers must expect that delivery as a side
// effect.
bool LmfAtsDriverBase::ScanKindStillRunning(bool flag) {
    if (IsScanKindMeasuring(flag))
        return true;
    // The last batch is buffered until the messenger's hand-off; a process
    // that takes the scan as ended now would leave it behind.
    DeliverLmfPointBuffer(false);
    return false;
}

bool LmfAtsDriverBase::IsFeatureScanRunning() {
    // Asks directly rather than through ScanKindStillRunning, so this query delivers no buffered
    // points.
    return IsScanKindMeasuring(m_bFeatureScanActive);
}

bool LmfAtsDriverBase::IsAreaScanRunning() {
    return ScanKindStillRunning(m_bAreaScanActive);
}

bool LmfAtsDriverBase::IsLineScanRunning() {
    return ScanKindStillRunning(m_bLineScanActive);
}

bool LmfAtsDriverBase::IsRingScanRunning() {
    return ScanKindStillRunning(m_bRingScanActive);
}

namespace {

// A load refused while the kind's scan runs.
bool LoadRefused(LmfAtsDriverBase& driver, bool scanning) {
    // True means refused, and the caller must then leave without touching the profile. The pause
    // holds up the caller for its whole length so that the message can be read.
    if (!scanning)
        return false;
    const QString text = QString::fromLatin1(kLoadRefusal);
    driver.SetPromptText(text);
    driver.UpdateVXIRCStatusErrorMsg(text, true);
    Delay(kLoadRefusalPause, 1);
    return true;
}

// An apply refused while the kind's scan runs.
bool ApplyRefused(LmfAtsDriverBase& driver, bool scanning) {
    if (!scanning)
        return false;
    const QString text = QString::fromLatin1(kApplyRefusal);
    driver.SetStatusText(text);
    driver.UpdateVXIRCStatusErrorMsg(text, true);
    Delay(kApplyRefusalPause, 1);
    return true;
}

} // namespace

bool LmfAtsDriverBase::LoadCurrentScanRegions(ScanRegions& regions) {
    // When no area scan is running, this check has also delivered any buffered points before the
    // regions are touched.
    if (LoadRefused(*this, IsAreaScanRunning()))
        return false;
    // The direction depends on the dialog. While it is open the controller's regions may hold the
    // user's edits, so they are read into `regions`; otherwise the host's are written and replace
    // the controller's list.
    if (m_bCameraViewOpen)
        return GetScanRegionsFromController(&regions, false);
    return SetRuvavScanRegions(regions, true, false);
}

bool LmfAtsDriverBase::LoadCurrentScanLines(ScanPolyLines& lines) {
    if (LoadRefused(*this, IsLineScanRunning()))
        return false;
    // The same choice as for regions: an open dialog makes the controller's lines the source, a
    // closed one the host's.
    if (m_bCameraViewOpen)
        return GetScanLinesFromController(&lines, false);
    return SetRuvavScanLines(lines, true, false);
}

bool LmfAtsDriverBase::ApplyScanRegionChanges(ScanRegions& regions, bool measureDistances) {
    if (ApplyRefused(*this, IsAreaScanRunning()))
        return false;
    return Guarded("ApplyScanRegionChanges", [&] {
        if (!m_pLmfTracker)
            return false;
        // The dialog is closed before the read so that editing is over when the regions are
        // fetched. With `measureDistances` the tracker then measures the points one after another,
        // which can take long for many points.
        m_pLmfTracker->Dialogs()->CameraViewDialog()->Close();
        return GetScanRegionsFromController(&regions, measureDistances);
    });
}

bool LmfAtsDriverBase::ApplyScanLineChanges(ScanPolyLines& lines, bool measureDistances) {
    if (ApplyRefused(*this, IsLineScanRunning()))
        return false;
    return Guarded("ApplyScanLineChanges", [&] {
        if (!m_pLmfTracker)
            return false;
        // Closing comes before reading here too, so that the lines taken back are the finished
        // ones.
        m_pLmfTracker->Dialogs()->CameraViewDialog()->Close();
        return GetScanLinesFromController(&lines, measureDistances);
    });
}
