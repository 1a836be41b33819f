#pragma once
// The processor's upper vector state. Qt and the C library may leave the
// upper halves of the AVX registers in use; on processors that track that
// state, every following legacy SSE instruction (libm's sin and cos among
// them) then runs many times slower. The per-point loops clear the state
// where they begin.

namespace VectorState {

// True when this processor and its operating system run AVX instructions.
bool HasAvx();

// Whether the upper halves of the AVX registers are in use on this thread
// (1 or 0), or -1 where the processor cannot tell.
int AvxUpperInUse();

// Marks the upper halves of the AVX registers unused on this thread; a
// no-op on processors without AVX.
void ClearAvxUpper();

} // namespace VectorState
