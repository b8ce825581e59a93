// TClientDataSet: activity, fields, the cursor, the grid's cell reads and the data sources.
#include "ClientDataSet.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "DBErrors.h"
#include "dataset/DataSetEngine.h"
#include "tablefile/TableFile.h"

namespace {

// An empty path counts as no file, and the error_code overload makes a failed query read as absent
// instead of throwing.
bool FileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::exists(path, error);
}

// The memory of a closed table is given back on a thread of its own, which takes milliseconds a
// hundred megabytes, so that a close does not wait for it. An open waits for it first, so that two
// tables are never held at once (reopening a hundred million records would otherwise peak at more
// than one table). Here when no thread can be started.
class Releases {
 public:
  template <class T>
  void Start(std::unique_ptr<T> owned) {
    // The lock covers the join and the assignment together. Assigning to a std::thread that is
    // still joinable ends the process, so the previous release is joined first and one thread at
    // most is running.
    const std::lock_guard lock(mutex_);
    JoinLocked();
    try {
      // The closure owns the object from here on. If std::thread throws, unwinding destroys the
      // closure and the memory is freed on the calling thread. The lambda is mutable because
      // reset() changes its capture.
      thread_ = std::thread([released = std::move(owned)]() mutable { released.reset(); });
    } catch (const std::system_error&) {
    }
  }
  void Wait() {
    const std::lock_guard lock(mutex_);
    JoinLocked();
  }
  // At the process's end the memory goes with it: nothing to wait for.
  ~Releases() {
    // Destroying a joinable std::thread calls std::terminate, so it has to be detached even though
    // nobody will wait for it.
    if (thread_.joinable()) thread_.detach();
  }

 private:
  // REQUIRES: mutex_ is held by the caller.
  void JoinLocked() {
    if (thread_.joinable()) thread_.join();
  }
  std::mutex mutex_;
  std::thread thread_;
};

Releases& PendingReleases() {
  static Releases releases;
  return releases;
}

// Out of line, so that the steps of a walk that check for it stay small.
[[noreturn, gnu::cold, gnu::noinline]] void ClosedError(const std::string& name) {
  DatabaseError(name, "Cannot perform this operation on a closed dataset");
}

}  // namespace

TClientDataSet::TClientDataSet(std::string name) : name_(std::move(name)) {}

TClientDataSet::~TClientDataSet() {
  try {
    // Neither AfterClose nor the observers are called from here: both could reach back into an
    // object that is being destroyed.
    CloseDataSet(false, false);
  } catch (...) {  // a destructor must not throw; CloseForExit shows a failed write
  }
}

// The gate for operations that need an open dataset: it throws when there is no engine, so callers
// use the reference without a check of their own. It is const but hands out a mutable engine,
// because constness here covers the pointer and not what it points to.
TClientDataSet::Engine& TClientDataSet::ActiveEngine() const {
  if (!engine_) ClosedError(name_);
  return *engine_;
}

// --- File and activity ---------------------------------------------------------------------

void TClientDataSet::Open() {
  if (engine_) return;
  if (!FileExists(fileName_)) DatabaseError(name_, "Missing data provider or data packet");
  // A write-back mode set before this open is dropped, so a choice made for an earlier table
  // cannot decide how this one is saved.
  SetWriteBack(TWriteBack::wbChecked);
  PendingReleases().Wait();
  TableFileIdentity loadedFile;
  ColumnStore table = LoadTableFile(fileName_, &loadedFile, OnOpenProgress);
  // The engine stays in a local until its index and view are ready. If loading, the field list or
  // the view throws, engine_ is still null and the dataset remains closed.
  auto engine = std::make_unique<Engine>(*this, std::move(table), loadedFile);
  if (!indexFieldNames_.empty()) engine->ChangeIndex(engine->FieldList(indexFieldNames_));
  engine->StartView(filtered_);
  engine_ = std::move(engine);
  // Both pointers lead into the engine just installed, so they must be turned elsewhere before it
  // goes; CloseDataSet does that. Observers are told afterwards, when the cursor state is already
  // in place.
  walk_ = &engine_->Walk();
  bounds_ = &engine_->Bounds();
  Notify(TDataEvent::deActiveChange);
  if (AfterOpen) AfterOpen();
}

