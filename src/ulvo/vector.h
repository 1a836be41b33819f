#pragma once
// Three- and two-component vectors of the geometry layer.
//
// A Vector holds either a Cartesian point (x, y, z) or a spherical triple
// (distance, horizontal angle, vertical angle) in its x, y and z members;
// XYZtoRTP and RTPtoXYZ convert between the two. Angles are degrees: the
// horizontal angle counts counter-clockwise from +X in the XY plane, the
// vertical angle is a zenith angle (0 along +Z, 90 in the XY plane).
#include <QString>

class CArchive;

class Vector {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vector() = default;
    Vector(double xValue, double yValue, double zValue) : x(xValue), y(yValue), z(zValue) {}

    void Set(double xValue, double yValue, double zValue);
    // Component by index 0, 1, 2.
    double operator[](int index) const;
    double& operator[](int index);

    Vector operator+(const Vector& b) const { return {x + b.x, y + b.y, z + b.z}; }
    Vector operator-(const Vector& b) const { return {x - b.x, y - b.y, z - b.z}; }
    Vector operator-() const { return {-x, -y, -z}; }
    Vector operator*(double f) const { return {x * f, y * f, z * f}; }
    Vector operator/(double f) const { return {x / f, y / f, z / f}; }
    Vector& operator+=(const Vector& b);
    Vector& operator-=(const Vector& b);
    Vector& operator*=(double f);
    // Exact comparison of the three components.
    bool operator==(const Vector& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const Vector& b) const { return !(*this == b); }
    bool IsEqual(const Vector& b, double tolerance) const;

    double Dot(const Vector& b) const { return x * b.x + y * b.y + z * b.z; }
    static double Dot(const Vector& a, const Vector& b) { return a.Dot(b); }
    Vector Cross(const Vector& b) const;
    static Vector Cross(const Vector& a, const Vector& b) { return a.Cross(b); }

    double Length() const;
    double LengthSquared() const { return Dot(*this); }
    double Distance(const Vector& b) const { return (*this - b).Length(); }
    bool IsZero() const { return x == 0.0 && y == 0.0 && z == 0.0; }
    // Makes the vector unit length; false (and unchanged) for the zero vector.
    bool Normalize();
    // The unit vector in this direction; the zero vector stays zero.
    Vector Normalized() const;
    // Multiplies every component (a change of length unit, for example).
    void Scale(double factor);

    // Angle between the two directions in degrees, 0 to 180; 0 when either
    // vector is zero.
    double AngleBetween(const Vector& b) const;
    // Angle between the two lines, sign of the directions ignored: 0 to 90.
    double AngleBetweenIgnoreSign(const Vector& b) const;

    // Cartesian (x, y, z) to (distance, horizontal, vertical): distance >= 0,
    // horizontal in [0, 360), vertical in [0, 180]. On the Z axis the
    // horizontal angle is 0; at the origin all three are 0.
    Vector XYZtoRTP() const;
    // (distance, horizontal, vertical) to Cartesian; any angles are accepted.
    Vector RTPtoXYZ() const;

    // Writes the components to the debug output, after the title if given.
    void Debug(const QString& title = QString()) const;
    QString ToString() const;

    // Record: version byte, x, y, z.
    void Serialize(CArchive& ar);
};

inline Vector operator*(double f, const Vector& v) {
    return v * f;
}

class Vector2D {
public:
    double x = 0.0;
    double y = 0.0;

    Vector2D() = default;
    Vector2D(double xValue, double yValue) : x(xValue), y(yValue) {}

    void Set(double xValue, double yValue);
    Vector2D operator+(const Vector2D& b) const { return {x + b.x, y + b.y}; }
    Vector2D operator-(const Vector2D& b) const { return {x - b.x, y - b.y}; }
    Vector2D operator*(double f) const { return {x * f, y * f}; }
    Vector2D operator/(double f) const { return {x / f, y / f}; }
    Vector2D& operator+=(const Vector2D& b);
    Vector2D& operator-=(const Vector2D& b);
    Vector2D& operator*=(double f);
    bool operator==(const Vector2D& b) const { return x == b.x && y == b.y; }
    bool operator!=(const Vector2D& b) const { return !(*this == b); }

    double Dot(const Vector2D& b) const { return x * b.x + y * b.y; }
    double Length() const;
    double Distance(const Vector2D& b) const { return (*this - b).Length(); }

    void Debug(const QString& title = QString()) const;

    // Record: version byte, x, y.
    void Serialize(CArchive& ar);
};

// A vector with a name (a target position, a baseline); the name may be empty.
class VectorNamed : public Vector {
public:
    QString name;

    VectorNamed() = default;
    VectorNamed(const Vector& v, const QString& vectorName = QString())
        : Vector(v), name(vectorName) {}
    VectorNamed(double xValue, double yValue, double zValue, const QString& vectorName = QString())
        : Vector(xValue, yValue, zValue), name(vectorName) {}

    const QString& GetName() const { return name; }
    void SetName(const QString& vectorName) { name = vectorName; }
    void SetVector(const Vector& v) { static_cast<Vector&>(*this) = v; }
    const Vector& GetVector() const { return *this; }

    void Debug(const QString& title = QString()) const;

    // Record: version byte, x, y, z, name.
    void Serialize(CArchive& ar);
};
