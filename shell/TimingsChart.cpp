/*
 * Draws the log's operations as horizontal bars and tells the same in words for assistive
 * technology. Rows added or removed, a reset of the log, a new font or a new palette lead to
 * Refresh, which brings the minimum height, description and picture up to date. ScaleOf serves
 * both the painting and the description, so the two agree on the axis. ContentHeight adds up
 * legend, axis and rows, and paintEvent stacks them with the same helper methods, so the two must
 * change together.
 */
#include "TimingsChart.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "TimingsLog.h"

namespace {

constexpr int kMargin = 6;
constexpr int kGap = 8;
constexpr double kNanosecondsPerMicrosecond = 1000.0;

// The scale's decades, as powers of ten of microseconds: [low, high], high above low.
struct Decades {
  int low = 0, high = 1;
};

// Failed and zero durations are passed over, as zero has no logarithm. If nothing is left, the
// default decades give an axis from 1 µs to 10 µs.
Decades ScaleOf(const TTimingsLog& log) {
  double smallest = 0, largest = 0;
  for (const TTimedOperation& op : log.Operations()) {
    if (!op.nanoseconds || *op.nanoseconds == 0) continue;
    const double us = static_cast<double>(*op.nanoseconds) / kNanosecondsPerMicrosecond;
    smallest = smallest == 0 ? us : std::min(smallest, us);
    largest = std::max(largest, us);
  }
  if (largest == 0) return {};
  // The bounds go outwards to whole decades: 0.5 µs and 20,000 µs have logarithms of about -0.3
  // and 4.3, giving -1 and 5, an axis from 0.1 µs to 100 ms.
  Decades decades{static_cast<int>(std::floor(std::log10(smallest))),
                  static_cast<int>(std::ceil(std::log10(largest)))};
  // A lone 10 µs gives 1 for both bounds; high then becomes 2, since the painting divides by high
  // - low.
  decades.high = std::max(decades.high, decades.low + 1);
  return decades;
}

// 10^power microseconds: "0.01 µs", "1 µs", "100 µs", "1 ms", "10 s".
QString DecadeText(int power) {
  const QString micro = QStringLiteral(" µs");
  // The number of decimals follows the power: -2 is written with two, as "0.01".
  if (power < 0) return QString::number(std::pow(10.0, power), 'f', -power) + micro;
  if (power < 3) return QString::number(std::pow(10.0, power), 'f', 0) + micro;
  if (power < 6) return QString::number(std::pow(10.0, power - 3), 'f', 0) + QStringLiteral(" ms");
  return QString::number(std::pow(10.0, power - 6), 'f', 0) + QStringLiteral(" s");
}

QString BarLabel(int row, const TTimedOperation& op) {
  return QString::number(row + 1) + QStringLiteral("  ") + op.operation;
}

// The legend's entries, in this order.
constexpr TTimedMethod kLegend[] = {TTimedMethod::tmScan,   TTimedMethod::tmKeySearch,
                                    TTimedMethod::tmRange,  TTimedMethod::tmFilter,
                                    TTimedMethod::tmLocate, TTimedMethod::tmIndexBuild,
                                    TTimedMethod::tmOther};

int SwatchSize(const QFontMetrics& metrics) { return metrics.ascent(); }

// Where each legend entry goes in a line `width` wide, from (0, 0): a swatch and its name,
// wrapped to a new line when the next would not fit.
std::vector<QRect> LegendPlaces(const QFontMetrics& metrics, int width) {
  std::vector<QRect> places;
  int x = 0, y = 0;
  const int lineHeight = metrics.height() + 2;
  for (const TTimedMethod method : kLegend) {
    const int entry = SwatchSize(metrics) + 4 + metrics.horizontalAdvance(MethodName(method));
    // The test on x keeps an entry wider than the whole line from leaving a blank line before it
    // when it already stands at a line's start.
    if (x > 0 && x + entry > width) {
      x = 0;
      y += lineHeight;
    }
    // Places stay in the order of kLegend, which paintEvent relies on when it pairs them by index.
    places.emplace_back(x, y, entry, lineHeight);
    x += entry + 2 * kGap;
  }
  return places;
}

}  // namespace

QColor MethodColour(TTimedMethod method) {
  switch (method) {
    case TTimedMethod::tmScan:
      return QColor(0xD5, 0x5E, 0x00);  // vermillion
    case TTimedMethod::tmKeySearch:
      return QColor(0x00, 0x72, 0xB2);  // blue
    case TTimedMethod::tmRange:
      return QColor(0x56, 0xB4, 0xE9);  // sky blue
    case TTimedMethod::tmFilter:
      return QColor(0x00, 0x9E, 0x73);  // bluish green
    case TTimedMethod::tmLocate:
      return QColor(0xCC, 0x79, 0xA7);  // reddish purple
    case TTimedMethod::tmIndexBuild:
      return QColor(0xE6, 0x9F, 0x00);  // orange
    case TTimedMethod::tmOther:
      break;
  }
  return QColor(0x99, 0x99, 0x99);  // grey
}

