/*
 * Stores and loads one item; both branches must keep the same field order for records to load.
 */
#include "ulvo/auxiliarydataitem.h"

#include "framework/archive.h"

IMPLEMENT_SERIAL(AuxiliaryDataItem, CObject, 0)

void AuxiliaryDataItem::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << BYTE(0) << name << value << unit;
        return;
    }
    BYTE version = 0;
    QString readName;
    double readValue = 0.0;
    QString readUnit;
    ar >> version >> readName >> readValue >> readUnit;
    // Assigned only after all reads, so a read that throws leaves the item unchanged.
    name = readName;
    value = readValue;
    unit = readUnit;
}
