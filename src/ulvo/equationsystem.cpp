/*
 * Solves the three equations by determinants. Cramer copies the coefficients, measures their
 * determinant against the lengths of the rows, and then divides one further determinant by it for
 * each unknown.
 */
#include "ulvo/equationsystem.h"

#include <cmath>

namespace {

double Determinant(const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

} // namespace

void EquationSystem3x4::SetRow(int row, double a, double b, double c, double d) {
    m_m[row][0] = a;
    m_m[row][1] = b;
    m_m[row][2] = c;
    m_m[row][3] = d;
}

int EquationSystem3x4::Cramer(Vector& solution) const {
    double coefficients[3][3];
    double rowNormProduct = 1.0;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            coefficients[row][column] = m_m[row][column];
        // The determinant can't be larger than this product of row lengths. Scaling all rows by
        // 1000 multiplies both by 1e9, so the verdict stays; a row of zeros makes both 0 and is
        // turned down.
        rowNormProduct *= std::sqrt(m_m[row][0] * m_m[row][0] + m_m[row][1] * m_m[row][1] +
                                    m_m[row][2] * m_m[row][2]);
    }
    const double determinant = Determinant(coefficients);
    // Relative to the rows' sizes, so that the test does not depend on units;
    // nearly parallel planes count as having no single solution.
    if (!std::isfinite(determinant) || std::fabs(determinant) <= 1e-12 * rowNormProduct)
        return 0;
    double unknowns[3];
    for (int column = 0; column < 3; ++column) {
        double replaced[3][3];
        // Column 3 holds the right-hand sides. For 2x = 4, y = 1, z = 1 the determinant is 2 and
        // the replaced one 4, so x = 2.
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c)
                replaced[row][c] = c == column ? m_m[row][3] : m_m[row][c];
        unknowns[column] = Determinant(replaced) / determinant;
    }
    solution = Vector(unknowns[0], unknowns[1], unknowns[2]);
    return 1;
}
