#pragma once
// TDataSource: links data-aware controls to a dataset and turns the dataset's events into Qt
// signals and the window's data-change handler.
#include <QObject>
#include <functional>
#include <utility>
#include <vector>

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

  // A control that holds a value not yet written to the record (the grid's open cell editor)
  // registers how to write it and how to drop it; the registration ends with the control.
  struct TPendingValue {
    std::function<bool()> write;  // false when the value was refused (its error shown)
    std::function<void()> drop;
  };
  void AddPendingValue(QObject* control, TPendingValue pending);
  void RemovePendingValue(QObject* control);
  // Before the record is posted or left: every pending value is written. False when one was
  // refused; the caller then leaves the record as it is.
  bool UpdateRecord();
  // The record's edit is being cancelled: pending values are forgotten.
  void DropPendingValues();

 signals:
  void dataSetChanged();  // the view changed as a whole (deDataSetChange), or another dataset set
  void recordChanged();   // the current record's values changed (deRecordChange)
  void scrolled();        // the cursor moved in an unchanged view (deDataSetScroll)
  void stateChanged();    // browse, edit, insert, set-key (deUpdateState)
  void activeChanged();   // opened or closed (deActiveChange)

 private:
  TClientDataSet* dataSet_ = nullptr;
  std::vector<std::pair<QObject*, TPendingValue>> pending_;
};

// The data controls' Delete: asks Confirm(Title(), "Delete record?") and deletes on OK, after
// `beforeDelete` (which the grid uses to close its cell editor).
void DeleteIfConfirmed(TClientDataSet& dataSet, const std::function<void()>& beforeDelete = {});
