#pragma once
// Area scans: the instrument scans the regions (the acquisition's scan
// regions) that the operator defines from points or perimeters taken in the
// host. MAreaScanL is the variant without the angle-of-incidence and signal
// filters.
#include "kestrane/model/mregionscan.h"

class MAreaScan : public MFilteredRegionScan {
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
    // "Signal Filter" and "Measure PPt Distances" keep their texts.
    void SetNamesForTranslation() override;

    MParamBool separateCloudsPerRegion;
    MParamButton checkSetRegionsButton;
    MParamButton measurePPtDistancesButton;
    MParamButton addPerimeterPtsButton;
    MParamButton addPerimeterPerimsButton;

protected:
    void SerializeRecord(EntityRecord& record) override;
};

class MAreaScanL : public MRegionScan {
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
    // "Measure PPt Distances" keeps its texts.
    void SetNamesForTranslation() override;

    MParamBool separateCloudsPerRegion;
    MParamButton checkSetRegionsButton;
    MParamButton measurePPtDistancesButton;
    MParamButton addPerimeterPtsButton;
    MParamButton addPerimeterPerimsButton;

protected:
    void SerializeRecord(EntityRecord& record) override;
};
