/*
 * Wraps SQLite's C interface in owning objects and moves whole tables between the data set, memory
 * and files. CopyFrom does the moving: LoadIntoMemory uses it to fill a memory database from a
 * file, and WriteSqliteCopy to write out a table it has built in memory. A statement must be
 * destroyed before the SqliteDb it was prepared on, because SQLite does not close a connection
 * that still has statements.
 */
#include "SqliteDb.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "BenchTable.h"
#include "ViewSetup.h"

namespace {

// SQLite's message describes the latest call on the connection, so no other call may come between
// the failure and this one.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Lets a field name be an SQL keyword or contain spaces; it must not contain a double quote.
std::string Quoted(const std::string& name) { return '"' + name + '"'; }

// Has to agree with Bind, which stores dates as doubles and booleans as 0 or 1.
const char* SqlType(TFieldType type) {
  switch (type) {
    case TFieldType::ftString:
      return "TEXT";
    case TFieldType::ftFloat:
    case TFieldType::ftDate:
      return "REAL";
    case TFieldType::ftInteger:
    case TFieldType::ftBoolean:
      return "INTEGER";
  }
  return "";
}

void Bind(const SqliteStatement& insert, int parameter, const Variant& value) {
  sqlite3_stmt* stmt = insert.Handle();
  switch (value.Type()) {
    case VarType::Null:
      sqlite3_bind_null(stmt, parameter);
      break;
    case VarType::Boolean:
      sqlite3_bind_int(stmt, parameter, value.AsBoolean() ? 1 : 0);
      break;
    case VarType::Integer:
      sqlite3_bind_int64(stmt, parameter, value.AsInteger());
      break;
    case VarType::Float:
      sqlite3_bind_double(stmt, parameter, value.AsFloat());
      break;
    case VarType::Date:
      sqlite3_bind_double(stmt, parameter, value.AsDate());
      break;
    case VarType::String: {
      const std::string& text = value.AsStringRef();
      // SQLITE_TRANSIENT makes SQLite take its own copy, since the value may be gone by the time
      // the statement is stepped.
      sqlite3_bind_text(stmt, parameter, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
      break;
    }
    case VarType::Array:
      throw std::runtime_error("a field holds an array");
  }
}

}  // namespace

SqliteDb::SqliteDb(const std::string& path) {
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
    const std::string message = "cannot open " + path;
    // A failed open usually still hands back a handle, and the destructor does not run when the
    // constructor throws.
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error(message);
  }
}

SqliteDb::~SqliteDb() { sqlite3_close(db_); }

void SqliteDb::Exec(const std::string& sql) {
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db_, sql);
}

void SqliteDb::CopyFrom(const SqliteDb& from) {
  sqlite3_backup* backup = sqlite3_backup_init(db_, "main", from.db_, "main");
  if (!backup) Fail(db_, "backup");
  // Minus one copies all pages in one step. An error here is reported again by the finish call,
  // which also frees the backup.
  sqlite3_backup_step(backup, -1);
  if (sqlite3_backup_finish(backup) != SQLITE_OK) Fail(db_, "backup");
}

SqliteStatement::SqliteStatement(const SqliteDb& db, const std::string& sql) {
  if (sqlite3_prepare_v2(db.Handle(), sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
    Fail(db.Handle(), sql);
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::BindText(int parameter, const std::string& text) {
  sqlite3_bind_text(stmt_, parameter, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

bool SqliteStatement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail(sqlite3_db_handle(stmt_), "step");
}

void SqliteStatement::Reset() { sqlite3_reset(stmt_); }

std::unique_ptr<SqliteDb> LoadIntoMemory(const std::string& path) {
  auto memory = std::make_unique<SqliteDb>(":memory:");
  SqliteDb file(path);
  memory->CopyFrom(file);
  return memory;
}

void WriteSqliteCopy(TClientDataSet& dataSet, const std::string& path) {
  Plain(dataSet);
  std::string columns, parameters;
  for (int field = 0; field < dataSet.FieldCount(); ++field) {
    const TField& f = dataSet.Fields(field);
    columns += (field ? ", " : "") + Quoted(f.FieldName()) + ' ' + SqlType(f.DataType());
    parameters += field ? ", ?" : "?";
  }

  // Built in memory and copied out in one go, so the file is written sequentially.
  SqliteDb memory(":memory:");
  memory.Exec("CREATE TABLE " + std::string(kSqliteTable) + " (" + columns + ")");
  {
    SqliteStatement insert(
        memory, "INSERT INTO " + std::string(kSqliteTable) + " VALUES (" + parameters + ")");
    // One transaction for all rows spares a commit per insert.
    memory.Exec("BEGIN");
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
      for (int field = 0; field < dataSet.FieldCount(); ++field)
        Bind(insert, field + 1, dataSet.Fields(field).AsVariant());
      insert.Step();
      insert.Reset();
    }
    memory.Exec("COMMIT");
  }
  // Renamed only when complete, so that an interrupted run leaves no half-written file that
  // PrepareSqliteCopy would take for a current copy.
  const std::string partial = path + ".partial";
  RemoveFile(partial);
  {
    // The block closes the file before it is renamed.
    SqliteDb file(partial);
    file.CopyFrom(memory);
  }
  std::filesystem::rename(partial, path);
}
