#pragma once
// What a scanning instrument is told for one device scan of its regions,
// filled by the Nova-scan process from the acquisition's cells. Lengths are
// metres; the choices are the item indices of the profile's combo cells.
#include <cstdint>

class DeviceScanParams {
public:
    std::int32_t scanRate = 0; // "Full" ... "30kHz"
    double minDistance = 0.0;
    // 0 or less: no distance range is sent.
    double maxDistance = 0.0;
    // The profile's flags: the processor sends cloud points, and one cloud
    // per region.
    bool sendCloudPoints = false;
    bool separateClouds = false;
    double resolution1 = 0.0;
    double resolution2 = 0.0;
    std::int32_t scanType = 0;   // "Rectangle", "Dome", "Polygon", "Pointlist"
    std::int32_t memoryType = 0; // 0 internal memory, 2 SD card
    std::int32_t scanMode = 0;   // "Continuous", "StopAndGo"
};
