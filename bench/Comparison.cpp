/*
 * Times a list of table operations on the engine's data set and on an in-memory SQLite database,
 * and returns a row of figures for each. SideBySide::Run fixes the order: open the data set, pick
 * the search values, bring the SQLite file up to date, take the cold-start figures, load SQLite,
 * then measure through Whole and PerKey, which append to rows_. The steps share one data set and
 * one database, so later ones depend on the indexes and view that earlier ones leave. The closing
 * operations are measured last because they move the data set to a scratch file and change
 * SQLite's rows.
 */
#include "Comparison.h"

#include <filesystem>
#include <functional>
#include <memory>

#include "BenchTable.h"
#include "ClientDataSet.h"
#include "ColdStart.h"
#include "SqliteDb.h"
#include "Timing.h"
#include "ViewSetup.h"
#include "WindowCalls.h"
#include "Workload.h"

namespace {

using namespace workload;
namespace calls = window_calls;

// One side of an operation: an untimed preparation before each repetition, then the timed run,
// which returns what it found (negative when there is nothing to compare).
struct Side {
  std::function<void()> prepare;
  std::function<std::int64_t()> run;
};
using KeySearch = std::function<bool(const std::string&)>;

// For sides without setup: Whole calls prepare unconditionally, and calling an empty std::function
// throws.
void Nothing() {}

// Serves for a single Run, which moves rows_ out into its result.
class SideBySide {
 public:
  SideBySide(const std::string& tablePath, const ComparisonOptions& options)
      : tablePath_(tablePath), options_(options) {}

  SizeResult Run();

 private:
  // Alternates the two sides, repetition by repetition, so that both see the same machine.
  void Whole(const char* operation, const char* peer, const Side& engine, const Side& sqlite);
  // Each side searches for every key in turn, `keyBatches` times; the figure is per search.
  // `compareFound`: both sides report whether they found each key.
  void PerKey(const char* operation, const char* peer, const KeySearch& engine,
              const KeySearch& sqlite, bool compareFound);

  void PrepareSqliteCopy();
  bool SqliteFinds(SqliteStatement& query, const std::string& key);

  void CloseEngine() {
    // A data set that a timed Close has already closed is left alone, so the preparations can call
    // this in every repetition.
    if (dataSet_.Active()) Plain(dataSet_).Close();
  }
  int FieldIndex(const char* name) { return dataSet_.FieldByName(name).Index(); }

