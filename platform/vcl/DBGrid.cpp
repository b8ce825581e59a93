#include "DBGrid.h"

#include <QApplication>
#include <QDate>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QValidator>
#include <algorithm>
#include <utility>

#include "ClientDataSet.h"
#include "DataSetModel.h"
#include "DataSource.h"
#include "DesktopDates.h"
#include "EventBridge.h"

namespace {

// Focus that goes to another window (a message box), a popup or the menu bar (Alt, or a menu's
// shortcut) comes back to the grid: the cell has not been left.
bool LeavesGrid(Qt::FocusReason reason) {
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
         reason != Qt::MenuBarFocusReason;
}

bool Editing(const TClientDataSet& dataSet) {
  return dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert;
}

// Keeps a cell editor's text to the field's size in characters (code points, as the dataset
// counts them). What an edit adds beyond the size is taken off again just before the cursor, so
// that typing into a full cell changes nothing and a paste keeps what fits, never half a
// character.
class TTextSizeValidator : public QValidator {
 public:
  TTextSizeValidator(int size, QObject* parent) : QValidator(parent), size_(size) {}

  State validate(QString& input, int& pos) const override {
    int excess = static_cast<int>(input.toUcs4().size()) - size_;
    if (excess <= 0) return Acceptable;
    int cut = pos;
    while (excess > 0 && cut > 0) {
      --cut;
      if (cut > 0 && input[cut].isLowSurrogate() && input[cut - 1].isHighSurrogate()) --cut;
      --excess;
    }
    input.remove(cut, pos - cut);
    pos = cut;
    return excess > 0 ? Invalid : Acceptable;
  }

 private:
  int size_;
};

// The widest text a date takes in the desktop's format: each month's name and each weekday's,
// with two-digit days.
int WidestDesktopDate(const QFontMetrics& metrics) {
  int widest = 0;
  for (int month = 1; month <= 12; ++month)
    for (int day = 22; day <= 28; ++day)
      widest = std::max(widest, metrics.horizontalAdvance(QLocale().toString(
                                    QDate(2000, month, day), DesktopDateFormat())));
  return widest;
}

}  // namespace

// The grid's cell editor: a line edit aligned as its column, taking at most the field's size;
// the keys that leave the cell and the focus leaving the grid go to the grid.
class TDBGridDelegate : public QStyledItemDelegate {
 public:
  explicit TDBGridDelegate(TDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()));
    editor->setAccessibleName(
        grid_->model()->headerData(index.column(), Qt::Horizontal).toString());
    if (TClientDataSet* dataSet = grid_->Model()->DataSet(); dataSet && dataSet->Active()) {
      const int size = dataSet->Fields(index.column()).Size();
      if (size > 0) editor->setValidator(new TTextSizeValidator(size, editor));
    }
    // The first change the user makes puts the record in edit state, and the indicator says so.
    QObject::connect(editor, &QLineEdit::textEdited, grid_, [grid = grid_] {
      RunHandler([grid] {
        TClientDataSet* dataSet = grid->Model()->DataSet();
        if (dataSet && dataSet->Active() && dataSet->State() == TDataSetState::dsBrowse)
          dataSet->Edit();
      });
      grid->Sync();
    });
    return editor;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    const QString text = index.data(Qt::EditRole).toString();
    static_cast<QLineEdit*>(editor)->setText(text);
    grid_->editorStart_ = text;
  }

  // The grid writes the editor's text itself (TDBGrid::WriteEditor), where the cell is left.
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      if (grid_->HandleKey(static_cast<QKeyEvent*>(event))) return true;
    } else if (event->type() == QEvent::FocusOut) {
      // Focus going to a dialog or a menu, or to the grid itself (a click on another cell, which
      // the grid handles), is not leaving the grid.
      const QWidget* now = QApplication::focusWidget();
      if (!LeavesGrid(static_cast<QFocusEvent*>(event)->reason()) || !now || now == grid_ ||
          grid_->isAncestorOf(now))
        return false;
      grid_->LeftGrid();
      return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

 private:
  TDBGrid* grid_;
};

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), model_(new TDataSetModel(this)) {
  setModel(model_);
  setItemDelegate(new TDBGridDelegate(this));
  setAccessibleName(QStringLiteral("Data grid"));
  // The rows that fit follow from one fixed height, which no header measures.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->setFixedWidth(16);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setTabKeyNavigation(true);
  setWordWrap(false);
  connect(model_, &TDataSetModel::currentRowChanged, this, [this](int row) { FollowCursor(row); });
  connect(model_, &TDataSetModel::windowAboutToMove, this, [this] { WindowAboutToMove(); });
  connect(model_, &QAbstractItemModel::modelReset, this,
          [this] { RunHandler([this] { SizeColumns(); }); });
}

