#pragma once
// A scan the total station steers itself, point by point along lines laid
// inside one perimeter: parallel lines cut by planes swept across a closed
// perimeter, or short lines across an open one followed as a corridor, with
// fans at its bends. Coordinates are the station's frame in inches.
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "ulvo/vectorarray.h"

#include <memory>
#include <vector>

class PerimeterScanParams;
class RuvavTotalStationLowLevel;

class ScanLine {
public:
    Vector start;
    Vector end;
    int reversed = 0; // the serpentine order swapped the ends
    Vector sweepOrigin;
    Vector sweepNormal;
};

class RuvavTotalStationScan {
public:
    // A sweep stops after this many lines, whatever the perimeter.
    static constexpr int kMaximumLines = 10000;

    RuvavTotalStationScan(RuvavTotalStationLowLevel* driver, const PerimeterScanParams& params);
    ~RuvavTotalStationScan();
    RuvavTotalStationScan(const RuvavTotalStationScan&) = delete;
    RuvavTotalStationScan& operator=(const RuvavTotalStationScan&) = delete;

    bool Perform();
    bool PrepareScanLines();
    void GenerateCorridorLines();
    // False, with no lines, for a line spacing of 0 or less.
    bool GeneratePlaneSweepLines(const Transform& sweepFrame);
    bool IntersectPerimeterWithPlane(const Transform& inverseFrame, Vector& first, Vector& second);
    bool ScanAlongLine(const Vector& start, const Vector& end);
    void ClearScanLines();

    VectorArray perimeter;
    int isArea = 0;
    Transform planeFrame;
    double planeRms = 0.0;
    int serpentine = 0;
    int breakGroupsByScanlines = 0;
    bool showScanlines = false;
    double pointSpacing = 0.0; // inches
    double lineSpacing = 0.0;
    double lineLength = 0.0;
    double gridRotation = 0.0; // degrees
    double accuracyFactor = 1.0;
    std::vector<std::unique_ptr<ScanLine>> lines;
    bool running = false;
    RuvavTotalStationLowLevel* driver;

private:
    void Show(ScanLine& line);
    void ReverseEverySecondLine();
};
