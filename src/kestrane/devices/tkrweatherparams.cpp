#include "kestrane/devices/tkrweatherparams.h"

#include "framework/archive.h"

IMPLEMENT_SERIAL(TkrWeatherParams, CObject, 0)

namespace {
constexpr BYTE kRecordVersion = 1;
} // namespace

TkrWeatherParams::TkrWeatherParams(const TkrWeatherParams& other)
    : CObject(), weather(other.weather), m_source(other.m_source) {}

void TkrWeatherParams::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kRecordVersion << m_source << read;
        weather.Serialize(ar);
        return;
    }
    // Read into a copy that keeps read, so a record that ends early changes
    // nothing and an older one keeps the flag.
    TkrWeatherParams loaded;
    loaded = *this;
    BYTE version = 0;
    ar >> version >> loaded.m_source;
    if (version != 0)
        ar >> loaded.read;
    loaded.weather.Serialize(ar);
    *this = loaded;
}
