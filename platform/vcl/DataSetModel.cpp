/*
 * Shows a view a window of at most windowRows_ rows over an open dataset, with row 0 standing for
 * the record at top_. The source's signals lead to Rebuild, RecordChanged, StateChanged or
 * Scrolled; each falls back to a rebuild when the record count no longer matches records_, and
 * otherwise announces the smallest change that will do. The cached counts are what the view has
 * been told, so rows_ and columns_ change only between the matching begin and end calls. Edits go
 * the other way: setData writes to the dataset, and the repaint comes back through the source's
 * signals.
 */
#include "DataSetModel.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <utility>

#include "ClientDataSet.h"
#include "DataSource.h"
#include "DesktopValues.h"
#include "EventBridge.h"

namespace {

QString Indicator(TDataSetState state) {
  switch (state) {
    case TDataSetState::dsEdit:
      return QStringLiteral("I");
    case TDataSetState::dsInsert:
      return QStringLiteral("*");
    default:
      return QStringLiteral("\u25B6");
  }
}

QString IndicatorName(TDataSetState state) {
  switch (state) {
    case TDataSetState::dsEdit:
      return QStringLiteral("Current record, being edited");
    case TDataSetState::dsInsert:
      return QStringLiteral("New record");
    default:
      return QStringLiteral("Current record");
  }
}

}  // namespace

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void TDataSetModel::SetDataSource(TDataSource* source) {
  if (source == source_) return;
  // Drops all connections from the old source to this model, so that its later signals cannot
  // rebuild rows that now belong to another source.
  if (source_) disconnect(source_, nullptr, this, nullptr);
  source_ = source;
  if (source_) {
    // Wraps a step in RunHandler, because the steps read the dataset from inside a signal and an
    // error there needs the application's handler.
    const auto run = [this](void (TDataSetModel::*step)()) {
      return [this, step] { RunHandler([&] { (this->*step)(); }); };
    };
    connect(source_, &TDataSource::dataSetChanged, this, run(&TDataSetModel::Rebuild));
    connect(source_, &TDataSource::activeChanged, this, run(&TDataSetModel::Rebuild));
    connect(source_, &TDataSource::recordChanged, this, run(&TDataSetModel::RecordChanged));
    connect(source_, &TDataSource::stateChanged, this, run(&TDataSetModel::StateChanged));
    connect(source_, &TDataSource::scrolled, this, run(&TDataSetModel::Scrolled));
    // A source that goes away takes its dataset's rows with it.
    connect(source_, &QObject::destroyed, this, run(&TDataSetModel::Rebuild));
  }
  RunHandler([this] { Rebuild(); });
}

TClientDataSet* TDataSetModel::DataSet() const { return source_ ? source_->DataSet() : nullptr; }

// source_ is a QPointer, so a destroyed source reads as null here and the model turns empty
// instead of reading through a dangling pointer.
bool TDataSetModel::Usable() const {
  const TClientDataSet* dataSet = DataSet();
  return dataSet && dataSet->Active();
}

// A closed dataset counts as stale as well, so callers go to Rebuild, which then takes the record
// count as 0 and empties the model.
bool TDataSetModel::RowsStale() const { return !Usable() || DataSet()->RecordCount() != records_; }

// RecNo counts from 1 and rows from 0: with top_ 10, RecNo 13 is row 2. If rows_ were 2, that
// record would lie outside the window and the result would be -1.
int TDataSetModel::CurrentRow() const {
  if (!Usable()) return -1;
  const int recNo = DataSet()->RecNo();
  const int row = recNo - 1 - top_;
  return recNo >= 1 && row >= 0 && row < rows_ ? row : -1;
}

void TDataSetModel::SetWindowRows(int rows) {
  rows = std::max(rows, 1);
  if (rows == windowRows_) return;
  windowRows_ = rows;
  if (RowsStale()) return Rebuild();
  // Cells already shown keep their values when only the room changes, so no reread is asked for
  // unless the window has to move.
  PlaceWindow(records_, false);
  emit currentRowChanged(CurrentRow());
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

// The bounds are checked against the cached counts, not the dataset's, since an index is valid
// only for what the view was told. CellValue takes a record number from 1: with top_ 10, row 2
// reads record 13.
QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !Usable() || index.row() >= rows_ || index.column() >= columns_)
    return {};
  if (role == Qt::TextAlignmentRole) {
    const TFieldType type = DataSet()->Fields(index.column()).DataType();
    const bool right =
        type == TFieldType::ftInteger || type == TFieldType::ftFloat || type == TFieldType::ftDate;
    return int((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole) return {};
  QVariant text;
  RunGuarded(
      [&] { text = DisplayText(DataSet()->CellValue(top_ + index.row() + 1, index.column())); });
  return text;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (!Usable()) return {};
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= columns_) return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    QVariant name;
    RunGuarded([&] { name = QString::fromStdString(DataSet()->Fields(section).FieldName()); });
    return name;
  }
  // Uses the cached indicatorRow_ rather than CurrentRow(), so the symbol is painted on the row
  // last announced even while a cursor move is still undelivered.
  if (section != indicatorRow_) return {};
  if (role == Qt::DisplayRole) return Indicator(DataSet()->State());
  if (role == Qt::AccessibleTextRole) return IndicatorName(DataSet()->State());
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  return {};
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || !Usable()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || !Usable()) return false;
  bool written = false;
  RunHandler([&] {
    TClientDataSet& dataSet = *DataSet();
    // Another record's pending edit has to be finished before the cursor leaves it. If
    // CheckBrowseMode throws, neither the move nor the write takes place.
    if (const int recNo = top_ + index.row() + 1; dataSet.RecNo() != recNo) {
      dataSet.CheckBrowseMode();
      dataSet.SetRecNo(recNo);
    }
    // Edit is called from browse state only; a record already in edit or insert state takes the
    // value as it is.
    if (dataSet.State() == TDataSetState::dsBrowse) dataSet.Edit();
    TField& field = dataSet.Fields(index.column());
    field.SetAsString(FieldValueText(field, value.toString()));
    // Set last, so that an exception in any step above leaves the result false.
    written = true;
  });
  return written;
}

