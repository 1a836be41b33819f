/*
 * Implements the operations that fit a plane, circle, sphere, cylinder, paraboloid or line to
 * measured points. MMakeGeom carries the shared settings in cells inherited from MOperation, and
 * each subclass adds one fit profile. A subclass constructor passes its identity to SetMaker, and
 * its assignment and SerializeRecord first run the MMakeGeom step and then handle the profile.
 * Fitting code reaches the profile through the virtual Getfp, and PopFitParamsDlg opens the
 * settings of that same profile. The order of the fields in the records is the storage format.
 */
#include "kestrane/model/mmakegeom.h"

#include "kestrane/base/units.h"
#include "kestrane/model/entityrecord.h"
#include "kestrane/model/modeltext.h"

using ModelText::Tr;

IMPLEMENT_SERIAL(MMakeGeom, MOperation, 0)
IMPLEMENT_SERIAL(MMakePlane, MMakeGeom, 0)
IMPLEMENT_SERIAL(MMakeCircle, MMakeGeom, 0)
IMPLEMENT_SERIAL(MMakeSphere, MMakeGeom, 0)
IMPLEMENT_SERIAL(MMakeCylinder, MMakeGeom, 0)
IMPLEMENT_SERIAL(MMakeParaboloid, MMakeGeom, 0)
IMPLEMENT_SERIAL(MMakeLine, MMakeGeom, 0)

namespace {

// Counts the layouts of the shared part only. The subclass profile follows this part in the
// record, so a field added here needs a higher number and its own version test, or older records
// would be read out of step.
constexpr BYTE kMakeGeomVersion = 3;

// The profile's own caption and prompt; the dialog has no parent window here.
int PopProfileDlg(GFitProfile& profile) {
    return profile.PopSettingsDlg(QString(), QString(), nullptr);
}

} // namespace

// MMakeGeom

MMakeGeom::MMakeGeom() {
    // MOperation's assignment copies this flag as well, so a copy of a maker takes the value of
    // its source.
    m_needStoredData = true;
}

// Delegates to the default constructor instead of the base copy constructor, so every member is
// initialised before the assignment runs. Members that the assignment leaves out therefore hold
// their constructor values. The subclasses copy in the same way.
MMakeGeom::MMakeGeom(const MMakeGeom& other) : MMakeGeom() {
    *this = other;
}

MMakeGeom::~MMakeGeom() = default;

MMakeGeom& MMakeGeom::operator=(const MMakeGeom& other) {
    if (this == &other)
        return *this;
    MOperation::operator=(other);
    sendMeasuredPoints = other.sendMeasuredPoints;
    showFitDialog = other.showFitDialog;
    makeCardinalPts = other.makeCardinalPts;
    makeGeometry = other.makeGeometry;
    makeOffsetPts = other.makeOffsetPts;
    // The base assignment has already copied the source's flag; this line replaces it with what
    // the cell says, so it has to come after both the base call and the copy of the cell. A source
    // with its flag on but its cell at 0 gives a copy with the flag off.
    m_sendPoints = sendMeasuredPoints.GetValue() != 0;
    rmsRejectionTol = other.rmsRejectionTol;
    fitProfileButton = other.fitProfileButton;
    // MOperation's assignment does not copy the fit kind, nor the make cells above, so they are
    // copied here.
    m_fitGeometryKind = other.m_fitGeometryKind;
    m_imageIndex = other.m_imageIndex;
    return *this;
}

MMakeGeom& MMakeGeom::operator=(const MEntity& other) {
    // The cast to MMakeGeom selects the typed assignment above; without it the call would resolve
    // to this same overload and recurse.
    return *this = SourceOf<MMakeGeom>(other);
}

MMakeGeom* MMakeGeom::MakeNew() const {
    return new MMakeGeom;
}

MMakeGeom* MMakeGeom::MakeNewCopy() const {
    return new MMakeGeom(*this);
}

