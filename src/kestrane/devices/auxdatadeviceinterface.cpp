#include "kestrane/devices/auxdatadeviceinterface.h"

#include "framework/archive.h"
#include "ulvo/auxiliarydataitem.h"

IMPLEMENT_SERIAL(AuxDataDeviceInterface, CObject, 0)

void AuxDataDeviceInterface::Serialize(CArchive& ar) {
    BYTE version = 0;
    if (ar.IsStoring())
        ar << version;
    else
        ar >> version;
}

bool AuxDataDeviceInterface::SearchAndConnect() {
    return false;
}

bool AuxDataDeviceInterface::GetItems(UlvoObArray<AuxiliaryDataItem>&, bool&) {
    return false;
}

bool AuxDataDeviceInterface::Disconnect() {
    return false;
}

bool AuxDataDeviceInterface::HasItemList() {
    return false;
}
