#pragma once
// The state of the ATS drivers' connection: the hand-over to the LAS
// scanner, the ends of the connection, the start-up's progress and the
// texts the start and the checks keep.
#include "vendor/lmf/lmfobjects.h"

#include <QString>

struct LmfAtsConnectionPart {
    // The profiles of the three kinds the connections reach: the last one of
    // each kind in the measurement's list, or null.
    struct ProfileKinds {
        lmf::LmfPtr<lmf::LmfCustomTriggerProfile> customTrigger;
        lmf::LmfPtr<lmf::LmfAreaScanProfile> areaScan;
        lmf::LmfPtr<lmf::LmfLineScanProfile> lineScan;
    };

    // The tracker is handed to the LAS scanner.
    bool m_bScannerActive = false;
    bool m_bTerminating = false;
    bool m_bShuttingDown = false;
    bool m_bClosingForUpdate = false;
    bool m_bSinksAdvised = false;
    bool m_bInitInProgress = false;
    QString m_connectAddressText;
    QString m_trackerPilotPath;
    QString m_lmfVersion;
};
