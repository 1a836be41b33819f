/*
 * Ties a spatial-scan acquisition to the common check base: construction supplies and names the
 * scan, and validation rewrites it from its own current state.
 */
#include "kestrane/checks/ballbar.h"

#include "kestrane/model/mspatialscan.h"
#include "ulvo/ulvolang.h"

IMPLEMENT_SERIAL(BallBar, OpCheck, 0)

namespace {
constexpr BYTE kRecordVersion = 0;
} // namespace

BallBar::BallBar() : BallBar(nullptr) {}

BallBar::BallBar(TrackerWrapper* wrapper) : OpCheck(wrapper, new MSpatialScan) {
    GetAcquisition()->name = UlvoLang.Translate(QStringLiteral("BallBar Acquisition"));
}

BallBar::~BallBar() = default;

void BallBar::Serialize(CArchive& ar) {
    SerializeBaseAndVersion(ar, kRecordVersion);
}

bool BallBar::ValidateAcquisition(bool) {
    auto* scan = static_cast<MSpatialScan*>(GetAcquisition());
    // The returned entity is owned by this local and freed on return.
    const std::unique_ptr<MEntity> state(scan->GetAppropriateState());
    *scan = *state;
    return true;
}
