#pragma once
// The scan poly-lines of a line scan: groups of poly-lines, each group with
// its own scan settings, every point in the host's world frame (inches).
#include "framework/object.h"
#include "ostwick/ownedlist.h"
#include "ostwick/polylines.h"
#include "ostwick/scanshape.h"
#include "ulvo/transform.h"
#include "ulvo/vectorarray.h"

#include <QList>

class ScanPolyLines : public CObject {
    DECLARE_SERIAL(ScanPolyLines)
public:
    ScanPolyLines() = default;
    ScanPolyLines(const ScanPolyLines&) = default;
    ScanPolyLines& operator=(const ScanPolyLines&) = default;

    // Called once after the lines were read back from a controller: every
    // poly-line now matches the controller, so none counts as new.
    virtual void Refresh();

    int GetPolyLinesCount() const { return m_groups.Count(); }
    // Throws std::invalid_argument for an index outside the list.
    PolyLines& GetPolyLines(int index) { return m_groups.At(index, "poly-line group"); }
    const PolyLines& GetPolyLines(int index) const { return m_groups.At(index, "poly-line group"); }
    // Appends a new default group and returns it.
    PolyLines& AddPolyLines();
    void RemovePolyLines(int index) { m_groups.RemoveAt(index, "poly-line group"); }
    void ClearAllPolyLines() { m_groups.Clear(); }

    // A group holds a poly-line of two points or more.
    bool HasPolyLinesDefined() const;

    // The host's selections (working frame, inches) with the instrument-to-
    // working transform, which places the instrument for the reference
    // distances. Each adds groups with the default settings and one new
    // poly-line each; false (nothing changed) when no selection has two points.

    // One group with a poly-line through the points.
    bool AddPolyLineFromSelectedPts(const VectorArray& points,
                                    const Transform& instrumentToWorking);
    // One group per perimeter; a closed perimeter's line returns to its first point.
    bool AddPolyLineFromSelectedPerims(const QList<SelectedPerimeter>& perimeters,
                                       const Transform& instrumentToWorking);
    // Replaces every group by one with a poly-line through the points.
    bool ClearLinesAndAddLineFromVectorArray(const VectorArray& points,
                                             const Transform& instrumentToWorking);

    // Version byte, then the groups (count, records).
    void Serialize(CArchive& ar) override;

private:
    void AddGroupWithLine(const VectorArray& points, const Transform& instrumentToWorking);

    OwnedList<PolyLines> m_groups;
};
