#include "DataSource.h"

#include "Application.h"
#include "EventBridge.h"

TDataSource::TDataSource(QObject* parent) : QObject(parent) {}

TDataSource::~TDataSource() { SetDataSet(nullptr); }

void TDataSource::SetDataSet(TClientDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_) dataSet_->RemoveObserver(this);
  dataSet_ = dataSet;
  if (dataSet_) dataSet_->AddObserver(this);
  emit dataSetChanged();
}

void TDataSource::DataEvent(TDataEvent event) {
  switch (event) {
    case TDataEvent::deDataSetChange:
      emit dataSetChanged();
      break;
    case TDataEvent::deRecordChange:
      emit recordChanged();
      break;
    case TDataEvent::deDataSetScroll:
      emit scrolled();
      break;
    case TDataEvent::deUpdateState:
      emit stateChanged();
      return;
    case TDataEvent::deActiveChange:
      emit activeChanged();
      if (!dataSet_ || !dataSet_->Active()) return;  // closing changes no record to show
      break;
  }
  if (OnDataChange) RunHandler(OnDataChange);
}

void TDataSource::AddPendingValue(QObject* control, TPendingValue pending) {
  RemovePendingValue(control);
  pending_.emplace_back(control, std::move(pending));
  connect(control, &QObject::destroyed, this, [this, control] { RemovePendingValue(control); });
}

void TDataSource::RemovePendingValue(QObject* control) {
  std::erase_if(pending_, [control](const auto& entry) { return entry.first == control; });
}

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
  if (beforeDelete) beforeDelete();
  dataSet.Delete();
}
