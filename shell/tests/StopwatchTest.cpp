// The stopwatch: ticks, panels, the fine clock's hint, the wrap of the counter and a failed
// operation.
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <chrono>
#include <cmath>
#include <deque>
#include <thread>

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

// Fine readings, in nanoseconds, handed out in order.
void ScriptFineClock(std::deque<std::uint64_t> readings) {
  SetFineClockSource([readings = std::move(readings)]() mutable {
    const std::uint64_t reading = readings.front();
    readings.pop_front();
    return reading;
  });
}

QString Hint(const TStatusBar& bar) { return bar.Panel(2)->toolTip(); }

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
  void cleanup() {
    SetTickSource({});
    SetFineClockSource({});
  }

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

  // The ticks stay the same in every row, so the panel shows 0 whatever the fine clock says.
  void hintShowsTheFineDuration_data() {
    QTest::addColumn<quint64>("nanoseconds");
    QTest::addColumn<QString>("shown");
    QTest::newRow("under one tick") << Q_UINT64_C(42400) << "0.042 ms (0.000042 s)";
    QTest::newRow("nothing measurable") << Q_UINT64_C(0) << "0.000 ms (0.000000 s)";
    QTest::newRow("rounded down") << Q_UINT64_C(1234499) << "1.234 ms (0.001234 s)";
    QTest::newRow("rounded up") << Q_UINT64_C(999500) << "1.000 ms (0.001000 s)";
    QTest::newRow("seconds") << Q_UINT64_C(12345678900) << "12345.679 ms (12.345679 s)";
  }
  void hintShowsTheFineDuration() {
    QFETCH(quint64, nanoseconds);
    QFETCH(QString, shown);
    ScriptTicks({5000, 5000});
    const std::uint64_t start = Q_UINT64_C(7000000000000);
    ScriptFineClock({start, start + nanoseconds});
    StartTiming();
    EndTiming(bar_);
    QCOMPARE(bar_.PanelText(2), QString("Duration (in milliseconds): 0"));
    const QString hint = "Duration: " + shown + " measured with the high-resolution clock";
    QCOMPARE(Hint(bar_), hint);
    QCOMPARE(bar_.Panel(2)->accessibleDescription(), hint);
  }

  void failedOperationLeavesThePanels() {
    Application().SetDialogs(std::make_unique<TRecordingDialogs>());
    ScriptTicks({10, 20, 30});
    ScriptFineClock({1000000, 3000000, 9000000});
    StartTiming();
    EndTiming(bar_);
    const QStringList before = Panels(bar_);
    const QString hintBefore = Hint(bar_);
    QVERIFY(hintBefore.startsWith("Duration: 2.000 ms "));
    RunHandler([&] {
      StartTiming();
      throw Exception("Data is not indexed.");
      EndTiming(bar_);
    });
    QCOMPARE(Panels(bar_), before);
    QCOMPARE(Hint(bar_), hintBefore);
    QCOMPARE(bar_.Panel(2)->accessibleDescription(), hintBefore);
    QCOMPARE(StartTick, 30u);
    QCOMPARE(EndTick, 20u);
  }

  // Without a replaced source the stopwatch reads the system's counter, which must move with
  // the clock: over a pause it advances by at least the pause and by no more than the clock
  // measured around it, to the millisecond.
  void realCounterAgreesWithTheClock() {
    using Clock = std::chrono::steady_clock;
    constexpr auto pause = std::chrono::milliseconds(60);
    const Clock::time_point before = Clock::now();
    StartTiming();
    std::this_thread::sleep_for(pause);
    EndTiming(bar_);
    const auto around =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - before).count();
    const std::uint32_t counted = EndTick - StartTick;
    QVERIFY2(counted >= pause.count() - 1, qPrintable(QString::number(counted)));
    QVERIFY2(counted <= around + 1, qPrintable(QString("%1 > %2").arg(counted).arg(around)));
    QCOMPARE(bar_.PanelText(2), "Duration (in milliseconds): " + QString::number(counted));
    static const QRegularExpression fine(
        R"(^Duration: (\d+\.\d{3}) ms \(\d+\.\d{6} s\) measured with the high-resolution clock$)");
    const QRegularExpressionMatch match = fine.match(Hint(bar_));
    QVERIFY2(match.hasMatch(), qPrintable(Hint(bar_)));
    // The fine clock saw the same pause, within the ticks' own millisecond and the gap between
    // reading the two.
    const double fineMs = match.captured(1).toDouble();
    QVERIFY2(fineMs >= pause.count() && fineMs <= around + 1, qPrintable(match.captured(1)));
    QVERIFY2(std::abs(fineMs - counted) <= 2.0, qPrintable(match.captured(1)));
  }
};

QTEST_MAIN(StopwatchTest)
#include "StopwatchTest.moc"
