#pragma once
// A perimeter scan: the instrument fills the perimeters (the acquisition's
// scan regions) with scan lines of a spacing, length and rotation.
#include "kestrane/model/macquisition.h"

class MPerimeterScan : public MAcquisition {
    DECLARE_SERIAL(MPerimeterScan)
public:
    MPerimeterScan();
    MPerimeterScan(const MPerimeterScan& other);
    ~MPerimeterScan() override;

    // The acquisition's part, "Accuracy", the scan regions and the seven
    // other value cells; the buttons keep their texts.
    MPerimeterScan& operator=(const MPerimeterScan& other);
    MPerimeterScan& operator=(const MEntity& other) override;
    MPerimeterScan* MakeNew() const override;
    MPerimeterScan* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    MParamCombo accuracy; // "Fast", "Standard", "Precise"
    MParamDoubleLength lineSpacing;
    MParamDoubleLength pointSpacing;
    MParamButton addPerimeterPtsButton;
    MParamButton addPerimeterPerimsButton;
    MParamDoubleLength lineLength;
    MParamDoubleLength gridRotation; // a length cell, shown in the length unit
    MParamBool serpentineMode;
    MParamBool breakGroupsByScanlines;
    MParamBool showScanlinesInVX;
    MParamButton showRegionsButton;

protected:
    // The version byte is read but every version holds the same fields.
    void SerializeRecord(EntityRecord& record) override;
};
