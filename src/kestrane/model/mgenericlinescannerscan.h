#pragma once
// A scan by a line scanner mounted on the tracker: the scanner's own
// software holds the settings, so the acquisition has none of its own.
#include "kestrane/model/macquisition.h"

class MGenericLineScannerScan : public MAcquisition {
    DECLARE_SERIAL(MGenericLineScannerScan)
public:
    MGenericLineScannerScan();
    MGenericLineScannerScan(const MGenericLineScannerScan& other);
    ~MGenericLineScannerScan() override;

    // The acquisition's part, then "No Settings".
    MGenericLineScannerScan& operator=(const MGenericLineScannerScan& other);
    MGenericLineScannerScan& operator=(const MEntity& other) override;
    MGenericLineScannerScan* MakeNew() const override;
    MGenericLineScannerScan* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;

    MParamCombo noSettings; // the single option "No Settings"

protected:
    void SerializeRecord(EntityRecord& record) override;
};
