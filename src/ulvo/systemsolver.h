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

// What a solver asks of the equations it solves: the residual of every
// equation for a set of parameter values. It holds the parameters, the
// residuals and the settings the solving follows.
class EquationModel {
public:
    virtual ~EquationModel() = default;

    void SetParameters(const OptimizationParameters& settings) { m_settings = settings; }
    const OptimizationParameters& Settings() const { return m_settings; }

    // The residual of every equation for the parameter values.
    virtual void Residuals(const std::vector<double>& parameters,
                           std::vector<double>& residuals) = 0;

    int Iterations() const { return m_iterations; }

    std::vector<double> parameters;
    std::vector<double> residuals;

protected:
    int m_iterations = 0;

private:
    OptimizationParameters m_settings;
};

class SystemSolver : public EquationModel {
public:
    void Prepare(int parameterCount, int equationCount);

    // False when the model has no parameters, fewer equations than
    // parameters, or a residual that is not finite at the start.
    bool Solve();
    // The sum of the squared residuals at the current parameters.
    double ResidualSum() const { return m_residualSum; }

    QString title;

private:
    int m_equations = 0;
    double m_residualSum = 0.0;
};
