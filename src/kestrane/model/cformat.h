#pragma once
// Fixed-decimal text as the C format "%.*f" writes it, in the C notation
// whatever the process locale. Qt's own formatting drops the sign of a
// negative zero, which "%f" keeps ("-0.000000").
#include <QString>
#include <cmath>

inline QString CFormatFixed(double value, int precision) {
    QString text = QString::asprintf("%.*f", precision, value);
    if (std::signbit(value) && !std::isnan(value) && !text.startsWith(QLatin1Char('-')))
        text.prepend(QLatin1Char('-'));
    return text;
}
