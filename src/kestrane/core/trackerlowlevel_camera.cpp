// Driver defaults: camera, vision and teach.
#include "kestrane/core/trackerlowlevel.h"

// Supplies the base answers for camera, vision and teach requests. Actions report false without
// doing anything, the two void setters discard their value, and the only object state read is the
// camera view flag.
bool TrackerLowLevel::PopCameraView() {
    return false;
}

bool TrackerLowLevel::CloseCameraView() {
    return false;
}

// Reports the stored flag. PopCameraView and CloseCameraView leave it alone here, so code that
// really opens or closes a view has to keep it current.
bool TrackerLowLevel::IsCameraViewOpen() {
    return cameraViewOpen;
}

bool TrackerLowLevel::PopIVisionDlg() {
    return false;
}

bool TrackerLowLevel::Spare17() {
    return false;
}

bool TrackerLowLevel::EnableIVision(bool) {
    return false;
}

bool TrackerLowLevel::Spare18() {
    return false;
}

void TrackerLowLevel::SetInnovoMeasDurationSeconds(double) {}

void TrackerLowLevel::SetInnovoMultiMeasTimeoutSeconds(double) {}

bool TrackerLowLevel::SetInnovoTeachMeasIterations(int) {
    return false;
}

bool TrackerLowLevel::SetInnovoTeachMeasXMLPath(QString) {
    return false;
}

bool TrackerLowLevel::RunInnovoTeach() {
    return false;
}

bool TrackerLowLevel::RunInnovoTeachMeasurement() {
    return false;
}

bool TrackerLowLevel::Spare19() {
    return false;
}
