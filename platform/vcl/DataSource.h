#pragma once
// TDataSource: links data-aware controls to a dataset and turns the dataset's events into Qt
// signals and the window's data-change handler.
#include <QObject>
#include <functional>

#include "ClientDataSet.h"

class TDataSource : public QObject, public TDataSetObserver {
  Q_OBJECT
 public:
  explicit TDataSource(QObject* parent = nullptr);
  // Stops listening to the dataset, which must still exist.
  ~TDataSource() override;

  // REQUIRES: `dataSet` outlives this source, or SetDataSet(nullptr) is called before it goes.
  void SetDataSet(TClientDataSet* dataSet);
  TClientDataSet* DataSet() const { return dataSet_; }

  // Raised, through RunHandler, whenever the current record or the data of the view changes:
  // opening, scrolling, a new index, range or filter, an edit.
  std::function<void()> OnDataChange;

  void DataEvent(TDataEvent event) override;

 signals:
  void dataSetChanged();  // the view changed as a whole (deDataSetChange)
  void recordChanged();   // the current record's values changed (deRecordChange)
  void scrolled();        // the cursor moved in an unchanged view (deDataSetScroll)
  void stateChanged();    // browse, edit, insert, set-key (deUpdateState)
  void activeChanged();   // opened or closed (deActiveChange)

 private:
  TClientDataSet* dataSet_ = nullptr;
};

// The data controls' Delete: asks Confirm(Title(), "Delete record?") and deletes on OK.
void DeleteIfConfirmed(TClientDataSet& dataSet);
