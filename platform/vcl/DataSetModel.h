#pragma once
// The table model behind TDBGrid. It answers only what the view asks: a cell's text is read
// from the dataset when the cell is painted, so a view of a million records costs no more than
// the rows on screen. Rows are the records of the dataset's view (row r is RecNo r + 1), plus
// the record being inserted while the dataset is in insert state.
#include <QAbstractTableModel>
#include <QPointer>

class TDataSource;
class TClientDataSet;

class TDataSetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TDataSetModel(QObject* parent = nullptr);

  void SetDataSource(TDataSource* source);
  TDataSource* DataSource() const { return source_; }
  TClientDataSet* DataSet() const;  // nullptr when no source or no dataset

  // The model row of the current record, or -1 (inactive or empty view).
  int CurrentRow() const;
  // True while the rows are being rebuilt: a current-index move the view makes then is the
  // view's own adjustment, not the user's choice of a record.
  bool Rebuilding() const { return rebuilding_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  // Display and edit: the cell's text, dates and floats as the desktop writes them
  // (DesktopValues.h), booleans True/False. Alignment: numbers and dates right, text and booleans
  // left.
  QVariant data(const QModelIndex& index, int role) const override;
  // Horizontal: field names. Vertical: the record indicator on the current record's row.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Moves the dataset to the row (posting a pending edit of another row first), puts it in edit
  // state and writes the text through the field's text conversion (a date or a number may be
  // as the desktop writes it); the record stays in edit or insert state, unposted. An error is
  // shown by the application-wide handler, the write returns false and the dataset keeps its edit.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 signals:
  // The current record moved to another row or the rows were rebuilt: the view follows.
  void currentRowChanged(int row);

 private:
  bool Usable() const;     // a dataset that is open
  bool RowsStale() const;  // closed, or the record count moved: only a rebuild serves
  void Rebuild();          // rows and columns changed: reset, then follow the cursor
  void RebuildRows();
  void RecordChanged();
  void StateChanged();
  void Scrolled();

  QPointer<TDataSource> source_;
  int rows_ = 0;  // cached for the reset protocol: counts seen by the view
  int columns_ = 0;
  int indicatorRow_ = -1;
  bool rebuilding_ = false;
};
