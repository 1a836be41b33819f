/*
 * Builds, copies, relabels and serializes the settings of a ring scan: its spacings, reference
 * distance, zenith range and distance window. A copy is default-constructed and then assigned cell
 * by cell, after MAcquisition has handled its own part. The record has grown over three versions,
 * so SerializeRecord reads the later cells only where the version has them.
 */
#include "kestrane/model/mringscan.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/modeltext.h"

using ModelText::Tr;

IMPLEMENT_SERIAL(MRingScan, MAcquisition, 0)

namespace {

constexpr BYTE kRingScanVersion = 2;

} // namespace

MRingScan::MRingScan()
    : accuracy(Tr("Accuracy"), 0, 0), lineToLineDist(Tr("Line to Line Dist"), 0.05),
      pointToPointDist(Tr("Point to Point Dist"), 0.05), refDistance(Tr("Ref Distance"), 5.0),
      maxZenith(Tr("Max Zenith"), 110.0), minZenith(Tr("Min Zenith"), 100.0),
      minDistance(Tr("Min Distance"), 0.0), maxDistance(Tr("Max Distance"), 60.0) {
    accuracy.SetOptions(ModelText::AccuracyOptions());
    SetTypeName(QStringLiteral("Ring Scan"));
    name = GetTypeName();
    m_imageIndex = 10;
    m_acmode = 16;
}

// The default constructor runs first because the assignment below does not itself set the type
// name or m_acmode.
MRingScan::MRingScan(const MRingScan& other) : MRingScan() {
    *this = other;
}

MRingScan::~MRingScan() = default;

MRingScan& MRingScan::operator=(const MRingScan& other) {
    if (this == &other)
        return *this;
    MAcquisition::operator=(other);
    accuracy = other.accuracy;
    lineToLineDist = other.lineToLineDist;
    pointToPointDist = other.pointToPointDist;
    refDistance = other.refDistance;
    maxZenith = other.maxZenith;
    minZenith = other.minZenith;
    minDistance = other.minDistance;
    maxDistance = other.maxDistance;
    return *this;
}

// Lets a caller that knows only the base class assign a ring scan; SourceOf supplies the typed
// source for the overload above.
MRingScan& MRingScan::operator=(const MEntity& other) {
    return *this = SourceOf<MRingScan>(other);
}

MRingScan* MRingScan::MakeNew() const {
    return new MRingScan;
}

MRingScan* MRingScan::MakeNewCopy() const {
    return new MRingScan(*this);
}

void MRingScan::SetNamesForTranslation() {
    MAcquisition::SetNamesForTranslation();
    accuracy.SetText(Tr("Accuracy"), ModelText::AccuracyOptions());
    lineToLineDist.SetName(Tr("Line to Line Dist"));
    pointToPointDist.SetName(Tr("Point to Point Dist"));
    refDistance.SetName(Tr("Ref Distance"));
    maxZenith.SetName(Tr("Max Zenith"));
    minZenith.SetName(Tr("Min Zenith"));
    minDistance.SetName(Tr("Min Distance"));
    maxDistance.SetName(Tr("Max Distance"));
}

void MRingScan::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    // The version comes before the cells, so it can decide which of them follow.
    const BYTE version = record.Version(kRingScanVersion);
    record.Cell(accuracy);
    record.Cell(lineToLineDist);
    record.Cell(pointToPointDist);
    record.Cell(maxZenith);
    record.Cell(minZenith);
    // A version 0 record ends after the zenith cells. Loading one leaves both distances as they
    // were, which in a new scan means 0.0 and 60.0.
    if (version >= 1) {
        record.Cell(minDistance);
        record.Cell(maxDistance);
    }
    // The reference distance came last and so stands last, although the constructor lists it
    // before the zeniths. After loading a version 1 record, a new scan still has 5.0 here.
    if (version >= 2)
        record.Cell(refDistance);
}
