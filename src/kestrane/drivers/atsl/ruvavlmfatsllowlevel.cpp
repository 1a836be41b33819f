#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"

#include "framework/archive.h"
#include "kestrane/base/recordrollback.h"
#include "kestrane/base/tkrstartparams.h"
#include "ulvo/ulvolang.h"

IMPLEMENT_SERIAL(RuvavLMFATSLLowLevel, LmfAtsDriverBase, 0)

RuvavLMFATSLLowLevel::RuvavLMFATSLLowLevel() : RuvavLMFATSLLowLevel(nullptr) {}

RuvavLMFATSLLowLevel::RuvavLMFATSLLowLevel(TrackerLLCallBack* callback)
    : LmfAtsDriverBase(callback, LmfTraitsOf(LmfFamily::ATSL)) {
    SetTrackerName(Tr("Ruvav LMF_ATS"));
}

// ---- Settings record ----------------------------------------------------------------

void RuvavLMFATSLLowLevel::Serialize(CArchive& ar) {
    SerializeAllOrNothing(
        ar,
        [this](CArchive& record) {
            StoreSharedRecord(record, kRecordVersion);
            record << m_bSendCloudWithFeatures;
        },
        [this](CArchive& record) {
            // A later version is read as far as this one knows it.
            if (LoadSharedRecord(record, 0xFF) >= 5)
                record >> m_bSendCloudWithFeatures;
        });
}

// ---- Settings dialog --------------------------------------------------------------------

void RuvavLMFATSLLowLevel::EditTrackerSettings() {
    settings.PopDlg(this, 1, Tr("Ruvav ATS"));
}

lmf::LmfPtr<lmf::LmfTarget>
RuvavLMFATSLLowLevel::CameraScanTarget(const lmf::LmfPtr<lmf::LmfTarget>& target) {
    if (const auto camera = target.Query<lmf::LmfCameraScanTarget>())
        return camera->MeasurementTarget();
    return nullptr;
}
