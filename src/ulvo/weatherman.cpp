#include "ulvo/weatherman.h"

#include "framework/archive.h"
#include "framework/clock.h"
#include "framework/log.h"
#include "ulvo/recordversion.h"

#include <cmath>
#include <limits>

namespace {
constexpr BYTE kWeatherManVersion = 1;

// False for NaN too.
bool FiniteAsFloat(double value) {
    return std::abs(value) <= double(std::numeric_limits<float>::max());
}
} // namespace

bool WeatherMan::IsPossible(double celsius, double mmHg, double percent) {
    return FiniteAsFloat(celsius) && FiniteAsFloat(mmHg) && FiniteAsFloat(percent) &&
           celsius > kAbsoluteZeroCelsius && mmHg > 0.0 && percent >= 0.0 && percent <= 100.0;
}

bool WeatherMan::Admit(double celsius, double mmHg, double percent, const QString& source) {
    if (IsPossible(celsius, mmHg, percent))
        return true;
    AppLog::Warning(QStringLiteral("Weather from %1 refused: %2 C, %3 mmHg, %4 % is not what air "
                                   "can be; the last good weather stays")
                        .arg(source)
                        .arg(celsius, 0, 'g', 8)
                        .arg(mmHg, 0, 'g', 8)
                        .arg(percent, 0, 'g', 8));
    return false;
}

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
