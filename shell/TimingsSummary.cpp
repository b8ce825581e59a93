/*
 * Condenses the log into one row per operation name and presents these rows as a second table
 * model. Each insertion, removal or reset in the log leads to Recompute, which runs Summarise over
 * the whole record and replaces rows_. Durations stay in nanoseconds until CellText formats them
 * through MicrosecondsText, as the log does. The model holds only a reference to the log, so the
 * log must outlive its use here.
 */
#include "TimingsSummary.h"

#include <algorithm>

// names and durations run in parallel: the same index means the same operation in both.
std::vector<TOperationSummary> Summarise(const std::vector<TTimedOperation>& operations) {
  std::vector<QString> names;  // in the order of first appearance
  std::vector<std::vector<std::uint64_t>> durations;
  for (const TTimedOperation& op : operations) {
    auto it = std::find(names.begin(), names.end(), op.operation);
    if (it == names.end()) {
      names.push_back(op.operation);
      durations.emplace_back();
      it = names.end() - 1;
    }
    const auto at = static_cast<std::size_t>(it - names.begin());
    // A failed run adds no duration, yet its name is already entered, so it can fix the
    // operation's place in the order.
    if (op.nanoseconds) durations[at].push_back(*op.nanoseconds);
  }
  std::vector<TOperationSummary> summaries;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::vector<std::uint64_t>& times = durations[i];
    // An operation without a measured run gets no row; front, back and the median below need at
    // least one value.
    if (times.empty()) continue;
    // Sorted, the list gives the minimum first and the maximum last. For 100, 200, 400 and 900
    // middle is 2, and the median is (200 + 400) / 2 = 300; for three values middle is 1, the
    // second.
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    const std::uint64_t median =
        times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    summaries.push_back(
        {names[i], static_cast<int>(times.size()), times.front(), median, times.back()});
  }
  return summaries;
}

TTimingsSummary::TTimingsSummary(const TTimingsLog& log, QObject* parent)
    : QAbstractTableModel(parent), log_(log) {
  // These two signals share a signature and so fit one loop; modelReset has another and is
  // connected separately.
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(&log_, signal, this, &TTimingsSummary::Recompute);
  connect(&log_, &QAbstractItemModel::modelReset, this, &TTimingsSummary::Recompute);
  // The log may already hold operations when the summary is made.
  Recompute();
}

// A full reset, since one new run may change an existing row or add one.
void TTimingsSummary::Recompute() {
  beginResetModel();
  rows_ = Summarise(log_.Operations());
  endResetModel();
}

int TTimingsSummary::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TTimingsSummary::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QString TTimingsSummary::CellText(int row, Column column) const {
  const TOperationSummary& summary = rows_.at(static_cast<std::size_t>(row));
  switch (column) {
    case colOperation:
      return summary.operation;
    case colCount:
      return QString::number(summary.count);
    case colMinimum:
      return MicrosecondsText(summary.minimum);
    case colMedian:
      return MicrosecondsText(summary.median);
    case colMaximum:
      return MicrosecondsText(summary.maximum);
    case kColumnCount:
      break;
  }
  return {};
}

QVariant TTimingsSummary::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto column = static_cast<Column>(index.column());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return CellText(index.row(), column);
    case Qt::TextAlignmentRole:
      if (column != colOperation) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default:
      return {};
  }
}

QVariant TTimingsSummary::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  switch (static_cast<Column>(section)) {
    case colOperation:
      return QStringLiteral("Operation");
    case colCount:
      return QStringLiteral("Count");
    case colMinimum:
      return QStringLiteral("Minimum µs");
    case colMedian:
      return QStringLiteral("Median µs");
    case colMaximum:
      return QStringLiteral("Maximum µs");
    case kColumnCount:
      break;
  }
  return {};
}
