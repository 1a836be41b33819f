/*
 * Does the arithmetic, the angle conversions and the archive records of the vector classes. Angles
 * enter and leave in degrees, while the trigonometric calls work in radians, with RTD and DTR
 * applied at that boundary. Each Serialize writes a version byte and then the components; loading
 * reads them in the same order into a temporary and assigns it last, so an exception in mid-record
 * leaves the target as it was.
 */
#include "ulvo/vector.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "ulvo/recordversion.h"
#include "ulvo/ulvomath.h"

#include <cmath>
#include <stdexcept>

namespace {
constexpr BYTE kVectorVersion = 1;
constexpr BYTE kVector2DVersion = 1;
constexpr BYTE kVectorNamedVersion = 1;
} // namespace

void Vector::Set(double xValue, double yValue, double zValue) {
    x = xValue;
    y = yValue;
    z = zValue;
}

double Vector::operator[](int index) const {
    switch (index) {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return z;
    }
    throw std::out_of_range("Vector component index");
}

double& Vector::operator[](int index) {
    switch (index) {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return z;
    }
    throw std::out_of_range("Vector component index");
}

Vector& Vector::operator+=(const Vector& b) {
    x += b.x;
    y += b.y;
    z += b.z;
    return *this;
}

Vector& Vector::operator-=(const Vector& b) {
    x -= b.x;
    y -= b.y;
    z -= b.z;
    return *this;
}

Vector& Vector::operator*=(double f) {
    x *= f;
    y *= f;
    z *= f;
    return *this;
}

// The tolerance applies to each axis separately, not to the distance: with 0.1, the zero vector
// matches (0.1, 0.1, 0.1), which is about 0.17 away. A NaN component never matches.
bool Vector::IsEqual(const Vector& b, double tolerance) const {
    return std::fabs(x - b.x) <= tolerance && std::fabs(y - b.y) <= tolerance &&
           std::fabs(z - b.z) <= tolerance;
}

Vector Vector::Cross(const Vector& b) const {
    return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
}

double Vector::Length() const {
    return std::sqrt(x * x + y * y + z * z);
}

bool Vector::Normalize() {
    const double length = Length();
    // An infinite or NaN length is refused like a zero one, before any component is touched. A
    // good vector such as (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    if (length == 0.0 || !std::isfinite(length))
        return false;
    x /= length;
    y /= length;
    z /= length;
    return true;
}

Vector Vector::Normalized() const {
    Vector unit = *this;
    unit.Normalize();
    return unit;
}

void Vector::Scale(double factor) {
    *this *= factor;
}

double Vector::AngleBetween(const Vector& b) const {
    if (IsZero() || b.IsZero())
        return 0.0;
    // atan2 keeps full precision near 0 and 180 degrees, where acos does not.
    return std::atan2(Cross(b).Length(), Dot(b)) * RTD;
}

double Vector::AngleBetweenIgnoreSign(const Vector& b) const {
    const double angle = AngleBetween(b);
    // Folds an obtuse angle back, as a line has no direction: 150 becomes 30.
    return angle > 90.0 ? 180.0 - angle : angle;
}

Vector Vector::XYZtoRTP() const {
    const double horizontalLength = std::sqrt(x * x + y * y);
    const double distance = std::sqrt(horizontalLength * horizontalLength + z * z);
    if (distance == 0.0)
        return {};
    double horizontal = 0.0;
    // On the Z axis the angle stays 0; atan2 with signed zeros could otherwise give 180. Off the
    // axis, (0, -1, 0) gives -90, which becomes 270.
    if (horizontalLength > 0.0) {
        horizontal = std::atan2(y, x) * RTD;
        if (horizontal < 0.0)
            horizontal += 360.0;
        // A tiny negative angle plus 360 can round to 360 itself.
        if (horizontal >= 360.0)
            horizontal = 0.0;
    }
    // The first argument is never negative, so the result stays within 0 to 180 without any
    // wrapping.
    const double vertical = std::atan2(horizontalLength, z) * RTD;
    return {distance, horizontal, vertical};
}

// Here x is the distance, y the horizontal and z the vertical angle. (2, 90, 90) gives (0, 2, 0),
// apart from rounding.
Vector Vector::RTPtoXYZ() const {
    const double horizontal = y * DTR;
    const double vertical = z * DTR;
    const double sinVertical = std::sin(vertical);
    return {x * sinVertical * std::cos(horizontal), x * sinVertical * std::sin(horizontal),
            x * std::cos(vertical)};
}

QString Vector::ToString() const {
    return QString::asprintf("%.9f %.9f %.9f", x, y, z);
}

void Vector::Debug(const QString& title) const {
    if (title.isEmpty())
        qCDebug(lcVexlar).noquote() << ToString();
    else
        qCDebug(lcVexlar).noquote() << title << ToString();
}

void Vector::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kVectorVersion << x << y << z;
        return;
    }
    UlvoRecord::ReadVersion(ar, kVectorVersion, "Vector");
    Vector loaded;
    ar >> loaded.x >> loaded.y >> loaded.z;
    *this = loaded;
}

void Vector2D::Set(double xValue, double yValue) {
    x = xValue;
    y = yValue;
}

Vector2D& Vector2D::operator+=(const Vector2D& b) {
    x += b.x;
    y += b.y;
    return *this;
}

Vector2D& Vector2D::operator-=(const Vector2D& b) {
    x -= b.x;
    y -= b.y;
    return *this;
}

Vector2D& Vector2D::operator*=(double f) {
    x *= f;
    y *= f;
    return *this;
}

double Vector2D::Length() const {
    return std::sqrt(x * x + y * y);
}

void Vector2D::Debug(const QString& title) const {
    qCDebug(lcVexlar).noquote() << title << QString::asprintf("%.9f %.9f", x, y);
}

void Vector2D::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kVector2DVersion << x << y;
        return;
    }
    UlvoRecord::ReadVersion(ar, kVector2DVersion, "Vector2D");
    Vector2D loaded;
    ar >> loaded.x >> loaded.y;
    *this = loaded;
}

void VectorNamed::Debug(const QString& title) const {
    qCDebug(lcVexlar).noquote() << title << name << ToString();
}

// Writes the components itself instead of calling the base class, so the record has a single
// version byte. Serialize is not virtual: a call through a Vector reference stores a plain Vector
// record without the name.
void VectorNamed::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kVectorNamedVersion << x << y << z << name;
        return;
    }
    UlvoRecord::ReadVersion(ar, kVectorNamedVersion, "VectorNamed");
    VectorNamed loaded;
    ar >> loaded.x >> loaded.y >> loaded.z >> loaded.name;
    *this = loaded;
}
