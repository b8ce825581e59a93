#pragma once
// The summary per operation beside the Timings window's chart: for each operation, in the order
// it first appears in the record, how many measured runs it has and their minimum, median and
// maximum in microseconds. Failed runs, which have no duration, are left out.
#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <vector>

#include "TimingsLog.h"

struct TOperationSummary {
  QString operation;
  int count = 0;
  std::uint64_t minimum = 0, median = 0, maximum = 0;  // nanoseconds
};

// The median of an even count is the mean of the middle two.
std::vector<TOperationSummary> Summarise(const std::vector<TTimedOperation>& operations);

// Follows a TTimingsLog: recomputed whenever the record changes.
class TTimingsSummary : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { colOperation, colCount, colMinimum, colMedian, colMaximum, kColumnCount };

  explicit TTimingsSummary(const TTimingsLog& log, QObject* parent = nullptr);
  const std::vector<TOperationSummary>& Rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  void Recompute();
  QString CellText(int row, Column column) const;

  const TTimingsLog& log_;
  std::vector<TOperationSummary> rows_;
};
