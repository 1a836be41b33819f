/*
 * Turns the general acquisition into a timed stream purely by presetting inherited cells. The
 * class adds no cells, so copying and assignment rest on MAcquisition.
 */
#include "kestrane/model/mtemporalscan.h"

#include "kestrane/model/entityrecord.h"

IMPLEMENT_SERIAL(MTemporalScan, MAcquisition, 0)

namespace {

constexpr BYTE kTemporalScanVersion = 0;

} // namespace

MTemporalScan::MTemporalScan() {
    SetTypeName(QStringLiteral("Temporal Scan"));
    name = GetTypeName();
    m_imageIndex = 3;
    m_acmode = 3;
    sampleRate.SetValue(3.0);
    stopTrigger.SetValue(1);
    points.SetValue(100);
    pauseAtBeamBreak.SetValue(1);
    stableRecovery.SetValue(0);
    samplesPerPt.SetValue(1);
}

MTemporalScan::MTemporalScan(const MTemporalScan& other) : MTemporalScan() {
    *this = other;
}

MTemporalScan::~MTemporalScan() = default;

MTemporalScan& MTemporalScan::operator=(const MTemporalScan& other) {
    // No self-check is needed at this level, as nothing is assigned beyond the base part.
    MAcquisition::operator=(other);
    return *this;
}

MTemporalScan& MTemporalScan::operator=(const MEntity& other) {
    return *this = SourceOf<MTemporalScan>(other);
}

MTemporalScan* MTemporalScan::MakeNew() const {
    return new MTemporalScan;
}

MTemporalScan* MTemporalScan::MakeNewCopy() const {
    return new MTemporalScan(*this);
}

void MTemporalScan::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    // No cell follows, yet the byte has to stay: it is part of the stored layout, and reading that
    // skipped it would leave it to be taken for the next item.
    record.Version(kTemporalScanVersion);
}