// Saves if needed, then lets the engine go. When WriteBack throws, nothing after it has run:
// engine_ is still set and the dataset stays open, without its unposted edit, so the caller can
// pick another mode with SetWriteBack and close again.
void TClientDataSet::CloseDataSet(bool raiseAfterClose, bool tellObservers) {
  if (!engine_) return;
  Engine& engine = *engine_;
  engine.DropEdits();
  // Without posted changes there is still a write when the file has disappeared or when a mode
  // other than wbChecked was chosen.
  if (engine.ChangesPending() || !FileExists(fileName_) || writeBack_ != TWriteBack::wbChecked)
    WriteBack(engine);
  walk_ = &closed_;
  bounds_ = &closedView_;
  PendingReleases().Start(std::move(engine_));
  if (tellObservers) Notify(TDataEvent::deActiveChange);
  if (raiseAfterClose && AfterClose) AfterClose();
}

void TClientDataSet::WriteBack(Engine& engine) {
  // The mode and its path serve one attempt. They are reset before the write, so after a failure
  // the next close is a checked one again unless SetWriteBack is called anew.
  const TWriteBack mode = std::exchange(writeBack_, TWriteBack::wbChecked);
  const std::string besidePath = std::exchange(besidePath_, {});
  const FileAccess& access = engine.LoadedFile().access;  // for a file made where none is
  std::string path = fileName_;
  SaveOptions options;
  switch (mode) {
    case TWriteBack::wbChecked:
      // Without posted changes the file is written only because it has gone.
      options = engine.ChangesPending() ? SaveOptions::Over(engine.LoadedFile())
                                        : SaveOptions::WhereNothingIs(access);
      break;
    // Uses what NoteFoundAt recorded when an earlier save failed with ETableFileChanged. If
    // neither a file nor nothing was found there, the options keep their defaults.
    case TWriteBack::wbOverwrite:
      if (engine.FoundThere() == FileThere::kFile)
        options = SaveOptions::Over(engine.FoundFile());
      else if (engine.FoundThere() == FileThere::kNothing)
        options = SaveOptions::WhereNothingIs(access);
      break;
    case TWriteBack::wbBeside:
      path = besidePath;
      options = SaveOptions::AsNewFile(access);
      break;
    case TWriteBack::wbDiscard:
      engine.ChangesWritten();
      return;
  }
  options.progress = OnWriteProgress;
  try {
    // Posted edits that are a small part of the table are appended to the file it was read from;
    // anything else is written whole, in the place the mode says.
    if (mode == TWriteBack::wbChecked && engine.ChangesPending() &&
        engine.AppendChanges(path, options.progress))
      return;
    // Reached when the mode is not wbChecked, when no changes are pending, or when AppendChanges
    // returned false.
    engine.WrittenWhole(SaveTableFile(path, engine.Store(), options));
  } catch (const ETableFileChanged&) {
    // Records what now lies at fileName_, whatever path was being written, for a later wbOverwrite
    // to build its options from. The rethrow is what stops CloseDataSet before it releases the
    // engine.
    engine.NoteFoundAt(fileName_);
    throw;
  }
  engine.ChangesWritten();
}

void TClientDataSet::Close() { CloseDataSet(true, true); }

void TClientDataSet::CloseForExit() { CloseDataSet(false, true); }

void TClientDataSet::SetWriteBack(TWriteBack mode, std::string besidePath) {
  writeBack_ = mode;
  besidePath_ = mode == TWriteBack::wbBeside ? std::move(besidePath) : std::string();
}

// Finds the first free numbered name next to the table or in the given folder. For a table
// "data/stock.cdt" and an empty folder it tries "data/stock-edits-1.cdt", then
// "data/stock-edits-2.cdt", and so on.
std::string TClientDataSet::BesideFileName(const std::string& folder) const {
  const std::filesystem::path file(fileName_);
  const std::filesystem::path in =
      folder.empty() ? file.parent_path() : std::filesystem::path(folder);
  const std::string stem = file.stem().string(), extension = file.extension().string();
  for (int n = 1;; ++n) {
    const auto beside = in / (stem + "-edits-" + std::to_string(n) + extension);
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as a
    // taken name.
    if (!std::filesystem::exists(std::filesystem::symlink_status(beside, error)))
      return beside.string();
  }
}

bool TClientDataSet::Active() const { return engine_ != nullptr; }

TDataSetState TClientDataSet::State() const {
  return engine_ ? engine_->State() : TDataSetState::dsInactive;
}

bool TClientDataSet::ChangesPending() const { return engine_ && engine_->ChangesPending(); }

// --- Fields --------------------------------------------------------------------------------

int TClientDataSet::FieldCount() const { return ActiveEngine().Store().FieldCount(); }

TField& TClientDataSet::Fields(int index) {
  Engine& engine = ActiveEngine();
  if (index < 0 || index >= engine.Store().FieldCount())
    DatabaseError(name_, "List index out of bounds (" + std::to_string(index) + ")");
  return engine.Field(index);
}

