#pragma once
// TTimingsChart: one horizontal bar per timed operation of a TTimingsLog, in the record's order
// (newest last), its length the duration in microseconds on a logarithmic scale, so that a key
// search of half a microsecond and a scan of twenty milliseconds both read. Each bar is coloured
// by how the engine did the operation, after a legend above the scale, in colours that people
// with the common colour-vision deficiencies tell apart (Okabe and Ito's), each bar outlined in
// the desktop's text colour so that it stands out on a light or a dark background. A failed
// operation shows "failed" in place of a bar. Assistive technology reads the chart from its
// accessible description: the scale and every bar's value and method.
#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "TimingsLog.h"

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
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The record changed: the description, the height and the picture follow.
  void Refresh();
  int RowHeight() const;
  int AxisHeight() const;
  int LegendHeight() const;  // at the chart's width: the legend's entries flow into lines
  int ContentHeight() const;

  const TTimingsLog& log_;
};

// A method's bar colour and its name in the legend.
QColor MethodColour(TTimedMethod method);
QString MethodName(TTimedMethod method);

// A duration for a bar's label, in the unit that reads best: "0.4 µs", "812.0 µs", "22.61 ms",
// "1.50 s".
QString DurationText(std::uint64_t nanoseconds);
