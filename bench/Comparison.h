#pragma once
// The engine and SQLite in memory doing the same work on the same table, in one run.
#include <cstdint>
#include <string>
#include <vector>

struct ComparisonOptions {
  int repetitions = 5;  // of each whole-table operation; the median is kept
  int keyBatches = 21;  // of each key search over all keys; the median per search is kept
};

// One operation measured on both sides: seconds, or bytes for the memory row.
struct Measurement {
  std::string operation;  // as the windows do it
  std::string peer;       // what SQLite does for it
  bool isBytes = false;
  double engine = 0;
  double sqlite = 0;
  // What each side found (records, matches), so that a row can be checked to be the same work.
  // Negative: not comparable for this operation.
  std::int64_t engineResult = -1;
  std::int64_t sqliteResult = -1;

  double Ratio() const { return engine > 0 ? sqlite / engine : 0; }
  bool ResultsDiffer() const {
    return engineResult >= 0 && sqliteResult >= 0 && engineResult != sqliteResult;
  }
};

struct SizeResult {
  std::uint32_t records = 0;
  std::uint64_t fileBytes = 0;
  double readFileSeconds = 0;  // reading the table file's bytes: the floor for Open
  std::vector<Measurement> rows;
};

// Open, SQLite's load and the memory after them are measured in fresh processes (ColdStart.h);
// everything else in this one. The SQLite copy of the table is written next to it when absent.
SizeResult CompareWithSqlite(const std::string& tablePath, const ComparisonOptions& options);
