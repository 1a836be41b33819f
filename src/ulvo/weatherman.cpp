#include "ulvo/weatherman.h"

#include "framework/archive.h"
#include "framework/clock.h"
#include "ulvo/recordversion.h"

namespace {
constexpr BYTE kWeatherManVersion = 1;
} // namespace

void WeatherMan::SetTemperature(float celsius) {
    m_temperature = celsius;
    m_temperatureValid = true;
}

void WeatherMan::SetPressure(float mmHg) {
    m_pressure = mmHg;
    m_pressureValid = true;
}

void WeatherMan::SetHumidity(float percent) {
    m_humidity = percent;
    m_humidityValid = true;
}

void WeatherMan::InvalidateAll() {
    m_temperatureValid = false;
    m_pressureValid = false;
    m_humidityValid = false;
}

void WeatherMan::StampNow() {
    m_timeStamp = Clock::CurrentLocalTime().toSecsSinceEpoch();
}

void WeatherMan::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kWeatherManVersion << m_temperature << m_pressure << m_humidity << m_temperatureValid
           << m_pressureValid << m_humidityValid << std::int64_t(m_timeStamp);
        return;
    }
    UlvoRecord::ReadVersion(ar, kWeatherManVersion, "WeatherMan");
    WeatherMan loaded;
    std::int64_t timeStamp = 0;
    ar >> loaded.m_temperature >> loaded.m_pressure >> loaded.m_humidity >>
        loaded.m_temperatureValid >> loaded.m_pressureValid >> loaded.m_humidityValid >> timeStamp;
    loaded.m_timeStamp = timeStamp;
    *this = loaded;
}
