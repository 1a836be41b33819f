/*
 * Describes a hidden-point measurement and keeps its sampling tied to its measure time.
 * Construction and assignment both derive the samples per point and the sample rate from
 * measureTime, replacing what the base class put in those cells. Copying and storing go through
 * MSinglePt, so the discrete point's part travels with both.
 */
#include "kestrane/model/mhiddenpt.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/measuretime.h"
#include "kestrane/model/modeltext.h"

using ModelText::Tr;

IMPLEMENT_SERIAL(MHiddenPt, MSinglePt, 0)

namespace {

constexpr BYTE kHiddenPtVersion = 1;

} // namespace

MHiddenPt::MHiddenPt()
    : bToMeasPoint(Tr("B to Meas Point"), 0.0127), planarOffset(Tr("Planar Offset"), 0.0),
      radialOffset(Tr("Radial Offset"), 0.0), measureTime(Tr("Measure Time (Sec)"), 2.0),
      sendMeasuredPts(Tr("Send Measured Pts."), 0) {
    SetTypeName(QStringLiteral("Hidden Point"));
    name = QStringLiteral("Hidden Pt.");
    m_imageIndex = 7;
    m_acmode = 9;
    // Relies on measureTime being set by the initialiser list: 2.0 seconds x 100 gives 200 samples
    // per point.
    SampleForMeasureTime(*this, measureTime.GetValue());
}

MHiddenPt::MHiddenPt(const MHiddenPt& other) : MHiddenPt() {
    *this = other;
}

MHiddenPt::~MHiddenPt() = default;

MHiddenPt& MHiddenPt::operator=(const MHiddenPt& other) {
    if (this == &other)
        return *this;
    // The discrete point's cells are part of the record, so a copy carries
    // them too.
    MSinglePt::operator=(other);
    bToMeasPoint = other.bToMeasPoint;
    planarOffset = other.planarOffset;
    radialOffset = other.radialOffset;
    measureTime = other.measureTime;
    // Has to follow both the base assignment and the copy of measureTime, so that the sampling
    // cells agree with the new time whatever other held in them. A copied time of 1.5 seconds
    // gives 150 samples.
    SampleForMeasureTime(*this, measureTime.GetValue());
    sendMeasuredPts = other.sendMeasuredPts;
    return *this;
}

MHiddenPt& MHiddenPt::operator=(const MEntity& other) {
    return *this = SourceOf<MHiddenPt>(other);
}

MHiddenPt* MHiddenPt::MakeNew() const {
    return new MHiddenPt;
}

MHiddenPt* MHiddenPt::MakeNewCopy() const {
    return new MHiddenPt(*this);
}

void MHiddenPt::SetNamesForTranslation() {
    MAcquisition::SetNamesForTranslation();
    bToMeasPoint.SetName(Tr("Bottom Pt. Offset"));
    planarOffset.SetName(Tr("Planar Offset"));
    radialOffset.SetName(Tr("Radial Offset"));
    measureTime.SetName(Tr("Measure Time (Sec)"));
    sendMeasuredPts.SetName(Tr("Send Measured Pts."));
}

void MHiddenPt::SerializeRecord(EntityRecord& record) {
    MSinglePt::SerializeRecord(record);
    const BYTE version = record.Version(kHiddenPtVersion);
    record.Cell(bToMeasPoint);
    record.Cell(planarOffset);
    record.Cell(radialOffset);
    // Version 0 records stop after radialOffset, so they supply no value for these two cells.
    if (version >= 1) {
        record.Cell(measureTime);
        record.Cell(sendMeasuredPts);
    }
}
