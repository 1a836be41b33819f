#pragma once
// A target's entry points. The fuzzing build gives them libFuzzer's names;
// the corpus replay test links every target into one program, where each
// carries the name its target passes here.
#include <cstddef>
#include <cstdint>

#ifdef VEXLAR_FUZZ_REPLAY
#define FUZZ_TEST_ONE_INPUT(target)                                                                \
    int target##TestOneInput(const std::uint8_t* data, std::size_t size)
#define FUZZ_INITIALIZE(target) int target##Initialize(int* argc, char*** argv)
#else
#define FUZZ_TEST_ONE_INPUT(target)                                                                \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
#define FUZZ_INITIALIZE(target) extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
#endif
