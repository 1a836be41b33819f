#pragma once
// The scan regions of an area, patch, Nova or perimeter scan: regions, each
// bounded by perimeters of points in the host's world frame (inches), and
// the patch centres the patch regions were made from.
#include "framework/object.h"
#include "ostwick/ownedlist.h"
#include "ostwick/scanregion.h"
#include "ostwick/scanshape.h"
#include "ulvo/transform.h"
#include "ulvo/vectorarray.h"

#include <QList>

class ScanRegions : public CObject {
    DECLARE_SERIAL(ScanRegions)
public:
    ScanRegions() = default;
    ScanRegions(const ScanRegions&) = default;
    ScanRegions& operator=(const ScanRegions&) = default;

    // Called once after the regions were read back from a controller:
    // every perimeter now matches the controller, so none counts as new.
    virtual void Refresh();

    int GetRegionCount() const { return m_regions.Count(); }
    // Throws std::invalid_argument for an index outside the list.
    ScanRegion& GetRegion(int index) { return m_regions.At(index, "region"); }
    const ScanRegion& GetRegion(int index) const { return m_regions.At(index, "region"); }
    // Appends a new default region and returns it.
    ScanRegion& AddRegion();
    void RemoveRegion(int index) { m_regions.RemoveAt(index, "region"); }
    // Removes every region and the saved patch centres.
    void ClearAllRegions();

    // A region has a perimeter with points.
    bool HasRegionsDefined() const;
    // Any perimeter point exists; pointCount gets the number of them.
    bool HasPerimPtsDefined(int& pointCount) const;
    bool HasSavedPatchPts() const { return !m_savedPatchPts.IsEmpty(); }
    const VectorArray& GetSavedPatchPts() const { return m_savedPatchPts; }

    // The host's selections (working frame, inches) with the instrument-to-
    // working transform, which places the instrument for the reference
    // distances and the patches' line of sight. Each adds regions with the
    // default settings and new, closed perimeters; false (nothing changed)
    // when there is nothing to add.

    // One region bounded by the points.
    bool AddPerimeterFromSelectedPts(const VectorArray& points,
                                     const Transform& instrumentToWorking);
    // One region per perimeter with points; an open perimeter stays open.
    bool AddPerimetersFromSelectedPerims(const QList<SelectedPerimeter>& perimeters,
                                         const Transform& instrumentToWorking);
    // Replaces every region by one bounded by the points.
    bool ClearRegionsAndAddPerimeterFromVectorArray(const VectorArray& points,
                                                    const Transform& instrumentToWorking);
    // One patch region per point: a square of side patchSize (metres) centred
    // on the point, square to the line of sight from the instrument and
    // turned by patchAngle (degrees) about it. The points are kept as patch
    // centres. False (nothing changed) for no points, a size of 0 or less,
    // or a point at the instrument.
    bool AddPatchRegionsFromSelectedPts(const VectorArray& points,
                                        const Transform& instrumentToWorking, double patchSize,
                                        double patchAngle);
    // Rebuilds the patch regions with a new size and angle from the given
    // centres, or from the saved ones when none are given: the patch regions
    // are replaced in order (each new patch keeps the settings of the one it
    // replaces), other regions stay. False (nothing changed) as above.
    bool AdjustPatchRegionsFromPatchSizeAndSavedPts(const Transform& instrumentToWorking,
                                                    double patchSize, double patchAngle,
                                                    const VectorArray& savedPts);

    // The four corners of a patch, in perimeter order; false as above.
    static bool MakePatchCorners(const Vector& centre, const Transform& instrumentToWorking,
                                 double patchSize, double patchAngle, VectorArray& corners);

    // Version byte, regions (count, records), saved patch centres.
    void Serialize(CArchive& ar) override;

private:
    ScanRegion& AddRegionWithPerimeter(const VectorArray& points, bool closed,
                                       const Transform& instrumentToWorking);

    OwnedList<ScanRegion> m_regions;
    VectorArray m_savedPatchPts;
};
