#pragma once
// One group of poly-lines with the scan settings they share: one line of
// the controller's Line Scan profile.
#include "framework/object.h"
#include "ostwick/ownedlist.h"
#include "ostwick/polyline.h"
#include "ostwick/scanshape.h"
#include "ulvo/transform.h"

#include <memory>

class PolyLines : public CObject {
    DECLARE_SERIAL(PolyLines)
public:
    // Settings in the controller's order; lengths in metres.
    double pointSpacing = ScanShape::kDefaultPointSpacing;
    double lineToLineDistance = 0.0;
    double lineWidth = ScanShape::kDefaultLineWidth;
    // Distance from the instrument to the lines, inches (set by the writers).
    double refDistance = 0.0;
    // 1 when a line-to-line distance is in use, else 0.
    std::int32_t lineToLineMode = 0;
    bool groupFlag = true;

    PolyLines() = default;
    PolyLines(const PolyLines&) = default;
    PolyLines& operator=(const PolyLines&) = default;
    std::unique_ptr<PolyLines> Clone() const { return std::make_unique<PolyLines>(*this); }

    int GetLineCount() const { return m_lines.Count(); }
    // Throws std::invalid_argument for an index outside the list.
    PolyLine& GetLine(int index) { return m_lines.At(index, "poly-line"); }
    const PolyLine& GetLine(int index) const { return m_lines.At(index, "poly-line"); }
    // Appends a new default poly-line and returns it.
    PolyLine& AddLine();
    void RemoveLine(int index) { m_lines.RemoveAt(index, "poly-line"); }
    void ClearLines() { m_lines.Clear(); }

    // A poly-line of the group has two points or more.
    bool HasLinesDefined() const;
    // Such a poly-line has not been written to the controller yet.
    bool HasNewLinesDefined() const;
    // The distance in metres from the instrument to the centroid of every
    // point of the group; false when it has none.
    bool GetRefDistFromCentroid(const Transform& instrumentToWorking, double& metres) const;

    // Version byte, the six settings, then the poly-lines (count, records).
    void Serialize(CArchive& ar) override;

private:
    OwnedList<PolyLine> m_lines;
};
