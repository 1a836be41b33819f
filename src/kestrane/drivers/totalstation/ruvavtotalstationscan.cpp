/*
 * Turns one perimeter into scan lines and steers the station along them point by point. Perform is
 * the entry: it prepares the lines, then walks each, aiming and measuring through the driver. A
 * corridor gets lines across its path, and an area gets lines where a sweep of parallel planes
 * cuts its outline. The caller sets isArea and perimeter beforehand, with the points in the
 * station's frame, since angles are taken from the origin. The driver's stopFlag is shared by all
 * steps and ends the loops, whoever raises it.
 */
#include "kestrane/drivers/totalstation/ruvavtotalstationscan.h"

#include "framework/waits.h"
#include "kestrane/base/perimeterscanparams.h"
#include "kestrane/base/units.h"
#include "kestrane/drivers/totalstation/fitplane.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kDefaultCorridorSpacing = 0.00254;
constexpr double kDefaultPointStep = 0.001;
// Within this angle (degrees) of the vertical, the plane's lines are laid
// against the x axis instead.
constexpr double kVerticalNormalAngle = 1.0;

// Accuracy 0 gives 1 and accuracy 1 gives 3, while all other values give 6. Perform passes the
// factor to the driver to choose the measuring program.
double AccuracyFactor(int accuracy) {
    if (accuracy == 0)
        return 1.0;
    return accuracy == 1 ? 3.0 : 6.0;
}

// For 1.23456 and two decimals the scale is 100, so 123.456 is rounded to 123 and 1.23 comes back.
double RoundTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace

// Spacings and line length arrive in metres and are kept in inches, the unit of the perimeter
// points: 0.0254 becomes 1.
RuvavTotalStationScan::RuvavTotalStationScan(RuvavTotalStationLowLevel* owner,
                                             const PerimeterScanParams& params)
    : serpentine(params.serpentine ? 1 : 0),
      breakGroupsByScanlines(params.breakGroupsByScanlines ? 1 : 0),
      showScanlines(params.showScanlines),
      pointSpacing(ConvertLengthFromMeters(params.pointSpacing, kLengthUnitInches)),
      lineSpacing(ConvertLengthFromMeters(params.lineSpacing, kLengthUnitInches)),
      lineLength(ConvertLengthFromMeters(params.lineLength, kLengthUnitInches)),
      gridRotation(params.gridRotation / Units::UnitToMeters[Units::distunit]),
      accuracyFactor(AccuracyFactor(params.accuracy)), driver(owner) {}

RuvavTotalStationScan::~RuvavTotalStationScan() = default;

void RuvavTotalStationScan::ClearScanLines() {
    lines.clear();
}

void RuvavTotalStationScan::Show(ScanLine& line) {
    if (showScanlines)
        driver->OnMeasurementLineForVX(line.start, line.end);
}

// Makes a back-and-forth path by turning the lines at index 1, 3, 5 and so on. It needs lines that
// all run the same way, otherwise the turning would lengthen the moves between them.
void RuvavTotalStationScan::ReverseEverySecondLine() {
    if (!serpentine)
        return;
    for (std::size_t i = 1; i < lines.size(); i += 2) {
        std::swap(lines[i]->start, lines[i]->end);
        lines[i]->reversed = 1;
    }
}

