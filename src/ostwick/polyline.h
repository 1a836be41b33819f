#pragma once
// One poly-line of a line scan: points in the host's world frame, inches.
#include "framework/object.h"
#include "ulvo/vectorarray.h"

#include <memory>

class PolyLine : public CObject {
    DECLARE_SERIAL(PolyLine)
public:
    // Not yet written to the controller.
    bool newLine = true;
    VectorArray points;

    PolyLine() = default;
    PolyLine(const PolyLine&) = default;
    PolyLine& operator=(const PolyLine&) = default;
    std::unique_ptr<PolyLine> Clone() const { return std::make_unique<PolyLine>(*this); }

    // A line needs two points.
    bool HasLineDefined() const { return points.GetSize() >= 2; }

    // Version byte, new flag, points.
    void Serialize(CArchive& ar) override;
};