TDBGrid::~TDBGrid() {
  if (TDataSource* source = model_->DataSource()) source->RemovePendingValue(this);
}

void TDBGrid::SizeColumns() {
  TClientDataSet* dataSet = model_->DataSet();
  if (!dataSet || !dataSet->Active()) return;
  const QFontMetrics metrics = fontMetrics();
  const int charWidth = metrics.averageCharWidth();
  // What a cell takes around its text: the style's margins either side and the grid line.
  const int cellMargins =
      2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1;
  int dateWidth = 0;
  for (int col = 0; col < model_->columnCount(); ++col) {
    const TField& field = dataSet->Fields(col);
    const int chars =
        std::max<int>(field.DisplayWidth(), static_cast<int>(field.FieldName().size()));
    int width = charWidth * (std::min(chars, 40) + 2);
    if (field.DataType() == TFieldType::ftDate) {
      if (dateWidth == 0) dateWidth = WidestDesktopDate(metrics) + cellMargins;
      width = std::max(width, dateWidth);
    }
    setColumnWidth(col, std::max(width, horizontalHeader()->sectionSizeHint(col)));
  }
}

void TDBGrid::SetDataSource(TDataSource* source) {
  if (TDataSource* old = model_->DataSource()) old->RemovePendingValue(this);
  model_->SetDataSource(source);
  if (!source) return;
  // The navigator posts and cancels without taking the focus, so an open editor's text is
  // written (or dropped) when it asks.
  source->AddPendingValue(this, {[this] {
                                   if (!WriteEditor()) return false;
                                   CloseCellEditor();
                                   return true;
                                 },
                                 [this] { CloseCellEditor(); }});
}

TDataSource* TDBGrid::DataSource() const { return model_->DataSource(); }

QLineEdit* TDBGrid::CellEditor() const {
  return qobject_cast<QLineEdit*>(indexWidget(currentIndex()));
}

void TDBGrid::commitData(QWidget*) {}

bool TDBGrid::WriteEditor() {
  Sync();  // the editor stands on the record it was opened on, or is gone
  QLineEdit* editor = CellEditor();
  if (!editor || editor->text() == editorStart_) return true;
  const bool written = model_->setData(currentIndex(), editor->text(), Qt::EditRole);
  Sync();
  if (!written) return false;
  editorStart_ = editor->text();
  return true;
}

void TDBGrid::CloseCellEditor() {
  if (QLineEdit* editor = CellEditor())
    QAbstractItemView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool TDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // The editor opens on the current record only: the cursor goes there first (posting the
  // record left), and stays when that fails.
  const bool opening = trigger & (DoubleClicked | EditKeyPressed | AnyKeyPressed);
  if (opening && index.isValid() && index.row() != model_->CurrentRow() && !following_) {
    MoveToRow(index.row());
    if (index.row() != model_->CurrentRow()) return false;
  }
  return QTableView::edit(index, trigger, event);
}

void TDBGrid::Sync() {
  if (TDataSource* source = model_->DataSource()) source->DeliverEvents();
}

int TDBGrid::CurrentRecord() const {
  const TClientDataSet* dataSet = model_->DataSet();
  if (!dataSet || !dataSet->Active()) return -1;
  const int recNo = dataSet->RecNo();
  return recNo >= 1 && recNo <= dataSet->RecordCount() ? recNo - 1 : -1;
}

void TDBGrid::FollowCursor(int row) {
  UpdateRecordBar();
  TClientDataSet* dataSet = model_->DataSet();
  const int col = std::max(currentIndex().column(), 0);
  if (row >= 0 && !(dataSet && dataSet->ControlsDisabled()) && col < model_->columnCount()) {
    const QModelIndex target = model_->index(row, col);
    if (target != currentIndex()) {
      following_ = true;
      selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
      following_ = false;
      scrollTo(target);  // sideways: the window holds only rows on screen
    }
  }
  ReopenMovedEditor();
}

