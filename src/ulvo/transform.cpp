#include "ulvo/transform.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "ulvo/recordversion.h"
#include "ulvo/ulvomath.h"
#include "ulvo/vectorarray.h"

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <cmath>

namespace {

constexpr BYTE kTransformVersion = 1;

using Matrix4 = Eigen::Matrix<double, 4, 4, Eigen::RowMajor>;
using MatrixMap = Eigen::Map<Matrix4>;
using ConstMatrixMap = Eigen::Map<const Matrix4>;

Eigen::Vector3d ToEigen(const Vector& v) {
    return {v.x, v.y, v.z};
}
Vector FromEigen(const Eigen::Vector3d& v) {
    return {v.x(), v.y(), v.z()};
}

// The rotation nearest to the matrix (it may carry rounding or a scale).
Eigen::Matrix3d NearestRotation(const Eigen::Matrix3d& m) {
    Eigen::JacobiSVD<Eigen::Matrix3d> svd(m, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::Matrix3d correction = Eigen::Matrix3d::Identity();
    correction(2, 2) = (svd.matrixU() * svd.matrixV().transpose()).determinant() < 0.0 ? -1.0 : 1.0;
    return svd.matrixU() * correction * svd.matrixV().transpose();
}

Eigen::Matrix3d RotationFromVector(const Vector& rotationVector) {
    const double angle = rotationVector.Length();
    if (angle == 0.0)
        return Eigen::Matrix3d::Identity();
    return Eigen::AngleAxisd(angle * DTR, ToEigen(rotationVector) / angle).toRotationMatrix();
}

Vector RotationVectorOf(const Eigen::Matrix3d& rotation) {
    const Eigen::AngleAxisd angleAxis(NearestRotation(rotation));
    return FromEigen(angleAxis.axis() * angleAxis.angle() * RTD);
}

} // namespace

Transform::Transform() {
    SetIdentity();
}

Transform::Transform(double rx, double ry, double rz, double tx, double ty, double tz)
    : Transform(Vector(rx, ry, rz), Vector(tx, ty, tz)) {}

Transform::Transform(const Vector& rotation, const Vector& translation) {
    SetIdentity();
    SetRotation(rotation);
    SetTranslation(translation);
}

void Transform::SetIdentity() {
    MatrixMap(m_m.data()).setIdentity();
}

bool Transform::IsIdentity(double tolerance) const {
    return IsEqual(Transform(), tolerance);
}

bool Transform::IsEqual(const Transform& other, double tolerance) const {
    return (ConstMatrixMap(m_m.data()) - ConstMatrixMap(other.m_m.data())).cwiseAbs().maxCoeff() <=
           tolerance;
}

void Transform::Multiply(const Transform& b, const Transform& c) {
    const Matrix4 product = ConstMatrixMap(b.m_m.data()) * ConstMatrixMap(c.m_m.data());
    MatrixMap(m_m.data()) = product;
}

Transform Transform::operator*(const Transform& b) const {
    Transform product;
    product.Multiply(*this, b);
    return product;
}

Vector Transform::Multiply(const Vector& point) const {
    const ConstMatrixMap m(m_m.data());
    return FromEigen(m.topLeftCorner<3, 3>() * ToEigen(point) + m.topRightCorner<3, 1>());
}

Vector Transform::MultiplyRot(const Vector& direction) const {
    return FromEigen(ConstMatrixMap(m_m.data()).topLeftCorner<3, 3>() * ToEigen(direction));
}

Transform Transform::operator!() const {
    const ConstMatrixMap m(m_m.data());
    const Eigen::FullPivLU<Eigen::Matrix3d> lu(m.topLeftCorner<3, 3>());
    if (!lu.isInvertible()) {
        AppLog::Error(QStringLiteral("Transform has no inverse; the identity is used"));
        return Transform();
    }
    const Eigen::Matrix3d inverseLinear = lu.inverse();
    Transform inverse;
    MatrixMap result(inverse.m_m.data());
    result.topLeftCorner<3, 3>() = inverseLinear;
    result.topRightCorner<3, 1>() = -inverseLinear * m.topRightCorner<3, 1>();
    return inverse;
}

void Transform::Scale(double factor) {
    MatrixMap(m_m.data()).topRightCorner<3, 1>() *= factor;
}

Vector Transform::GetTranslation() const {
    return FromEigen(ConstMatrixMap(m_m.data()).topRightCorner<3, 1>());
}

void Transform::SetTranslation(const Vector& t) {
    MatrixMap(m_m.data()).topRightCorner<3, 1>() = ToEigen(t);
}

void Transform::SetTranslation(double tx, double ty, double tz) {
    SetTranslation(Vector(tx, ty, tz));
}

void Transform::SetRotation(const Vector& rotationVector) {
    MatrixMap(m_m.data()).topLeftCorner<3, 3>() = RotationFromVector(rotationVector);
}

void Transform::SetRotation(const Vector& axis, double angleDegrees) {
    const double length = axis.Length();
    if (length == 0.0 || angleDegrees == 0.0) {
        SetRotation(Vector());
        return;
    }
    SetRotation(axis * (angleDegrees / length));
}

void Transform::SetZYXRotation(const Vector& angles) {
    const Eigen::Matrix3d rotation = (Eigen::AngleAxisd(angles.x * DTR, Eigen::Vector3d::UnitZ()) *
                                      Eigen::AngleAxisd(angles.y * DTR, Eigen::Vector3d::UnitY()) *
                                      Eigen::AngleAxisd(angles.z * DTR, Eigen::Vector3d::UnitX()))
                                         .toRotationMatrix();
    MatrixMap(m_m.data()).topLeftCorner<3, 3>() = rotation;
}

Vector Transform::GetRotation() const {
    return RotationVectorOf(ConstMatrixMap(m_m.data()).topLeftCorner<3, 3>());
}

void Transform::GetRotation(Vector& axis, double& angleDegrees) const {
    const Vector rotation = GetRotation();
    angleDegrees = rotation.Length();
    axis = angleDegrees == 0.0 ? Vector(0.0, 0.0, 1.0) : rotation / angleDegrees;
}

Vector Transform::GetXYZEulerRotation() const {
    const Eigen::Matrix3d r = NearestRotation(ConstMatrixMap(m_m.data()).topLeftCorner<3, 3>());
    const double cosY = std::sqrt(r(0, 0) * r(0, 0) + r(1, 0) * r(1, 0));
    const double y = std::atan2(-r(2, 0), cosY);
    double x = 0.0;
    double z = 0.0;
    if (cosY > 1e-12) {
        x = std::atan2(r(2, 1), r(2, 2));
        z = std::atan2(r(1, 0), r(0, 0));
    } else {
        // Gimbal lock: only x - z (or x + z) is defined; x is taken as 0.
        z = std::atan2(-r(0, 1), r(1, 1));
    }
    return {x * RTD, y * RTD, z * RTD};
}

void Transform::GetAxes(Vector& xAxis, Vector& yAxis, Vector& zAxis) const {
    xAxis = GetXAxis();
    yAxis = GetYAxis();
    zAxis = GetZAxis();
}

Vector Transform::GetXAxis() const {
    return FromEigen(ConstMatrixMap(m_m.data()).block<3, 1>(0, 0));
}
Vector Transform::GetYAxis() const {
    return FromEigen(ConstMatrixMap(m_m.data()).block<3, 1>(0, 1));
}
Vector Transform::GetZAxis() const {
    return FromEigen(ConstMatrixMap(m_m.data()).block<3, 1>(0, 2));
}

void Transform::SetAxes(const Vector& xAxis, const Vector& yAxis, const Vector& zAxis) {
    MatrixMap m(m_m.data());
    m.block<3, 1>(0, 0) = ToEigen(xAxis);
    m.block<3, 1>(0, 1) = ToEigen(yAxis);
    m.block<3, 1>(0, 2) = ToEigen(zAxis);
}

bool Transform::AlignZAxis(const Vector& zDirection) {
    if (zDirection.IsZero())
        return false;
    const Eigen::Quaterniond turn =
        Eigen::Quaterniond::FromTwoVectors(Eigen::Vector3d::UnitZ(), ToEigen(zDirection));
    MatrixMap(m_m.data()).topLeftCorner<3, 3>() = turn.toRotationMatrix();
    return true;
}

bool Transform::SetRotationZThenClockX(const Vector& zDirection, const Vector& xDirection) {
    const Vector z = zDirection.Normalized();
    if (z.IsZero() || xDirection.IsZero())
        return false;
    Vector x = xDirection - z * xDirection.Dot(z);
    if (x.Length() <= 1e-12 * xDirection.Length())
        return false;
    x.Normalize();
    SetAxes(x, z.Cross(x), z);
    return true;
}

bool Transform::SetOrigPtXAxisPtXYPlanePt(const Vector& origin, const Vector& xPoint,
                                          const Vector& xyPlanePoint) {
    const Vector toX = xPoint - origin;
    const Vector toPlane = xyPlanePoint - origin;
    const Vector normal = toX.Cross(toPlane);
    if (toX.IsZero() || toPlane.IsZero() ||
        normal.Length() <= 1e-12 * toX.Length() * toPlane.Length())
        return false;
    const Vector x = toX.Normalized();
    const Vector z = normal.Normalized();
    SetAxes(x, z.Cross(x), z);
    SetTranslation(origin);
    return true;
}

bool Transform::Set(const Vector& origin, const Vector& xPoint, const Vector& xyPlanePoint) {
    return SetOrigPtXAxisPtXYPlanePt(origin, xPoint, xyPlanePoint);
}

bool Transform::Set(const Vector& origin, const Vector& zDirection) {
    if (!AlignZAxis(zDirection))
        return false;
    SetTranslation(origin);
    return true;
}

void Transform::Debug(const QString& title) const {
    if (!title.isEmpty())
        qCDebug(lcVexlar).noquote() << title;
    for (int row = 0; row < 4; ++row)
        qCDebug(lcVexlar).noquote()
            << QString::asprintf("%.9f %.9f %.9f %.9f", GetElement(row, 0), GetElement(row, 1),
                                 GetElement(row, 2), GetElement(row, 3));
}

void Transform::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kTransformVersion;
        ar.WriteDoubles(m_m.data(), 12);
        return;
    }
    UlvoRecord::ReadVersion(ar, kTransformVersion, "Transform");
    Transform loaded;
    ar.ReadDoubles(loaded.m_m.data(), 12);
    *this = loaded;
}

