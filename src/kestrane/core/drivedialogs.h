#pragma once
// The keyboard drive dialog lives with the driver family that first opened
// it; the other families open it through here, since driver families never
// include each other. The family that holds it registers its opener as the
// library loads.
class TrackerLowLevel;

namespace DriveDialogs {

// The keyboard drive dialog's controls as its opener sets them.
struct KeyboardDriveOptions {
    bool showCamera = false;
    bool cameraEnabled = false;
    bool showReleaseMotors = false;
    int stepScale = 0;
    bool show6DJog = false;
    bool showMeasureAll = false;
    bool showScan = false;
    bool setRotationMode = false;
    bool closeCameraViewOnExit = false;
};

// Runs the dialog modally; the result is the dialog's, and `finalStepScale`
// the jog step scale it ended with.
using KeyboardDriveOpener = int (*)(TrackerLowLevel* driver, const KeyboardDriveOptions& options,
                                    int& finalStepScale);

// False for a null opener or when one is registered already.
bool RegisterKeyboardDrive(KeyboardDriveOpener opener);
// -1 when no opener is registered.
int OpenKeyboardDrive(TrackerLowLevel* driver, const KeyboardDriveOptions& options,
                      int& finalStepScale);

} // namespace DriveDialogs
