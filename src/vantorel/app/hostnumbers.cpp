#include "vantorel/app/hostnumbers.h"

#include "ulvo/ulvomath.h"

#include <cmath>
#include <cwchar>
#include <string>

namespace HostNumbers {

bool Holds(const Field& field, double value) {
    if (!std::isfinite(value))
        return false;
    if (field.whole && value != std::trunc(value))
        return false;
    const bool aboveLow = field.lowIncluded ? value >= field.low : value > field.low;
    return aboveLow && value <= field.high;
}

std::optional<double> Read(const QString& text, const Field& field) {
    const std::wstring wide = text.toStdWString();
    wchar_t* end = nullptr;
    const double value = std::wcstod(wide.c_str(), &end);
    if (end == wide.c_str())
        return std::nullopt;
    // A count is taken only when it is whole: "2.5" or "1e308" are never
    // read as the 2 or 1 they start with. The range is checked on the
    // number as sent, so the rounding never pushes a bound out of it.
    if (!Holds(field, value))
        return std::nullopt;
    return field.whole ? value : AdjustDoubleForRounding(value);
}

std::optional<double> Checked(const Field& field, double value) {
    if (!Holds(field, value))
        return std::nullopt;
    return value;
}

QString RefusalLine(const Field& field, double value) {
    return QString::asprintf("%s %g refused: it must be a %s %s %g and at most %g.", field.name,
                             value, field.whole ? "whole number" : "number",
                             field.lowIncluded ? "of at least" : "above", field.low, field.high);
}

} // namespace HostNumbers
