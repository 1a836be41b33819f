/*
 * Answers questions about a region's perimeters and reads or writes the region as one archive
 * record. Each query walks the perimeter list anew, so no cached result has to follow edits made
 * through the perimeter references handed out. The record carries no field names, so storing and
 * loading must keep the settings in the same order.
 */
#include "ostwick/scanregion.h"

#include "ostwick/ostwickrecord.h"
#include "ostwick/scanshape.h"

IMPLEMENT_SERIAL(ScanRegion, CObject, 0)

namespace {
constexpr BYTE kRegionVersion = 0;
// Version, flags and an empty point count.
constexpr qint64 kMinPerimeterBytes = 5;
} // namespace

ScanPerimeter& ScanRegion::AddPerimeter() {
    return m_perimeters.Append(std::make_unique<ScanPerimeter>());
}

bool ScanRegion::HasPerimetersDefined() const {
    for (const auto& perimeter : m_perimeters)
        if (perimeter->HasPoints())
            return true;
    return false;
}

bool ScanRegion::HasNewPerimetersDefined() const {
    // Both conditions must hold for the same perimeter; one that is new but still empty does not
    // count.
    for (const auto& perimeter : m_perimeters)
        if (perimeter->newPerimeter && perimeter->HasPoints())
            return true;
    return false;
}

bool ScanRegion::GetRefDistFromCentroid(const Transform& instrumentToWorking,
                                        double& metres) const {
    // Gathering the sets first gives one centroid over all points together, so a perimeter with
    // more points weighs more.
    QList<const VectorArray*> sets;
    for (const auto& perimeter : m_perimeters)
        sets.append(&perimeter->points);
    return ScanShape::RefDistFromCentroid(sets, instrumentToWorking, metres);
}

void ScanRegion::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kRegionVersion << lineSpacing << pointSpacing << refDistance << regionFlag
           << growShrinkWidth << patchRegion;
        m_perimeters.Store(ar);
        return;
    }
    TransactionalLoad(*this, [&](ScanRegion& fresh) {
        OstwickRecord::ReadVersion(ar, kRegionVersion, "ScanRegion");
        ar >> fresh.lineSpacing >> fresh.pointSpacing >> fresh.refDistance >> fresh.regionFlag >>
            fresh.growShrinkWidth >> fresh.patchRegion;
        fresh.m_perimeters.Load(ar, kMinPerimeterBytes,
                                [](CArchive&) { return std::make_unique<ScanPerimeter>(); });
    });
}
