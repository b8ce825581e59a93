#pragma once
// TTimingsChart: one horizontal bar per timed operation of a TTimingsLog, in the record's order
// (newest last), its length the duration in microseconds on a logarithmic scale, so that a key
// search of half a microsecond and a scan of twenty milliseconds both read. Painted in the
// desktop's colours; a failed operation shows "failed" in place of a bar. Assistive technology
// reads the chart from its accessible description: the scale and every bar's value.
#include <QString>
#include <QWidget>
#include <cstdint>

class TTimingsLog;

class TTimingsChart : public QWidget {
  Q_OBJECT
 public:
  explicit TTimingsChart(const TTimingsLog& log, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  // The description given to assistive technology.
  QString Description() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The record changed: the description, the height and the picture follow.
  void Refresh();
  int RowHeight() const;
  int AxisHeight() const;
  int ContentHeight() const;

  const TTimingsLog& log_;
};

// A duration for a bar's label, in the unit that reads best: "0.4 µs", "812.0 µs", "22.61 ms",
// "1.50 s".
QString DurationText(std::uint64_t nanoseconds);
