// Reading a table file of version 1: each block read and checked in turn, then its text given
// the encoding that fits it.
#include <xxhash.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "Utf8Check.h"
#include "store/FieldValue.h"
#include "store/TextEncodings.h"
#include "tablefile/PosixFile.h"
#include "tablefile/TableFileFormat.h"
#include "tablefile/TableFileHeader.h"

namespace tablefile {
namespace {

struct TextRef {
  std::uint32_t offset;
  std::uint32_t length;
};
static_assert(sizeof(TextRef) == 8);

// Which byte ranges of a text are well-formed UTF-8, at a constant cost a range: version 1
// cells may share or overlap their text, so checking each cell on its own could read the same
// bytes over and over.
//
// Decoding from the start visits every byte that is not a continuation byte as the start of a
// character or of a fault, since a character takes only continuation bytes after its first. So
// a range that begins and ends at such bytes is well-formed exactly when no fault starts in it.
class Utf8Ranges {
 public:
  explicit Utf8Ranges(std::string_view text) : text_(text) {
    if (IsValidUtf8(text)) return;
    faults_.assign(RowBits::WordsFor(text.size()), 0);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t length = Utf8CharLength(text, at);
      if (length != 0) {
        at += length;
        continue;
      }
      faults_[at / 64] |= std::uint64_t{1} << (at % 64);
      ++at;
    }
    faultsBefore_.resize(faults_.size() + 1, 0);
    for (std::size_t word = 0; word < faults_.size(); ++word)
      faultsBefore_[word + 1] =
          faultsBefore_[word] + static_cast<std::uint64_t>(std::popcount(faults_[word]));
  }

  // REQUIRES: offset + length <= the text's size.
  bool Valid(std::uint64_t offset, std::uint64_t length) const {
    const auto begin = static_cast<std::size_t>(offset),
               end = static_cast<std::size_t>(offset + length);
    if (!AtCharacterStart(text_, begin) || !AtCharacterStart(text_, end)) return false;
    return faults_.empty() || FaultsBefore(end) == FaultsBefore(begin);
  }

 private:
  std::uint64_t FaultsBefore(std::size_t at) const {
    const std::uint64_t below =
        at % 64 == 0 ? 0 : faults_[at / 64] & ((std::uint64_t{1} << (at % 64)) - 1);
    return faultsBefore_[at / 64] + static_cast<std::uint64_t>(std::popcount(below));
  }

  std::string_view text_;
  std::vector<std::uint64_t> faults_;        // a bit for each byte where a fault starts
  std::vector<std::uint64_t> faultsBefore_;  // faults in the words before each word
};

// Payloads are hashed a slice at a time right after the slice is read, while it is in cache.
void ReadPayload(ByteSource& source, const Block& block, const FieldDef& field, void* dest,
                 const Refusal& refusal, const TProgressEvent& progress) {
  XXH3_state_t* state = XXH3_createState();
  if (state == nullptr) throw std::bad_alloc();
  const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> stateOwner(state, XXH3_freeState);
  XXH3_64bits_reset(state);
  auto* out = static_cast<char*>(dest);
  const auto length = static_cast<std::size_t>(block.length);
  AdviseHugePages(out, length);
  for (std::size_t done = 0; done < length;) {
    const std::size_t slice = std::min(kSliceSize, length - done);
    source.Read(block.offset + done, out + done, slice);
    XXH3_64bits_update(state, out + done, slice);
    done += slice;
    if (progress) progress(block.offset + done, source.Size());
  }
  if (XXH3_64bits_digest(state) != block.checksum)
    refusal.Damaged(BlockName(block, field) + " fails its checksum");
}

void ReadColumn(ByteSource& source, const Block* blocks, Column& column, const FieldDef& field,
                std::uint32_t n, const Refusal& refusal, const TProgressEvent& progress) {
  const auto read = [&](const Block& block, void* dest) {
    ReadPayload(source, block, field, dest, refusal, progress);
  };
  const auto bad = [&](std::uint32_t row, const std::string& what) {
    refusal.BadCell(row, field, what);
  };
  {
    PodVector<std::uint8_t> flags(n);
    read(blocks[0], flags.data());
    column.nulls.AssignAll(n, false);
    for (std::uint32_t row = 0; row < n; ++row) {
      if (flags[row] > 1) bad(row, "has a null flag of " + std::to_string(flags[row]));
      if (flags[row]) column.nulls.Set(row);
    }
  }
  switch (field.type) {
    case TFieldType::ftString: {
      PodVector<TextRef> refs(n);
      read(blocks[1], refs.data());
      PodVector<char> text(static_cast<std::size_t>(blocks[2].length));
      read(blocks[2], text.data());
      const std::string_view all(text.data(), text.size());
      // Sums in 64 bits: an offset and a length of 32 bits each may pass 4 GiB together.
      for (std::uint32_t row = 0; row < n; ++row)
        if (std::uint64_t{refs[row].offset} + refs[row].length > text.size())
          bad(row, "points past the end of its text");
      const Utf8Ranges utf8(all);
      for (std::uint32_t row = 0; row < n; ++row)
        if (!column.IsNull(row) && !utf8.Valid(refs[row].offset, refs[row].length))
          bad(row, "is not UTF-8");
      const bool fits = EncodeAsHeap(column, n, [&](std::uint32_t row) {
        return all.substr(refs[row].offset, refs[row].length);
      });
      if (!fits) refusal.Damaged("the text of field '" + field.name + "' holds more than 4 GiB");
      ChooseEncoding(column, n);
      break;
    }
    case TFieldType::ftFloat:
      column.floats.resize(n);
      read(blocks[1], column.floats.data());
      // A NaN has no place in an order, and indexes and searches rely on one.
      for (std::uint32_t row = 0; row < n; ++row) {
        if (std::isnan(column.floats[row])) bad(row, "is not a number");
        if (std::isinf(column.floats[row])) bad(row, "is infinite");
      }
      break;
    case TFieldType::ftBoolean:
      column.ints.resize(n);
      read(blocks[1], column.ints.data());
      for (std::uint32_t row = 0; row < n; ++row)
        if (column.ints[row] != 0 && column.ints[row] != 1)
          bad(row, "holds " + std::to_string(column.ints[row]) + ", not a boolean");
      break;
    case TFieldType::ftDate:
      column.ints.resize(n);
      read(blocks[1], column.ints.data());
      for (std::uint32_t row = 0; row < n; ++row)
        if (!column.IsNull(row) && (column.ints[row] < kFirstDay || column.ints[row] > kLastDay))
          bad(row,
              "holds day " + std::to_string(column.ints[row]) + ", outside the years 1 to 9999");
      break;
    case TFieldType::ftInteger:
      column.ints.resize(n);
      read(blocks[1], column.ints.data());
      break;
  }
}

}  // namespace

ColumnStore ReadTableVersion1(ByteSource& source, const FileHeader& header,
                              const std::vector<Block>& blocks, const Refusal& refusal,
                              const TProgressEvent& progress) {
  ColumnStore store;
  for (const FieldLayout& field : header.fields) store.AddField(field.def);
  store.SetLoadedRowCount(header.records);
  std::size_t block = 0;
  for (int field = 0; field < store.FieldCount(); ++field) {
    ReadColumn(source, blocks.data() + block, store.Col(field), store.Field(field), header.records,
               refusal, progress);
    block += store.Field(field).type == TFieldType::ftString ? 3 : 2;
  }
  return store;
}

}  // namespace tablefile
