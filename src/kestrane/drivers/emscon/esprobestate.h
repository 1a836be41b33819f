#pragma once
// An emScon driver's reflectors, probes and trigger: the lists as they
// arrive, the active probe's faces and the trigger set-up.
#include <QString>
#include <QtGlobal>
#include <array>

struct EsProbeState {
    // Elements of the lists received since each was asked for.
    int reflectorsReceived = 0;
    int probesReceived = 0;
    int tProbesListed = 0;     // probe type 2
    int type3ProbesListed = 0; // probe type 3
    int sixDProbesListed = 0;  // probe types 4 and 5
    int tipAdaptersReceived = 0;
    bool probesPresent = false;
    // A T-Probe that the tracker reports makes the library's first T-Probe
    // tip active.
    bool autoSelectTProbe = true;
    // What the AT9xx was last told of the no-tip switch: -1 unknown, 1 to
    // measure without a tip, 0 only with it.
    int noTipState = -1;
    bool noTipBusy = false;
    // The reflector the tracker was last set to.
    QString trackerReflectorName = QStringLiteral("invalidName");

    // Set by a successful external-trigger set-up; nothing clears it.
    bool externalTriggerSet = false;
    // The faces of the active T-Mac probe, as far as the driver knows them:
    // the server's active-probe answer carries no face fields.
    long probeFaceCount = 0;
    long probeLockedFace = 0;
    QString probeFaceName;
    // AT9xx: 1 internal, 2 external, 3 external event message.
    int triggerSource = 1;
    std::array<qint32, 4> triggerParameters{};
};