void TDataSetModel::Rebuild() {
  RebuildRows();
  // Sent after RebuildRows has returned, when Rebuilding() is back to its former value and
  // indicatorRow_ holds the new row.
  emit currentRowChanged(indicatorRow_);
}

void TDataSetModel::RebuildRows() {
  const int records = Usable() ? DataSet()->RecordCount() : 0;
  const int columns = Usable() ? DataSet()->FieldCount() : 0;
  // Going from 500 records to 20 keeps the rows and adjusts them, while going from 0 to 1, or to
  // another column count, resets the model.
  if (columns == columns_ && (records == 0) == (records_ == 0)) {
    // Same table, another view of it: the window keeps its place where it can, and the cells on
    // screen are read again. A reset would drop the view's current cell and column widths.
    PlaceWindow(records, true);
    // MoveIndicator is silent when the row stays the same, but the dataset's state may have
    // changed the symbol on it.
    if (indicatorRow_ >= 0) emit headerDataChanged(Qt::Vertical, indicatorRow_, indicatorRow_);
    return;
  }
  const QScopedValueRollback<bool> rebuilding(rebuilding_, true);
  beginResetModel();
  records_ = records;
  columns_ = columns;
  const int current = Usable() ? DataSet()->RecNo() - 1 : -1;
  // Puts a record beyond the first window on the last row: with 64 rows and current 99, top_ is 36
  // and the record is on row 63.
  top_ = current >= windowRows_ ? current - windowRows_ + 1 : 0;
  rows_ = std::min(windowRows_, records - top_);
  // CurrentRow reads top_ and rows_, so it can be asked only after both are set.
  indicatorRow_ = CurrentRow();
  endResetModel();
}

void TDataSetModel::PlaceWindow(int records, bool reread) {
  const QScopedValueRollback<bool> rebuilding(rebuilding_, true);
  // The inner max keeps the upper bound at 0 for an empty view, as clamp needs bounds in order.
  // With top_ 50 and 20 records left, the window starts from 19 before the current record is
  // considered.
  int top = std::clamp(top_, 0, std::max(records - 1, 0));
  if (const int current = Usable() ? DataSet()->RecNo() - 1 : -1;
      current >= 0 && current < records) {
    // Moves by the least that shows the current record: with top 10 and 5 rows, current 8 gives
    // top 8 and current 15 gives top 11.
    if (current < top)
      top = current;
    else if (current >= top + windowRows_)
      top = current - windowRows_ + 1;
  }
  const bool moved = top != top_;
  // Sent before any member changes, so that receivers can still finish work on the records the
  // rows show now.
  if (moved) emit windowAboutToMove();
  records_ = records;
  // The rows change at the window's end while they still stand for the records they showed;
  // then the window moves and every row is read again.
  const int rows = std::min(windowRows_, records - top);
  if (rows > rows_) {
    beginInsertRows({}, rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
  } else if (rows < rows_) {
    beginRemoveRows({}, rows, rows_ - 1);
    rows_ = rows;
    endRemoveRows();
  }
  top_ = top;
  // Without rows or columns the corner indexes would be invalid. Inserted rows need no signal of
  // their own here, as the view reads them on insertion.
  if ((moved || reread) && rows_ > 0 && columns_ > 0)
    emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
  if (moved && rows_ > 0) emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
  MoveIndicator();
}

void TDataSetModel::MoveIndicator() {
  const int row = CurrentRow();
  if (row == indicatorRow_) return;
  const int old = std::exchange(indicatorRow_, row);
  // The old row may have been removed when the window shrank, and a header change must not name a
  // row that is gone.
  if (old >= 0 && old < rows_) emit headerDataChanged(Qt::Vertical, old, old);
  if (row >= 0) emit headerDataChanged(Qt::Vertical, row, row);
}

void TDataSetModel::RecordChanged() {
  if (RowsStale()) return Rebuild();
  // Rereads every row even if the window stays put, unlike Scrolled, where a cursor move leaves
  // the values as they were.
  PlaceWindow(records_, true);
  emit currentRowChanged(indicatorRow_);
}

void TDataSetModel::StateChanged() {
  if (RowsStale()) return Rebuild();
  if (indicatorRow_ >= 0) emit headerDataChanged(Qt::Vertical, indicatorRow_, indicatorRow_);
}

void TDataSetModel::Scrolled() {
  if (RowsStale()) return Rebuild();
  PlaceWindow(records_, false);
  emit currentRowChanged(indicatorRow_);
}
