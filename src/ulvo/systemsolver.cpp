#include "ulvo/systemsolver.h"

#include <Eigen/Dense>
#include <cmath>

namespace {

double SumOfSquares(const std::vector<double>& values) {
    double sum = 0.0;
    for (double value : values)
        sum += value * value;
    return sum;
}

} // namespace

void SystemSolver::Prepare(int parameterCount, int equationCount) {
    parameters.assign(std::size_t(std::max(parameterCount, 0)), 0.0);
    m_equations = std::max(equationCount, 0);
    residuals.assign(std::size_t(m_equations), 0.0);
    m_residualSum = 0.0;
    m_iterations = 0;
}

bool SystemSolver::Solve() {
    const int n = int(parameters.size());
    const int m = m_equations;
    m_iterations = 0;
    if (n == 0 || m < n)
        return false;
    residuals.assign(std::size_t(m), 0.0);
    Residuals(parameters, residuals);
    m_residualSum = SumOfSquares(residuals);
    if (!std::isfinite(m_residualSum))
        return false;
    double damping = Settings().initialDamping;
    Eigen::MatrixXd jacobian(m, n);
    std::vector<double> shifted(parameters);
    std::vector<double> moved(static_cast<std::size_t>(m));
    for (; m_iterations < Settings().maxIterations; ++m_iterations) {
        for (int j = 0; j < n; ++j) {
            const double h = Settings().derivativeStep * std::max(1.0, std::abs(parameters[j]));
            shifted = parameters;
            shifted[j] += h;
            Residuals(shifted, moved);
            for (int i = 0; i < m; ++i)
                jacobian(i, j) = (moved[i] - residuals[i]) / h;
        }
        const Eigen::Map<const Eigen::VectorXd> r(residuals.data(), m);
        const Eigen::MatrixXd normal = jacobian.transpose() * jacobian;
        const Eigen::VectorXd gradient = jacobian.transpose() * r;
        bool improved = false;
        double previous = m_residualSum;
        while (damping < 1e12) {
            Eigen::MatrixXd damped = normal;
            damped.diagonal() += damping * (normal.diagonal().array() + 1e-12).matrix();
            const Eigen::VectorXd step = damped.ldlt().solve(-gradient);
            std::vector<double> trial(parameters);
            for (int j = 0; j < n; ++j)
                trial[j] += step[j];
            Residuals(trial, moved);
            const double sum = SumOfSquares(moved);
            if (std::isfinite(sum) && sum <= m_residualSum) {
                parameters = trial;
                residuals = moved;
                m_residualSum = sum;
                damping = std::max(damping / 10.0, 1e-15);
                improved = true;
                break;
            }
            damping *= 10.0;
        }
        if (!improved ||
            previous - m_residualSum <= Settings().convergence * std::max(previous, 1e-300))
            break;
    }
    return true;
}
