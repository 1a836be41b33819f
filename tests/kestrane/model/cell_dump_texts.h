/*
 * Builds one line of text per parameter cell, starting with the cell's kind and name and followed
 * by its value, with Number giving the double and length helpers the same number format.
 */
#pragma once
// Expected cell texts in the form CellDump writes them, for the tables of
// the default tests.
#include <QString>
#include <QStringList>

// Twelve significant digits without trailing zeros: 0.0254 stays "0.0254" and 100.0 becomes "100".
inline QString Number(double value) {
    return QString::number(value, 'g', 12);
}

inline QString BoolCellText(const char* name, bool value) {
    return QStringLiteral("Bool %1 = %2").arg(QLatin1String(name), value ? "true" : "false");
}

inline QString IntCellText(const char* name, int value) {
    return QStringLiteral("Int %1 = %2").arg(QLatin1String(name)).arg(value);
}

inline QString DoubleCellText(const char* name, double value) {
    return QStringLiteral("Double %1 = %2").arg(QLatin1String(name), Number(value));
}

inline QString LengthCellText(const char* name, double metres) {
    return QStringLiteral("Length %1 = %2 m").arg(QLatin1String(name), Number(metres));
}

inline QString ComboCellText(const char* name, int selected, const QStringList& options,
                             int kind = 0) {
    // Selecting 1 among Fast, Standard and Precise gives "= 1 of [Fast|Standard|Precise], kind 0"
    // after the name.
    return QStringLiteral("Combo %1 = %2 of [%3], kind %4")
        .arg(QLatin1String(name))
        .arg(selected)
        .arg(options.join(QLatin1Char('|')))
        .arg(kind);
}

inline QString ButtonCellText(const char* label, const char* caption) {
    return QStringLiteral("Button %1 = %2").arg(QLatin1String(label), QLatin1String(caption));
}
