// The cost of libm's sin and cos inside the running program against a clean
// thread. Qt may leave the processor's upper AVX state in use (after a string
// hash, a QHash<QString, ...> insert, an icon); on processors that track it,
// every legacy SSE instruction after that runs many times slower, libm among
// them. The per-point loops clear the state where they begin
// (VectorState::ClearAvxUpper). Reports ns per sin+cos and the state at the
// loop's start (1 in use, 0 clean, -1 not reported):
//   as Qt leaves it: after the Qt calls, nothing cleared;
//   at a loop entry: after the Qt calls and the loops' clearing;
//   clean thread: a new thread that clears its state first.
// "vs_clean" is the ratio to the clean thread's figure, measured in the same
// run; near 1 the penalty is gone.
#include "framework/vectorstate.h"

#include <QHash>
#include <QIcon>
#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr int kCalls = 200000;

// The Qt calls seen to leave the state in use.
void QtCalls() {
    static QHash<QString, int> table;
    const QString text = QStringLiteral("a string long enough for the wide hash routines: "
                                        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    benchmark::DoNotOptimize(qHash(text));
    table.insert(text + QString::number(table.size()), 1);
    const QIcon icon = QIcon::fromTheme(QStringLiteral("document-open"));
    benchmark::DoNotOptimize(icon.isNull());
}

// ns per sin+cos over kCalls calls.
double SinCosNs() {
    double sum = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) {
        const double angle = 1.0e-4 * i;
        sum += std::sin(angle) + std::cos(angle);
    }
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double, std::nano>(end - start).count() / kCalls;
}

double CleanThreadNs() {
    double ns = 0.0;
    std::thread clean([&ns] {
        VectorState::ClearAvxUpper();
        ns = SinCosNs();
    });
    clean.join();
    return ns;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Argument: 0 as Qt leaves it, 1 at a loop entry, 2 on a clean thread.
void BM_SinCosInProgram(benchmark::State& state) {
    const int where = int(state.range(0));
    std::vector<double> here;
    std::vector<double> clean;
    int inUse = -1;
    for (auto _ : state) {
        double ns = 0.0;
        if (where == 2) {
            ns = CleanThreadNs();
        } else {
            QtCalls();
            if (where == 1)
                VectorState::ClearAvxUpper();
            inUse = std::max(inUse, VectorState::AvxUpperInUse());
            ns = SinCosNs();
        }
        here.push_back(ns);
        clean.push_back(CleanThreadNs());
    }
    state.counters["ns_per_sincos"] = Median(here);
    state.counters["vs_clean"] = Median(here) / Median(clean);
    state.counters["avx_upper_in_use"] = where == 2 ? 0 : inUse;
}
BENCHMARK(BM_SinCosInProgram)->Arg(0)->Arg(1)->Arg(2)->Iterations(25)->UseRealTime();

} // namespace
