/*
 * Holds one constant record per LMF family and hands it out by family or as the whole table. The
 * two AT records come from a shared helper and differ only in the arguments given to it, while the
 * ATS-L and ATS records are written out field by field. Callers get references and spans into
 * static storage, not copies, so what they hold stays valid while the program runs. A difference
 * between families is added as a field in the header and a value in the helper and in both
 * written-out records.
 */
#include "kestrane/drivers/lmfcommon/lmffamilytraits.h"

namespace {

// ATS-L only points at kinds 15 and 16 as well, which ATS does not. The records keep just a span
// over these arrays, so they must stay static.
constexpr std::int32_t kAtslPointedOnlyTypes[] = {10, 11, 15, 16};
constexpr std::int32_t kAtsPointedOnlyTypes[] = {10, 11};

// The AT families' record: their drivers read the simulator, the messenger
// window, the events' interface, the model text, the moves, the camera, the
// drive dialog and the level's axes and switch, which the AT500 and AT9x0 set
// alike but for their names; what else they do differently lives in their
// own code, so their other fields stay plain.
LmfFamilyTraits AtFamily(LmfFamily family, const char* name, const char* simulator,
                         const char* window, const lmf::IID* events) {
    // Designated initialisers must follow the order in which the struct declares its fields. A
    // field left out would be zeroed without an error, so each one is spelled out, even where it
    // is false or null.
    return {
        .family = family,
        .name = name,
        .simulatorName = simulator,
        .messengerWindow = window,
        .trackerEvents = events,
        .modelText = LmfModelText::ProductName,
        .missingViewMessage = nullptr,
        .handsSelectedTargetOnlyWhenReady = false,
        .sharesTrackerWithScanner = false,
        .simulatorEndsAtOnce = false,
        .move = LmfMoveStyle{},
        .notReadyPausesAfterPositioning = 0,
        .pointedOnlyReflectorTypes = {},
        .camera = LmfCameraStyle{},
        .driveDialogOffersScan = false,
        .levelFrameAxes = LmfLevelAxes::MinusSecondFirst,
        .nivelAxes = LmfLevelAxes::MinusSecondFirst,
        .otgSwitch = LmfOtgSwitchStyle{},
        .levelCompNeedsFirmware11 = false,
        .notesUnreadExternalStation = false,
        .listsScanTargets = false,
        .listsTipsBesideTheirProbe = false,
        .announcesFoundDefaultReflector = false,
        .announcesTipWithoutWindow = false,
        .tipReadGoesOnAfterEmptyException = false,
        .sendsPositionAtOnceWithoutWindow = false,
        .takesFeatureResults = false,
        .reportsStationaryPoints = false,
        .hasFeatureScan = false,
        .offersSendCloudWithFeatures = false,
        .estimateReplacesControllerShapes = false,
        .showsMissingScanShapes = false,
    };
}

// The order must match LmfFamily, because LmfTraitsOf uses the enumerator as the index: AT500 is
// 0, AT9x0 is 1, ATSL is 2 and ATS is 3. The pauses after positioning count half seconds, so ATS
// waits at most 1 s, ATS-L 0.5 s and the AT families not at all. The two level axes fields are
// independent and differ within both ATS-L and ATS, so neither can be derived from the other. The
// missing view message takes the tracker's name first and its address second.
const LmfFamilyTraits kTraits[] = {
    AtFamily(LmfFamily::AT500, "AT500", "at500simulator", "LMFWindowsMessengerBaseWnd",
             &lmf::LmfTrackerEvents::kAt500Iid),
    AtFamily(LmfFamily::AT9x0, "AT9x0", "AT960Simulator", "LMFWindowsMessengerWnd",
             &lmf::LmfTrackerEvents::kAt9x0Iid),
    {
        .family = LmfFamily::ATSL,
        .name = "ATS-L",
        .simulatorName = "ats800simulator",
        .messengerWindow = "LMFATSLWindowsMessengerWnd",
        .trackerEvents = &lmf::LmfTrackerEvents::kAtsLIid,
        .modelText = LmfModelText::Name,
        .missingViewMessage = nullptr,
        .handsSelectedTargetOnlyWhenReady = false,
        .sharesTrackerWithScanner = true,
        .simulatorEndsAtOnce = true,
        .move = LmfMoveStyle{.goesOnAfterFailedCommand = true, .unchangedFaceFails = true},
        .notReadyPausesAfterPositioning = 1,
        .pointedOnlyReflectorTypes = kAtslPointedOnlyTypes,
        .camera = LmfCameraStyle{true, true},
        .driveDialogOffersScan = true,
        .levelFrameAxes = LmfLevelAxes::MinusSecondFirst,
        .nivelAxes = LmfLevelAxes::FirstSecond,
        .otgSwitch = LmfOtgSwitchStyle{false, true},
        .levelCompNeedsFirmware11 = false,
        .notesUnreadExternalStation = true,
        .listsScanTargets = true,
        .listsTipsBesideTheirProbe = false,
        .announcesFoundDefaultReflector = false,
        .announcesTipWithoutWindow = false,
        .tipReadGoesOnAfterEmptyException = false,
        .sendsPositionAtOnceWithoutWindow = true,
        .takesFeatureResults = true,
        .reportsStationaryPoints = false,
        .hasFeatureScan = true,
        .offersSendCloudWithFeatures = true,
        .estimateReplacesControllerShapes = false,
        .showsMissingScanShapes = false,
    },
    {
        .family = LmfFamily::ATS,
        .name = "ATS",
        .simulatorName = "ats600simulator",
        .messengerWindow = "LMFATSWindowsMessengerWnd",
        .trackerEvents = &lmf::LmfTrackerEvents::kAts600Iid,
        .modelText = LmfModelText::Name,
        .missingViewMessage = "Expecting ATS600, connected to tracker %s at ipaddress %s",
        .handsSelectedTargetOnlyWhenReady = true,
        .sharesTrackerWithScanner = false,
        .simulatorEndsAtOnce = false,
        .move = LmfMoveStyle{.goesOnAfterFailedCommand = true, .unchangedFaceFails = true},
        .notReadyPausesAfterPositioning = 2,
        .pointedOnlyReflectorTypes = kAtsPointedOnlyTypes,
        .camera = LmfCameraStyle{true, true},
        .driveDialogOffersScan = true,
        .levelFrameAxes = LmfLevelAxes::MinusFirstSecond,
        .nivelAxes = LmfLevelAxes::MinusSecondFirst,
        .otgSwitch = LmfOtgSwitchStyle{false, true},
        .levelCompNeedsFirmware11 = true,
        .notesUnreadExternalStation = false,
        .listsScanTargets = false,
        .listsTipsBesideTheirProbe = true,
        .announcesFoundDefaultReflector = true,
        .announcesTipWithoutWindow = true,
        .tipReadGoesOnAfterEmptyException = true,
        .sendsPositionAtOnceWithoutWindow = false,
        .takesFeatureResults = false,
        .reportsStationaryPoints = true,
        .hasFeatureScan = false,
        .offersSendCloudWithFeatures = false,
        .estimateReplacesControllerShapes = true,
        .showsMissingScanShapes = true,
    },
};

} // namespace

const LmfFamilyTraits& LmfTraitsOf(LmfFamily family) {
    // There is no range check, so the value must be one of the four enumerators. A new family
    // needs its record at the matching place in the table, or this reads another family's record
    // or runs past the end.
    return kTraits[int(family)];
}

std::span<const LmfFamilyTraits> LmfFamilyTraitsTable() {
    // The span takes its length from the array, so a record added to the table shows up here
    // without further change.
    return kTraits;
}
