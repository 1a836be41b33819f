/*
 * Adapts the shared emScon base class to the AT9xx trackers purely through data. The constructor
 * hands the base a constant profile, a record for the status type, and newly made system info and
 * start parameter objects whose ownership moves with the unique pointers.
 */
#include "kestrane/drivers/emscon/ruvaveslowlevel.h"

#include "kestrane/base/tkrstartparams.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/tkrsysteminfo.h"

// The profile carries this counter's address, so the count can change although the profile itself
// is const.
int RuvavESLowLevel::s_socketInstances = 0;

// Designated initialisers must stay in the order in which EsLinkProfile declares its fields, so a
// new entry cannot simply go at the end.
const EsLinkProfile RuvavESLowLevel::kProfile = {
    .model = EsModel::at9xx,
    .trackerName = "Ruvav emScon",
    .trackerTypeCode = 6,
    .stationaryMeasTime = 0.5,
    .messengerName = "ESWindowsMessengerWnd",
    .socketNotice = WM_APP + 5,
    .dataReady = WM_APP + 4,
    .windowFailureText =
        "Critical Error.\nCould not start RuvavES Message Window.\n\nPlease try again.",
    .lastPacketType = 11,
    .parksHeadOnClose = true,
    .waitsForStop = false,
    .eventsEndSettingWaits = true,
    .trackerStatusNeedsVersion2 = true,
    .measurementStatusNeedsVersion2 = true,
    .setSystemParameterTrueWithoutSocket = true,
    .setSystemSettingsTrueWithoutSocket = false,
    .setProbeFailureEndsWait = true,
    .weatherSetTimeout = 6.0,
    .setReflectorTimeout = 4.0,
    .searchParametersTimeout = 5.0,
    .changeFaceTimeout = 8.0,
    .jogTimeout = 5.0,
    .findReflectorTimeout = 3.0,
    .directionTimeout = 3.0,
    .stopCommandTimeout = 10.0,
    .measurementStatusTimeout = -1.0,
    .socketInstances = &s_socketInstances,
    .cameraViewTimeout = 3.0,
    .colourCamera = false,
};

IMPLEMENT_SERIAL(RuvavESLowLevel, RuvavESBase, 1)

RuvavESLowLevel::RuvavESLowLevel(TrackerLLCallBack* callback)
    : RuvavESBase(callback, kProfile, EsStatusRecord::Of<RuvavESStatus>(),
                  std::make_unique<RuvavESSystemInfo>(), std::make_unique<IPStartParams>()) {}

// Delegating means an object made without a callback still gets the full profile.
RuvavESLowLevel::RuvavESLowLevel() : RuvavESLowLevel(nullptr) {}

RuvavESLowLevel::~RuvavESLowLevel() = default;
