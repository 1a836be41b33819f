// The total-station driver's scans: device scans, in which the station scans
// an area by itself per perimeter of the scan regions and its scan file is
// fetched and handed to the host, and perimeter scans, which the driver steers
// point by point along lines it computes.
#include "framework/waits.h"
#include "kestrane/base/devicescanparams.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/drivers/totalstation/geocomcodec.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationscan.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationwindowsmessenger.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"
#include "ulvo/ulvoprogress.h"

#include <cmath>

namespace {

constexpr int kMaximumScanRateFeature = 43;
// Scan-rate codes from "2kHz" on, with the station rate each needs (kHz).
constexpr int kFirstFixedRate = 4;
// A rate code that is not in this table, such as 4, passes whenever the station reports a maximum
// above zero. The table gives the least maximum that codes 5 to 8 need.
constexpr struct {
    int code;
    int kHz;
} kRatesNeeded[] = {{5, 4}, {6, 8}, {7, 16}, {8, 30}};
// This counts failed polls in a row, because a good poll sets the counter back to zero.
constexpr int kProgressPollLimit = 3;
constexpr int kScanAborted = 9;
constexpr int kPointsInWrongOrder = 2;
constexpr int kFinishScanValue = 4000;
// The factor is 0.0254, so a distance of 100 inches goes to the station as 2.54 metres.
constexpr double kInchesToMetres = 2.54 / 100.0;
constexpr double kPointHandOverPause = 0.05;
constexpr int kReflectorTarget = 0;
constexpr int kReflectorlessTarget = 1;

} // namespace

// Opens the bracket that EndDeviceOperation closes. The messenger's timers stay stopped in
// between, so a path that leaves without the closing call would leave them stopped.
void RuvavTotalStationLowLevel::BeginDeviceOperation() {
    ClearDistance();
    if (messenger)
        messenger->StopTimers();
}

void RuvavTotalStationLowLevel::EndDeviceOperation() {
    if (messenger)
        messenger->StartTimers();
    // The lock is started whether or not there is a messenger.
    StartLock();
}

// Checks the scan rate against what the station reports before anything is set up. A refused rate
// returns before BeginDeviceOperation, so that path has nothing to close.
bool RuvavTotalStationLowLevel::MeasureScanArea(const DeviceScanParams& params) {
    const Reply capability = Request(GeoCom::Feature(kMaximumScanRateFeature));
    int maximum = 0;
    // A failed or unreadable answer counts as a maximum of zero, which leaves only the codes below
    // kFirstFixedRate open.
    if (!capability.Ok() || !GeoCom::FieldReader(capability.fields).NextInt(maximum))
        maximum = 0;
    QString refusal;
    if (maximum == 0) {
        if (params.scanRate >= kFirstFixedRate)
            refusal = Tr("Please select Full, Middle, Low or Adaptive for the scan rate.");
    } else {
        // With a reported maximum of 8, codes 5 and 6 pass, while 7 (needs 16) and 8 (needs 30)
        // are refused.
        for (const auto& rate : kRatesNeeded)
            if (params.scanRate == rate.code && maximum < rate.kHz)
                refusal = QString::asprintf(
                    Tr("The maximum supported scan rate is %d kHz.").toLatin1().constData(),
                    maximum);
    }
    if (!refusal.isEmpty()) {
        SetPromptText(refusal);
        ReportError(Tr("Unsupported Scan Rate"), refusal);
        return false;
    }

    BeginDeviceOperation();
    const bool result = RunDeviceScans(params);
    EndDeviceOperation();
    return result;
}

// Runs one scan without a perimeter if no regions are defined, otherwise one scan for each
// perimeter. Regions without perimeters are skipped, and a perimeter that fails does not keep the
// next one from being tried.
bool RuvavTotalStationLowLevel::RunDeviceScans(const DeviceScanParams& params) {
    const HookSuspension suspension(link);
    bool result = false;
    QString path;
    if (!scanRegions.HasRegionsDefined()) {
        if (SetScanTypeAndMemory(params.scanType, params.memoryType) &&
            SetDeviceScanParameters(params) && PerformDeviceScan(path))
            result = DownloadScanToHost(params.memoryType, path);
        return result;
    }
    for (int r = 0; r < scanRegions.GetRegionCount(); ++r) {
        const ScanRegion& region = scanRegions.GetRegion(r);
        if (!region.HasPerimetersDefined())
            continue;
        for (int p = 0; p < region.GetPerimeterCount(); ++p) {
            // The chain stops at the first step that fails, so a scan is never started with a
            // partly sent perimeter or refused parameters, and nothing is downloaded unless the
            // scan gave a file path.
            if (SetScanTypeAndMemory(params.scanType, params.memoryType) &&
                SendScanPerimeter(r, p) && SetDeviceScanParameters(params) &&
                PerformDeviceScan(path))
                result = DownloadScanToHost(params.memoryType, path);
        }
    }
    return result;
}

