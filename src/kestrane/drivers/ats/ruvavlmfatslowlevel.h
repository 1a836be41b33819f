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

    void RunTwoFaceCheckWizard(bool quiet);
    void RunScaleBarCheckWizard(bool quiet);
    void RunAngleCheckWizard(bool quiet);
    void RunADMCheckWizard(bool quiet);
    void RunAdmCompensationWizard(bool quiet);
    void RunAngleCompensationWizard(bool quiet);
    void RunScanAxesCompensationWizard(bool quiet);

    // ---- LmfAtsDriverBase ------------------------------------------------------

    // Every Stop ends the motion waits.
    bool& MotionAbortFlag() override { return stopFlag; }
    // Onto the measurement target with firmware 1.1, a target and LMF
    // library 1.3; otherwise a searching move.
    SearchLockStart SendGoToSearchLock(const Vector& rtp) override;
    bool IsPointedOnly(std::int32_t reflectorType) const override;
    int NotReadyPausesAfterPositioning() const override { return 2; }

    QString SimulatorName() const override;
    const lmf::IID& TrackerEventsIid() const override;
    const char* MissingAts600ViewMessage() const override;
    bool HandsSelectedTargetOnlyWhenReady() const override { return true; }
    bool SharesTrackerWithScanner() const override { return false; }
    bool SimulatorEndsAtOnce() const override { return false; }
    bool ListsTipsBesideTheirProbe() const override { return true; }
    // The check menu, while the tracker is let go for its wizards.
    void RunReleasedTrackerChecks() override;
    bool AnnouncesFoundDefaultReflector() const override { return true; }
    bool AnnouncesTipWithoutWindow() const override { return true; }
    bool TipReadGoesOnAfterEmptyException() const override { return true; }
    bool SendsPositionAtOnceWithoutWindow() const override { return false; }
    // The controller reports no features to this driver; a stationary point
    // leaves its report text.
    bool TakesFeatureResults() const override { return false; }
    bool ReportsStationaryPoints() const override { return true; }

    // The estimate writes the host's regions or lines over the controller's.
    bool EstimateReplacesControllerShapes() const override { return true; }

    // The level frame takes (-first, second), the current inclination
    // (-second, first); the compensation needs firmware 1.1, refused with a
    // box whatever the host's interaction mode.
    LmfLevelAxes LevelFrameAxes() const override { return LmfLevelAxes::MinusFirstSecond; }
    LmfLevelAxes NivelAxes() const override { return LmfLevelAxes::MinusSecondFirst; }
    bool LevelCompFirmwareSupported() override;
    bool NotesUnreadExternalStation() const override { return false; }

    // The changed list is read back when the camera dialog closes.
    void OnAreaScanChanged() override;
    void OnLineScanChanged() override;

private:
    void RunWizard(const LmfWizard& wizard, bool quiet);
};
