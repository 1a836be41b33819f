#pragma once
// Area scans: the instrument scans the regions (the acquisition's scan
// regions) that the operator defines from points or perimeters taken in the
// host. MAreaScanL is the variant without the angle-of-incidence and signal
// filters.
#include "kestrane/model/mregionscan.h"

// The cells both area scans have over the region scan's; "Measure PPt
// Distances" keeps its texts.
template <class Scan> class MAreaScanCells : public Scan {
public:
    MParamBool separateCloudsPerRegion;
    MParamButton checkSetRegionsButton;
    MParamButton measurePPtDistancesButton;
    MParamButton addPerimeterPtsButton;
    MParamButton addPerimeterPerimsButton;

protected:
    MAreaScanCells();
    MAreaScanCells(const MAreaScanCells& other) = delete;
    // The scan's part, the shared cells and these; the buttons keep their
    // texts.
    MAreaScanCells& operator=(const MAreaScanCells& other);
    void SetNamesForTranslation() override;
    // The acquisition's part of the record and the cells both area scans
    // write, up to version 2 of their record; the record's version.
    BYTE SerializeAreaCells(EntityRecord& record, BYTE currentVersion);
};

class MAreaScan : public MAreaScanCells<MFilteredRegionScan> {
    DECLARE_SERIAL(MAreaScan)
public:
    MAreaScan();
    MAreaScan(const MAreaScan& other);
    ~MAreaScan() override;

    // The acquisition's part, the value cells and the scan regions; the
    // buttons keep their texts.
    MAreaScan& operator=(const MAreaScan& other);
    MAreaScan& operator=(const MEntity& other) override;
    MAreaScan* MakeNew() const override;
    MAreaScan* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;

protected:
    void SerializeRecord(EntityRecord& record) override;
};

class MAreaScanL : public MAreaScanCells<MRegionScan> {
    DECLARE_SERIAL(MAreaScanL)
public:
    MAreaScanL();
    MAreaScanL(const MAreaScanL& other);
    ~MAreaScanL() override;

    // The acquisition's part, the value cells and the scan regions; the
    // buttons keep their texts.
    MAreaScanL& operator=(const MAreaScanL& other);
    MAreaScanL& operator=(const MEntity& other) override;
    MAreaScanL* MakeNew() const override;
    MAreaScanL* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;

protected:
    void SerializeRecord(EntityRecord& record) override;
};
