#pragma once
// What a fit hands its solver, on Eigen types; private to the library.
#include "plimbar/fitmath.h"
#include "ulvo/vector.h"

#include <QString>

struct GeomFitInput {
    Eigen::Matrix3Xd points;      // the points in use, one per column
    Eigen::VectorXd compensation; // signed, one per point (FitMath)
    Eigen::Vector3d sideHint;     // normals should not point away from it
};

inline Eigen::Vector3d ToEigen(const Vector& v) {
    return {v.x, v.y, v.z};
}
inline Vector ToVector(const Eigen::Vector3d& v) {
    return {v.x(), v.y(), v.z()};
}

// The operator's text for a solver's failure, translated.
QString FitStatusText(FitMath::Status status);
// A text of this library through the language object.
QString PlimbarText(const char* english);