bool RuvavTotalStationLowLevel::SetScanTypeAndMemory(int scanType, int memoryType) {
    return Request(GeoCom::ScanTypeAndMemory(scanType, memoryType)).Ok();
}

bool RuvavTotalStationLowLevel::SendScanPerimeter(int region, int perimeter) {
    const VectorArray& points = scanRegions.GetRegion(region).GetPerimeter(perimeter).points;
    // The perimeter points are kept in world coordinates, and the inverse brings them into the
    // station's own frame, where angles and distance can be taken from the origin.
    const Transform toStation = GetTkrToWorld().Inverse();
    for (int i = 0; i < points.GetCount(); ++i) {
        const Vector rtp = toStation.Multiply(points.GetAt(i)).XYZtoRTP();
        // The horizontal angle is counted the other way round on the station: 30 degrees here
        // becomes 330. ScanAlongLine applies the same turn when it aims.
        const double horizontal = UnwrapAngle360(360.0 - rtp.y);
        const double vertical = UnwrapAngle360(rtp.z);
        // The wire carries metres; no further unit step follows.
        const double distance = rtp.x * kInchesToMetres;
        // Angles are held in degrees up to this point and sent in radians. The first refused point
        // ends the sending.
        if (!Request(GeoCom::ScanPerimeterPoint(horizontal * DTR, vertical * DTR, distance)).Ok())
            return false;
    }
    return true;
}

bool RuvavTotalStationLowLevel::SetDeviceScanParameters(const DeviceScanParams& params) {
    const HookSuspension suspension(link);
    QString failure;
    Reply reply = Request(GeoCom::ScanResolution(params.resolution1, params.resolution2));
    if (!reply.Ok()) {
        failure = QString::asprintf("Invalid angle resolution: %d", reply.returnCode);
    } else {
        // The range is sent only if the maximum is positive and not below the minimum. A maximum
        // of 0 therefore sends no range at all, and a refused range does not fail the set-up.
        if (params.maxDistance > 0.0 && params.minDistance <= params.maxDistance)
            Request(GeoCom::ScanDistanceRange(params.minDistance, params.maxDistance));
        reply = Request(GeoCom::ScanRate(params.scanRate));
        if (!reply.Ok()) {
            failure = QString::asprintf("Invalid scan rate: %d", reply.returnCode);
        } else {
            reply = Request(GeoCom::ScanMode(params.scanMode));
            if (!reply.Ok())
                failure = QString::asprintf("Invalid scan mode: %d", reply.returnCode);
        }
    }
    if (!failure.isEmpty()) {
        SetPromptText(failure);
        UpdateVXIRCStatusErrorMsg(failure, true);
        return false;
    }
    // The reply is not checked, so the filter request cannot make the set-up fail.
    Request(GeoCom::ScanFilter(0));
    return true;
}

