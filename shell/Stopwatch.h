#pragma once
// The stopwatch that times every demonstrated operation: the tick before and after it, and
// both with their difference in status panels 0, 1 and 2.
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

// StartTick := tick.
void StartTiming();
// EndTick := tick; then panel 0 "Starting tick: N", panel 1 "Ending tick: N", panel 2
// "Duration (in milliseconds): N", the duration taken modulo 2^32 so that a wrap reads right.
void EndTiming(TStatusBar& bar);
