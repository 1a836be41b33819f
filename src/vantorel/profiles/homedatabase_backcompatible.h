#pragma once
// A record the profile store carries only so that older profile files and
// settings archives read; nothing uses its values.
#include "framework/object.h"
#include "ulvo/vector.h"

#include <QString>

class HomeDataBase_BackCompatible : public CObject {
    DECLARE_SERIAL(HomeDataBase_BackCompatible)
public:
    HomeDataBase_BackCompatible();
    ~HomeDataBase_BackCompatible() override;

    // Version 0, written bare; read alike whatever its version byte says.
    void Serialize(CArchive& ar) override;

    Vector position;
    QString text;
    qint32 integer = 1;
    double first = 0.0;
    double second = 0.01905;
    double third = 0.0;
    double fourth = 0.01905;
    qint32 secondInteger = 0;
};