TField& TClientDataSet::FieldByName(std::string_view name) {
  if (TField* field = FindField(name)) return *field;
  DatabaseError(name_, "Field '" + std::string(name) + "' not found");
}

// An unknown name gives nullptr, but a closed dataset still throws.
TField* TClientDataSet::FindField(std::string_view name) {
  Engine& engine = ActiveEngine();
  const int index = engine.Store().FieldIndex(name);
  return index < 0 ? nullptr : &engine.Field(index);
}

// --- Cursor and view -------------------------------------------------------------------------

void TClientDataSet::First() {
  Engine& engine = ActiveEngine();
  // This may post or cancel an edit and so change the number of records, which is why Count() is
  // read after it.
  engine.CheckBrowseMode();
  engine.ForgetReads();
  const bool empty = engine.Count() == 0;
  // The arguments are the position, then the begin flag, then the end flag. An empty view is at
  // both ends at once.
  engine.Scroll(0, true, empty);
  RefreshStep();
}

void TClientDataSet::Last() {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseMode();
  engine.ForgetReads();
  const std::uint32_t count = engine.Count();
  engine.Scroll(count == 0 ? 0 : count - 1, count == 0, true);
}

void TClientDataSet::NextStep() {
  Engine& engine = ActiveEngine();
  // The state is tested here first so that an ordinary step in browse mode skips the call.
  if (engine.State() != TDataSetState::dsBrowse) engine.CheckBrowseMode();
  // Adding one to the cursor avoids Count() - 1, which would wrap around on an empty view. With 3
  // records and the cursor at 2, 3 < 3 fails: the cursor stays on the last record and the end flag
  // is set.
  if (engine.Cursor() + 1 < engine.Count())
    engine.Scroll(engine.Cursor() + 1, false, false);
  else
    engine.Scroll(engine.Cursor(), engine.Count() == 0, true);
  if (walk_->readFields != 0 && (bounds_->filtering || bounds_->indexed)) engine.PrefetchAhead();
  RefreshStep();
}

// A filtered view has nothing walkable by position; a walk in an index's order prefetches the
// cells it reads, its rows lying scattered over the columns.
void TClientDataSet::RefreshStep() {
  CursorState& walk = *walk_;
  const ViewBounds& view = *bounds_;
  // Zero unless the dataset is browsing and silent_ is set. Since state, silence and view all
  // enter here, the ends must be worked out again after any of them changes.
  const std::uint32_t end = walk.state == TDataSetState::dsBrowse && silent_ ? view.walkable : 0;
  const bool prefetch = view.indexed && walk.readFields != 0;
  // At most one of the two ends is nonzero: an indexed walk that reads fields gets prefetchEnd,
  // any other gets stepEnd.
  walk.stepEnd = prefetch ? 0 : end;
  walk.prefetchEnd = prefetch ? end : 0;
}

void TClientDataSet::Prior() {
  Engine& engine = ActiveEngine();
  if (engine.State() != TDataSetState::dsBrowse) engine.CheckBrowseMode();
  if (engine.Cursor() > 0)
    engine.Scroll(engine.Cursor() - 1, false, false);
  else
    engine.Scroll(0, true, engine.Count() == 0);
}

void TClientDataSet::PrefetchAhead() const { engine_->PrefetchAhead(); }

int TClientDataSet::MoveBy(int distance) {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseMode();
  const std::int64_t count = engine.Count();
  if (count == 0 || distance == 0) return 0;
  // 64-bit arithmetic keeps the sum from overflowing for a large distance. With 10 records, the
  // cursor at 7 and a distance of 5, the target 12 is clamped to 9, the end flag is set and 2 is
  // returned. A distance of 2 also lands on 9 but leaves the flag clear, because the end was not
  // passed.
  const std::int64_t from = engine.Cursor();
  const std::int64_t to = std::clamp<std::int64_t>(from + distance, 0, count - 1);
  const bool hitEnd = from + distance > count - 1;
  const bool hitStart = from + distance < 0;
  engine.Scroll(static_cast<std::uint32_t>(to), hitStart, hitEnd);
  return static_cast<int>(to - from);
}

bool TClientDataSet::Bof() const { return !engine_ || engine_->AtBof(); }

// Counted from 1, with -1 for a closed dataset or an empty view. During an insert it is the number
// the new record occupies.
int TClientDataSet::RecNo() const {
  if (!engine_) return -1;
  if (engine_->State() == TDataSetState::dsInsert) return static_cast<int>(engine_->InsertAt()) + 1;
  return engine_->Count() == 0 ? -1 : static_cast<int>(engine_->Cursor()) + 1;
}

