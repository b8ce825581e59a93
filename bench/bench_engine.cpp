// Google Benchmark timings of the client dataset on a generated table, through its public
// operations as the windows call them.
//   bench_engine [--records=N] [Google Benchmark flags]   ($BENCH_RECORDS also sets N)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "BenchTable.h"
#include "ClientDataSet.h"
#include "Timing.h"
#include "ViewSetup.h"
#include "WindowCalls.h"
#include "Workload.h"

namespace {

using namespace workload;
namespace calls = window_calls;

// Set by main before the benchmarks run; the shared dataset and the benchmarks with their own
// dataset read it.
std::string gTablePath;
std::uint64_t gResidentAfterOpen = 0;  // measured first, while the process is fresh

// The dataset most benchmarks share, opened on first use; each benchmark sets the index, range
// and filter it needs before its timed loop.
struct SharedTable {
  TClientDataSet dataSet;
  Workload work;
  // Positions of the fields in the dataset, for the calls that take a field index and not a name.
  int lastName = 0, city = 0, phone = 0, balance = 0;

  SharedTable() {
    dataSet.SetFileName(gTablePath);
    dataSet.Open();
    // Needs the open dataset, reads every record once, and leaves the view in physical order.
    work = Pick(dataSet);
    lastName = dataSet.FieldByName(kLastName).Index();
    city = dataSet.FieldByName(kCity).Index();
    phone = dataSet.FieldByName(kPhone).Index();
    balance = dataSet.FieldByName(kBalance).Index();
  }
};

// The first call opens the table and picks the search values, which takes long on a large table,
// so the benchmarks call this before their timed loop.
SharedTable& Shared() {
  static SharedTable table;
  return table;
}

// Runs `prepare` untimed and `op` timed on every iteration (for use with UseManualTime).
template <class Prepare, class Op>
void TimeEach(benchmark::State& state, Prepare&& prepare, Op&& op) {
  for (auto _ : state) {
    prepare();
    // The measured seconds replace the library's own clock for this iteration, so `prepare` costs
    // running time but does not enter the result.
    state.SetIterationTime(SecondsOf(op));
  }
}

constexpr double kMiB = 1024.0 * 1024.0;

void BM_ReadFileBytes(benchmark::State& state) {
  std::uint64_t bytes = 0;
  // Reading the raw bytes gives a floor to hold BM_Open against, which has to make a dataset of
  // the same file.
  for (auto _ : state) bytes = ReadFileBytes(gTablePath);
  state.counters["file_MiB"] = static_cast<double>(bytes) / kMiB;
}

void BM_Open(benchmark::State& state) {
  // A dataset of its own, so that closing it does not disturb the shared one.
  TClientDataSet dataSet;
  dataSet.SetFileName(gTablePath);
  TimeEach(
      state, [&] { dataSet.Close(); }, [&] { dataSet.Open(); });
  const double fileBytes = static_cast<double>(FileSize(gTablePath));
  // Taken from main's measurement and not measured here, since memory freed by earlier iterations
  // may stay with the process and blur the growth.
  const auto resident = static_cast<double>(gResidentAfterOpen);
  state.counters["resident_MiB"] = resident / kMiB;
  state.counters["file_MiB"] = fileBytes / kMiB;
  // Bytes of memory per byte of file: 300 MiB resident for a 100 MiB file would give 3.0.
  state.counters["resident_per_file"] = resident / fileBytes;
}

void IndexBuild(benchmark::State& state, const char* fields) {
  SharedTable& t = Shared();
  // A fresh open each time, so that no index built earlier can be reused.
  TimeEach(
      state,
      [&] {
        // Plain needs an open dataset, so the filter, range and index are dropped before Close and
        // not after it.
        Plain(t.dataSet).Close();
        t.dataSet.Open();
      },
      [&] { t.dataSet.SetIndexFieldNames(fields); });
}
void BM_IndexLastName(benchmark::State& state) { IndexBuild(state, kLastName); }
void BM_IndexStateCityLastName(benchmark::State& state) { IndexBuild(state, kThreeFieldIndex); }

// A key search over the LastName keys, half of them absent.
template <class Search>
void KeySearch(benchmark::State& state, Search&& search) {
  SharedTable& t = Shared();
  TClientDataSet& dataSet = IndexedOn(t.dataSet, kLastName);
  const auto& keys = t.work.lastNameKeys;
  std::size_t next = 0;
  for (auto _ : state) {
    search(dataSet, keys[next]);
    // Wraps to the first key after the last: with 1,000 keys, iteration 1,001 searches key 0
    // again. Present and absent keys alternate, so both kinds get an even share.
    next = next + 1 == keys.size() ? 0 : next + 1;
  }
}
void BM_FindKey(benchmark::State& state) {
  KeySearch(state, [](TClientDataSet& ds, const std::string& key) {
    // The result is otherwise unused; DoNotOptimize keeps the compiler from dropping it.
    benchmark::DoNotOptimize(calls::FindKey(ds, key));
  });
}
void BM_FindNearest(benchmark::State& state) {
  KeySearch(state, [](TClientDataSet& ds, const std::string& key) { calls::FindNearest(ds, key); });
}
void BM_GotoKey(benchmark::State& state) {
  // Fetched before KeySearch starts its loop, and captured by value, so the search itself pays for
  // no field lookup by name.
  const int field = Shared().lastName;
  KeySearch(state, [field](TClientDataSet& ds, const std::string& key) {
    benchmark::DoNotOptimize(calls::GotoKey(ds, field, key));
  });
}
void BM_GotoNearest(benchmark::State& state) {
  const int field = Shared().lastName;
  KeySearch(state, [field](TClientDataSet& ds, const std::string& key) {
    calls::GotoNearest(ds, field, key);
  });
}
void BM_LocateIndexed(benchmark::State& state) {
  SharedTable& t = Shared();
  TClientDataSet& dataSet = IndexedOn(t.dataSet, kLastName);
  std::vector<Variant> keyValues;
  // The variant arrays are built ahead of the loop, because the window also builds them before it
  // starts timing.
  for (const std::string& key : t.work.lastNameKeys) keyValues.push_back(calls::KeyValues({key}));
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calls::Locate(dataSet, kLastName, keyValues[next]));
    next = next + 1 == keyValues.size() ? 0 : next + 1;
  }
}

