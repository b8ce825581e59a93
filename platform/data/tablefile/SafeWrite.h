#pragma once
// Writing a file whole or not at all: the one way table files, cdstool's CSV files and the
// Timings window's CSV file are written, and the one place that opens, locks, checks and
// replaces.
//
// 1. The target is looked at. The path is resolved by hand (ResolvePath: links followed, but not
//    one that another user put in a shared folder), and what it leads to must be what the rules
//    expect; a folder, a read-only file, a file with other hard links and anything but a regular
//    file are refused (a character device or a pipe may be written into instead, when the rules
//    say so). An old file is opened and locked (flock), so that it can be told apart from any
//    other once it has been moved: a second writer meanwhile waits its turn (for a minute at
//    most, then is refused), and then checks again what it found, as the file may have changed
//    while it waited.
// 2. A temporary file is made beside the real file, unnamed and private until it holds its lock
//    and its final owner, group and mode, and only then named (MakeTemporaryFile). It is held
//    locked while it is written, so that another writer's sweep of leftovers leaves it alone.
// 3. Commit syncs it, resolves the path once more (it must lead to the same folder and name,
//    where the same file is, or still nothing), and puts the file in place: exchanged with the
//    old one in one step (renameat2's RENAME_EXCHANGE) and the file that came out checked to be
//    the one that was checked, or else exchanged back and the change reported; renamed over it
//    after a last check where the file system cannot exchange; linked in where nothing may be
//    replaced, so that a file that appeared meanwhile is kept.
// Until Commit has put the file in place the target is untouched; an output destroyed before
// that removes its temporary file.
//
// SafeAppend writes into the file itself instead, for a table file's change records: step 1 with
// the file opened for writing, then the caller appends and commits while the lock is held, and
// checks before and after its commit that the path still leads to the file (Check). The lock
// goes with the object.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "tablefile/PosixFile.h"
#include "tablefile/TableFile.h"

namespace tablefile {

TableFileIdentity IdentityOf(const struct stat& info);

struct WriteRules {
  // What the path must lead to, before writing and again when the file is put in place.
  enum class Expect : std::uint8_t {
    kAnyFile,   // nothing, or a regular file, replaced (the same one both times)
    kThisFile,  // the file of `identity`, replaced
    kNothing,   // nothing (links followed): the file is put there, replacing nothing
    kNewName,   // nothing, not even a link: the path itself must be free
  };
  Expect expect = Expect::kAnyFile;
  TableFileIdentity identity;  // of kThisFile
  // Notes in an identity what tells the states of the open file apart beyond its inode and its
  // stat (a table file's committed state), for the check of kThisFile.
  std::function<void(int fd, TableFileIdentity&)> noteState;
  // Called every few milliseconds while another writer holds the file's lock and this one waits,
  // and while the file is synced.
  std::function<void()> whileWaiting;
  // The access of a file made where there was none; else NewFileMode() and this user's.
  std::optional<FileAccess> like;
  // What is done with a character device or a pipe in the way.
  enum class Special : std::uint8_t {
    kRefuse,
    kWriteInto,        // written into; a pipe waits for its reader, as a shell's redirection does
    kWriteIntoIfRead,  // written into; a pipe that nobody reads is refused, not waited on
  };
  Special special = Special::kRefuse;
  std::string refusal;  // begins every message of a refusal: "Cannot write table file 'x.cds'"
  // Begins the message of a target that is not what was expected ("The table file 'x.cds'"),
  // raised as ETableFileChanged; empty: such a change is a refusal like any other.
  std::string changed;
  std::string contents = "file";  // what an old file holds, for the refusal of a hard link
};

class SafeWrite {
 public:
  // Steps 1 and 2. Raises EDBClient "<refusal>: <cause>" or ETableFileChanged.
  SafeWrite(const std::string& path, WriteRules rules);
  ~SafeWrite();
  SafeWrite(const SafeWrite&) = delete;
  SafeWrite& operator=(const SafeWrite&) = delete;

  // Step 1 alone, for a caller that refuses before long work; nothing is made.
  static void Check(const std::string& path, const WriteRules& rules);

  // Where the data goes: the temporary file, or the device or pipe written into.
  int Fd() const { return fd_.Get(); }
  bool WritesInto() const { return temporaryName_.empty(); }
  [[noreturn]] void Fail(const std::string& cause) const;

  // Step 3; nothing to do for a device or a pipe.
  void Commit();

 private:
  void OpenToWriteInto();
  void MakeTemporary();
  int Prepare(int fd) const;
  void CheckStillTheTarget() const;
  void PutInPlace();

  std::string path_;
  WriteRules rules_;
  ResolvedPath target_;
  UniqueFd old_;
  UniqueFd fd_;                // where the data goes; the temporary file's holds its lock
  std::string temporaryName_;  // empty when writing into a device or a pipe
  bool placed_ = false;        // the temporary file is in place and has no name of its own
};

class SafeAppend {
 public:
  // Step 1 for `rules` of Expect::kThisFile, the file opened for reading and writing and locked.
  // Raises EDBClient "<refusal>: <cause>" or ETableFileChanged.
  SafeAppend(const std::string& path, WriteRules rules);
  SafeAppend(const SafeAppend&) = delete;
  SafeAppend& operator=(const SafeAppend&) = delete;

  int Fd() const { return file_.Get(); }
  [[noreturn]] void Fail(const std::string& cause) const;
  // The path, resolved again, must still lead to this file; else ETableFileChanged. (Its state is
  // this writer's, which holds the lock.)
  void Check() const;
  // The file's identity now.
  TableFileIdentity Identity() const;

 private:
  std::string path_;
  WriteRules rules_;
  ResolvedPath target_;
  UniqueFd file_;  // open for reading and writing, and locked
};

}  // namespace tablefile