void TClientDataSet::SetRecNo(int recNo) {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseMode();
  const std::int64_t count = engine.Count();
  if (count == 0) return;
  // Out-of-range numbers go to the nearest record: 0 becomes record 1, and 12 of 10 becomes record
  // 10.
  const auto p = static_cast<std::uint32_t>(std::clamp<std::int64_t>(recNo, 1, count) - 1);
  engine.Scroll(p, false, false);
}

int TClientDataSet::RecordCount() const {
  if (!engine_) return 0;
  const bool inserting = engine_->State() == TDataSetState::dsInsert;
  return static_cast<int>(engine_->Count()) + (inserting ? 1 : 0);
}

Variant TClientDataSet::CellValue(int recNo, int fieldIndex) const {
  if (!engine_ || fieldIndex < 0 || fieldIndex >= engine_->Store().FieldCount() || recNo < 1)
    return Variant();
  const Engine& engine = *engine_;
  auto p = static_cast<std::uint32_t>(recNo - 1);
  const auto field = static_cast<std::size_t>(fieldIndex);
  const TFieldType type = engine.Store().Field(fieldIndex).type;
  // The unposted record takes a number of its own, so stored records after it are shifted by one.
  // With the insert at position 2, recNo 3 reads the edit buffer, and recNo 4 gives p = 3, reduced
  // to 2, the stored record the new one pushed down.
  if (engine.State() == TDataSetState::dsInsert) {
    if (p == engine.InsertAt()) return CellToVariant(type, engine.EditBuffer()[field]);
    if (p > engine.InsertAt()) --p;
  } else if (engine.State() == TDataSetState::dsEdit && p == engine.Cursor()) {
    return CellToVariant(type, engine.EditBuffer()[field]);
  }
  // Tested after the shift, because during an insert the last valid recNo is one more than
  // Count().
  if (p >= engine.Count()) return Variant();
  return StoredVariant(engine.Store().Col(fieldIndex), engine.RowAt(p));
}

std::string TClientDataSet::CellText(int recNo, int fieldIndex) const {
  return VarToStr(CellValue(recNo, fieldIndex));
}

// --- Data sources ----------------------------------------------------------------------------

void TClientDataSet::AddObserver(TDataSetObserver* observer) {
  // Null and already registered observers are ignored, so an observer is told once per event and
  // one removal is enough.
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
  UpdateSilent();
}

void TClientDataSet::RemoveObserver(TDataSetObserver* observer) {
  const auto it = std::find(observers_.begin(), observers_.end(), observer);
  if (it == observers_.end()) return;
  // SendToObservers is walking the list by index; erasing now would shift the later entries and
  // make it skip one. The slot is emptied instead and swept out when the outermost send ends.
  if (notifying_ > 0)
    *it = nullptr;
  else
    observers_.erase(it);
  UpdateSilent();
}

void TClientDataSet::SendToObservers(TDataEvent event) {
  // A guard object, so that the count falls again even if an observer throws. Sends can nest when
  // an observer causes another event, and the list is compacted only when the last of them is
  // done.
  struct Sending {
    TClientDataSet& dataSet;
    explicit Sending(TClientDataSet& d) : dataSet(d) { ++dataSet.notifying_; }
    ~Sending() {
      if (--dataSet.notifying_ == 0) {
        std::erase(dataSet.observers_, static_cast<TDataSetObserver*>(nullptr));
        dataSet.UpdateSilent();
      }
    }
  } sending(*this);
  // Observers added while sending are told from the next event on.
  const std::size_t count = observers_.size();
  // Indexes rather than iterators, since an observer added during the loop may reallocate the
  // vector. The slot is read afresh each time, so one removed meanwhile is passed over as null.
  for (std::size_t i = 0; i < count; ++i)
    if (TDataSetObserver* observer = observers_[i]) observer->DataEvent(event);
}

void TClientDataSet::DisableControls() {
  ++disableCount_;
  UpdateSilent();
}

void TClientDataSet::EnableControls() {
  // A call without a matching DisableControls is ignored. Calls nest, and the one that brings the
  // count to zero sends a single event in place of those held back.
  if (disableCount_ == 0) return;
  --disableCount_;
  UpdateSilent();
  if (disableCount_ == 0 && engine_) Notify(TDataEvent::deDataSetChange);
}

bool TClientDataSet::ControlsDisabled() const { return disableCount_ > 0; }