int TransformArray::Add(const Transform& t) {
    m_items.append(t);
    return GetSize() - 1;
}

void TransformArray::RemoveAt(int index, int count) {
    m_items.remove(index, count);
}

bool TransformArray::Average(Transform& mean) const {
    if (m_items.isEmpty())
        return false;
    Eigen::Matrix3d rotationSum = Eigen::Matrix3d::Zero();
    Vector translationSum;
    for (const Transform& t : m_items) {
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                rotationSum(row, column) += t.GetElement(row, column);
        translationSum += t.GetTranslation();
    }
    const Eigen::Matrix3d rotation = NearestRotation(rotationSum / double(m_items.size()));
    Transform result;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            result.SetElement(row, column, rotation(row, column));
    result.SetTranslation(translationSum / double(m_items.size()));
    mean = result;
    return true;
}

bool TransformArray::StandardDeviationMeanZero(Vector& position, Vector& rotation) const {
    if (m_items.size() < 2)
        return false;
    Transform mean;
    Average(mean);
    const Transform meanRotationInverse = !Transform(mean.GetRotation(), Vector());
    VectorArray translations;
    VectorArray relativeRotations;
    for (const Transform& t : m_items) {
        translations.Add(t.GetTranslation());
        relativeRotations.Add(
            (meanRotationInverse * Transform(t.GetRotation(), Vector())).GetRotation());
    }
    Vector positionDeviation;
    Vector rotationDeviation;
    translations.StandardDeviationMeanZero(positionDeviation);
    relativeRotations.StandardDeviationMeanZero(rotationDeviation);
    position = positionDeviation;
    rotation = rotationDeviation;
    return true;
}
