#pragma once
// The stopwatch that times every demonstrated operation: the tick before and after it, and
// both with their difference in status panels 0, 1 and 2. The same interval is also read from
// the high-resolution clock and shown, to the microsecond, as panel 2's hint, so that an
// operation shorter than one tick still tells the user how long it took.
#include <cstdint>
#include <functional>

class TStatusBar;

// The last ticks taken; 0 until first set.
extern std::uint32_t StartTick;
extern std::uint32_t EndTick;

// Where the ticks come from: timeGetTime unless a test sets another source. An empty source
// restores timeGetTime.
using TickSource = std::function<std::uint32_t()>;
void SetTickSource(TickSource source);

// Where the fine readings come from, in nanoseconds: HighResolutionNanoseconds unless a test
// sets another source. An empty source restores HighResolutionNanoseconds.
using FineClockSource = std::function<std::uint64_t()>;
void SetFineClockSource(FineClockSource source);

// One completed measurement: the ticks' difference, as panel 2 shows it, and the fine clock's.
struct TMeasurement {
  std::uint32_t milliseconds = 0;
  std::uint64_t nanoseconds = 0;
};

// The fine clock's reading now, in nanoseconds, for what is timed without the stopwatch.
std::uint64_t FineClockNanoseconds();

// StartTick := tick, then the fine clock's reading, back to back.
void StartTiming();
// The fine clock's reading, then EndTick := tick, back to back, so that the fine interval lies
// inside the ticks' one; then panel 0 "Starting tick: N", panel 1 "Ending tick: N", panel 2
// "Duration (in milliseconds): N", the duration taken modulo 2^32 so that a wrap reads right,
// and panel 2's hint "Duration: 1.234 ms (0.001234 s) measured with the high-resolution clock".
TMeasurement EndTiming(TStatusBar& bar);
