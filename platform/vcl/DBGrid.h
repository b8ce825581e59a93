#pragma once
// TDBGrid: shows the data source's dataset as a table and edits it in place.
//  - the record indicator in the row header marks the current record;
//  - clicking a row or moving the cell cursor moves the dataset's cursor;
//  - the grid follows the dataset's cursor, except while its controls are disabled;
//  - an edit is posted when the current row changes, on Enter, or when the dataset needs it;
//  - a record inserted and left untouched is cancelled when the grid loses focus;
//  - Tab moves between columns, Ctrl+Tab and Ctrl+Shift+Tab on to the next or previous control;
//  - Ctrl+Delete deletes the current record after asking.
#include <QTableView>

class TDataSource;
class TDataSetModel;

class TDBGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TDBGrid(QWidget* parent = nullptr);

  void SetDataSource(TDataSource* source);
  TDataSource* DataSource() const;
  TDataSetModel* Model() const { return model_; }

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void FollowCursor(int row);
  void SizeColumns();  // from the fields' display widths

  TDataSetModel* model_;  // owned by the grid
  bool following_ = false;  // set while the grid moves its own selection to the cursor
};
