/*
 * Turns a QTableWidget into a grid whose leading rows and columns are fixed cells, drawn as
 * headers and closed to cursor and editor. The counts of fixed rows and columns decide through
 * IsFixed how a cell is styled, painted and navigated. StyleCells must run after any change of a
 * count, since it creates the missing items and sets their flags. Changes to a fixed cell's text,
 * width or font lead to FollowFixedCell, which updates the hidden Qt headers and the tooltip. An
 * editor opens on the current cell whenever the grid has the focus, and leaving_ holds that back
 * while Tab moves the focus out.
 */
#include "StringGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

constexpr int kSizingGrip = 3;  // pixels either side of a grid line that take a drag
constexpr int kMinColumnWidth = 4;
constexpr int kFixedTextIndent = 2;    // where the platform's grid writes a fixed cell's text
constexpr int kNarrowestStretch = 90;  // in percent of the grid font's widths

// QFont::AnyStretch is 0 and would bring the percentages worked out in FixedCellFont to nothing,
// so it counts as the normal 100.
int StretchOf(const QFont& font) {
  return font.stretch() == QFont::AnyStretch ? 100 : font.stretch();
}

}  // namespace

// Writes the editor's text into the cell at every keystroke, so that Cell() reads what is on
// screen even while the editor is still open (a button's shortcut does not take the focus).
// Paints the fixed cells' texts as the platform's grid places them.
class TStringGridDelegate : public QStyledItemDelegate {
 public:
  explicit TStringGridDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      // createEditor is const but emitting the signal needs a non-const object. textEdited fires
      // for the user's typing only, not for setText, so loading the cell's text into the editor
      // does not commit it back.
      auto* self = const_cast<TStringGridDelegate*>(this);
      connect(line, &QLineEdit::textEdited, self, [self, line] { emit self->commitData(line); });
    }
    return editor;
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (!grid_->IsFixed(index.column(), index.row())) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // Takes the text out of the option, so that the style draws the cell without it and the text
    // is drawn once, below, in the fitted font.
    const QString text = std::exchange(cell.text, QString());
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);  // the background
    painter->save();
    painter->setFont(grid_->FixedCellFont(index.column(), index.row()));
    painter->setPen(cell.palette.color(QPalette::ButtonText));
    // The room left here agrees with FixedTextWidth: the cell's rectangle lacks the grid line, and
    // 2 pixels on the left and 1 on the right come off. A change to one needs the same change in
    // the other.
    painter->drawText(cell.rect.adjusted(kFixedTextIndent, 0, -1, 0),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
  }

 private:
  TStringGrid* grid_;
};

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(parent) {
  setItemDelegate(new TStringGridDelegate(this));
  // Fixed rows and columns are ordinary cells styled as headers, so that cell addresses count
  // them as the platform's grid does; Qt's own headers stay hidden.
  horizontalHeader()->hide();
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(24);
  horizontalHeader()->setDefaultSectionSize(64);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setEditTriggers(QAbstractItemView::AllEditTriggers);
  setTabKeyNavigation(true);
  viewport()->setMouseTracking(true);  // the sizing cursor over a fixed row's grid lines
  connect(this, &QTableWidget::itemChanged, this, &TStringGrid::FollowFixedCell);
  // The fit of a fixed text depends on its column's width, so each resize, by code or by dragging,
  // measures again.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TStringGrid::FollowFixedCells);
  SetColCount(5);
  SetRowCount(5);
}

void TStringGrid::SetColCount(int count) {
  setColumnCount(std::max(count, 0));
  StyleCells();
}

void TStringGrid::SetRowCount(int count) {
  setRowCount(std::max(count, 0));
  StyleCells();
}

// A new count of fixed rows or columns starts the grid afresh: the current cell is the first
// cell below and right of the fixed ones, whatever it was.
void TStringGrid::SetFixedRows(int count) {
  fixedRows_ = std::max(count, 0);
  StyleCells();
  SetCurrentCell(fixedCols_, fixedRows_);
}

