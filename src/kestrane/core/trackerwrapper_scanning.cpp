// The wrapper's scanning and the LMF/RDS switch, passed to its driver if any.
#include "kestrane/core/trackerwrapper.h"

#include "kestrane/core/trackerlowlevel.h"

// Without a driver the && stops before the call and gives false, so a caller cannot tell a missing
// driver from one that refused. The same holds for the other one-line calls here.
bool TrackerWrapper::ApplyScanLineChanges(ScanPolyLines& lines, bool flag) {
    return m_driver && m_driver->ApplyScanLineChanges(lines, flag);
}

bool TrackerWrapper::ApplyScanRegionChanges(ScanRegions& regions, bool flag) {
    return m_driver && m_driver->ApplyScanRegionChanges(regions, flag);
}

bool TrackerWrapper::ConnectLMFIO(const QString& address) {
    return m_driver && m_driver->ConnectLMFIO(address);
}

bool TrackerWrapper::DisconnectLMFIO() {
    return m_driver && m_driver->DisconnectLMFIO();
}

// False covers both switching being off and there being no driver to ask.
bool TrackerWrapper::IsLMFRDSAutoSwitchingOn() {
    return m_driver && m_driver->IsLMFRDSAutoSwitchingOn();
}

bool TrackerWrapper::IsScannerActive() {
    return m_driver && m_driver->IsScannerActive();
}

// With no driver the result is false and the caller's lines stay as they were, so check the result
// before using them.
bool TrackerWrapper::LoadCurrentScanLines(ScanPolyLines& lines) {
    return m_driver && m_driver->LoadCurrentScanLines(lines);
}

bool TrackerWrapper::LoadCurrentScanRegions(ScanRegions& regions) {
    return m_driver && m_driver->LoadCurrentScanRegions(regions);
}

bool TrackerWrapper::SetScanLinesWithOVC(ScanPolyLines& lines) {
    return m_driver && m_driver->SetScanLinesWithOVC(lines);
}

bool TrackerWrapper::SetScannerProfile(const QString& profile) {
    return m_driver && m_driver->SetScannerProfile(profile);
}

// The regions come in by non-const reference and the wrapper makes no copy of its own before
// handing them on.
bool TrackerWrapper::SetScanRegionsWithOVC(ScanRegions& regions) {
    return m_driver && m_driver->SetScanRegionsWithOVC(regions);
}

bool TrackerWrapper::StartScannerMeasurement() {
    return m_driver && m_driver->StartScannerMeasurement();
}

bool TrackerWrapper::StopScannerMeasurement() {
    return m_driver && m_driver->StopScannerMeasurement();
}

bool TrackerWrapper::SwitchToLMF() {
    return m_driver && m_driver->SwitchToLMF();
}

bool TrackerWrapper::SwitchToRDS() {
    return m_driver && m_driver->SwitchToRDS();
}

// The result is the driver's answer to the call, not the new on or off state;
// IsLMFRDSAutoSwitchingOn asks for that.
bool TrackerWrapper::ToggleLMFRDSAutoSwitching(bool on) {
    return m_driver && m_driver->ToggleLMFRDSAutoSwitching(on);
}

bool TrackerWrapper::UpdateAreaScanRegionsInOVC(ScanRegions& regions) {
    return m_driver && m_driver->UpdateAreaScanRegionsInOVC(regions);
}

bool TrackerWrapper::UpdateLinesInOVC(ScanPolyLines& lines) {
    return m_driver && m_driver->UpdateLinesInOVC(lines);
}

bool TrackerWrapper::UpdatePatchScanRegionsInOVC(ScanRegions& regions) {
    return m_driver && m_driver->UpdatePatchScanRegionsInOVC(regions);
}

// Goes to the driver under another name, GetExtraScanData. Without a driver seconds is not
// written, so it keeps whatever the caller put there.
bool TrackerWrapper::GetEstimatedScanTime(const QString& scanProfileName, double& seconds) {
    return m_driver && m_driver->GetExtraScanData(scanProfileName, seconds);
}

// Writes a driver field directly and returns nothing; without a driver the request is dropped and
// is not remembered for a later one.
void TrackerWrapper::BlockScannerData(bool on) {
    if (m_driver)
        m_driver->BlockScannerData = on;
}

// Unlike the relayed calls above, this returns true with or without a driver. The factor is stored
// as given, with no range check here.
bool TrackerWrapper::SetLineScanThinningFactor(int factor) {
    if (m_driver)
        m_driver->LineScanThinningFactor = factor;
    return true;
}

// Switches the filter only; its angle and distance are set apart from it by
// SetMinAngFilterParameters.
bool TrackerWrapper::ToggleLineScanMinAngleFilter(bool on) {
    if (m_driver)
        m_driver->LineScanMinAngleFilter = on;
    return true;
}

// Stores both values together but does not turn the filter on, which ToggleLineScanMinAngleFilter
// does.
bool TrackerWrapper::SetMinAngFilterParameters(const double& minAngle, const double& maxDistance) {
    if (m_driver) {
        m_driver->lineScanMinAngle = minAngle;
        m_driver->lineScanMaxDistance = maxDistance;
    }
    return true;
}
