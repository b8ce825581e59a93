/*
 * Brackets an operation between StartTiming and EndTiming, reading a coarse tick and a fine clock
 * at each end, then writes the results to the status bar and returns them. Both clocks are
 * replaceable functions. The start readings live in file-wide variables, so a second StartTiming
 * before EndTiming replaces the first.
 */
#include "Stopwatch.h"

#include <QString>
#include <utility>

#include "StatusBar.h"
#include "TickCount.h"

std::uint32_t StartTick = 0;
std::uint32_t EndTick = 0;

namespace {

std::uint64_t fineStart = 0;  // the fine clock's reading taken with StartTick

// Held in a function so that the source is built on first use, whatever order other statics are
// set up in.
TickSource& Ticks() {
  static TickSource source = timeGetTime;
  return source;
}

FineClockSource& FineClock() {
  static FineClockSource source = HighResolutionNanoseconds;
  return source;
}

// Rounded to the microsecond and written in whole digits, so no locale or floating-point
// rounding shows in the text.
QString FineDurationText(std::uint64_t nanoseconds) {
  // Adding 500 before the division rounds to nearest: 1,234,567 ns becomes 1235 µs, shown as
  // "1.235 ms (0.001235 s)".
  const std::uint64_t us = (nanoseconds + 500) / 1000;
  const QChar zero(u'0');
  return QStringLiteral("Duration: %1.%2 ms (%3.%4 s) measured with the high-resolution clock")
      .arg(us / 1000)
      .arg(us % 1000, 3, 10, zero)
      .arg(us / 1000000)
      .arg(us % 1000000, 6, 10, zero);
}

}  // namespace

void SetTickSource(TickSource source) {
  Ticks() = source ? std::move(source) : TickSource(timeGetTime);
}

std::uint64_t FineClockNanoseconds() { return FineClock()(); }

void SetFineClockSource(FineClockSource source) {
  FineClock() = source ? std::move(source) : FineClockSource(HighResolutionNanoseconds);
}

void StartTiming() {
  StartTick = Ticks()();
  fineStart = FineClock()();
}

TMeasurement EndTiming(TStatusBar& bar) {
  const std::uint64_t fineEnd = FineClock()();
  EndTick = Ticks()();
  // A start of 4294967290 and an end of 5 give 11.
  const std::uint32_t duration = EndTick - StartTick;  // unsigned: modulo 2^32
  bar.SetPanelText(0, QStringLiteral("Starting tick: ") + QString::number(StartTick));
  bar.SetPanelText(1, QStringLiteral("Ending tick: ") + QString::number(EndTick));
  bar.SetPanelText(2, QStringLiteral("Duration (in milliseconds): ") + QString::number(duration));
  bar.SetPanelHint(2, FineDurationText(fineEnd - fineStart));
  return {duration, fineEnd - fineStart};
}
