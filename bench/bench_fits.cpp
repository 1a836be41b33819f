// Each fit of the fitting library on 10,000 noisy points, fresh start
// included, as a make-geometry operation runs it after a scan.
#include "plimbar/circlefit.h"
#include "plimbar/cylinderfit.h"
#include "plimbar/linefit.h"
#include "plimbar/paraboloidfit.h"
#include "plimbar/planefit.h"
#include "plimbar/spherefit.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <functional>
#include <random>

namespace {

// Times six geometry fits on synthetic points. Each benchmark gives Fill a shape function that
// maps u and an angle to an ideal point; Fill adds the noise and loads the fit, and RunFit then
// fits that same object repeatedly. Filling comes before the timed loop, so its cost stays out of
// the result.
constexpr int kPoints = 10000;
constexpr double kTwoPi = 6.283185307179586;

// Fills the fit with points of the shape (from a parameter u in [0, 1) and
// an angle) plus Gaussian noise of 0.001 inch, the same points every run.
void Fill(GeomFit& fit, const std::function<Vector(double, double)>& shape) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 0.001);
    for (int i = 0; i < kPoints; ++i) {
        const Vector p = shape(uniform(rng), kTwoPi * uniform(rng));
        // Drawn in statements of their own, so that x and y take their noise before z; calls
        // inside one argument list have no fixed order.
        const double dx = noise(rng);
        const double dy = noise(rng);
        fit.AddData(QString(), p + Vector(dx, dy, noise(rng)), 0.0, 0.0);
    }
}

void RunFit(benchmark::State& state, GeomFit& fit) {
    FitSummary summary;
    for (auto _ : state) {
        if (!fit.Fit(true, summary))
            state.SkipWithError(qPrintable(fit.GetLastError()));
        benchmark::DoNotOptimize(summary);
    }
    // The label shows the rms of the last fit, to be held against the noise of 0.001 inch on each
    // coordinate.
    state.SetLabel(QString::asprintf("rms %.6f in", summary.rms).toStdString());
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_PlaneFit(benchmark::State& state) {
    PlaneFit fit;
    Fill(fit, [](double u, double t) { return Vector(40.0 * u, 10.0 * std::sin(t), 50.0); });
    RunFit(state, fit);
}

void BM_LineFit(benchmark::State& state) {
    LineFit fit;
    Fill(fit, [](double u, double) { return Vector(10.0 + 40.0 * u, 2.0 * u, 30.0); });
    RunFit(state, fit);
}

void BM_CircleFit(benchmark::State& state) {
    CircleFit fit;
    Fill(fit,
         [](double, double t) { return Vector(2.75 * std::cos(t), 2.75 * std::sin(t), 40.0); });
    RunFit(state, fit);
}

void BM_SphereFit(benchmark::State& state) {
    SphereFit fit;
    Fill(fit, [](double u, double t) {
        // Stays below 1.5 rad, so the points cover a cap just short of a hemisphere on the side
        // facing the origin: u = 0 gives (0, 0, 57.25) for the centre (0, 0, 60) and radius 2.75.
        const double polar = 1.5 * u;
        return Vector(0.0, 0.0, 60.0) - Vector(std::sin(polar) * std::cos(t),
                                               std::sin(polar) * std::sin(t), std::cos(polar)) *
                                            2.75;
    });
    RunFit(state, fit);
}

void BM_CylinderFit(benchmark::State& state) {
    CylinderFit fit;
    Fill(fit, [](double u, double t) {
        return Vector(2.75 * std::cos(t), 30.0 + 20.0 * u, 2.75 * std::sin(t));
    });
    RunFit(state, fit);
}

void BM_ParaboloidFit(benchmark::State& state) {
    ParaboloidFit fit;
    Fill(fit, [](double u, double t) {
        // A dish of diameter 40 and focal length 15.
        const double r = 20.0 * std::sqrt(u);
        // The height is r * r / (4 * 15). The square root in r spreads the points evenly over the
        // dish's area: u = 0.25 gives r = 10, half the radius, which encloses a quarter of the
        // area.
        return Vector(r * std::cos(t), r * std::sin(t), 80.0 + r * r / 60.0);
    });
    RunFit(state, fit);
}

} // namespace

BENCHMARK(BM_PlaneFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CircleFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SphereFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CylinderFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParaboloidFit)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
