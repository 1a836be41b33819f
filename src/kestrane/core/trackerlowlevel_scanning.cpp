// Driver defaults: scanning and the LMF/RDS switch.
#include "kestrane/core/trackerlowlevel.h"

bool TrackerLowLevel::IsScannerActive() {
    return false;
}

bool TrackerLowLevel::IsFeatureScanRunning() {
    return false;
}

bool TrackerLowLevel::IsAreaScanRunning() {
    return false;
}

bool TrackerLowLevel::SendStoredScanData() {
    return false;
}

bool TrackerLowLevel::IsLineScanRunning() {
    return false;
}

bool TrackerLowLevel::SendStoredScanDataAll() {
    return false;
}

bool TrackerLowLevel::IsRingScanRunning() {
    return false;
}

bool TrackerLowLevel::HasStoredScanData() {
    return false;
}

bool TrackerLowLevel::SetScanRegionsWithOVC(ScanRegions&) {
    return false;
}

bool TrackerLowLevel::SetScanLinesWithOVC(ScanPolyLines&) {
    return false;
}

bool TrackerLowLevel::ApplyScanRegionChanges(ScanRegions&, bool) {
    return false;
}

bool TrackerLowLevel::ApplyScanLineChanges(ScanPolyLines&, bool) {
    return false;
}

bool TrackerLowLevel::UpdateAreaScanRegionsInOVC(ScanRegions&) {
    return false;
}

bool TrackerLowLevel::UpdatePatchScanRegionsInOVC(ScanRegions&) {
    return false;
}

bool TrackerLowLevel::UpdateLinesInOVC(ScanPolyLines&) {
    return false;
}

bool TrackerLowLevel::LoadCurrentScanRegions(ScanRegions&) {
    return false;
}

bool TrackerLowLevel::LoadCurrentScanLines(ScanPolyLines&) {
    return false;
}

bool TrackerLowLevel::GetScanParameters(double&, double&, double&, bool&, double&) {
    return false;
}

bool TrackerLowLevel::ConnectLMFIO(const QString&) {
    return false;
}

bool TrackerLowLevel::DisconnectLMFIO() {
    return false;
}

bool TrackerLowLevel::ToggleLMFRDSAutoSwitching(bool) {
    return false;
}

bool TrackerLowLevel::IsLMFRDSAutoSwitchingOn() {
    return false;
}

bool TrackerLowLevel::SwitchToLMF() {
    return false;
}

bool TrackerLowLevel::SwitchToRDS() {
    return false;
}

bool TrackerLowLevel::MeasureSpatialScan(double, double, int, int, bool) {
    return false;
}

bool TrackerLowLevel::MeasureTemporalScan(double, int, int, bool) {
    return false;
}

bool TrackerLowLevel::MeasureScanArea(const DeviceScanParams&) {
    return false;
}

bool TrackerLowLevel::MeasureScanRegions(const PerimeterScanParams&) {
    return false;
}

bool TrackerLowLevel::MeasureAreaScan(int, int, double, double, double, bool, bool) {
    return false;
}

bool TrackerLowLevel::MeasureLineScan(int, double, double, bool, bool) {
    return false;
}

bool TrackerLowLevel::MeasureRingScan(int, double, double, bool, double, double, double, double,
                                      double) {
    return false;
}

bool TrackerLowLevel::MeasurePatchScan(int, int, double, double, double, bool, bool) {
    return false;
}

bool TrackerLowLevel::GetExtraScanData(QString, double&) {
    return false;
}

bool TrackerLowLevel::SetScannerProfile(const QString&) {
    return false;
}

bool TrackerLowLevel::StartScannerMeasurement() {
    return false;
}

bool TrackerLowLevel::StopScannerMeasurement() {
    return false;
}
