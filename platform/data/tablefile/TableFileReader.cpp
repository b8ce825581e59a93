// Reading a table file of versions 2 and 3: every block's slices read (and decoded) straight into
// the column vectors and checked against their checksums on several threads, then every cell
// checked, again in parallel, then a version 3 file's change records applied; ReadTableVersion1
// reads the oldest files.
#include "tablefile/TableFileReader.h"

#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "DBErrors.h"
#include "Parallel.h"
#include "Utf8Check.h"
#include "store/FieldValue.h"
#include "tablefile/PosixFile.h"
#include "tablefile/TableFileFormat.h"
#include "tablefile/TableFileHeader.h"
#include "tablefile/TableFileLog.h"

namespace tablefile {

void MemorySource::Read(std::uint64_t offset, void* dest, std::size_t length) {
  // An empty destination may be a null pointer, which memcpy does not allow even for a length of
  // 0.
  if (length != 0) std::memcpy(dest, data_ + offset, length);
}

// The messages built by Refusal all end up here, so this is the one place that decides the
// exception type and its opening words.
void RefuseTableFile(const std::string& path, const std::string& what) {
  throw EDBClient("Cannot open table file '" + path + "': " + what);
}

namespace {

// Rows, and dictionary values, checked by one task.
constexpr std::uint32_t kCheckRows = 1 << 16;
constexpr std::size_t kCheckValues = 1 << 16;

// Versions 2 and 3, whose blocks hold the columns' arrays: version 3 stores each slice in a
// codec, version 2 as it is.
class ColumnReader {
 public:
  ColumnReader(ByteSource& source, const FileHeader& header, const std::vector<Block>& blocks,
               const Refusal& refusal, const TProgressEvent& progress, const ChangeLog* log)
      : source_(source),
        header_(header),
        blocks_(blocks),
        refusal_(refusal),
        progress_(progress),
        log_(log) {}

  // The order is fixed. AllocateField needs the fields added and the row count set, ReadBlocks
  // needs the destinations it records, and CheckCells needs the bytes in place with their
  // checksums confirmed.
  ColumnStore Read() {
    for (const FieldLayout& field : header_.fields) store_.AddField(field.def);
    store_.SetLoadedRowCount(header_.records);
    valueOffsets_.resize(header_.fields.size());
    valueText_.resize(header_.fields.size());
    destinations_.resize(blocks_.size());
    // The loop has no step of its own: AllocateField returns the index after the last block it
    // used, which is the next field's first.
    for (std::size_t block = 0; block < blocks_.size();)
      block = AllocateField(static_cast<int>(blocks_[block].field), block);
    ReadBlocks();
    CheckCells();
    for (int field = 0; field < store_.FieldCount(); ++field) {
      TextStore& text = store_.Col(field).text;
      // The dictionary is handed over only after CheckDictionary has found its values in strictly
      // increasing order and its offsets within the text. Until then text.dict is not filled, so
      // the checks use the raw vectors and the header's count.
      if (store_.Field(field).type == TFieldType::ftString &&
          text.encoding == TextEncoding::kDictionary)
        text.dict.AssignInOrder(std::move(valueOffsets_[static_cast<std::size_t>(field)]),
                                std::move(valueText_[static_cast<std::size_t>(field)]));
    }
    // A member is not moved implicitly on return, so without std::move the whole table would be
    // copied.
    return std::move(store_);
  }