bool RuvavTotalStationScan::Perform() {
    // Waiting messages are processed during the scan, so a second call can arrive while the first
    // still runs. It is turned away here, and each later return must reset the flag.
    if (running)
        return false;
    running = true;
    driver->stopFlag = false;
    if (!PrepareScanLines()) {
        driver->ReportError(Tr("Perimeter Scan"), Tr("Problem generating scan lines."));
        running = false;
        return false;
    }
    driver->ClearDistance();
    driver->PollActiveReflector();
    driver->SetProgramForRate(accuracyFactor);
    // The container is locked either once for the whole scan or once for each line. Each lock has
    // its unlock under the same condition, also when the scan is stopped.
    if (!breakGroupsByScanlines)
        driver->LockContainer(false);
    for (std::size_t i = 0; i < lines.size() && !driver->stopFlag; ++i) {
        if (breakGroupsByScanlines)
            driver->LockContainer(true);
        // The return value is not needed, because a failure also raises stopFlag, which the loop
        // tests.
        ScanAlongLine(lines[i]->start, lines[i]->end);
        if (breakGroupsByScanlines)
            driver->UnLockContainer();
    }
    if (!breakGroupsByScanlines)
        driver->UnLockContainer();
    running = false;
    if (driver->stopFlag) {
        driver->ReportError(Tr("Perimeter Scan"), Tr("Scan Cancelled by User"));
        return false;
    }
    return true;
}

bool RuvavTotalStationScan::PrepareScanLines() {
    ClearScanLines();
    if (!isArea) {
        GenerateCorridorLines();
    } else if (perimeter.GetCount() == 2) {
        // Two points span no plane, so they become the ends of a single line.
        auto line = std::make_unique<ScanLine>();
        line->start = perimeter.GetAt(0);
        line->end = perimeter.GetAt(1);
        lines.push_back(std::move(line));
    } else {
        FitPlane plane;
        if (!plane.Fit(&perimeter, planeFrame, planeRms)) {
            driver->ReportError(Tr("Perimeter Scan"),
                                Tr("Problem fitting an approximate plane to the perimeter."));
            return false;
        }
        const Vector n = planeFrame.GetZAxis();
        const Vector up(0.0, 0.0, 1.0);
        // A normal nearly parallel to the vertical would give a cross product close to zero and no
        // usable direction, so the x axis takes over.
        const Vector reference =
            n.AngleBetweenIgnoreSign(up) <= kVerticalNormalAngle ? Vector(1.0, 0.0, 0.0) : up;
        const Vector u = n.Cross(reference);
        // The lines run along u and the sweep moves along w, both within the plane. For a wall
        // with normal (0,1,0), u is (1,0,0) and w is (0,0,-1): level lines, stepped downwards.
        const Vector w = n.Cross(u);
        Transform sweep;
        sweep.Set(planeFrame.GetTranslation(), w);
        if (gridRotation != 0.0) {
            Transform rotation;
            // The axis runs from the station through the plane's origin, so that point stays in
            // place and only the sweep direction turns.
            rotation.SetRotation(planeFrame.GetTranslation().Normalized(), gridRotation);
            Transform rotated;
            rotated.Multiply(rotation, sweep);
            sweep = rotated;
        }
        if (!GeneratePlaneSweepLines(sweep))
            return false;
    }
    if (lines.empty()) {
        driver->ReportError(Tr("Perimeter Scan"),
                            Tr("Scan preparation resulted in NO scan lines."));
        return false;
    }
    return true;
}

