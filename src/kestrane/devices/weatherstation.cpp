#include "kestrane/devices/weatherstation.h"

#include "framework/archive.h"

IMPLEMENT_SERIAL(WeatherStation, CObject, 0)

void WeatherStation::Serialize(CArchive& ar) {
    BYTE version = 0;
    if (ar.IsStoring())
        ar << version;
    else
        ar >> version;
}