 private:
  // Sizes the vectors of a field for its blocks, from `block` on, and returns the next field's
  // first block. Sizes come from the directory, so they are bounded by the file's size.
  std::size_t AllocateField(int field, std::size_t block) {
    Column& column = store_.Col(field);
    const FieldLayout& layout = header_.fields[static_cast<std::size_t>(field)];
    const std::uint32_t n = header_.records;
    // Room for what the change records add, so that applying them moves nothing.
    const std::uint32_t rows = n + (log_ ? log_->InsertedRecords() : 0);
    const std::uint64_t text = log_ ? log_->TextBytes(field) : 0;
    if (rows != n) column.nulls.Reserve(rows);
    column.nulls.ResizeUninitialised(n);
    Place(block++, column.nulls.Words());
    if (layout.def.type != TFieldType::ftString) {
      if (layout.def.type == TFieldType::ftFloat) {
        column.floats.reserve(rows);
        column.floats.resize(n);
        Place(block++, column.floats.data());
      } else {
        column.ints.reserve(rows);
        column.ints.resize(n);
        Place(block++, column.ints.data());
      }
      return block;
    }
    TextStore& store = column.text;
    store.encoding = layout.encoding;
    const auto length = [&](std::size_t at) {
      return static_cast<std::size_t>(blocks_[at].length);
    };
    switch (layout.encoding) {
      case TextEncoding::kDictionary: {
        store.codeWidth = TextStore::WidthFor(layout.parameter);
        store.ReserveCodes(rows);
        store.ResizeCodes(n);
        Place(block++, store.CodeData());
        auto& offsets = valueOffsets_[static_cast<std::size_t>(field)];
        offsets.reserve(std::size_t{layout.parameter} + 1 + text);  // a value added takes a byte
        offsets.resize(std::size_t{layout.parameter} + 1);
        Place(block++, offsets.data());
        auto& values = valueText_[static_cast<std::size_t>(field)];
        values.reserve(length(block) + text);
        values.resize(length(block));
        Place(block++, values.data());
        break;
      }
      case TextEncoding::kHeap:
        store.offsets.reserve(rows);
        store.offsets.resize(n);
        Place(block++, store.offsets.data());
        store.bytes.reserve(length(block) + text);
        store.bytes.resize(length(block));
        Place(block++, store.bytes.data());
        store.pristine = true;
        break;
      case TextEncoding::kFixed:
        store.width = layout.parameter;
        store.bytes.reserve(std::size_t{rows} * layout.parameter);
        store.bytes.resize(length(block));
        Place(block++, store.bytes.data());
        break;
    }
    return block;
  }

  void Place(std::size_t block, void* dest) { destinations_[block] = static_cast<char*>(dest); }

  void ReadBlocks() {
    struct Slice {
      std::size_t block;
      std::size_t index;
    };
    std::vector<Slice> slices;
    sums_.resize(blocks_.size());
    for (std::size_t block = 0; block < blocks_.size(); ++block) {
      const std::size_t count = SliceCount(blocks_[block].length);
      sums_[block].resize(count);
      for (std::size_t index = 0; index < count; ++index) slices.push_back(Slice{block, index});
      AdviseHugePages(destinations_[block], static_cast<std::size_t>(blocks_[block].length));
    }
    const std::uint64_t total = source_.Size();
    std::atomic<std::uint64_t> done{header_.size};
    ParallelFor(
        slices.size(),
        [&](std::size_t task) {
          const Slice& slice = slices[task];
          const Block& block = blocks_[slice.block];
          const std::uint64_t at = std::uint64_t{slice.index} * kSliceSize;
          const auto length =
              static_cast<std::size_t>(std::min<std::uint64_t>(kSliceSize, block.length - at));
          char* dest = destinations_[slice.block] + at;
          if (block.slices.empty()) {
            source_.Read(block.offset + at, dest, length);
            done += length;
          } else {
            ReadSlice(block, slice.index, dest, length);
            done += block.slices[slice.index].length;
          }
          sums_[slice.block][slice.index] = XXH3_64bits(dest, length);
        },
        [&] {
          if (progress_) progress_(done.load(), total);
        });
    for (std::size_t block = 0; block < blocks_.size(); ++block)
      if (CombineSliceSums(sums_[block].data(), sums_[block].size()) != blocks_[block].checksum)
        refusal_.Damaged(BlockName(blocks_[block], FieldOf(blocks_[block])) +
                         " fails its checksum");
  }

  // A version 3 slice: read straight into place when stored as it is, else into this thread's
  // scratch memory and decoded from there.
  void ReadSlice(const Block& block, std::size_t index, char* dest, std::size_t length) {
    const StoredSlice& stored = block.slices[index];
    const auto damaged = [&] {
      refusal_.Damaged(BlockName(block, FieldOf(block)) + " holds slice " +
                       std::to_string(index + 1) + ", which does not decode");
    };
    if (stored.codec == SliceCodec::kStored) {
      if (stored.length != length) damaged();
      source_.Read(stored.offset, dest, length);
      return;
    }
    // No codec stores a slice longer than it is.
    if (stored.length > length) damaged();
    std::unique_ptr<char[]> scratch = TakeScratch();
    source_.Read(stored.offset, scratch.get(), stored.length);
    PrefaultForWriting(dest, length);
    const bool decoded = DecodeSlice(
        stored.codec, ElementsOf(block, header_.fields[static_cast<std::size_t>(block.field)]),
        scratch.get(), stored.length, dest, length);
    GiveBackScratch(std::move(scratch));
    if (!decoded) damaged();
  }

