#include "support/mathwatch.h"

#include "framework/vectorstate.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>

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

// 256-bit instructions in a function that is no AVX function: the compiler
// adds no vzeroupper after them. Every upper half is set: a 128-bit VEX write
// on the way (glibc's small memcpy) zeroes the upper half of its register,
// and a processor that finds all of them zero again reports the state unused.
void LeaveInUse() {
#if defined(__x86_64__)
    asm volatile("vcmpps $0xf, %%ymm0, %%ymm0, %%ymm0\n\t"
                 "vcmpps $0xf, %%ymm1, %%ymm1, %%ymm1\n\t"
                 "vcmpps $0xf, %%ymm2, %%ymm2, %%ymm2\n\t"
                 "vcmpps $0xf, %%ymm3, %%ymm3, %%ymm3\n\t"
                 "vcmpps $0xf, %%ymm4, %%ymm4, %%ymm4\n\t"
                 "vcmpps $0xf, %%ymm5, %%ymm5, %%ymm5\n\t"
                 "vcmpps $0xf, %%ymm6, %%ymm6, %%ymm6\n\t"
                 "vcmpps $0xf, %%ymm7, %%ymm7, %%ymm7\n\t"
                 "vcmpps $0xf, %%ymm8, %%ymm8, %%ymm8\n\t"
                 "vcmpps $0xf, %%ymm9, %%ymm9, %%ymm9\n\t"
                 "vcmpps $0xf, %%ymm10, %%ymm10, %%ymm10\n\t"
                 "vcmpps $0xf, %%ymm11, %%ymm11, %%ymm11\n\t"
                 "vcmpps $0xf, %%ymm12, %%ymm12, %%ymm12\n\t"
                 "vcmpps $0xf, %%ymm13, %%ymm13, %%ymm13\n\t"
                 "vcmpps $0xf, %%ymm14, %%ymm14, %%ymm14\n\t"
                 "vcmpps $0xf, %%ymm15, %%ymm15, %%ymm15" ::
                     : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8",
                       "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
#endif
}

// The C library's routines with their AVX2 forms off, as on a processor with
// AVX and no AVX2.
const char* const kNoAvx2Routines = "glibc.cpu.hwcaps=-AVX2,-AVX_Fast_Unaligned_Load";
const char* const kChildMark = "VEXLAR_MATH_WATCH_CHILD";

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
    LeaveInUse();
}

int FirstCallState() {
    return firstCallState;
}

bool LibraryKeepsTheState() {
    // Through pointers, so that the compiler calls the library's routines
    // rather than its own inline copies.
    static int (*volatile compare)(const char*, const char*) = &std::strcmp;
    static void* (*volatile copy)(void*, const void*, size_t) = &std::memcpy;
    static size_t (*volatile length)(const char*) = &std::strlen;
    char a[128];
    char b[128];
    std::memset(a, 'a', sizeof a - 1);
    a[sizeof a - 1] = 0;
    LeaveInUse();
    copy(b, a, sizeof a);
    volatile int order = compare(a, b) + int(length(b));
    (void)order;
    const bool kept = VectorState::AvxUpperInUse() == 1;
    VectorState::ClearAvxUpper();
    return kept;
}

bool RunInChildWhereTheStateIsKept() {
    if (LibraryKeepsTheState())
        return false;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (qEnvironmentVariableIsSet(kChildMark)) {
        ADD_FAILURE() << "the C library still clears the upper state with " << kNoAvx2Routines;
        return true;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString tunables = environment.value(QStringLiteral("GLIBC_TUNABLES"));
    environment.insert(QStringLiteral("GLIBC_TUNABLES"),
                       tunables.isEmpty() ? QString::fromLatin1(kNoAvx2Routines)
                                          : tunables + QLatin1Char(':') + kNoAvx2Routines);
    environment.insert(QString::fromLatin1(kChildMark), QStringLiteral("1"));
    environment.remove(QStringLiteral("GTEST_OUTPUT"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromLatin1(test->test_suite_name()),
                          QString::fromLatin1(test->name()))});
    const bool finished = child.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        ADD_FAILURE() << "the test failed in the child under " << kNoAvx2Routines << ":\n"
                      << qPrintable(output);
    else if (!output.contains(QStringLiteral("[  PASSED  ] 1 test")))
        ADD_FAILURE() << "the test did not run in the child:\n" << qPrintable(output);
    return true;
}

void Stop() {
    armed = false;
    firstCallState = -1;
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
