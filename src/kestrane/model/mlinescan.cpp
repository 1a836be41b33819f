/*
 * Sets up, copies, translates and stores the settings of a line scan on top of MAcquisition. The
 * constructor gives the cells their starting values, and copying or loading into a fresh object
 * then overwrites them, so a value that an older record lacks stays as constructed. Assignment and
 * SerializeRecord cover the same value cells and the scan poly-lines, so a new stored cell has to
 * go into both.
 */
#include "kestrane/model/mlinescan.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/modeltext.h"

using ModelText::SetButton;
using ModelText::Tr;

IMPLEMENT_SERIAL(MLineScan, MAcquisition, 0)

namespace {

constexpr BYTE kLineScanVersion = 1;

} // namespace

MLineScan::MLineScan()
    : accuracy(Tr("Accuracy"), 0, 0), separateCloudsPerLine(Tr("Separate Clouds Per Line"), 1),
      checkSetLinesButton(Tr("Show Lines"), Tr("Check/Set Lines - OVC")),
      measureLPtDistancesButton(Tr("Set Distances"), Tr("Measure LPt Distances")),
      addLinePtsButton(Tr("Select Pts"), Tr("Add Line(s)-VX Pts")),
      addLinePerimsButton(Tr("Select Pts"), Tr("Add Line(s)-VX Perims")),
      minDistance(Tr("Min Distance"), 0.0), maxDistance(Tr("Max Distance"), 60.0) {
    accuracy.SetOptions(ModelText::AccuracyOptions());
    SetTypeName(QStringLiteral("Line Scan"));
    name = GetTypeName();
    m_imageIndex = 10;
    m_acmode = 15;
}

MLineScan::MLineScan(const MLineScan& other) : MLineScan() {
    *this = other;
}

MLineScan::~MLineScan() = default;

MLineScan& MLineScan::operator=(const MLineScan& other) {
    if (this == &other)
        return *this;
    MAcquisition::operator=(other);
    accuracy = other.accuracy;
    // Part of the record, so a copy carries it too.
    separateCloudsPerLine = other.separateCloudsPerLine;
    scanPolyLines = other.scanPolyLines;
    minDistance = other.minDistance;
    maxDistance = other.maxDistance;
    return *this;
}

MLineScan& MLineScan::operator=(const MEntity& other) {
    return *this = SourceOf<MLineScan>(other);
}

MLineScan* MLineScan::MakeNew() const {
    return new MLineScan;
}

MLineScan* MLineScan::MakeNewCopy() const {
    return new MLineScan(*this);
}

void MLineScan::SetNamesForTranslation() {
    MAcquisition::SetNamesForTranslation();
    // The option list comes from the same function as in the constructor, so both give the choices
    // in one order.
    accuracy.SetText(Tr("Accuracy"), ModelText::AccuracyOptions());
    SetButton(checkSetLinesButton, "Show Lines", "Check/Set Lines - OVC");
    SetButton(addLinePtsButton, "Select Pts", "Add Line(s)-VX Pts");
    SetButton(addLinePerimsButton, "Select Pts", "Add Line(s)-VX Perims");
    minDistance.SetName(Tr("Min Distance"));
    maxDistance.SetName(Tr("Max Distance"));
}

void MLineScan::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    const BYTE version = record.Version(kLineScanVersion);
    record.Cell(accuracy);
    record.Cell(separateCloudsPerLine);
    record.Object(scanPolyLines);
    // A version 0 record ends after the poly-lines, so reading the distances from it would run
    // into whatever follows. A new scan loaded from such a record keeps 0.0 and 60.0 from the
    // constructor.
    if (version >= 1) {
        record.Cell(minDistance);
        record.Cell(maxDistance);
    }
}
