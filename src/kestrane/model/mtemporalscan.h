#pragma once
// A temporal scan: points streamed at the sample rate until the beam
// breaks.
#include "kestrane/model/macquisition.h"

class MTemporalScan : public MAcquisition {
    DECLARE_SERIAL(MTemporalScan)
public:
    MTemporalScan();
    MTemporalScan(const MTemporalScan& other);
    ~MTemporalScan() override;

    // The acquisition's part only.
    MTemporalScan& operator=(const MTemporalScan& other);
    MTemporalScan& operator=(const MEntity& other) override;
    MTemporalScan* MakeNew() const override;
    MTemporalScan* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;

protected:
    // A lone version byte.
    void SerializeRecord(EntityRecord& record) override;
};
