#pragma once
// TTimingsLog: every timed operation of this run, oldest first, as the Timings window lists it and
// as it is copied or saved as CSV. The record grows by one row per timed operation; Clear empties
// it. Nothing of it is kept after the program ends.
#include <QAbstractTableModel>
#include <QString>
#include <QTime>
#include <cstdint>
#include <optional>
#include <vector>

// How the engine did an operation, as the Timings window's chart colours its bar.
enum class TTimedMethod {
  tmOther,       // nothing searched, a filter stored, the whole view
  tmScan,        // a scan through the cursor, record by record
  tmKeySearch,   // a key search in the index: by code, binary search or both
  tmRange,       // a range's bounds found in the index
  tmFilter,      // the filter evaluated over the view, or a find among its matches
  tmLocate,      // Locate or Lookup comparing the view's records one by one
  tmIndexBuild,  // the records sorted for a new index
};

struct TTimedOperation {
  QTime clock;        // when it started, by the wall clock
  QString operation;  // the button's caption, without its '&'
  QString input;      // what the handler was given
  QString outcome;    // panel 3's text or the notice shown; "Error: " and the error box's text
  bool failed = false;
  // Both empty when the operation failed before its end was measured.
  std::optional<std::uint32_t> milliseconds;  // as status panel 2 shows it
  std::optional<std::uint64_t> nanoseconds;   // from the high-resolution clock
  QString how;                                // how the engine did it
  TTimedMethod method = TTimedMethod::tmOther;
};

class TTimingsLog : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { colTime, colOperation, colInput, colOutcome, colMs, colUs, colHow, kColumnCount };

  explicit TTimingsLog(QObject* parent = nullptr);

  void Append(TTimedOperation operation);
  void Clear();
  const std::vector<TTimedOperation>& Operations() const { return operations_; }

  // A cell as the list shows it: the clock as "HH:mm:ss.zzz", ms whole, µs to one decimal, an
  // unmeasured duration empty.
  QString CellText(int row, Column column) const;
  static QString ColumnTitle(Column column);
  // A header line of the column titles, then one line per operation with the same texts; fields
  // holding a comma, a double quote or a line break are quoted, their quotes doubled; lines end
  // in CR LF.
  QString ToCsv() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  std::vector<TTimedOperation> operations_;
};

// A duration in microseconds to one decimal, as the list shows it: 1234567 ns gives "1234.6".
QString MicrosecondsText(std::uint64_t nanoseconds);
