/*
 * Sets up, copies, renames and stores the settings of a cross-section acquisition. The constructor
 * gives the defaults, and the copy constructor and MakeNewCopy both end in the typed assignment. A
 * further cell therefore has to be added to that assignment as well as to SerializeRecord, or
 * copies and records would lose it. Copying, renaming and storing each let MAcquisition do its
 * part first.
 */
#include "kestrane/model/mcrosssection.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/modeltext.h"

using ModelText::Tr;

IMPLEMENT_SERIAL(MCrossSection, MAcquisition, 0)

namespace {

constexpr BYTE kCrossSectionVersion = 1;

} // namespace

MCrossSection::MCrossSection()
    : samplingIncrement(Tr("Sampling Increment"), 0.0254),
      workingFrameAxis(Tr("Working Frame Axis"), 2, 0), axisCrossValue(Tr("Axis Cross Value"), 0.0),
      useClosestPoint(Tr("Use Closest Point"), 0) {
    workingFrameAxis.SetOptions(ModelText::AxisOptions());
    SetTypeName(QStringLiteral("Cross Section"));
    name = GetTypeName();
    m_imageIndex = 4;
    m_acmode = 4;
    points.SetValue(25);
    samplesPerPt.SetValue(1);
}

MCrossSection::MCrossSection(const MCrossSection& other) : MCrossSection() {
    *this = other;
}

MCrossSection::~MCrossSection() = default;

MCrossSection& MCrossSection::operator=(const MCrossSection& other) {
    if (this == &other)
        return *this;
    MAcquisition::operator=(other);
    samplingIncrement = other.samplingIncrement;
    workingFrameAxis = other.workingFrameAxis;
    axisCrossValue = other.axisCrossValue;
    useClosestPoint = other.useClosestPoint;
    return *this;
}

MCrossSection& MCrossSection::operator=(const MEntity& other) {
    // SourceOf returns a const MCrossSection&, which selects the typed overload; assigning other
    // directly would call this same function again without end.
    return *this = SourceOf<MCrossSection>(other);
}

MCrossSection* MCrossSection::MakeNew() const {
    return new MCrossSection;
}

MCrossSection* MCrossSection::MakeNewCopy() const {
    return new MCrossSection(*this);
}

void MCrossSection::SetNamesForTranslation() {
    MAcquisition::SetNamesForTranslation();
    samplingIncrement.SetName(Tr("Sampling Increment"));
    axisCrossValue.SetName(Tr("Axis Cross Value"));
    useClosestPoint.SetName(Tr("Use Closest Point"));
    workingFrameAxis.SetText(Tr("Working Frame Axis"), ModelText::AxisOptions());
}

void MCrossSection::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    const BYTE version = record.Version(kCrossSectionVersion);
    record.Cell(samplingIncrement);
    record.Cell(workingFrameAxis);
    record.Cell(axisCrossValue);
    // A version 0 record ends after axisCrossValue, so reading this cell from one would take bytes
    // that belong to whatever follows.
    if (version >= 1)
        record.Cell(useClosestPoint);
}
