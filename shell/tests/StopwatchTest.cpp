// The stopwatch: ticks, panels, the wrap of the counter and a failed operation.
#include <QTest>
#include <deque>

#include "Application.h"
#include "EventBridge.h"
#include "Exception.h"
#include "RecordingDialogs.h"
#include "StatusBar.h"
#include "Stopwatch.h"

namespace {

// Ticks handed out in order.
void ScriptTicks(std::deque<std::uint32_t> ticks) {
  SetTickSource([ticks = std::move(ticks)]() mutable {
    const std::uint32_t tick = ticks.front();
    ticks.pop_front();
    return tick;
  });
}

QStringList Panels(const TStatusBar& bar) {
  return {bar.PanelText(0), bar.PanelText(1), bar.PanelText(2), bar.PanelText(3)};
}

}  // namespace

class StopwatchTest : public QObject {
  Q_OBJECT

  TStatusBar bar_;

 private slots:
  void init() {
    bar_.SetPanelWidths({120, 120, 225, 50});
    for (int i = 0; i < 4; ++i) bar_.SetPanelText(i, {});
  }
  void cleanup() { SetTickSource({}); }

  void panelsShowTicksAndDuration_data() {
    QTest::addColumn<quint32>("start");
    QTest::addColumn<quint32>("end");
    QTest::addColumn<QString>("duration");
    QTest::newRow("under one tick") << 5000u << 5000u << "0";
    QTest::newRow("plain") << 1000u << 1250u << "250";
    QTest::newRow("across the wrap") << 4294967290u << 5u << "11";
    QTest::newRow("largest") << 0u << 4294967295u << "4294967295";
  }
  void panelsShowTicksAndDuration() {
    QFETCH(quint32, start);
    QFETCH(quint32, end);
    QFETCH(QString, duration);
    ScriptTicks({start, end});
    bar_.SetPanelText(3, "outcome");
    StartTiming();
    QCOMPARE(StartTick, start);
    EndTiming(bar_);
    QCOMPARE(EndTick, end);
    QCOMPARE(Panels(bar_), QStringList({"Starting tick: " + QString::number(start),
                                        "Ending tick: " + QString::number(end),
                                        "Duration (in milliseconds): " + duration, "outcome"}));
  }

  void failedOperationLeavesThePanels() {
    Application().SetDialogs(std::make_unique<TRecordingDialogs>());
    ScriptTicks({10, 20, 30});
    StartTiming();
    EndTiming(bar_);
    const QStringList before = Panels(bar_);
    RunHandler([&] {
      StartTiming();
      throw Exception("Data is not indexed.");
      EndTiming(bar_);
    });
    QCOMPARE(Panels(bar_), before);
    QCOMPARE(StartTick, 30u);
    QCOMPARE(EndTick, 20u);
  }

  void realCounterMovesForward() {
    StartTiming();
    EndTiming(bar_);
    QVERIFY(EndTick - StartTick < 1000u);
  }
};

QTEST_MAIN(StopwatchTest)
#include "StopwatchTest.moc"
