/*
 * Performs searches, ranges, filters, edits and walks on a dataset handed in by the caller,
 * turning plain strings into the variants or field writes that each dataset call takes. The
 * functions keep no state of their own: cursor, range, filter and search key live in the dataset
 * and stay as the call left them. Index and filter options are therefore the caller's to set
 * beforehand.
 */
#include "WindowCalls.h"

#include "SysUtils.h"
#include "Workload.h"

namespace window_calls {

namespace {

std::vector<Variant> StringValues(const std::vector<std::string>& values) {
  return std::vector<Variant>(values.begin(), values.end());
}

}  // namespace

bool StartScan(TClientDataSet& dataSet, int fieldIndex, const std::string& text) {
  // Every way out has to undo this call, so EnableControls stands both in the catch block and
  // after the loop.
  dataSet.DisableControls();
  bool found = false;
  try {
    dataSet.First();
    // Fetched once: the same field object gives the current record's value as the cursor moves.
    const TField& field = dataSet.Fields(fieldIndex);
    const Variant searchFor(text);
    while (!dataSet.Eof()) {
      if (field.ValueEquals(searchFor)) {
        found = true;
        break;
      }
      dataSet.Next();
    }
  } catch (...) {
    dataSet.EnableControls();
    throw;
  }
  dataSet.EnableControls();
  return found;
}

bool FindKey(TClientDataSet& dataSet, const std::string& text) {
  return dataSet.FindKey({Variant(text)});
}

void FindNearest(TClientDataSet& dataSet, const std::string& text) {
  dataSet.FindNearest({Variant(text)});
}

bool GotoKey(TClientDataSet& dataSet, int fieldIndex, const std::string& text) {
  // SetKey must come first: it makes the field write below fill the search key instead of the
  // record.
  dataSet.SetKey();
  dataSet.Fields(fieldIndex).SetAsString(Trim(text));
  return dataSet.GotoKey();
}

void GotoNearest(TClientDataSet& dataSet, int fieldIndex, const std::string& text) {
  dataSet.SetKey();
  dataSet.Fields(fieldIndex).SetAsString(text);
  dataSet.GotoNearest();
}

Variant KeyValues(const std::vector<std::string>& values) {
  Variant array = Variant::CreateArray(static_cast<int>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) array[static_cast<int>(i)] = Variant(values[i]);
  return array;
}

bool Locate(TClientDataSet& dataSet, const std::string& keyFields, const Variant& keyValues) {
  return dataSet.Locate(keyFields, keyValues, TLocateOptions{});
}

Variant Lookup(TClientDataSet& dataSet, const std::string& keyFields, const Variant& keyValues,
               const std::string& resultFields) {
  return dataSet.Lookup(keyFields, keyValues, resultFields);
}

void SetRange(TClientDataSet& dataSet, const std::vector<std::string>& start,
              const std::vector<std::string>& end) {
  dataSet.SetRange(StringValues(start), StringValues(end));
}

void ApplyRange(TClientDataSet& dataSet, const std::vector<std::string>& fieldNames,
                const std::vector<std::string>& start, const std::vector<std::string>& end) {
  // Names and values are paired by position, so each list needs at least as many values as
  // fieldNames. It runs once after SetRangeStart and once after SetRangeEnd, which makes both
  // bounds inclusive.
  const auto writeBound = [&](const std::vector<std::string>& values) {
    dataSet.SetKeyExclusive(false);
    for (std::size_t row = 0; row < fieldNames.size(); ++row)
      dataSet.FieldByName(fieldNames[row]).SetAsVariant(Variant(Trim(values[row])));
  };
  dataSet.SetRangeStart();
  writeBound(start);
  dataSet.SetRangeEnd();
  writeBound(end);
  dataSet.ApplyRange();
}

int FilterOn(TClientDataSet& dataSet, const std::string& expression) {
  dataSet.SetFilter(expression);
  dataSet.SetFiltered(true);
  // The count is part of what callers time, along with setting the filter.
  return dataSet.RecordCount();
}

std::uint32_t FindAll(TClientDataSet& dataSet) {
  if (!dataSet.FindFirst()) return 0;
  // FindFirst has already reached one record.
  std::uint32_t visited = 1;
  while (dataSet.FindNext()) ++visited;
  return visited;
}

void EditBalance(TClientDataSet& dataSet) {
  dataSet.Edit();
  TField& balance = dataSet.FieldByName(workload::kBalance);
  // Switches between two values so that Post carries a real change: 1234.56 becomes 1234.57, and
  // anything else becomes 1234.56.
  balance.SetAsString(balance.AsString() == "1234.56" ? "1234.57" : "1234.56");
  dataSet.Post();
}

std::uint32_t WalkReading(TClientDataSet& dataSet, int fieldIndex) {
  std::uint32_t nonNull = 0;
  dataSet.First();
  while (!dataSet.Eof()) {
    // The field is fetched anew for every record, so a timed walk includes that access; the count
    // gives the caller a result that depends on each read.
    if (!dataSet.Fields(fieldIndex).AsVariant().IsNull()) ++nonNull;
    dataSet.Next();
  }
  return nonNull;
}

}  // namespace window_calls
