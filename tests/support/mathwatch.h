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
// Whether the C library's own routines leave the upper state as they find
// it. glibc's AVX2 forms of memcpy, strcmp and the like end with vzeroupper:
// a dynamic_cast across libraries (a strcmp of type names) between the
// caller's mess and the first libm call clears the state, and a missing
// clear goes unseen. A processor with AVX and no AVX2 runs the other forms.
bool LibraryKeepsTheState();
// Where the library clears the state, runs the current test again in a
// child process whose library runs the forms of a processor without AVX2
// (GLIBC_TUNABLES), takes the child's outcome for the test's and answers
// true: the caller returns. False where the state is kept here: the caller
// goes on.
bool RunInChildWhereTheStateIsKept();
// Disarms the watch, forgets the state it noted and leaves the upper halves
// unused, as the test found them.
void Stop();

} // namespace MathWatch
