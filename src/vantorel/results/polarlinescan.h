#pragma once
// One line of an ASCII polar data file, read the way the C library's scanf
// reads "%s%lf%lf%lf" or "%lf%lf%lf": blanks, tabs and commas separate the
// fields, a number is the longest prefix that reads as one (the rest of its
// token is left for the next field), and the count of fields converted
// stops at the first that does not convert. No fixed buffers: a name of any
// length is read, and one longer than kMaxNameLength makes the line fit no
// preset. Plain Qt Core, so the fuzzer builds it alone.
#include <QString>

struct PolarLineFields {
    QString name;
    double values[3] = {0.0, 0.0, 0.0};
    // The fields converted, the name included; -1 for a line with no
    // field at all (scanf's EOF).
    int count = -1;
};

namespace PolarLineScan {

inline constexpr int kMaxNameLength = 299;

// True when the line holds any of the comment characters.
bool IsComment(const QString& line, const QString& commentCharacters);
// With named, a name comes before the three numbers.
PolarLineFields Scan(const QString& line, bool named);

} // namespace PolarLineScan
