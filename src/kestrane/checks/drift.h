#pragma once
// The drift check: reference points measured once and measured again later
// show whether the tracker or the part has moved. The points are stored
// with the settings, so a drift check can span several sessions.
#include "kestrane/checks/driftdata.h"
#include "kestrane/checks/opcheck.h"
#include "ulvo/ulvoobarray.h"

class Drift : public OpCheck {
    DECLARE_SERIAL(Drift)
public:
    // No tracker service: the form an archive creates.
    Drift();
    // The first acquisition is named "Drift Acquisition".
    explicit Drift(TrackerWrapper* wrapper);
    ~Drift() override;

    // The check's record, the reference points as an object array (count,
    // then each point with its class), then a version byte (0), read and
    // ignored. Loading replaces the points held; it refuses an array that
    // holds no point at some place or one point at two places.
    void Serialize(CArchive& ar) override;

    // Runs the drift dialog; true when it ended with "OK/Log".
    bool RunCheck(UBProcessor* processor) override;
    // Deletes every reference point.
    void ClearRefPts();

    UlvoObArray<DriftData> refPts;
};
