#pragma once
// One weather reading: air temperature (degrees Celsius), pressure (mmHg)
// and relative humidity (%), each with its own validity, and the time the
// reading was taken.
#include <QString>
#include <QtGlobal>

class CArchive;

class WeatherMan {
public:
    // A humidity of -42 marked valid means "not read": a caller that wants
    // no fresh reading passes a record marked so and gets it back unchanged.
    static constexpr float kNotRead = -42.0f;
    static constexpr double kMmHgPerInHg = 25.4;

    WeatherMan() = default;

    float GetTemperature() const { return m_temperature; }
    float GetPressure() const { return m_pressure; }
    float GetHumidity() const { return m_humidity; }
    // Each setter stores the value and marks it valid.
    void SetTemperature(float celsius);
    void SetPressure(float mmHg);
    void SetHumidity(float percent);

    bool ValidTemperature() const { return m_temperatureValid; }
    bool ValidPressure() const { return m_pressureValid; }
    bool ValidHumidity() const { return m_humidityValid; }
    bool AllValid() const { return m_temperatureValid && m_pressureValid && m_humidityValid; }
    // Marks every value invalid; the values and the time stamp stay.
    void InvalidateAll();

    void MarkNotRead() { SetHumidity(kNotRead); }
    bool IsMarkedNotRead() const { return m_humidityValid && m_humidity == kNotRead; }

    // Seconds since 1970 (UTC); 0 when none was set.
    qint64 GetTimeStamp() const { return m_timeStamp; }
    void SetTimeStamp(qint64 secondsSince1970) { m_timeStamp = secondsSince1970; }
    // The time stamp becomes now (the framework clock).
    void StampNow();

    // The units the host and the displays use.
    float GetTemperatureF() const { return float(CelsiusToFahrenheit(m_temperature)); }
    void SetTemperatureF(float fahrenheit) {
        SetTemperature(float(FahrenheitToCelsius(fahrenheit)));
    }
    float GetPressureInHg() const { return float(m_pressure / kMmHgPerInHg); }
    void SetPressureInHg(float inHg) { SetPressure(float(inHg * kMmHgPerInHg)); }
    static double CelsiusToFahrenheit(double celsius) { return celsius * 9.0 / 5.0 + 32.0; }
    static double FahrenheitToCelsius(double fahrenheit) { return (fahrenheit - 32.0) * 5.0 / 9.0; }

    // What air can be: each value finite as the float it is kept in, a
    // temperature above absolute zero, a pressure above 0 and a humidity
    // from 0 to 100 %. A reading outside it is physically impossible and
    // is never kept or applied to a tracker, wherever it comes from.
    static constexpr double kAbsoluteZeroCelsius = -273.15;
    static bool IsPossible(double celsius, double mmHg, double percent);
    // IsPossible; a refused reading is logged with the name of its source.
    static bool Admit(double celsius, double mmHg, double percent, const QString& source);
    // A weather station's reading. A temperature or pressure that air cannot
    // have refuses the whole reading, as Admit does. A humidity up to 105 %
    // is read as 100 %: capacitive sensors read a little above 100 % near
    // condensation. Any other humidity that air cannot have is refused
    // alone, logged, and `percent` becomes `lastGoodPercent`: the reading's
    // temperature and pressure, which weigh far more in the refraction, are
    // kept.
    static constexpr double kHumidityReadAsFull = 105.0;
    static bool AdmitStationReading(double celsius, double mmHg, double& percent,
                                    double lastGoodPercent, const QString& source);

    bool operator==(const WeatherMan& other) const = default;

    // Record: version byte, temperature, pressure, humidity (floats), the
    // three validity flags, the time stamp (int64).
    void Serialize(CArchive& ar);

private:
    float m_temperature = 0.0f;
    float m_pressure = 0.0f;
    float m_humidity = 0.0f;
    bool m_temperatureValid = false;
    bool m_pressureValid = false;
    bool m_humidityValid = false;
    qint64 m_timeStamp = 0;
};
