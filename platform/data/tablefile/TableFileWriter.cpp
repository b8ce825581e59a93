/*
 * Writes the live rows of a column store as a new version 3 table file. WriteTable first refuses
 * what could not be loaded again, then TableWriter plans a list of blocks for each column, either
 * pointing into memory or made on demand. The header follows from that plan, and WriteBlocks cuts
 * the blocks into slices, encodes them in parallel and writes them in order. The header slot goes
 * last, once the end of the base is known. Planning must be finished before writing, since the
 * blocks refer to the store and to buffers that the writer keeps.
 */
#include "tablefile/TableFileWriter.h"

#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

#include "DBErrors.h"
#include "Parallel.h"
#include "SysUtils.h"
#include "store/FieldValue.h"
#include "tablefile/TableFileCodecs.h"
#include "tablefile/TableFileFormat.h"
#include "tablefile/TableFileSlots.h"

namespace tablefile {

void RefuseWrite(const std::string& path, const std::string& cause) {
  throw EDBClient("Cannot write table file '" + path + "': " + cause);
}

namespace {

// Refuses what the reader would refuse, so that a written table can always be opened again.
// Text needs no check: the store holds only UTF-8.
void CheckLoadable(const ColumnStore& store, const std::string& path) {
  if (store.FieldCount() == 0) RefuseWrite(path, "the table has no fields");
  std::unordered_set<std::string> upperNames;
  for (const FieldDef& field : store.Fields()) {
    // EncodeHeader stores the length of a name in 16 bits, so a longer one would be cut short
    // there and the header misread.
    if (field.name.size() > std::numeric_limits<std::uint16_t>::max())
      RefuseWrite(path, "a field name is longer than 65535 bytes");
    if (const std::string problem = NameProblem(field.name); !problem.empty())
      RefuseWrite(path, "a field " + problem);
    // Names are compared in upper case, so 'Id' and 'ID' count as the same field.
    if (!upperNames.insert(UpperCase(field.name)).second)
      RefuseWrite(path, "the field name '" + field.name + "' appears twice");
  }
  const bool anyDead = store.LiveRowCount() != store.RowCount();
  for (int columnIndex = 0; columnIndex < store.FieldCount(); ++columnIndex) {
    const Column& column = store.Col(columnIndex);
    // A pass without branches on the data finds whether anything is wrong, and only then is
    // the first wrong live record looked for.
    const auto check = [&](auto faulty, auto what) {
      bool any = false;
      for (std::uint32_t row = 0; row < store.RowCount(); ++row) any |= faulty(row);
      if (!any) return;
      // The first pass looks at dead rows too. When only they are faulty, this loop ends without a
      // refusal, because dead rows are not written. The record number in the message is the row's
      // place in the store plus one, with dead rows counted.
      for (std::uint32_t row = 0; row < store.RowCount(); ++row)
        if (faulty(row) && !(anyDead && store.IsDead(row)))
          RefuseWrite(path, "record " + std::to_string(row + 1ULL) + " of field '" +
                                store.Field(columnIndex).name + "' " + what(row));
    };
    switch (column.type) {
      case TFieldType::ftFloat:
        check([&](std::uint32_t row) { return UnsoundFloat(column, row); },
              [&](std::uint32_t row) {
                return std::isnan(column.floats[row]) ? "is not a number" : "is infinite";
              });
        break;
      case TFieldType::ftBoolean:
        check([&](std::uint32_t row) { return UnsoundBoolean(column, row); },
              [](std::uint32_t) { return "is not a boolean"; });
        break;
      case TFieldType::ftDate:
        check([&](std::uint32_t row) { return UnsoundDate(column, row); },
              [](std::uint32_t) { return "is a date outside the years 1 to 9999"; });
        break;
      // Integers may hold any value of their type.
      default:
        break;
    }
  }
}

// One block of the file: its payload straight from memory, or made slice by slice.
struct OutBlock {
  // Payload bytes before any codec; what the slices take in the file is in the slice table.
  std::uint64_t length = 0;
  Elements elements = Elements::kBytes;
  // Null when the payload is made by `produce`. The memory is borrowed and must stay unchanged
  // until the block is written.
  const char* direct = nullptr;
  // Fills `out` with the `length` payload bytes from `offset` (a slice).
  std::function<void(std::uint64_t offset, char* out, std::size_t length)> produce;
  std::uint64_t at = 0;     // of the block header in the file
  std::vector<char> table;  // its slice table, filled as its slices are written
};

// Any width other than 1 or 2 is taken as 4 bytes.
Elements CodeElements(std::uint8_t width) {
  return width == 1   ? Elements::kUnsigned8
         : width == 2 ? Elements::kUnsigned16
                      : Elements::kUnsigned32;
}

// What the header says of a field besides its definition. The defaults stand for columns that are
// not text; the parameter is the number of values of a dictionary or the width of fixed text, and
// stays 0 for a heap.
struct FieldOut {
  std::uint8_t encoding = kPlainValues;
  std::uint32_t parameter = 0;
};

// Good for one call of Write, since the plan and the total only grow. It holds references to its
// arguments, which must outlive it.
class TableWriter {
 public:
  TableWriter(ByteSink& sink, const ColumnStore& store, const std::string& path,
              const TProgressEvent& progress)
      : sink_(sink), store_(store), path_(path), progress_(progress), live_(store.LiveRowCount()) {
    // The list of live rows is built only when some row is dead; otherwise it stays empty and rows
    // are used by their own number.
    if (live_ != store.RowCount()) {
      liveRows_.reserve(live_);
      for (std::uint32_t row = 0; row < store.RowCount(); ++row)
        if (!store.IsDead(row)) liveRows_.push_back(row);
    }
  }

