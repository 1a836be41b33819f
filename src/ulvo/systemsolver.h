#pragma once
// The base library's least-squares solver: a model names how many
// parameters it solves for and how many equations it has, and gives the
// residual of every equation for a set of parameter values; Solve moves the
// parameters to where the sum of the squared residuals is least
// (Levenberg-Marquardt with a numerical Jacobian).
#include <QString>
#include <vector>

class OptimizationParameters {
public:
    // Solving stops when the residual sum changes by less than this,
    // relatively, from one step to the next.
    double convergence = 1e-12;
    int maxIterations = 200;
    // The step of the numerical derivatives, relative to the parameter.
    double derivativeStep = 1e-7;
    double initialDamping = 1e-3;
};

class SystemSolver {
public:
    virtual ~SystemSolver() = default;

    void Prepare(int parameterCount, int equationCount);
    void SetParameters(const OptimizationParameters& settings) { m_settings = settings; }
    const OptimizationParameters& Settings() const { return m_settings; }

    // The residual of every equation for the parameter values.
    virtual void Residuals(const std::vector<double>& parameters,
                           std::vector<double>& residuals) = 0;

    // False when the model has no parameters, fewer equations than
    // parameters, or a residual that is not finite at the start.
    bool Solve();
    // The sum of the squared residuals at the current parameters.
    double ResidualSum() const { return m_residualSum; }
    int Iterations() const { return m_iterations; }

    std::vector<double> parameters;
    std::vector<double> residuals;
    QString title;

private:
    OptimizationParameters m_settings;
    int m_equations = 0;
    double m_residualSum = 0.0;
    int m_iterations = 0;
};
