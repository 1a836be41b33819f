#pragma once
// One perimeter of a scan region: a list of points in the host's world
// frame, inches.
#include "framework/object.h"
#include "ulvo/vectorarray.h"

#include <memory>

class ScanPerimeter : public CObject {
    DECLARE_SERIAL(ScanPerimeter)
public:
    // Set for a closed area, clear for an open perimeter followed as a corridor.
    bool perimeterFlag = true;
    // Not yet written to the controller.
    bool newPerimeter = true;
    VectorArray points;

    ScanPerimeter() = default;
    ScanPerimeter(const ScanPerimeter&) = default;
    ScanPerimeter& operator=(const ScanPerimeter&) = default;
    std::unique_ptr<ScanPerimeter> Clone() const { return std::make_unique<ScanPerimeter>(*this); }

    bool HasPoints() const { return !points.IsEmpty(); }

    // Version byte, perimeter flag, new flag, points.
    void Serialize(CArchive& ar) override;
};