// Cuts the perimeter with parallel planes one spacing apart. It starts at the frame's origin, goes
// forward until a plane misses, then backward from the origin until the next miss. The limit on
// the line count ends the sweep in any case.
bool RuvavTotalStationScan::GeneratePlaneSweepLines(const Transform& sweepFrame) {
    // The sweep moves by the spacing; without a step it would never leave
    // the perimeter.
    if (lineSpacing <= 0.0)
        return false;
    const Vector origin = sweepFrame.GetTranslation();
    const Vector w = sweepFrame.GetZAxis();
    Transform frame = sweepFrame;
    double direction = 1.0;
    bool haveReference = false;
    Vector reference;
    std::vector<std::unique_ptr<ScanLine>> before;
    std::vector<std::unique_ptr<ScanLine>> after;
    while (int(before.size() + after.size()) < kMaximumLines) {
        Vector first;
        Vector second;
        if (IntersectPerimeterWithPlane(frame.Inverse(), first, second)) {
            auto line = std::make_unique<ScanLine>();
            line->start = first;
            line->end = second;
            line->sweepOrigin = frame.GetTranslation();
            line->sweepNormal = w;
            const Vector along = (second - first).Normalized();
            // The first line sets the direction and later ones are swapped to agree with it, as
            // the order of the two crossings is arbitrary. ReverseEverySecondLine depends on this.
            if (!haveReference) {
                reference = along;
                haveReference = true;
            } else if (reference.Dot(along) < 0.0) {
                std::swap(line->start, line->end);
            }
            Show(*line);
            (direction > 0.0 ? after : before).push_back(std::move(line));
        } else if (direction > 0.0) {
            // The step at the loop's end still follows, so the backward run begins one spacing
            // behind the origin and the first line is not repeated. With spacing 2 the cuts may
            // fall at 0, 2, 4, a miss at 6, then -2 and -4.
            frame.SetTranslation(origin);
            direction = -1.0;
        } else {
            break;
        }
        frame.SetTranslation(frame.GetTranslation() + w * (direction * lineSpacing));
    }
    // The backward lines were collected outwards from the origin, so they are added in reverse.
    // This gives one ordered run, such as -4, -2, 0, 2, 4.
    for (auto it = before.rbegin(); it != before.rend(); ++it)
        lines.push_back(std::move(*it));
    for (auto& line : after)
        lines.push_back(std::move(line));
    ReverseEverySecondLine();
    return true;
}

bool RuvavTotalStationScan::IntersectPerimeterWithPlane(const Transform& inverseFrame,
                                                        Vector& first, Vector& second) {
    const int count = perimeter.GetCount();
    if (count < 3)
        return false;
    std::vector<Vector> crossings;
    for (int i = 0; i < count; ++i) {
        // The first pass joins the last point to point 0, which closes the outline.
        const Vector& a = perimeter.GetAt(i == 0 ? count - 1 : i - 1);
        const Vector& b = perimeter.GetAt(i);
        // In the sweep frame, z is the signed distance from the cutting plane, so an edge crosses
        // it where the signs of its two ends differ.
        const double za = inverseFrame.Multiply(a).z;
        const double zb = inverseFrame.Multiply(b).z;
        if (!((za < 0.0 && zb > 0.0) || (za > 0.0 && zb < 0.0)))
            continue;
        const double rise = zb - za;
        // A rise that is zero at eight decimals would make the division below unstable, so the
        // edge's start stands for the crossing.
        if (RoundTo(rise, 8) == 0.0) {
            crossings.push_back(a);
            continue;
        }
        const Vector edge = b - a;
        // With za = -1, zb = 3 and an edge 8 long, the rise is 4 and the crossing lies 1 * 8 / 4 =
        // 2 along the edge.
        crossings.push_back(a + edge.Normalized() * (-za * edge.Length() / rise));
    }
    if (crossings.size() < 2)
        return false;
    // An outline with notches can give more than two crossings. The pair farthest apart is taken,
    // so one line spans them all. Starting below zero lets even coinciding crossings set both
    // results.
    double farthest = -1.0;
    for (std::size_t i = 0; i < crossings.size(); ++i) {
        for (std::size_t j = i + 1; j < crossings.size(); ++j) {
            const double distance = crossings[i].Distance(crossings[j]);
            if (distance > farthest) {
                farthest = distance;
                first = crossings[i];
                second = crossings[j];
            }
        }
    }
    return true;
}

