#pragma once
// Fixtures of the suites that drive the engine through a dataset (dataset, index and store): small
// tables written to a scratch folder, opened by a dataset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientDataSet.h"
#include "store/ColumnStore.h"

// A table from field definitions and rows of cell texts; an empty text is a null cell, other
// texts are read as the field's type ("2024-01-31" for dates, "True"/"False" for booleans).
ColumnStore MakeStore(const std::vector<FieldDef>& fields,
                      const std::vector<std::vector<std::string>>& rows);

// The customers table the tests share: CustNo (integer), LastName (text), State (text), Balance
// (float), Joined (date), Active (boolean), "Credit Limit" (integer). Physical order is not the
// order of any field; LastName repeats and has an empty value, State repeats.
ColumnStore Customers();

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Records the events a dataset sends.
class EventLog : public TDataSetObserver {
 public:
  void DataEvent(TDataEvent event) override { events.push_back(event); }
  std::vector<TDataEvent> events;
};

// A dataset opened on a scratch copy of a table.
class DataSetTest : public testing::Test {
 protected:
  void OpenTable(const ColumnStore& store, const std::string& indexFieldNames = "");
  void OpenCustomers(const std::string& indexFieldNames = "") {
    OpenTable(Customers(), indexFieldNames);
  }
  // The values of one field over the whole view, in view order, as texts ("" for empty).
  std::vector<std::string> Column(const std::string& field);
  // The value of a field in the current record, as text.
  std::string Current(const std::string& field) { return ds.FieldByName(field).AsString(); }

  ScratchFolder folder;
  std::string path = folder.File("table.cds");
  TClientDataSet ds;
};

// The message of the exception `action` throws, or "no error".
template <class Action>
std::string MessageOf(Action&& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no error";
}