void TStringGrid::SetFixedCols(int count) {
  fixedCols_ = std::max(count, 0);
  StyleCells();
  SetCurrentCell(fixedCols_, fixedRows_);
}

void TStringGrid::SetColWidths(const std::vector<int>& widths) {
  const int count = std::min(static_cast<int>(widths.size()), ColCount());
  for (int col = 0; col < count; ++col) setColumnWidth(col, widths[static_cast<size_t>(col)]);
}

bool TStringGrid::IsFixed(int col, int row) const { return col < fixedCols_ || row < fixedRows_; }

QString TStringGrid::Cell(int col, int row) const {
  const QTableWidgetItem* cell = item(row, col);
  return cell ? cell->text() : QString();
}

// Writing to a fixed cell is allowed, and itemChanged then brings its header and tooltip up to
// date. A cell outside the grid is ignored.
void TStringGrid::SetCell(int col, int row, const QString& text) {
  if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return;
  if (QTableWidgetItem* cell = item(row, col)) cell->setText(text);
}

int TStringGrid::Col() const { return currentColumn(); }

int TStringGrid::Row() const { return currentRow(); }

// Takes column before row, the reverse of Qt's setCurrentCell. A fixed or missing cell is ignored
// and the current cell stays.
void TStringGrid::SetCurrentCell(int col, int row) {
  if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount() || IsFixed(col, row)) return;
  setCurrentCell(row, col);
}

void TStringGrid::StyleCells() {
  const QBrush headerBrush = palette().button();
  const QBrush cellBrush = palette().base();
  for (int row = 0; row < RowCount(); ++row) {
    for (int col = 0; col < ColCount(); ++col) {
      // Existing items are kept with their texts; only flags and background are set anew, as a
      // cell may have become fixed or ceased to be.
      QTableWidgetItem* cell = item(row, col);
      if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, col, cell);
      }
      const bool fixed = IsFixed(col, row);
      cell->setFlags(fixed ? Qt::ItemIsEnabled
                           : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
      cell->setBackground(fixed ? headerBrush : cellBrush);
    }
  }
  FollowFixedCells();
  // The current cell may now lie among the fixed ones, or there may be none yet; either way it
  // goes to the first cell that can be edited, if the grid has one.
  const QModelIndex current = currentIndex();
  if (!current.isValid() || IsFixed(current.column(), current.row()))
    SetCurrentCell(fixedCols_, fixedRows_);
}

int TStringGrid::FixedTextWidth(int col) const {
  return columnWidth(col) - kFixedTextIndent - 2;  // the grid line, and a pixel before it
}

// Narrows the grid's font just enough for the text to fit its column, down to 90 percent of the
// font's own stretch. If even that is too wide, the narrowest font is returned and
// FixedCellTextFits reports false.
QFont TStringGrid::FixedCellFont(int col, int row) const {
  const QString text = Cell(col, row);
  const int room = FixedTextWidth(col);
  QFont fitted = font();
  const int width = QFontMetrics(fitted).horizontalAdvance(text);
  // The test for 0 also keeps an empty text in a column without room away from the division below.
  if (width <= room || width == 0) return fitted;
  const int stretch = StretchOf(fitted);
  // Rounded up, so the result never falls below 90 percent: a stretch of 75 gives 6849 / 100 = 68,
  // not 67.
  const int narrowest = (stretch * kNarrowestStretch + 99) / 100;
  // Starts at the stretch that would fit if widths scaled evenly, then goes down one by one
  // because real glyph widths do not. A text 64 wide with room for 60 starts at 100 * 60 / 64 = 93
  // and may go down to 90.
  for (int s = std::max(stretch * room / width, narrowest); s >= narrowest; --s) {
    fitted.setStretch(s);
    if (QFontMetrics(fitted).horizontalAdvance(text) <= room) return fitted;
  }
  return fitted;
}

