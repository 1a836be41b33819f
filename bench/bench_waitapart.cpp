// What a process's wait costs while nothing comes: the progress dialog shows
// its busy indicator while a wait of ten seconds runs, apart on a fiber (as a
// process's start waits) or in place on the thread's own stack, against the
// program's loop with nothing to do. Each reports the share of a core it took
// (user and system time per second) and the thread's context switches per
// second, and how often the fiber was entered. Run with --benchmark_filter to
// take one at a time. The rounds below time one suspension and resumption of
// a step against the same step in place.
#include "framework/fiber.h"
#include "framework/waits.h"
#include "kestrane/process/dprog.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr double kWaitSeconds = 10.0;

enum class Mode { Idle, InPlace, Apart };

struct Usage {
    double cpuSeconds = 0.0;
    long switches = 0;

    static Usage Now() {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        Usage now;
        now.cpuSeconds = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6 +
                         double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
        now.switches = usage.ru_nvcsw + usage.ru_nivcsw;
        return now;
    }
};

void RunWait(benchmark::State& state, Mode mode) {
    for (auto _ : state) {
        std::unique_ptr<DProg> progress;
        // Arg 1: with the progress dialog and its busy indicator, as a
        // process shows it; 0: the wait alone.
        if (mode != Mode::Idle && state.range(0) != 0) {
            progress = std::make_unique<DProg>(nullptr, nullptr);
            progress->StartBusyIndicator();
            progress->show();
        }
        QEventLoop loop;
        const int owner = 0;
        bool ended = false;
        const Usage before = Usage::Now();
        const std::uint64_t switchesBefore = Fiber::Switches();
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(0, [&] {
            const auto wait = [&] {
                WaitUntil(
                    kWaitSeconds, [] { return false; }, nullptr);
                ended = true;
                loop.quit();
            };
            if (mode == Mode::Apart)
                Fiber::Start(wait, &owner, nullptr);
            else if (mode == Mode::InPlace)
                wait();
        });
        if (mode == Mode::Idle)
            QTimer::singleShot(int(kWaitSeconds * 1000), &loop, &QEventLoop::quit);
        loop.exec();
        const Usage after = Usage::Now();
        const double seconds = double(wall.elapsed()) / 1000.0;
        state.SetIterationTime(seconds);
        state.counters["core_share_pct"] = 100.0 * (after.cpuSeconds - before.cpuSeconds) / seconds;
        state.counters["ctx_switches_per_s"] = double(after.switches - before.switches) / seconds;
        state.counters["fiber_entries_per_s"] =
            double(Fiber::Switches() - switchesBefore) / seconds;
        if (mode != Mode::Idle && !ended)
            state.SkipWithError("the wait did not end");
    }
}

void BM_IdleProgram(benchmark::State& state) {
    RunWait(state, Mode::Idle);
}
void BM_WaitInPlace(benchmark::State& state) {
    RunWait(state, Mode::InPlace);
}
void BM_WaitApart(benchmark::State& state) {
    RunWait(state, Mode::Apart);
}
// One round of a step that handles the events waiting (as a scan does once
// per point): apart on a fiber it suspends, the loop beneath makes a pass and
// resumes it; in place it makes that pass itself. Each iteration runs the
// step's rounds one after another, the fiber's entries per round beside.
constexpr int kRounds = 100'000;

void RunRounds(benchmark::State& state, bool apart) {
    std::uint64_t entries = 0;
    for (auto _ : state) {
        QEventLoop loop;
        const int owner = 0;
        int rounds = 0;
        const std::uint64_t switchesBefore = Fiber::Switches();
        QTimer::singleShot(0, [&] {
            const auto step = [&] {
                for (rounds = 0; rounds < kRounds; ++rounds)
                    ProcessWaitingMessages();
                loop.quit();
            };
            if (apart)
                Fiber::Start(step, &owner, nullptr);
            else
                step();
        });
        loop.exec();
        entries += Fiber::Switches() - switchesBefore;
        if (rounds != kRounds)
            state.SkipWithError("the step did not make its rounds");
    }
    state.SetItemsProcessed(state.iterations() * kRounds);
    state.counters["fiber_entries_per_round"] =
        double(entries) / double(state.iterations() * kRounds);
}

void BM_RoundInPlace(benchmark::State& state) {
    RunRounds(state, false);
}
void BM_RoundApart(benchmark::State& state) {
    RunRounds(state, true);
}
BENCHMARK(BM_RoundInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoundApart)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_IdleProgram)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WaitInPlace)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WaitApart)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
