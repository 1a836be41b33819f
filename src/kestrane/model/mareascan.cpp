#include "kestrane/model/mareascan.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/modeltext.h"

using ModelText::SetButton;
using ModelText::Tr;

IMPLEMENT_SERIAL(MAreaScan, MAcquisition, 0)
IMPLEMENT_SERIAL(MAreaScanL, MAcquisition, 0)

namespace {

constexpr BYTE kAreaScanVersion = 4;
constexpr BYTE kAreaScanLVersion = 2;

} // namespace

// MAreaScanCells

template <class Scan>
MAreaScanCells<Scan>::MAreaScanCells()
    : separateCloudsPerRegion(Tr("Separate Clouds Per Region"), 1),
      checkSetRegionsButton(Tr("Show Regions"), Tr("Check/Set Regions - OVC")),
      measurePPtDistancesButton(Tr("Set Distances"), Tr("Measure PPt Distances")),
      addPerimeterPtsButton(Tr("Select Pts"), Tr("Add Perimeter(s)-VX Pts")),
      addPerimeterPerimsButton(Tr("Select Perimeters"), Tr("Add Perimeter(s)-VX Perims")) {
    this->SetTypeName(QStringLiteral("Area Scan"));
    this->name = this->GetTypeName();
    this->m_imageIndex = 10;
}

template <class Scan>
MAreaScanCells<Scan>& MAreaScanCells<Scan>::operator=(const MAreaScanCells& other) {
    Scan::operator=(other);
    separateCloudsPerRegion = other.separateCloudsPerRegion;
    return *this;
}

template <class Scan> void MAreaScanCells<Scan>::SetNamesForTranslation() {
    Scan::SetNamesForTranslation();
    separateCloudsPerRegion.SetName(Tr("Separate Clouds Per Region"));
    SetButton(checkSetRegionsButton, "Show Regions", "Check/Set Regions - OVC");
    SetButton(addPerimeterPtsButton, "Select Pts", "Add Perimeter(s)-VX Pts");
    SetButton(addPerimeterPerimsButton, "Select Perimeters", "Add Perimeter(s)-VX Perims");
}

template <class Scan>
BYTE MAreaScanCells<Scan>::SerializeAreaCells(EntityRecord& record, BYTE currentVersion) {
    this->MAcquisition::SerializeRecord(record);
    const BYTE version = record.Version(currentVersion);
    record.Cell(this->accuracy);
    record.Cell(separateCloudsPerRegion);
    if (version >= 1)
        record.Object(this->scanRegions);
    if (version >= 2) {
        record.Cell(this->minDistance);
        record.Cell(this->maxDistance);
    }
    return version;
}

template class MAreaScanCells<MRegionScan>;
template class MAreaScanCells<MFilteredRegionScan>;

// MAreaScan

MAreaScan::MAreaScan() {
    m_acmode = 14;
}

MAreaScan::MAreaScan(const MAreaScan& other) : MAreaScan() {
    *this = other;
}

MAreaScan::~MAreaScan() = default;

MAreaScan& MAreaScan::operator=(const MAreaScan& other) {
    if (this == &other)
        return *this;
    MAreaScanCells<MFilteredRegionScan>::operator=(other);
    return *this;
}

MAreaScan& MAreaScan::operator=(const MEntity& other) {
    return *this = SourceOf<MAreaScan>(other);
}

MAreaScan* MAreaScan::MakeNew() const {
    return new MAreaScan;
}

MAreaScan* MAreaScan::MakeNewCopy() const {
    return new MAreaScan(*this);
}

void MAreaScan::SerializeRecord(EntityRecord& record) {
    const BYTE version = SerializeAreaCells(record, kAreaScanVersion);
    if (version >= 3)
        record.Cell(aoiFilter);
    if (version >= 4)
        record.Cell(signalFilter);
}

// MAreaScanL

MAreaScanL::MAreaScanL() {
    m_acmode = 21;
}

MAreaScanL::MAreaScanL(const MAreaScanL& other) : MAreaScanL() {
    *this = other;
}

MAreaScanL::~MAreaScanL() = default;

MAreaScanL& MAreaScanL::operator=(const MAreaScanL& other) {
    if (this == &other)
        return *this;
    MAreaScanCells<MRegionScan>::operator=(other);
    return *this;
}

MAreaScanL& MAreaScanL::operator=(const MEntity& other) {
    return *this = SourceOf<MAreaScanL>(other);
}

MAreaScanL* MAreaScanL::MakeNew() const {
    return new MAreaScanL;
}

MAreaScanL* MAreaScanL::MakeNewCopy() const {
    return new MAreaScanL(*this);
}

void MAreaScanL::SerializeRecord(EntityRecord& record) {
    SerializeAreaCells(record, kAreaScanLVersion);
}
