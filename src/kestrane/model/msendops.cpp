/*
 * Sets up, copies and records operations that differ mainly in the flags their constructors switch
 * on. A copy runs the default constructor and then the typed assignment, so the class's own name,
 * image and flags are in place before MOperation's part is taken over. Assignment from an MEntity
 * narrows its source with SourceOf and joins the same path, and MakeNewCopy reaches it through the
 * copy constructor. Only MSendCloudPts and MAutoProximity add to MOperation's record.
 */
#include "kestrane/model/msendops.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/modeltext.h"

using ModelText::Tr;
using ModelText::TrList;

// Ties each class name to its direct base and schema 0. Objects are created through the default
// constructor, so each class must keep one.
IMPLEMENT_SERIAL(MSendPoints, MOperation, 0)
IMPLEMENT_SERIAL(MSendUpdates, MOperation, 0)
IMPLEMENT_SERIAL(MSendCloudPts, MOperation, 0)
IMPLEMENT_SERIAL(MSendFrames, MOperation, 0)
IMPLEMENT_SERIAL(MSendFrameUpdates, MOperation, 0)
IMPLEMENT_SERIAL(MPoll, MOperation, 0)
IMPLEMENT_SERIAL(MAutoProximity, MOperation, 0)

namespace {

// Stands ahead of the buffer size in the record. A cell added behind that one needs a higher
// number here and a test of what Version returns.
constexpr BYTE kSendCloudPtsVersion = 0;
constexpr BYTE kAutoProximityVersion = 0;

// Positions matter: the first three match SendFrameUpdatesOptions, so position 2, counted from 0,
// is "Offset Point" in both, while position 3, "Both Offsets", exists only here. An entry inserted
// before the end would shift those behind it.
QStringList SendFramesOptions() {
    return TrList({"Raw Frame", "Offset Frame", "Offset Point", "Both Offsets", "Both Frames",
                   "Pt. & Raw Frame", "All"});
}

QStringList SendFrameUpdatesOptions() {
    return TrList({"Raw Frame", "Offset Frame", "Offset Point"});
}

} // namespace

// MSendPoints

MSendPoints::MSendPoints() {
    SetTypeName(QStringLiteral("Send Points"));
    name = QStringLiteral("Send Points to VX");
    m_imageIndex = 0;
    m_sendPoints = true;
    // Set once MOperation's constructor has run, so this replaces whatever default the inherited
    // cell had.
    sendMeasuredPoints.SetValue(1);
}

// Delegating first gives a complete MSendPoints, so anything MOperation's assignment leaves alone
// keeps this class's default.
MSendPoints::MSendPoints(const MSendPoints& other) : MSendPoints() {
    *this = other;
}

MSendPoints::~MSendPoints() = default;

MSendPoints& MSendPoints::operator=(const MSendPoints& other) {
    MOperation::operator=(other);
    return *this;
}

// SourceOf yields an MSendPoints, which selects the typed overload above. Assigning other directly
// would pick this same function and recurse without end.
MSendPoints& MSendPoints::operator=(const MEntity& other) {
    return *this = SourceOf<MSendPoints>(other);
}

// Nothing here keeps the pointer, so releasing the object falls to the caller.
MSendPoints* MSendPoints::MakeNew() const {
    return new MSendPoints;
}

// Being virtual, this copies the whole object even when called through a base pointer, where a
// plain copy would slice it.
MSendPoints* MSendPoints::MakeNewCopy() const {
    return new MSendPoints(*this);
}

// MSendUpdates

MSendUpdates::MSendUpdates() {
    SetTypeName(QStringLiteral("Send Updates"));
    name = QStringLiteral("Send Updates to VX");
    m_imageIndex = 1;
    m_sendUpdates = true;
}

MSendUpdates::MSendUpdates(const MSendUpdates& other) : MSendUpdates() {
    *this = other;
}

MSendUpdates::~MSendUpdates() = default;

MSendUpdates& MSendUpdates::operator=(const MSendUpdates& other) {
    MOperation::operator=(other);
    return *this;
}

MSendUpdates& MSendUpdates::operator=(const MEntity& other) {
    return *this = SourceOf<MSendUpdates>(other);
}

MSendUpdates* MSendUpdates::MakeNew() const {
    return new MSendUpdates;
}

MSendUpdates* MSendUpdates::MakeNewCopy() const {
    return new MSendUpdates(*this);
}

// MSendCloudPts

MSendCloudPts::MSendCloudPts() {
    SetTypeName(QStringLiteral("Send Cloud Points"));
    name = QStringLiteral("Send Cloud Points to VX");
    m_imageIndex = 10;
    m_sendCloudPts = true;
}

MSendCloudPts::MSendCloudPts(const MSendCloudPts& other) : MSendCloudPts() {
    *this = other;
}

MSendCloudPts::~MSendCloudPts() = default;

MSendCloudPts& MSendCloudPts::operator=(const MSendCloudPts& other) {
    if (this == &other)
        return *this;
    MOperation::operator=(other);
    // The cell is inherited, yet this class copies and records it itself, next to MOperation's
    // part.
    bufferSize = other.bufferSize;
    return *this;
}

MSendCloudPts& MSendCloudPts::operator=(const MEntity& other) {
    return *this = SourceOf<MSendCloudPts>(other);
}