bool TStringGrid::FixedCellTextFits(int col, int row) const {
  return QFontMetrics(FixedCellFont(col, row)).horizontalAdvance(Cell(col, row)) <=
         FixedTextWidth(col);
}

void TStringGrid::FollowFixedCell(const QTableWidgetItem* cell) {
  // Setting the tooltip and description below emits itemChanged for the same cell, which would
  // call this method again without the flag.
  if (!cell || followingFixed_) return;
  const int col = cell->column();
  const int row = cell->row();
  if (col < 0 || row < 0 || !IsFixed(col, row)) return;
  followingFixed_ = true;
  const QString text = cell->text();
  // Only the first fixed row names the columns; further fixed rows just get their tooltips.
  if (row == 0 && fixedRows_ > 0) {
    if (QTableWidgetItem* header = horizontalHeaderItem(col))
      header->setText(text);
    else
      setHorizontalHeaderItem(col, new QTableWidgetItem(text));
  }
  // The cell is known to be fixed, so a row below the fixed rows means that it lies in a fixed
  // column.
  if (col == 0 && row >= fixedRows_) {
    if (QTableWidgetItem* header = verticalHeaderItem(row))
      header->setText(text);
    else
      setVerticalHeaderItem(row, new QTableWidgetItem(text));
  }
  // Empty when the text fits, which also clears a tooltip left from when the column was narrower.
  const QString whole = FixedCellTextFits(col, row) ? QString() : text;
  QTableWidgetItem* item = this->item(row, col);
  item->setToolTip(whole);
  item->setData(Qt::AccessibleDescriptionRole, whole);
  followingFixed_ = false;
}

void TStringGrid::FollowFixedCells() {
  // Without a header row or column the headers count, as Qt's do.
  for (int col = 0; col < ColCount(); ++col)
    if (fixedRows_ == 0) delete takeHorizontalHeaderItem(col);
  // take...HeaderItem passes ownership to the caller, hence the delete, which does nothing for
  // null. The fixed rows themselves get no row name either.
  for (int row = 0; row < RowCount(); ++row)
    if (fixedCols_ == 0 || row < fixedRows_) delete takeVerticalHeaderItem(row);
  for (int row = 0; row < RowCount(); ++row)
    for (int col = 0; col < ColCount(); ++col)
      if (IsFixed(col, row)) FollowFixedCell(item(row, col));
}

void TStringGrid::changeEvent(QEvent* event) {
  QTableWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) FollowFixedCells();
}

QModelIndex TStringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const QModelIndex current = currentIndex();
  if (action != MoveNext && action != MovePrevious) {
    const QModelIndex target = QTableWidget::moveCursor(action, modifiers);
    if (!target.isValid() || !IsFixed(target.column(), target.row())) return target;
    return current;  // the fixed cells are not a place for the cursor
  }
  // Tab walks the editable cells row by row; past the last (or before the first) it leaves the
  // grid, so keyboard users are not trapped in it.
  const int cols = ColCount();
  const int firstCell = fixedRows_ * cols;
  const int lastCell = RowCount() * cols - 1;
  // Cells are numbered row by row. With 5 by 5 cells, one fixed row and one fixed column, the walk
  // covers 5 to 24: Tab from cell 9 (column 4, row 1) skips 10, which is fixed, and lands on 11
  // (column 1, row 2). Without a current cell it starts just before the first.
  int cell = current.isValid() ? current.row() * cols + current.column() : firstCell - 1;
  const int step = action == MoveNext ? 1 : -1;
  for (cell += step; cell >= firstCell && cell <= lastCell; cell += step) {
    if (!IsFixed(cell % cols, cell / cols)) return model()->index(cell / cols, cell % cols);
  }
  // An invalid index is the sign to leave the grid, which closeEditor and keyPressEvent both test
  // for.
  return {};
}

void TStringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableWidget::currentChanged(current, previous);
  ShowEditor();
}

