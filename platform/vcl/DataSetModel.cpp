#include "DataSetModel.h"

#include <QScopedValueRollback>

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
  if (source_) disconnect(source_, nullptr, this, nullptr);
  source_ = source;
  if (source_) {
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

bool TDataSetModel::Usable() const {
  const TClientDataSet* dataSet = DataSet();
  return dataSet && dataSet->Active();
}

bool TDataSetModel::RowsStale() const { return !Usable() || DataSet()->RecordCount() != rows_; }

int TDataSetModel::CurrentRow() const {
  if (!Usable()) return -1;
  const int recNo = DataSet()->RecNo();
  return recNo >= 1 && recNo <= rows_ ? recNo - 1 : -1;
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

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
  RunGuarded([&] { text = DisplayText(DataSet()->CellValue(index.row() + 1, index.column())); });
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
    if (dataSet.RecNo() != index.row() + 1) {
      dataSet.CheckBrowseMode();
      dataSet.SetRecNo(index.row() + 1);
    }
    if (dataSet.State() == TDataSetState::dsBrowse) dataSet.Edit();
    TField& field = dataSet.Fields(index.column());
    field.SetAsString(FieldValueText(field, value.toString()));
    written = true;
  });
  return written;
}

void TDataSetModel::Rebuild() {
  {
    const QScopedValueRollback<bool> rebuilding(rebuilding_, true);
    RebuildRows();
  }
  emit currentRowChanged(indicatorRow_);
}

void TDataSetModel::RebuildRows() {
  const int rows = Usable() ? DataSet()->RecordCount() : 0;
  const int columns = Usable() ? DataSet()->FieldCount() : 0;
  if (columns != columns_ || (rows == 0) != (rows_ == 0)) {
    beginResetModel();
    rows_ = rows;
    columns_ = columns;
    indicatorRow_ = CurrentRow();
    endResetModel();
  } else {
    // Same table, another view of it: only the row count moves, and the cells on screen are read
    // again. A reset would make the header rebuild one entry per row.
    if (rows > rows_) {
      beginInsertRows({}, rows_, rows - 1);
      rows_ = rows;
      endInsertRows();
    } else if (rows < rows_) {
      beginRemoveRows({}, rows, rows_ - 1);
      rows_ = rows;
      endRemoveRows();
    }
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
    const int old = indicatorRow_;
    indicatorRow_ = CurrentRow();
    if (old >= 0 && old < rows_) emit headerDataChanged(Qt::Vertical, old, old);
    if (indicatorRow_ >= 0) emit headerDataChanged(Qt::Vertical, indicatorRow_, indicatorRow_);
  }
}

void TDataSetModel::RecordChanged() {
  if (RowsStale()) return Rebuild();
  if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
  Scrolled();
}

void TDataSetModel::StateChanged() {
  if (RowsStale()) return Rebuild();
  if (indicatorRow_ >= 0) emit headerDataChanged(Qt::Vertical, indicatorRow_, indicatorRow_);
}

void TDataSetModel::Scrolled() {
  if (RowsStale()) return Rebuild();
  const int row = CurrentRow();
  if (row != indicatorRow_) {
    const int old = indicatorRow_;
    indicatorRow_ = row;
    if (old >= 0) emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0) emit headerDataChanged(Qt::Vertical, row, row);
  }
  emit currentRowChanged(row);
}
