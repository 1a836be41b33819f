#include "kestrane/process/regionscans.h"

#include "kestrane/base/devicescanparams.h"
#include "kestrane/base/perimeterscanparams.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/model/mareascan.h"
#include "kestrane/model/mlinescan.h"
#include "kestrane/model/mnovascan.h"
#include "kestrane/model/mpatchscan.h"
#include "kestrane/model/mperimeterscan.h"
#include "kestrane/model/mringscan.h"
#include "kestrane/process/makenotificationobject.h"
#include "ulvo/vectorarray.h"

namespace {

constexpr int kAreaScanMode = 14;
constexpr int kLineScanMode = 15;
constexpr int kRingScanMode = 16;
constexpr int kPatchScanMode = 17;
constexpr int kNovaScanMode = 18;
constexpr int kPerimeterScanMode = 20;
// The "SD Card" choice of "Memory Type" and the instrument's code for it.
constexpr int kSDCardItem = 1;
constexpr int kSDCardMemory = 2;

template <class Scan> NotificationObject* CopyOf(const NotificationObject& prototype) {
    NotificationObject* copy = new Scan;
    *copy = prototype;
    return copy;
}

[[maybe_unused]] const bool kRegistered =
    NotificationObjectFactory::Register(kAreaScanMode, [] { return new AreaScanNO; }) &&
    NotificationObjectFactory::Register(kLineScanMode, [] { return new LineScanNO; }) &&
    NotificationObjectFactory::Register(kRingScanMode, [] { return new RingScanNO; }) &&
    NotificationObjectFactory::Register(kPatchScanMode, [] { return new PatchScanNO; }) &&
    NotificationObjectFactory::Register(kNovaScanMode, [] { return new NovaScanNO; }) &&
    NotificationObjectFactory::Register(kPerimeterScanMode, [] { return new PerimeterScanNO; });

} // namespace

AreaScanNO::AreaScanNO() : RegionScanNO("Area Scan Measurement") {}

NotificationObject* AreaScanNO::MakeNewCopy() const {
    return CopyOf<AreaScanNO>(*this);
}

bool AreaScanNO::StartDriverScan(TrackerLowLevel& driver, bool sendCloud) {
    const auto* scan = dynamic_cast<const MAreaScan*>(m_acquisition);
    return scan && driver.MeasureAreaScan(scan->accuracy.GetValue(), scan->signalFilter.GetValue(),
                                          scan->aoiFilter.GetValue(), scan->minDistance.GetValue(),
                                          scan->maxDistance.GetValue(), sendCloud,
                                          scan->separateCloudsPerRegion.GetValue() != 0);
}

LineScanNO::LineScanNO() : RegionScanNO("Line Scan Measurement") {}

NotificationObject* LineScanNO::MakeNewCopy() const {
    return CopyOf<LineScanNO>(*this);
}

bool LineScanNO::LoadShape() {
    return m_owner && m_acquisition && m_owner->LoadCurrentScanLines(m_acquisition->scanPolyLines);
}

bool LineScanNO::StartDriverScan(TrackerLowLevel& driver, bool sendCloud) {
    const auto* scan = dynamic_cast<const MLineScan*>(m_acquisition);
    return scan && driver.MeasureLineScan(scan->accuracy.GetValue(), scan->minDistance.GetValue(),
                                          scan->maxDistance.GetValue(), sendCloud,
                                          scan->separateCloudsPerLine.GetValue() != 0);
}

bool LineScanNO::ScanRunning(TrackerLowLevel& driver) {
    return driver.IsLineScanRunning();
}

bool LineScanNO::SendStoredData(TrackerLowLevel& driver) {
    return driver.SendStoredScanDataAll();
}

RingScanNO::RingScanNO() : RegionScanNO("Ring Scan Measurement") {}

NotificationObject* RingScanNO::MakeNewCopy() const {
    return CopyOf<RingScanNO>(*this);
}

