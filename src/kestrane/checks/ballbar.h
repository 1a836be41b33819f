#pragma once
// The ball-bar check: it keeps a spatial-scan acquisition and is stored with
// the other checks, but has nothing to run (the base RunCheck answers false).
#include "kestrane/checks/opcheck.h"

class BallBar : public OpCheck {
    DECLARE_SERIAL(BallBar)
public:
    // No tracker service: the form an archive creates.
    BallBar();
    // The first acquisition is a spatial scan named "BallBar Acquisition".
    explicit BallBar(TrackerWrapper* wrapper);
    ~BallBar() override;

    // The check's record (the first acquisition's being the spatial
    // scan's), then a version byte (0), read and ignored.
    void Serialize(CArchive& ar) override;

    // No rule applies to the scan: its current state is copied back; true.
    bool ValidateAcquisition(bool showMessage) override;
};
