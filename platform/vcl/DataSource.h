#pragma once
// TDataSource: links data-aware controls to a dataset and turns the dataset's events into Qt
// signals and the window's data-change handler.
//
// The window's handler hears of a change at once; the controls hear of it from the event loop,
// after the operation that caused it, as painting follows it: the source notes which kinds of
// event came and posts one event for them all, so that an operation costs what the dataset does
// and not what the controls (and assistive technology, through them) do to show it. However many
// events an operation causes, each signal is emitted once.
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
  // Posts the event that tells the controls, unless one is on its way already. A timed operation
  // calls it before it starts, so that the events it causes cost no more than their marks.
  void PostDelivery();
  // Emits now the signals of the events that came since the controls were last told: for a
  // control's own moves (a key in the grid), which it shows before the user's next key.
  void DeliverEvents();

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

 protected:
  bool event(QEvent* event) override;

 private:
  TClientDataSet* dataSet_ = nullptr;
  unsigned owed_ = 0;    // the signals owed, one bit each
  bool posted_ = false;  // an event to deliver them is on its way
  std::vector<std::pair<QObject*, TPendingValue>> pending_;
};

// The data controls' Delete: asks Confirm(Title(), "Delete record?") and deletes on OK, after
// `beforeDelete` (which the grid uses to close its cell editor).
void DeleteIfConfirmed(TClientDataSet& dataSet, const std::function<void()>& beforeDelete = {});
