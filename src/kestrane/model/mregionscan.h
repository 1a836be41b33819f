#pragma once
// The cells area and patch scans share: the accuracy and the distance window
// of every region scan, and the angle-of-incidence and signal filters of the
// variants that have them. Each scan keeps its own record routine: the
// records' layouts differ and stay as they are.
#include "kestrane/model/macquisition.h"

class MRegionScan : public MAcquisition {
public:
    MParamCombo accuracy; // "Fast", "Standard", "Precise"
    MParamDoubleLength minDistance;
    MParamDoubleLength maxDistance;

protected:
    MRegionScan();
    MRegionScan(const MRegionScan& other) = delete;
    // The acquisition's part, the scan regions and the shared cells.
    MRegionScan& operator=(const MRegionScan& other);
    void SetNamesForTranslation() override;
};

class MFilteredRegionScan : public MRegionScan {
public:
    MParamDouble aoiFilter;   // degrees
    MParamCombo signalFilter; // "Off", "Low", "Medium", "High"

protected:
    MFilteredRegionScan();
    MFilteredRegionScan(const MFilteredRegionScan& other) = delete;
    MFilteredRegionScan& operator=(const MFilteredRegionScan& other);
    // "Signal Filter" keeps its texts.
    void SetNamesForTranslation() override;
};
