/*
 * Sets up, copies and records discrete point acquisitions, with the timed, auto-collimation and
 * interval kinds layered on the plain one. Constructors run from the base down, so a derived one
 * overrides defaults such as the point count, and the timed ones finish by setting the sampling
 * from their measure time. Assignment keeps that order: the base's part first, then the class's
 * own cells and the values it insists on. Records nest likewise, and each class adds its own
 * version byte, so one layer can change its layout without renumbering the others.
 */
#include "kestrane/model/msinglept.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/measuretime.h"
#include "kestrane/model/modeltext.h"
#include "kestrane/model/pointcells.h"

using ModelText::Tr;

IMPLEMENT_SERIAL(MSinglePt, MAcquisition, 0)
IMPLEMENT_SERIAL(MMeasTimeSinglePt, MSinglePt, 0)
IMPLEMENT_SERIAL(MMeasTimeAutoCollimationPt, MSinglePt, 0)
IMPLEMENT_SERIAL(MTemporallySpacedSinglePts, MSinglePt, 0)
IMPLEMENT_SERIAL(MMeasTimeTemporallySpacedSinglePts, MTemporallySpacedSinglePts, 0)

namespace {

// Numbers the layout of MSinglePt's own part only. A further cell needs 5 here, and its own test
// at the end of SerializeRecord.
constexpr BYTE kSinglePtVersion = 4;
constexpr BYTE kMeasTimeSinglePtVersion = 1;
constexpr BYTE kAutoCollimationVersion = 0;
constexpr BYTE kTemporallySpacedVersion = 0;
constexpr BYTE kMeasTimeTemporallySpacedVersion = 0;

// Shared by the constructor and the assignment, so an interval that gets replaced returns to the
// same value a new object starts with.
constexpr double kDefaultTimeBetweenPts = 0.5;

} // namespace

// MSinglePt

MSinglePt::MSinglePt()
    : ppmTolerance(Tr("PPM Tolerance"), 20.0), frontBack(Tr("Front/Back"), 0),
      sendFtBkPointsAs(Tr("Send Ft/Bk Points As "), 0, 0),
      autoOutlierRejection(Tr("Auto-Outlier Rejection"), 0),
      autoOutlierThreshold(Tr("Auto-Outlier Threshold (Sigma)"), 3.0) {
    // The order of these options matters, because MMeasTimeAutoCollimationPt selects one of them
    // by its number.
    sendFtBkPointsAs.SetOptions(ModelText::SendFtBkOptions());
    SetTypeName(QStringLiteral("Discrete Point"));
    name = GetTypeName();
    m_imageIndex = 0;
    m_acmode = 0;
    // A default for the plain point; MTemporallySpacedSinglePts raises it to 100 in its own
    // constructor.
    points.SetValue(1);
    sampleOnController.SetValue(1);
}

MSinglePt::MSinglePt(const MSinglePt& other) : MSinglePt() {
    *this = other;
}

MSinglePt::~MSinglePt() = default;

MSinglePt& MSinglePt::operator=(const MSinglePt& other) {
    if (this == &other)
        return *this;
    MAcquisition::operator=(other);
    // Copying, naming and the leading part of the record go through PointCells. A cell added to
    // this class must be covered there or be handled beside these calls.
    PointCells::Copy(*this, other);
    return *this;
}

MSinglePt& MSinglePt::operator=(const MEntity& other) {
    return *this = SourceOf<MSinglePt>(other);
}

MSinglePt* MSinglePt::MakeNew() const {
    return new MSinglePt;
}

MSinglePt* MSinglePt::MakeNewCopy() const {
    return new MSinglePt(*this);
}

void MSinglePt::SetNamesForTranslation() {
    MAcquisition::SetNamesForTranslation();
    PointCells::Name(*this);
}

void MSinglePt::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    const BYTE version = record.Version(kSinglePtVersion);
    // Takes the version as well, so it has to be read first.
    PointCells::RecordLeading(record, *this, version);
    // Record order follows the version, not the declaration order, which is why sendFtBkPointsAs
    // comes last. With version 2 neither block runs; with 3 the two outlier cells are taken and
    // the combo is skipped; with 4 all three are taken. Moving a cell would misread existing
    // records.
    if (version >= 3) {
        record.Cell(autoOutlierRejection);
        record.Cell(autoOutlierThreshold);
    }
    if (version >= 4)
        record.Cell(sendFtBkPointsAs);
}

// MMeasTimeSinglePt

MMeasTimeSinglePt::MMeasTimeSinglePt() : measureTime(Tr("Measure Time (Sec)"), 2.0) {
    SetTypeName(QStringLiteral("Measure Time Discrete Point"));
    name = QStringLiteral("Meas Time Discrete Point");
    m_imageIndex = 0;
    m_acmode = 0;
    // Comes last so that it works on top of the sampling defaults set by MSinglePt's constructor.
    // The initialiser has already made the time 2.0 seconds, which at 100 Hz is 200 samples.
    SampleForMeasureTime(*this, measureTime.GetValue());
}

