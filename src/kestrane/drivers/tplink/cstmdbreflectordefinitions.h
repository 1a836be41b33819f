#pragma once
// The reflector definitions of a tracker's calibration database.
#include "kestrane/drivers/tplink/cstmdbinterfacewrapper.h"

class CSTReflectorDefinition : public CObject {
public:
    QString name;
    double angle1 = 0.0;   // radians
    double angle2 = 0.0;   // radians
    double distance = 0.0; // metres
    qint32 accuratelyDefined = 0;
};

class CSTMDBReflectorDefinitions : public CSTMDBInterfaceWrapper {
public:
    // The definitions of "ReflectorDefsTable"; false when it cannot be read.
    int Load() override;

    virtual bool ReadReflectorTable();
    // From the first row while the name is there.
    virtual void FillDefinitions();
};
