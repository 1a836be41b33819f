/*
 * Implements four point operations that share one pattern and differ mainly in the plane or circle
 * they work with and the flag their constructor sets. Those planes and the circle are not declared
 * by these classes but inherited from MOperation. A copy is made by running the default
 * constructor and then assigning, and assignment from an MEntity reaches the typed one through
 * SourceOf. Each record holds the operation's part, then the class's own objects and cells, and
 * ends with a version byte.
 */
#include "kestrane/model/mplaneops.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/modeltext.h"

using ModelText::Tr;

IMPLEMENT_SERIAL(MSinglePointCircle, MOperation, 0)
IMPLEMENT_SERIAL(MPlaneProjectionPoints, MOperation, 0)
IMPLEMENT_SERIAL(MPlaneShiftPoints, MOperation, 0)
IMPLEMENT_SERIAL(M3PlanePoint, MOperation, 0)

namespace {

// Each of these bytes is passed after its class's own fields, so on loading it comes too late to
// choose how those fields are read; only data placed behind it could depend on it.
constexpr BYTE kSinglePointCircleVersion = 0;
constexpr BYTE kPlaneProjectionPointsVersion = 0;
constexpr BYTE kPlaneShiftPointsVersion = 0;
constexpr BYTE k3PlanePointVersion = 0;

} // namespace

// MSinglePointCircle

MSinglePointCircle::MSinglePointCircle() {
    SetTypeName(QStringLiteral("SinglePointCircle"));
    name = QStringLiteral("Single Point Circles");
    m_imageIndex = 3;
    m_sendPoints = true;
    // Each constructor here sets m_sendPoints and one flag of its own kind: this one,
    // m_planeProjection, m_planeShift or m_3PlanePoint.
    m_singlePointCircle = true;
}

// Delegating first gives the copy its type name and flags, which the assignment below does not set
// itself.
MSinglePointCircle::MSinglePointCircle(const MSinglePointCircle& other) : MSinglePointCircle() {
    *this = other;
}

MSinglePointCircle::~MSinglePointCircle() = default;

MSinglePointCircle& MSinglePointCircle::operator=(const MSinglePointCircle& other) {
    if (this == &other)
        return *this;
    MOperation::operator=(other);
    singlePointCircle = other.singlePointCircle;
    return *this;
}

MSinglePointCircle& MSinglePointCircle::operator=(const MEntity& other) {
    return *this = SourceOf<MSinglePointCircle>(other);
}

// Takes nothing from this object: the result has the constructor's defaults and belongs to the
// caller. MakeNewCopy is the one that carries the values over.
MSinglePointCircle* MSinglePointCircle::MakeNew() const {
    return new MSinglePointCircle;
}

MSinglePointCircle* MSinglePointCircle::MakeNewCopy() const {
    return new MSinglePointCircle(*this);
}

void MSinglePointCircle::SerializeRecord(EntityRecord& record) {
    MOperation::SerializeRecord(record);
    record.Object(singlePointCircle);
    record.Version(kSinglePointCircleVersion);
}

// MPlaneProjectionPoints

MPlaneProjectionPoints::MPlaneProjectionPoints() {
    // Type names in this file follow no single pattern: this one keeps the class's leading M,
    // while MSinglePointCircle's drops it.
    SetTypeName(QStringLiteral("MPlaneProjectionPoints"));
    name = QStringLiteral("Patch Points");
    m_imageIndex = 2;
    m_sendPoints = true;
    m_planeProjection = true;
}

MPlaneProjectionPoints::MPlaneProjectionPoints(const MPlaneProjectionPoints& other)
    : MPlaneProjectionPoints() {
    *this = other;
}

MPlaneProjectionPoints::~MPlaneProjectionPoints() = default;

MPlaneProjectionPoints& MPlaneProjectionPoints::operator=(const MPlaneProjectionPoints& other) {
    if (this == &other)
        return *this;
    // The base part is assigned first, so the plane set after it is what stays, whatever the base
    // does with that member.
    MOperation::operator=(other);
    projectionPlane = other.projectionPlane;
    return *this;
}

MPlaneProjectionPoints& MPlaneProjectionPoints::operator=(const MEntity& other) {
    return *this = SourceOf<MPlaneProjectionPoints>(other);
}

MPlaneProjectionPoints* MPlaneProjectionPoints::MakeNew() const {
    return new MPlaneProjectionPoints;
}