  std::uint64_t Write() {
    // Sized before planning, because PlanText fills its element through a reference.
    fields_.resize(static_cast<std::size_t>(store_.FieldCount()));
    for (int column = 0; column < store_.FieldCount(); ++column) PlanColumn(column);
    // Progress is measured in payload bytes, which are known now, and not in encoded bytes, which
    // are known only after encoding.
    for (const OutBlock& block : blocks_) total_ += block.length;
    if (progress_) progress_(0, total_);
    // The prefix page and the slot pages, the slots zero until the base is written.
    std::string pages(kBaseAt, '\0');
    std::memcpy(pages.data(), kMagic, sizeof kMagic);
    std::memcpy(pages.data() + sizeof kMagic, &kVersion, sizeof kVersion);
    // The header can be made only after the columns are planned: planning settles the encoding and
    // the parameter of each text field.
    const std::string header = EncodeHeader();
    pages += header;
    sink_.WriteAt(0, pages.data(), pages.size());
    const std::uint64_t baseEnd = WriteBlocks(pages.size());
    // Generation 1 with no change records: the committed bytes end where the base ends. Until this
    // write both slots are zero, and DecodeSlot refuses generation 0, so a write that stops
    // earlier leaves no state to choose.
    const std::string slot = EncodeSlot(SlotState{1, baseEnd, baseEnd, 0});
    sink_.WriteAt(kSlotAt[SlotIndexFor(1)], slot.data(), slot.size());
    if (progress_) progress_(total_, total_);
    return baseEnd;
  }

 private:
  bool Compacting() const { return live_ != store_.RowCount(); }
  // Maps the place of a row in the file to its row in the store. With rows 1 and 3 of five dead,
  // the live rows are 0, 2 and 4, so place 1 gives row 2.
  std::uint32_t LiveRow(std::uint64_t i) const {
    return Compacting() ? liveRows_[static_cast<std::size_t>(i)] : static_cast<std::uint32_t>(i);
  }

