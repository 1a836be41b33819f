// The total station's own windows: the camera with its video and focus, the
// rotation window and the scan-region tree.
#include "kestrane/base/units.h"
#include "kestrane/drivers/totalstation/deditperimeters.h"
#include "kestrane/drivers/totalstation/druvavrotation.h"
#include "kestrane/drivers/totalstation/geocomcodec.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationcamera.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"

namespace {

constexpr int kStreamQuality = 10;
constexpr int kLongStream = 5000;
constexpr int kShortStream = 2;

} // namespace

bool RuvavTotalStationLowLevel::FocusCamera() {
    return Request(GeoCom::CameraFocus()).Ok();
}

bool RuvavTotalStationLowLevel::StartCameraStream(const int& camera) {
    return Request(GeoCom::StartCameraStream(camera, kStreamQuality, kLongStream)).Ok() ||
           Request(GeoCom::StartCameraStream(camera, kStreamQuality, kShortStream)).Ok();
}

bool RuvavTotalStationLowLevel::StopCameraStream() {
    return Request(GeoCom::StopCameraStream()).Ok();
}

bool RuvavTotalStationLowLevel::PopCameraView() {
    // One camera window per driver: a second request brings it forward.
    if (cameraDialogTracker.IsAlreadyPopped(true))
        return true;
    auto* camera = new RuvavTotalStationCamera(this, cameraDialogTracker);
    camera->bringToTop = Units::toolBarModeOn;
    camera->modeless = true;
    camera->Open();
    return true;
}

bool RuvavTotalStationLowLevel::MeasureAllYouCanSee() {
    if (rotationDialogTracker.IsAlreadyPopped(true))
        return true;
    auto* rotation = new DRuvavRotation(this, rotationDialogTracker);
    rotation->Open();
    return true;
}

bool RuvavTotalStationLowLevel::SetScanRegionsWithOVC(ScanRegions& regions) {
    scanRegions = regions;
    DEditPerimeters dialog(this);
    // Only OK hands the edited regions back; after Cancel the caller's and
    // the driver's regions are those given.
    if (dialog.DoModal() == IDOK)
        regions = scanRegions;
    else
        scanRegions = regions;
    return true;
}
