/*
 * Drives a dataset's cursor and edit state from a row of ten tool buttons. A click goes through
 * BtnClick, which settles the values pending in the data source, calls the dataset and then has
 * UpdateButtons work out afresh which buttons are enabled. The same update runs on the source's
 * signals, so moves made elsewhere show here too. The row is a single Tab stop: stop_ names the
 * one button that takes Tab focus, the arrow keys move it, and UpdateButtons moves it off a button
 * that is about to be disabled.
 */
#include "DBNavigator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

#include "ClientDataSet.h"
#include "DataSource.h"
#include "EventBridge.h"

namespace {

struct ButtonLook {
  const char* kind;   // the objectName suffix
  const char* glyph;  // the face
  const char* hint;   // tooltip and accessible name
};

// A row's position is its Button value: the constructor, NameButtons and the enabled table in
// UpdateButtons go by the same index, so a new button needs its place in each.
constexpr ButtonLook kLooks[TDBNavigator::ButtonCount] = {
    {"First", "|\u25C0", "First record"}, {"Prior", "\u25C0", "Prior record"},
    {"Next", "\u25B6", "Next record"},    {"Last", "\u25B6|", "Last record"},
    {"Insert", "+", "Insert record"},     {"Delete", "\u2212", "Delete record"},
    {"Edit", "\u25B2", "Edit record"},    {"Post", "\u2713", "Post edit"},
    {"Cancel", "\u2717", "Cancel edit"},  {"Refresh", "\u21BB", "Refresh data"},
};

}  // namespace

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (int i = 0; i < ButtonCount; ++i) {
    auto* button = new QToolButton(this);
    button->setText(QString::fromUtf8(kLooks[i].glyph));
    button->setToolTip(QString::fromUtf8(kLooks[i].hint));
    button->setAccessibleName(QString::fromUtf8(kLooks[i].hint));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setFocusPolicy(Qt::NoFocus);  // UpdateButtons gives the Tab stop
    button->installEventFilter(this);
    const auto kind = static_cast<Button>(i);
    connect(button, &QToolButton::clicked, this,
            [this, kind] { RunHandler([&] { BtnClick(kind); }); });
    layout->addWidget(button);
    buttons_[static_cast<size_t>(i)] = button;
  }
  buttons_[static_cast<size_t>(stop_)]->setFocusPolicy(Qt::TabFocus);
  NameButtons();
  setAccessibleName(QStringLiteral("Record navigator"));
  // The buttons' names are built from the navigator's own, so a later rename has to reach them.
  connect(this, &QObject::objectNameChanged, this, [this] { NameButtons(); });
  UpdateButtons();
}

// Null after an update means that no button is enabled, since UpdateButtons leaves the stop on a
// disabled button only when it finds no other.
QToolButton* TDBNavigator::TabStop() const {
  QToolButton* button = buttons_[static_cast<size_t>(stop_)];
  return button->isEnabled() ? button : nullptr;
}

void TDBNavigator::SetDataSource(TDataSource* source) {
  // Setting the same source again must not connect a second time, or each signal would run the
  // update twice.
  if (source == source_) return;
  if (source_) disconnect(source_, nullptr, this, nullptr);
  source_ = source;
  if (source_) {
    const auto update = [this] { RunHandler([this] { UpdateButtons(); }); };
    connect(source_, &TDataSource::dataSetChanged, this, update);
    connect(source_, &TDataSource::activeChanged, this, update);
    connect(source_, &TDataSource::recordChanged, this, update);
    connect(source_, &TDataSource::stateChanged, this, update);
    connect(source_, &TDataSource::scrolled, this, update);
    connect(source_, &QObject::destroyed, this, update);
  }
  UpdateButtons();
}

// Cancel drops the pending values before the record is cancelled. Delete leaves them alone, and
// the other buttons write them first: when UpdateRecord returns false the click ends there, with
// no move or post.
void TDBNavigator::BtnClick(Button button) {
  TClientDataSet* dataSet = source_ ? source_->DataSet() : nullptr;
  if (!dataSet || !dataSet->Active()) return;
  if (button == nbCancel)
    source_->DropPendingValues();
  else if (button != nbDelete && !source_->UpdateRecord())
    return;
  switch (button) {
    case nbFirst:
      dataSet->CheckBrowseMode();
      dataSet->First();
      break;
    case nbPrior:
      dataSet->CheckBrowseMode();
      dataSet->Prior();
      break;
    case nbNext:
      dataSet->CheckBrowseMode();
      dataSet->Next();
      break;
    case nbLast:
      dataSet->CheckBrowseMode();
      dataSet->Last();
      break;
    case nbInsert:
      dataSet->CheckBrowseMode();
      dataSet->Insert();
      break;
    case nbDelete:
      DeleteIfConfirmed(*dataSet);
      break;
    case nbEdit:
      dataSet->Edit();
      break;
    case nbPost:
      dataSet->Post();
      break;
    case nbCancel:
      dataSet->Cancel();
      break;
    case nbRefresh:
      // The table lives in memory: refreshing is showing it afresh.
      dataSet->CheckBrowseMode();
      emit source_->dataSetChanged();
      break;
  }
  // The source's signals may arrive only with the event loop, so the buttons are brought up to
  // date here at once.
  UpdateButtons();
}

