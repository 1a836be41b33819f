#pragma once
// A 4x4 affine transform (a rotation and a translation in practice) and an
// array of transforms with its statistics.
//
// Points are column vectors: p' = R p + t. A product A * B applies B first.
// Rotations in three-value form are rotation vectors in degrees: the
// direction is the axis, the length the angle (right-handed).
#include "ulvo/vector.h"

#include <QList>
#include <array>

class CArchive;

class Transform {
public:
    // The identity.
    Transform();
    // Rotation vector (degrees) and translation, in that order.
    Transform(double rx, double ry, double rz, double tx, double ty, double tz);
    Transform(const Vector& rotation, const Vector& translation);

    void SetIdentity();
    bool IsIdentity(double tolerance = 1e-12) const;
    bool IsEqual(const Transform& other, double tolerance) const;

    // Element of the 4x4 matrix, row and column 0 to 3.
    double GetElement(int row, int column) const { return m_m[row * 4 + column]; }
    void SetElement(int row, int column, double value) { m_m[row * 4 + column] = value; }

    // this = b * c (c applied first).
    void Multiply(const Transform& b, const Transform& c);
    Transform operator*(const Transform& b) const;
    // The point mapped by the whole transform.
    Vector Multiply(const Vector& point) const;
    Vector operator*(const Vector& point) const { return Multiply(point); }
    // The direction mapped by the linear part only (no translation).
    Vector MultiplyRot(const Vector& direction) const;

    // The inverse. A singular transform has none: the identity comes back
    // and the fault is logged.
    Transform operator!() const;
    Transform Inverse() const { return !*this; }

    // Multiplies the translation (a change of length unit); the rotation stays.
    void Scale(double factor);

    Vector GetTranslation() const;
    void SetTranslation(const Vector& t);
    void SetTranslation(double tx, double ty, double tz);

    // Replaces the rotation; the translation stays.
    void SetRotation(const Vector& rotationVector);
    void SetRotation(const Vector& axis, double angleDegrees);
    // Rz(angles.x) * Ry(angles.y) * Rx(angles.z): about Z first, then the
    // new Y, then the new X.
    void SetZYXRotation(const Vector& angles);
    // The rotation as a rotation vector in degrees (angle 0 to 180).
    Vector GetRotation() const;
    // The rotation as a unit axis and an angle in degrees, 0 to 180; the
    // axis is (0, 0, 1) when the angle is 0.
    void GetRotation(Vector& axis, double& angleDegrees) const;
    // Angles (x, y, z) in degrees with R = Rz(z) * Ry(y) * Rx(x), that is
    // rotations about the fixed X, Y and Z axes in that order; y in
    // [-90, 90]. SetZYXRotation(Vector(z, y, x)) rebuilds the same rotation.
    Vector GetXYZEulerRotation() const;

    // The columns of the linear part: the frame's x, y and z axes.
    void GetAxes(Vector& xAxis, Vector& yAxis, Vector& zAxis) const;
    Vector GetXAxis() const;
    Vector GetYAxis() const;
    Vector GetZAxis() const;
    // Sets the columns as given; the translation stays.
    void SetAxes(const Vector& xAxis, const Vector& yAxis, const Vector& zAxis);
    // Rotation that takes +Z onto the direction by the shortest turn; the
    // translation stays. False (unchanged) for a zero direction.
    bool AlignZAxis(const Vector& zDirection);
    // Rotation with z along zDirection and x along xDirection made
    // perpendicular to z; the translation stays. False (unchanged) when
    // either is zero or they are parallel.
    bool SetRotationZThenClockX(const Vector& zDirection, const Vector& xDirection);

    // Frame with its origin at origin, its x axis towards xPoint and its xy
    // plane through xyPlanePoint (on the +y side). False (unchanged) when the
    // three points do not span a plane.
    bool SetOrigPtXAxisPtXYPlanePt(const Vector& origin, const Vector& xPoint,
                                   const Vector& xyPlanePoint);
    // The same frame: centre, a point on the x axis, a point in the xy plane.
    bool Set(const Vector& origin, const Vector& xPoint, const Vector& xyPlanePoint);
    // Frame with its origin at origin and its z axis along zDirection
    // (AlignZAxis). False (unchanged) for a zero direction.
    bool Set(const Vector& origin, const Vector& zDirection);

    void Debug(const QString& title = QString()) const;

    // Record: version byte, then the top three rows (12 doubles, row by row).
    void Serialize(CArchive& ar);

private:
    // Row-major; the bottom row stays 0 0 0 1.
    std::array<double, 16> m_m;
};

class TransformArray {
public:
    TransformArray() = default;

    int GetSize() const { return int(m_items.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    const Transform& GetAt(int index) const { return m_items.at(index); }
    const Transform& operator[](int index) const { return m_items.at(index); }
    Transform& operator[](int index) { return m_items[index]; }
    void SetAt(int index, const Transform& t) { m_items[index] = t; }

    int Add(const Transform& t);
    void RemoveAt(int index, int count = 1);
    void RemoveAll() { m_items.clear(); }

    // Mean translation and the rotation nearest to the mean rotation matrix;
    // false (and mean unchanged) when empty.
    bool Average(Transform& mean) const;
    // Standard deviation about the average (divisor n - 1), per axis: of
    // the translations (position), and of the rotation vectors (degrees) of
    // each rotation relative to the average rotation. False with fewer than
    // two transforms.
    bool StandardDeviationMeanZero(Vector& position, Vector& rotation) const;

    QList<Transform>::const_iterator begin() const { return m_items.cbegin(); }
    QList<Transform>::const_iterator end() const { return m_items.cend(); }

private:
    QList<Transform> m_items;
};
