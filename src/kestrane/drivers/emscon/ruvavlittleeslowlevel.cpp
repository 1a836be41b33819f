/*
 * Sets up the shared emScon base class for the AT401 through a constant profile and model-specific
 * status, system info and start parameter types. Both constructors end in the same base call, so
 * the profile and these objects are always supplied together.
 */
#include "kestrane/drivers/emscon/ruvavlittleeslowlevel.h"

#include "kestrane/base/tkrstartparams.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/tkrsysteminfo.h"

// Separate from the counters of the sibling drivers, so sockets counted here do not alter theirs.
int RuvavLittleESLowLevel::s_socketInstances = 0;

// The two message numbers must differ from each other: here WM_APP + 7 is the socket notice and
// WM_APP + 6 means data ready.
const EsLinkProfile RuvavLittleESLowLevel::kProfile = {
    .model = EsModel::at401,
    .trackerName = "Ruvav AT401",
    .trackerTypeCode = 20,
    .stationaryMeasTime = 0.5,
    .messengerName = "LittleESWindowsMessengerWnd",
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
    .setProbeFailureEndsWait = false,
    .weatherSetTimeout = 10.0,
    .setReflectorTimeout = 20.0,
    .searchParametersTimeout = 5.0,
    .changeFaceTimeout = 45.0,
    .jogTimeout = 10.0,
    .findReflectorTimeout = 10.0,
    .directionTimeout = 3.0,
    .stopCommandTimeout = 20.0,
    .measurementStatusTimeout = -1.0,
    .socketInstances = &s_socketInstances,
    .cameraViewTimeout = 30.0,
    .colourCamera = false,
};

// Serial creation builds the object through the default constructor, so that one must remain. The
// last argument is the schema number stored in archives.
IMPLEMENT_SERIAL(RuvavLittleESLowLevel, RuvavESBase, 1)

RuvavLittleESLowLevel::RuvavLittleESLowLevel(TrackerLLCallBack* callback)
    : RuvavESBase(callback, kProfile, EsStatusRecord::Of<RuvavLittleESStatus>(),
                  std::make_unique<RuvavLittleESSystemInfo>(),
                  std::make_unique<Ruvav4xxStartParams>()) {}

RuvavLittleESLowLevel::RuvavLittleESLowLevel() : RuvavLittleESLowLevel(nullptr) {}

RuvavLittleESLowLevel::~RuvavLittleESLowLevel() = default;
