/*
 * Builds, copies, checks and archives the settings objects that geometry fits run with, one class
 * per geometry. The public operator= and Serialize sit in the base and reach the concrete class
 * through the virtual CopySettings, StoreRecord and LoadRecord, so work done through a GFitProfile
 * reference still covers the derived fields. Loading ends in CopySettings too, which makes that
 * method the one path by which settings enter an existing profile as a whole. CreateFitProfile
 * turns a fit type number into an object with that geometry's defaults.
 */
#include "plimbar/gfitprofile.h"

#include "framework/archive.h"
#include "ulvo/recordversion.h"

#include <cmath>

// Serialize and CloneFitProfile create objects through the runtime class, so a new profile class
// needs an entry here as well as DECLARE_SERIAL in its declaration.
IMPLEMENT_SERIAL(GFitProfile, CObject, 1)
IMPLEMENT_SERIAL(GFPlaneProfile, GFitProfile, 1)
IMPLEMENT_SERIAL(GFCircProfile, GFitProfile, 1)
IMPLEMENT_SERIAL(GFSphereProfile, GFitProfile, 1)
IMPLEMENT_SERIAL(GFCylProfile, GFitProfile, 1)
IMPLEMENT_SERIAL(GFParaboloidProfile, GFitProfile, 1)
IMPLEMENT_SERIAL(GFLineProfile, GFitProfile, 1)

namespace {

// Each level of a record carries its own version byte: a plane record has kProfileVersion at the
// front and kPlaneVersion after the base fields.
constexpr BYTE kProfileVersion = 1;
constexpr BYTE kPlaneVersion = 1;
constexpr BYTE kCircleVersion = 1;
constexpr BYTE kSphereVersion = 1;
constexpr BYTE kCylinderVersion = 1;
constexpr BYTE kParaboloidVersion = 1;
constexpr BYTE kLineVersion = 1;

// Reports a stored value that a setter refused. It leaves by throwing, so callers need no return
// after it, and the half-read profile is destroyed as the exception passes through Serialize.
[[noreturn]] void BadValue(const char* what) {
    throw CArchiveException(CArchiveException::generic,
                            QString::asprintf("fit profile record: %s out of range", what));
}

} // namespace

GFitProfile::GFitProfile() : m_name(QStringLiteral("Default")) {}

// The offset mode is stored without the range check of SetOffsetMode, so derived constructors must
// pass an OffsetMode value.
GFitProfile::GFitProfile(const QString& name, bool makeCardinalPts, bool makeGeometry,
                         int offsetMode)
    : m_name(name), m_makeCardinalPts(makeCardinalPts), m_makeGeometry(makeGeometry),
      m_offsetMode(offsetMode) {}

// Not virtual, yet derived fields are copied, because CopySettings dispatches on the class of the
// target. Circle to circle carries the plane mode even through base references; sphere to circle
// carries the base settings alone.
GFitProfile& GFitProfile::operator=(const GFitProfile& other) {
    if (this != &other)
        CopySettings(other);
    return *this;
}

// Zero is accepted. The isfinite test is needed because NaN < 0.0 is false and would let NaN
// through. After a refusal the earlier tolerance stands.
bool GFitProfile::SetTolerance(double inches) {
    if (!std::isfinite(inches) || inches < 0.0)
        return false;
    m_tolerance = inches;
    return true;
}

// The range test relies on the enum running without gaps from OffsetInside (0) to OffsetNone (2).
bool GFitProfile::SetOffsetMode(int mode) {
    if (mode < OffsetInside || mode > OffsetNone)
        return false;
    m_offsetMode = mode;
    return true;
}

// A new setting must be added here as well as to the record methods: a load passes through this
// copy, so a field left out would be read and then dropped.
void GFitProfile::CopySettings(const GFitProfile& other) {
    m_name = other.m_name;
    m_tolerance = other.m_tolerance;
    m_makeCardinalPts = other.m_makeCardinalPts;
    m_makeOffsetPts = other.m_makeOffsetPts;
    m_makeGeometry = other.m_makeGeometry;
    m_offsetMode = other.m_offsetMode;
    m_shared = other.m_shared;
}

void GFitProfile::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreRecord(ar);
        return;
    }
    // Read into a fresh profile of this class so that a record that fails
    // half-way leaves this one as it was.
    std::unique_ptr<CObject> created(GetRuntimeClass()->CreateObject());
    // The cast holds because GetRuntimeClass is virtual and names this object's own class, which
    // is GFitProfile or derives from it.
    auto* fresh = static_cast<GFitProfile*>(created.get());
    fresh->LoadRecord(ar);
    CopySettings(*fresh);
}

