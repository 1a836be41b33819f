/*
 * Describes the AT403 as one constant profile and passes it, with the status, system info and
 * start parameter objects it needs, to the shared base class, which reads the profile wherever
 * tracker models differ.
 */
#include "kestrane/drivers/emscon/ruvav403eslowlevel.h"

#include "kestrane/base/tkrstartparams.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/tkrsysteminfo.h"

// Raised and lowered by ESSocket through the profile's pointer. ESSocket::Create refuses unless it
// is exactly 1, so two AT403 drivers cannot both hold a connection.
int Ruvav403ESLowLevel::s_socketInstances = 0;

// Designated initializers must keep the order in which EsLinkProfile declares its fields. With
// lastPacketType 10, DispatchEsPacket ignores a packet of type 11 or above.
const EsLinkProfile Ruvav403ESLowLevel::kProfile = {
    .model = EsModel::at403,
    .trackerName = "Ruvav AT403",
    .trackerTypeCode = 20,
    .stationaryMeasTime = 0.0,
    .messengerName = "ES403WindowsMessengerWnd",
    .socketNotice = WM_APP + 6,
    .dataReady = WM_APP + 8,
    .windowFailureText =
        "Critical Error.\nCould not start Ruvav403ES Message Window.\n\nPlease try again.",
    .lastPacketType = 10,
    .parksHeadOnClose = true,
    .waitsForStop = false,
    .eventsEndSettingWaits = false,
    .trackerStatusNeedsVersion2 = false,
    .measurementStatusNeedsVersion2 = false,
    .setSystemParameterTrueWithoutSocket = false,
    .setSystemSettingsTrueWithoutSocket = true,
    .setProbeFailureEndsWait = true,
    .weatherSetTimeout = 6.0,
    .setReflectorTimeout = 20.0,
    .searchParametersTimeout = 10.0,
    .changeFaceTimeout = 45.0,
    .jogTimeout = 10.0,
    .findReflectorTimeout = 10.0,
    .directionTimeout = 5.0,
    .stopCommandTimeout = 10.0,
    .measurementStatusTimeout = -1.0,
    .socketInstances = &s_socketInstances,
    .cameraViewTimeout = 30.0,
    .colourCamera = true,
};

IMPLEMENT_SERIAL(Ruvav403ESLowLevel, RuvavESBase, 1)

Ruvav403ESLowLevel::Ruvav403ESLowLevel(TrackerLLCallBack* callback)
    : RuvavESBase(callback, kProfile, EsStatusRecord::Of<RuvavESStatus>(),
                  std::make_unique<RuvavESSystemInfo>(), std::make_unique<Ruvav4xxStartParams>()) {}

// Serialization creates objects through this constructor; with a null callback the base makes its
// own.
Ruvav403ESLowLevel::Ruvav403ESLowLevel() : Ruvav403ESLowLevel(nullptr) {}

Ruvav403ESLowLevel::~Ruvav403ESLowLevel() = default;