  std::string tablePath_;
  std::string sqlitePath_;
  ComparisonOptions options_;
  TClientDataSet dataSet_;
  // Null until Run has taken the cold-start figures. The statements prepared on it are local to
  // Run, so they are finalised before this member closes the connection.
  std::unique_ptr<SqliteDb> sqlite_;
  Workload work_;
  std::vector<Measurement> rows_;
};

void SideBySide::Whole(const char* operation, const char* peer, const Side& engine,
                       const Side& sqlite) {
  // The results are overwritten by each repetition, so the row ends up with the last ones, while
  // the times are reduced to their median.
  Measurement row{operation, peer};
  std::vector<double> engineTimes, sqliteTimes;
  for (int rep = 0; rep < options_.repetitions; ++rep) {
    engine.prepare();
    engineTimes.push_back(SecondsOf([&] { row.engineResult = engine.run(); }));
    sqlite.prepare();
    sqliteTimes.push_back(SecondsOf([&] { row.sqliteResult = sqlite.run(); }));
  }
  row.engine = Median(engineTimes);
  row.sqlite = Median(sqliteTimes);
  rows_.push_back(row);
}

void SideBySide::PerKey(const char* operation, const char* peer, const KeySearch& engine,
                        const KeySearch& sqlite, bool compareFound) {
  Measurement row{operation, peer};
  const auto& keys = work_.lastNameKeys;
  // Makes one pass over the keys and returns the seconds per search: 1000 keys in 2 ms give 2 us.
  // The count restarts at zero, so it covers one pass and not all keyBatches of them. The key list
  // must not be empty, as its size is the divisor.
  auto batch = [&keys](const KeySearch& search, std::int64_t& found) {
    found = 0;
    return SecondsOf([&] {
             for (const std::string& key : keys) found += search(key) ? 1 : 0;
           }) /
           static_cast<double>(keys.size());
  };
  std::vector<double> engineTimes, sqliteTimes;
  for (int rep = 0; rep < options_.keyBatches; ++rep) {
    engineTimes.push_back(batch(engine, row.engineResult));
    sqliteTimes.push_back(batch(sqlite, row.sqliteResult));
  }
  row.engine = Median(engineTimes);
  row.sqlite = Median(sqliteTimes);
  // The nearest searches return true for every key, so their counts would say nothing; -1 keeps
  // ResultsDiffer from comparing them.
  if (!compareFound) row.engineResult = row.sqliteResult = -1;
  rows_.push_back(row);
}

// SQLite's own file of the same table, written once next to the table file.
void SideBySide::PrepareSqliteCopy() {
  namespace fs = std::filesystem;
  // Same directory and stem as the table: data/t.cds gives data/t.sqlite.
  sqlitePath_ = fs::path(tablePath_).replace_extension(".sqlite").string();
  // A copy older than the table is written again, as the table may have been regenerated since.
  // Existence is tested first because last_write_time throws for a missing file. The data set must
  // already be open, since the copy is filled from it.
  if (!fs::exists(sqlitePath_) ||
      fs::last_write_time(sqlitePath_) < fs::last_write_time(tablePath_))
    WriteSqliteCopy(dataSet_, sqlitePath_);
  ReadFileBytes(sqlitePath_);  // into the page cache, as the table file is
}

// The outcome is saved before the reset, and the reset is needed because SQLite refuses to bind to
// a statement that has been stepped and not reset.
bool SideBySide::SqliteFinds(SqliteStatement& query, const std::string& key) {
  query.BindText(1, key);
  const bool found = query.Step();
  query.Reset();
  return found;
}

SizeResult SideBySide::Run() {
  SizeResult result;
  result.fileBytes = FileSize(tablePath_);
  dataSet_.SetFileName(tablePath_);
  dataSet_.Open();
  result.records = static_cast<std::uint32_t>(dataSet_.RecordCount());
  work_ = Pick(dataSet_);
  PrepareSqliteCopy();
  // Looked up once here, so that finding a field by name is not part of the timed work.
  const int phone = FieldIndex(kPhone), balance = FieldIndex(kBalance), city = FieldIndex(kCity),
            lastName = FieldIndex(kLastName);

  // The children open both files, so this has to follow PrepareSqliteCopy.
  const ColdStart cold = MeasureColdStart(tablePath_, sqlitePath_, options_.repetitions);
  result.readFileSeconds = cold.readSeconds;
  // PrintTable looks this row up by its exact operation text, and the memory row at the end too,
  // so a changed wording must be changed in Report.cpp as well.
  rows_.push_back({"Open the table file", "load its own db file into memory", false,
                   cold.openSeconds, cold.loadSeconds});
  sqlite_ = LoadIntoMemory(sqlitePath_);

  // IF EXISTS covers the first repetition, when there is nothing to drop yet. Dropping in the
  // preparation makes each timed CREATE INDEX do the full work, and the index made by the last
  // repetition stays for the queries further down.
  auto dropIndex = [&](const char* name) {
    return [this, name] { sqlite_->Exec(std::string("DROP INDEX IF EXISTS ") + name); };
  };
  // Each repetition asks for its index on a freshly opened data set, the counterpart of dropping
  // SQLite's index.
  auto reopen = [&] {
    CloseEngine();
    dataSet_.Open();
  };
  Whole("Index on LastName", "CREATE INDEX on LastName",
        {reopen,
         [&] {
           dataSet_.SetIndexFieldNames(kLastName);
           return -1;
         }},
        {dropIndex("by_last_name"), [&] {
           sqlite_->Exec("CREATE INDEX by_last_name ON customers(LastName)");
           return -1;
         }});
  Whole(
      "Index on State;City;LastName", "CREATE INDEX on (State, City, LastName)",
      {reopen,
       [&] {
         dataSet_.SetIndexFieldNames(kThreeFieldIndex);
         return -1;
       }},
      {dropIndex("by_state_city_last_name"), [&] {
         sqlite_->Exec("CREATE INDEX by_state_city_last_name ON customers(State, City, LastName)");
         return -1;
       }});

  // The operation before this left the three-field index selected, while the key searches below
  // are on LastName.
  IndexedOn(dataSet_, kLastName);
  // Prepared once, outside the timing, so that a search costs a bind, a step and a reset but no
  // parsing of SQL.
  SqliteStatement point(*sqlite_, "SELECT rowid FROM customers WHERE LastName = ?1 LIMIT 1");
  SqliteStatement nearest(*sqlite_,
                          "SELECT rowid FROM customers WHERE LastName >= ?1 "
                          "ORDER BY LastName LIMIT 1");
  const KeySearch pointQuery = [&](const std::string& key) { return SqliteFinds(point, key); };
  const KeySearch nearestQuery = [&](const std::string& key) { return SqliteFinds(nearest, key); };
  PerKey(
      "FindKey on LastName, half missing", "indexed point query",
      [&](const std::string& key) { return calls::FindKey(dataSet_, key); }, pointQuery, true);
  PerKey(
      "GotoKey on LastName, half missing", "indexed point query",
      [&](const std::string& key) { return calls::GotoKey(dataSet_, lastName, key); }, pointQuery,
      true);
  PerKey(
      "FindNearest on LastName", ">= ? ORDER BY LastName LIMIT 1",
      [&](const std::string& key) {
        calls::FindNearest(dataSet_, key);
        return true;
      },
      nearestQuery, false);
  PerKey(
      "GotoNearest on LastName", ">= ? ORDER BY LastName LIMIT 1",
      [&](const std::string& key) {
        calls::GotoNearest(dataSet_, lastName, key);
        return true;
      },
      nearestQuery, false);

  // With a phone that no record has, LIMIT 1 cannot end the query early and the whole table is
  // searched.
  SqliteStatement byPhone(*sqlite_, "SELECT rowid FROM customers WHERE Phone = ?1 LIMIT 1");
  Whole("Start Scan for an absent Phone", "WHERE Phone = ? (full scan)",
        {[&] { Plain(dataSet_); },
         [&] { return calls::StartScan(dataSet_, phone, work_.absentPhone) ? 1 : 0; }},
        {Nothing, [&] { return SqliteFinds(byPhone, work_.absentPhone) ? 1 : 0; }});

  SqliteStatement byPair(*sqlite_,
                         "SELECT rowid FROM customers WHERE City = ?1 AND FirstName = ?2 LIMIT 1");
  const Variant pair = calls::KeyValues({work_.locateCity, work_.locateFirstName});
  Whole("Locate City;FirstName, match near the end", "WHERE City = ? AND FirstName = ? LIMIT 1",
        {[&] { Plain(dataSet_); },
         [&]() -> std::int64_t {
           // RecNo can be set against SQLite's rowid because WriteSqliteCopy inserts the records
           // in the data set's order into a new table, which numbers them 1, 2, 3 and so on. Zero
           // means no match on both sides.
           return calls::Locate(dataSet_, "City;FirstName", pair) ? dataSet_.RecNo() : 0;
         }},
        {Nothing, [&]() -> std::int64_t {
           byPair.BindText(1, work_.locateCity);
           byPair.BindText(2, work_.locateFirstName);
           // Read before the reset, after which the row's columns are no longer available.
           const std::int64_t rowid = byPair.Step() ? byPair.ColumnInt(0) : 0;
           byPair.Reset();
           return rowid;
         }});

  // BETWEEN includes both ends, so CA and CO match while CT, which sorts after CO, does not. The
  // ORDER BY follows the columns of by_state_city_last_name, so the rows can be read off that
  // index without a sort.
  SqliteStatement range(*sqlite_,
                        "SELECT Balance FROM customers WHERE State BETWEEN 'CA' AND 'CO' "
                        "ORDER BY State, City, LastName");
  Whole("SetRange State CA..CO, walk reading Balance", "range on the index, reading Balance",
        {[&] { IndexedOn(dataSet_, kThreeFieldIndex); },
         [&] {
           calls::SetRange(dataSet_, {"CA"}, {"CO"});
           return calls::WalkReading(dataSet_, balance);
         }},
        {Nothing, [&] {
           // Testing each balance makes the walk read the column, and the count can be checked
           // against what WalkReading returns.
           std::int64_t nonNull = 0;
           while (range.Step()) nonNull += range.ColumnIsNull(0) ? 0 : 1;
           range.Reset();
           return nonNull;
         }});

  // Builds the engine's side of a filter row. The old filter text is cleared before the options
  // change, so the new options do not meet the previous expression and each timed call has a
  // filter to apply afresh. The lambdas hold copies of the arguments because they run after this
  // call has returned.
  auto filterOn = [&](const char* expression, TFilterOptions options) {
    return Side{[this, options] {
                  Plain(dataSet_).SetFilter("");
                  dataSet_.SetFilterOptions(options);
                },
                [this, expression] { return calls::FilterOn(dataSet_, expression); }};
  };
  // Builds SQLite's side of a filter row. A std::function may copy its callable, so the statement
  // is held by a shared_ptr: the copies use one prepared statement, which is finalised with the
  // last of them.
  auto count = [&](const char* sql) {
    auto query = std::make_shared<SqliteStatement>(*sqlite_, sql);
    return Side{Nothing, [query] {
                  query->Step();
                  const std::int64_t n = query->ColumnInt(0);
                  query->Reset();
                  return n;
                }};
  };
  Whole("Filter State = 'CA' and Balance > 1000", "count(*) WHERE State = 'CA' AND Balance > 1000",
        filterOn(kStateBalanceFilter, 0),
        count("SELECT count(*) FROM customers WHERE State = 'CA' AND Balance > 1000"));
  // LIKE ignores the case of ASCII letters by default in SQLite, which makes it the match for
  // foCaseInsensitive.
  Whole("Filter LastName = 'Sm*', case-insensitive", "count(*) WHERE LastName LIKE 'Sm%'",
        filterOn(kPrefixFilter, foCaseInsensitive),
        count("SELECT count(*) FROM customers WHERE LastName LIKE 'Sm%'"));
  // The case option must not carry over into the operations that follow.
  Plain(dataSet_).SetFilterOptions(0);

  SqliteStatement walk(*sqlite_, "SELECT City FROM customers ORDER BY LastName");
  Whole(
      "Walk in LastName order reading City", "ORDER BY LastName via the index, reading City",
      {[&] { IndexedOn(dataSet_, kLastName); }, [&] { return calls::WalkReading(dataSet_, city); }},
      {Nothing, [&] {
         std::int64_t nonNull = 0;
         while (walk.Step()) nonNull += walk.ColumnIsNull(0) ? 0 : 1;
         walk.Reset();
         return nonNull;
       }});

  // Both write a scratch copy, so that the table the benchmarks read stays as generated.
  const std::string dataDir = std::filesystem::path(tablePath_).parent_path().string();
  const std::string scratchTable = dataDir + "/close-scratch.cds";
  const std::string scratchDb = dataDir + "/close-scratch.sqlite";
  Whole("Close after one change (appended, synced)", "backup to a file (synced)",
        {[&] {
           // The timed Close writes the change into the scratch table, so every repetition starts
           // from a new copy. The data set is closed before the file under it is replaced and its
           // file name is set.
           CloseEngine();
           CopyFileSynced(tablePath_, scratchTable);
           dataSet_.SetFileName(scratchTable);
           dataSet_.Open();
           calls::EditBalance(dataSet_);
         },
         [&] {
           dataSet_.Close();
           return -1;
         }},
        {[&] {
           // Each backup then goes into a new file and not over the pages of the previous one.
           RemoveFile(scratchDb);
           sqlite_->Exec("UPDATE customers SET Balance = 1234.56 WHERE rowid = 1");
         },
         [&] {
           // Opening and closing the file are part of the timed run, as the object lives and dies
           // inside it.
           SqliteDb file(scratchDb);
           file.CopyFrom(*sqlite_);
           return -1;
         }});
  // Every record changed: the whole table written, as a change to most records makes Close do.
  Whole("Close after changing every record (synced)", "UPDATE of every row, backup (synced)",
        {[&] {
           CloseEngine();
           CopyFileSynced(tablePath_, scratchTable);
           dataSet_.SetFileName(scratchTable);
           dataSet_.Open();
           // Ends with the preparation, so it is gone again before the timed Close.
           const TControlsDisabledScope quiet(dataSet_);
           for (dataSet_.First(); !dataSet_.Eof(); dataSet_.Next()) calls::EditBalance(dataSet_);
         },
         [&] {
           dataSet_.Close();
           return -1;
         }},
        {[&] {
           RemoveFile(scratchDb);
           sqlite_->Exec("UPDATE customers SET Balance = Balance + 1");
         },
         [&] {
           SqliteDb file(scratchDb);
           file.CopyFrom(*sqlite_);
           return -1;
         }});
  RemoveFile(scratchTable);
  RemoveFile(scratchDb);

  // Taken from the cold-start children, since memory in this process also reflects all the
  // operations above.
  rows_.push_back({"Resident memory after open", "sqlite3_memory_used after load", true,
                   static_cast<double>(cold.residentAfterOpen),
                   static_cast<double>(cold.sqliteMemory)});
  result.rows = std::move(rows_);
  return result;
}

}  // namespace

SizeResult CompareWithSqlite(const std::string& tablePath, const ComparisonOptions& options) {
  return SideBySide(tablePath, options).Run();
}