QString MethodName(TTimedMethod method) {
  switch (method) {
    case TTimedMethod::tmScan:
      return QStringLiteral("scan");
    case TTimedMethod::tmKeySearch:
      return QStringLiteral("key search");
    case TTimedMethod::tmRange:
      return QStringLiteral("range");
    case TTimedMethod::tmFilter:
      return QStringLiteral("filter");
    case TTimedMethod::tmLocate:
      return QStringLiteral("locate, record by record");
    case TTimedMethod::tmIndexBuild:
      return QStringLiteral("index build");
    case TTimedMethod::tmOther:
      break;
  }
  return QStringLiteral("other");
}

QString DurationText(std::uint64_t nanoseconds) {
  const double us = static_cast<double>(nanoseconds) / kNanosecondsPerMicrosecond;
  if (us < 1000) return QString::number(us, 'f', 1) + QStringLiteral(" µs");
  if (us < 1000000) return QString::number(us / 1000, 'f', 2) + QStringLiteral(" ms");
  return QString::number(us / 1000000, 'f', 2) + QStringLiteral(" s");
}

// The log is held by reference and must outlive the chart.
TTimingsChart::TTimingsChart(const TTimingsLog& log, QWidget* parent) : QWidget(parent), log_(log) {
  setAccessibleName(QStringLiteral("Durations chart"));
  setFocusPolicy(Qt::TabFocus);  // reached by the keyboard, so that a reader can announce it
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  // These two signals share a signature and fit one list; modelReset has other parameters and is
  // connected apart.
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(&log_, signal, this, &TTimingsChart::Refresh);
  connect(&log_, &QAbstractItemModel::modelReset, this, &TTimingsChart::Refresh);
  Refresh();
}

int TTimingsChart::RowHeight() const { return fontMetrics().height() + 8; }

int TTimingsChart::AxisHeight() const { return fontMetrics().height() + kGap; }

int TTimingsChart::LegendHeight() const {
  const std::vector<QRect> places = LegendPlaces(fontMetrics(), width() - 2 * kMargin);
  // QRect's bottom() is the last row inside, one less than top plus height, hence the 1. back()
  // needs a place to exist, which holds because kLegend is not empty.
  return places.back().bottom() + 1 + kGap;
}

int TTimingsChart::ContentHeight() const {
  return kMargin * 2 + LegendHeight() + AxisHeight() + std::max(log_.rowCount(), 1) * RowHeight();
}

// ContentHeight depends on the width and not on the height, so a resize in height alone sets the
// same minimum again and the calls settle.
void TTimingsChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  setMinimumHeight(ContentHeight());  // the legend may take another line
}

QSize TTimingsChart::sizeHint() const { return {480, ContentHeight()}; }

void TTimingsChart::Refresh() {
  setMinimumHeight(ContentHeight());
  setAccessibleDescription(Description());
  update();
}

void TTimingsChart::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) Refresh();
}

QString TTimingsChart::Description() const {
  if (log_.rowCount() == 0)
    return QStringLiteral("Bar chart of the durations: no timed operations yet.");
  const Decades scale = ScaleOf(log_);
  QString text = QStringLiteral(
                     "Bar chart of each timed operation's duration, on a logarithmic scale from %1 "
                     "to %2.")
                     .arg(DecadeText(scale.low), DecadeText(scale.high));
  const auto& operations = log_.Operations();
  for (std::size_t row = 0; row < operations.size(); ++row) {
    const TTimedOperation& op = operations[row];
    text += u' ' + BarLabel(static_cast<int>(row), op) + QStringLiteral(": ") +
            (op.nanoseconds ? DurationText(*op.nanoseconds) : QStringLiteral("failed"));
    if (op.nanoseconds && op.method != TTimedMethod::tmOther)
      text += QStringLiteral(", ") + MethodName(op.method);
    text += u'.';
  }
  return text;
}

