#pragma once
// The system's clocks: the millisecond tick counter and a finer monotonic clock.
#include <cstdint>

// Milliseconds since the system started, truncated to 32 bits: it wraps to 0 after 2^32 - 1,
// so differences must be taken in unsigned 32-bit arithmetic.
std::uint32_t timeGetTime();

// Nanoseconds from the high-resolution monotonic clock, counted from an arbitrary start: only
// differences mean something. It tells apart operations that take less than one tick.
std::uint64_t HighResolutionNanoseconds();
