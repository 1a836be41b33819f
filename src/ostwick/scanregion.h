#pragma once
// One scan region: its scan settings and the perimeters that bound it.
#include "framework/object.h"
#include "ostwick/ownedlist.h"
#include "ostwick/scanperimeter.h"
#include "ostwick/scanshape.h"
#include "ulvo/transform.h"

#include <memory>

class ScanRegion : public CObject {
    DECLARE_SERIAL(ScanRegion)
public:
    // Settings in the controller's order; lengths in metres.
    double lineSpacing = ScanShape::kDefaultLineSpacing;
    double pointSpacing = ScanShape::kDefaultPointSpacing;
    // Distance from the instrument to the region, inches (set by the writers).
    double refDistance = 0.0;
    bool regionFlag = true;
    double growShrinkWidth = 0.0;
    // Made from a patch centre; AdjustPatchRegionsFromPatchSizeAndSavedPts
    // rebuilds exactly these regions.
    bool patchRegion = false;

    ScanRegion() = default;
    ScanRegion(const ScanRegion&) = default;
    ScanRegion& operator=(const ScanRegion&) = default;
    std::unique_ptr<ScanRegion> Clone() const { return std::make_unique<ScanRegion>(*this); }

    int GetPerimeterCount() const { return m_perimeters.Count(); }
    // Throws std::invalid_argument for an index outside the list.
    ScanPerimeter& GetPerimeter(int index) { return m_perimeters.At(index, "perimeter"); }
    const ScanPerimeter& GetPerimeter(int index) const {
        return m_perimeters.At(index, "perimeter");
    }
    // Appends a new default perimeter and returns it.
    ScanPerimeter& AddPerimeter();
    void RemovePerimeter(int index) { m_perimeters.RemoveAt(index, "perimeter"); }
    void ClearPerimeters() { m_perimeters.Clear(); }

    // A perimeter of this region holds a point.
    bool HasPerimetersDefined() const;
    // A perimeter with points has not been written to the controller yet.
    bool HasNewPerimetersDefined() const;
    // The distance in metres from the instrument to the centroid of every
    // perimeter point; false when the region has no point.
    bool GetRefDistFromCentroid(const Transform& instrumentToWorking, double& metres) const;

    // Version byte, the six settings, then the perimeters (count, records).
    void Serialize(CArchive& ar) override;

private:
    OwnedList<ScanPerimeter> m_perimeters;
};
