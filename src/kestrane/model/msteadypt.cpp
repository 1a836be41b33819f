/*
 * Holds the defaults, copying and record layout of the two steady-point acquisitions. In
 * construction, assignment and naming the measure-time variant builds on MSteadyPt, but its record
 * goes straight to MAcquisition and shares only SerializeSteadyCells with the plain one. A change
 * to that shared method therefore alters both layouts, while a change to
 * MSteadyPt::SerializeRecord leaves the variant's alone.
 */
#include "kestrane/model/msteadypt.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/measuretime.h"
#include "kestrane/model/modeltext.h"

using ModelText::Tr;

IMPLEMENT_SERIAL(MSteadyPt, MAcquisition, 0)
IMPLEMENT_SERIAL(MMeasTimeSteadyPt, MSteadyPt, 0)

namespace {

constexpr BYTE kSteadyPtVersion = 1;
// The variant's record has two parts, each with its own version; only the second version decides
// what is read.
constexpr BYTE kMeasTimeSteadyCellsVersion = 1;
constexpr BYTE kMeasTimeSteadyTimeVersion = 1;

} // namespace

// MSteadyPt

MSteadyPt::MSteadyPt()
    : rmsRequirement(Tr("RMS Requirement"), 0.0000508), retries(Tr("Retries"), 5),
      secBetweenRetries(Tr("Sec. Between Retries"), 2.5),
      measureWhenBeamFound(Tr("Measure When Beam Found"), 0),
      stableIterations(Tr("Stable Iterations"), 0) {
    SetTypeName(QStringLiteral("Steady Point"));
    name = GetTypeName();
    m_imageIndex = 9;
    m_acmode = 11;
    points.SetValue(1);
    pauseAtBeamBreak.SetValue(1);
}

MSteadyPt::MSteadyPt(const MSteadyPt& other) : MSteadyPt() {
    *this = other;
}

MSteadyPt::~MSteadyPt() = default;

MSteadyPt& MSteadyPt::operator=(const MSteadyPt& other) {
    if (this == &other)
        return *this;
    MAcquisition::operator=(other);
    rmsRequirement = other.rmsRequirement;
    secBetweenRetries = other.secBetweenRetries;
    retries = other.retries;
    measureWhenBeamFound = other.measureWhenBeamFound;
    stableIterations = other.stableIterations;
    return *this;
}

MSteadyPt& MSteadyPt::operator=(const MEntity& other) {
    return *this = SourceOf<MSteadyPt>(other);
}

MSteadyPt* MSteadyPt::MakeNew() const {
    return new MSteadyPt;
}

MSteadyPt* MSteadyPt::MakeNewCopy() const {
    return new MSteadyPt(*this);
}

void MSteadyPt::SetNamesForTranslation() {
    MAcquisition::SetNamesForTranslation();
    rmsRequirement.SetName(Tr("RMS Requirement"));
    secBetweenRetries.SetName(Tr("Sec. Between Retries"));
    retries.SetName(Tr("Retries"));
    measureWhenBeamFound.SetName(Tr("Measure When Beam Found"));
    stableIterations.SetName(Tr("Stable Iterations"));
}

void MSteadyPt::SerializeSteadyCells(EntityRecord& record) {
    record.Cell(rmsRequirement);
    record.Cell(retries);
    record.Cell(secBetweenRetries);
    record.Cell(sampleOnController);
    record.Cell(measureWhenBeamFound);
    // The repeat is part of the layout. On reading it overwrites the first value, and without it
    // the next item, stableIterations or the variant's second version byte, would be taken from
    // the wrong place.
    record.Cell(measureWhenBeamFound);
}

void MSteadyPt::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    const BYTE version = record.Version(kSteadyPtVersion);
    SerializeSteadyCells(record);
    // Without this cell in a version 0 record, stableIterations keeps its present value, 0 in a
    // new object.
    if (version >= 1)
        record.Cell(stableIterations);
}

// MMeasTimeSteadyPt

MMeasTimeSteadyPt::MMeasTimeSteadyPt() : measureTime(Tr("Measure Time (Sec)"), 0.5) {
    SetTypeName(QStringLiteral("Measure Time Steady Point"));
    name = GetTypeName();
    // Same image and mode as the plain steady point; the variant differs in sampling on the
    // controller for the measure time.
    m_imageIndex = 9;
    m_acmode = 11;
    sampleOnController.SetValue(1);
    SampleForMeasureTime(*this, measureTime.GetValue());
}

MMeasTimeSteadyPt::MMeasTimeSteadyPt(const MMeasTimeSteadyPt& other) : MMeasTimeSteadyPt() {
    *this = other;
}

MMeasTimeSteadyPt::~MMeasTimeSteadyPt() = default;

MMeasTimeSteadyPt& MMeasTimeSteadyPt::operator=(const MMeasTimeSteadyPt& other) {
    if (this == &other)
        return *this;
    MSteadyPt::operator=(other);
    // Comes last so that the set-up for the copied time is applied over the settings the base
    // assignment took from the source.
    TakeMeasureTime(*this, measureTime, other.measureTime);
    return *this;
}

MMeasTimeSteadyPt& MMeasTimeSteadyPt::operator=(const MEntity& other) {
    return *this = SourceOf<MMeasTimeSteadyPt>(other);
}

MMeasTimeSteadyPt* MMeasTimeSteadyPt::MakeNew() const {
    return new MMeasTimeSteadyPt;
}

MMeasTimeSteadyPt* MMeasTimeSteadyPt::MakeNewCopy() const {
    return new MMeasTimeSteadyPt(*this);
}

void MMeasTimeSteadyPt::SetNamesForTranslation() {
    MSteadyPt::SetNamesForTranslation();
    measureTime.SetName(Tr("Measure Time (Sec)"));
}

void MMeasTimeSteadyPt::SerializeRecord(EntityRecord& record) {
    MAcquisition::SerializeRecord(record);
    // The returned value is not used: the steady cells are read the same way whatever this byte
    // says.
    record.Version(kMeasTimeSteadyCellsVersion);
    SerializeSteadyCells(record);
    const BYTE timeVersion = record.Version(kMeasTimeSteadyTimeVersion);
    record.Cell(measureTime);
    // Here stableIterations follows the measure time, not the steady cells directly as in
    // MSteadyPt, so neither class can read the other's record.
    if (timeVersion >= 1)
        record.Cell(stableIterations);
}
