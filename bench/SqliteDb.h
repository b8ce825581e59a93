#pragma once
// A thin RAII layer over SQLite for the side-by-side benchmark: connections, prepared
// statements, and the table copied from a client dataset.
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ClientDataSet.h"

class SqliteDb {
 public:
  // Opens (creating when absent) a database file, or ":memory:".
  explicit SqliteDb(const std::string& path);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  sqlite3* Handle() const { return db_; }
  void Exec(const std::string& sql);
  // Copies every page of `from` into this database through the backup API.
  void CopyFrom(const SqliteDb& from);

 private:
  sqlite3* db_ = nullptr;
};

class SqliteStatement {
 public:
  SqliteStatement(const SqliteDb& db, const std::string& sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Parameters count from 1; the text is copied, so it need not outlive the call.
  void BindText(int parameter, const std::string& text);
  // Steps once: true when a row is ready.
  bool Step();
  void Reset();  // clears nothing but the cursor; bindings stay
  std::int64_t ColumnInt(int column) const { return sqlite3_column_int64(stmt_, column); }
  bool ColumnIsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  sqlite3_stmt* Handle() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// A new in-memory database holding a copy of the database file at `path` (backup API).
std::unique_ptr<SqliteDb> LoadIntoMemory(const std::string& path);

// The SQL table that mirrors the dataset's fields, in field order.
inline constexpr const char* kSqliteTable = "customers";

// Writes the dataset's records, in physical order, into a new database file at `path` (replacing
// it): one prepared INSERT in one transaction. REQUIRES: dataSet open; leaves it without index.
void WriteSqliteCopy(TClientDataSet& dataSet, const std::string& path);
