#include "framework/vectorstate.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__)
struct Features {
    bool avx = false;
    // XGETBV with ECX = 1 reports which state components are in use.
    bool inUseReport = false;
};

// Only the operating system's XSAVE support makes the instructions safe, so
// the processor's own bits are read together with XCR0.
__attribute__((target("xsave"))) Features Detect() {
    Features features;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return features;
    const bool osxsave = (ecx & bit_OSXSAVE) != 0;
    if (!osxsave)
        return features;
    const unsigned long long xcr0 = _xgetbv(0);
    // SSE and AVX state both enabled by the operating system.
    features.avx = (ecx & bit_AVX) != 0 && (xcr0 & 0x6) == 0x6;
    if (__get_cpuid_count(0xD, 1, &eax, &ebx, &ecx, &edx))
        features.inUseReport = (eax & 0x4) != 0;
    return features;
}

const Features& Cpu() {
    static const Features features = Detect();
    return features;
}

__attribute__((target("xsave"))) int ReadAvxInUse() {
    return int((_xgetbv(1) >> 2) & 1);
}

__attribute__((target("avx"))) void ZeroUpper() {
    _mm256_zeroupper();
}
#endif

} // namespace

namespace VectorState {

bool HasAvx() {
#if defined(__x86_64__)
    return Cpu().avx;
#else
    return false;
#endif
}

int AvxUpperInUse() {
#if defined(__x86_64__)
    if (!Cpu().avx || !Cpu().inUseReport)
        return -1;
    return ReadAvxInUse();
#else
    return -1;
#endif
}

void ClearAvxUpper() {
#if defined(__x86_64__)
    if (Cpu().avx)
        ZeroUpper();
#endif
}

} // namespace VectorState
