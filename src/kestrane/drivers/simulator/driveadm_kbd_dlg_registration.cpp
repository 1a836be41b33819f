// Lets the other driver families open the keyboard drive dialog.
#include "kestrane/core/drivedialogs.h"
#include "kestrane/drivers/simulator/driveadm_kbd_dlg.h"

namespace {

int OpenKeyboardDrive(TrackerLowLevel* driver, const DriveDialogs::KeyboardDriveOptions& options,
                      int& finalStepScale) {
    DriveADM_Kbd_Dlg dialog(driver, options.showCamera, options.cameraEnabled,
                            options.showReleaseMotors, options.stepScale, options.show6DJog,
                            options.showMeasureAll, options.showScan, options.setRotationMode,
                            options.closeCameraViewOnExit);
    const int result = dialog.DoModal();
    finalStepScale = dialog.jogStepScale;
    return result;
}

[[maybe_unused]] const bool kRegistered = DriveDialogs::RegisterKeyboardDrive(OpenKeyboardDrive);

} // namespace
