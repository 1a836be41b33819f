#include "kestrane/drivers/totalstation/ruvavgsiprocessor.h"

#include <QStringList>
#include <optional>

namespace {

constexpr double kInchesPerMetre = 1.0 / 0.0254;
constexpr double kInchesPerFoot = 12.0;

// The data digits as a whole number; none when a character is not a digit.
std::optional<qint64> Digits(const QString& data) {
    if (data.isEmpty() || data.size() > 16)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : data) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// An angle in degrees from its raw digits and unit character.
std::optional<double> Angle(qint64 raw, QChar unit) {
    switch (unit.toLatin1()) {
    case '2': // gon, five decimals
        return double(raw) * 1e-5 * 0.9;
    case '3': // decimal degrees, five decimals
        return double(raw) * 1e-5;
    case '4': { // degrees, minutes, seconds and tenths of a second
        const qint64 tenths = raw % 10;
        const qint64 seconds = (raw / 10) % 100;
        const qint64 minutes = (raw / 1000) % 100;
        const qint64 degrees = raw / 100000;
        if (seconds >= 60 || minutes >= 60)
            return std::nullopt;
        return double(degrees) + double(minutes) / 60.0 +
               (double(seconds) + double(tenths) / 10.0) / 3600.0;
    }
    case '5': // mil (6400 to the circle), four decimals
        return double(raw) * 1e-4 * 360.0 / 6400.0;
    default:
        return std::nullopt;
    }
}

// A distance in inches from its raw digits and unit character.
std::optional<double> Distance(qint64 raw, QChar unit) {
    switch (unit.toLatin1()) {
    case '0': // millimetres
        return double(raw) * 1e-3 * kInchesPerMetre;
    case '1': // thousandths of a foot
        return double(raw) * 1e-3 * kInchesPerFoot;
    case '6': // tenths of a millimetre
        return double(raw) * 1e-4 * kInchesPerMetre;
    case '7': // ten-thousandths of a foot
        return double(raw) * 1e-4 * kInchesPerFoot;
    case '8': // hundredths of a millimetre
        return double(raw) * 1e-5 * kInchesPerMetre;
    default:
        return std::nullopt;
    }
}

} // namespace

bool RuvavGSIProcessor::ProcessGSI(const QString& line, GSINameVector& names) {
    names.clear();
    QString text = line.trimmed();
    if (text.startsWith(QLatin1Char('*')))
        text.remove(0, 1);
    bool wellFormed = true;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        // Index, four information characters, sign, at least one digit.
        if (word.size() < 8)
            continue;
        bool isIndex = false;
        const int index = word.left(2).toInt(&isIndex);
        if (!isIndex ||
            (index != kHorizontalAngle && index != kVerticalAngle && index != kSlopeDistance))
            continue;
        const QChar unit = word.at(5);
        const QChar sign = word.at(6);
        const std::optional<qint64> raw = Digits(word.mid(7));
        if ((sign != QLatin1Char('+') && sign != QLatin1Char('-')) || !raw) {
            wellFormed = false;
            continue;
        }
        const std::optional<double> value =
            index == kSlopeDistance ? Distance(*raw, unit) : Angle(*raw, unit);
        if (!value) {
            wellFormed = false;
            continue;
        }
        GSIName entry;
        entry.wordIndex = index;
        entry.name = index == kHorizontalAngle ? QStringLiteral("Hz")
                     : index == kVerticalAngle ? QStringLiteral("V")
                                               : QStringLiteral("SlopeDistance");
        entry.value = sign == QLatin1Char('-') ? -*value : *value;
        names.append(entry);
    }
    double horizontal = 0.0;
    double vertical = 0.0;
    double distance = 0.0;
    return wellFormed && Measurement(names, horizontal, vertical, distance);
}

bool RuvavGSIProcessor::Measurement(const GSINameVector& names, double& horizontal,
                                    double& vertical, double& distanceInches) {
    bool haveHorizontal = false;
    bool haveVertical = false;
    bool haveDistance = false;
    for (const GSIName& entry : names) {
        if (entry.wordIndex == kHorizontalAngle) {
            horizontal = entry.value;
            haveHorizontal = true;
        } else if (entry.wordIndex == kVerticalAngle) {
            vertical = entry.value;
            haveVertical = true;
        } else if (entry.wordIndex == kSlopeDistance) {
            distanceInches = entry.value;
            haveDistance = true;
        }
    }
    return haveHorizontal && haveVertical && haveDistance;
}
