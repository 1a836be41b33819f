#pragma once
// The base library's iterative equation solver: as many equations as free
// parameters, each parameter with its own derivative step; Solve moves the
// parameters from their start values until every residual lies within the
// convergence value (Newton's method with a numerical Jacobian, the step
// shortened while it makes the residuals worse).
#include "ulvo/systemsolver.h"

#include <vector>

// The convergence value (largest residual accepted) and the number of
// iterations come from the settings.
class IsoSystem : public EquationModel {
public:
    // Start values 0 and derivative steps 1e-8 for every parameter.
    void Prepare(int parameterCount, int equationCount);

    // False when the system is not square, a residual is not finite, the
    // Jacobian is singular or the iterations run out before convergence.
    bool Solve();
    // The largest residual magnitude at the current parameters.
    double LargestResidual() const;

    // Per parameter, the absolute step of its numerical derivative.
    std::vector<double> steps;
    // A Jacobian whose determinant is not larger than this is singular.
    double singularLimit = 1e-20;
    // The factor a step is shortened by while it makes the residuals worse.
    double stepReduction = 0.7;
};
