/*
 * Sets up, copies, translates and stores the settings of a Nova scan on top of MAcquisition. The
 * option functions feed both the constructor and SetNamesForTranslation, so a change of language
 * replaces the words but not their order. Assignment and SerializeRecord cover the same nine value
 * cells and the scan regions, while the buttons take part in neither.
 */
#include "kestrane/model/mnovascan.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/modeltext.h"

using ModelText::SetButton;
using ModelText::Tr;
using ModelText::TrList;

IMPLEMENT_SERIAL(MNovaScan, MAcquisition, 0)

namespace {

constexpr BYTE kNovaScanVersion = 1;

QStringList MemoryTypeOptions() {
    return TrList({"Internal Memory", "SD Card"});
}

QStringList ScanModeOptions() {
    return TrList({"Continuous", "StopAndGo"});
}

QStringList ScanTypeOptions() {
    return TrList({"Rectangle", "Dome", "Polygon", "Pointlist"});
}

// The rates in kHz pass through Tr like the words, so they too are translation keys.
QStringList ScanRateOptions() {
    return TrList({"Full", "Middle", "Low", "Adaptive", "2kHz", "4kHz", "8kHz", "16kHz", "30kHz"});
}

} // namespace

MNovaScan::MNovaScan()
    : memoryType(Tr("Memory Type"), 0, 0), horizontalResolution(Tr("Min Distance"), 0.01),
      verticalResolution(Tr("Max Distance"), 0.01), scanMode(Tr("Scan Mode"), 0, 0),
      scanType(Tr("Scan Type"), 2, 0), scanRate(Tr("Scan Rate"), 0, 0),
      separateCloudsPerRegion(Tr("Separate Clouds Per Region"), 1),
      addPerimeterPtsButton(Tr("Select Pts"), Tr("Add Perimeter(s)-VX Pts")),
      addPerimeterPerimsButton(Tr("Select Perimeters"), Tr("Add Perimeter(s)-VX Perims")),
      minDistance(Tr("Min Distance"), 0.0), maxDistance(Tr("Max Distance"), 60.0),
      showRegionsButton(Tr("View/Edit Regions"), Tr("Show Regions")) {
    // The initialiser list gives the combos their numbers and the choices are attached only here.
    // The scan type starts at 2, the other three combos at 0.
    memoryType.SetOptions(MemoryTypeOptions());
    scanMode.SetOptions(ScanModeOptions());
    scanType.SetOptions(ScanTypeOptions());
    scanRate.SetOptions(ScanRateOptions());
    SetTypeName(QStringLiteral("Nova Scan"));
    name = GetTypeName();
    m_imageIndex = 10;
    m_acmode = 18;
}

MNovaScan::MNovaScan(const MNovaScan& other) : MNovaScan() {
    *this = other;
}

MNovaScan::~MNovaScan() = default;

// A value cell missing from this list would be lost in MakeNewCopy too, since the copy constructor
// relies on this assignment.
MNovaScan& MNovaScan::operator=(const MNovaScan& other) {
    if (this == &other)
        return *this;
    MAcquisition::operator=(other);
    scanRate = other.scanRate;
    separateCloudsPerRegion = other.separateCloudsPerRegion;
    scanRegions = other.scanRegions;
    minDistance = other.minDistance;
    maxDistance = other.maxDistance;
    memoryType = other.memoryType;
    horizontalResolution = other.horizontalResolution;
    verticalResolution = other.verticalResolution;
    scanMode = other.scanMode;
    scanType = other.scanType;
    return *this;
}

MNovaScan& MNovaScan::operator=(const MEntity& other) {
    return *this = SourceOf<MNovaScan>(other);
}

MNovaScan* MNovaScan::MakeNew() const {
    return new MNovaScan;
}

MNovaScan* MNovaScan::MakeNewCopy() const {
    return new MNovaScan(*this);
}

void MNovaScan::SetNamesForTranslation() {
    MAcquisition::SetNamesForTranslation();
    scanRate.SetText(Tr("Rate Type"), ScanRateOptions());
    scanMode.SetText(Tr("Scan Mode"), ScanModeOptions());
    memoryType.SetText(Tr("Memory Type"), MemoryTypeOptions());
    scanType.SetText(Tr("Scan Type"), ScanTypeOptions());
    separateCloudsPerRegion.SetName(Tr("Separate Clouds Per Region"));
    SetButton(showRegionsButton, "View/Edit Regions", "Show Regions");
    SetButton(addPerimeterPtsButton, "Select Pts", "Add Perimeter(s)-VX Pts");
    SetButton(addPerimeterPerimsButton, "Select Perimeters", "Add Perimeter(s)-VX Perims");
    minDistance.SetName(Tr("Min Distance"));
    maxDistance.SetName(Tr("Max Distance"));
    horizontalResolution.SetName(Tr("Horizontal angular resolution"));
    verticalResolution.SetName(Tr("Vertical angular resolution"));
}

void MNovaScan::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    // The call has to stay although its result is not used: it accounts for the version byte that
    // precedes the fields, and without it every later field would be read one byte off.
    record.Version(kNovaScanVersion);
    record.Cell(scanType);
    record.Cell(memoryType);
    record.Cell(scanMode);
    record.Cell(scanRate);
    record.Cell(separateCloudsPerRegion);
    record.Object(scanRegions);
    // The distance filter is stored before the angular resolutions, the reverse of their
    // declaration order. All four cells have the same type, so swapping the pairs would compile
    // and silently exchange their values in existing records.
    record.Cell(minDistance);
    record.Cell(maxDistance);
    record.Cell(horizontalResolution);
    record.Cell(verticalResolution);
}
