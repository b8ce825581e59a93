#pragma once
// Reading and writing the table file. The layout is described in TableFileFormat.h.
#include <cstdint>
#include <optional>
#include <string>

#include "DBTypes.h"
#include "store/ColumnStore.h"

// Who may use a file: its permission bits, owner and group.
struct FileAccess {
  std::uint32_t mode = 0600;
  std::uint32_t owner = ~0u;  // ~0u: this user's
  std::uint32_t group = ~0u;
};

// What tells one state of a file from another: a file written or replaced since has another
// inode, size or modification time. `access` is noted beside it, for a copy saved elsewhere to
// take over, and is not part of the identity.
struct TableFileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;  // modification time, nanoseconds since the epoch
  FileAccess access;

  bool operator==(const TableFileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modifiedNs == other.modifiedNs;
  }
};

// What is at `path` now, its links followed by the rules of a write (SaveTableFile).
enum class FileThere : std::uint8_t {
  kNothing,
  kFile,     // something, whose identity is noted
  kUnknown,  // the path cannot be followed or looked at
};
FileThere LookAtPath(const std::string& path, TableFileIdentity& identity);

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
  // Nothing may be at the path (links followed): the table is put there, replacing nothing, and
  // a file found there, before or while the table is written, raises ETableFileChanged.
  bool expectAbsent = false;
  // The path itself must name nothing yet, not even a link: the table is put there without
  // replacing a file that appears meanwhile.
  bool createNew = false;
  // The mode, owner and group of a file made where there was none (as far as this user may give
  // them); else 0666 less the umask, and this user's. A replaced file's are always kept.
  std::optional<FileAccess> like;
  // Told of the bytes written.
  TProgressEvent progress;

  // Only over the file that is still `loaded`.
  static SaveOptions Over(const TableFileIdentity& loaded) {
    SaveOptions options;
    options.expected = loaded;
    return options;
  }
  // Only where nothing is, links followed, with the access of `like`.
  static SaveOptions WhereNothingIs(const FileAccess& like) {
    SaveOptions options;
    options.expectAbsent = true;
    options.like = like;
    return options;
  }
  // As a new file, where nothing is yet, with the access of `like`.
  static SaveOptions AsNewFile(const std::optional<FileAccess>& like = {}) {
    SaveOptions options;
    options.createNew = true;
    options.like = like;
    return options;
  }
};

// Writes the live rows of `store` (dead rows and unused text dropped) to `path`, whole or not at
// all, as SafeWrite.h describes: symbolic links followed to the real file (but not one that
// another user put in a shared folder), the table written to a private temporary file beside it
// that takes the old file's permissions and, as far as this user may, its owner and group, synced,
// and put in place of the old file once the path has been found to lead to the same file again.
// Refused before anything is written: a folder or anything but a regular file in the way, a file
// the user may not write, and a file with other hard links (which would go on holding the old
// table). On failure `path` is left as it was, the temporary file is removed, and EDBClient
// names the file and the cause. Temporary files that killed writers left in the folder are
// removed.
void SaveTableFile(const std::string& path, const ColumnStore& store,
                   const SaveOptions& options = {});

// Raises the error SaveTableFile would raise before writing anything to `path` (a folder or
// anything but a regular file in the way, a read-only or hard-linked file), so that a tool can
// refuse before long work. The folder itself is only checked by writing.
void CheckTableFileTarget(const std::string& path);
