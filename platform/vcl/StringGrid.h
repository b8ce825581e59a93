#pragma once
// TStringGrid: a grid of text cells addressed as the platform addresses them, by column and row
// counted from the top-left corner including the fixed (header) rows and columns. Fixed cells
// look like headers and cannot be edited or selected; the editor is always shown on the current
// cell; Tab moves from cell to cell and leaves the grid after the last one. The user sizes a
// column by dragging its right-hand grid line within the fixed rows.
//
// The header row's captions are the columns' headers to assistive technology (the fixed column's
// texts the rows'), although Qt's own header views stay hidden. A fixed cell's text is written
// two pixels in, as the platform's grid writes it, condensed a little where that makes it fit;
// one still cut gives its whole text as its tooltip and accessible description.
#include <QTableWidget>
#include <vector>

class TStringGrid : public QTableWidget {
  Q_OBJECT
 public:
  explicit TStringGrid(QWidget* parent = nullptr);

  int ColCount() const { return columnCount(); }
  int RowCount() const { return rowCount(); }
  void SetColCount(int count);
  void SetRowCount(int count);
  int FixedRows() const { return fixedRows_; }
  int FixedCols() const { return fixedCols_; }
  void SetFixedRows(int count);
  void SetFixedCols(int count);
  // Widths in pixels of the first columns, in order.
  void SetColWidths(const std::vector<int>& widths);

  // Out of range: "" (read) or nothing (write).
  QString Cell(int col, int row) const;
  void SetCell(int col, int row, const QString& text);

  int Col() const;  // the current cell
  int Row() const;
  // Out of range or on a fixed cell: nothing.
  void SetCurrentCell(int col, int row);

  // The font a fixed cell's text is written in: the grid's, condensed to fit the cell down to
  // nine tenths of its widths; the grid's when the text fits as it is.
  QFont FixedCellFont(int col, int row) const;
  // False when a fixed cell's text does not fit its cell even condensed.
  bool FixedCellTextFits(int col, int row) const;

 protected:
  void changeEvent(QEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  friend class TStringGridDelegate;

  bool IsFixed(int col, int row) const;
  void StyleCells();  // fixed cells as headers, the others editable
  // The header labels that assistive technology reads, from the fixed cells; the tooltips of the
  // fixed cells whose text is cut.
  void FollowFixedCells();
  void FollowFixedCell(const QTableWidgetItem* cell);
  int FixedTextWidth(int col) const;  // the room in a column for a fixed cell's text
  void ShowEditor();                  // on the current cell, when the grid has the focus
  void LeaveGrid(bool forward);
  // The column whose right-hand grid line is under `pos` (viewport coordinates) in a fixed row,
  // or -1.
  int SizingEdgeAt(QPoint pos) const;

  struct ColumnSizing {
    int col = -1;  // the column being sized; -1 when none
    int startX = 0;
    int startWidth = 0;
  };
  ColumnSizing sizing_;

  int fixedRows_ = 1;
  int fixedCols_ = 1;
  bool leaving_ = false;         // Tab is taking the focus out: no editor to reopen
  bool followingFixed_ = false;  // a fixed cell's tooltip is being written
};