void BM_ScanAbsentPhone(benchmark::State& state) {
  SharedTable& t = Shared();
  TClientDataSet& dataSet = Plain(t.dataSet);
  // No record holds this phone, so each scan runs through the whole table: the worst case.
  for (auto _ : state)
    benchmark::DoNotOptimize(calls::StartScan(dataSet, t.phone, t.work.absentPhone));
}

void BM_LocateCityFirstName(benchmark::State& state) {
  SharedTable& t = Shared();
  TClientDataSet& dataSet = Plain(t.dataSet);
  const Variant keyValues = calls::KeyValues({t.work.locateCity, t.work.locateFirstName});
  for (auto _ : state)
    benchmark::DoNotOptimize(calls::Locate(dataSet, "City;FirstName", keyValues));
  // Read after the loop, while the cursor is still on the record found. A match at record 990,000
  // of 1,000,000 gives 99, which shows how far each search had to go.
  state.counters["at_percent"] = 100.0 * dataSet.RecNo() / dataSet.RecordCount();
}

void BM_LookupTwoResults(benchmark::State& state) {
  SharedTable& t = Shared();
  TClientDataSet& dataSet = Plain(t.dataSet);
  const Variant keyValues = calls::KeyValues({t.work.locateCity, t.work.locateFirstName});
  // Uses the same key pair as BM_LocateCityFirstName, so the two searches look for the same record
  // and their times can be compared.
  for (auto _ : state)
    benchmark::DoNotOptimize(calls::Lookup(dataSet, "City;FirstName", keyValues, "LastName;Phone"));
}

// Ranges on the two-field index State;LastName holding about 5% of the records.
constexpr const char* kTwoFieldIndex = "State;LastName";

void BM_SetRange(benchmark::State& state) {
  SharedTable& t = Shared();
  TClientDataSet& dataSet = IndexedOn(t.dataSet, kTwoFieldIndex);
  TimeEach(
      state, [&] { dataSet.CancelRange(); },
      [&] { calls::SetRange(dataSet, t.work.rangeStart, t.work.rangeEnd); });
  // The last iteration's range is still on, so this counts the records inside it: about 50,000 for
  // a table of 1,000,000.
  state.counters["records"] = dataSet.RecordCount();
}

void BM_ApplyRange(benchmark::State& state) {
  SharedTable& t = Shared();
  TClientDataSet& dataSet = IndexedOn(t.dataSet, kTwoFieldIndex);
  TimeEach(
      state, [&] { dataSet.CancelRange(); },
      [&] {
        // The field names stand in the order of the index, State then LastName, and the bounds
        // from Pick have the same order.
        calls::ApplyRange(dataSet, {kState, kLastName}, t.work.rangeStart, t.work.rangeEnd);
      });
  state.counters["records"] = dataSet.RecordCount();
}

void BM_WalkRangeReadingBalance(benchmark::State& state) {
  SharedTable& t = Shared();
  TClientDataSet& dataSet = IndexedOn(t.dataSet, kTwoFieldIndex);
  // Set once, outside the loop: the walk only moves the cursor, so the range stays as it is for
  // all iterations.
  calls::SetRange(dataSet, t.work.rangeStart, t.work.rangeEnd);
  for (auto _ : state) benchmark::DoNotOptimize(calls::WalkReading(dataSet, t.balance));
  state.counters["records"] = dataSet.RecordCount();
}

void BM_CancelRange(benchmark::State& state) {
  SharedTable& t = Shared();
  TClientDataSet& dataSet = IndexedOn(t.dataSet, kTwoFieldIndex);
  TimeEach(
      state, [&] { calls::SetRange(dataSet, t.work.rangeStart, t.work.rangeEnd); },
      [&] { dataSet.CancelRange(); });
}

