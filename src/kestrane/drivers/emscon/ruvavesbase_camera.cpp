// The camera's parameters and its view.
#include "kestrane/drivers/emscon/ruvavesbase.h"

// The tracker answers the camera values in the order the sliders do not
// use: the first two change places both ways, so each value goes back to
// the place on the wire it came from.
bool RuvavESBase::QueryControllerState(int& first, int& second, int& third) {
    if (!EsGetCameraParameters())
        return false;
    first = cameraValues[1];
    second = cameraValues[0];
    third = cameraValues[2];
    return true;
}

bool RuvavESBase::SendControllerSetting(int& first, int& second, int& third) {
    return EsSetCameraParameters(second, first, third);
}

bool RuvavESBase::QueryControllerFlag() {
    abortFlag = false;
    return EsOpenCameraView(3.0);
}
