// The ATS-L's own start-up hooks and event handlers.
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"
#include "vendor/lmf/lmfevents.h"

using namespace lmf;

// ---- The start-up's hooks ------------------------------------------------------------

QString RuvavLMFATSLLowLevel::SimulatorName() const {
    return QStringLiteral("ats800simulator");
}

const IID& RuvavLMFATSLLowLevel::TrackerEventsIid() const {
    return LmfTrackerEvents::kAtsLIid;
}

void RuvavLMFATSLLowLevel::ClearFamilyScanFlags() {
    m_bFeatureScanActive = false;
}
