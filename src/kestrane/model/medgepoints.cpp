/*
 * Holds the settings of an edge-points acquisition along with its edge plane and edge points. An
 * assignment carries all of these over, while SerializeRecord handles the plane and the three
 * cells but not the edge points, so this class's part of a record holds none of them.
 */
#include "kestrane/model/medgepoints.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/modeltext.h"

using ModelText::Tr;

IMPLEMENT_SERIAL(MEdgePoints, MAcquisition, 0)

namespace {

constexpr BYTE kEdgePointsVersion = 0;

} // namespace

MEdgePoints::MEdgePoints()
    : stableTime(Tr("Stable Time"), 1.0), stableSpace(Tr("Stable Space"), 0.000381),
      edgePlaneButton(Tr("None Set"), Tr("Edge Plane")) {
    SetTypeName(QStringLiteral("Edge Points"));
    name = GetTypeName();
    m_imageIndex = 8;
    m_acmode = 10;
    // These cells belong to MAcquisition, whose constructor has already run, so the values set
    // here replace its defaults.
    points.SetValue(1);
    samplesPerPt.SetValue(2);
    stopTrigger.SetValue(0);
    startTrigger.SetValue(0);
    pauseAtBeamBreak.SetValue(1);
    sampleRate.SetValue(10.0);
}

MEdgePoints::MEdgePoints(const MEdgePoints& other) : MEdgePoints() {
    *this = other;
}

MEdgePoints::~MEdgePoints() = default;

MEdgePoints& MEdgePoints::operator=(const MEdgePoints& other) {
    if (this == &other)
        return *this;
    MAcquisition::operator=(other);
    edgePlaneButton = other.edgePlaneButton;
    stableTime = other.stableTime;
    stableSpace = other.stableSpace;
    projectionPlane = other.projectionPlane;
    edgePoints = other.edgePoints;
    return *this;
}

MEdgePoints& MEdgePoints::operator=(const MEntity& other) {
    return *this = SourceOf<MEdgePoints>(other);
}

MEdgePoints* MEdgePoints::MakeNew() const {
    return new MEdgePoints;
}

MEdgePoints* MEdgePoints::MakeNewCopy() const {
    return new MEdgePoints(*this);
}

void MEdgePoints::SetNamesForTranslation() {
    MAcquisition::SetNamesForTranslation();
    stableTime.SetName(Tr("Stable Time"));
    stableSpace.SetName(Tr("Stable Space"));
    ModelText::SetButton(edgePlaneButton, "None Set", "Edge Plane");
}

void MEdgePoints::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    // The plane is handled before this class's version is known, so whether it is present cannot
    // depend on that version.
    record.Object(projectionPlane);
    record.Version(kEdgePointsVersion);
    // stableSpace comes before stableTime, the reverse of their declaration; swapping these lines
    // would exchange the two values when an existing record is read.
    record.Cell(stableSpace);
    record.Cell(stableTime);
    record.Cell(edgePlaneButton);
}
