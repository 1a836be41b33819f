#pragma once
// Three linear equations in three unknowns.
#include "ulvo/vector.h"

class EquationSystem3x4 {
public:
    EquationSystem3x4() = default;

    // Row i (0 to 2): a x + b y + c z = d.
    void SetRow(int row, double a, double b, double c, double d);
    double Get(int row, int column) const { return m_m[row][column]; }

    // Solves by Cramer's rule. Answers 0 (solution unchanged) when the
    // system has no single solution, 1 otherwise.
    int Cramer(Vector& solution) const;

private:
    double m_m[3][4] = {};
};
