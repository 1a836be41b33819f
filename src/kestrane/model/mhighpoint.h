#pragma once
// A high point: the extreme point along or away from one axis of the
// working frame, sampled at an increment and optionally reset after the
// target has moved back by a distance.
#include "kestrane/model/macquisition.h"

class MHighPoint : public MAcquisition {
    DECLARE_SERIAL(MHighPoint)
public:
    MHighPoint();
    MHighPoint(const MHighPoint& other);
    ~MHighPoint() override;

    // The acquisition's part, then all five cells below.
    MHighPoint& operator=(const MHighPoint& other);
    MHighPoint& operator=(const MEntity& other) override;
    MHighPoint* MakeNew() const override;
    MHighPoint* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    MParamDoubleLength samplingIncrement;
    MParamCombo workingFrameAxis; // "   X", "   Y", "   Z"
    MParamCombo pointType;        // "Along Axis", "From Axis"
    MParamBool allowReset;
    MParamDoubleLength resetDistance;

protected:
    void SerializeRecord(EntityRecord& record) override;
};
