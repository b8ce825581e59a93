#pragma once
// The table model behind TDBGrid: a window onto the dataset's view, as many rows as the grid has
// room for. Row r is the record at view position Top() + r (RecNo Top() + r + 1); the window
// moves only as far as it must to hold the current record. A cell's text is read from the dataset
// when the cell is painted, so a view of any size costs what the rows on screen cost, in time and
// in memory: the view's row header, too, keeps one entry per row of the window, not per record.
// The records include the one being inserted while the dataset is in insert state.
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

  // The rows the window holds at most (at least 1): the grid sets it from the rows it has room
  // for. Until it does, kDefaultWindowRows.
  void SetWindowRows(int rows);
  int WindowRows() const { return windowRows_; }
  static constexpr int kDefaultWindowRows = 64;
  // The view position (from 0) of the record on row 0.
  int Top() const { return top_; }
  // The records of the view the rows were last built for.
  int RecordCount() const { return records_; }
  // The model row of the current record, or -1 (inactive or empty view, or a move the model has
  // not yet been told of).
  int CurrentRow() const;
  // True while the rows are being rebuilt or the window moved: a current-index move the view
  // makes then is the view's own adjustment, not the user's choice of a record.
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
  // Moves the dataset to the row's record (posting a pending edit of another record first), puts it
  // in edit state and writes the text through the field's text conversion (a date or a number may
  // be as the desktop writes it); the record stays in edit or insert state, unposted. An error is
  // shown by the application-wide handler, the write returns false and the dataset keeps its edit.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 signals:
  // The rows are about to stand for other records (the window moves).
  void windowAboutToMove();
  // The current record moved to another row or the rows were rebuilt: the view follows.
  void currentRowChanged(int row);

 private:
  bool Usable() const;     // a dataset that is open
  bool RowsStale() const;  // closed, or the record count moved: only a rebuild serves
  void Rebuild();          // rows and columns changed: reset, then follow the cursor
  void RebuildRows();
  // The window placed over `records` records so that it holds the current record; the rows added
  // or removed at its end and, when the window moved or `reread`, every row read again.
  void PlaceWindow(int records, bool reread);
  void RecordChanged();
  void StateChanged();
  void Scrolled();
  void MoveIndicator();

  QPointer<TDataSource> source_;
  // Cached for the view's protocol: what the view has been told.
  int records_ = 0;
  int top_ = 0;
  int rows_ = 0;
  int columns_ = 0;
  int windowRows_ = kDefaultWindowRows;
  int indicatorRow_ = -1;
  bool rebuilding_ = false;
};