  // Memory for a slice as stored, taken by a task and given back for the next: one a thread at
  // most, gone when the open is done.
  std::unique_ptr<char[]> TakeScratch() {
    {
      const std::lock_guard<std::mutex> lock(scratchLock_);
      if (!scratch_.empty()) {
        std::unique_ptr<char[]> taken = std::move(scratch_.back());
        scratch_.pop_back();
        return taken;
      }
    }
    return std::make_unique_for_overwrite<char[]>(kSliceSize);
  }
  void GiveBackScratch(std::unique_ptr<char[]> scratch) {
    const std::lock_guard<std::mutex> lock(scratchLock_);
    scratch_.push_back(std::move(scratch));
  }

  const FieldDef& FieldOf(const Block& block) const {
    return header_.fields[static_cast<std::size_t>(block.field)].def;
  }

  // --- cell checks, as tasks in the order a sequential check would meet them ---

  void CheckCells() {
    std::vector<std::function<void()>> checks;
    const std::uint32_t n = header_.records;
    for (int field = 0; field < store_.FieldCount(); ++field) {
      const Column& column = store_.Col(field);
      const FieldDef& def = store_.Field(field);
      checks.push_back([this, &column, &def, n] {
        if (n % 64 != 0 && (column.nulls.Words()[n / 64] >> (n % 64)) != 0)
          refusal_.Damaged("the null bits of field '" + def.name +
                           "' mark records past the last one");
      });
      if (def.type == TFieldType::ftString && column.text.encoding == TextEncoding::kDictionary) {
        const std::size_t values = valueOffsets_[static_cast<std::size_t>(field)].size() - 1;
        for (std::size_t first = 0; first < values; first += kCheckValues) {
          const std::size_t last = std::min(values, first + kCheckValues);
          checks.push_back([this, field, first, last] { CheckDictionary(field, first, last); });
        }
      }
      for (std::uint32_t begin = 0; begin < n; begin += kCheckRows) {
        const std::uint32_t end = std::min(n, begin + kCheckRows);
        checks.push_back([this, field, begin, end] { CheckRows(field, begin, end); });
      }
    }
    ParallelFor(checks.size(), [&](std::size_t task) { checks[task](); });
  }

  // Values [first, last) of a field's dictionary, each against the one before it.
  void CheckDictionary(int field, std::size_t first, std::size_t last) {
    const FieldDef& def = store_.Field(field);
    const auto& offsets = valueOffsets_[static_cast<std::size_t>(field)];
    const auto& text = valueText_[static_cast<std::size_t>(field)];
    const std::size_t values = offsets.size() - 1;
    const auto bad = [&](std::size_t value, const std::string& what) {
      refusal_.Damaged(
          (value == 0 ? std::string("the first value") : "value " + std::to_string(value + 1)) +
          " of the dictionary of field '" + def.name + "' " + what);
    };
    if (first == 0) {
      if (offsets[0] != 0 || offsets[1] != 0) bad(0, "is not the empty text");
      first = 1;
    } else if (offsets[first] < offsets[first - 1] || offsets[first] > text.size()) {
      return;  // the value before ends outside its text, which the task before reports
    }
    // The values lie back to back: when all of them together are UTF-8, each one is as long as
    // it begins on a character.
    const std::string_view all(text.data(), text.size());
    const std::size_t from = offsets[first - 1], to = offsets[last];
    const bool allValid =
        from <= to && to <= all.size() && IsValidUtf8(all.substr(from, to - from));
    for (std::size_t value = first; value < last; ++value) {
      if (offsets[value + 1] < offsets[value] || offsets[value + 1] > text.size())
        bad(value, "ends outside its value text");
      const std::string_view current =
          all.substr(offsets[value], offsets[value + 1] - offsets[value]);
      const std::string_view before =
          all.substr(offsets[value - 1], offsets[value] - offsets[value - 1]);
      if (allValid ? !AtCharacterStart(all, offsets[value]) : !IsValidUtf8(current))
        bad(value, "is not UTF-8");
      if (!(before < current)) bad(value, "does not follow the one before it in order");
    }
    if (last == values && offsets[values] != text.size())
      refusal_.Damaged("the value text of field '" + def.name + "' holds " +
                       UnexpectedBytes(text.size() - offsets[values]) + " after its last value");
  }

