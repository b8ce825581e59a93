/*
 * Collects dataset events as bits in owed_ and hands them to the controls later as Qt signals,
 * while OnDataChange runs at once. DataEvent marks and posts, event() receives the posted event,
 * and DeliverEvents emits what is owed. Separately, pending_ holds the controls' unwritten values,
 * which UpdateRecord writes and DropPendingValues discards.
 */
#include "DataSource.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

#include "Application.h"
#include "EventBridge.h"

namespace {

// The signals owed, in the order they are emitted: a change of the whole view first, so that
// the controls rebuild before they move.
enum TPendingSignal : unsigned {
  kActiveChanged = 1u << 0,
  kDataSetChanged = 1u << 1,
  kRecordChanged = 1u << 2,
  kStateChanged = 1u << 3,
  kScrolled = 1u << 4,
};

// Registered once at start-up, so the number cannot clash with Qt's own events or other registered
// ones.
const QEvent::Type kDeliverEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

TDataSource::TDataSource(QObject* parent) : QObject(parent) {}

TDataSource::~TDataSource() { SetDataSet(nullptr); }

void TDataSource::SetDataSet(TClientDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_) dataSet_->RemoveObserver(this);
  dataSet_ = dataSet;
  if (dataSet_) dataSet_->AddObserver(this);
  // Emitted directly, not through owed_, so receivers turn to the new dataset before this call
  // returns.
  emit dataSetChanged();
}

void TDataSource::DataEvent(TDataEvent event) {
  unsigned owed = 0;
  switch (event) {
    case TDataEvent::deDataSetChange:
      owed = kDataSetChanged;
      break;
    case TDataEvent::deRecordChange:
      owed = kRecordChanged;
      break;
    case TDataEvent::deDataSetScroll:
      owed = kScrolled;
      break;
    case TDataEvent::deUpdateState:
      owed = kStateChanged;
      break;
    case TDataEvent::deActiveChange:
      owed = kActiveChanged;
      break;
  }
  // Bits merge: three scrolls and an edit before delivery leave two bits, and so two signals.
  owed_ |= owed;
  PostDelivery();
  if (event == TDataEvent::deUpdateState) return;
  // Closing changes no record to show.
  if (event == TDataEvent::deActiveChange && (!dataSet_ || !dataSet_->Active())) return;
  if (OnDataChange) RunHandler(OnDataChange);
}

void TDataSource::PostDelivery() {
  if (posted_) return;
  posted_ = true;
  QCoreApplication::postEvent(this, new QEvent(kDeliverEvent));
}

// When a control calls this itself, the event already posted later finds owed_ at 0 and emits
// nothing.
void TDataSource::DeliverEvents() {
  // A signal's receivers may cause further events: those are owed anew, not lost.
  const unsigned owed = std::exchange(owed_, 0u);
  if (owed & kActiveChanged) emit activeChanged();
  if (owed & kDataSetChanged) emit dataSetChanged();
  if (owed & kRecordChanged) emit recordChanged();
  if (owed & kStateChanged) emit stateChanged();
  if (owed & kScrolled) emit scrolled();
}

bool TDataSource::event(QEvent* event) {
  if (event->type() != kDeliverEvent) return QObject::event(event);
  // Cleared before delivery, so that an event caused by a receiver posts a new delivery instead of
  // waiting for one that has already come.
  posted_ = false;
  DeliverEvents();
  return true;
}

void TDataSource::AddPendingValue(QObject* control, TPendingValue pending) {
  // Keeps one entry per control; registering again replaces the earlier callbacks.
  RemovePendingValue(control);
  pending_.emplace_back(control, std::move(pending));
  connect(control, &QObject::destroyed, this, [this, control] { RemovePendingValue(control); });
}

void TDataSource::RemovePendingValue(QObject* control) {
  // Compares the pointer without following it, which matters because this also runs while the
  // control is being destroyed. An unknown control is no error.
  std::erase_if(pending_, [control](const auto& entry) { return entry.first == control; });
}

// Stops at the first refusal: values before it are already written, those after it are not tried.
// Entries stay registered either way.
bool TDataSource::UpdateRecord() {
  for (const auto& [control, pending] : pending_)
    if (!pending.write()) return false;
  return true;
}

void TDataSource::DropPendingValues() {
  for (const auto& [control, pending] : pending_) pending.drop();
}

void DeleteIfConfirmed(TClientDataSet& dataSet, const std::function<void()>& beforeDelete) {
  if (!Application().Dialogs().Confirm(Application().Title(), QStringLiteral("Delete record?")))
    return;
  // Runs only after the user agrees, so a declined question leaves an open editor untouched.
  if (beforeDelete) beforeDelete();
  dataSet.Delete();
}
