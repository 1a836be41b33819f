// Driver defaults: reflectors, probes and remote reset positions.
#include "kestrane/core/trackerlowlevel.h"

// Gives the base answers for reflectors, probes and targets. Requests that need nothing from the
// instrument, such as activating a reflector or a target, report true, while those that would need
// real support report false. Nothing is stored, so an accepted reflector is not remembered here.
bool TrackerLowLevel::SetReflectorParametersViaRemoteMeasCommand(const QString&, const QString&) {
    return false;
}

// An instrument without its own reflector selection accepts any reflector.
bool TrackerLowLevel::SetActiveReflector(const Reflector&) {
    return true;
}

bool TrackerLowLevel::DeselectActiveProbeTipByName(const QString&) {
    return false;
}

bool TrackerLowLevel::ReloadMfcrReflectorsAndProbes(bool) {
    return true;
}

// False keeps a 6D probe model from being sent, although IsOKtoSet6dTargetActive permits
// activating a 6D target.
bool TrackerLowLevel::IsOKToSend6DProbeModel() {
    return false;
}

bool TrackerLowLevel::IsOKtoSet6dTargetActive() {
    return true;
}

bool TrackerLowLevel::IsOKtoSet3dTargetActive() {
    return true;
}

void TrackerLowLevel::PopIProbeOffsetDlg() {}

void TrackerLowLevel::PopIProbeGlbDlg() {}

void TrackerLowLevel::Spare16() {}

bool TrackerLowLevel::PopProbeManagement() {
    return true;
}

bool TrackerLowLevel::IsRunningProbeManagement() {
    return false;
}

bool TrackerLowLevel::Spare21() {
    return true;
}

bool TrackerLowLevel::MeasureLineScannerScan() {
    return false;
}
