/*
 * Keeps the timed operations in a vector and presents them as a flat Qt table model, oldest row
 * first. Append and Clear change the vector between the model's begin and end calls, whose signals
 * tell attached views and TTimingsSummary to read it again. CellText turns a stored operation into
 * text for both data and ToCsv, so the list and the CSV cannot differ. MicrosecondsText does the
 * same for durations here and in the summary.
 */
#include "TimingsLog.h"

#include <QStringList>

namespace {

// A field without special characters passes unchanged; a, "b" becomes "a, ""b""".
QString CsvField(const QString& text) {
  if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
      !text.contains(u'\r'))
    return text;
  QString quoted = text;
  // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
  // too.
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

}  // namespace

QString MicrosecondsText(std::uint64_t nanoseconds) {
  // Whole digits, so that no locale or floating-point rounding shows: 1234567 ns is 1234.6 µs.
  const std::uint64_t tenths = (nanoseconds + 50) / 100;
  // Rounding comes before the split, so a carry reaches the whole part: 99950 ns is 1000 tenths,
  // "100.0".
  return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

TTimingsLog::TTimingsLog(QObject* parent) : QAbstractTableModel(parent) {}

// The new row's number is the size before the push. Listeners hear rowsInserted from
// endInsertRows, when the vector already holds the operation.
void TTimingsLog::Append(TTimedOperation operation) {
  const int row = static_cast<int>(operations_.size());
  beginInsertRows({}, row, row);
  operations_.push_back(std::move(operation));
  endInsertRows();
}

void TTimingsLog::Clear() {
  beginResetModel();
  operations_.clear();
  endResetModel();
}

QString TTimingsLog::ColumnTitle(Column column) {
  switch (column) {
    case colTime:
      return QStringLiteral("Time");
    case colOperation:
      return QStringLiteral("Operation");
    case colInput:
      return QStringLiteral("Input");
    case colOutcome:
      return QStringLiteral("Outcome");
    case colMs:
      return QStringLiteral("ms");
    case colUs:
      return QStringLiteral("µs");
    case colHow:
      return QStringLiteral("How");
    case kColumnCount:
      break;
  }
  return {};
}

// The row must exist: at() throws for any other, a negative one included.
QString TTimingsLog::CellText(int row, Column column) const {
  const TTimedOperation& op = operations_.at(static_cast<std::size_t>(row));
  switch (column) {
    case colTime:
      return op.clock.toString(QStringLiteral("HH:mm:ss.zzz"));
    case colOperation:
      return op.operation;
    case colInput:
      return op.input;
    case colOutcome:
      return op.outcome;
    case colMs:
      // An unmeasured duration gives an empty cell, a measured zero gives "0".
      return op.milliseconds ? QString::number(*op.milliseconds) : QString();
    case colUs:
      return op.nanoseconds ? MicrosecondsText(*op.nanoseconds) : QString();
    case colHow:
      return op.how;
    case kColumnCount:
      break;
  }
  return {};
}

// An empty log still gives the header line, and the last line ends in CR LF as well.
QString TTimingsLog::ToCsv() const {
  QStringList fields;
  for (int column = 0; column < kColumnCount; ++column)
    fields << CsvField(ColumnTitle(static_cast<Column>(column)));
  QString csv = fields.join(u',') + QStringLiteral("\r\n");
  for (int row = 0; row < rowCount(); ++row) {
    fields.clear();
    for (int column = 0; column < kColumnCount; ++column)
      fields << CsvField(CellText(row, static_cast<Column>(column)));
    csv += fields.join(u',') + QStringLiteral("\r\n");
  }
  return csv;
}

int TTimingsLog::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(operations_.size());
}

int TTimingsLog::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant TTimingsLog::data(const QModelIndex& index, int role) const {
  // Checked here because CellText would throw for a row past the end.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto column = static_cast<Column>(index.column());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
      return CellText(index.row(), column);
    case Qt::TextAlignmentRole:
      if (column == colMs || column == colUs)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default:
      return {};
  }
}

QVariant TTimingsLog::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return ColumnTitle(static_cast<Column>(section));
  return section + 1;
}