void TDBNavigator::UpdateButtons() {
  const TClientDataSet* dataSet = source_ ? source_->DataSet() : nullptr;
  const bool active = dataSet && dataSet->Active();
  const TDataSetState state = active ? dataSet->State() : TDataSetState::dsInactive;
  const bool browsing = state == TDataSetState::dsBrowse;
  const bool editing = state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
  const bool empty = !active || dataSet->IsEmpty();
  const bool atStart = empty || dataSet->RecNo() <= 1;
  const bool atEnd = empty || dataSet->RecNo() >= dataSet->RecordCount();
  const bool moving = browsing || editing;  // moving away from an edit posts it first
  // In Button order. Browsing record 1 of 5 disables First, Prior, Post and Cancel and enables the
  // rest; with no active dataset all ten are off.
  const bool enabled[ButtonCount] = {
      moving && !atStart, moving && !atStart, moving && !atEnd, moving && !atEnd, moving,
      browsing && !empty, browsing,           editing,          editing,          browsing};
  // The stop moves off a button about to be disabled before it is, so that the focus stays in
  // the navigator rather than Qt passing it on to the next control.
  if (!enabled[stop_]) {
    // Looks outwards from the stop, the left neighbour first at equal distance. After a post, a
    // stop on Post (7) tries 6 and lands on Edit.
    int nearest = -1;
    for (int distance = 1; distance < ButtonCount && nearest < 0; ++distance) {
      for (const int candidate : {stop_ - distance, stop_ + distance})
        if (candidate >= 0 && candidate < ButtonCount && enabled[candidate]) {
          nearest = candidate;
          break;
        }
    }
    if (nearest >= 0) {
      // Enabled ahead of the loop below because Qt gives no focus to a disabled widget.
      buttons_[static_cast<size_t>(nearest)]->setEnabled(true);
      MoveStop(nearest);
    }
  }
  for (int i = 0; i < ButtonCount; ++i) buttons_[static_cast<size_t>(i)]->setEnabled(enabled[i]);
}

// Keyboard focus follows the stop only if the old button had it, so an update never pulls focus
// from another control.
void TDBNavigator::MoveStop(int button) {
  QToolButton* from = buttons_[static_cast<size_t>(stop_)];
  QToolButton* to = buttons_[static_cast<size_t>(button)];
  const bool focused = from->hasFocus();
  stop_ = button;
  to->setFocusPolicy(Qt::TabFocus);
  if (focused) to->setFocus(Qt::OtherFocusReason);
  // When both are the same button, clearing the policy would leave the navigator without a Tab
  // stop.
  if (from != to) from->setFocusPolicy(Qt::NoFocus);
}

// Does not wrap: -1 when no enabled button lies in that direction.
int TDBNavigator::NextEnabled(int from, int step) const {
  for (int i = from + step; i >= 0 && i < ButtonCount; i += step)
    if (buttons_[static_cast<size_t>(i)]->isEnabled()) return i;
  return -1;
}

bool TDBNavigator::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched == buttons_[static_cast<size_t>(stop_)]) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const int step = key->key() == Qt::Key_Left ? -1 : key->key() == Qt::Key_Right ? 1 : 0;
    if (step != 0 && key->modifiers() == Qt::NoModifier) {
      if (const int next = NextEnabled(stop_, step); next >= 0) MoveStop(next);
      // Consumed even at the end of the row, so the button's own arrow key handling never moves
      // the focus without stop_.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// A navigator named "nav" gets "navFirst", "navPrior" and so on.
void TDBNavigator::NameButtons() {
  for (int i = 0; i < ButtonCount; ++i)
    buttons_[static_cast<size_t>(i)]->setObjectName(objectName() +
                                                    QString::fromUtf8(kLooks[i].kind));
}