MMeasTimeSinglePt::MMeasTimeSinglePt(const MMeasTimeSinglePt& other) : MMeasTimeSinglePt() {
    *this = other;
}

MMeasTimeSinglePt::~MMeasTimeSinglePt() = default;

MMeasTimeSinglePt& MMeasTimeSinglePt::operator=(const MMeasTimeSinglePt& other) {
    if (this == &other)
        return *this;
    MSinglePt::operator=(other);
    // Follows the base copy, which brings in the source's acquisition settings; in the reverse
    // order those could replace the sampling set for this time.
    TakeMeasureTime(*this, measureTime, other.measureTime);
    return *this;
}

MMeasTimeSinglePt& MMeasTimeSinglePt::operator=(const MEntity& other) {
    return *this = SourceOf<MMeasTimeSinglePt>(other);
}

MMeasTimeSinglePt* MMeasTimeSinglePt::MakeNew() const {
    return new MMeasTimeSinglePt;
}

MMeasTimeSinglePt* MMeasTimeSinglePt::MakeNewCopy() const {
    return new MMeasTimeSinglePt(*this);
}

void MMeasTimeSinglePt::SetNamesForTranslation() {
    MSinglePt::SetNamesForTranslation();
    // Repeats the constructor's text. If the two differed, the label would change once the names
    // are set again.
    measureTime.SetName(Tr("Measure Time (Sec)"));
}

void MMeasTimeSinglePt::SerializeRecord(EntityRecord& record) {
    MSinglePt::SerializeRecord(record);
    // A version 0 record ends with the measure time. From version 1 on, the point count read below
    // is the last value points receives.
    const BYTE version = record.Version(kMeasTimeSinglePtVersion);
    record.Cell(measureTime);
    // The point count once more, after its place in the acquisition's part.
    if (version >= 1)
        record.Cell(points);
}

// MMeasTimeAutoCollimationPt

MMeasTimeAutoCollimationPt::MMeasTimeAutoCollimationPt()
    : measureTime(Tr("Measure Time (Sec)"), 2.0) {
    SetTypeName(QStringLiteral("Auto-Collimation Point"));
    name = GetTypeName();
    m_imageIndex = 0;
    m_acmode = 0;
    frontBack.SetValue(1);
    // Option 1 is "Single Avg Pt", counted from 0, so the two faces give one averaged point
    // instead of separate observations.
    sendFtBkPointsAs.SetValue(1);
    SampleForMeasureTime(*this, measureTime.GetValue());
}

MMeasTimeAutoCollimationPt::MMeasTimeAutoCollimationPt(const MMeasTimeAutoCollimationPt& other)
    : MMeasTimeAutoCollimationPt() {
    *this = other;
}

MMeasTimeAutoCollimationPt::~MMeasTimeAutoCollimationPt() = default;

MMeasTimeAutoCollimationPt&
MMeasTimeAutoCollimationPt::operator=(const MMeasTimeAutoCollimationPt& other) {
    if (this == &other)
        return *this;
    MSinglePt::operator=(other);
    // The base copy has just taken both cells from the source, so they are set again: a source
    // holding 0 and 0 still gives 1 and 1 here.
    frontBack.SetValue(1);
    sendFtBkPointsAs.SetValue(1);
    TakeMeasureTime(*this, measureTime, other.measureTime);
    return *this;
}

MMeasTimeAutoCollimationPt& MMeasTimeAutoCollimationPt::operator=(const MEntity& other) {
    return *this = SourceOf<MMeasTimeAutoCollimationPt>(other);
}

MMeasTimeAutoCollimationPt* MMeasTimeAutoCollimationPt::MakeNew() const {
    return new MMeasTimeAutoCollimationPt;
}

MMeasTimeAutoCollimationPt* MMeasTimeAutoCollimationPt::MakeNewCopy() const {
    return new MMeasTimeAutoCollimationPt(*this);
}

void MMeasTimeAutoCollimationPt::SetNamesForTranslation() {
    MSinglePt::SetNamesForTranslation();
    measureTime.SetName(Tr("Measure Time (Sec)"));
}

void MMeasTimeAutoCollimationPt::SerializeRecord(EntityRecord& record) {
    MSinglePt::SerializeRecord(record);
    // The returned version is not tested, because the measure time is already part of version 0.
    record.Version(kAutoCollimationVersion);
    record.Cell(measureTime);
}

// MTemporallySpacedSinglePts

MTemporallySpacedSinglePts::MTemporallySpacedSinglePts()
    : timeBetweenPts(Tr("Time Between Pts."), kDefaultTimeBetweenPts) {
    SetTypeName(QStringLiteral("Temporally Spaced Discrete Pts."));
    name = QStringLiteral("Time Spaced Pts");
    m_imageIndex = 3;
    m_acmode = 7;
    // Overrides the single point set by MSinglePt's constructor, which has already run.
    points.SetValue(100);
    pauseAtBeamBreak.SetValue(1);
    startTrigger.SetValue(1);
}

