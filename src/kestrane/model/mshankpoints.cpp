/*
 * Sets up, copies and records shank point operations, the bottom-surface kind being layered on the
 * plain one. The derived constructor runs second and replaces the name, image and patch shift set
 * by the first. Copies go through the default constructor and then the typed assignment. Records
 * nest in the same order, with a version byte for both classes.
 */
#include "kestrane/model/mshankpoints.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/modeltext.h"

using ModelText::Tr;

IMPLEMENT_SERIAL(MShankPoints, MOperation, 0)
IMPLEMENT_SERIAL(MShankPointsBottomSurface, MShankPoints, 0)

namespace {

constexpr BYTE kShankPointsVersion = 0;
constexpr BYTE kShankPointsBottomSurfaceVersion = 0;

} // namespace

// MShankPoints

MShankPoints::MShankPoints() {
    SetTypeName(QStringLiteral("MShankPoints"));
    name = QStringLiteral("Shank Points");
    m_imageIndex = 12;
    m_sendPoints = true;
    m_shankMeas = true;
    useShank.SetValue(1);
    patchShift.SetValue(0.0);
}

MShankPoints::MShankPoints(const MShankPoints& other) : MShankPoints() {
    *this = other;
}

MShankPoints::~MShankPoints() = default;

MShankPoints& MShankPoints::operator=(const MShankPoints& other) {
    if (this == &other)
        return *this;
    MOperation::operator=(other);
    m_shankMeas = other.m_shankMeas;
    shankPoint = other.shankPoint;
    overrideShankRad = other.overrideShankRad;
    shankRadius = other.shankRadius;
    // Forced on after MOperation's part is copied, so a source with the cell off still gives a
    // target with it on.
    useShank.SetValue(1);
    return *this;
}

MShankPoints& MShankPoints::operator=(const MEntity& other) {
    return *this = SourceOf<MShankPoints>(other);
}

MShankPoints* MShankPoints::MakeNew() const {
    return new MShankPoints;
}

MShankPoints* MShankPoints::MakeNewCopy() const {
    return new MShankPoints(*this);
}

void MShankPoints::SerializeRecord(EntityRecord& record) {
    MOperation::SerializeRecord(record);
    record.Object(shankPoint);
    record.Cell(overrideShankRad);
    record.Cell(shankRadius);
    // A read has already taken the shank cells when this number becomes known, so it can only
    // decide about cells added behind it.
    record.Version(kShankPointsVersion);
}

// MShankPointsBottomSurface

MShankPointsBottomSurface::MShankPointsBottomSurface() {
    SetTypeName(QStringLiteral("MShankPointsBottomSurface"));
    name = QStringLiteral("Shank Points Bottom");
    m_imageIndex = 13;
    m_measuredUnderMaterial = true;
    patchShift.SetName(QStringLiteral("Thickness"));
    // Replaces the 0.0 from the MShankPoints constructor. A copy starts from this value too,
    // before the source's part is assigned.
    patchShift.SetValue(0.00091186);
}

MShankPointsBottomSurface::MShankPointsBottomSurface(const MShankPointsBottomSurface& other)
    : MShankPointsBottomSurface() {
    *this = other;
}

MShankPointsBottomSurface::~MShankPointsBottomSurface() = default;

MShankPointsBottomSurface&
MShankPointsBottomSurface::operator=(const MShankPointsBottomSurface& other) {
    MShankPoints::operator=(other);
    return *this;
}

MShankPointsBottomSurface& MShankPointsBottomSurface::operator=(const MEntity& other) {
    return *this = SourceOf<MShankPointsBottomSurface>(other);
}

MShankPointsBottomSurface* MShankPointsBottomSurface::MakeNew() const {
    return new MShankPointsBottomSurface;
}

MShankPointsBottomSurface* MShankPointsBottomSurface::MakeNewCopy() const {
    return new MShankPointsBottomSurface(*this);
}

void MShankPointsBottomSurface::SetNamesForTranslation() {
    MOperation::SetNamesForTranslation();
    // Has to follow the base's naming, so that "Thickness" is the label that remains.
    patchShift.SetName(Tr("Thickness"));
}

void MShankPointsBottomSurface::SerializeRecord(EntityRecord& record) {
    MShankPoints::SerializeRecord(record);
    record.Version(kShankPointsBottomSurfaceVersion);
}
