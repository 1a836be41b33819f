#include "support/mathwatch.h"

#include "framework/vectorstate.h"

#include <dlfcn.h>

namespace {

thread_local bool armed = false;
thread_local int firstCallState = -1;

// Read before anything else runs in the call: the state is what the caller
// left.
void Note() {
    if (!armed)
        return;
    armed = false;
    firstCallState = VectorState::AvxUpperInUse();
}

template <typename Function> Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

namespace MathWatch {

bool CanWatch() {
    return VectorState::AvxUpperInUse() >= 0;
}

void DirtyAndArm() {
    firstCallState = -1;
    armed = true;
#if defined(__x86_64__)
    // A 256-bit instruction in a function that is no AVX function: the
    // compiler adds no vzeroupper after it.
    asm volatile("vcmpps $0xf, %%ymm0, %%ymm0, %%ymm0" ::: "xmm0");
#endif
}

int FirstCallState() {
    return firstCallState;
}

void Stop() {
    armed = false;
    VectorState::ClearAvxUpper();
}

} // namespace MathWatch

// The functions the measurement roads call, each passed on to the C library.
#define MATH_WATCH_1(name)                                                                         \
    extern "C" double name(double x) noexcept {                                                    \
        Note();                                                                                    \
        static const auto next = Next<double (*)(double)>(#name);                                  \
        return next(x);                                                                            \
    }
#define MATH_WATCH_2(name)                                                                         \
    extern "C" double name(double x, double y) noexcept {                                          \
        Note();                                                                                    \
        static const auto next = Next<double (*)(double, double)>(#name);                          \
        return next(x, y);                                                                         \
    }

MATH_WATCH_1(sin)
MATH_WATCH_1(cos)
MATH_WATCH_1(tan)
MATH_WATCH_1(asin)
MATH_WATCH_1(acos)
MATH_WATCH_1(atan)
MATH_WATCH_1(exp)
MATH_WATCH_1(log)
MATH_WATCH_1(sqrt)
MATH_WATCH_2(atan2)
MATH_WATCH_2(pow)
MATH_WATCH_2(hypot)
MATH_WATCH_2(fmod)

extern "C" void sincos(double x, double* s, double* c) noexcept {
    Note();
    static const auto next = Next<void (*)(double, double*, double*)>("sincos");
    next(x, s, c);
}