// Called from the subclass constructors, after MOperation has set the general defaults that it
// replaces. The type name and entity name are taken as they are, while the profile caption and
// cardinal name are translation keys that go through Tr here, so callers must pass them
// untranslated.
void MMakeGeom::SetMaker(const QString& typeName, const QString& entityName, int imageIndex,
                         int fitGeometryKind, const char* profileCaption,
                         const char* cardinalName) {
    SetTypeName(typeName);
    name = entityName;
    m_imageIndex = imageIndex;
    m_fitGeometryKind = fitGeometryKind;
    fitProfileButton.SetName(Tr(profileCaption));
    makeCardinalPts.SetName(Tr(cardinalName));
}

void MMakeGeom::SerializeRecord(EntityRecord& record) {
    MOperation::SerializeRecord(record);
    const BYTE version = record.Version(kMakeGeomVersion);
    record.Cell(sendMeasuredPoints);
    // The send-points flag is not stored: a loaded maker sends its points
    // exactly when the cell says so, as a copy does.
    if (record.IsLoading())
        record.Apply([this] { m_sendPoints = sendMeasuredPoints.GetValue() != 0; });
    // Stands before the version tests because version 0 records hold it too. Such a record has
    // just the send cell and this button after the version byte.
    record.Cell(fitProfileButton);
    if (version >= 1) {
        record.Cell(showFitDialog);
        record.Cell(makeCardinalPts);
        record.Cell(makeGeometry);
        record.Cell(makeOffsetPts);
    }
    // A version 1 record has the four make cells but no tolerance, so a new maker loaded from it
    // keeps the 0.000254 set by MOperation.
    if (version >= 2)
        record.Cell(rmsRejectionTol);
    // The projection plane is stored for every maker, although among the assignments only those of
    // MMakePlane and MMakeCircle copy it.
    if (version >= 3)
        record.Object(projectionPlane);
}

// MMakePlane

MMakePlane::MMakePlane() {
    SetMaker(QStringLiteral("Plane"), QStringLiteral("Make a Plane"), 2, GFitPlane, "Default Plane",
             "Make Centroid Pt");
    // These reverse the MOperation defaults, which are 0 for the geometry and 1 for the cardinal
    // points: a new plane maker creates the plane but no centroid point.
    makeGeometry.SetValue(1);
    makeCardinalPts.SetValue(0);
}

MMakePlane::MMakePlane(const MMakePlane& other) : MMakePlane() {
    *this = other;
}

MMakePlane::~MMakePlane() = default;

MMakePlane& MMakePlane::operator=(const MMakePlane& other) {
    if (this == &other)
        return *this;
    MMakeGeom::operator=(other);
    // MMakeGeom's assignment leaves the projection plane out, so it is copied here.
    projectionPlane = other.projectionPlane;
    planeProfile = other.planeProfile;
    return *this;
}

MMakePlane& MMakePlane::operator=(const MEntity& other) {
    return *this = SourceOf<MMakePlane>(other);
}

MMakePlane* MMakePlane::MakeNew() const {
    return new MMakePlane;
}

MMakePlane* MMakePlane::MakeNewCopy() const {
    return new MMakePlane(*this);
}

void MMakePlane::SetNamesForTranslation() {
    // The base call names this cell "Make Cardinal Pt(s)", so the plane's own name has to be set
    // after it. In the other order the general name would win. Each maker below follows the same
    // pattern.
    MOperation::SetNamesForTranslation();
    makeCardinalPts.SetName(Tr("Make Centroid Pt"));
}

int MMakePlane::PopFitParamsDlg() {
    return PopProfileDlg(planeProfile);
}

void MMakePlane::SerializeRecord(EntityRecord& record) {
    MMakeGeom::SerializeRecord(record);
    // Comes last because the shared part has a length that depends on its version; the profile
    // starts wherever that part ends. The other makers place their profiles in the same way.
    record.Object(planeProfile);
}

// MMakeCircle

MMakeCircle::MMakeCircle() {
    // Leaves the MOperation defaults for the make cells in place, so a new circle maker creates
    // the center point but no circle. The sphere, cylinder and paraboloid makers start out the
    // same way.
    SetMaker(QStringLiteral("Circle"), QStringLiteral("Make a Circle"), 3, GFitCircle,
             "Default Circle", "Make Center Pt");
}

