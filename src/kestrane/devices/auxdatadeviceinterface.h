#pragma once
// The base of the auxiliary devices on a serial port (weather stations):
// the port in use and a stored setting. A device searches the ports and
// connects itself; the base finds nothing.
#include "framework/object.h"

#include <QString>

class AuxDataDeviceInterface : public CObject {
    DECLARE_SERIAL(AuxDataDeviceInterface)
public:
    AuxDataDeviceInterface() = default;
    ~AuxDataDeviceInterface() override = default;

    // Record: version byte 0 (read and ignored on load).
    void Serialize(CArchive& ar) override;

    // Finds the device on a port and connects to it.
    virtual bool SearchAndConnect();
    virtual bool Disconnect();
    virtual bool HasItemList();

    QString portName; // "COM%d"
    double storedSetting = 0.0;
};
