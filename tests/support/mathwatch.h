#pragma once
// Watches the mathematical functions of the C library as the code under
// test calls them. Each test program that uses the watch holds its own
// definitions of those functions, which pass every call on to the C
// library's; the program's definitions stand in for the library's for the
// shared libraries' calls too. Armed, the watch notes whether the upper
// halves of the AVX registers were in use at the next call: a loop that
// clears the state where it begins must show them unused at its first call.
namespace MathWatch {

// Whether this processor reports the upper state; a test skips without it.
bool CanWatch();
// Leaves the upper halves in use, as an AVX routine that skips its
// vzeroupper would, and arms the watch for the next call on this thread.
void DirtyAndArm();
// The upper state at the first call since the watch was armed: 1 in use,
// 0 unused, -1 when no call came.
int FirstCallState();
// Disarms the watch and leaves the upper halves unused, as the test found
// them.
void Stop();

} // namespace MathWatch