  std::string EncodeHeader() const {
    std::string section;
    AppendLE<std::uint32_t>(section, static_cast<std::uint32_t>(store_.FieldCount()));
    // The header counts live rows, the same number that sizes the blocks.
    AppendLE<std::uint32_t>(section, live_);
    for (int column = 0; column < store_.FieldCount(); ++column) {
      const FieldDef& field = store_.Field(column);
      AppendLE<std::uint8_t>(section, static_cast<std::uint8_t>(field.type));
      AppendLE<std::uint16_t>(section, field.size);
      AppendLE<std::uint16_t>(section, static_cast<std::uint16_t>(field.name.size()));
      section += field.name;
      AppendLE<std::uint8_t>(section, fields_[static_cast<std::size_t>(column)].encoding);
      AppendLE<std::uint32_t>(section, fields_[static_cast<std::size_t>(column)].parameter);
    }
    std::string header;
    AppendLE<std::uint32_t>(header, static_cast<std::uint32_t>(section.size()));
    header += section;
    // The checksum covers the section's length as well as the section.
    AppendLE<std::uint64_t>(header, XXH3_64bits(header.data(), header.size()));
    return header;
  }

  // Adds a block without copying. Blocks land in the file in the order they are added, so the
  // order of these calls is part of the format.
  void Direct(Elements elements, const void* data, std::uint64_t length) {
    OutBlock block;
    block.length = length;
    block.elements = elements;
    block.direct = static_cast<const char*>(data);
    blocks_.push_back(std::move(block));
  }

  // WriteBlocks calls `produce` once a slice, from several threads and in no fixed order. It must
  // work from the offset alone and change nothing that is shared.
  void Produced(Elements elements, std::uint64_t length,
                std::function<void(std::uint64_t, char*, std::size_t)> produce) {
    OutBlock block;
    block.length = length;
    block.elements = elements;
    block.produce = std::move(produce);
    blocks_.push_back(std::move(block));
  }

  // An array of one value a row, the live rows' values gathered when rows are dead.
  template <class T>
  void Values(Elements elements, const T* values) {
    if (!Compacting()) return Direct(elements, values, sizeof(T) * std::uint64_t{live_});
    Produced(elements, sizeof(T) * std::uint64_t{live_},
             [this, values](std::uint64_t offset, char* out, std::size_t length) {
               // A slice has to start and end on a whole value, so the slice size must stay a
               // multiple of sizeof(T).
               const std::uint64_t first = offset / sizeof(T);
               for (std::size_t i = 0; i < length / sizeof(T); ++i) {
                 const T value = values[LiveRow(first + i)];
                 std::memcpy(out + i * sizeof(T), &value, sizeof(T));
               }
             });
  }

  void NullBits(const Column& column) {
    // The bits are packed anew by place in the file, so their number follows the live rows and not
    // the rows of the store.
    const std::uint64_t words = RowBits::WordsFor(live_);
    if (!Compacting()) return Direct(Elements::kBytes, column.nulls.Words(), 8 * words);
    Produced(Elements::kBytes, 8 * words,
             [this, &column](std::uint64_t offset, char* out, std::size_t length) {
               for (std::size_t w = 0; w < length / 8; ++w) {
                 const std::uint64_t firstRow = (offset / 8 + w) * 64;
                 std::uint64_t word = 0;
                 // The last word may be partly used: with 100 live rows, word 1 starts at row 64,
                 // takes bits 0 to 35 and leaves the rest zero.
                 for (std::uint64_t bit = 0; bit < 64 && firstRow + bit < live_; ++bit)
                   word |= std::uint64_t{column.IsNull(LiveRow(firstRow + bit))} << bit;
                 std::memcpy(out + 8 * w, &word, 8);
               }
             });
  }

  void PlanColumn(int columnIndex) {
    const Column& column = store_.Col(columnIndex);
    // The null bits come first for every type. One block of values follows, or for text one to
    // three blocks, depending on the encoding.
    NullBits(column);
    switch (column.type) {
      case TFieldType::ftString:
        return PlanText(columnIndex, column);
      case TFieldType::ftFloat:
        return Values(Elements::kFloats, column.floats.data());
      default:
        return Values(Elements::kSigned32, column.ints.data());
    }
  }

  void PlanText(int columnIndex, const Column& column) {
    const TextStore& text = column.text;
    FieldOut& out = fields_[static_cast<std::size_t>(columnIndex)];
    out.encoding = static_cast<std::uint8_t>(text.encoding);
    switch (text.encoding) {
      case TextEncoding::kDictionary:
        return PlanDictionary(out, text);
      case TextEncoding::kHeap:
        return PlanHeap(columnIndex, column);
      case TextEncoding::kFixed:
        out.parameter = text.width;
        return PlanFixed(text);
    }
  }

