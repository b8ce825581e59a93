#pragma once
// Reading and writing the table file. The layout is described in TableFileFormat.h.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DBTypes.h"
#include "store/ColumnStore.h"

// Who may use a file: its permission bits, owner and group.
struct FileAccess {
  std::uint32_t mode = 0600;
  std::uint32_t owner = ~0u;  // ~0u: this user's
  std::uint32_t group = ~0u;
};

// What tells one state of a file from another: its device and inode, its size and modification
// time, which any write or replacement changes, and of a table file of version 3 its committed
// state (the generation of its header slot and where its base and its committed bytes end),
// which tells an append by another program even where the size and time happen to stay the
// same. `access` is noted beside it, for a copy saved elsewhere to take over, and is not part of
// the identity.
struct TableFileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;  // modification time, nanoseconds since the epoch
  // Version 3: the committed state (TableFileSlots.h); 0 for anything else.
  std::uint64_t generation = 0;
  std::uint64_t baseEnd = 0;
  std::uint64_t committedEnd = 0;
  FileAccess access;

  bool operator==(const TableFileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modifiedNs == other.modifiedNs && generation == other.generation &&
           baseEnd == other.baseEnd && committedEnd == other.committedEnd;
  }
};

class TableChanges;

// What is at `path` now, its links followed by the rules of a write (SaveTableFile), and of a
// table file of version 3 its committed state.
enum class FileThere : std::uint8_t {
  kNothing,
  kFile,     // something, whose identity is noted
  kUnknown,  // the path cannot be followed or looked at
};
FileThere LookAtPath(const std::string& path, TableFileIdentity& identity);

// Loads the whole table and, when `identity` is given, notes the identity of the file read (of
// version 3, the committed state read). Throws EDBClient naming the file and what is wrong
// (absent, unreadable, not a table file, damaged) and never modifies the file. `progress` is told
// how many of the file's bytes are read so far and how many there are; first with none read, last
// with all.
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
  // Told of the bytes written, and now and then while a write waits for another to end.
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
// removed. Returns the identity of the file written.
TableFileIdentity SaveTableFile(const std::string& path, const ColumnStore& store,
                                const SaveOptions& options = {});

// Appends what `changes` noted of `store` to the table file at `path` as one change record and
// commits it (TableFileFormat.h): the record written at the end of the committed bytes (an
// uncommitted tail cut off first) and synced, then the other header slot and synced again. Only
// while the file is still `identity`, which becomes the file's new identity once the record is
// committed, and under SaveTableFile's rules: links followed the same way, the same files
// refused, and the file locked from the check of its identity to the last sync (a writer holding
// it is waited for). A file changed, replaced or gone raises ETableFileChanged, before the commit
// or after it (the path then leads elsewhere), and a failed write EDBClient, leaving the file's
// committed state as it was.
// Returns false, and does nothing, when the table is better written whole: a file of an older
// version, changes that touch most of the records, a log that would pass a quarter of the base,
// or changes that were appended already.
bool AppendTableChanges(const std::string& path, const ColumnStore& store, TableChanges& changes,
                        TableFileIdentity& identity, const TProgressEvent& progress = {});

// How a table file is laid out, for a tool that shows it (cdstool info), read from the file
// without the checks LoadTableFile makes, which the caller makes first.
struct TableFileLayout {
  std::uint32_t version = 0;
  std::uint32_t baseRecords = 0;          // the records the base holds (older versions: all)
  std::uint64_t baseEnd = 0;              // where the base ends (older versions: the file)
  std::vector<std::uint64_t> fieldBytes;  // each field's blocks, as stored, headers included
  int blocks = 0;
  struct Slot {
    bool valid = false;
    bool chosen = false;  // the one whose state the file is read in
    std::uint64_t generation = 0, baseEnd = 0, committedEnd = 0, records = 0;
  };
  std::vector<Slot> headerSlots;  // version 3: both (`slots` is a word Qt takes)
  struct Record {
    std::uint64_t number = 0;
    std::uint64_t bytes = 0;   // in the file, its header included
    std::uint64_t length = 0;  // decoded
    std::uint64_t deleted = 0, changed = 0, inserted = 0;
  };
  std::vector<Record> records;         // committed, in order
  std::uint64_t uncommittedBytes = 0;  // past the committed end
};
TableFileLayout DescribeTableFile(const std::string& path);

// Raises the error SaveTableFile would raise before writing anything to `path` (a folder or
// anything but a regular file in the way, a read-only or hard-linked file), so that a tool can
// refuse before long work. The folder itself is only checked by writing.
void CheckTableFileTarget(const std::string& path);
