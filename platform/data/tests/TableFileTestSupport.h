#pragma once
// Fixtures of the table file tests: a scratch folder, whole-file bytes, a small table of every
// field type, and a comparison of tables by their live records.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/ColumnStore.h"
#include "TableFileReseal.h"

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Names of the entries in the folder, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

std::string ReadBytes(const std::string& path);
// The table as a file of version 1, the format older files are in: a null flag byte a cell,
// text as {offset, length} references into one text block per field.
std::string Version1Bytes(const ColumnStore& store);
void WriteBytes(const std::string& path, const std::string& bytes);

// Fields CustNo (integer), Name (text, size 20), Balance (float), Joined (date), Active
// (boolean), with nulls, an empty text, non-ASCII text and extreme values among `rows` rows.
ColumnStore MakeTable(std::uint32_t rows);

// The table's live records, one line per record, every cell typed, "null" for null cells.
std::string Dump(const ColumnStore& store);

// Runs `body` in a forked child process (for limits or a user that must not touch this process)
// and returns the text the body returned.
std::string RunInChild(const std::function<std::string()>& body);

// Runs `body` as the unprivileged user "nobody" when this process is root, else directly: root
// reads and writes files whatever their permissions.
std::string RunUnprivileged(const std::function<std::string()>& body);

// The EDBClient message that `action` raises, or "no error".
std::string ErrorOf(const std::function<void()>& action);