  // A dictionary out of order (values added by edits) is written in order, without the values
  // no live cell holds; one in order is written as it is.
  void PlanDictionary(FieldOut& out, const TextStore& text) {
    const Dictionary& dict = text.dict;
    if (dict.InOrder()) {
      out.parameter = dict.Size();
      // The codes may be 1, 2 or 4 bytes wide. WithCodes passes a pointer of the matching type,
      // and Values takes the element size from it.
      text.WithCodes([&](const auto* codes) { Values(CodeElements(text.codeWidth), codes); });
      Direct(Elements::kUnsigned32, dict.Offsets().data(),
             4 * std::uint64_t{dict.Offsets().size()});
      Direct(Elements::kBytes, dict.Bytes().data(), dict.Bytes().size());
      return;
    }
    // Null rows are walked as well, so the code stored under a null cell counts as used and gets a
    // new code like the others.
    std::vector<bool> used(dict.Size(), false);
    for (std::uint64_t i = 0; i < live_; ++i) used[text.Code(LiveRow(i))] = true;
    auto remap = std::make_shared<std::vector<std::uint32_t>>(dict.Size(), 0);
    auto offsets = std::make_shared<PodVector<std::uint32_t>>();
    auto bytes = std::make_shared<PodVector<char>>();
    const std::uint32_t* byRank = dict.CodesByRank();
    // Offsets start with 0 and gain the end of each value kept, so n values have n + 1 offsets:
    // 'ab' and 'c' give 0, 2, 3.
    offsets->push_back(0);
    // Values are renumbered in sorted order. If the codes by rank are 0, 3, 1, 2 and no live row
    // has code 1, then 0 becomes 0, 3 becomes 1 and 2 becomes 2. Code 0 is kept even when unused.
    // A dropped code keeps the entry 0 in `remap`, which is not looked up because no live row
    // holds that code.
    for (std::uint32_t rank = 0; rank < dict.Size(); ++rank) {
      const std::uint32_t code = byRank[rank];
      if (code != 0 && !used[code]) continue;
      (*remap)[code] = static_cast<std::uint32_t>(offsets->size() - 1);
      const std::string_view value = dict.Value(code);
      bytes->insert(bytes->end(), value.begin(), value.end());
      offsets->push_back(static_cast<std::uint32_t>(bytes->size()));
    }
    const auto values = static_cast<std::uint32_t>(offsets->size() - 1);
    out.parameter = values;
    // The width follows from the values kept, so it can differ from the width of the codes in the
    // store.
    const std::uint8_t width = TextStore::WidthFor(values);
    Produced(CodeElements(width), std::uint64_t{width} * live_,
             [this, &text, remap, width](std::uint64_t offset, char* dest, std::size_t length) {
               const std::uint64_t first = offset / width;
               for (std::size_t i = 0; i < length / width; ++i) {
                 const std::uint32_t code = (*remap)[text.Code(LiveRow(first + i))];
                 std::memcpy(dest + i * width, &code, width);  // little-endian: the low bytes
               }
             });
    // The direct blocks below hold bare pointers into these buffers, which would otherwise be
    // freed when this method returns, before WriteBlocks reads them.
    keep_.push_back(remap);
    keep_.push_back(offsets);
    keep_.push_back(bytes);
    Direct(Elements::kUnsigned32, offsets->data(), 4 * std::uint64_t{offsets->size()});
    Direct(Elements::kBytes, bytes->data(), bytes->size());
  }

