#pragma once
// Random draws for simulations, taken from the framework's RandomSource so
// that tests can seed them.

class RandomDataGenerator {
public:
    RandomDataGenerator() = default;

    // A normally distributed deviate with mean 0 and standard deviation 1.
    double GaussianRandom();
    // A uniform integer between the two bounds, both included.
    int RandomInt(int low, int high);
};
