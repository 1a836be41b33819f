/*
 * Manages a group of poly-lines and answers questions about them by walking the list. A record
 * holds the group's settings followed by each line's own complete record, so PolyLine::Serialize()
 * does the inner part in both directions.
 */
#include "ostwick/polylines.h"

#include "ostwick/ostwickrecord.h"

IMPLEMENT_SERIAL(PolyLines, CObject, 0)

namespace {
constexpr BYTE kPolyLinesVersion = 0;
// Version, the new flag and an empty point count.
constexpr qint64 kMinPolyLineBytes = 4;
} // namespace

PolyLine& PolyLines::AddLine() {
    return m_lines.Append(std::make_unique<PolyLine>());
}

bool PolyLines::HasLinesDefined() const {
    for (const auto& line : m_lines)
        if (line->HasLineDefined())
            return true;
    return false;
}

bool PolyLines::HasNewLinesDefined() const {
    // Both conditions must hold for the same line: a new line with one point does not count.
    for (const auto& line : m_lines)
        if (line->newLine && line->HasLineDefined())
            return true;
    return false;
}

bool PolyLines::GetRefDistFromCentroid(const Transform& instrumentToWorking, double& metres) const {
    QList<const VectorArray*> sets;
    // Collects pointers to the lines' own arrays, not copies, so they hold only while m_lines is
    // unchanged.
    for (const auto& line : m_lines)
        sets.append(&line->points);
    return ScanShape::RefDistFromCentroid(sets, instrumentToWorking, metres);
}

void PolyLines::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kPolyLinesVersion << pointSpacing << lineToLineDistance << lineWidth << refDistance
           << lineToLineMode << groupFlag;
        m_lines.Store(ar);
        return;
    }
    TransactionalLoad(*this, [&](PolyLines& fresh) {
        OstwickRecord::ReadVersion(ar, kPolyLinesVersion, "PolyLines");
        ar >> fresh.pointSpacing >> fresh.lineToLineDistance >> fresh.lineWidth >>
            fresh.refDistance >> fresh.lineToLineMode >> fresh.groupFlag;
        // The factory supplies default lines, and Load() then has each read its own record. At 4
        // bytes or more apiece, 100 lines need at least 400 bytes to follow.
        fresh.m_lines.Load(ar, kMinPolyLineBytes,
                           [](CArchive&) { return std::make_unique<PolyLine>(); });
    });
}