// The order and widths here are the record format and must match LoadRecord; the int values are
// converted to fix them at four bytes.
void GFitProfile::StoreRecord(CArchive& ar) const {
    ar << kProfileVersion << std::int32_t(GetProfileType()) << m_name << m_tolerance
       << m_makeCardinalPts << m_makeOffsetPts << m_makeGeometry << std::int32_t(m_offsetMode)
       << std::int32_t(m_shared);
}

// Some members are overwritten before later fields have been checked, so this runs on the
// temporary made by Serialize, not on a profile in use.
void GFitProfile::LoadRecord(CArchive& ar) {
    UlvoRecord::ReadVersion(ar, kProfileVersion, "GFitProfile");
    std::int32_t type = 0;
    ar >> type;
    // Checked before any setting is read, because the fields after the base part differ by class.
    // A sphere record (3) read by a circle (0) stops here instead of having its radius lock taken
    // for a plane mode.
    if (type != GetProfileType())
        throw CArchiveException(
            CArchiveException::badClass,
            QString::asprintf("fit profile record of type %d read as %s (type %d)", type,
                              GetRuntimeClass()->m_lpszClassName, GetProfileType()));
    double tolerance = 0.0;
    std::int32_t offsetMode = 0;
    std::int32_t shared = 0;
    ar >> m_name >> tolerance >> m_makeCardinalPts >> m_makeOffsetPts >> m_makeGeometry >>
        offsetMode >> shared;
    // Stored numbers go through the setters, so a record cannot bring in a value that the setters
    // would refuse.
    if (!SetTolerance(tolerance))
        BadValue("tolerance");
    if (!SetOffsetMode(offsetMode))
        BadValue("offset mode");
    m_shared = shared;
}

GFPlaneProfile::GFPlaneProfile()
    : GFitProfile(QStringLiteral("Default Plane"), false, true, OffsetOutside) {}

// Nothing is left to copy after the base call, which already ran the CopySettings of the target's
// class. The other derived classes follow the same pattern.
GFPlaneProfile& GFPlaneProfile::operator=(const GFPlaneProfile& other) {
    GFitProfile::operator=(other);
    return *this;
}

void GFPlaneProfile::StoreRecord(CArchive& ar) const {
    GFitProfile::StoreRecord(ar);
    // Written although no fields follow it; LoadRecord expects the byte.
    ar << kPlaneVersion;
}

void GFPlaneProfile::LoadRecord(CArchive& ar) {
    GFitProfile::LoadRecord(ar);
    UlvoRecord::ReadVersion(ar, kPlaneVersion, "GFPlaneProfile");
}

GFCircProfile::GFCircProfile()
    : GFitProfile(QStringLiteral("Default Circle"), true, false, OffsetOutside) {}

GFCircProfile& GFCircProfile::operator=(const GFCircProfile& other) {
    GFitProfile::operator=(other);
    return *this;
}

bool GFCircProfile::SetPlaneMode(int mode) {
    if (mode != PlaneFitted && mode != PlaneProjected)
        return false;
    m_planeMode = mode;
    return true;
}

void GFCircProfile::CopySettings(const GFitProfile& other) {
    GFitProfile::CopySettings(other);
    // The other profile may be of another class. The checked cast then gives null, and this circle
    // keeps its own plane mode and reference.
    if (const auto* circle = DYNAMIC_DOWNCAST(GFCircProfile, &other)) {
        m_planeMode = circle->m_planeMode;
        m_planeReference = circle->m_planeReference;
    }
}

void GFCircProfile::StoreRecord(CArchive& ar) const {
    GFitProfile::StoreRecord(ar);
    ar << kCircleVersion << std::int32_t(m_planeMode) << m_planeReference;
}

void GFCircProfile::LoadRecord(CArchive& ar) {
    GFitProfile::LoadRecord(ar);
    UlvoRecord::ReadVersion(ar, kCircleVersion, "GFCircProfile");
    std::int32_t mode = 0;
    ar >> mode >> m_planeReference;
    if (!SetPlaneMode(mode))
        BadValue("plane mode");
}

GFSphereProfile::GFSphereProfile()
    : GFitProfile(QStringLiteral("Default Sphere"), true, false, OffsetOutside) {}

GFSphereProfile& GFSphereProfile::operator=(const GFSphereProfile& other) {
    GFitProfile::operator=(other);
    return *this;
}

