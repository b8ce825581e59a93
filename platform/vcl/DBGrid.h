#pragma once
// TDBGrid: shows the data source's dataset as a table and edits it in place. Assistive technology
// knows it as "Data grid", its columns by their fields' names.
//
// Rows are records; the record indicator in the row header marks the current one (an arrow
// while browsing, another mark while it is being edited, another while inserted). The grid
// follows the dataset's cursor, except while its controls are disabled, and moving the cell
// cursor to another row moves the dataset's cursor. It holds only the rows on screen
// (DataSetModel.h): its vertical scroll bar stands for the whole view, at the current record, and
// moving it, like the mouse wheel, PageUp, PageDown, Ctrl+Home and Ctrl+End, moves the cursor.
// It follows the dataset's moves when the event loop delivers them (DataSource.h), and its own
// at once.
//
// Editing keeps to the record, as the platform's grid does:
//  - typing, F2, Return or a double click opens the cell's editor; the first change puts the
//    record in edit state. The editor takes at most the field's size in characters.
//  - Return, Tab, or a click on another cell of the row writes the cell's text to the field and
//    leaves the record being edited. A text that does not convert shows its error and the
//    editor stays open with it.
//  - the record is posted when the cursor leaves it: Up, Down, a click on another row, the
//    navigator, an operation of the window. An inserted or appended record left untouched is
//    cancelled instead, as it is when the grid loses the focus.
//  - Down on the last record appends a record, Insert inserts one before the current record,
//    Ctrl+Delete deletes the current record after asking.
//  - Escape takes two steps: the first closes an open editor unwritten (the cell shows its
//    field's value again; the record stays in edit or insert state with the cells written
//    before), the next, or the first with no editor open, cancels the record's edit or
//    insertion.
//  - Tab and Shift+Tab move between columns and on to the next or prior record at either end;
//    Ctrl+Tab and Ctrl+Shift+Tab take the focus on to the next or previous control.
#include <QTableView>
#include <optional>

class QLineEdit;
class TDataSource;
class TDataSetModel;

class TDBGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TDBGrid(QWidget* parent = nullptr);
  ~TDBGrid() override;

  void SetDataSource(TDataSource* source);
  TDataSource* DataSource() const;
  TDataSetModel* Model() const { return model_; }
  // The editor open on the current cell, or nullptr.
  QLineEdit* CellEditor() const;
  using QTableView::edit;  // edit(index) opens the editor, as F2 does

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  // Writes happen where the grid decides (WriteEditor), not where the view would commit.
  void commitData(QWidget* editor) override;
  // The rows never scroll: the window holds the rows that fit and moves instead, and the scroll
  // bar shows the cursor.
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void verticalScrollbarAction(int action) override;

 private:
  friend class TDBGridDelegate;

  // The keys whose meaning is the grid's, pressed in the grid or in its cell editor; false for
  // the keys the view or the editor handles.
  bool HandleKey(QKeyEvent* event);
  // Writes the editor's text to its field when it was changed; false when the field refused it,
  // its error shown and the editor still open.
  bool WriteEditor();
  void CloseCellEditor();  // closes the editor without writing
  // The focus went to another control: the editor's text is written (refused: the focus comes
  // back to it), then an untouched inserted record is cancelled.
  void LeftGrid();
  // Down and Up as the platform's grid moves: posting or cancelling the record left, appending
  // at the end.
  void NextRow();
  void PriorRow();
  bool PostLeavesRow() const;  // a typed insertion that posting puts at the table's end
  // Tab and Shift+Tab: the next or prior column, the next or prior record past either end.
  void TabOver(bool forward);
  // The user chose the record at view position `position` (from 0): the record left is posted or
  // cancelled, then the cursor goes to the chosen record, wherever posting moved the records.
  void MoveToRecord(int position);
  void MoveToRow(int row);  // the record on model row `row`
  // Where PageUp, PageDown, Ctrl+Home, Ctrl+End or a modified Up or Down takes the cursor, or -1
  // for another key.
  int JumpTarget(int key, Qt::KeyboardModifiers modifiers) const;
  int CurrentRecord() const;  // the current record's view position, or -1
  void FollowCursor(int row);
  // The data source's pending events delivered now: the grid shows its own moves at once.
  void Sync();
  // The window of rows is about to move: an open editor is closed, and opened again with its text
  // where the same record is found after the move.
  void WindowAboutToMove();
  void ReopenMovedEditor();
  void UpdateRecordBar();
  // From the fields' display widths; a date column as wide as the widest date in the desktop's
  // format, every column at least as wide as its title.
  void SizeColumns();

  TDataSetModel* model_;    // owned by the grid
  bool following_ = false;  // set while the grid moves its own selection to the cursor
  QString editorStart_;     // the open editor's text when it opened
  // An editor closed because the window moved under it.
  struct TMovedEditor {
    int record = -1;  // view position
    int column = 0;
    QString text, start;
    int cursor = 0;
  };
  std::optional<TMovedEditor> movedEditor_;
};
