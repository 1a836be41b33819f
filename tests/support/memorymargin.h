#pragma once
// Whether a test may compare the process's resident set before and after
// work: the address sanitizer's quarantine keeps freed memory on purpose, and
// its own leak check stands in for the margin there.

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMemoryComparable = false;
#else
inline constexpr bool kMemoryComparable = true;
#endif
