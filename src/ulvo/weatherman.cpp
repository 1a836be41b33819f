/*
 * Decides which weather readings are physically possible and keeps one reading with a validity
 * flag for each value. The admission checks are static and change no stored reading: a caller
 * passes candidate values through Admit or AdmitStationReading first and stores them afterwards,
 * since the setters accept whatever they are given. Serialize writes and reads the values, the
 * flags and the time stamp in one fixed order.
 */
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
    // The comparison is false for infinity as well. A finite double such as 1e39 also fails,
    // because the largest float is about 3.4e38.
    return std::abs(value) <= double(std::numeric_limits<float>::max());
}

bool PossibleTemperatureAndPressure(double celsius, double mmHg) {
    return FiniteAsFloat(celsius) && FiniteAsFloat(mmHg) &&
           celsius > WeatherMan::kAbsoluteZeroCelsius && mmHg > 0.0;
}

bool PossibleHumidity(double percent) {
    return FiniteAsFloat(percent) && percent >= 0.0 && percent <= 100.0;
}
} // namespace

bool WeatherMan::IsPossible(double celsius, double mmHg, double percent) {
    return PossibleTemperatureAndPressure(celsius, mmHg) && PossibleHumidity(percent);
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

bool WeatherMan::AdmitStationReading(double celsius, double mmHg, double& percent,
                                     double lastGoodPercent, const QString& source) {
    // The same test fails again inside Admit, so this call writes the log line and returns false,
    // with percent unchanged.
    if (!PossibleTemperatureAndPressure(celsius, mmHg))
        return Admit(celsius, mmHg, percent, source);
    // This comes before the humidity test: 103 becomes 100 and passes, while 106 stays as it is,
    // fails and is replaced below.
    if (percent > 100.0 && percent <= kHumidityReadAsFull)
        percent = 100.0;
    if (PossibleHumidity(percent))
        return true;
    AppLog::Warning(QStringLiteral("Humidity from %1 refused: %2 % is not what air can be; the "
                                   "last good humidity of %3 % stays")
                        .arg(source)
                        .arg(percent, 0, 'g', 8)
                        .arg(lastGoodPercent, 0, 'g', 8));
    // The replacement is not tested here, so the caller must pass a humidity it has already
    // accepted.
    percent = lastGoodPercent;
    return true;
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
    // The fields are read into a fresh object and assigned together, so an exception partway
    // through leaves the present reading intact.
    WeatherMan loaded;
    std::int64_t timeStamp = 0;
    ar >> loaded.m_temperature >> loaded.m_pressure >> loaded.m_humidity >>
        loaded.m_temperatureValid >> loaded.m_pressureValid >> loaded.m_humidityValid >> timeStamp;
    loaded.m_timeStamp = timeStamp;
    *this = loaded;
}
