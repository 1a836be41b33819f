/*
 * Keeps the settings of an acquisition that samples where the target meets trigger geometries. The
 * geometry lives in a member inherited from MAcquisition, yet it is this class that assigns and
 * stores it explicitly, after the base's part. SetNamesForTranslation sets texts only and leaves
 * the sampling values and the geometry as they are.
 */
#include "kestrane/model/mgeomtrigger.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/modeltext.h"

using ModelText::Tr;

IMPLEMENT_SERIAL(MGeomTrigger, MAcquisition, 0)

namespace {

constexpr BYTE kGeomTriggerVersion = 0;

} // namespace

MGeomTrigger::MGeomTrigger()
    : samplingIncrement(Tr("Sampling Increment"), 0.00254),
      geometryTriggersButton(Tr("None Set"), Tr("Geometry Triggers")) {
    SetTypeName(QStringLiteral("Geometry Trigger"));
    name = GetTypeName();
    m_imageIndex = 4;
    m_acmode = 6;
    points.SetValue(25);
    samplesPerPt.SetValue(1);
    stopTrigger.SetValue(1);
    startTrigger.SetValue(1);
}

MGeomTrigger::MGeomTrigger(const MGeomTrigger& other) : MGeomTrigger() {
    *this = other;
}

MGeomTrigger::~MGeomTrigger() = default;

MGeomTrigger& MGeomTrigger::operator=(const MGeomTrigger& other) {
    if (this == &other)
        return *this;
    MAcquisition::operator=(other);
    samplingIncrement = other.samplingIncrement;
    geometryTrigger = other.geometryTrigger;
    return *this;
}

MGeomTrigger& MGeomTrigger::operator=(const MEntity& other) {
    return *this = SourceOf<MGeomTrigger>(other);
}

MGeomTrigger* MGeomTrigger::MakeNew() const {
    return new MGeomTrigger;
}

MGeomTrigger* MGeomTrigger::MakeNewCopy() const {
    return new MGeomTrigger(*this);
}

void MGeomTrigger::SetNamesForTranslation() {
    MAcquisition::SetNamesForTranslation();
    samplingIncrement.SetName(Tr("Sampling Increment"));
    ModelText::SetButton(geometryTriggersButton, "None Set", "Geometry Triggers");
}

void MGeomTrigger::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    record.Version(kGeomTriggerVersion);
    record.Cell(samplingIncrement);
    // The geometry closes the record, behind the version byte and the increment. Moving it forward
    // would make a load read the increment's bytes as geometry.
    record.Object(geometryTrigger);
}
