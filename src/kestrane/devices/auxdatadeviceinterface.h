#pragma once
// The base of the auxiliary devices on a serial port (weather stations):
// the port in use and a stored setting. A device searches the ports and
// connects itself; the base finds nothing.
#include "framework/object.h"
#include "ulvo/serialcommhelper.h"
#include "ulvo/ulvoobarray.h"

#include <QString>

class AuxiliaryDataItem;

class AuxDataDeviceInterface : public CObject {
    DECLARE_SERIAL(AuxDataDeviceInterface)
public:
    AuxDataDeviceInterface() = default;
    ~AuxDataDeviceInterface() override = default;

    // Record: version byte 0 (read and ignored on load).
    void Serialize(CArchive& ar) override;

    // Finds the device on a port and connects to it.
    virtual bool SearchAndConnect();
    // Copies of the device's items into `items` (its old items deleted);
    // with `wait` false a busy item list answers false at once.
    virtual bool GetItems(UlvoObArray<AuxiliaryDataItem>& items, bool& wait);
    virtual bool Disconnect();
    virtual bool HasItemList();

    QString portName; // "COM%d"
    double storedSetting = 0.0;
    SerialCommHelper serialHelper;
};
