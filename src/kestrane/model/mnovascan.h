#pragma once
// A Nova scan: the scanning instrument scans the regions (the acquisition's
// scan regions) in its own modes, rates and memory. It has two pairs of
// distance cells: the first pair (created as "Min Distance" and "Max
// Distance", 0.01 m each) holds the angular resolutions and is shown under
// their names once translated; the second pair is the distance filter.
#include "kestrane/model/macquisition.h"

class MNovaScan : public MAcquisition {
    DECLARE_SERIAL(MNovaScan)
public:
    MNovaScan();
    MNovaScan(const MNovaScan& other);
    ~MNovaScan() override;

    // The acquisition's part, the nine value cells and the scan regions; the
    // buttons keep their texts.
    MNovaScan& operator=(const MNovaScan& other);
    MNovaScan& operator=(const MEntity& other) override;
    MNovaScan* MakeNew() const override;
    MNovaScan* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    MParamCombo memoryType; // "Internal Memory", "SD Card"
    MParamDoubleLength horizontalResolution;
    MParamDoubleLength verticalResolution;
    MParamCombo scanMode; // "Continuous", "StopAndGo"
    MParamCombo scanType; // "Rectangle", "Dome", "Polygon", "Pointlist"
    MParamCombo scanRate; // "Full" ... "30kHz"; shown as "Rate Type" once translated
    MParamBool separateCloudsPerRegion;
    MParamButton addPerimeterPtsButton;
    MParamButton addPerimeterPerimsButton;
    MParamDoubleLength minDistance;
    MParamDoubleLength maxDistance;
    MParamButton showRegionsButton;

protected:
    // The version byte is read but every version holds the same fields.
    void SerializeRecord(EntityRecord& record) override;
};
