// The facade's scanning and the LMF/RDS switch.
#include "kestrane/core/tkruserbox.h"

#include "kestrane/core/trackerwrapper.h"

// Hands scan lines, scan regions, scanner control and the LMF/RDS switch to the wrapper and
// returns its results. Lines and regions travel by non-const reference, so the wrapper can write
// into the caller's objects. Nothing is stored or converted here, and only the angle filter's
// limits are checked before they are passed on.
bool TkrUserBox::ApplyScanLineChanges(ScanPolyLines& lines, bool flag) {
    return m_wrapper->ApplyScanLineChanges(lines, flag);
}

bool TkrUserBox::ApplyScanRegionChanges(ScanRegions& regions, bool flag) {
    return m_wrapper->ApplyScanRegionChanges(regions, flag);
}

// The caller supplies the object to be filled and keeps ownership of it. The same holds for the
// regions below.
bool TkrUserBox::LoadCurrentScanLines(ScanPolyLines& lines) {
    return m_wrapper->LoadCurrentScanLines(lines);
}

bool TkrUserBox::LoadCurrentScanRegions(ScanRegions& regions) {
    return m_wrapper->LoadCurrentScanRegions(regions);
}

bool TkrUserBox::SetScanLinesWithOVC(ScanPolyLines& lines) {
    return m_wrapper->SetScanLinesWithOVC(lines);
}

bool TkrUserBox::SetScanRegionsWithOVC(ScanRegions& regions) {
    return m_wrapper->SetScanRegionsWithOVC(regions);
}

bool TkrUserBox::UpdateAreaScanRegionsInOVC(ScanRegions& regions) {
    return m_wrapper->UpdateAreaScanRegionsInOVC(regions);
}

bool TkrUserBox::UpdateLinesInOVC(ScanPolyLines& lines) {
    return m_wrapper->UpdateLinesInOVC(lines);
}

bool TkrUserBox::UpdatePatchScanRegionsInOVC(ScanRegions& regions) {
    return m_wrapper->UpdatePatchScanRegionsInOVC(regions);
}

// The answer arrives in seconds, and the bool tells whether to use it. The name is taken by value,
// which is cheap because QString shares its data until one copy is changed.
bool TkrUserBox::GetEstimatedScanTime(QString scanProfileName, double& seconds) {
    return m_wrapper->GetEstimatedScanTime(scanProfileName, seconds);
}

bool TkrUserBox::SetLineScanThinningFactor(int factor) {
    return m_wrapper->SetLineScanThinningFactor(factor);
}

// Switches the filter only. Its limits are set separately through SetMinAngFilterParameters, and
// neither method calls the other.
bool TkrUserBox::ToggleLineScanMinAngleFilter(bool on) {
    return m_wrapper->ToggleLineScanMinAngleFilter(on);
}

bool TkrUserBox::SetMinAngFilterParameters(const double& minAngle, const double& maxDistance) {
    // Zero is accepted for either limit; a negative one refuses the pair. For example, (0.0, 0.0)
    // is passed on, while (5.0, -0.1) returns false before the wrapper sees either value, so one
    // limit cannot change without the other.
    if (minAngle < 0.0 || maxDistance < 0.0)
        return false;
    return m_wrapper->SetMinAngFilterParameters(minAngle, maxDistance);
}

bool TkrUserBox::IsScannerActive() {
    return m_wrapper->IsScannerActive();
}

void TkrUserBox::BlockScannerData(bool on) {
    m_wrapper->BlockScannerData(on);
}

bool TkrUserBox::SetScannerProfile(const QString& profile) {
    return m_wrapper->SetScannerProfile(profile);
}

bool TkrUserBox::StartScannerMeasurement() {
    return m_wrapper->StartScannerMeasurement();
}

bool TkrUserBox::StopScannerMeasurement() {
    return m_wrapper->StopScannerMeasurement();
}

bool TkrUserBox::ConnectLMFIO(const QString& address) {
    return m_wrapper->ConnectLMFIO(address);
}

bool TkrUserBox::DisconnectLMFIO() {
    return m_wrapper->DisconnectLMFIO();
}

// Asks for the switch directly. Whether automatic switching is on is not looked at here, nor in
// SwitchToRDS, so a caller that cares must ask IsLMFRDSAutoSwitchingOn first.
bool TkrUserBox::SwitchToLMF() {
    return m_wrapper->SwitchToLMF();
}

bool TkrUserBox::SwitchToRDS() {
    return m_wrapper->SwitchToRDS();
}

bool TkrUserBox::IsLMFRDSAutoSwitchingOn() {
    return m_wrapper->IsLMFRDSAutoSwitchingOn();
}

// Passes on the state the caller wants. The facade keeps no copy, so the query above goes to the
// wrapper each time.
bool TkrUserBox::ToggleLMFRDSAutoSwitching(bool on) {
    return m_wrapper->ToggleLMFRDSAutoSwitching(on);
}
