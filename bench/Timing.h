/*
 * Measures single calls on a monotonic clock and condenses repeated timings into a median.
 */
#pragma once
// Wall-clock timing for the benchmarks.
#include <algorithm>
#include <chrono>
#include <vector>

using BenchClock = std::chrono::steady_clock;

// Seconds taken by one call of `op`.
template <class Op>
double SecondsOf(Op&& op) {
  const auto start = BenchClock::now();
  op();
  return std::chrono::duration<double>(BenchClock::now() - start).count();
}

// Takes a copy because nth_element reorders it. For an even count the lower middle is the largest
// value before `middle`: {4, 1, 3, 2} gives (3 + 2) / 2 = 2.5.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1) return *middle;
  return (*middle + *std::max_element(values.begin(), middle)) / 2;
}
