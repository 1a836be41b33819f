#pragma once
// The driver of the Ruvav ATS-L laser trackers, reached through the LMF
// automation objects. It adds to the base it shares with the ATS driver its
// name, its persisted flags, the feature-scan flag, its settings record, the
// start-up's family checks, its own event handlers and the scan targets its
// reflector library lists.
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"

class RuvavLMFATSLLowLevel : public LmfAtsDriverBase {
    DECLARE_SERIAL(RuvavLMFATSLLowLevel)
public:
    static constexpr BYTE kRecordVersion = 5;

    // Made through the run-time class: no callback, reports go nowhere.
    RuvavLMFATSLLowLevel();
    explicit RuvavLMFATSLLowLevel(TrackerLLCallBack* callback);

    // ---- TrackerLowLevel ------------------------------------------------------

    // The base record, the start parameters, then version 5 and the
    // driver's own fields. A record that ends early changes nothing.
    void Serialize(CArchive& ar) override;
    void EditTrackerSettings() override;
    void PopTrackerSpecificSettingsDlg() override;
    void TkrUtilities() override;

    // ---- LmfAtsDriverBase ------------------------------------------------------

    // The camera scan's feature phase measures on the controller's
    // camera-scan targets.
    lmf::LmfPtr<lmf::LmfTarget>
    CameraScanTarget(const lmf::LmfPtr<lmf::LmfTarget>& target) override;
};
