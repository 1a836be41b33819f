/*
 * Configures the shared emScon base class for the AT402. It reuses the AT401 driver's status,
 * system info and start parameter types, so a change to any of those affects both drivers, while
 * the profile and socket counter are its own.
 */
#include "kestrane/drivers/emscon/ruvavpathfindereslowlevel.h"

#include "kestrane/base/tkrstartparams.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/tkrsysteminfo.h"

int RuvavPathfinderESLowLevel::s_socketInstances = 0;

const EsLinkProfile RuvavPathfinderESLowLevel::kProfile = {
    .model = EsModel::at402,
    .trackerName = "Ruvav AT402",
    .trackerTypeCode = 20,
    .stationaryMeasTime = 0.0,
    .messengerName = "ES402WindowsMessengerWnd",
    .socketNotice = WM_APP + 7,
    .dataReady = WM_APP + 6,
    .windowFailureText =
        "Critical Error.\nCould not start RuvavES Message Window.\n\nPlease try again.",
    .lastPacketType = 8,
    .parksHeadOnClose = false,
    .waitsForStop = true,
    .eventsEndSettingWaits = false,
    .trackerStatusNeedsVersion2 = false,
    .measurementStatusNeedsVersion2 = true,
    .setSystemParameterTrueWithoutSocket = false,
    .setSystemSettingsTrueWithoutSocket = false,
    .setProbeFailureEndsWait = true,
    .weatherSetTimeout = 10.0,
    .setReflectorTimeout = 20.0,
    .searchParametersTimeout = 5.0,
    .changeFaceTimeout = 45.0,
    .jogTimeout = 10.0,
    .findReflectorTimeout = 10.0,
    .directionTimeout = 5.0,
    .stopCommandTimeout = 20.0,
    .measurementStatusTimeout = 10.0,
    .socketInstances = &s_socketInstances,
    .cameraViewTimeout = 30.0,
    .colourCamera = true,
};

IMPLEMENT_SERIAL(RuvavPathfinderESLowLevel, RuvavESBase, 1)

RuvavPathfinderESLowLevel::RuvavPathfinderESLowLevel(TrackerLLCallBack* callback)
    : RuvavESBase(callback, kProfile, EsStatusRecord::Of<RuvavLittleESStatus>(),
                  std::make_unique<RuvavLittleESSystemInfo>(),
                  std::make_unique<Ruvav4xxStartParams>()) {}

// Passes a null callback, which is what an object created through serialisation starts with.
RuvavPathfinderESLowLevel::RuvavPathfinderESLowLevel() : RuvavPathfinderESLowLevel(nullptr) {}

RuvavPathfinderESLowLevel::~RuvavPathfinderESLowLevel() = default;
