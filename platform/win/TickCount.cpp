/*
 * Derives both counters from one monotonic clock, so setting the wall clock does not move them.
 */
#include "TickCount.h"

#include <time.h>

namespace {

timespec MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

}  // namespace

std::uint32_t timeGetTime() {
  const timespec now = MonotonicNow();
  // Integer division drops the part below a millisecond: 2 s and 7,999,999 ns give 2007.
  const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                  static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

std::uint64_t HighResolutionNanoseconds() {
  const timespec now = MonotonicNow();
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(now.tv_nsec);
}
