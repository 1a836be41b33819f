/*
 * Sets up, copies and stores the two stable-point acquisitions. PointCells handles part of the
 * cells in copying, naming and recording and the code here handles the others, so a new cell needs
 * a place in each of these paths. The measure-time variant runs the stable point's step first and
 * then adds its measure time, both in assignment and in the record.
 */
#include "kestrane/model/mstablept.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/measuretime.h"
#include "kestrane/model/modeltext.h"
#include "kestrane/model/pointcells.h"

using ModelText::Tr;

IMPLEMENT_SERIAL(MStablePt, MAcquisition, 0)
IMPLEMENT_SERIAL(MMeasTimeStablePt, MStablePt, 0)

namespace {

constexpr BYTE kStablePtVersion = 7;
constexpr BYTE kMeasTimeStablePtVersion = 0;

} // namespace

// MStablePt

MStablePt::MStablePt()
    : ppmTolerance(Tr("PPM Tolerance"), 20.0), frontBack(Tr("Front/Back"), 0),
      sendFtBkPointsAs(Tr("Send Ft/Bk Points As "), 0, 0), stableTime(Tr("Stable Time"), 2.0),
      stableSpace(Tr("Stable Space"), 0.000381),
      minMoveFromPrevPt(Tr("Min. Move from Prev. Pt"), 0.0),
      autoOutlierRejection(Tr("Auto-Outlier Rejection"), 0),
      autoOutlierThreshold(Tr("Auto-Outlier Threshold (Sigma)"), 3.0),
      measureWhenBeamFound(Tr("Measure When Beam Found"), 0) {
    sendFtBkPointsAs.SetOptions(ModelText::SendFtBkOptions());
    SetTypeName(QStringLiteral("Stable Point"));
    name = GetTypeName();
    m_imageIndex = 1;
    m_acmode = 1;
    points.SetValue(10);
    pauseAtBeamBreak.SetValue(1);
}

MStablePt::MStablePt(const MStablePt& other) : MStablePt() {
    *this = other;
}

MStablePt::~MStablePt() = default;

MStablePt& MStablePt::operator=(const MStablePt& other) {
    if (this == &other)
        return *this;
    MAcquisition::operator=(other);
    // Of the nine cells, the five not assigned by name below are left to this helper.
    PointCells::Copy(*this, other);
    stableSpace = other.stableSpace;
    minMoveFromPrevPt = other.minMoveFromPrevPt;
    stableTime = other.stableTime;
    measureWhenBeamFound = other.measureWhenBeamFound;
    return *this;
}

MStablePt& MStablePt::operator=(const MEntity& other) {
    // SourceOf names the exact type, so the assignment picks the typed overload above. Passing the
    // MEntity on as it is would call this method again without end.
    return *this = SourceOf<MStablePt>(other);
}

MStablePt* MStablePt::MakeNew() const {
    return new MStablePt;
}

MStablePt* MStablePt::MakeNewCopy() const {
    return new MStablePt(*this);
}

void MStablePt::SetNamesForTranslation() {
    MAcquisition::SetNamesForTranslation();
    PointCells::Name(*this);
    stableTime.SetName(Tr("Stable Time"));
    stableSpace.SetName(Tr("Stable Space"));
    minMoveFromPrevPt.SetName(Tr("Min. Move from Prev. Pt"));
    measureWhenBeamFound.SetName(Tr("Measure When Beam Found"));
}

void MStablePt::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    const BYTE version = record.Version(kStablePtVersion);
    PointCells::RecordLeading(record, *this, version);
    // Each block handles what its version added, in stored order. A version 4 record has the
    // space, time and outlier cells but not sendFtBkPointsAs, so that cell and the two after it
    // are left as they were, which in a new object means the constructor's values. A new cell
    // belongs at the end, under version 8, with the constant raised to match.
    if (version >= 3) {
        record.Cell(stableSpace);
        record.Cell(stableTime);
    }
    if (version >= 4) {
        record.Cell(autoOutlierRejection);
        record.Cell(autoOutlierThreshold);
    }
    if (version >= 5)
        record.Cell(sendFtBkPointsAs);
    if (version >= 6)
        record.Cell(measureWhenBeamFound);
    if (version >= 7)
        record.Cell(minMoveFromPrevPt);
}

// MMeasTimeStablePt

MMeasTimeStablePt::MMeasTimeStablePt() : measureTime(Tr("Measure Time (Sec)"), 0.5) {
    SetTypeName(QStringLiteral("Measure Time Stable Point"));
    name = QStringLiteral("Meas Time Stable Point");
    m_imageIndex = 1;
    m_acmode = 1;
    sampleOnController.SetValue(1);
    // The base constructor has already set 10 points, so the sampling set-up comes after it. The
    // default half second at 100 Hz spans 50 samples.
    SampleForMeasureTime(*this, measureTime.GetValue());
}

MMeasTimeStablePt::MMeasTimeStablePt(const MMeasTimeStablePt& other) : MMeasTimeStablePt() {
    *this = other;
}

MMeasTimeStablePt::~MMeasTimeStablePt() = default;

MMeasTimeStablePt& MMeasTimeStablePt::operator=(const MMeasTimeStablePt& other) {
    if (this == &other)
        return *this;
    MStablePt::operator=(other);
    // Must follow the base assignment: that brings over the source's acquisition settings, and the
    // set-up for the measure time has to be applied on top of them.
    TakeMeasureTime(*this, measureTime, other.measureTime);
    return *this;
}

MMeasTimeStablePt& MMeasTimeStablePt::operator=(const MEntity& other) {
    return *this = SourceOf<MMeasTimeStablePt>(other);
}

MMeasTimeStablePt* MMeasTimeStablePt::MakeNew() const {
    return new MMeasTimeStablePt;
}

MMeasTimeStablePt* MMeasTimeStablePt::MakeNewCopy() const {
    return new MMeasTimeStablePt(*this);
}

void MMeasTimeStablePt::SetNamesForTranslation() {
    MStablePt::SetNamesForTranslation();
    measureTime.SetName(Tr("Measure Time (Sec)"));
}

void MMeasTimeStablePt::SerializeRecord(EntityRecord& record) {
    MStablePt::SerializeRecord(record);
    // A second version byte, after the whole stable-point record, lets the two parts change
    // version independently.
    record.Version(kMeasTimeStablePtVersion);
    record.Cell(measureTime);
}
