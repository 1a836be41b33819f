/*
 * Sets up, copies, renames and stores the settings of a high-point acquisition. Defaults come from
 * the constructor, and copies are made by default construction followed by the typed assignment.
 * The record grows by version, so the order of its cells and the version test must stay in step
 * with records already written.
 */
#include "kestrane/model/mhighpoint.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/modeltext.h"

using ModelText::Tr;

IMPLEMENT_SERIAL(MHighPoint, MAcquisition, 0)

namespace {

constexpr BYTE kHighPointVersion = 2;

// Shared by the constructor and SetNamesForTranslation, so the options keep the same order when
// their texts are translated again.
QStringList PointTypeOptions() {
    return ModelText::TrList({"Along Axis", "From Axis"});
}

} // namespace

MHighPoint::MHighPoint()
    : samplingIncrement(Tr("Sampling Increment"), 0.00254),
      workingFrameAxis(Tr("Working Frame Axis"), 2, 0), pointType(Tr("Point Type"), 0, 0),
      allowReset(Tr("Allow Reset"), 0), resetDistance(Tr("Reset Distance"), 0.0127) {
    workingFrameAxis.SetOptions(ModelText::AxisOptions());
    pointType.SetOptions(PointTypeOptions());
    SetTypeName(QStringLiteral("High Point"));
    name = QStringLiteral("High Pt.");
    m_imageIndex = 6;
    m_acmode = 8;
    startTrigger.SetValue(1);
    stableRecovery.SetValue(0);
    pauseAtBeamBreak.SetValue(0);
}

// The base is default constructed here and not copied, so the new object starts with an empty
// dialog tracker of its own and takes its settings from the assignment.
MHighPoint::MHighPoint(const MHighPoint& other) : MHighPoint() {
    *this = other;
}

MHighPoint::~MHighPoint() = default;

MHighPoint& MHighPoint::operator=(const MHighPoint& other) {
    if (this == &other)
        return *this;
    MAcquisition::operator=(other);
    samplingIncrement = other.samplingIncrement;
    workingFrameAxis = other.workingFrameAxis;
    pointType = other.pointType;
    allowReset = other.allowReset;
    resetDistance = other.resetDistance;
    return *this;
}

MHighPoint& MHighPoint::operator=(const MEntity& other) {
    return *this = SourceOf<MHighPoint>(other);
}

MHighPoint* MHighPoint::MakeNew() const {
    return new MHighPoint;
}

MHighPoint* MHighPoint::MakeNewCopy() const {
    return new MHighPoint(*this);
}

void MHighPoint::SetNamesForTranslation() {
    MAcquisition::SetNamesForTranslation();
    samplingIncrement.SetName(Tr("Sampling Increment"));
    // The combos need SetText because their option texts are translated along with the name;
    // SetName is given the name alone.
    workingFrameAxis.SetText(Tr("Working Frame Axis"), ModelText::AxisOptions());
    pointType.SetText(Tr("Point Type"), PointTypeOptions());
    allowReset.SetName(Tr("Allow Reset"));
    resetDistance.SetName(Tr("Reset Distance"));
}

void MHighPoint::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    const BYTE version = record.Version(kHighPointVersion);
    record.Cell(samplingIncrement);
    record.Cell(workingFrameAxis);
    record.Cell(pointType);
    // The test is for 2 and not 1, since records of version 0 and version 1 both end after
    // pointType.
    if (version >= 2) {
        record.Cell(allowReset);
        record.Cell(resetDistance);
    }
}
