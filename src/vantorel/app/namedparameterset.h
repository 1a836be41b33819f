#pragma once
// The host names the scan settings of a scan within perimeters in one text:
// a unit ("mm" or "in"; anything else counts as inches), letter codes each
// followed by its number ("P" point spacing, "GSW" grow-shrink width, "LW"
// line width, "LtoL" line-to-line spacing) and a suffix that picks what the
// scan sends ("P" points, "C" or none cloud points). A set with "LW" past
// its first character is a line scan, any other an area scan. Plain Qt Core,
// so the fuzz target builds it on its own.
#include <QString>

struct NamedParameterSet {
    // The grow-shrink width of an area set that gives none: the region keeps
    // its own.
    static constexpr double kUnchanged = -10000.0;

    bool lineScan = false;
    // "Send Points" rather than "Send Cloud Points".
    bool sendPoints = false;
    // Metres.
    double pointSpacing = 0.0254;
    double lineWidth = 0.0254;
    double lineToLine = 0.0;
    double growShrinkWidth = kUnchanged;

    // What the set asks for, read before it is parsed: the template to use.
    static bool IsLineScan(const QString& text);
    static bool SendsPoints(const QString& text);

    // False, out untouched, when the point spacing (or a line set's line
    // width) is missing, not a finite number or not above 0, the
    // line-to-line spacing is below 0, or the grow-shrink width is not a
    // finite number.
    static bool Parse(const QString& text, NamedParameterSet& out);
};