  // A heap that is not pristine, or has dead rows, is laid out again: one pass sizes it and
  // notes where each slice of the two blocks starts, and the slices are then made in parallel.
  void PlanHeap(int columnIndex, const Column& column) {
    const TextStore& text = column.text;
    if (text.pristine && !Compacting()) {
      Direct(Elements::kUnsigned32, text.offsets.data(), 4 * std::uint64_t{live_});
      Direct(Elements::kBytes, text.bytes.data(), text.bytes.size());
      return;
    }
    struct ByteStart {
      std::uint64_t index;  // the live row whose entry holds the slice's first byte
      std::uint64_t skip;   // bytes of that entry before it
    };
    auto offsetStarts = std::make_shared<std::vector<std::uint64_t>>();
    auto byteStarts = std::make_shared<std::vector<ByteStart>>();
    constexpr std::uint64_t kOffsetsPerSlice = kSliceSize / 4;
    std::uint64_t at = 0;
    for (std::uint64_t i = 0; i < live_; ++i) {
      // The offset reached before this row, null or not: the offsets block has an entry for every
      // live row.
      if (i % kOffsetsPerSlice == 0) offsetStarts->push_back(at);
      const std::uint32_t row = LiveRow(i);
      // A null row adds no bytes, so its offset equals that of the next row.
      if (column.IsNull(row)) continue;
      std::size_t size;
      // Only the size is wanted here. It is counted from the start of the entry, as the second
      // producer below copies that many bytes from there.
      HeapValue(text.bytes.data() + text.offsets[row], &size);
      // Notes each slice that begins inside this entry; a long entry may begin several. Were a
      // slice 100 bytes, an entry of 250 bytes at 90 would begin slices 1, 2 and 3, with skips of
      // 10, 110 and 210. An entry that ends exactly at 100 leaves slice 1 to the next one.
      while (byteStarts->size() * kSliceSize < at + size)
        byteStarts->push_back(ByteStart{i, byteStarts->size() * kSliceSize - at});
      at += size;
    }
    // Offsets are stored in 32 bits. The sum runs in 64 bits and is checked before any producer
    // narrows it.
    if (at > std::numeric_limits<std::uint32_t>::max())
      RefuseWrite(path_,
                  "the text of field '" + store_.Field(columnIndex).name + "' exceeds 4 GiB");
    keep_.push_back(offsetStarts);
    keep_.push_back(byteStarts);
    Produced(Elements::kUnsigned32, 4 * std::uint64_t{live_},
             [this, &column, offsetStarts](std::uint64_t offset, char* out, std::size_t length) {
               const std::uint64_t first = offset / 4;
               // Resumes from the noted offset and adds up sizes as the sizing pass did. Both must
               // skip null rows alike, or the offsets would no longer match the bytes block.
               std::uint64_t at = (*offsetStarts)[first / kOffsetsPerSlice];
               for (std::size_t i = 0; i < length / 4; ++i) {
                 const auto value = static_cast<std::uint32_t>(at);
                 std::memcpy(out + 4 * i, &value, 4);
                 const std::uint32_t row = LiveRow(first + i);
                 if (column.IsNull(row)) continue;
                 std::size_t size;
                 HeapValue(column.text.bytes.data() + column.text.offsets[row], &size);
                 at += size;
               }
             });
    Produced(Elements::kBytes, at,
             [this, &column, byteStarts](std::uint64_t offset, char* out, std::size_t length) {
               const ByteStart start = (*byteStarts)[offset / kSliceSize];
               std::uint64_t i = start.index, skip = start.skip;
               // The skip applies to the first entry only. Slices are noted at rows that are not
               // null, so it is used before the loop clears it. The loop needs no test for the
               // last row, as the slice lengths add up to exactly the bytes that were sized.
               for (std::size_t filled = 0; filled < length; ++i, skip = 0) {
                 const std::uint32_t row = LiveRow(i);
                 if (column.IsNull(row)) continue;
                 const char* entry = column.text.bytes.data() + column.text.offsets[row];
                 std::size_t size;
                 HeapValue(entry, &size);
                 // An entry that runs past the slice is cut here, and the next slice takes up the
                 // rest through its own start.
                 const std::size_t n = std::min<std::uint64_t>(size - skip, length - filled);
                 std::memcpy(out + filled, entry + skip, n);
                 filled += n;
               }
             });
  }

