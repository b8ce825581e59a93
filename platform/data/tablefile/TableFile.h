#pragma once
// Reading and writing the table file. The layout is described in TableFileFormat.h.
#include <cstdint>
#include <optional>
#include <string>

#include "DBTypes.h"
#include "store/ColumnStore.h"

// What tells one state of a file from another: a file written or replaced since has another
// inode, size or modification time.
struct TableFileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;  // modification time, nanoseconds since the epoch

  bool operator==(const TableFileIdentity&) const = default;
};

// Loads the whole table and, when `identity` is given, notes the identity of the file read.
// Throws EDBClient naming the file and what is wrong (absent, unreadable, not a table file,
// damaged) and never modifies the file. `progress` is told how many of the file's bytes are read
// so far and how many there are; first with none read, last with all.
ColumnStore LoadTableFile(const std::string& path, TableFileIdentity* identity = nullptr,
                          const TProgressEvent& progress = {});

struct SaveOptions {
  // The file at the path must still be this one: when it has changed, has gone or can no longer
  // be looked at, ETableFileChanged is raised and nothing is written. Checked before writing and
  // again just before the new file is put in place.
  std::optional<TableFileIdentity> expected;
  // The path must not name anything yet: the table is put there without replacing a file that
  // appears meanwhile.
  bool createNew = false;
  // Told of the bytes written and how many there are; first with none written, last with all.
  TProgressEvent progress;

  // Only over the file that is still `loaded`.
  static SaveOptions Over(const TableFileIdentity& loaded) {
    SaveOptions options;
    options.expected = loaded;
    return options;
  }
  // As a new file, where nothing is yet.
  static SaveOptions AsNewFile() {
    SaveOptions options;
    options.createNew = true;
    return options;
  }
};

// Writes the live rows of `store` (dead rows and unused text dropped) to `path`. A symbolic link
// is followed, so the real file is replaced. The table goes to a temporary file beside it,
// flushed and synced, which takes the old file's permissions and, as far as this user may, its
// owner and group, and is then renamed over the old file. Refused before anything is written:
// a folder or anything but a regular file in the way, a file the user may not write, and a file
// with other hard links (which would go on holding the old table). On failure `path` is left as
// it was, the temporary file is removed, and EDBClient names the file and the cause. Temporary
// files that killed writers left in the folder are removed.
void SaveTableFile(const std::string& path, const ColumnStore& store,
                   const SaveOptions& options = {});

// Raises the error SaveTableFile would raise before writing anything to `path` (a folder or
// anything but a regular file in the way, a read-only or hard-linked file), so that a tool can
// refuse before long work. The folder itself is only checked by writing.
void CheckTableFileTarget(const std::string& path);