void TTimingsChart::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  const QPalette& colours = palette();
  const QFontMetrics metrics = fontMetrics();
  const QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
  const auto& operations = log_.Operations();
  painter.setPen(colours.color(QPalette::Text));
  // Returns before the legend and the axis, so an empty chart holds only the message and, with
  // focus, the focus frame.
  if (operations.empty()) {
    painter.drawText(area, Qt::AlignCenter, QStringLiteral("No timed operations yet"));
    return;
  }

  int labelWidth = 0;
  for (std::size_t row = 0; row < operations.size(); ++row) {
    const QString label = BarLabel(static_cast<int>(row), operations[row]);
    labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label));
  }
  // Capped at two fifths of the area so that long names cannot squeeze out the bars; names over
  // the cap are elided when drawn.
  labelWidth = std::min(labelWidth + metrics.averageCharWidth(), area.width() * 2 / 5);
  // Room kept to the right of the plot, so that a bar of full length still has space for its
  // duration.
  const int valueWidth = metrics.horizontalAdvance(QStringLiteral("999.99 ms"));
  const int plotLeft = area.left() + labelWidth + kGap;
  // In a narrow widget the subtraction can fall to zero or below, so the plot is held to at least
  // 10 pixels.
  const int plotWidth = std::max(area.right() - valueWidth - kGap - plotLeft, 10);
  const Decades scale = ScaleOf(log_);
  // On decades 0 to 3 over 300 pixels, 10 µs is a third of the way, 100 pixels from the left. Zero
  // goes to the left edge, as it has no logarithm.
  const auto xOf = [&](double us) {
    if (us <= 0) return plotLeft;
    const double fraction = (std::log10(us) - scale.low) / (scale.high - scale.low);
    return plotLeft + static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * plotWidth));
  };

  // The legend, then the decades: a line each, labelled above the bars.
  const int swatch = SwatchSize(metrics);
  // The same width as LegendHeight uses, so the lines wrap alike and the axis starts below the
  // last one.
  const std::vector<QRect> legend = LegendPlaces(metrics, area.width());
  for (std::size_t i = 0; i < legend.size(); ++i) {
    const QRect place = legend[i].translated(area.topLeft());
    const QRect box(place.left(), place.top() + (place.height() - swatch) / 2, swatch, swatch);
    painter.fillRect(box, MethodColour(kLegend[i]));
    painter.setPen(colours.color(QPalette::Text));
    // With a one-pixel pen drawRect covers one pixel more each way than the rectangle's size, so
    // shrinking by one keeps the outline on the swatch's own edge.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.drawText(place.adjusted(swatch + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     MethodName(kLegend[i]));
  }
  const int axisTop = area.top() + LegendHeight();
  const int barsTop = axisTop + AxisHeight();
  const int barsBottom = barsTop + static_cast<int>(operations.size()) * RowHeight();
  // A decade's label that would run into the one before it is left out, its line kept.
  int labelsEnd = std::numeric_limits<int>::min();
  for (int power = scale.low; power <= scale.high; ++power) {
    // Multiplying before dividing saves pixels: with 500 pixels and 3 decades the third line lands
    // at 333 rather than 332, and the last exactly plotWidth from the left.
    const int x = plotLeft + (power - scale.low) * plotWidth / (scale.high - scale.low);
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawLine(x, barsTop - 2, x, barsBottom);
    painter.setPen(colours.color(QPalette::Text));
    const QString label = DecadeText(power);
    const int width = metrics.horizontalAdvance(label);
    // The first label always passes, as labelsEnd starts at the lowest int. A skipped label leaves
    // labelsEnd alone, so the next is measured against the last one drawn.
    if (x - width / 2 < labelsEnd + metrics.averageCharWidth()) continue;
    painter.drawText(QRect(x - width / 2, axisTop, width, metrics.height()), Qt::AlignCenter,
                     label);
    labelsEnd = x - width / 2 + width;
  }

  for (std::size_t row = 0; row < operations.size(); ++row) {
    const TTimedOperation& op = operations[row];
    const int top = barsTop + static_cast<int>(row) * RowHeight();
    const QRect line(area.left(), top, area.width(), RowHeight());
    painter.setPen(colours.color(QPalette::Text));
    painter.drawText(
        QRect(area.left(), top, labelWidth, RowHeight()), Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(BarLabel(static_cast<int>(row), op), Qt::ElideRight, labelWidth));
    if (!op.nanoseconds) {
      painter.setPen(colours.color(QPalette::PlaceholderText));
      painter.drawText(QRect(plotLeft, top, plotWidth, RowHeight()),
                       Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("failed"));
      continue;
    }
    const int end = xOf(static_cast<double>(*op.nanoseconds) / kNanosecondsPerMicrosecond);
    // At least one pixel wide, so that a zero duration or one at the scale's left end still shows
    // a bar.
    const QRect bar(plotLeft, top + 3, std::max(end - plotLeft, 1), RowHeight() - 6);
    painter.fillRect(bar, MethodColour(op.method));
    painter.setPen(colours.color(QPalette::Text));
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    painter.drawText(QRect(end + 4, top, line.right() - end - 4, RowHeight()),
                     Qt::AlignLeft | Qt::AlignVCenter, DurationText(*op.nanoseconds));
  }
}
