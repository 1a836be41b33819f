#pragma once
// What an instrument that lays its own scan lines inside perimeters is told
// for one perimeter scan, filled by the perimeter-scan process from the
// acquisition's cells. Lengths are metres.
#include <cstdint>

class PerimeterScanParams {
public:
    std::int32_t accuracy = 0; // "Fast", "Standard", "Precise"
    double lineLength = 0.5;
    double lineSpacing = 0.01;
    double pointSpacing = 0.01;
    double gridRotation = 0.002;
    bool serpentine = false;
    bool showScanlines = false;
    bool breakGroupsByScanlines = false;
};
