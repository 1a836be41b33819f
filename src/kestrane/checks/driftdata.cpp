/*
 * Works out how far a point has moved from its reference and reads or writes the point's record.
 * ComputeDelta needs both positions set first, and IsValid judges what it left.
 */
#include "kestrane/checks/driftdata.h"

#include "framework/archive.h"

IMPLEMENT_SERIAL(DriftData, CObject, 0)

namespace {
constexpr BYTE kRecordVersion = 1;
} // namespace

DriftData::DriftData() = default;

DriftData::~DriftData() = default;

bool DriftData::IsValid() const {
    return magnitude != 0.0 && valid;
}

void DriftData::ComputeDelta() {
    delta = measuredPosition - referencePosition;
    magnitude = delta.Length();
    valid = true;
}

void DriftData::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        referencePosition.Serialize(ar);
        referenceObservation.Serialize(ar);
        ar << kRecordVersion << name << inUse << referenceByIFM << measuredByIFM;
        return;
    }
    // Read into a copy, so a record that ends early changes nothing.
    DriftData loaded(*this);
    loaded.referencePosition.Serialize(ar);
    loaded.referenceObservation.Serialize(ar);
    BYTE version = 0;
    ar >> version >> loaded.name >> loaded.inUse;
    // A version 0 record ends after inUse, so reading two more flags would take the bytes of
    // whatever follows it in the archive.
    if (version != 0)
        ar >> loaded.referenceByIFM >> loaded.measuredByIFM;
    *this = loaded;
}