MMakeCircle::MMakeCircle(const MMakeCircle& other) : MMakeCircle() {
    *this = other;
}

MMakeCircle::~MMakeCircle() = default;

MMakeCircle& MMakeCircle::operator=(const MMakeCircle& other) {
    if (this == &other)
        return *this;
    MMakeGeom::operator=(other);
    projectionPlane = other.projectionPlane;
    circleProfile = other.circleProfile;
    return *this;
}

MMakeCircle& MMakeCircle::operator=(const MEntity& other) {
    return *this = SourceOf<MMakeCircle>(other);
}

MMakeCircle* MMakeCircle::MakeNew() const {
    return new MMakeCircle;
}

MMakeCircle* MMakeCircle::MakeNewCopy() const {
    return new MMakeCircle(*this);
}

void MMakeCircle::SetNamesForTranslation() {
    MOperation::SetNamesForTranslation();
    makeCardinalPts.SetName(Tr("Make Center Pt"));
}

int MMakeCircle::PopFitParamsDlg() {
    return PopProfileDlg(circleProfile);
}

void MMakeCircle::SerializeRecord(EntityRecord& record) {
    MMakeGeom::SerializeRecord(record);
    record.Object(circleProfile);
}

// MMakeSphere

MMakeSphere::MMakeSphere() {
    SetMaker(QStringLiteral("Sphere"), QStringLiteral("Make a Sphere"), 4, GFitSphere,
             "Default Sphere", "Make Center Pt");
}

MMakeSphere::MMakeSphere(const MMakeSphere& other) : MMakeSphere() {
    *this = other;
}

MMakeSphere::~MMakeSphere() = default;

bool MMakeSphere::SetLockRadiusValue(const double& metres) {
    // Sets the radius inside the profile, not the lockedRadius cell of MOperation. A value of
    // 0.00635 metres, for example, reaches the profile as about 0.25 inches. The profile decides
    // whether the value is accepted, and its answer is passed on.
    return sphereProfile.SetLockRadiusValue(metres * Units::LocalToInches);
}

MMakeSphere& MMakeSphere::operator=(const MMakeSphere& other) {
    if (this == &other)
        return *this;
    MMakeGeom::operator=(other);
    sphereProfile = other.sphereProfile;
    return *this;
}

MMakeSphere& MMakeSphere::operator=(const MEntity& other) {
    return *this = SourceOf<MMakeSphere>(other);
}

MMakeSphere* MMakeSphere::MakeNew() const {
    return new MMakeSphere;
}

MMakeSphere* MMakeSphere::MakeNewCopy() const {
    return new MMakeSphere(*this);
}

void MMakeSphere::SetNamesForTranslation() {
    MOperation::SetNamesForTranslation();
    makeCardinalPts.SetName(Tr("Make Center Pt"));
}

int MMakeSphere::PopFitParamsDlg() {
    return PopProfileDlg(sphereProfile);
}

void MMakeSphere::SerializeRecord(EntityRecord& record) {
    MMakeGeom::SerializeRecord(record);
    record.Object(sphereProfile);
}

// MMakeCylinder

MMakeCylinder::MMakeCylinder() {
    // The cardinal points of a cylinder lie on its center line, so the cell is named for several
    // points where the circle and sphere have one.
    SetMaker(QStringLiteral("Cylinder"), QStringLiteral("Make a Cylinder"), 5, GFitCylinder,
             "Default Cylinder", "Make Center Line Pts");
}

MMakeCylinder::MMakeCylinder(const MMakeCylinder& other) : MMakeCylinder() {
    *this = other;
}

MMakeCylinder::~MMakeCylinder() = default;

MMakeCylinder& MMakeCylinder::operator=(const MMakeCylinder& other) {
    if (this == &other)
        return *this;
    MMakeGeom::operator=(other);
    cylinderProfile = other.cylinderProfile;
    return *this;
}

MMakeCylinder& MMakeCylinder::operator=(const MEntity& other) {
    return *this = SourceOf<MMakeCylinder>(other);
}

