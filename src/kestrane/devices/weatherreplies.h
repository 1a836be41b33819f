#pragma once
// The replies of the weather stations, read from their bytes: the AT meteo
// station's values line, the Perception II LOOP packet and the Thommen
// "readall" reply in its two readings. No port, no state.
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace WeatherReplies {

// "St: <status> <label> <v1> <label> <v2> <label> <v3> <label> <v4>": a value
// that is absent, "-.-", no number or not finite is missing. The third value is a
// pressure in hPa; `values` holds it in mmHg.
struct AtMeteoValues {
    int status = -1;
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    bool present[4] = {false, false, false, false};
    // Temperature, pressure and humidity (values 1, 3 and 4) all present.
    bool Complete() const { return present[0] && present[2] && present[3]; }
};
AtMeteoValues ParseAtMeteoValues(const QString& line);

constexpr double kHectopascalToMmHg = 0.750061683;

// The LOOP packet: 18 bytes starting with 0x01; inside temperature in tenths
// of a degree Fahrenheit at bytes 1 and 2, barometer in thousandths of an
// inch of mercury at bytes 8 and 9 (both signed little-endian), inside
// humidity in percent at byte 10.
struct LoopReading {
    double fahrenheit = 0.0;
    double mmHg = 0.0;
    double humidity = 0.0;
};
constexpr int kLoopPacketSize = 18;
std::optional<LoopReading> ParseLoopPacket(QByteArrayView packet);

// The text that follows `key` up to the next blank (or the end), searched
// from `from`; nothing when the key is absent.
std::optional<QString> ValueAfter(const QString& reply, const QString& key, qsizetype from = 0);

// The external Thommen's reading: a reply of at least 90 characters with
// finite numbers after "BARO ", "HUMI " and "TEMP1 "; a temperature of
// exactly 0 counts as no reading.
struct ThommenReading {
    double pressure = 0.0;
    double humidity = 0.0;
    double temperature = 0.0;
};
constexpr int kThommenShortestReply = 90;
std::optional<ThommenReading> ParseThommenReading(const QString& reply);

// The TP-Link driver's Thommen reading: the value texts of six keys ("TEMP2 "
// searched after "TEMP1 ") and their numbers. "---" is no reading, nor is a
// number that is not finite.
struct ThommenTpReading {
    QString pressureText, temperatureText, temperature2Text, humidityText, altitudeText,
        dewPointText;
    std::optional<double> pressure, temperature, temperature2, humidity, altitude;
    // Pressure, temperature and humidity all read.
    bool Complete() const { return pressure && temperature && humidity; }
    // Pressure, humidity, temperature or altitude said "---".
    bool noReading = false;
};
ThommenTpReading ParseThommenTpReading(const QString& reply);

} // namespace WeatherReplies