void TDBGrid::WindowAboutToMove() {
  QLineEdit* editor = CellEditor();
  if (!editor) return;
  movedEditor_ = TMovedEditor{model_->Top() + currentIndex().row(), currentIndex().column(),
                              editor->text(), editorStart_, editor->cursorPosition()};
  CloseCellEditor();
}

void TDBGrid::ReopenMovedEditor() {
  if (!movedEditor_) return;
  const TMovedEditor moved = *std::exchange(movedEditor_, std::nullopt);
  // Another record current, or the grid not on it (controls disabled): the dataset's move dropped
  // the edit, as it drops an open editor.
  if (CurrentRecord() != moved.record || model_->CurrentRow() != currentIndex().row() ||
      currentIndex().column() != moved.column)
    return;
  edit(currentIndex(), EditKeyPressed, nullptr);
  if (QLineEdit* editor = CellEditor()) {
    editor->setText(moved.text);
    editor->setCursorPosition(moved.cursor);
    editorStart_ = moved.start;
  }
}

void TDBGrid::UpdateRecordBar() {
  QScrollBar* bar = verticalScrollBar();
  const int records = model_->RecordCount();
  const int rows = model_->rowCount();
  if (records <= rows) {
    bar->setRange(0, 0);
    return;
  }
  bar->setRange(0, records - 1);
  bar->setPageStep(std::max(rows, 1));
  bar->setSingleStep(1);
  bar->setValue(std::max(CurrentRecord(), 0));
}

void TDBGrid::updateGeometries() {
  QTableView::updateGeometries();
  // The view may have scrolled its rows by the part of one that is cut off: the window holds the
  // rows that fit, from the top, and the bar is set again for the records.
  if (verticalHeader()->offset() != 0) verticalHeader()->setOffset(0);
  // Unshown, the grid has no height of its own yet: the model keeps its window.
  if (isVisible()) {
    const int rowHeight = std::max(verticalHeader()->defaultSectionSize(), 1);
    RunHandler([&] { model_->SetWindowRows(viewport()->height() / rowHeight); });
  }
  UpdateRecordBar();
}

// The vertical bar's value is the current record, not an offset of the rows.
void TDBGrid::scrollContentsBy(int dx, int /*dy*/) {
  if (dx != 0) QTableView::scrollContentsBy(dx, 0);
}

void TDBGrid::verticalScrollbarAction(int action) {
  QTableView::verticalScrollbarAction(action);
  QScrollBar* bar = verticalScrollBar();
  const int target = bar->sliderPosition();  // where the arrow, page, drag or wheel puts it
  if (target != CurrentRecord() && target >= 0) {
    Sync();
    if (QLineEdit* editor = CellEditor(); !editor || WriteEditor()) {
      CloseCellEditor();
      MoveToRecord(target);
    } else {
      editor->setFocus();
    }
  }
  bar->setSliderPosition(std::max(CurrentRecord(), 0));  // a refused move stays where it was
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // Any move of the cell cursor the user makes (a click on the row header included) leaves the
  // cell being edited: its text is written first, and when that is refused the cursor goes back
  // to it with the editor still open. The dataset's own moves drop the editor: its record has
  // been posted or left already.
  if (!following_ && !model_->Rebuilding() && previous.isValid() && current != previous &&
      indexWidget(previous) && !WriteEditor()) {
    following_ = true;
    selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
    following_ = false;
    return;
  }
  QTableView::currentChanged(current, previous);
  if (following_ || model_->Rebuilding() || !current.isValid()) return;
  TClientDataSet* dataSet = model_->DataSet();
  if (!dataSet || !dataSet->Active() || current.row() == model_->CurrentRow()) return;
  MoveToRow(current.row());
}

void TDBGrid::MoveToRow(int row) { MoveToRecord(model_->Top() + row); }

