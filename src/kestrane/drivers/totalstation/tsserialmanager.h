#pragma once
// The total station's line link: a serial line or TCP connection whose
// receiver turns the lines the station sends by itself into points, through
// the driver that owns it.
#include "kestrane/devices/serialmanager.h"

class RuvavTotalStationLowLevel;

class TSSerialManager : public SerialManager {
public:
    TSSerialManager() = default;
    ~TSSerialManager() override;

    void SetOwner(RuvavTotalStationLowLevel* driver) { m_owner = driver; }

    // Runs the owner's GSI reading unless a request waits for its reply.
    QString OnLineReceived() override;

private:
    RuvavTotalStationLowLevel* m_owner = nullptr;
};
