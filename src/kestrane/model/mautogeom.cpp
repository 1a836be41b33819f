#include "kestrane/model/mautogeom.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/modeltext.h"

using ModelText::Tr;

IMPLEMENT_SERIAL(MAutoGeom, MAcquisition, 0)
IMPLEMENT_SERIAL(MAutoSphere, MAutoGeom, 0)

namespace {

constexpr BYTE kAutoGeomVersion = 0;
constexpr BYTE kAutoSphereVersion = 0;

constexpr double kDefaultSpatialIncrement = 0.00381;
constexpr double kDefaultFitThreshold = 0.0000762;
constexpr double kDefaultLockRadValue = 0.00635;

// A copied length of 0 or less becomes the default: no increment, threshold
// or radius can be zero or negative.
void CopyPositive(MParamDoubleLength& cell, const MParamDoubleLength& source, double fallback) {
    cell = source;
    if (cell.GetValue() <= 0.0)
        cell.SetValue(fallback);
}

} // namespace

// MAutoGeom

MAutoGeom::MAutoGeom()
    : spatialIncrement(Tr("Spatial Increment"), kDefaultSpatialIncrement),
      fitThreshold(Tr("Fit Threshold"), kDefaultFitThreshold) {
    SetTypeName(QStringLiteral("Auto-Geometry"));
    name = GetTypeName();
    points.SetValue(1);
    pauseAtBeamBreak.SetValue(1);
}

MAutoGeom::MAutoGeom(const MAutoGeom& other) : MAutoGeom() {
    *this = other;
}

MAutoGeom::~MAutoGeom() = default;

MAutoGeom& MAutoGeom::operator=(const MAutoGeom& other) {
    if (this == &other)
        return *this;
    MAcquisition::operator=(other);
    CopyPositive(spatialIncrement, other.spatialIncrement, kDefaultSpatialIncrement);
    CopyPositive(fitThreshold, other.fitThreshold, kDefaultFitThreshold);
    return *this;
}

MAutoGeom& MAutoGeom::operator=(const MEntity& other) {
    return *this = SourceOf<MAutoGeom>(other);
}

MAutoGeom* MAutoGeom::MakeNew() const {
    return new MAutoGeom;
}

MAutoGeom* MAutoGeom::MakeNewCopy() const {
    return new MAutoGeom(*this);
}

void MAutoGeom::SetNamesForTranslation() {
    MAcquisition::SetNamesForTranslation();
    spatialIncrement.SetName(Tr("Spatial Increment"));
    fitThreshold.SetName(Tr("Fit Threshold"));
}

void MAutoGeom::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    record.Version(kAutoGeomVersion);
    record.Cell(spatialIncrement);
    record.Cell(fitThreshold);
}

// MAutoSphere

MAutoSphere::MAutoSphere()
    : lockRadius(Tr("Lock Radius"), 1), lockRadValue(Tr("Lock Rad. Value"), kDefaultLockRadValue) {
    SetTypeName(QStringLiteral("Auto-Sphere"));
    name = GetTypeName();
    m_imageIndex = 5;
    m_acmode = 5;
}

MAutoSphere::MAutoSphere(const MAutoSphere& other) : MAutoSphere() {
    *this = other;
}

MAutoSphere::~MAutoSphere() = default;

MAutoSphere& MAutoSphere::operator=(const MAutoSphere& other) {
    if (this == &other)
        return *this;
    MAutoGeom::operator=(other);
    lockRadius = other.lockRadius;
    CopyPositive(lockRadValue, other.lockRadValue, kDefaultLockRadValue);
    return *this;
}

MAutoSphere& MAutoSphere::operator=(const MEntity& other) {
    return *this = SourceOf<MAutoSphere>(other);
}

MAutoSphere* MAutoSphere::MakeNew() const {
    return new MAutoSphere;
}

MAutoSphere* MAutoSphere::MakeNewCopy() const {
    return new MAutoSphere(*this);
}

void MAutoSphere::SetNamesForTranslation() {
    MAcquisition::SetNamesForTranslation();
    lockRadius.SetName(Tr("Lock Radius"));
    lockRadValue.SetName(Tr("Lock Rad. Value"));
}

void MAutoSphere::SerializeRecord(EntityRecord& record) {
    MAutoGeom::SerializeRecord(record);
    record.Version(kAutoSphereVersion);
    record.Cell(lockRadius);
    record.Cell(lockRadValue);
}
