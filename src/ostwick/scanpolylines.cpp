/*
 * Keeps the groups of a line scan and turns selected points or perimeters into new ones. Each
 * accepted input becomes a group of its own with a single line, made by AddGroupWithLine(), which
 * also works out the group's reference distance. The public add functions refuse inputs of fewer
 * than two points before they get there.
 */
#include "ostwick/scanpolylines.h"

#include "ostwick/ostwickrecord.h"

IMPLEMENT_SERIAL(ScanPolyLines, CObject, 0)

namespace {
constexpr BYTE kScanPolyLinesVersion = 0;
// Version, four doubles, the mode, the flag and an empty line count.
constexpr qint64 kMinGroupBytes = 1 + 4 * 8 + 4 + 1 + 2;
} // namespace

// Marks the lines as no longer new, so HasNewLinesDefined() is false for each group until a line
// is added or flagged again.
void ScanPolyLines::Refresh() {
    for (const auto& group : m_groups)
        for (int i = 0; i < group->GetLineCount(); ++i)
            group->GetLine(i).newLine = false;
}

PolyLines& ScanPolyLines::AddPolyLines() {
    return m_groups.Append(std::make_unique<PolyLines>());
}

bool ScanPolyLines::HasPolyLinesDefined() const {
    for (const auto& group : m_groups)
        if (group->HasLinesDefined())
            return true;
    return false;
}

void ScanPolyLines::AddGroupWithLine(const VectorArray& points,
                                     const Transform& instrumentToWorking) {
    PolyLines& group = AddPolyLines();
    group.AddLine().points = points;
    double metres = 0.0;
    // The centroid distance comes in metres while refDistance is kept in inches. Without a
    // distance the field keeps its default of 0.
    if (group.GetRefDistFromCentroid(instrumentToWorking, metres))
        group.refDistance = metres * ScanShape::kInchesPerMetre;
}

bool ScanPolyLines::AddPolyLineFromSelectedPts(const VectorArray& points,
                                               const Transform& instrumentToWorking) {
    if (points.GetSize() < 2)
        return false;
    AddGroupWithLine(points, instrumentToWorking);
    return true;
}

bool ScanPolyLines::AddPolyLineFromSelectedPerims(const QList<SelectedPerimeter>& perimeters,
                                                  const Transform& instrumentToWorking) {
    bool added = false;
    for (const SelectedPerimeter& perimeter : perimeters) {
        VectorArray points = perimeter.points;
        // Repeats the first point to close the outline: a square of four corners becomes five
        // points, and one already closed is left alone. A single point is not doubled, or it would
        // pass the size test below as a line of no length.
        if (perimeter.closed && points.GetSize() >= 2 && points[0] != points[points.GetSize() - 1])
            points.Add(points[0]);
        // A perimeter that is too short is skipped without stopping the rest; the result is true
        // if at least one was added.
        if (points.GetSize() < 2)
            continue;
        AddGroupWithLine(points, instrumentToWorking);
        added = true;
    }
    return added;
}

bool ScanPolyLines::ClearLinesAndAddLineFromVectorArray(const VectorArray& points,
                                                        const Transform& instrumentToWorking) {
    // Tested before the clear, so too few points leave the existing lines in place.
    if (points.GetSize() < 2)
        return false;
    ClearAllPolyLines();
    return AddPolyLineFromSelectedPts(points, instrumentToWorking);
}

void ScanPolyLines::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kScanPolyLinesVersion;
        m_groups.Store(ar);
        return;
    }
    TransactionalLoad(*this, [&](ScanPolyLines& fresh) {
        OstwickRecord::ReadVersion(ar, kScanPolyLinesVersion, "ScanPolyLines");
        // The smallest group takes 40 bytes, so a count of 3 needs at least 120 more. Each group
        // then loads its own lines.
        fresh.m_groups.Load(ar, kMinGroupBytes,
                            [](CArchive&) { return std::make_unique<PolyLines>(); });
    });
}
