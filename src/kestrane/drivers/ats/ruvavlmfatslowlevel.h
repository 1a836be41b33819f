#pragma once
// The driver of the Ruvav ATS600 tracker, reached through the LMF
// automation objects. No tracker type makes it; it is made by its run-time
// class. It adds to the base it shares with the ATS-L driver its simulator,
// its tracker events, the refusal of a tracker without the ATS600 view, its
// way of ending the connection and its failure reports, the scan lists'
// "Changed" marks, its version-4 settings record, the ways its targets
// and tips are followed, its arrival (no controller features, and a
// report text of each stationary point) and its scan estimate, which
// replaces the controller's shapes.
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "kestrane/drivers/lmfcommon/lmftrackerpilot.h"

class RuvavLMFATSLowLevel : public LmfAtsDriverBase {
    DECLARE_SERIAL(RuvavLMFATSLowLevel)
public:
    static constexpr BYTE kRecordVersion = 4;

    // Made through the run-time class: no callback, reports go nowhere.
    RuvavLMFATSLowLevel();
    explicit RuvavLMFATSLowLevel(TrackerLLCallBack* callback);

    // ---- TrackerLowLevel ------------------------------------------------------

    // The base record, the start parameters, then version 4 and the six
    // shared settings. A later version, or a record that ends early, is
    // refused and changes nothing.
    void Serialize(CArchive& ar) override;
    // An LMF exception is reported in the report lines; the shutdown flag
    // then stays up, so the tracker's going away raises no alarm.
    bool ShutDownTracker() override;
    // As ShutDownTracker; a COM error is reported through the tracker's
    // description, anything else as "GoToSleep Failed".
    bool TrackerSleep(const QDateTime& until) override;
    // -42.0 when the sensor gave no value.
    bool ReadPartTemperature(double& value) override;
    void PopTrackerSpecificSettingsDlg() override;
    void TkrUtilities() override;
    // Firmware 1.3, a measurement target and LMF library 1.3; false without
    // a tracker.
    bool CanDoRuvavGoAndMeasure() override;

    // ---- The Tracker Pilot wizards, as the checks dialog's buttons run them ------------

    // The wizard a button of the checks dialog runs, with the path the check
    // run read.
    void RunWizard(const LmfWizard& wizard, bool quiet);

    // ---- LmfAtsDriverBase ------------------------------------------------------

    // Onto the measurement target with firmware 1.1, a target and LMF
    // library 1.3; otherwise a searching move.
    SearchLockStart SendGoToSearchLock(const Vector& rtp) override;
    // The check menu, while the tracker is let go for its wizards.
    void RunReleasedTrackerChecks() override;

    // The changed list is read back when the camera dialog closes.
    void OnAreaScanChanged() override;
    void OnLineScanChanged() override;
};
