#pragma once
// How the LMF families differ, as data: one record per family, as the
// tracker types keep theirs. A driver asks its record's named field and
// never which family it is.
#include "kestrane/drivers/lmfcommon/lmflevel.h"
#include "kestrane/drivers/lmfcommon/lmfmotion.h"
#include "kestrane/drivers/lmfcommon/lmfstatusbodies.h"
#include "vendor/lmf/lmfevents.h"

#include <cstdint>
#include <span>

enum class LmfFamily { AT500, AT9x0, ATSL, ATS };

struct LmfFamilyTraits {
    LmfFamily family;
    const char* name;

    // ---- Connection --------------------------------------------------------------------

    // The LMF simulator the start connects to without "Connect To Tracker".
    const char* simulatorName;
    // The name of the driver's hidden messenger window.
    const char* messengerWindow;
    // The interface the family's tracker raises its own events on.
    const lmf::IID* trackerEvents;
    // The tracker's text that names the model in the system information.
    LmfModelText modelText;
    // The refusal of a tracker without the ATS600 view, as a format of its
    // name and address; null where the family does not ask for the view.
    const char* missingViewMessage;
    // The start hands the selected target on only while the measurement
    // status reads ready.
    bool handsSelectedTargetOnlyWhenReady;
    // The family hands its tracker to the LAS scanner: ending waits for the
    // scanner, and the tracker events' connection stays for "Disconnected".
    bool sharesTrackerWithScanner;
    // Ending the simulator's connection needs no "Disconnected".
    bool simulatorEndsAtOnce;

    // ---- Motion and the camera -------------------------------------------------------------

    // The moves' style; every family's waits end on any Stop of its driver.
    LmfMoveStyle move;
    // The half-second pauses, at most, for the measurement status to read
    // ready after a move onto the target.
    int notReadyPausesAfterPositioning;
    // The reflector kinds a go-to-search-lock only points at.
    std::span<const std::int32_t> pointedOnlyReflectorTypes;
    LmfCameraStyle camera;
    // The keyboard drive offers "Scan", the family's one-button scan.
    bool driveDialogOffersScan;

    // ---- Level and weather -----------------------------------------------------------------

    LmfLevelAxes levelFrameAxes;
    // The axes of the current inclination.
    LmfLevelAxes nivelAxes;
    LmfOtgSwitchStyle otgSwitch;
    // Switching the level compensation needs firmware 1.1; older firmware
    // is refused with a box.
    bool levelCompNeedsFirmware11;
    // The weather's lines say that the external station could not be read,
    // rather than leave that to the station's own report.
    bool notesUnreadExternalStation;

    // ---- Reflectors, targets and tips -----------------------------------------------------

    // The controller's plain and valued scan targets belong in the library.
    bool listsScanTargets;
    // A probe that is no T-Probe lists its tips beside its own definition,
    // each with the probe's T-Probe flag.
    bool listsTipsBesideTheirProbe;
    // The default reflector a plain target falls back on after a probe is
    // announced once found, whatever making it active answered.
    bool announcesFoundDefaultReflector;
    // A mounted tip's definition is announced before the messenger window
    // was made.
    bool announcesTipWithoutWindow;
    // After an empty LMF exception while reading the tip, its definition is
    // looked for by the text read so far.
    bool tipReadGoesOnAfterEmptyException;
    // A 6D stream's position goes to the host at once once the messenger
    // window is gone.
    bool sendsPositionAtOnceWithoutWindow;

    // ---- Arriving results -------------------------------------------------------------------

    // The controller's features are told apart before the points.
    bool takesFeatureResults;
    // A stationary point leaves its report text.
    bool reportsStationaryPoints;

    // ---- Scans ---------------------------------------------------------------------------------

    // A fourth scan kind, the controller's feature scan, with its own flag
    // and a phase of its own in the camera scan.
    bool hasFeatureScan;
    // The settings offer "Send Cloud Data with Features": a feature's
    // points then follow it while a feature scan delivers directly.
    bool offersSendCloudWithFeatures;
    // The estimate's shapes replace the controller's (cleared first, every
    // item) rather than go through the Update slots.
    bool estimateReplacesControllerShapes;
    // A controller without regions or lines is shown beyond the report
    // lines.
    bool showsMissingScanShapes;
};

// The family's record.
const LmfFamilyTraits& LmfTraitsOf(LmfFamily family);
// Every family's, in the order of LmfFamily.
std::span<const LmfFamilyTraits> LmfFamilyTraitsTable();
