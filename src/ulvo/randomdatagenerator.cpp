#include "ulvo/randomdatagenerator.h"

#include "framework/clock.h"

#include <cmath>

double RandomDataGenerator::GaussianRandom() {
    // Box-Muller; 1 - u keeps the logarithm's argument in (0, 1].
    const double u1 = 1.0 - RandomSource::Uniform();
    const double u2 = RandomSource::Uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.14159265358979323846 * u2);
}

int RandomDataGenerator::RandomInt(int low, int high) {
    return RandomSource::Bounded(low, high);
}