MSendCloudPts* MSendCloudPts::MakeNew() const {
    return new MSendCloudPts;
}

MSendCloudPts* MSendCloudPts::MakeNewCopy() const {
    return new MSendCloudPts(*this);
}

void MSendCloudPts::SerializeRecord(EntityRecord& record) {
    MOperation::SerializeRecord(record);
    record.Version(kSendCloudPtsVersion);
    record.Cell(bufferSize);
}

// MSendFrames

MSendFrames::MSendFrames() {
    SetTypeName(QStringLiteral("Send Frames"));
    name = QStringLiteral("Send Frames to VX");
    m_imageIndex = 8;
    m_sendFrames = true;
    // Gives the inherited cell its list before the copy constructor assigns a choice to it.
    framesToSend.SetOptions(SendFramesOptions());
}

MSendFrames::MSendFrames(const MSendFrames& other) : MSendFrames() {
    *this = other;
}

MSendFrames::~MSendFrames() = default;

MSendFrames& MSendFrames::operator=(const MSendFrames& other) {
    MOperation::operator=(other);
    return *this;
}

MSendFrames& MSendFrames::operator=(const MEntity& other) {
    return *this = SourceOf<MSendFrames>(other);
}

MSendFrames* MSendFrames::MakeNew() const {
    return new MSendFrames;
}

MSendFrames* MSendFrames::MakeNewCopy() const {
    return new MSendFrames(*this);
}

void MSendFrames::SetNamesForTranslation() {
    MOperation::SetNamesForTranslation();
    // Follows the base's naming so that this label and list are set last. The list is built afresh
    // to be translated again, and the trailing blank is part of the text given to Tr.
    framesToSend.SetText(Tr("Frames To Send "), SendFramesOptions());
}

// MSendFrameUpdates

MSendFrameUpdates::MSendFrameUpdates() {
    SetTypeName(QStringLiteral("Send Frame Updates"));
    name = QStringLiteral("Send Frame Updates to VX");
    // The same image index as MSendFrames; the flag, the type name and the shorter option list
    // tell the two apart.
    m_imageIndex = 8;
    m_sendFrameUpdates = true;
    framesToSend.SetOptions(SendFrameUpdatesOptions());
}

MSendFrameUpdates::MSendFrameUpdates(const MSendFrameUpdates& other) : MSendFrameUpdates() {
    *this = other;
}

MSendFrameUpdates::~MSendFrameUpdates() = default;

MSendFrameUpdates& MSendFrameUpdates::operator=(const MSendFrameUpdates& other) {
    MOperation::operator=(other);
    return *this;
}

MSendFrameUpdates& MSendFrameUpdates::operator=(const MEntity& other) {
    return *this = SourceOf<MSendFrameUpdates>(other);
}

MSendFrameUpdates* MSendFrameUpdates::MakeNew() const {
    return new MSendFrameUpdates;
}

MSendFrameUpdates* MSendFrameUpdates::MakeNewCopy() const {
    return new MSendFrameUpdates(*this);
}

void MSendFrameUpdates::SetNamesForTranslation() {
    MOperation::SetNamesForTranslation();
    framesToSend.SetText(Tr("Frames To Send "), SendFrameUpdatesOptions());
}

// MPoll

MPoll::MPoll() {
    SetTypeName(QStringLiteral("Poll"));
    name = QStringLiteral("Poll Data");
    m_imageIndex = 9;
    m_pollOnly = true;
}

MPoll::MPoll(const MPoll& other) : MPoll() {
    *this = other;
}

MPoll::~MPoll() = default;

MPoll& MPoll::operator=(const MPoll& other) {
    MOperation::operator=(other);
    return *this;
}

MPoll& MPoll::operator=(const MEntity& other) {
    return *this = SourceOf<MPoll>(other);
}

MPoll* MPoll::MakeNew() const {
    return new MPoll;
}

MPoll* MPoll::MakeNewCopy() const {
    return new MPoll(*this);
}

// MAutoProximity

MAutoProximity::MAutoProximity() {
    SetTypeName(QStringLiteral("Auto Proximity"));
    // Reads back the type name, so SetTypeName has to come first.
    name = GetTypeName();
    m_imageIndex = 0;
    m_sendPoints = true;
    m_sendUpdates = true;
    // Set together with both sending flags, so a test of m_sendPoints or m_sendUpdates alone also
    // matches this class.
    m_autoProx = true;
    sendMeasuredPoints.SetValue(1);
}

MAutoProximity::MAutoProximity(const MAutoProximity& other) : MAutoProximity() {
    *this = other;
}

MAutoProximity::~MAutoProximity() = default;

MAutoProximity& MAutoProximity::operator=(const MAutoProximity& other) {
    MOperation::operator=(other);
    return *this;
}

MAutoProximity& MAutoProximity::operator=(const MEntity& other) {
    return *this = SourceOf<MAutoProximity>(other);
}

MAutoProximity* MAutoProximity::MakeNew() const {
    return new MAutoProximity;
}

MAutoProximity* MAutoProximity::MakeNewCopy() const {
    return new MAutoProximity(*this);
}

void MAutoProximity::SerializeRecord(EntityRecord& record) {
    MOperation::SerializeRecord(record);
    // No cell follows, so the returned version goes unused. The byte still holds its place:
    // dropping the call would shift whatever is read after it.
    record.Version(kAutoProximityVersion);
}
