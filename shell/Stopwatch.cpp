#include "Stopwatch.h"

#include <QString>
#include <utility>

#include "StatusBar.h"
#include "TickCount.h"

std::uint32_t StartTick = 0;
std::uint32_t EndTick = 0;

namespace {

TickSource& Source() {
  static TickSource source = timeGetTime;
  return source;
}

}  // namespace

void SetTickSource(TickSource source) { Source() = source ? std::move(source) : TickSource(timeGetTime); }

void StartTiming() { StartTick = Source()(); }

void EndTiming(TStatusBar& bar) {
  EndTick = Source()();
  const std::uint32_t duration = EndTick - StartTick;  // unsigned: modulo 2^32
  bar.SetPanelText(0, QStringLiteral("Starting tick: ") + QString::number(StartTick));
  bar.SetPanelText(1, QStringLiteral("Ending tick: ") + QString::number(EndTick));
  bar.SetPanelText(2, QStringLiteral("Duration (in milliseconds): ") + QString::number(duration));
}