  // Checks the rows from begin up to but not including end. A report throws, which is what ends
  // the second walk below at the first faulty row.
  void CheckRows(int field, std::uint32_t begin, std::uint32_t end) {
    const Column& column = store_.Col(field);
    const FieldDef& def = store_.Field(field);
    const auto bad = [&](std::uint32_t row, const std::string& what) {
      refusal_.BadCell(row, def, what);
    };
    // Each check first runs without a branch on the data over the whole range, and only a range
    // that fails is walked again for its first fault.
    const auto check = [&](auto faulty, auto report) {
      bool any = false;
      for (std::uint32_t row = begin; row < end; ++row) any |= faulty(row);
      if (!any) return;
      for (std::uint32_t row = begin; row < end; ++row)
        if (faulty(row)) report(row);
    };
    switch (def.type) {
      // Any stored integer is a legal value, so there is nothing to check.
      case TFieldType::ftInteger:
        break;
      case TFieldType::ftBoolean:
        check([&](std::uint32_t row) { return UnsoundBoolean(column, row); },
              [&](std::uint32_t row) {
                bad(row, "holds " + std::to_string(column.ints[row]) + ", not a boolean");
              });
        break;
      case TFieldType::ftDate:
        check([&](std::uint32_t row) { return UnsoundDate(column, row); },
              [&](std::uint32_t row) {
                bad(row, "holds day " + std::to_string(column.ints[row]) +
                             ", outside the years 1 to 9999");
              });
        break;
      case TFieldType::ftFloat:
        // A NaN has no place in an order, and indexes and searches rely on one.
        check([&](std::uint32_t row) { return UnsoundFloat(column, row); },
              [&](std::uint32_t row) {
                // The check covers both faults, so the message has to find out which one it met.
                bad(row, std::isnan(column.floats[row]) ? "is not a number" : "is infinite");
              });
        break;
      case TFieldType::ftString:
        CheckTextRows(field, begin, end);
        break;
    }
  }

  void CheckTextRows(int field, std::uint32_t begin, std::uint32_t end) {
    const Column& column = store_.Col(field);
    const FieldDef& def = store_.Field(field);
    const TextStore& text = column.text;
    const auto bad = [&](std::uint32_t row, const std::string& what) {
      refusal_.BadCell(row, def, what);
    };
    switch (text.encoding) {
      case TextEncoding::kDictionary: {
        // Taken from the header because text.dict is still to be filled at this point.
        const std::uint32_t values = header_.fields[static_cast<std::size_t>(field)].parameter;
        text.WithCodes([&](const auto* codes) {
          bool any = false;
          // A null cell must hold code 0. With 3 values, code 2 passes in an ordinary row, code 3
          // is past the dictionary, and code 2 in a null row is refused.
          for (std::uint32_t row = begin; row < end; ++row)
            any |= (codes[row] >= values) | ((codes[row] != 0) & column.IsNull(row));
          if (!any) return;
          for (std::uint32_t row = begin; row < end; ++row) {
            const std::uint32_t code = codes[row];
            if (code >= values)
              bad(row, "has code " + std::to_string(code) + ", but its dictionary holds " +
                           std::to_string(values) + (values == 1 ? " value" : " values"));
            if (code != 0 && column.IsNull(row))
              bad(row, "is null but holds code " + std::to_string(code));
          }
        });
        break;
      }
      // Entries, each a length prefix and its bytes, must lie in row order without gaps, and `at`
      // tracks where the next one has to begin. If "ab" with a one-byte prefix begins at 0, the
      // next offset must be 3.
      case TextEncoding::kHeap: {
        const char* heap = text.bytes.data();
        const char* heapEnd = heap + text.bytes.size();
        // A range that starts inside the column takes its first offset as given. The range before
        // it compares its own end with that same offset, so the ranges together cover the whole
        // heap.
        std::uint64_t at = begin == 0 ? 0 : text.offsets[begin];
        const std::string misplaced = "does not begin where the value before it ends";
        // Has to come before any entry is read, as `heap + at` would otherwise point outside the
        // heap.
        if (at > text.bytes.size()) bad(begin, misplaced);
        // While every length prefix is one byte, which is ASCII, entries are UTF-8 together
        // exactly when each value is: the run of such rows is checked in one call, before any
        // later fault is reported, so that the first fault is the one reported.
        std::uint32_t runRow = begin;
        std::uint64_t runFrom = at;
        bool inRun = true;
        // Checks the run up to `at` and closes it for good. Rows are looked at one by one only
        // when the joint check fails, to find which to report; `row` itself is not part of the
        // run.
        const auto endRun = [&](std::uint32_t row) {
          if (!inRun) return;
          inRun = false;
          if (IsValidUtf8(std::string_view(heap + runFrom, at - runFrom))) return;
          for (std::uint32_t r = runRow; r < row; ++r)
            if (!column.IsNull(r) && !IsValidUtf8(text.HeapOrFixedValue(r))) bad(r, "is not UTF-8");
        };
        for (std::uint32_t row = begin; row < end; ++row) {
          if (text.offsets[row] != at) {
            endRun(row);
            bad(row, misplaced);
          }
          // A null cell takes no bytes, so `at` stays put and the next row must have the same
          // offset.
          if (column.IsNull(row)) continue;
          std::string_view value;
          std::size_t size;
          if (!ReadHeapEntry(heap + at, heapEnd, value, size)) {
            endRun(row);
            bad(row, "has a damaged length");
          }
          // `size` includes the prefix, so the difference is the prefix's length. A longer prefix
          // may hold bytes that are not ASCII, so the run stops before this entry and later values
          // are checked singly.
          if (inRun && size - value.size() > 1) endRun(row);
          if (!inRun && !IsValidUtf8(value)) bad(row, "is not UTF-8");
          at += size;
        }
        endRun(end);
        if (end < header_.records) {
          // An inner range must end where the next one begins, and the last range must end with
          // the heap itself.
          if (text.offsets[end] != at) bad(end, misplaced);
        } else if (at != text.bytes.size()) {
          refusal_.Damaged("the text of field '" + def.name + "' holds " +
                           UnexpectedBytes(text.bytes.size() - at) + " after its last value");
        }
        break;
      }
      case TextEncoding::kFixed: {
        // A run with no null cell whose bytes are UTF-8 together holds UTF-8 in every cell
        // that begins on a character; anything else is checked cell by cell.
        const std::size_t width = text.width;
        const std::string_view run(text.bytes.data() + width * begin, width * (end - begin));
        // Valid bytes as a whole are not enough: at width 2, a two-byte character split between
        // two cells passes here, but the second cell then begins inside it. The loop below catches
        // that.
        bool whole = width != 0 && IsValidUtf8(run);
        for (std::uint32_t row = begin; whole && row < end; ++row)
          whole = !column.IsNull(row) && AtCharacterStart(run, width * (row - begin));
        if (whole) break;
        // Also reached when a null cell or a width of 0 ruled out the quick check, so finding no
        // fault here is a normal outcome.
        for (std::uint32_t row = begin; row < end; ++row)
          if (!column.IsNull(row) && !IsValidUtf8(text.HeapOrFixedValue(row)))
            bad(row, "is not UTF-8");
        break;
      }
    }
  }

