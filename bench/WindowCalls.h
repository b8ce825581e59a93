#pragma once
// The dataset operations exactly as the two windows make them, so that a benchmark times what
// a user's click costs. Each REQUIRES an open dataset.
#include <cstdint>
#include <string>
#include <vector>

#include "ClientDataSet.h"

namespace window_calls {

// Start Scan: with controls disabled, walks the view from First comparing Fields[fieldIndex] as a
// variant with the text as a string variant. True when found (the cursor stays there).
bool StartScan(TClientDataSet& dataSet, int fieldIndex, const std::string& text);

bool FindKey(TClientDataSet& dataSet, const std::string& text);
void FindNearest(TClientDataSet& dataSet, const std::string& text);
// SetKey, the field written as a string (Goto Key trims it, Goto Nearest does not), then search.
bool GotoKey(TClientDataSet& dataSet, int fieldIndex, const std::string& text);
void GotoNearest(TClientDataSet& dataSet, int fieldIndex, const std::string& text);

// The criteria grid's values as Locate and Lookup take them: a variant array of strings. The
// window builds it before it starts timing.
Variant KeyValues(const std::vector<std::string>& values);
bool Locate(TClientDataSet& dataSet, const std::string& keyFields, const Variant& keyValues);
Variant Lookup(TClientDataSet& dataSet, const std::string& keyFields, const Variant& keyValues,
               const std::string& resultFields);

// Set Range: both lists in one call, values untrimmed.
void SetRange(TClientDataSet& dataSet, const std::vector<std::string>& start,
              const std::vector<std::string>& end);
// Apply Range: SetRangeStart, each named field := trimmed start value; SetRangeEnd, the same with
// the end values; ApplyRange. Key Exclusive unticked.
void ApplyRange(TClientDataSet& dataSet, const std::vector<std::string>& fieldNames,
                const std::vector<std::string>& start, const std::vector<std::string>& end);

// Apply Filter Expression then Apply Filter (filtering on); returns RecordCount, which the
// status bar shows next.
int FilterOn(TClientDataSet& dataSet, const std::string& expression);

// FindFirst, then FindNext until it fails; returns the number of records visited.
std::uint32_t FindAll(TClientDataSet& dataSet);

// An edit through the data grid: Edit, a Balance different from the current record's, Post.
void EditBalance(TClientDataSet& dataSet);

// First, then Next to the end reading Fields[fieldIndex] as a variant on every record; returns
// the number of non-null values read.
std::uint32_t WalkReading(TClientDataSet& dataSet, int fieldIndex);

}  // namespace window_calls