void TDBGrid::MoveToRecord(int position) {
  TClientDataSet* dataSet = model_->DataSet();
  if (!dataSet || !dataSet->Active()) return;
  RunHandler([&] {
    const int left = CurrentRecord();
    const int count = dataSet->RecordCount();
    dataSet->CheckBrowseMode();
    // Posting takes the record left out of its place and puts it back at its place in the index,
    // unless the range or filter no longer admits it or an untouched insertion was cancelled:
    // the chosen record is found where those moves put it.
    int target = position;
    if (left >= 0 && position != left) {
      if (position > left) --target;
      if (dataSet->RecordCount() == count && target >= dataSet->RecNo() - 1) ++target;
    }
    dataSet->SetRecNo(target + 1);
  });
  Sync();
  // Refused or clamped: the cell cursor goes back to the current record.
  if (model_->CurrentRow() != currentIndex().row()) FollowCursor(model_->CurrentRow());
}

int TDBGrid::JumpTarget(int key, Qt::KeyboardModifiers modifiers) const {
  const TClientDataSet* dataSet = model_->DataSet();
  const int at = CurrentRecord();
  if (at < 0) return -1;
  const int page = std::max(model_->rowCount(), 1);
  const bool control = modifiers & Qt::ControlModifier;
  int target = -1;
  if (key == Qt::Key_PageDown)
    target = at + page;
  else if (key == Qt::Key_PageUp)
    target = at - page;
  else if (key == Qt::Key_Home && control)
    target = 0;
  else if (key == Qt::Key_End && control)
    target = dataSet->RecordCount() - 1;
  else if ((key == Qt::Key_Down || key == Qt::Key_Up) && modifiers != Qt::NoModifier)
    target = at + (key == Qt::Key_Down ? 1 : -1);
  else
    return -1;
  return std::clamp(target, 0, dataSet->RecordCount() - 1);
}

// In physical order a posted insertion goes to the end of the table, away from the row where it
// was typed: Up and Down then move from that row, as a click on the row above or below would.
bool TDBGrid::PostLeavesRow() const {
  const TClientDataSet* dataSet = model_->DataSet();
  return dataSet->State() == TDataSetState::dsInsert && dataSet->Modified() &&
         dataSet->IndexFieldNames().empty();
}

void TDBGrid::NextRow() {
  TClientDataSet* dataSet = model_->DataSet();
  if (!dataSet || !dataSet->Active()) return;
  if (const int at = CurrentRecord();
      PostLeavesRow() && at >= 0 && at + 1 < dataSet->RecordCount()) {
    MoveToRecord(at + 1);
    return;
  }
  RunHandler([&] {
    if (dataSet->State() == TDataSetState::dsInsert && !dataSet->Modified()) {
      // Below an untouched appended record there is nothing; below an untouched inserted one is
      // the record it was inserted before, current again once the insertion is cancelled.
      if (dataSet->RecNo() < dataSet->RecordCount()) dataSet->Cancel();
      return;
    }
    dataSet->MoveBy(1);
    if (dataSet->Eof()) dataSet->Append();
  });
  Sync();
}

void TDBGrid::PriorRow() {
  TClientDataSet* dataSet = model_->DataSet();
  if (!dataSet || !dataSet->Active()) return;
  if (const int at = CurrentRecord(); PostLeavesRow() && at > 0) {
    MoveToRecord(at - 1);
    return;
  }
  RunHandler([&] {
    // Cancelling an untouched appended record goes back to the record above it.
    if (dataSet->State() == TDataSetState::dsInsert && !dataSet->Modified() &&
        dataSet->RecNo() >= dataSet->RecordCount())
      dataSet->Cancel();
    else
      dataSet->MoveBy(-1);
  });
  Sync();
}

void TDBGrid::TabOver(bool forward) {
  const QModelIndex at = currentIndex();
  const int columns = model_->columnCount();
  TClientDataSet* dataSet = model_->DataSet();
  if (!at.isValid() || columns == 0 || !dataSet || !dataSet->Active()) return;
  const int col = at.column() + (forward ? 1 : -1);
  if (col >= 0 && col < columns) {
    setCurrentIndex(model_->index(at.row(), col));
    return;
  }
  const int recNo = dataSet->RecNo();
  const TDataSetState state = dataSet->State();
  forward ? NextRow() : PriorRow();
  if (dataSet->RecNo() == recNo && dataSet->State() == state) return;  // nowhere to go
  if (const int row = model_->CurrentRow(); row >= 0)
    setCurrentIndex(model_->index(row, forward ? 0 : columns - 1));
}

