/*
 * Builds, copies, relabels and serializes the settings of a perimeter scan, leaving the common
 * acquisition part to MAcquisition. The constructor gives every cell and button its text and
 * default; a copy runs that constructor first and then assigns the source's values over it.
 * SetNamesForTranslation sets the same texts again, and SerializeRecord hands the value cells and
 * the scan regions to the record in a fixed order.
 */
#include "kestrane/model/mperimeterscan.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/modeltext.h"

using ModelText::SetButton;
using ModelText::Tr;

IMPLEMENT_SERIAL(MPerimeterScan, MAcquisition, 0)

namespace {

constexpr BYTE kPerimeterScanVersion = 1;

} // namespace

MPerimeterScan::MPerimeterScan()
    : accuracy(Tr("Accuracy"), 0, 0), lineSpacing(Tr("Line Spacing"), 0.01),
      pointSpacing(Tr("Point Spacing"), 0.01),
      addPerimeterPtsButton(Tr("Select Pts"), Tr("Add Perimeter(s)-VX Pts")),
      addPerimeterPerimsButton(Tr("Select Perimeters"), Tr("Add Perimeter(s)-VX Perims")),
      lineLength(Tr("Line Length"), 0.5), gridRotation(Tr("Grid Rotation"), 0.002),
      serpentineMode(Tr("Serpentine Mode"), 0),
      breakGroupsByScanlines(Tr("Break Groups By Scanlines"), 0),
      showScanlinesInVX(Tr("Show Scanlines in VX"), 0),
      showRegionsButton(Tr("View/Edit Regions"), Tr("Show Regions")) {
    accuracy.SetOptions(ModelText::AccuracyOptions());
    SetTypeName(QStringLiteral("Perimeter Scan"));
    // The name starts as the type name, a literal that does not pass through Tr, so SetTypeName
    // has to run first.
    name = GetTypeName();
    m_imageIndex = 10;
    m_acmode = 20;
}

// Assignment leaves the three buttons alone, so it is the delegated default constructor that gives
// a copy its button texts.
MPerimeterScan::MPerimeterScan(const MPerimeterScan& other) : MPerimeterScan() {
    *this = other;
}

MPerimeterScan::~MPerimeterScan() = default;

MPerimeterScan& MPerimeterScan::operator=(const MPerimeterScan& other) {
    if (this == &other)
        return *this;
    MAcquisition::operator=(other);
    accuracy = other.accuracy;
    scanRegions = other.scanRegions;
    lineSpacing = other.lineSpacing;
    pointSpacing = other.pointSpacing;
    lineLength = other.lineLength;
    gridRotation = other.gridRotation;
    serpentineMode = other.serpentineMode;
    breakGroupsByScanlines = other.breakGroupsByScanlines;
    showScanlinesInVX = other.showScanlinesInVX;
    return *this;
}

// Assigning through a base reference ends up here: SourceOf yields the source as an
// MPerimeterScan, and the typed overload above does the copying.
MPerimeterScan& MPerimeterScan::operator=(const MEntity& other) {
    return *this = SourceOf<MPerimeterScan>(other);
}

MPerimeterScan* MPerimeterScan::MakeNew() const {
    return new MPerimeterScan;
}

MPerimeterScan* MPerimeterScan::MakeNewCopy() const {
    return new MPerimeterScan(*this);
}

void MPerimeterScan::SetNamesForTranslation() {
    MAcquisition::SetNamesForTranslation();
    accuracy.SetText(Tr("Accuracy"), ModelText::AccuracyOptions());
    SetButton(addPerimeterPtsButton, "Select Pts", "Add Perimeter(s)-VX Pts");
    SetButton(addPerimeterPerimsButton, "Select Perimeters", "Add Perimeter(s)-VX Perims");
    lineSpacing.SetName(Tr("Line Spacing"));
    pointSpacing.SetName(Tr("Point Spacing"));
    lineLength.SetName(Tr("Line Length"));
    gridRotation.SetName(Tr("Grid Rotation"));
    serpentineMode.SetName(Tr("Serpentine Mode"));
    breakGroupsByScanlines.SetName(Tr("Break Groups By Scanlines"));
    showScanlinesInVX.SetName(Tr("Show Scanlines in VX"));
    SetButton(showRegionsButton, "View/Edit Regions", "Show Regions");
}

// Storing and loading share this one sequence of calls, so moving a call changes the layout for
// both and breaks the reading of existing records.
void MPerimeterScan::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    record.Version(kPerimeterScanVersion);
    record.Cell(accuracy);
    record.Object(scanRegions);
    record.Cell(lineSpacing);
    record.Cell(pointSpacing);
    record.Cell(lineLength);
    record.Cell(gridRotation);
    record.Cell(serpentineMode);
    record.Cell(breakGroupsByScanlines);
    record.Cell(showScanlinesInVX);
}