bool RingScanNO::StartDriverScan(TrackerLowLevel& driver, bool sendCloud) {
    const auto* scan = dynamic_cast<const MRingScan*>(m_acquisition);
    return scan && driver.MeasureRingScan(
                       scan->accuracy.GetValue(), scan->minDistance.GetValue(),
                       scan->maxDistance.GetValue(), sendCloud, scan->lineToLineDist.GetValue(),
                       scan->pointToPointDist.GetValue(), scan->refDistance.GetValue(),
                       scan->maxZenith.GetValue(), scan->minZenith.GetValue());
}

bool RingScanNO::ScanRunning(TrackerLowLevel& driver) {
    return driver.IsRingScanRunning();
}

PatchScanNO::PatchScanNO() : RegionScanNO("Patch Scan Measurement") {}

NotificationObject* PatchScanNO::MakeNewCopy() const {
    return CopyOf<PatchScanNO>(*this);
}

bool PatchScanNO::LoadShape() {
    auto* scan = dynamic_cast<MPatchScan*>(m_acquisition);
    TrackerLowLevel* driver = Driver();
    if (!scan || !driver)
        return false;
    scan->scanRegions.AdjustPatchRegionsFromPatchSizeAndSavedPts(
        driver->GetTkrToWorld(), scan->patchSize.GetValue(), scan->patchAngle.GetValue(),
        VectorArray());
    return RegionScanNO::LoadShape();
}

bool PatchScanNO::StartDriverScan(TrackerLowLevel& driver, bool sendCloud) {
    const auto* scan = dynamic_cast<const MPatchScan*>(m_acquisition);
    return scan && driver.MeasurePatchScan(scan->accuracy.GetValue(), scan->signalFilter.GetValue(),
                                           scan->aoiFilter.GetValue(), scan->minDistance.GetValue(),
                                           scan->maxDistance.GetValue(), sendCloud,
                                           scan->separateCloudsPerPatch.GetValue() != 0);
}

NovaScanNO::NovaScanNO() : RegionScanNO("Nova Scan Measurement") {}

NotificationObject* NovaScanNO::MakeNewCopy() const {
    return CopyOf<NovaScanNO>(*this);
}

bool NovaScanNO::StartDriverScan(TrackerLowLevel& driver, bool sendCloud) {
    const auto* scan = dynamic_cast<const MNovaScan*>(m_acquisition);
    if (!scan)
        return false;
    DeviceScanParams params;
    params.scanRate = scan->scanRate.GetValue();
    params.minDistance = scan->minDistance.GetValue();
    params.maxDistance = scan->maxDistance.GetValue();
    params.sendCloudPoints = sendCloud;
    params.separateClouds = scan->separateCloudsPerRegion.GetValue() != 0;
    params.resolution1 = scan->horizontalResolution.GetValue();
    params.resolution2 = scan->verticalResolution.GetValue();
    params.scanType = scan->scanType.GetValue();
    const int memory = scan->memoryType.GetValue();
    params.memoryType = memory == kSDCardItem ? kSDCardMemory : memory;
    params.scanMode = scan->scanMode.GetValue();
    return driver.MeasureScanArea(params);
}

PerimeterScanNO::PerimeterScanNO() : RegionScanNO("Perimeter Scan Measurement") {}

NotificationObject* PerimeterScanNO::MakeNewCopy() const {
    return CopyOf<PerimeterScanNO>(*this);
}

bool PerimeterScanNO::StartDriverScan(TrackerLowLevel& driver, bool) {
    const auto* scan = dynamic_cast<const MPerimeterScan*>(m_acquisition);
    if (!scan)
        return false;
    PerimeterScanParams params;
    params.accuracy = scan->accuracy.GetValue();
    params.lineLength = scan->lineLength.GetValue();
    params.lineSpacing = scan->lineSpacing.GetValue();
    params.pointSpacing = scan->pointSpacing.GetValue();
    params.gridRotation = scan->gridRotation.GetValue();
    params.serpentine = scan->serpentineMode.GetValue() != 0;
    params.showScanlines = scan->showScanlinesInVX.GetValue() != 0;
    params.breakGroupsByScanlines = scan->breakGroupsByScanlines.GetValue() != 0;
    return driver.MeasureScanRegions(params);
}