  void PlanFixed(const TextStore& text) {
    const std::uint64_t width = text.width;
    // Null rows take their full width too, which lets a row's place be computed without a sizing
    // pass.
    if (!Compacting()) return Direct(Elements::kBytes, text.bytes.data(), width * live_);
    Produced(Elements::kBytes, width * live_,
             [this, &text, width](std::uint64_t offset, char* out, std::size_t length) {
               for (std::size_t filled = 0; filled < length;) {
                 // The width need not divide the slice size, so a slice may begin inside a value:
                 // at offset 100 with a width of 24, it starts in live row 4 after 4 bytes and
                 // copies the other 20 first.
                 const std::uint64_t i = (offset + filled) / width,
                                     skip = (offset + filled) % width;
                 const std::size_t n = std::min<std::uint64_t>(width - skip, length - filled);
                 std::memcpy(out + filled, text.bytes.data() + LiveRow(i) * width + skip, n);
                 filled += n;
               }
             });
  }

  // Slices are made where they must be, checksummed and encoded on several threads a batch at a
  // time, and while one batch is encoded the one before it is written in file order by one
  // thread: writes into one file do not run side by side in the kernel, and big writes in order
  // are what it handles best. Only a batch being encoded and one being written take memory.
  // A block's header and slice table go before its slices, once they are all written.
  // Returns where the last block ends.
  std::uint64_t WriteBlocks(std::uint64_t start) {
    struct Slice {
      std::size_t block;
      std::size_t index;
    };
    std::vector<Slice> slices;
    std::vector<std::vector<std::uint64_t>> sums(blocks_.size());
    for (std::size_t block = 0; block < blocks_.size(); ++block) {
      // Sums and tables get their full size before any thread starts. Encoders then fill separate
      // elements without a lock, and placeUpTo knows how much room each table needs.
      sums[block].resize(SliceCount(blocks_[block].length));
      blocks_[block].table.resize(kSliceEntrySize * sums[block].size());
      for (std::size_t index = 0; index < sums[block].size(); ++index)
        slices.push_back(Slice{block, index});
    }
    // The buffers are allocated at first use and stay with their place in the batch, so later
    // rounds reuse them.
    struct Encoded {
      std::unique_ptr<char[]> made;    // the payload of a slice that is not in memory as it is
      std::unique_ptr<char[]> stored;  // its bytes in their codec
      const char* data = nullptr;      // what is written
      std::size_t length = 0;
      SliceCodec codec = SliceCodec::kStored;
    };
    constexpr std::size_t kBatchSlices = 32;
    std::vector<Encoded> batches[2] = {std::vector<Encoded>(kBatchSlices),
                                       std::vector<Encoded>(kBatchSlices)};
    std::uint64_t at = start;
    std::size_t placed = 0;  // blocks whose header has its place
    // Atomic because the progress callback may read it while a batch is being written.
    std::atomic<std::uint64_t> written{0};
    // Leaves room for the header and table of every block up to this one. The loop also passes
    // blocks without slices, which writeBatch would not reach by itself.
    const auto placeUpTo = [&](std::size_t block) {
      for (; placed <= block; ++placed) {
        blocks_[placed].at = at;
        at += kBlockHeaderSize + blocks_[placed].table.size();
      }
    };
    // Moves `at` and fills the slice tables without a lock, so no two calls may run at once, and
    // batches must come in file order.
    const auto writeBatch = [&](std::size_t first, std::size_t count, std::vector<Encoded>& batch) {
      for (std::size_t i = 0; i < count; ++i) {
        const Slice& slice = slices[first + i];
        OutBlock& block = blocks_[slice.block];
        placeUpTo(slice.block);
        const Encoded& encoded = batch[i];
        sink_.WriteAt(at, encoded.data, encoded.length);
        at += encoded.length;
        char* entry = block.table.data() + kSliceEntrySize * slice.index;
        // An entry is one byte for the codec and then the stored length in 32 bits.
        entry[0] = static_cast<char>(encoded.codec);
        const auto stored = static_cast<std::uint32_t>(encoded.length);
        std::memcpy(entry + 1, &stored, sizeof stored);
        // Counts the payload, not the stored bytes, to match the total.
        written += SliceLength(block, slice.index);
      }
    };
    const auto encode = [&](const Slice& slice, Encoded& encoded) {
      const OutBlock& block = blocks_[slice.block];
      const std::uint64_t offset = std::uint64_t{slice.index} * kSliceSize;
      const std::size_t length = SliceLength(block, slice.index);
      const char* payload = block.direct + offset;
      if (!block.direct) {
        if (!encoded.made) encoded.made = std::make_unique<char[]>(kSliceSize);
        block.produce(offset, encoded.made.get(), length);
        payload = encoded.made.get();
      }
      // The sum is taken over the payload before encoding, so it does not depend on the codec
      // chosen.
      sums[slice.block][slice.index] = XXH3_64bits(payload, length);
      if (!encoded.stored) encoded.stored = std::make_unique<char[]>(EncodedCapacity());
      const std::size_t size =
          EncodeSlice(block.elements, payload, length, encoded.stored.get(), encoded.codec);
      // A slice that is stored as it is goes out straight from the payload, without a copy. The
      // pointer must hold until the next round has written it, which is why two batches alternate.
      encoded.data = encoded.codec == SliceCodec::kStored ? payload : encoded.stored.get();
      encoded.length = encoded.codec == SliceCodec::kStored ? length : size;
    };
    // The batch encoded last, to be written.
    std::size_t previous = 0, previousCount = 0;
    std::vector<Encoded>* previousBatch = &batches[1];
    // With 70 slices, round 0 encodes 0 to 31 and writes nothing. Round 1 encodes 32 to 63 while 0
    // to 31 are written, and round 2 encodes 64 to 69 while 32 to 63 are written. The last six are
    // left for the call after the loop.
    for (std::size_t first = 0, round = 0; first < slices.size(); first += kBatchSlices, ++round) {
      const std::size_t count = std::min(kBatchSlices, slices.size() - first);
      std::vector<Encoded>& batch = batches[round % 2];
      // From the second round on, task 0 is the write and the encoding tasks move up by one.
      const std::size_t writing = previousCount != 0 ? 1 : 0;
      ParallelFor(
          writing + count,
          [&](std::size_t task) {
            if (task < writing) return writeBatch(previous, previousCount, *previousBatch);
            encode(slices[first + task - writing], batch[task - writing]);
          },
          [&] {
            if (progress_) progress_(written.load(), total_);
          });
      previous = first;
      previousCount = count;
      previousBatch = &batch;
    }
    writeBatch(previous, previousCount, *previousBatch);
    // Blocks without slices at the end of the list still need a place for their headers.
    if (!blocks_.empty()) placeUpTo(blocks_.size() - 1);
    // The places, sums and tables are complete only now, so the headers go back into the gaps left
    // for them.
    for (std::size_t block = 0; block < blocks_.size(); ++block) {
      std::string head;
      AppendLE<std::uint64_t>(head, blocks_[block].length);
      AppendLE<std::uint64_t>(head, CombineSliceSums(sums[block].data(), sums[block].size()));
      head.append(blocks_[block].table.data(), blocks_[block].table.size());
      sink_.WriteAt(blocks_[block].at, head.data(), head.size());
    }
    return at;
  }

  // The last slice takes what is left: were a slice 100 bytes, a block of 250 would have slices of
  // 100, 100 and 50.
  static std::size_t SliceLength(const OutBlock& block, std::size_t index) {
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(kSliceSize, block.length - std::uint64_t{index} * kSliceSize));
  }

  ByteSink& sink_;
  const ColumnStore& store_;
  const std::string& path_;
  const TProgressEvent& progress_;
  std::uint64_t total_ = 0;
  const std::uint32_t live_;
  std::vector<std::uint32_t> liveRows_;
  std::vector<FieldOut> fields_;
  std::vector<OutBlock> blocks_;
  std::vector<std::shared_ptr<const void>> keep_;  // what the producers read, kept to the end
};

}  // namespace

// Refusals come before the first byte reaches the sink: the checks run here, and text that is too
// long is refused while columns are planned. Returns where the base ends.
std::uint64_t WriteTable(ByteSink& sink, const ColumnStore& store, const std::string& path,
                         const TProgressEvent& progress) {
  CheckLoadable(store, path);
  return TableWriter(sink, store, path, progress).Write();
}

}  // namespace tablefile
