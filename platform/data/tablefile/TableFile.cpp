// Opening and writing table files; the format is described in TableFileFormat.h, and how a file
// is put in place in SafeWrite.h.
#include "tablefile/TableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "DBErrors.h"
#include "tablefile/PosixFile.h"
#include "tablefile/SafeWrite.h"
#include "tablefile/TableChanges.h"
#include "tablefile/TableFileCodecs.h"
#include "tablefile/TableFileFormat.h"
#include "tablefile/TableFileHeader.h"
#include "tablefile/TableFileLog.h"
#include "tablefile/TableFileReader.h"
#include "tablefile/TableFileSlots.h"
#include "tablefile/TableFileWriter.h"

namespace tablefile {
namespace {

// Borrows the descriptor and the path, so both must outlive it. Size answers from the last fstat
// and does not see the file grow until Refresh is called.
class FileSource : public ByteSource {
 public:
  FileSource(int fd, const struct stat& info, const std::string& path)
      : fd_(fd), info_(info), path_(path) {}
  std::uint64_t Size() const override { return static_cast<std::uint64_t>(info_.st_size); }
  void Read(std::uint64_t offset, void* dest, std::size_t length) override {
    if (const int error = ReadAt(fd_, offset, dest, length))
      RefuseTableFile(path_, "the file cannot be read (" + ErrnoText(error) + ")");
  }
  void Refresh() override {
    if (::fstat(fd_, &info_) != 0)
      RefuseTableFile(path_, "the file cannot be read (" + ErrnoText(errno) + ")");
  }
  // What the file was when its size was last looked at.
  const struct stat& Info() const { return info_; }

 private:
  int fd_;
  struct stat info_;
  const std::string& path_;
};

// Turns a failed write into an exception, so WriteTable needs no error path of its own: unwinding
// destroys the SafeWrite, which removes the temporary file. The descriptor and the path are
// borrowed.
class FileSink : public ByteSink {
 public:
  FileSink(int fd, const std::string& path) : fd_(fd), path_(path) {}
  void WriteAt(std::uint64_t offset, const void* data, std::size_t length) override {
    if (const int error = WriteAllAt(fd_, offset, data, length))
      RefuseWrite(path_, WriteErrorText(error));
  }

 private:
  int fd_;
  const std::string& path_;
};

// When several options are set, createNew wins over expected, and expected over expectAbsent; with
// none of them the default kAnyFile stands. The noteState hook adds the committed state to what is
// compared, so an append by another program shows even if size and time are equal.
WriteRules TableRules(const std::string& path, const SaveOptions& options) {
  WriteRules rules;
  rules.refusal = "Cannot write table file '" + path + "'";
  rules.changed = "The table file '" + path + "'";
  rules.contents = "table";
  rules.like = options.like;
  rules.noteState = NoteCommittedState;
  if (options.createNew) {
    rules.expect = WriteRules::Expect::kNewName;
  } else if (options.expected) {
    rules.expect = WriteRules::Expect::kThisFile;
    rules.identity = *options.expected;
  } else if (options.expectAbsent) {
    rules.expect = WriteRules::Expect::kNothing;
  }
  return rules;
}

// A write's progress, told again now and then while the write waits (for another writer's lock,
// for a sync), so that a window that shows it stays painted.
class Reporting {
 public:
  explicit Reporting(const TProgressEvent& progress) : progress_(progress) {}
  // The returned function holds a pointer to this object, which must therefore outlive every use
  // of it. Without a listener it is empty, so callers test it before calling.
  TProgressEvent Report() {
    if (!progress_) return {};
    return [this](std::uint64_t done, std::uint64_t total) {
      done_ = done;
      total_ = total;
      progress_(done, total);
    };
  }
  // Repeats the last figures told, or 0 of 0 while nothing has been reported, as when the lock is
  // waited for before the first write.
  std::function<void()> Again() {
    if (!progress_) return {};
    return [this] { progress_(done_, total_); };
  }

 private:
  const TProgressEvent& progress_;
  std::uint64_t done_ = 0, total_ = 0;
};

}  // namespace
}  // namespace tablefile

using namespace tablefile;

ColumnStore LoadTableFile(const std::string& path, TableFileIdentity* identity,
                          const TProgressEvent& progress) {
  // Non-blocking, so that a pipe in the file's place is refused rather than waited on.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.Valid()) {
    // Kept at once, because later calls may overwrite errno.
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) RefuseTableFile(path, "the file does not exist");
    if (error == EISDIR) RefuseTableFile(path, "it is a folder, not a file");
    RefuseTableFile(path, "the file cannot be read (" + ErrnoText(error) + ")");
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0)
    RefuseTableFile(path, "the file cannot be read (" + ErrnoText(errno) + ")");
  if (S_ISDIR(info.st_mode)) RefuseTableFile(path, "it is a folder, not a file");
  if (!S_ISREG(info.st_mode)) RefuseTableFile(path, "it is not a regular file");
  FileSource source(fd.Get(), info, path);
  SlotState committed;
  ColumnStore store = ReadTable(source, path, progress, &committed);
  // Taken from the source after the read, not from the first fstat above: a Refresh during the
  // read may have replaced it, and size and time must belong to the state that was read.
  if (identity) {
    *identity = IdentityOf(source.Info());
    identity->generation = committed.generation;
    identity->baseEnd = committed.baseEnd;
    identity->committedEnd = committed.committedEnd;
  }
  return store;
}

