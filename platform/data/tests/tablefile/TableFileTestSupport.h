#pragma once
// Fixtures of the table file tests: a scratch folder, whole-file bytes, a small table of every
// field type, a comparison of tables by their live records, and the check of a damaged file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TableFileReseal.h"
#include "store/ColumnStore.h"
#include "tablefile/PosixFile.h"
#include "tablefile/TableChanges.h"
#include "tablefile/TableFile.h"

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
// The table as a file of version 2, uncompressed blocks of the store's arrays. REQUIRES: text
// columns in the encodings ChooseEncodings gives (a dictionary in order, a pristine heap).
std::string Version2Bytes(const ColumnStore& store);
void WriteBytes(const std::string& path, const std::string& bytes);

// Fields CustNo (integer), Name (text, size 20), Balance (float), Joined (date), Active
// (boolean), with nulls, an empty text, non-ASCII text and extreme values among `rows` rows.
ColumnStore MakeTable(std::uint32_t rows);

// The table's live records, one line per record, every cell typed, "null" for null cells.
std::string Dump(const ColumnStore& store);

// A table like MakeTable's with two more text fields, Code (every value two bytes) and Note (a
// different value in each record), and its text in the encodings that fit: Name a dictionary,
// Code fixed width, Note a heap.
ColumnStore MakeEncodedTable(std::uint32_t rows);

template <class T>
void Put(std::string& bytes, std::size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Where the parts of a table file's bytes lie, of either version.
struct BlockAt {
  std::size_t header;  // offset of the block's length
  std::size_t payload;
  std::size_t length;
};

struct Layout {
  std::size_t headerEnd = 0;
  std::vector<std::size_t> fields;  // offset of each field descriptor
  std::vector<BlockAt> blocks;

  Layout() = default;
  explicit Layout(const std::string& bytes);
  std::size_t Field(int number) const { return fields[static_cast<std::size_t>(number - 1)]; }
  // Of a version 2 file: the offset of a field's encoding byte; its parameter follows.
  std::size_t Encoding(const std::string& bytes, int number) const;
  const BlockAt& Block(int number) const { return blocks[static_cast<std::size_t>(number - 1)]; }
};

// Where the parts of a version 3 file's bytes lie, in the state of its slot in force.
struct Version3Layout {
  int slot = 0;  // the slot in force, 1 or 2
  std::size_t baseEnd = 0, committedEnd = 0;
  std::vector<std::size_t> records;  // where each committed change record begins
  Version3Layout() = default;
  explicit Version3Layout(const std::string& bytes);
};

// A table read from its file, edited as a dataset edits it (each change noted), and its changes
// appended to the file as one change record.
struct EditedTable {
  explicit EditedTable(const std::string& path);
  void SetString(int column, std::uint32_t row, std::string_view value);
  void SetInt(int column, std::uint32_t row, std::int32_t value);
  void SetNull(int column, std::uint32_t row);
  void Delete(std::uint32_t row);
  std::uint32_t Insert();  // a new record, every cell null
  // AppendTableChanges: false when the table would rather be written whole.
  bool Append();

  std::string path;
  TableFileIdentity identity;
  ColumnStore store;
  TableChanges changes;
};

// Runs `body` in a forked child process (for limits or a user that must not touch this process)
// and returns the text the body returned.
std::string RunInChild(const std::function<std::string()>& body);

// Runs `body` as the unprivileged user "nobody" when this process is root, else directly: root
// reads and writes files whatever their permissions.
std::string RunUnprivileged(const std::function<std::string()>& body);

// The EDBClient message that `action` raises, or "no error".
std::string ErrorOf(const std::function<void()>& action);

// A good table file's bytes and their layout, made by a suite's SetUp for its tests to damage.
class DamagedFileTest : public ::testing::Test {
 protected:
  // Loads `bytes` from the file, expects the refusal `what`, and expects the file untouched.
  void ExpectRefused(const std::string& bytes, const std::string& what);
  // Each block of good_ cut at its start, inside its header, halfway through its payload and a
  // byte short of its end: refused as truncated, naming the block. `blockNames` names the blocks
  // in order, as the messages do.
  void ExpectTruncatedInsideEachBlock(const std::vector<std::string>& blockNames);
  // Each block of good_ with its last byte flipped: refused as failing that block's checksum.
  void ExpectFlippedByteInEachBlockRefused(const std::vector<std::string>& blockNames);

  TempFolder folder_;
  std::string path_ = folder_.File("damaged.cds");
  std::string good_;
  Layout layout_;
};

// Puts `seam` in the place of the file system's own behaviour for as long as it lives.
class SeamInPlace {
 public:
  explicit SeamInPlace(tablefile::FileSystemSeam seam) {
    tablefile::SetFileSystemSeam(std::move(seam));
  }
  ~SeamInPlace() { tablefile::SetFileSystemSeam({}); }
  SeamInPlace(const SeamInPlace&) = delete;
  SeamInPlace& operator=(const SeamInPlace&) = delete;
};
