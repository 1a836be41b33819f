/*
 * Turns selected points into scan regions, keeps the centres of patch regions and can rebuild
 * those patches with another size or angle. The adding methods all end in AddRegionWithPerimeter,
 * which fills one region with one perimeter and works out its reference distance. Patches first
 * pass through MakePatchCorners, which squares them to the line of sight. The saved centres belong
 * with the patch regions: they are added, cleared, stored and replaced together with them, because
 * a later adjustment may have nothing else to start from.
 */
#include "ostwick/scanregions.h"

#include "ostwick/ostwickrecord.h"

#include <cmath>
#include <numbers>

IMPLEMENT_SERIAL(ScanRegions, CObject, 0)

namespace {
constexpr BYTE kRegionsVersion = 0;
// Version, six settings and an empty perimeter count.
constexpr qint64 kMinRegionBytes = 1 + 4 * 8 + 2 + 2;
// Below this angle (degrees) to the vertical the line of sight is taken as
// vertical, and the patch is squared to the x axis instead.
constexpr double kVerticalSight = 1.0;
} // namespace

void ScanRegions::Refresh() {
    for (const auto& region : m_regions)
        for (int i = 0; i < region->GetPerimeterCount(); ++i)
            region->GetPerimeter(i).newPerimeter = false;
}

ScanRegion& ScanRegions::AddRegion() {
    return m_regions.Append(std::make_unique<ScanRegion>());
}

void ScanRegions::ClearAllRegions() {
    m_regions.Clear();
    // Centres left behind here would let a later adjustment bring the cleared patches back.
    m_savedPatchPts.RemoveAll();
}

bool ScanRegions::HasRegionsDefined() const {
    for (const auto& region : m_regions)
        if (region->HasPerimetersDefined())
            return true;
    return false;
}

bool ScanRegions::HasPerimPtsDefined(int& pointCount) const {
    int count = 0;
    for (const auto& region : m_regions)
        for (int i = 0; i < region->GetPerimeterCount(); ++i)
            count += region->GetPerimeter(i).points.GetSize();
    // The count is written even when it is 0, so the caller can read it whatever the result.
    pointCount = count;
    return count > 0;
}

ScanRegion& ScanRegions::AddRegionWithPerimeter(const VectorArray& points, bool closed,
                                                const Transform& instrumentToWorking) {
    ScanRegion& region = AddRegion();
    ScanPerimeter& perimeter = region.AddPerimeter();
    perimeter.points = points;
    perimeter.perimeterFlag = closed;
    double metres = 0.0;
    // The distance comes back in metres, while refDistance is held in inches.
    if (region.GetRefDistFromCentroid(instrumentToWorking, metres))
        region.refDistance = metres * ScanShape::kInchesPerMetre;
    return region;
}

bool ScanRegions::AddPerimeterFromSelectedPts(const VectorArray& points,
                                              const Transform& instrumentToWorking) {
    if (points.IsEmpty())
        return false;
    AddRegionWithPerimeter(points, true, instrumentToWorking);
    return true;
}

bool ScanRegions::AddPerimetersFromSelectedPerims(const QList<SelectedPerimeter>& perimeters,
                                                  const Transform& instrumentToWorking) {
    bool added = false;
    for (const SelectedPerimeter& perimeter : perimeters) {
        // Empty selections are skipped one by one; the result is true as soon as one perimeter had
        // points.
        if (perimeter.points.IsEmpty())
            continue;
        AddRegionWithPerimeter(perimeter.points, perimeter.closed, instrumentToWorking);
        added = true;
    }
    return added;
}

bool ScanRegions::ClearRegionsAndAddPerimeterFromVectorArray(const VectorArray& points,
                                                             const Transform& instrumentToWorking) {
    // Empty input is turned away before the clear, so it does not cost the caller the existing
    // regions.
    if (points.IsEmpty())
        return false;
    ClearAllRegions();
    return AddPerimeterFromSelectedPts(points, instrumentToWorking);
}

