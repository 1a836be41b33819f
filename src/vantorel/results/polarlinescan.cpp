/*
 * Splits one text line into an optional name and up to three numbers and reports how many fields
 * were converted. Scan drives a cursor that moves only forward: it skips separators, then takes a
 * token or a number, and stops at the first failure with the fields read so far.
 */
#include "vantorel/results/polarlinescan.h"

#include <QByteArray>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

bool IsBlank(QChar c) {
    // scanf's white space, with the comma the file uses as a separator.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\v') || c == QLatin1Char('\f') || c == QLatin1Char('\r') ||
           c == QLatin1Char(',');
}

class Cursor {
public:
    explicit Cursor(const QString& line) : m_line(line) {}

    // Runs of separators count as one, so "1,,2" yields 1 and 2 with no empty field between them.
    bool SkipBlanks() {
        while (m_at < m_line.size() && IsBlank(m_line.at(m_at)))
            ++m_at;
        return m_at < m_line.size();
    }
    QString Token() {
        const qsizetype start = m_at;
        while (m_at < m_line.size() && !IsBlank(m_line.at(m_at)))
            ++m_at;
        return m_line.mid(start, m_at - start);
    }
    // The longest prefix of the token the C library reads as a number.
    bool Number(double& value) {
        // Created once and kept: numbers need a decimal point whatever locale the process runs in.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        const qsizetype start = m_at;
        // Latin-1 gives one byte per character, so the byte offset strtod_l stops at is also an
        // offset into the line.
        const QByteArray token = Token().toLatin1();
        char* end = nullptr;
        value = strtod_l(token.constData(), &end, cLocale);
        // Steps back to where the number ended: "12-3" gives 12, and the next call reads -3.
        m_at = start + (end - token.constData());
        return end != token.constData();
    }

private:
    const QString& m_line;
    qsizetype m_at = 0;
};

} // namespace

namespace PolarLineScan {

bool IsComment(const QString& line, const QString& commentCharacters) {
    // A match anywhere in the line counts, not just at its start; an empty set matches no line.
    for (const QChar c : commentCharacters)
        if (line.contains(c))
            return true;
    return false;
}

PolarLineFields Scan(const QString& line, bool named) {
    PolarLineFields fields;
    Cursor cursor(line);
    if (!cursor.SkipBlanks())
        return fields;
    fields.count = 0;
    if (named) {
        fields.name = cursor.Token();
        // Returns with the count still 0, which sets an overlong name apart from a blank line's
        // -1.
        if (fields.name.size() > kMaxNameLength)
            return fields;
        ++fields.count;
    }
    for (double& value : fields.values) {
        if (!cursor.SkipBlanks() || !cursor.Number(value))
            return fields;
        ++fields.count;
    }
    return fields;
}

} // namespace PolarLineScan
