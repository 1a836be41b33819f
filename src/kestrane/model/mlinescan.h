#pragma once
// A line scan: the instrument scans the poly-lines (the acquisition's scan
// poly-lines) that the operator defines from points taken in the host.
#include "kestrane/model/macquisition.h"

class MLineScan : public MAcquisition {
    DECLARE_SERIAL(MLineScan)
public:
    MLineScan();
    MLineScan(const MLineScan& other);
    ~MLineScan() override;

    // The acquisition's part, the value cells and the scan poly-lines; the
    // buttons keep their texts.
    MLineScan& operator=(const MLineScan& other);
    MLineScan& operator=(const MEntity& other) override;
    MLineScan* MakeNew() const override;
    MLineScan* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    // "Separate Clouds Per Line" and "Measure LPt Distances" keep their
    // texts.
    void SetNamesForTranslation() override;

    MParamCombo accuracy; // "Fast", "Standard", "Precise"
    MParamBool separateCloudsPerLine;
    MParamButton checkSetLinesButton;
    MParamButton measureLPtDistancesButton;
    MParamButton addLinePtsButton;
    MParamButton addLinePerimsButton;
    MParamDoubleLength minDistance;
    MParamDoubleLength maxDistance;

protected:
    void SerializeRecord(EntityRecord& record) override;
};