// Opens the editor only when the focus is on the grid or inside it, so setting the current cell
// from code does not start editing while the user is elsewhere in the window.
void TStringGrid::ShowEditor() {
  const QModelIndex current = currentIndex();
  if (leaving_ || state() == EditingState || !current.isValid() ||
      !(current.flags() & Qt::ItemIsEditable))
    return;
  const QWidget* focus = QApplication::focusWidget();
  if (focus && (focus == this || isAncestorOf(focus))) edit(current);
}

void TStringGrid::focusInEvent(QFocusEvent* event) {
  QTableWidget::focusInEvent(event);
  ShowEditor();
}

void TStringGrid::LeaveGrid(bool forward) {
  leaving_ = true;
  // Calls QWidget's version on purpose: with tab key navigation on, the item view's own override
  // treats the move as a Tab key press inside the grid.
  QWidget::focusNextPrevChild(forward);
  leaving_ = false;
}

void TStringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  const bool tabbing = hint == QAbstractItemDelegate::EditNextItem ||
                       hint == QAbstractItemDelegate::EditPreviousItem;
  const bool forward = hint == QAbstractItemDelegate::EditNextItem;
  if (tabbing && !moveCursor(forward ? MoveNext : MovePrevious, Qt::NoModifier).isValid()) {
    // Set before the editor closes, because closing hands the focus back to the grid and
    // focusInEvent would open the editor again. NoHint keeps the base class from moving the cursor
    // itself. LeaveGrid clears the flag.
    leaving_ = true;
    QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    LeaveGrid(forward);
    return;
  }
  QTableWidget::closeEditor(editor, hint);
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
  // Handles Tab when the key reaches the grid itself rather than an open editor, whose Tab arrives
  // through closeEditor. Shift+Tab usually comes as Key_Backtab, but Tab with Shift held counts as
  // backward too. Ctrl+Tab is left to the base class.
  const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
  if (tab && !(event->modifiers() & Qt::ControlModifier)) {
    const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
    if (!moveCursor(forward ? MoveNext : MovePrevious, Qt::NoModifier).isValid()) {
      event->ignore();  // the focus moves on to the next control
      return;
    }
  }
  QTableWidget::keyPressEvent(event);
}

// The column whose right edge lies within the grip of `pos`, or -1. Only the fixed rows offer
// edges, so without any no column can be dragged. A first column 64 wide, not scrolled, answers
// from x = 61 to 67.
int TStringGrid::SizingEdgeAt(QPoint pos) const {
  const int row = rowAt(pos.y());
  if (row < 0 || row >= fixedRows_) return -1;
  for (int col = 0; col < ColCount(); ++col) {
    if (isColumnHidden(col)) continue;
    const int edge = columnViewportPosition(col) + columnWidth(col);
    if (std::abs(pos.x() - edge) <= kSizingGrip) return col;
  }
  return -1;
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const int col = event->button() == Qt::LeftButton ? SizingEdgeAt(pos) : -1;
  if (col < 0) return QTableWidget::mousePressEvent(event);
  // The press is not passed on, so starting a drag neither selects a cell nor opens an editor.
  sizing_ = {col, pos.x(), columnWidth(col)};
  event->accept();
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (sizing_.col >= 0) {
    // Measured from the start of the drag rather than from the last move, so the edge stays with
    // the mouse after the minimum was hit. Starting at width 64 and x 63, the mouse at 20 gives
    // 21, and at 0 gives 1, raised to 4.
    setColumnWidth(sizing_.col,
                   std::max(sizing_.startWidth + pos.x() - sizing_.startX, kMinColumnWidth));
    event->accept();
    return;
  }
  if (SizingEdgeAt(pos) >= 0)
    viewport()->setCursor(Qt::SplitHCursor);
  else
    viewport()->unsetCursor();
  QTableWidget::mouseMoveEvent(event);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
  // While a drag is on, the release of any button ends it and is kept from the base class, which
  // never saw the press.
  if (sizing_.col < 0) return QTableWidget::mouseReleaseEvent(event);
  sizing_ = {};
  event->accept();
}
