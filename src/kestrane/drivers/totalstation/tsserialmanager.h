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

// Holds the line receiver off the replies for the length of a scope; an
// operation around it that holds it off already keeps it so.
class HookSuspension {
public:
    explicit HookSuspension(SerialManager& link) : m_link(link), m_before(link.hookSuspended) {
        m_link.hookSuspended = 1;
    }
    ~HookSuspension() { m_link.hookSuspended = m_before; }
    HookSuspension(const HookSuspension&) = delete;
    HookSuspension& operator=(const HookSuspension&) = delete;

private:
    SerialManager& m_link;
    int m_before;
};
