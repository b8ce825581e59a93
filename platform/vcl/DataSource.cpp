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
    case TDataEvent::deDataSetChange: emit dataSetChanged(); break;
    case TDataEvent::deRecordChange: emit recordChanged(); break;
    case TDataEvent::deDataSetScroll: emit scrolled(); break;
    case TDataEvent::deUpdateState: emit stateChanged(); return;
    case TDataEvent::deActiveChange:
      emit activeChanged();
      if (!dataSet_ || !dataSet_->Active()) return;  // closing changes no record to show
      break;
  }
  if (OnDataChange) RunHandler(OnDataChange);
}

void DeleteIfConfirmed(TClientDataSet& dataSet) {
  if (Application().Dialogs().Confirm(Application().Title(), QStringLiteral("Delete record?")))
    dataSet.Delete();
}