MMakeCylinder* MMakeCylinder::MakeNew() const {
    return new MMakeCylinder;
}

MMakeCylinder* MMakeCylinder::MakeNewCopy() const {
    return new MMakeCylinder(*this);
}

void MMakeCylinder::SetNamesForTranslation() {
    MOperation::SetNamesForTranslation();
    makeCardinalPts.SetName(Tr("Make Center Line Pts"));
}

int MMakeCylinder::PopFitParamsDlg() {
    return PopProfileDlg(cylinderProfile);
}

void MMakeCylinder::SerializeRecord(EntityRecord& record) {
    MMakeGeom::SerializeRecord(record);
    record.Object(cylinderProfile);
}

// MMakeParaboloid

MMakeParaboloid::MMakeParaboloid() {
    SetMaker(QStringLiteral("Paraboloid"), QStringLiteral("Make a Paraboloid"), 7, GFitParaboloid,
             "Default Paraboloid", "Make Focal Pt. and Vertex");
}

MMakeParaboloid::MMakeParaboloid(const MMakeParaboloid& other) : MMakeParaboloid() {
    *this = other;
}

MMakeParaboloid::~MMakeParaboloid() = default;

MMakeParaboloid& MMakeParaboloid::operator=(const MMakeParaboloid& other) {
    if (this == &other)
        return *this;
    MMakeGeom::operator=(other);
    paraboloidProfile = other.paraboloidProfile;
    return *this;
}

MMakeParaboloid& MMakeParaboloid::operator=(const MEntity& other) {
    return *this = SourceOf<MMakeParaboloid>(other);
}

MMakeParaboloid* MMakeParaboloid::MakeNew() const {
    return new MMakeParaboloid;
}

MMakeParaboloid* MMakeParaboloid::MakeNewCopy() const {
    return new MMakeParaboloid(*this);
}

void MMakeParaboloid::SetNamesForTranslation() {
    // Resets the cardinal cell to its general name, so the focal point and vertex text must
    // follow.
    MOperation::SetNamesForTranslation();
    makeCardinalPts.SetName(Tr("Make Focal Pt. and Vertex"));
}

int MMakeParaboloid::PopFitParamsDlg() {
    return PopProfileDlg(paraboloidProfile);
}

void MMakeParaboloid::SerializeRecord(EntityRecord& record) {
    MMakeGeom::SerializeRecord(record);
    record.Object(paraboloidProfile);
}

// MMakeLine

MMakeLine::MMakeLine() {
    SetMaker(QStringLiteral("Line"), QStringLiteral("Make a Line"), 6, GFitLine, "Line",
             "Make End Pts");
    // Only the geometry cell is changed; the cardinal cell keeps its 1 from MOperation. A new line
    // maker thus creates both the line and its end points, unlike the plane maker, which switches
    // its point off.
    makeGeometry.SetValue(1);
}

MMakeLine::MMakeLine(const MMakeLine& other) : MMakeLine() {
    *this = other;
}

MMakeLine::~MMakeLine() = default;

MMakeLine& MMakeLine::operator=(const MMakeLine& other) {
    if (this == &other)
        return *this;
    MMakeGeom::operator=(other);
    lineProfile = other.lineProfile;
    return *this;
}

MMakeLine& MMakeLine::operator=(const MEntity& other) {
    return *this = SourceOf<MMakeLine>(other);
}

MMakeLine* MMakeLine::MakeNew() const {
    return new MMakeLine;
}

MMakeLine* MMakeLine::MakeNewCopy() const {
    return new MMakeLine(*this);
}

void MMakeLine::SetNamesForTranslation() {
    MOperation::SetNamesForTranslation();
    makeCardinalPts.SetName(Tr("Make End Pts"));
}

int MMakeLine::PopFitParamsDlg() {
    return PopProfileDlg(lineProfile);
}

void MMakeLine::SerializeRecord(EntityRecord& record) {
    MMakeGeom::SerializeRecord(record);
    record.Object(lineProfile);
}