// A folder or a device also comes back as kFile, with what its stat tells; only a regular file is
// opened for its committed state. If that open fails, the answer is still kFile.
FileThere LookAtPath(const std::string& path, TableFileIdentity& identity) {
  ResolvedPath at;
  if (ResolvePath(path, at) != 0) return FileThere::kUnknown;
  if (!at.exists) return FileThere::kNothing;
  identity = IdentityOf(at.info);
  if (S_ISREG(at.info.st_mode)) {
    // Opened by name within the folder already resolved, and without following links, so that a
    // link put there since is not followed. O_NONBLOCK keeps a pipe that took the file's place
    // from holding up the call.
    const UniqueFd file(::openat(at.folder.Get(), at.name.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Valid()) NoteCommittedState(file.Get(), identity);
  }
  return FileThere::kFile;
}

TableFileLayout DescribeTableFile(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0)
    RefuseTableFile(path, "the file cannot be read (" + ErrnoText(errno) + ")");
  FileSource source(fd.Get(), info, path);
  const Refusal refusal(path);
  const FileHeader header = ReadFileHeader(source, refusal);
  TableFileLayout layout;
  layout.version = header.version;
  layout.baseRecords = header.records;
  layout.baseEnd = header.blocksEnd;
  const std::vector<Block> blocks = ReadBlockDirectory(source, header, refusal);
  layout.blocks = static_cast<int>(blocks.size());
  layout.fieldBytes.assign(header.fields.size(), 0);
  for (const Block& block : blocks) {
    // A block with two slices of 100 and 50 bytes counts as its header, two slice entries and 150
    // bytes. A block without slices counts its own length instead.
    std::uint64_t stored = kBlockHeaderSize + block.slices.size() * kSliceEntrySize;
    for (const StoredSlice& slice : block.slices) stored += slice.length;
    if (block.slices.empty()) stored += block.length;
    layout.fieldBytes[static_cast<std::size_t>(block.field)] += stored;
  }
  // Without a header slot there is no log to show: the slots and records stay empty and the
  // uncommitted bytes 0.
  if (!header.slot) return layout;
  for (std::size_t index = 0; index < 2; ++index) {
    char bytes[kSlotSize];
    source.Read(kSlotAt[index], bytes, kSlotSize);
    TableFileLayout::Slot slot;
    // A slot that does not decode is still added, with valid left false, so that the list has both
    // slots in file order.
    if (const std::optional<SlotState> state = DecodeSlot(bytes, index)) {
      slot.valid = true;
      // Slot numbers count from 1, the index from 0.
      slot.chosen = header.slot->number == static_cast<int>(index) + 1;
      slot.generation = state->generation;
      slot.baseEnd = state->baseEnd;
      slot.committedEnd = state->committedEnd;
      slot.records = state->records;
    }
    layout.headerSlots.push_back(slot);
  }
  const ChangeLog log(source, header, refusal);
  for (const ChangeLog::Summary& summary : log.Summaries())
    layout.records.push_back({summary.number, summary.stored, summary.length, summary.deleted,
                              summary.changed, summary.inserted});
  layout.uncommittedBytes = source.Size() - header.slot->state.committedEnd;
  return layout;
}

// Empty options mean kAnyFile, so an existing regular file passes unless the other rules refuse
// it.
void CheckTableFileTarget(const std::string& path) { SafeWrite::Check(path, TableRules(path, {})); }

TableFileIdentity SaveTableFile(const std::string& path, const ColumnStore& store,
                                const SaveOptions& options) {
  // Declared before the output, so that it is destroyed after it: the rules handed to SafeWrite
  // hold a function that points here.
  Reporting reporting(options.progress);
  WriteRules rules = TableRules(path, options);
  rules.whileWaiting = reporting.Again();
  SafeWrite output(path, std::move(rules));
  FileSink sink(output.Fd(), path);
  const std::uint64_t baseEnd = WriteTable(sink, store, path, reporting.Report());
  struct stat info {};
  // Noted before Commit, since putting the file in place changes its name but not its inode, size
  // or modification time. A failed fstat does not fail the save; the identity then lacks these
  // values.
  const bool noted = ::fstat(output.Fd(), &info) == 0;
  output.Commit();
  TableFileIdentity identity = noted ? IdentityOf(info) : TableFileIdentity{};
  // A file written whole starts at generation 1 with an empty log, so its committed bytes end
  // where its base does. A later append relies on this: generation 0 would make it return false.
  identity.generation = 1;
  identity.baseEnd = identity.committedEnd = baseEnd;
  return identity;
}

