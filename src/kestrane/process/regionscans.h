#pragma once
// The six region scans: area (regions), line (poly-lines), ring (rings about
// the instrument), patch (squares about picked points), Nova (a scanning
// instrument's own device scan) and perimeter (lines laid inside perimeters).
#include "kestrane/process/regionscanno.h"

class AreaScanNO : public RegionScanNO {
public:
    AreaScanNO();
    NotificationObject* MakeNewCopy() const override;

private:
    bool StartDriverScan(TrackerLowLevel& driver, bool sendCloud) override;
};

class LineScanNO : public RegionScanNO {
public:
    LineScanNO();
    NotificationObject* MakeNewCopy() const override;

private:
    bool LoadShape() override;
    bool StartDriverScan(TrackerLowLevel& driver, bool sendCloud) override;
    bool ScanRunning(TrackerLowLevel& driver) override;
    bool SendStoredData(TrackerLowLevel& driver) override;
};

class RingScanNO : public RegionScanNO {
public:
    RingScanNO();
    NotificationObject* MakeNewCopy() const override;

private:
    // Rings need no shape.
    bool LoadShape() override { return true; }
    bool StartDriverScan(TrackerLowLevel& driver, bool sendCloud) override;
    bool ScanRunning(TrackerLowLevel& driver) override;
};

class PatchScanNO : public RegionScanNO {
public:
    PatchScanNO();
    NotificationObject* MakeNewCopy() const override;

private:
    // The patches are rebuilt about their saved centres with the cells' size
    // and angle before the regions are loaded.
    bool LoadShape() override;
    bool StartDriverScan(TrackerLowLevel& driver, bool sendCloud) override;
};

class NovaScanNO : public RegionScanNO {
public:
    NovaScanNO();
    NotificationObject* MakeNewCopy() const override;

private:
    bool StartDriverScan(TrackerLowLevel& driver, bool sendCloud) override;
};

class PerimeterScanNO : public RegionScanNO {
public:
    PerimeterScanNO();
    NotificationObject* MakeNewCopy() const override;

private:
    bool StartDriverScan(TrackerLowLevel& driver, bool sendCloud) override;
    // The instrument has sent its points already.
    bool SendStoredData(TrackerLowLevel&) override { return true; }
};