  ByteSource& source_;
  const FileHeader& header_;
  const std::vector<Block>& blocks_;
  const Refusal& refusal_;
  const TProgressEvent& progress_;
  const ChangeLog* log_;  // of version 3: the records applied once the base is read
  std::mutex scratchLock_;
  std::vector<std::unique_ptr<char[]>> scratch_;
  ColumnStore store_;
  // Where each block's payload goes, by block index: into a column of store_, or into
  // valueOffsets_ and valueText_ for a dictionary.
  std::vector<char*> destinations_;
  // Slice checksums, by block and then by slice.
  std::vector<std::vector<std::uint64_t>> sums_;
  // Dictionary values, by field, until they are checked.
  std::vector<PodVector<std::uint32_t>> valueOffsets_;
  std::vector<PodVector<char>> valueText_;
};

}  // namespace

ColumnStore ReadTable(ByteSource& source, const std::string& path, const TProgressEvent& progress,
                      SlotState* committed) {
  const Refusal refusal(path);
  if (progress) progress(0, source.Size());
  const FileHeader header = ReadFileHeader(source, refusal);
  const std::vector<Block> blocks = ReadBlockDirectory(source, header, refusal);
  std::uint64_t decoded = 0;
  for (const Block& block : blocks) decoded += block.length;
  CheckFitsInMemory(decoded, refusal);
  // Read before the base, so that the base's memory is made large enough for what they add.
  std::optional<ChangeLog> log;
  if (header.slot) log.emplace(source, header, refusal);
  ColumnStore store =
      header.version == 1
          ? ReadTableVersion1(source, header, blocks, refusal, progress)
          : ColumnReader(source, header, blocks, refusal, progress, log ? &*log : nullptr).Read();
  if (log) log->ApplyTo(store);
  FitSizesToValues(store);
  if (committed && header.slot) *committed = header.slot->state;
  if (progress) progress(source.Size(), source.Size());
  return store;
}

}  // namespace tablefile
