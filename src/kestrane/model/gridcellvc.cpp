#include "kestrane/model/gridcellvc.h"

#include "kestrane/model/cformat.h"
#include "ulvo/ulvomath.h"

IMPLEMENT_DYNCREATE(GridCellVC, CGridCell)

namespace {

// The number a text of the allowed characters starts with: a sign part of
// "+", "-", "+-" or "-+" (negative when it holds the minus), then digits
// with an optional decimal point. False when no digit follows.
bool ReadNumber(const QString& text, double& value) {
    int i = 0;
    bool negative = false;
    for (int signs = 0; signs < 2 && i < text.size(); ++signs) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('+') && c != QLatin1Char('-'))
            break;
        negative = negative || c == QLatin1Char('-');
        ++i;
    }
    const int start = i;
    if (ScanCDecimal(text, i) == 0)
        return false;
    QString number = text.mid(start, i - start);
    if (number.startsWith(QLatin1Char('.')))
        number.prepend(QLatin1Char('0'));
    const double magnitude = number.toDouble();
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

GridCellVC::GridCellVC() = default;

GridCellVC::~GridCellVC() = default;

bool GridCellVC::IsValidText(const QString& text) {
    int points = 0;
    int minus = 0;
    int plus = 0;
    for (const QChar c : text) {
        if (IsCDigit(c))
            continue;
        if (c == QLatin1Char('.'))
            ++points;
        else if (c == QLatin1Char('-'))
            ++minus;
        else if (c == QLatin1Char('+'))
            ++plus;
        else
            return false;
    }
    return points <= 1 && minus <= 1 && plus <= 1;
}

void GridCellVC::SetText(const QString& text) {
    // A text that is no number ("1e3", "12,5", "-1-") leaves the cell as it was.
    if (!IsValidText(text))
        return;
    // The text the cell shows already is not a new value: the exact one stays.
    const bool shownAlready = !text.isEmpty() && text == CGridCell::GetText();
    double number = 0.0;
    const bool hasNumber = ReadNumber(text, number);
    if (hasNumber)
        m_dValue = number;
    m_strValue = text;
    if (text.isEmpty())
        CGridCell::SetText(QString());
    else
        CGridCell::SetText(CFormatFixed(AdjustDoubleForRounding(m_dValue), m_nPrecision));
    if (hasNumber && !shownAlready) {
        m_dExact = number;
        m_dBaseFactor = 0.0;
    }
    if (!(GetState() & GVIS_MODIFIED))
        SetState(GetState() | GVIS_MODIFIED);
}

bool GridCellVC::ValidateEdit(const QString& text) {
    return IsValidText(text);
}

void GridCellVC::SetValue(const double& value) {
    // A copy: the argument may be this cell's own value.
    const double given = value;
    const double adjusted = AdjustDoubleForRounding(given);
    m_dValue = adjusted;
    // Read back from the text shown, so the value is the one on screen.
    SetText(CFormatFixed(adjusted, m_nPrecision));
    m_dExact = given;
    m_dBaseFactor = 0.0;
}

void GridCellVC::SetScaledValue(double base, double factor) {
    SetValue(base / factor);
    m_dBase = base;
    m_dBaseFactor = factor;
}

double GridCellVC::GetScaledValue(double factor) const {
    if (GetState() & GVIS_MODIFIED)
        return AdjustDoubleForRounding(m_dValue) * factor;
    if (m_dBaseFactor != 0.0 && m_dBaseFactor == factor)
        return m_dBase;
    return m_dExact * factor;
}
