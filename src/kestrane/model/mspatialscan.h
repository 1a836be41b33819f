#pragma once
// A spatial scan: a point each time the target has moved by the increment.
// Its two count cells trade display names: the first base cell (the samples
// per point elsewhere) shows as "Points", the second as "Samples/Pt.".
#include "kestrane/model/macquisition.h"

class MSpatialScan : public MAcquisition {
    DECLARE_SERIAL(MSpatialScan)
public:
    MSpatialScan();
    MSpatialScan(const MSpatialScan& other);
    ~MSpatialScan() override;

    // The acquisition's part, then the increment (0 or less becomes the
    // default 0.00381 m).
    MSpatialScan& operator=(const MSpatialScan& other);
    MSpatialScan& operator=(const MEntity& other) override;
    MSpatialScan* MakeNew() const override;
    MSpatialScan* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    double GetIncrement() const { return increment.GetValue(); }
    // Stored as given.
    void SetIncrement(const double& metres) { increment.SetValue(metres); }

    MParamDoubleLength increment;

protected:
    void SerializeRecord(EntityRecord& record) override;
};
