#pragma once
// Numbers in the C notation, written and read whatever the process locale.
#include <QString>
#include <cmath>

// Fixed-decimal text as the C format "%.*f" writes it. Qt's own formatting
// drops the sign of a negative zero, which "%f" keeps ("-0.000000").
inline QString CFormatFixed(double value, int precision) {
    QString text = QString::asprintf("%.*f", precision, value);
    if (std::signbit(value) && !std::isnan(value) && !text.startsWith(QLatin1Char('-')))
        text.prepend(QLatin1Char('-'));
    return text;
}

inline bool IsCDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads digits with an optional decimal point from `i` on and leaves `i`
// after them; the number of digits read.
inline int ScanCDecimal(const QString& text, int& i) {
    int digits = 0;
    for (; i < text.size() && IsCDigit(text.at(i)); ++i)
        ++digits;
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        for (; i < text.size() && IsCDigit(text.at(i)); ++i)
            ++digits;
    }
    return digits;
}