// Lays lines of lineLength across the path from point to point, one for each spacing step. At each
// bend after the first segment, extra lines fan out to fill the wedge between the two directions.
void RuvavTotalStationScan::GenerateCorridorLines() {
    if (lineSpacing <= 0.0)
        lineSpacing = kDefaultCorridorSpacing;
    const double half = lineLength * 0.5;
    for (int i = 0; i + 1 < perimeter.GetCount(); ++i) {
        const Vector p = perimeter.GetAt(i);
        const Vector s = perimeter.GetAt(i + 1) - p;
        // A segment 10 long with spacing 3 gives int(3.33) + 1 = 4 lines, centred at 0, 3, 6 and
        // 9.
        const int count = int(s.Length() / lineSpacing) + 1;
        const Vector e = s.Normalized();
        for (int k = 0; k < count; ++k) {
            const Vector centre = p + e * (k * lineSpacing);
            const Vector u = centre.Normalized();
            // The line stands square to both the line of sight and the path, so the station sees
            // it running across the corridor.
            const Vector h = u.Cross(e) * half;
            auto line = std::make_unique<ScanLine>();
            line->start = centre + h;
            line->end = centre - h;
            if (k == 0 && i > 0 && !lines.empty()) {
                const Vector previous = perimeter.GetAt(i) - perimeter.GetAt(i - 1);
                // The sign tells which way the path bends as seen from the station.
                const double side = previous.Cross(s).Dot(u);
                const ScanLine& last = *lines.back();
                const Vector middle = (last.start + last.end) * 0.5;
                const double fanAngle = h.AngleBetween(last.start - middle);
                Transform fan;
                // The frame has its origin at the bend and its x axis towards the previous line's
                // start, so a growing angle turns from the old line towards the new one.
                const bool framed = fan.SetOrigPtXAxisPtXYPlanePt(centre, last.start, line->start);
                // This is the angle in degrees whose arc at the line's tip equals the spacing. For
                // length 10 and spacing 1 it is 360 / 31.4, about 11.5 degrees.
                const double step = lineSpacing * 360.0 / (M_PI * lineLength);
                if (framed && step > 0.0 && fanAngle > step) {
                    for (double a = step; a < fanAngle && int(lines.size()) < kMaximumLines;
                         a += step) {
                        Vector tip(std::cos(a * DTR), std::sin(a * DTR), 0.0);
                        // The sign puts the spokes on the outer side of the bend, where the two
                        // lines spread apart. On the inner side they overlap.
                        tip = tip * (side > 0.0 ? -half : half);
                        auto spoke = std::make_unique<ScanLine>();
                        spoke->start = centre;
                        spoke->end = fan.Multiply(tip);
                        Show(*spoke);
                        lines.push_back(std::move(spoke));
                    }
                }
            }
            Show(*line);
            lines.push_back(std::move(line));
        }
    }
    ReverseEverySecondLine();
}

// Measures from start to end at equal steps and always finishes on the end point itself, even if
// the last step is shorter. A line without length gives one point.
bool RuvavTotalStationScan::ScanAlongLine(const Vector& start, const Vector& end) {
    // A spacing that is zero at six decimals would keep the aim at the start for ever, so the
    // default step is used.
    const double step = RoundTo(pointSpacing, 6) == 0.0 ? kDefaultPointStep : pointSpacing;
    const Vector e = (end - start).Normalized();
    const double length = start.Distance(end);
    double t = 0.0;
    while (!driver->stopFlag) {
        Vector p = start + e * t;
        // With length 2.5 and step 1 the points lie at 0, 1 and 2. The next would be at 3, beyond
        // the end, so it is moved back to 2.5 and the loop finishes.
        const bool last = p.Distance(start) >= length;
        if (last)
            p = end;
        const Vector rtp = p.XYZtoRTP();
        driver->PositionToAngles(UnwrapAngle360(360.0 - rtp.y), UnwrapAngle360(rtp.z));
        // The flag is tested again because a stop may come while the station is turning. A failed
        // point raises it too, which ends this line and the whole scan.
        if (!driver->stopFlag && !driver->MeasureScanPoint())
            driver->stopFlag = true;
        // Handling messages between points gives a stop request the chance to take effect.
        ProcessWaitingMessages();
        t += step;
        if (last)
            break;
    }
    return !driver->stopFlag;
}