bool ScanRegions::MakePatchCorners(const Vector& centre, const Transform& instrumentToWorking,
                                   double patchSize, double patchAngle, VectorArray& corners) {
    // The transform's translation is the instrument's position. A centre at that position gives no
    // line of sight to square the patch to.
    const Vector sight = centre - instrumentToWorking.GetTranslation();
    if (patchSize <= 0.0 || sight.IsZero())
        return false;
    // With the instrument at the origin, a centre at (100, 0, 0) and no angle, d is (1, 0, 0), u
    // is (0, 1, 0) and v is (0, 0, 1). A patchSize of 0.0254 gives a half side of 0.5 inch, so the
    // corners run (100, 0.5, 0.5), (100, -0.5, 0.5), (100, -0.5, -0.5), (100, 0.5, -0.5).
    const Vector d = sight.Normalized();
    // u runs level across the line of sight, v upwards along the patch.
    const Vector reference = d.AngleBetweenIgnoreSign(Vector(0, 0, 1)) <= kVerticalSight
                                 ? Vector(1, 0, 0)
                                 : Vector(0, 0, 1);
    // The cross product of nearly parallel vectors is close to zero and gives no dependable
    // direction, which is why the reference changes for a near-vertical sight.
    const Vector u = reference.Cross(d).Normalized();
    const Vector v = d.Cross(u).Normalized();
    const double angle = patchAngle * std::numbers::pi / 180.0;
    // A positive angle turns u towards v; at 90 degrees across becomes v and up becomes -u.
    const Vector across = u * std::cos(angle) + v * std::sin(angle);
    const Vector up = v * std::cos(angle) - u * std::sin(angle);
    const double half = 0.5 * patchSize * ScanShape::kInchesPerMetre;
    VectorArray result;
    result.Add(centre + across * half + up * half);
    result.Add(centre - across * half + up * half);
    result.Add(centre - across * half - up * half);
    result.Add(centre + across * half - up * half);
    // The output is set only here, so a refused patch leaves the caller's corners as they were.
    corners = result;
    return true;
}

bool ScanRegions::AddPatchRegionsFromSelectedPts(const VectorArray& points,
                                                 const Transform& instrumentToWorking,
                                                 double patchSize, double patchAngle) {
    if (points.IsEmpty())
        return false;
    // All corners are worked out before the first region is added, so one bad centre leaves the
    // list unchanged.
    QList<VectorArray> patches;
    for (const Vector& centre : points) {
        VectorArray corners;
        if (!MakePatchCorners(centre, instrumentToWorking, patchSize, patchAngle, corners))
            return false;
        patches.append(corners);
    }
    for (const VectorArray& corners : std::as_const(patches))
        AddRegionWithPerimeter(corners, true, instrumentToWorking).patchRegion = true;
    // Centres are appended, not replaced, so they build up over several calls in the order of
    // their patches.
    m_savedPatchPts.Append(points);
    return true;
}

bool ScanRegions::AdjustPatchRegionsFromPatchSizeAndSavedPts(const Transform& instrumentToWorking,
                                                             double patchSize, double patchAngle,
                                                             const VectorArray& savedPts) {
    const VectorArray centres = savedPts.IsEmpty() ? m_savedPatchPts : savedPts;
    if (centres.IsEmpty())
        return false;
    // This object starts without saved centres, so after the patches are added it holds just the
    // centres used here, and assigning it to *this makes those the saved ones.
    ScanRegions rebuilt;
    // These pointers borrow from m_regions and hold only until *this is assigned, so the settings
    // must be copied before that.
    QList<const ScanRegion*> oldPatches;
    for (const auto& region : m_regions) {
        if (region->patchRegion)
            oldPatches.append(region.get());
        else
            rebuilt.m_regions.Append(region->Clone());
    }
    if (!rebuilt.AddPatchRegionsFromSelectedPts(centres, instrumentToWorking, patchSize,
                                                patchAngle))
        return false;
    // The new patches follow the kept regions, in the order of their centres.
    const int firstPatch = rebuilt.GetRegionCount() - centres.GetSize();
    // Patches pair up by position as far as the shorter list reaches. With 2 kept regions and 3
    // centres, firstPatch is 5 - 3 = 2; if there were 2 old patches, the third new one keeps the
    // default settings.
    for (int i = 0; i < oldPatches.size() && i < centres.GetSize(); ++i) {
        ScanRegion& patch = rebuilt.GetRegion(firstPatch + i);
        const ScanRegion& old = *oldPatches.at(i);
        // refDistance is not carried over, since it was worked out afresh from the new corners.
        patch.lineSpacing = old.lineSpacing;
        patch.pointSpacing = old.pointSpacing;
        patch.regionFlag = old.regionFlag;
        patch.growShrinkWidth = old.growShrinkWidth;
    }
    *this = rebuilt;
    return true;
}

void ScanRegions::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kRegionsVersion;
        m_regions.Store(ar);
        // Storing the centres lets a loaded object rebuild its patches without being given any.
        OstwickRecord::StorePoints(ar, m_savedPatchPts);
        return;
    }
    TransactionalLoad(*this, [&](ScanRegions& fresh) {
        OstwickRecord::ReadVersion(ar, kRegionsVersion, "ScanRegions");
        fresh.m_regions.Load(ar, kMinRegionBytes,
                             [](CArchive&) { return std::make_unique<ScanRegion>(); });
        fresh.m_savedPatchPts = OstwickRecord::LoadPoints(ar);
    });
}
