#include "kestrane/model/mpatchscan.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/modeltext.h"

using ModelText::SetButton;
using ModelText::Tr;

IMPLEMENT_SERIAL(MPatchScan, MAcquisition, 0)
IMPLEMENT_SERIAL(MPatchScanL, MAcquisition, 0)

namespace {

constexpr BYTE kPatchScanVersion = 2;
constexpr BYTE kPatchScanLVersion = 2;

} // namespace

// MPatchScanCells

template <class Scan>
MPatchScanCells<Scan>::MPatchScanCells()
    : patchSize(Tr("Patch Size"), 0.0254), patchAngle(Tr("Patch Angle"), 45.0),
      separateCloudsPerPatch(Tr("Separate Clouds Per Patch"), 1),
      addPatchPtsButton(Tr("Select Pts"), Tr("Add Patch(es)-VX Pts")),
      viewPatchesButton(Tr("OVC"), Tr("View Patches")) {
    this->SetTypeName(QStringLiteral("Patch Scan"));
    this->name = this->GetTypeName();
    this->m_imageIndex = 10;
}

template <class Scan>
MPatchScanCells<Scan>& MPatchScanCells<Scan>::operator=(const MPatchScanCells& other) {
    Scan::operator=(other);
    separateCloudsPerPatch = other.separateCloudsPerPatch;
    patchSize = other.patchSize;
    patchAngle = other.patchAngle;
    return *this;
}

template <class Scan> void MPatchScanCells<Scan>::SetNamesForTranslation() {
    Scan::SetNamesForTranslation();
    separateCloudsPerPatch.SetName(Tr("Separate Clouds Per Patch"));
    patchSize.SetName(Tr("Patch Size"));
    patchAngle.SetName(Tr("Patch Angle"));
    SetButton(addPatchPtsButton, "Select Pts", "Add Patch(es)-VX Pts");
    SetButton(viewPatchesButton, "OVC", "View Patches");
}

template class MPatchScanCells<MRegionScan>;
template class MPatchScanCells<MFilteredRegionScan>;

// MPatchScan

MPatchScan::MPatchScan() {
    m_acmode = 17;
}

MPatchScan::MPatchScan(const MPatchScan& other) : MPatchScan() {
    *this = other;
}

MPatchScan::~MPatchScan() = default;

MPatchScan& MPatchScan::operator=(const MPatchScan& other) {
    if (this == &other)
        return *this;
    MPatchScanCells<MFilteredRegionScan>::operator=(other);
    return *this;
}

MPatchScan& MPatchScan::operator=(const MEntity& other) {
    return *this = SourceOf<MPatchScan>(other);
}

MPatchScan* MPatchScan::MakeNew() const {
    return new MPatchScan;
}

MPatchScan* MPatchScan::MakeNewCopy() const {
    return new MPatchScan(*this);
}

void MPatchScan::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    const BYTE version = record.Version(kPatchScanVersion);
    record.Cell(accuracy);
    record.Cell(patchSize);
    record.Object(scanRegions);
    record.Cell(minDistance);
    record.Cell(maxDistance);
    record.Cell(aoiFilter);
    record.Cell(signalFilter);
    if (version >= 1)
        record.Cell(separateCloudsPerPatch);
    if (version >= 2)
        record.Cell(patchAngle);
}

// MPatchScanL

MPatchScanL::MPatchScanL() {
    m_acmode = 22;
}

MPatchScanL::MPatchScanL(const MPatchScanL& other) : MPatchScanL() {
    *this = other;
}

MPatchScanL::~MPatchScanL() = default;

MPatchScanL& MPatchScanL::operator=(const MPatchScanL& other) {
    if (this == &other)
        return *this;
    MPatchScanCells<MRegionScan>::operator=(other);
    return *this;
}

MPatchScanL& MPatchScanL::operator=(const MEntity& other) {
    return *this = SourceOf<MPatchScanL>(other);
}

MPatchScanL* MPatchScanL::MakeNew() const {
    return new MPatchScanL;
}

MPatchScanL* MPatchScanL::MakeNewCopy() const {
    return new MPatchScanL(*this);
}

void MPatchScanL::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    const BYTE version = record.Version(kPatchScanLVersion);
    record.Cell(accuracy);
    record.Cell(patchSize);
    record.Object(scanRegions);
    record.Cell(minDistance);
    record.Cell(maxDistance);
    if (version >= 1)
        record.Cell(separateCloudsPerPatch);
    if (version >= 2)
        record.Cell(patchAngle);
}
