// One discrete point end to end on the simulator, delays off: the wrapper
// builds the process, the progress dialog runs it headless, the simulator
// delivers the samples and the result processor averages and stores them.
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "support/testenv.h"
#include "ulvo/vector.h"
#include "ulvo/weatherman.h"

#include <benchmark/benchmark.h>

namespace {

void BM_DiscretePoint(benchmark::State& state) {
    TrackerWrapper wrapper;
    wrapper.ReplaceDriver(
        [](TrackerLLCallBack* callback) { return new SimLowLevel(callback, false); }, 5);
    auto* sim = static_cast<SimLowLevel*>(wrapper.GetDriver());
    sim->simStatus->started = true;
    sim->simStatus->validDistance = true;
    sim->simStatus->tracking = true;
    sim->simStatus->onRetro = true;
    wrapper.EnsureMessengerWindow();
    const int samples = int(state.range(0));
    for (auto _ : state) {
        TkrProcessEndState endState;
        WeatherMan weather;
        Vector xyz, dhv, backXyz, backDhv;
        double rms = 0.0, backRms = 0.0;
        int count = 0, backCount = 0;
        const bool ok = wrapper.MeasureDiscretePt(
            endState, xyz, dhv, rms, count, backXyz, backDhv, backRms, backCount, weather, samples,
            1000.0, false, false, 0, 1.0e6, false, 3.0, false, false, 0.0, true);
        if (!ok) {
            state.SkipWithError("the discrete point failed");
            break;
        }
        benchmark::DoNotOptimize(xyz);
    }
}
BENCHMARK(BM_DiscretePoint)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