bool AppendTableChanges(const std::string& path, const ColumnStore& store, TableChanges& changes,
                        TableFileIdentity& identity, const TProgressEvent& progress) {
  // Each return of false comes before the file is opened, so the caller can go on to a full write
  // with file, notes and identity untouched.
  if (identity.generation == 0 || !changes.Appendable()) return false;
  // Most records touched: a full write is smaller than the record, and opens faster.
  if (changes.Touched(store) * 2 > store.LiveRowCount()) return false;
  // Encoded before the lock is taken, so other writers do not wait for this work.
  const std::string payload = EncodeChangeRecord(store, changes.Collect(store), path);
  const std::string frame = payload.size() >= kCompressRecordsFrom
                                ? CompressFrame(payload.data(), payload.size())
                                : std::string();
  // An empty frame means the payload is stored as it is; the two lengths in the record's header
  // are then equal.
  const std::string& stored = frame.empty() ? payload : frame;
  const std::uint64_t recordSize = kRecordHeaderSize + stored.size();
  const std::uint64_t base = identity.baseEnd - kBaseAt,
                      log = identity.committedEnd - identity.baseEnd;
  // With a base of 4000 bytes and a log of 900, a record of 100 is still appended, as 1000 does
  // not exceed 1000; one of 101 calls for a full write. The record's own header counts too.
  if (log + recordSize > base / 4) return false;

  Reporting reporting(progress);
  const TProgressEvent report = reporting.Report();
  const std::function<void()> again = reporting.Again();
  WriteRules rules = TableRules(path, SaveOptions::Over(identity));
  rules.whileWaiting = again;
  // Waits for the lock and compares the file with the identity; from here to the end of the
  // function no other writer that takes the lock can change it.
  SafeAppend file(path, std::move(rules));
  const int fd = file.Fd();
  // The state the identity check found, which the commit follows.
  char slotBytes[2][kSlotSize];
  for (std::size_t index = 0; index < 2; ++index)
    if (const int error = ReadAt(fd, kSlotAt[index], slotBytes[index], kSlotSize))
      file.Fail(ErrnoText(error));
  const std::optional<ChosenSlot> chosen = ChooseSlot(slotBytes[0], slotBytes[1]);
  if (!chosen) file.Fail("its header slots are damaged");
  // From generation 7 with 3 records and 5000 committed bytes, a record of 200 bytes gives
  // generation 8, 4 records and an end of 5200, the record itself starting at 5000.
  SlotState next = chosen->state;
  ++next.generation;
  ++next.records;
  const std::uint64_t at = next.committedEnd;
  next.committedEnd += recordSize;

  std::string head;
  AppendLE<std::uint64_t>(head, stored.size());
  AppendLE<std::uint64_t>(head, payload.size());
  AppendLE<std::uint64_t>(head, next.records);
  // Comes last because it is computed from the three numbers already in the head and the stored
  // bytes. The finished head must be kRecordHeaderSize long, as committedEnd was advanced by that
  // much.
  AppendLE<std::uint64_t>(head, RecordChecksum(head.data(), stored.data(), stored.size()));

  // What a writer killed before its commit left is cut off; a failed write leaves no more.
  const auto cutOff = [&] { return ::ftruncate(fd, static_cast<off_t>(at)) == 0 ? 0 : errno; };
  // Does not return, since Fail throws; the steps after each call rely on that. The result of the
  // cut is dropped so that the first error is the one reported.
  const auto failed = [&](int error) {
    (void)cutOff();
    file.Fail(WriteErrorText(error));
  };
  struct stat info {};
  if (::fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) > at)
    if (const int error = cutOff()) file.Fail(WriteErrorText(error));
  // Replaces the 0 of 0 told during the wait, so that the repeats during the syncs carry the real
  // total.
  if (report) report(0, recordSize);
  if (const int error = WriteAllAt(fd, at, head.data(), head.size())) failed(error);
  if (const int error = WriteAllAt(fd, at + head.size(), stored.data(), stored.size()))
    failed(error);
  // The record must be on the disk before a slot counts it in; otherwise a crash could leave a
  // committed end that covers bytes never written.
  if (const int error = SyncMeanwhile(fd, true, again)) failed(error);
  // If this raises, no slot has been written: the record is just a tail past the committed end,
  // which the next append cuts off.
  file.Check();

  const std::string slot = EncodeSlot(next);
  // The new generation goes into the slot that does not hold the current state, so a write broken
  // off halfway leaves the earlier state readable.
  const std::uint64_t slotAt = kSlotAt[SlotIndexFor(next.generation)];
  if (const int error = WriteAllAt(fd, slotAt, slot.data(), slot.size())) failed(error);
  if (const int error = SyncMeanwhile(fd, true, again)) {
    // Not known to be on the disk: the slot is taken back, so that the state stays the one before.
    const std::string none(kSlotSize, '\0');
    (void)WriteAllAt(fd, slotAt, none.data(), none.size());
    failed(error);
  }
  if (report) report(recordSize, recordSize);
  // Set only once the slot is synced, and before the last check: if that check raises, the changes
  // are in the file all the same and must not be appended again.
  changes.NoteAppended();
  // Read anew because the append changed size, time and committed state; with the old identity the
  // caller's next write would take its own append for another program's change.
  identity = file.Identity();
  // The changes are in the file; should the path lead elsewhere now, the caller is told.
  file.Check();
  return true;
}