MTemporallySpacedSinglePts::MTemporallySpacedSinglePts(const MTemporallySpacedSinglePts& other)
    : MTemporallySpacedSinglePts() {
    *this = other;
}

MTemporallySpacedSinglePts::~MTemporallySpacedSinglePts() = default;

MTemporallySpacedSinglePts&
MTemporallySpacedSinglePts::operator=(const MTemporallySpacedSinglePts& other) {
    if (this == &other)
        return *this;
    MSinglePt::operator=(other);
    // A time of 0 or less would never space the points.
    timeBetweenPts = other.timeBetweenPts;
    // An interval of 0 or -1 becomes 0.5, while 0.2 stays. The copy constructor and MakeNewCopy
    // pass through here too, so a clone can hold a different interval from its source.
    if (timeBetweenPts.GetValue() <= 0.0)
        timeBetweenPts.SetValue(kDefaultTimeBetweenPts);
    return *this;
}

MTemporallySpacedSinglePts& MTemporallySpacedSinglePts::operator=(const MEntity& other) {
    return *this = SourceOf<MTemporallySpacedSinglePts>(other);
}

MTemporallySpacedSinglePts* MTemporallySpacedSinglePts::MakeNew() const {
    return new MTemporallySpacedSinglePts;
}

MTemporallySpacedSinglePts* MTemporallySpacedSinglePts::MakeNewCopy() const {
    return new MTemporallySpacedSinglePts(*this);
}

void MTemporallySpacedSinglePts::SetNamesForTranslation() {
    MSinglePt::SetNamesForTranslation();
    timeBetweenPts.SetName(Tr("Time Between Pts."));
}

void MTemporallySpacedSinglePts::SerializeRecord(EntityRecord& record) {
    MSinglePt::SerializeRecord(record);
    record.Version(kTemporallySpacedVersion);
    record.Cell(timeBetweenPts);
}

// MMeasTimeTemporallySpacedSinglePts

MMeasTimeTemporallySpacedSinglePts::MMeasTimeTemporallySpacedSinglePts()
    : measureTime(Tr("Measure Time (Sec)"), 2.0) {
    SetTypeName(QStringLiteral("Meas Time Temporally Spaced Points"));
    name = QStringLiteral("Meas Time Temporally Spaced Discrete Points");
    m_imageIndex = 3;
    m_acmode = 7;
    // The interval, the beam-break pause and the start trigger come from the base constructor;
    // only the sampling for the 2.0 seconds is added here.
    SampleForMeasureTime(*this, measureTime.GetValue());
}

MMeasTimeTemporallySpacedSinglePts::MMeasTimeTemporallySpacedSinglePts(
    const MMeasTimeTemporallySpacedSinglePts& other)
    : MMeasTimeTemporallySpacedSinglePts() {
    *this = other;
}

MMeasTimeTemporallySpacedSinglePts::~MMeasTimeTemporallySpacedSinglePts() = default;

MMeasTimeTemporallySpacedSinglePts&
MMeasTimeTemporallySpacedSinglePts::operator=(const MMeasTimeTemporallySpacedSinglePts& other) {
    if (this == &other)
        return *this;
    // Also replaces an interval of 0 or less, so only the measure time is left to take over.
    MTemporallySpacedSinglePts::operator=(other);
    TakeMeasureTime(*this, measureTime, other.measureTime);
    return *this;
}

MMeasTimeTemporallySpacedSinglePts&
MMeasTimeTemporallySpacedSinglePts::operator=(const MEntity& other) {
    return *this = SourceOf<MMeasTimeTemporallySpacedSinglePts>(other);
}

MMeasTimeTemporallySpacedSinglePts* MMeasTimeTemporallySpacedSinglePts::MakeNew() const {
    return new MMeasTimeTemporallySpacedSinglePts;
}

MMeasTimeTemporallySpacedSinglePts* MMeasTimeTemporallySpacedSinglePts::MakeNewCopy() const {
    return new MMeasTimeTemporallySpacedSinglePts(*this);
}

void MMeasTimeTemporallySpacedSinglePts::SetNamesForTranslation() {
    MTemporallySpacedSinglePts::SetNamesForTranslation();
    measureTime.SetName(Tr("Measure Time (Sec)"));
}

void MMeasTimeTemporallySpacedSinglePts::SerializeRecord(EntityRecord& record) {
    MTemporallySpacedSinglePts::SerializeRecord(record);
    // Stands behind the interval and covers the measure time alone, so a change at this level
    // leaves the records of plain MTemporallySpacedSinglePts as they are.
    record.Version(kMeasTimeTemporallySpacedVersion);
    record.Cell(measureTime);
}
