#include "ulvo/randomdatagenerator.h"

#include "framework/clock.h"

#include <array>
#include <cmath>

namespace {

// The ziggurat method (Marsaglia and Tsang, in Doornik's form) with 128
// layers of equal area under the normal density. Nearly every draw takes one
// uniform value and a multiplication; only the rare draws at a layer's edge
// or in the tail evaluate exp or log. The simulators' noise draws several
// deviates per point, so the cost of each one shows in every scan.
constexpr int kLayers = 128;
// The start of the tail and the area of each layer.
constexpr double kTailStart = 3.442619855899;
constexpr double kLayerArea = 9.91256303526217e-3;

struct Ziggurat {
    // Layer i spans x[i + 1] .. x[i]; x[0] is the width the base layer
    // would have if its tail were a rectangle.
    std::array<double, kLayers + 1> x{};
    // x[i + 1] / x[i]: below it a point lies inside the density for sure.
    std::array<double, kLayers> inner{};

    Ziggurat() {
        double f = std::exp(-0.5 * kTailStart * kTailStart);
        x[0] = kLayerArea / f;
        x[1] = kTailStart;
        x[kLayers] = 0.0;
        for (int i = 2; i < kLayers; ++i) {
            x[i] = std::sqrt(-2.0 * std::log(kLayerArea / x[i - 1] + f));
            f = std::exp(-0.5 * x[i] * x[i]);
        }
        for (int i = 0; i < kLayers; ++i)
            inner[i] = x[i + 1] / x[i];
    }
};

const Ziggurat& Table() {
    static const Ziggurat table;
    return table;
}

// Uniform in (0, 1]: safe under a logarithm.
double OpenUniform() {
    return 1.0 - RandomSource::Uniform();
}

// Beyond the tail's start (Marsaglia's tail method).
double Tail(bool negative) {
    double x = 0.0;
    double y = 0.0;
    do {
        x = std::log(OpenUniform()) / kTailStart;
        y = std::log(OpenUniform());
    } while (-2.0 * y < x * x);
    return negative ? x - kTailStart : kTailStart - x;
}

} // namespace

double RandomDataGenerator::GaussianRandom() {
    const Ziggurat& z = Table();
    for (;;) {
        // One draw of 53 bits: the low 7 pick the layer, the other 46 the
        // signed position across it.
        const auto bits = static_cast<quint64>(RandomSource::Uniform() * 0x1.0p53);
        const int layer = int(bits & (kLayers - 1));
        const double u = double(bits >> 7) * 0x1.0p-45 - 1.0;
        if (std::fabs(u) < z.inner[layer])
            return u * z.x[layer];
        if (layer == 0)
            return Tail(u < 0.0);
        const double candidate = u * z.x[layer];
        const double atOuter = std::exp(-0.5 * (z.x[layer] * z.x[layer] - candidate * candidate));
        const double atInner =
            std::exp(-0.5 * (z.x[layer + 1] * z.x[layer + 1] - candidate * candidate));
        if (atInner + RandomSource::Uniform() * (atOuter - atInner) < 1.0)
            return candidate;
    }
}

int RandomDataGenerator::RandomInt(int low, int high) {
    return RandomSource::Bounded(low, high);
}
