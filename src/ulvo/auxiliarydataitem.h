#pragma once
// A named value with its unit, as an auxiliary device reports it.
#include "framework/object.h"

#include <QString>

class AuxiliaryDataItem : public CObject {
    DECLARE_SERIAL(AuxiliaryDataItem)
public:
    AuxiliaryDataItem() = default;
    AuxiliaryDataItem(const QString& itemName, double itemValue, const QString& itemUnit)
        : name(itemName), value(itemValue), unit(itemUnit) {}
    AuxiliaryDataItem(const AuxiliaryDataItem&) = default;
    AuxiliaryDataItem& operator=(const AuxiliaryDataItem&) = default;

    // Record: version byte 0, name, value (double), unit.
    void Serialize(CArchive& ar) override;

    QString name;
    double value = 0.0;
    QString unit;
};
