#include "kestrane/core/drivedialogs.h"

namespace DriveDialogs {

namespace {

KeyboardDriveOpener& Opener() {
    static KeyboardDriveOpener opener = nullptr;
    return opener;
}

} // namespace

bool RegisterKeyboardDrive(KeyboardDriveOpener opener) {
    if (!opener || Opener())
        return false;
    Opener() = opener;
    return true;
}

int OpenKeyboardDrive(TrackerLowLevel* driver, const KeyboardDriveOptions& options,
                      int& finalStepScale) {
    finalStepScale = options.stepScale;
    return Opener() ? Opener()(driver, options, finalStepScale) : -1;
}

} // namespace DriveDialogs
