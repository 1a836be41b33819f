#pragma once
// Synthetic measurements for the fit tests: points on known geometry with
// seeded Gaussian noise on every axis.
#include "ulvo/vector.h"

#include <cmath>
#include <random>

class PointMaker {
public:
    explicit PointMaker(unsigned seed, double sigma) : m_rng(seed), m_sigma(sigma) {}

    double Uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(m_rng);
    }
    Vector Noise() {
        if (m_sigma == 0.0)
            return {};
        std::normal_distribution<double> normal(0.0, m_sigma);
        const double x = normal(m_rng);
        const double y = normal(m_rng);
        return {x, y, normal(m_rng)};
    }
    Vector Noisy(const Vector& p) { return p + Noise(); }

private:
    std::mt19937 m_rng;
    double m_sigma;
};

// Two unit vectors completing a to an orthonormal basis.
inline void Basis(const Vector& a, Vector& u, Vector& v) {
    const Vector helper = std::abs(a.x) < 0.9 ? Vector(1, 0, 0) : Vector(0, 1, 0);
    u = a.Cross(helper).Normalized();
    v = a.Cross(u);
}

inline double AngleBetweenLines(const Vector& a, const Vector& b) {
    return std::acos(std::min(1.0, std::abs(a.Normalized().Dot(b.Normalized()))));
}

inline double DistanceToLine(const Vector& p, const Vector& origin, const Vector& direction) {
    const Vector d = p - origin;
    const Vector unit = direction.Normalized();
    return (d - unit * d.Dot(unit)).Length();
}
