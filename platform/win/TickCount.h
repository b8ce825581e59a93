#pragma once
// The system's millisecond tick counter.
#include <cstdint>

// Milliseconds since the system started, truncated to 32 bits: it wraps to 0 after 2^32 - 1,
// so differences must be taken in unsigned 32-bit arithmetic.
std::uint32_t timeGetTime();
