/*
 * Gives the spatial scan its defaults, copying and record layout on top of MAcquisition. A copy is
 * built as a default scan and then assigned, so both ways of copying end in the typed operator=,
 * the one place where the increment is checked. SetIncrement and SerializeRecord make no such
 * check.
 */
#include "kestrane/model/mspatialscan.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/modeltext.h"

using ModelText::Tr;

IMPLEMENT_SERIAL(MSpatialScan, MAcquisition, 0)

namespace {

constexpr BYTE kSpatialScanVersion = 0;
constexpr double kDefaultIncrement = 0.00381;

} // namespace

MSpatialScan::MSpatialScan() : increment(Tr("Increment"), kDefaultIncrement) {
    SetTypeName(QStringLiteral("Spatial Scan"));
    name = GetTypeName();
    m_imageIndex = 2;
    m_acmode = 2;
    samplesPerPt.SetName(Tr("Points"));
    samplesPerPt.SetValue(100);
    startTrigger.SetValue(1);
    points.SetName(Tr("Samples/Pt."));
    points.SetValue(1);
}

MSpatialScan::MSpatialScan(const MSpatialScan& other) : MSpatialScan() {
    *this = other;
}

MSpatialScan::~MSpatialScan() = default;

MSpatialScan& MSpatialScan::operator=(const MSpatialScan& other) {
    if (this == &other)
        return *this;
    MAcquisition::operator=(other);
    // A scan without a positive increment would never take a point.
    increment = other.increment;
    // Only the copy is corrected; the source keeps its value. Copying 0 or -0.001 gives 0.00381
    // here, while 0.002 passes unchanged.
    if (increment.GetValue() <= 0.0)
        increment.SetValue(kDefaultIncrement);
    return *this;
}

MSpatialScan& MSpatialScan::operator=(const MEntity& other) {
    return *this = SourceOf<MSpatialScan>(other);
}

MSpatialScan* MSpatialScan::MakeNew() const {
    return new MSpatialScan;
}

MSpatialScan* MSpatialScan::MakeNewCopy() const {
    return new MSpatialScan(*this);
}

void MSpatialScan::SetNamesForTranslation() {
    // The base goes first, so the swapped names given to its two count cells below are the ones
    // left standing.
    MAcquisition::SetNamesForTranslation();
    increment.SetName(Tr("Increment"));
    samplesPerPt.SetName(Tr("Points"));
    points.SetName(Tr("Samples/Pt."));
}

void MSpatialScan::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    record.Version(kSpatialScanVersion);
    record.Cell(increment);
}