// Zero is refused here, unlike in SetTolerance. With the default of 0.25, the value stays positive
// whether or not the lock is on.
bool GFSphereProfile::SetLockRadiusValue(double inches) {
    if (!std::isfinite(inches) || inches <= 0.0)
        return false;
    m_lockRadiusValue = inches;
    return true;
}

void GFSphereProfile::CopySettings(const GFitProfile& other) {
    GFitProfile::CopySettings(other);
    if (const auto* sphere = DYNAMIC_DOWNCAST(GFSphereProfile, &other)) {
        m_lockRadius = sphere->m_lockRadius;
        m_lockRadiusValue = sphere->m_lockRadiusValue;
    }
}

void GFSphereProfile::StoreRecord(CArchive& ar) const {
    GFitProfile::StoreRecord(ar);
    ar << kSphereVersion << m_lockRadius << m_lockRadiusValue;
}

void GFSphereProfile::LoadRecord(CArchive& ar) {
    GFitProfile::LoadRecord(ar);
    UlvoRecord::ReadVersion(ar, kSphereVersion, "GFSphereProfile");
    double value = 0.0;
    ar >> m_lockRadius >> value;
    // The radius is checked even when the lock is off, so a record with no lock and a radius of 0
    // is refused as well.
    if (!SetLockRadiusValue(value))
        BadValue("locked radius");
}

GFCylProfile::GFCylProfile()
    : GFitProfile(QStringLiteral("Default Cylinder"), true, false, OffsetOutside) {}

GFCylProfile& GFCylProfile::operator=(const GFCylProfile& other) {
    GFitProfile::operator=(other);
    return *this;
}

void GFCylProfile::StoreRecord(CArchive& ar) const {
    GFitProfile::StoreRecord(ar);
    ar << kCylinderVersion;
}

void GFCylProfile::LoadRecord(CArchive& ar) {
    GFitProfile::LoadRecord(ar);
    UlvoRecord::ReadVersion(ar, kCylinderVersion, "GFCylProfile");
}

// The one geometry here whose default is OffsetInside.
GFParaboloidProfile::GFParaboloidProfile()
    : GFitProfile(QStringLiteral("Default Paraboloid"), true, false, OffsetInside) {}

GFParaboloidProfile& GFParaboloidProfile::operator=(const GFParaboloidProfile& other) {
    GFitProfile::operator=(other);
    return *this;
}

void GFParaboloidProfile::StoreRecord(CArchive& ar) const {
    GFitProfile::StoreRecord(ar);
    ar << kParaboloidVersion;
}

void GFParaboloidProfile::LoadRecord(CArchive& ar) {
    GFitProfile::LoadRecord(ar);
    UlvoRecord::ReadVersion(ar, kParaboloidVersion, "GFParaboloidProfile");
}

// MakeDefaultProfiles looks for this exact name, which lacks the "Default" of the other
// geometries.
GFLineProfile::GFLineProfile() : GFitProfile(QStringLiteral("Line"), true, true, OffsetNone) {}

GFLineProfile& GFLineProfile::operator=(const GFLineProfile& other) {
    GFitProfile::operator=(other);
    return *this;
}

void GFLineProfile::StoreRecord(CArchive& ar) const {
    GFitProfile::StoreRecord(ar);
    ar << kLineVersion;
}

void GFLineProfile::LoadRecord(CArchive& ar) {
    GFitProfile::LoadRecord(ar);
    UlvoRecord::ReadVersion(ar, kLineVersion, "GFLineProfile");
}

// The type numbers have gaps: 4 and 6 give null, and so does GFitNone, so the base profile cannot
// be made here.
GFitProfile* CreateFitProfile(int fitType) {
    switch (fitType) {
    case GFitCircle:
        return new GFCircProfile;
    case GFitCylinder:
        return new GFCylProfile;
    case GFitPlane:
        return new GFPlaneProfile;
    case GFitSphere:
        return new GFSphereProfile;
    case GFitParaboloid:
        return new GFParaboloidProfile;
    case GFitLine:
        return new GFLineProfile;
    default:
        return nullptr;
    }
}

// The class comes from the runtime class and not from the fit type, so a base profile of type
// GFitNone can be cloned too. The clone starts unselected, whatever the original's flag.
std::unique_ptr<GFitProfile> CloneFitProfile(const GFitProfile& profile) {
    std::unique_ptr<CObject> created(profile.GetRuntimeClass()->CreateObject());
    std::unique_ptr<GFitProfile> copy(static_cast<GFitProfile*>(created.release()));
    *copy = profile;
    return copy;
}