void FilterOn(benchmark::State& state, const char* expression, TFilterOptions options) {
  TClientDataSet& dataSet = Plain(Shared().dataSet);
  int records = 0;
  TimeEach(
      state,
      [&] {
        dataSet.SetFiltered(false);
        // Empties the expression while filtering is off, so each timed call starts from no
        // expression and has to take in the text again.
        dataSet.SetFilter("");
        dataSet.SetFilterOptions(options);
      },
      [&] { records = calls::FilterOn(dataSet, expression); });
  state.counters["records"] = records;
  dataSet.SetFiltered(false);
  // The shared dataset goes on to other benchmarks, and Plain and IndexedOn do not touch the
  // options. Left on, foCaseInsensitive would also apply to the filter that
  // BM_FindNextAllUnfiltered sets.
  dataSet.SetFilterOptions(0);
}
void BM_FilterStateBalance(benchmark::State& state) { FilterOn(state, kStateBalanceFilter, 0); }
void BM_FilterPrefixCaseInsensitive(benchmark::State& state) {
  FilterOn(state, kPrefixFilter, foCaseInsensitive);
}

void BM_FindNextAllUnfiltered(benchmark::State& state) {
  TClientDataSet& dataSet = Plain(Shared().dataSet);
  // Only the text is set; filtering stays off, as Plain left it. FindFirst and FindNext thus look
  // for matching records in a view that still holds all of them.
  dataSet.SetFilter(kStateBalanceFilter);
  std::uint32_t visited = 0;
  for (auto _ : state) visited = calls::FindAll(dataSet);
  state.counters["records"] = visited;
}

void BM_WalkLastNameOrderReadingCity(benchmark::State& state) {
  SharedTable& t = Shared();
  TClientDataSet& dataSet = IndexedOn(t.dataSet, kLastName);
  // Visits the records in LastName order while reading another field, so the reads do not follow
  // the physical order of the table.
  for (auto _ : state) benchmark::DoNotOptimize(calls::WalkReading(dataSet, t.city));
}

void BM_CloseAfterOneChange(benchmark::State& state) {
  // The edit goes to a copy, so the generated table that the other benchmarks share stays
  // unchanged.
  const std::string scratch = BenchDataDir() + "/close-scratch.cds";
  TClientDataSet dataSet;
  dataSet.SetFileName(scratch);
  TimeEach(
      state,
      [&] {
        // A new copy for each iteration, so that each starts from the same file and makes exactly
        // one change to it.
        CopyFileSynced(gTablePath, scratch);
        dataSet.Open();
        calls::EditBalance(dataSet);
      },
      [&] { dataSet.Close(); });
  // The last timed call has closed the dataset by now, so the file is no longer in use by it.
  RemoveFile(scratch);
}

}  // namespace

// For benchmarks built on TimeEach, which reports its own times; the BIG and SMALL ones let the
// library time the whole loop body.
#define TIMED_EACH(fn) BENCHMARK(fn)->UseManualTime()->Unit(benchmark::kMillisecond)
#define BIG(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)
#define SMALL(fn) BENCHMARK(fn)->Unit(benchmark::kMicrosecond)

BIG(BM_ReadFileBytes);
TIMED_EACH(BM_Open);
TIMED_EACH(BM_IndexLastName);
TIMED_EACH(BM_IndexStateCityLastName);
SMALL(BM_FindKey);
SMALL(BM_FindNearest);
SMALL(BM_GotoKey);
SMALL(BM_GotoNearest);
SMALL(BM_LocateIndexed);
BIG(BM_ScanAbsentPhone);
BIG(BM_LocateCityFirstName);
BIG(BM_LookupTwoResults);
// The later Unit call replaces the milliseconds set inside the macro.
TIMED_EACH(BM_SetRange)->Unit(benchmark::kMicrosecond);
TIMED_EACH(BM_ApplyRange)->Unit(benchmark::kMicrosecond);
BIG(BM_WalkRangeReadingBalance);
TIMED_EACH(BM_CancelRange)->Unit(benchmark::kMicrosecond);
TIMED_EACH(BM_FilterStateBalance);
TIMED_EACH(BM_FilterPrefixCaseInsensitive);
BIG(BM_FindNextAllUnfiltered);
BIG(BM_WalkLastNameOrderReadingCity);
// A fixed count, since each iteration copies the whole table untimed. Left to choose, the library
// would look at the timed Close alone and could ask for many more copies.
TIMED_EACH(BM_CloseAfterOneChange)->Iterations(5);

int main(int argc, char** argv) {
  // Takes the record count out of argv first; left there, it would be refused below as an
  // unrecognized argument.
  const std::uint32_t records = RecordCountArgument(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  try {
    gTablePath = EnsureSampleTable(BenchDataDir(), records);
    // Lives only inside this block, so its memory is released before the benchmarks open datasets
    // of their own.
    TClientDataSet dataSet;
    dataSet.SetFileName(gTablePath);
    const std::uint64_t before = ResidentBytes();
    dataSet.Open();
    gResidentAfterOpen = ResidentBytes() - before;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_engine: %s\n", error.what());
    return 1;
  }
  // Added before the run, because the reporters print the context ahead of the results.
  benchmark::AddCustomContext("table", gTablePath);
  benchmark::AddCustomContext("records", std::to_string(records));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
