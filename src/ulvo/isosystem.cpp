#include "ulvo/isosystem.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kDefaultStep = 1e-8;
constexpr int kMaxReductions = 60;

double Largest(const std::vector<double>& values) {
    double largest = 0.0;
    for (double value : values)
        largest = std::max(largest, std::abs(value));
    return std::isfinite(largest) ? largest : HUGE_VAL;
}

} // namespace

void IsoSystem::Prepare(int parameterCount, int equationCount) {
    parameters.assign(std::size_t(std::max(parameterCount, 0)), 0.0);
    steps.assign(parameters.size(), kDefaultStep);
    residuals.assign(std::size_t(std::max(equationCount, 0)), 0.0);
    m_iterations = 0;
}

double IsoSystem::LargestResidual() const {
    return Largest(residuals);
}

bool IsoSystem::Solve() {
    const int n = int(parameters.size());
    m_iterations = 0;
    if (n == 0 || int(residuals.size()) != n || int(steps.size()) != n)
        return false;
    Residuals(parameters, residuals);
    double largest = Largest(residuals);
    std::vector<double> shifted(parameters);
    std::vector<double> moved(residuals.size());
    Eigen::MatrixXd jacobian(n, n);
    while (largest > Settings().convergence) {
        if (!std::isfinite(largest) || m_iterations >= Settings().maxIterations)
            return false;
        ++m_iterations;
        for (int j = 0; j < n; ++j) {
            shifted = parameters;
            shifted[j] += steps[j];
            Residuals(shifted, moved);
            for (int i = 0; i < n; ++i)
                jacobian(i, j) = (moved[i] - residuals[i]) / steps[j];
        }
        if (!(std::abs(jacobian.determinant()) > singularLimit))
            return false;
        const Eigen::Map<const Eigen::VectorXd> r(residuals.data(), n);
        Eigen::VectorXd step = jacobian.partialPivLu().solve(-r);
        bool improved = false;
        for (int reduction = 0; reduction < kMaxReductions && !improved; ++reduction) {
            for (int j = 0; j < n; ++j)
                shifted[j] = parameters[j] + step[j];
            Residuals(shifted, moved);
            const double trial = Largest(moved);
            if (trial < largest) {
                parameters = shifted;
                residuals = moved;
                largest = trial;
                improved = true;
            }
            step *= stepReduction;
        }
        if (!improved)
            return false;
    }
    return true;
}
