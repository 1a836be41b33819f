/*
 * Turns the host's one-line scan text into lengths in metres. Parse strips the suffix, takes the
 * unit from the prefix, then has NumberAfter fetch the number behind each letter code. Whether the
 * text is a line scan decides which codes are read after the point spacing.
 */
#include "vantorel/app/namedparameterset.h"

#include <cmath>

namespace {

constexpr double kMetresPerMillimetre = 0.001;
constexpr double kMetresPerInch = 0.0254;

// The number right behind the code, when the code is there and a number
// follows it: an optional sign, digits and at most one decimal point.
bool NumberAfter(const QString& text, const QString& code, double& value) {
    const qsizetype at = text.indexOf(code);
    if (at < 0)
        return false;
    qsizetype end = at + code.size();
    const qsizetype start = end;
    if (end < text.size() && (text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+')))
        ++end;
    bool point = false;
    bool digits = false;
    for (; end < text.size(); ++end) {
        const QChar c = text[end];
        // QChar::isDigit also accepts digits of other scripts, so the code limit keeps to ASCII.
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            // The next code's letter ends the number: "P2LW50" gives 2 for "P".
            break;
        }
    }
    if (!digits)
        return false;
    bool ok = false;
    value = text.mid(start, end - start).toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

bool NamedParameterSet::SendsPoints(const QString& text) {
    return text.endsWith(QLatin1Char('P'));
}

bool NamedParameterSet::IsLineScan(const QString& text) {
    // At least 1, so a text that begins with "LW" is not a line scan.
    return text.indexOf(QLatin1String("LW")) >= 1;
}

bool NamedParameterSet::Parse(const QString& text, NamedParameterSet& out) {
    NamedParameterSet set;
    QString body = text;
    set.sendPoints = SendsPoints(text);
    if (set.sendPoints || body.endsWith(QLatin1Char('C')))
        body.chop(1);
    const double scale =
        body.startsWith(QLatin1String("mm")) ? kMetresPerMillimetre : kMetresPerInch;
    set.lineScan = IsLineScan(body);

    double value = 0.0;
    if (!NumberAfter(body, QStringLiteral("P"), value) || value <= 0.0)
        return false;
    set.pointSpacing = value * scale;
    if (set.lineScan) {
        if (!NumberAfter(body, QStringLiteral("LW"), value) || value <= 0.0)
            return false;
        set.lineWidth = value * scale;
        if (body.contains(QLatin1String("LtoL"))) {
            if (!NumberAfter(body, QStringLiteral("LtoL"), value) || value < 0.0)
                return false;
            set.lineToLine = value * scale;
        }
    } else if (body.contains(QLatin1String("GSW"))) {
        // No sign check here, unlike the other lengths: a negative width is accepted.
        if (!NumberAfter(body, QStringLiteral("GSW"), value))
            return false;
        set.growShrinkWidth = value * scale;
    }
    out = set;
    return true;
}
