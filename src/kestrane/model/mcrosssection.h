#pragma once
// A cross section: points where the moving target crosses a value on one
// axis of the working frame, sampled at an increment.
#include "kestrane/model/macquisition.h"

class MCrossSection : public MAcquisition {
    DECLARE_SERIAL(MCrossSection)
public:
    MCrossSection();
    MCrossSection(const MCrossSection& other);
    ~MCrossSection() override;

    // The acquisition's part, then all four cells below.
    MCrossSection& operator=(const MCrossSection& other);
    MCrossSection& operator=(const MEntity& other) override;
    MCrossSection* MakeNew() const override;
    MCrossSection* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    MParamDoubleLength samplingIncrement;
    MParamCombo workingFrameAxis; // "   X", "   Y", "   Z"
    MParamDoubleLength axisCrossValue;
    MParamBool useClosestPoint;

protected:
    void SerializeRecord(EntityRecord& record) override;
};
