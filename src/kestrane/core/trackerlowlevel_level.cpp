// Driver defaults: level compensation and level measurement.
#include "kestrane/core/trackerlowlevel.h"

#include "framework/ui/messagebox.h"
#include "ulvo/ulvolang.h"

// Gives the fallback behaviour for levelling. Measurement and compensation requests report false,
// while the monitor settings report true although nothing changes. The two requests to watch the
// level directly can put up a message box instead.
bool TrackerLowLevel::ShowOptionToUseSavedVLFrame(bool) {
    return false;
}

void TrackerLowLevel::LevelSetUp() {}

void TrackerLowLevel::MonitorLevel(bool) {
    AfxMessageBox(UlvoLang.Translate(
                      QStringLiteral("Cannot directly monitor level values with this tracker.")),
                  MB_OK | MB_ICONINFORMATION);
}

// The box waits for the operator, so it is skipped in interaction mode 2. Without a callback
// GetUserInteractionMode gives 0, and the box appears.
bool TrackerLowLevel::BubbleLevel() {
    if (GetUserInteractionMode() != 2)
        AfxMessageBox(UlvoLang.Translate(QStringLiteral(
                          "Cannot directly monitor the bubble level with this tracker.")),
                      MB_OK | MB_ICONINFORMATION);
    return false;
}

void TrackerLowLevel::StopLevelMonitor() {}

// Success is reported but the bool reference is not written, so the caller must initialise it.
bool TrackerLowLevel::ToggleLevelMonitor(bool, bool&) {
    return true;
}

bool TrackerLowLevel::SetLevelMonitorThreshold(double, double) {
    return true;
}

bool TrackerLowLevel::ResetLevelMonitor() {
    return true;
}

bool TrackerLowLevel::MeasureNivelQuadrants(int, int, int, int&) {
    return false;
}

bool TrackerLowLevel::ReadNivel(double&, double&, bool&, bool&) {
    return false;
}

bool TrackerLowLevel::IsReferenceDistanceZero() {
    return false;
}

bool TrackerLowLevel::SetLevelCompOn(bool, bool, bool) {
    return false;
}

bool TrackerLowLevel::SetLevelCompAndReInitIfNeeded(bool) {
    return true;
}

// Reads the stored flag, which SetLevelCompOn does not change at this level.
bool TrackerLowLevel::LevelCompFlagIsOn() {
    return levelCompOn;
}

// A capability: drivers without level compensation turn it off.
bool TrackerLowLevel::HasLevelComp() {
    return true;
}

bool TrackerLowLevel::GetLevelCompStatusAndUpdateButton() {
    return false;
}

void TrackerLowLevel::PerformVirtualLevel() {}
