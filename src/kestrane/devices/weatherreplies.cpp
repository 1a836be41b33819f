#include "kestrane/devices/weatherreplies.h"

#include <QRegularExpression>
#include <QtEndian>
#include <cmath>

namespace WeatherReplies {

namespace {

const QString kNoReading = QStringLiteral("---");

// A number that is not finite ("nan", "inf", "1e400") is no reading.
std::optional<double> Number(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> NumberAfter(const QString& reply, const QString& key, qsizetype from = 0) {
    const std::optional<QString> text = ValueAfter(reply, key, from);
    return text ? Number(*text) : std::nullopt;
}

} // namespace

AtMeteoValues ParseAtMeteoValues(const QString& line) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList tokens = line.split(blanks, Qt::SkipEmptyParts);
    AtMeteoValues parsed;
    if (tokens.size() > 1) {
        bool ok = false;
        const int status = tokens[1].toInt(&ok);
        if (ok)
            parsed.status = status;
    }
    for (int i = 0; i < 4; ++i) {
        const qsizetype at = 3 + 2 * i;
        if (at >= tokens.size() || tokens[at].contains(QStringLiteral("-.-")))
            continue;
        if (const std::optional<double> value = Number(tokens[at])) {
            parsed.values[i] = *value;
            parsed.present[i] = true;
        }
    }
    parsed.values[2] *= kHectopascalToMmHg;
    return parsed;
}

std::optional<LoopReading> ParseLoopPacket(QByteArrayView packet) {
    if (packet.size() != kLoopPacketSize || packet[0] != '\x01')
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(packet.data());
    const qint16 tenthsF = qFromLittleEndian<qint16>(bytes + 1);
    const qint16 thousandthsInHg = qFromLittleEndian<qint16>(bytes + 8);
    LoopReading reading;
    reading.fahrenheit = tenthsF / 10.0;
    reading.mmHg = thousandthsInHg / 1000.0 * 25.4;
    reading.humidity = bytes[10];
    return reading;
}

std::optional<QString> ValueAfter(const QString& reply, const QString& key, qsizetype from) {
    const qsizetype found = reply.indexOf(key, from);
    if (found < 0)
        return std::nullopt;
    const qsizetype start = found + key.size();
    qsizetype end = start;
    while (end < reply.size() && !reply[end].isSpace())
        ++end;
    return reply.mid(start, end - start);
}

std::optional<ThommenReading> ParseThommenReading(const QString& reply) {
    if (reply.size() < kThommenShortestReply)
        return std::nullopt;
    const std::optional<double> pressure = NumberAfter(reply, QStringLiteral("BARO "));
    const std::optional<double> humidity = NumberAfter(reply, QStringLiteral("HUMI "));
    const std::optional<double> temperature = NumberAfter(reply, QStringLiteral("TEMP1 "));
    if (!pressure || !humidity || !temperature || *temperature == 0.0)
        return std::nullopt;
    return ThommenReading{*pressure, *humidity, *temperature};
}

ThommenTpReading ParseThommenTpReading(const QString& reply) {
    ThommenTpReading reading;
    const auto text = [&reply](const char* key, qsizetype from = 0) {
        return ValueAfter(reply, QLatin1String(key), from).value_or(QString());
    };
    reading.pressureText = text("BARO ");
    reading.humidityText = text("HUMI ");
    reading.temperatureText = text("TEMP1 ");
    reading.altitudeText = text("ALTI ");
    reading.dewPointText = text("DEW ");
    const qsizetype temp1 = reply.indexOf(QStringLiteral("TEMP1 "));
    if (temp1 >= 0)
        reading.temperature2Text = text("TEMP2 ", temp1 + 6);
    reading.pressure = Number(reading.pressureText);
    reading.humidity = Number(reading.humidityText);
    reading.temperature = Number(reading.temperatureText);
    reading.temperature2 = Number(reading.temperature2Text);
    reading.altitude = Number(reading.altitudeText);
    for (const QString* value : {&reading.pressureText, &reading.humidityText,
                                 &reading.temperatureText, &reading.altitudeText}) {
        if (*value == kNoReading)
            reading.noReading = true;
    }
    return reading;
}

} // namespace WeatherReplies