bool TDBGrid::HandleKey(QKeyEvent* event) {
  Sync();  // a key acts on the record the grid shows
  TClientDataSet* dataSet = model_->DataSet();
  if (!dataSet || !dataSet->Active()) return false;
  const int key = event->key();
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const bool plain = modifiers == Qt::NoModifier;
  const bool tab = (key == Qt::Key_Tab || key == Qt::Key_Backtab);

  if (tab && (modifiers & Qt::ControlModifier)) {
    // Tab goes round the columns and rows without end, so Ctrl+Tab and Ctrl+Shift+Tab take the
    // focus on to the next or previous control (leaving the grid writes an open editor).
    // QWidget's own: the view's would move the cell cursor instead.
    QWidget::focusNextPrevChild(key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
    return true;
  }
  if (key == Qt::Key_Escape) {
    // In two steps: an open editor is closed unwritten, its cell showing the field's value again
    // and the cells written before kept; with none open, the record's edit or insertion goes.
    if (CellEditor())
      CloseCellEditor();
    else if (Editing(*dataSet))
      RunHandler([&] { dataSet->Cancel(); });
    Sync();
    return true;
  }
  if (key == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
    // In an open editor too: the record goes, its cell's text with it; refused, the editor stays.
    if (dataSet->IsEmpty() && !Editing(*dataSet)) return true;
    RunHandler([&] { DeleteIfConfirmed(*dataSet, [this] { CloseCellEditor(); }); });
    Sync();
    return true;
  }

  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  const bool vertical = plain && (key == Qt::Key_Up || key == Qt::Key_Down);
  // The rows on screen are all the view holds: a jump past them is a move of the cursor.
  const int jump = JumpTarget(key, modifiers);
  const bool insert = plain && key == Qt::Key_Insert;
  if (!enter && !tab && !vertical && jump < 0 && !insert) return false;

  // Each of these leaves the cell: an open editor's text is written first, and a refused one
  // keeps the editor, and the key does nothing more.
  const bool wasEditing = CellEditor() != nullptr;
  if (wasEditing) {
    if (!WriteEditor()) return true;
    CloseCellEditor();
  }
  if (enter) {
    // Return opens the editor, and closes it again written.
    if (!wasEditing && currentIndex().isValid()) edit(currentIndex(), EditKeyPressed, event);
  } else if (tab) {
    TabOver(key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
    if (wasEditing && currentIndex().isValid()) edit(currentIndex(), EditKeyPressed, event);
  } else if (key == Qt::Key_Down) {
    NextRow();
  } else if (key == Qt::Key_Up) {
    PriorRow();
  } else if (insert) {
    RunHandler([&] { dataSet->Insert(); });
    Sync();
  } else {
    MoveToRecord(jump);
  }
  return true;
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
  if (HandleKey(event)) {
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void TDBGrid::mousePressEvent(QMouseEvent* event) {
  Sync();  // the rows clicked are those on screen
  // A click on another cell leaves the cell being edited: a text refused keeps the editor open,
  // and the click does nothing.
  if (QLineEdit* editor = CellEditor();
      editor && indexAt(event->position().toPoint()) != currentIndex() && !WriteEditor()) {
    editor->setFocus();
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
}

void TDBGrid::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  // Focus going to the grid's own cell editor, another window or the menus is not leaving it.
  if (!LeavesGrid(event->reason())) return;
  if (const QWidget* now = QApplication::focusWidget(); now && isAncestorOf(now)) return;
  LeftGrid();
}

void TDBGrid::LeftGrid() {
  Sync();
  if (QLineEdit* editor = CellEditor()) {
    if (!WriteEditor()) {
      editor->setFocus();
      return;
    }
    CloseCellEditor();
  }
  TClientDataSet* dataSet = model_->DataSet();
  if (dataSet && dataSet->Active() && dataSet->State() == TDataSetState::dsInsert &&
      !dataSet->Modified())
    RunHandler([&] { dataSet->Cancel(); });
  Sync();
}