MPlaneProjectionPoints* MPlaneProjectionPoints::MakeNewCopy() const {
    return new MPlaneProjectionPoints(*this);
}

void MPlaneProjectionPoints::SerializeRecord(EntityRecord& record) {
    MOperation::SerializeRecord(record);
    record.Object(projectionPlane);
    record.Version(kPlaneProjectionPointsVersion);
}

// MPlaneShiftPoints

MPlaneShiftPoints::MPlaneShiftPoints() : sendMeasuredPts(Tr("Send Measured Pts."), 0) {
    SetTypeName(QStringLiteral("MPlaneShiftPoints"));
    name = QStringLiteral("Shift Points");
    m_imageIndex = 2;
    m_sendPoints = true;
    m_planeShift = true;
}

MPlaneShiftPoints::MPlaneShiftPoints(const MPlaneShiftPoints& other) : MPlaneShiftPoints() {
    *this = other;
}

MPlaneShiftPoints::~MPlaneShiftPoints() = default;

MPlaneShiftPoints& MPlaneShiftPoints::operator=(const MPlaneShiftPoints& other) {
    if (this == &other)
        return *this;
    MOperation::operator=(other);
    shiftPlane = other.shiftPlane;
    sendMeasuredPts = other.sendMeasuredPts;
    return *this;
}

MPlaneShiftPoints& MPlaneShiftPoints::operator=(const MEntity& other) {
    return *this = SourceOf<MPlaneShiftPoints>(other);
}

MPlaneShiftPoints* MPlaneShiftPoints::MakeNew() const {
    return new MPlaneShiftPoints;
}

MPlaneShiftPoints* MPlaneShiftPoints::MakeNewCopy() const {
    return new MPlaneShiftPoints(*this);
}

void MPlaneShiftPoints::SetNamesForTranslation() {
    MOperation::SetNamesForTranslation();
    // This is the one cell the class constructs itself, so it is the one text renewed here; the
    // inherited cells are left to MOperation.
    sendMeasuredPts.SetName(Tr("Send Measured Pts."));
}

void MPlaneShiftPoints::SerializeRecord(EntityRecord& record) {
    MOperation::SerializeRecord(record);
    record.Object(shiftPlane);
    // An inherited cell, yet it is passed here in the class's own section, between the plane and
    // the flag; that position is part of the layout.
    record.Cell(shiftValue);
    record.Cell(sendMeasuredPts);
    record.Version(kPlaneShiftPointsVersion);
}

// M3PlanePoint

M3PlanePoint::M3PlanePoint() {
    SetTypeName(QStringLiteral("M3PlanePoint"));
    name = QStringLiteral("3-Plane Point");
    m_imageIndex = 11;
    m_sendPoints = true;
    m_3PlanePoint = true;
    // The list holds pointers, so the loop changes the three members themselves; a list of the
    // planes would hold copies and leave the members untouched.
    for (ProjectionPlane* plane : {&plane1, &plane2, &plane3}) {
        plane->fitToPoints = true;
        plane->SetHostPlaneName(Tr("Fit to Pts."));
    }
}

M3PlanePoint::M3PlanePoint(const M3PlanePoint& other) : M3PlanePoint() {
    *this = other;
}

M3PlanePoint::~M3PlanePoint() = default;

M3PlanePoint& M3PlanePoint::operator=(const M3PlanePoint& other) {
    if (this == &other)
        return *this;
    MOperation::operator=(other);
    // The constructor has already set this flag to true, but an assigned object follows its
    // source's value.
    m_3PlanePoint = other.m_3PlanePoint;
    plane1 = other.plane1;
    plane2 = other.plane2;
    plane3 = other.plane3;
    return *this;
}

M3PlanePoint& M3PlanePoint::operator=(const MEntity& other) {
    return *this = SourceOf<M3PlanePoint>(other);
}

M3PlanePoint* M3PlanePoint::MakeNew() const {
    return new M3PlanePoint;
}

M3PlanePoint* M3PlanePoint::MakeNewCopy() const {
    return new M3PlanePoint(*this);
}

void M3PlanePoint::SerializeRecord(EntityRecord& record) {
    MOperation::SerializeRecord(record);
    // The planes go in number order for storing and loading alike. Swapping the first two calls
    // would make plane 1 of an existing record load as plane 2.
    record.Object(plane1);
    record.Object(plane2);
    record.Object(plane3);
    record.Version(k3PlanePointVersion);
}
