#pragma once
// One drift reference point: where the point was when it was added and
// where it was measured last. Positions are metres; observations are
// distance (metres) and the two angles (degrees).
#include "framework/object.h"
#include "ulvo/vector.h"

#include <QString>

class DriftData : public CObject {
    DECLARE_SERIAL(DriftData)
public:
    DriftData();
    DriftData(const DriftData& other) = default;
    DriftData& operator=(const DriftData& other) = default;
    ~DriftData() override;

    // A delta was computed and is not exactly zero.
    bool IsValid() const;
    // delta = measured - reference, its length, and the valid flag.
    void ComputeDelta();

    // Record: reference position, reference observation, version byte (1),
    // name, in use, reference by IFM, measured by IFM (the two flags absent
    // in version 0, which keeps them as they were). The measurement, delta
    // and valid flag are not stored: a loaded point has no measurement.
    void Serialize(CArchive& ar) override;

    QString name;
    Vector referencePosition;
    Vector referenceObservation;
    bool referenceByIFM = true;
    Vector measuredPosition;
    Vector measuredObservation;
    bool measuredByIFM = true;
    Vector delta;
    double magnitude = 0.0;
    bool inUse = true;
    bool valid = false;
};
