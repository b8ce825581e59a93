#pragma once
// The view a timed operation starts from, set outside the time: the filter off, no range, and
// the index named (none for physical order). Each REQUIRES an open dataset.
#include "ClientDataSet.h"

inline TClientDataSet& IndexedOn(TClientDataSet& dataSet, const char* fields) {
  dataSet.SetFiltered(false);
  dataSet.CancelRange();
  dataSet.SetIndexFieldNames(fields);
  return dataSet;
}

// Physical order, no range, no filter.
inline TClientDataSet& Plain(TClientDataSet& dataSet) { return IndexedOn(dataSet, ""); }
