#pragma once
// Where an emScon driver's session stands: closing, starting, the switches
// that quiet its reports, and the tools and windows it found or opened.
#include "ulvo/modelessdialog.h"

#include <QString>

struct EsSessionState {
    bool closing = false;
    // While set, the beam events change the beam flags without reporting
    // the beam state.
    bool suppressBeamUpdates = false;
    bool runWithoutInitRequirements = false;
    // Set while the start-up waits for the laser; the warm-up event clears it.
    bool laserWarmUpPending = false;
    // The AT9xx takes the weather monitor from the next system status only
    // when asked to.
    bool weatherMonitorRequested = false;
    bool startFailed = false;
    // The AT40x status window, at most one.
    ModelessDialogTracker statusDialogTracker;

    // The Tracker Pilot program (AT40x) and the T-Mac Tracker Pilot (AT9xx),
    // as the installation checks last found them.
    QString trackerPilotPath;
    QString tmacTrackerPilotPath;
};
