#include "DBGrid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

#include "ClientDataSet.h"
#include "DataSetModel.h"
#include "DataSource.h"
#include "EventBridge.h"

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), model_(new TDataSetModel(this)) {
  setModel(model_);
  // A million rows cost nothing only when every row has the same fixed height and no header
  // measures its contents.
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
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { RunHandler([this] { SizeColumns(); }); });
}

void TDBGrid::SizeColumns() {
  TClientDataSet* dataSet = model_->DataSet();
  if (!dataSet || !dataSet->Active()) return;
  const int charWidth = fontMetrics().averageCharWidth();
  for (int col = 0; col < model_->columnCount(); ++col) {
    const TField& field = dataSet->Fields(col);
    const int chars = std::max<int>(field.DisplayWidth(), static_cast<int>(field.FieldName().size()));
    setColumnWidth(col, charWidth * (std::min(chars, 40) + 2));
  }
}

void TDBGrid::SetDataSource(TDataSource* source) { model_->SetDataSource(source); }

TDataSource* TDBGrid::DataSource() const { return model_->DataSource(); }

void TDBGrid::FollowCursor(int row) {
  if (row < 0) return;
  TClientDataSet* dataSet = model_->DataSet();
  if (dataSet && dataSet->ControlsDisabled()) return;
  const int col = std::max(currentIndex().column(), 0);
  if (col >= model_->columnCount()) return;
  const QModelIndex target = model_->index(row, col);
  if (target == currentIndex()) return;
  following_ = true;
  selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
  following_ = false;
  scrollTo(target);
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // Leaving a row with its cell editor open makes the view submit, which posts the edit.
  const bool submitted = state() == EditingState && current.row() != previous.row();
  QTableView::currentChanged(current, previous);
  if (following_ || model_->Rebuilding() || !current.isValid()) return;
  TClientDataSet* dataSet = model_->DataSet();
  if (!dataSet || !dataSet->Active() || current.row() == model_->CurrentRow()) return;
  const bool stillEditing = dataSet->State() == TDataSetState::dsEdit ||
                            dataSet->State() == TDataSetState::dsInsert;
  // The user moved to another row: post the edit of the row left, then move the cursor there.
  // A post that failed has been shown once already and keeps the cursor where it was.
  if (!(submitted && stillEditing)) {
    RunHandler([&] {
      dataSet->CheckBrowseMode();
      dataSet->SetRecNo(current.row() + 1);
    });
  }
  if (model_->CurrentRow() != current.row()) FollowCursor(model_->CurrentRow());
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
    model_->submit();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
    TClientDataSet* dataSet = model_->DataSet();
    if (dataSet && dataSet->Active() && !dataSet->IsEmpty())
      RunHandler([&] { DeleteIfConfirmed(*dataSet); });
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape && state() != EditingState) {
    TClientDataSet* dataSet = model_->DataSet();
    if (dataSet && (dataSet->State() == TDataSetState::dsEdit ||
                    dataSet->State() == TDataSetState::dsInsert))
      RunHandler([&] { dataSet->Cancel(); });
    event->accept();
    return;
  }
  // Tab goes round the columns and rows without end, so Ctrl+Tab and Ctrl+Shift+Tab take the
  // focus on to the next or previous control: keyboard users are not held in the grid.
  const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
  if (tab && (event->modifiers() & Qt::ControlModifier)) {
    // QWidget's own: the view's would move the cell cursor instead.
    QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab &&
                                !(event->modifiers() & Qt::ShiftModifier));
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void TDBGrid::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  // Focus going to the grid's own cell editor or to another window is not leaving the grid.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
    return;
  if (const QWidget* now = QApplication::focusWidget(); now && isAncestorOf(now)) return;
  TClientDataSet* dataSet = model_->DataSet();
  if (dataSet && dataSet->State() == TDataSetState::dsInsert && !dataSet->Modified())
    RunHandler([&] { dataSet->Cancel(); });
}
