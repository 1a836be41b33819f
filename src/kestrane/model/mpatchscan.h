#pragma once
// Patch scans: small square regions of a size and angle around points
// picked in the host, held as the acquisition's scan regions. MPatchScanL is
// the variant without the angle-of-incidence and signal filters.
#include "kestrane/model/mregionscan.h"

// The cells both patch scans have over the region scan's.
template <class Scan> class MPatchScanCells : public Scan {
public:
    MParamDoubleLength patchSize;
    MParamDouble patchAngle; // degrees
    MParamBool separateCloudsPerPatch;
    MParamButton addPatchPtsButton;
    MParamButton viewPatchesButton;

protected:
    MPatchScanCells();
    MPatchScanCells(const MPatchScanCells& other) = delete;
    // The scan's part, the shared cells and these; the buttons keep their
    // texts.
    MPatchScanCells& operator=(const MPatchScanCells& other);
    void SetNamesForTranslation() override;
};

class MPatchScan : public MPatchScanCells<MFilteredRegionScan> {
    DECLARE_SERIAL(MPatchScan)
public:
    MPatchScan();
    MPatchScan(const MPatchScan& other);
    ~MPatchScan() override;

    // The acquisition's part, the value cells and the scan regions; the
    // buttons keep their texts.
    MPatchScan& operator=(const MPatchScan& other);
    MPatchScan& operator=(const MEntity& other) override;
    MPatchScan* MakeNew() const override;
    MPatchScan* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;

protected:
    void SerializeRecord(EntityRecord& record) override;
};

class MPatchScanL : public MPatchScanCells<MRegionScan> {
    DECLARE_SERIAL(MPatchScanL)
public:
    MPatchScanL();
    MPatchScanL(const MPatchScanL& other);
    ~MPatchScanL() override;

    // The acquisition's part, the value cells and the scan regions; the
    // buttons keep their texts.
    MPatchScanL& operator=(const MPatchScanL& other);
    MPatchScanL& operator=(const MEntity& other) override;
    MPatchScanL* MakeNew() const override;
    MPatchScanL* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;

protected:
    void SerializeRecord(EntityRecord& record) override;
};