// Starts the scan and loops in two phases: it polls the progress until 100 percent, then a further
// pass asks for the result and the file path. A stop in either phase leaves the loop and sends
// StopScan.
bool RuvavTotalStationLowLevel::PerformDeviceScan(QString& scanFilePath) {
    const HookSuspension suspension(link);
    // Cleared first, since a flag left over from an earlier operation would end the loop before
    // its first poll.
    stopFlag = false;
    UlvoProgress progress(Tr("Performing Scan..."), 0, 0);
    progress.Start(Tr("Performing Scan..."));
    ProcessWaitingMessages();

    const Reply start = Request(GeoCom::StartScan());
    if (!start.Ok()) {
        // The wrong-order text is used only if the reply could be parsed, as the return code means
        // nothing otherwise.
        ReportError(Tr("StartScan"), start.parsed && start.returnCode == kPointsInWrongOrder
                                         ? Tr("Doesn't start. Points in wrong order.")
                                         : Tr("Unknown error"));
        progress.Kill();
        return false;
    }
    bool finished = false;
    int failures = 0;
    while (!stopFlag) {
        if (!finished) {
            const Reply poll = Request(GeoCom::ScanProgress());
            if (!poll.Ok()) {
                // An aborted scan ends the wait at once, other failures only after three in a row.
                // Two failures, a good poll and another failure leave the count at 1.
                if (poll.returnCode == kScanAborted || ++failures >= kProgressPollLimit) {
                    stopFlag = true;
                    finished = true;
                }
                if (!Units::toolBarModeOn)
                    ProcessWaitingMessages();
                continue;
            }
            double percent = 0.0;
            GeoCom::FieldReader(poll.fields).NextReal(percent);
            failures = 0;
            if (percent >= 100.0) {
                Request(GeoCom::FinishScan(kFinishScanValue));
                // On a network link, lines still waiting after the finish request are read away
                // until none or an empty one comes, so that the next request does not meet them.
                if (IsNetworkLink() && !link.noHardware) {
                    QString line;
                    while (link.ReadLine(line, 0.25f) > 0 && !line.isEmpty())
                        line.clear();
                }
                finished = true;
            }
            // Adding 0.5 rounds to the nearest whole percent: 49.6 shows as 50.
            progress.Update(int(percent + 0.5), 100);
            continue;
        }
        const Reply result = Request(GeoCom::ScanResult());
        if (!result.Ok()) {
            ReportReturnCode(result.returnCode, QStringLiteral("Scan Result"));
            progress.Kill();
            return false;
        }
        const Reply file = Request(GeoCom::ScanFilePath());
        progress.Kill();
        if (!file.Ok())
            return false;
        // The quoted path, followed by the CR that ended the line.
        const QString field = file.fields.section(QLatin1Char(','), 0, 0);
        // Three characters go: the opening quote, the closing quote and the CR. For "AB.sdb" with
        // its CR the size is 9, and 6 characters are taken from position 1. An empty pair of
        // quotes gives an empty path and so false.
        scanFilePath = field.mid(1, field.size() - 3);
        return !scanFilePath.isEmpty();
    }
    Request(GeoCom::StopScan());
    progress.Kill();
    return false;
}

// Steers the driver through every perimeter with one RuvavTotalStationScan, stopping at the first
// that fails. The target type is switched to reflectorless for the duration and put back
// afterwards, also after a failure.
bool RuvavTotalStationLowLevel::MeasureScanRegions(const PerimeterScanParams& params) {
    const bool switched = !Reflectorless();
    if (switched)
        SetTargetType(kReflectorlessTarget);
    RuvavTotalStationScan scan(this, params);
    BeginDeviceOperation();
    bool result = true;
    const Transform toStation = GetTkrToWorld().Inverse();
    for (int r = 0; r < scanRegions.GetRegionCount() && result; ++r) {
        const ScanRegion& region = scanRegions.GetRegion(r);
        if (!region.HasPerimetersDefined())
            continue;
        for (int p = 0; p < region.GetPerimeterCount() && result; ++p) {
            const ScanPerimeter& perimeter = region.GetPerimeter(p);
            // The flag picks the kind of scan: an area filled with lines, or a corridor along the
            // points.
            scan.isArea = perimeter.perimeterFlag ? 1 : 0;
            scan.perimeter.RemoveAll();
            // The points must be in the station's frame, because the scan computes its aiming
            // angles from the origin.
            for (int i = 0; i < perimeter.points.GetCount(); ++i)
                scan.perimeter.Add(toStation.Multiply(perimeter.points.GetAt(i)));
            result = scan.Perform();
        }
    }
    if (switched)
        SetTargetType(kReflectorTarget);
    EndDeviceOperation();
    return result;
}

// Measures one point at the present aim and flushes it as a data set of its own.
// RuvavTotalStationScan calls this after each positioning and takes false as the reason to stop.
bool RuvavTotalStationLowLevel::MeasureScanPoint() {
    streamPointLimit = 1;
    streamPointCount = 0;
    dataReady.Clear();
    Vector observation;
    const bool measured = GetSimpleMea(observation, true, anglesOnly != 0);
    if (measured) {
        dataReady.AddPt(observation, 0.0);
        FlushDataSet(true);
    }
    // The pause is taken after a failed measurement as well.
    Delay(kPointHandOverPause, 0);
    return measured;
}
