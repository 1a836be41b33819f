#pragma once
// A ring scan: lines around the instrument between two zenith angles, at a
// line and point spacing measured at a reference distance.
#include "kestrane/model/macquisition.h"

class MRingScan : public MAcquisition {
    DECLARE_SERIAL(MRingScan)
public:
    MRingScan();
    MRingScan(const MRingScan& other);
    ~MRingScan() override;

    // The acquisition's part, then all eight cells below.
    MRingScan& operator=(const MRingScan& other);
    MRingScan& operator=(const MEntity& other) override;
    MRingScan* MakeNew() const override;
    MRingScan* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    MParamCombo accuracy; // "Fast", "Standard", "Precise"
    MParamDoubleLength lineToLineDist;
    MParamDoubleLength pointToPointDist;
    MParamDoubleLength refDistance;
    MParamDouble maxZenith; // degrees
    MParamDouble minZenith; // degrees
    MParamDoubleLength minDistance;
    MParamDoubleLength maxDistance;

protected:
    void SerializeRecord(EntityRecord& record) override;
};
