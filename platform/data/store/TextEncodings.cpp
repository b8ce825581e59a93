/*
 * Rebuilds a text column as a dictionary, a heap or fixed-width bytes, and picks the smallest of
 * them. Each rebuild fills a separate TextStore while the values are still read from the old one,
 * and replaces column.text only at the end. Dictionaries are made in two steps: values get codes
 * as they are met, then OrderedDictionary renumbers them by rank and the row codes are mapped
 * through `remap`. ChooseEncoding computes the sizes first, so that a rebuild is started only
 * where it can pay.
 */
#include "store/TextEncodings.h"

#include <cstring>
#include <limits>
#include <optional>

namespace {

constexpr std::uint64_t kNoSize = std::numeric_limits<std::uint64_t>::max();

// Bytes of a code per row, the offsets (one more than the values) and the text. For 1000 rows, 300
// values and 2000 bytes of text, codes need 2 bytes: 2000 + 4 * 301 + 2000 = 5204.
std::uint64_t DictionarySize(std::uint64_t rows, std::uint64_t values, std::uint64_t textBytes) {
  return rows * TextStore::WidthFor(values) + 4 * (values + 1) + textBytes;
}

// The values of a dictionary in rank order, keeping those marked used (code 0 always), as a
// new in-order dictionary; `remap` gets each old code's new one.
Dictionary OrderedDictionary(const Dictionary& source, const std::vector<bool>& used,
                             std::vector<std::uint32_t>& remap) {
  const std::uint32_t* byRank = source.CodesByRank();
  remap.assign(source.Size(), 0);
  PodVector<std::uint32_t> offsets;
  PodVector<char> bytes;
  offsets.push_back(0);
  // Walking by rank makes each new code equal its rank, as AssignInOrder requires. With codes 0
  // "", 1 "pear", 2 "fig" and "pear" unused, the walk visits 0, 2, 1 and skips the last: remap
  // becomes {0, 0, 1} and the offsets 0, 0, 3. The 0 of a dropped code means nothing, since no row
  // holds that code.
  for (std::uint32_t rank = 0; rank < source.Size(); ++rank) {
    const std::uint32_t code = byRank[rank];
    if (code != 0 && !used[code]) continue;
    remap[code] = static_cast<std::uint32_t>(offsets.size() - 1);
    const std::string_view value = source.Value(code);
    bytes.insert(bytes.end(), value.begin(), value.end());
    offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
  }
  Dictionary ordered;
  ordered.AssignInOrder(std::move(offsets), std::move(bytes));
  return ordered;
}

// Codes into `dictionary` for every row, as a text store in that encoding.
template <class CodeOf>
TextStore DictionaryStore(Dictionary dictionary, std::uint32_t rows, CodeOf codeOf) {
  TextStore store;
  store.encoding = TextEncoding::kDictionary;
  // The width must be set before ResizeCodes and SetCode, which choose the code vector by it, and
  // Size() read before the dictionary is moved away.
  store.codeWidth = TextStore::WidthFor(dictionary.Size());
  store.ResizeCodes(rows);
  for (std::uint32_t row = 0; row < rows; ++row) store.SetCode(row, codeOf(row));
  store.dict = std::move(dictionary);
  return store;
}

struct BuiltCodes {
  Dictionary dictionary;
  PodVector<std::uint32_t> codes;
};

// The column's values interned into a fresh dictionary, or nothing once the dictionary would
// take more than `limit` bytes.
std::optional<BuiltCodes> BuildCodes(const Column& column, std::uint32_t rows,
                                     std::uint64_t limit) {
  BuiltCodes built;
  built.codes.resize(rows);
  for (std::uint32_t row = 0; row < rows; ++row) {
    built.codes[row] = column.IsNull(row) ? 0 : built.dictionary.Intern(column.Str(row));
    // Checked after each row because the size only grows as values are added, so a column of
    // mostly distinct text is given up early. With 1000 distinct texts of 10 bytes and a limit of
    // 10000, it stops at 572 values: 2000 + 4 * 573 + 5710 = 10002.
    if (DictionarySize(rows, built.dictionary.Size(), built.dictionary.TextBytes()) > limit ||
        built.dictionary.TextBytes() > kMaxTextBytes)
      return std::nullopt;
  }
  return built;
}

}  // namespace

bool EncodeAsHeap(Column& column, std::uint32_t rows) {
  return EncodeAsHeap(column, rows, [&](std::uint32_t row) { return column.Str(row); });
}

bool EncodeAsHeap(Column& column, std::uint32_t rows,
                  const std::function<std::string_view(std::uint32_t)>& valueOf) {
  // Two passes: the first sizes the heap exactly, the second fills it. So valueOf must give the
  // same value for a row both times. A value of 200 bytes counts 202, with its two-byte prefix.
  std::uint64_t total = 0;
  for (std::uint32_t row = 0; row < rows; ++row)
    if (!column.IsNull(row)) {
      const std::size_t length = valueOf(row).size();
      total += LengthPrefixSize(static_cast<std::uint32_t>(length)) + length;
    }
  if (total > kMaxTextBytes) return false;
  TextStore heap;
  heap.encoding = TextEncoding::kHeap;
  heap.offsets.resize(rows);
  heap.bytes.resize(static_cast<std::size_t>(total));
  std::size_t at = 0;
  for (std::uint32_t row = 0; row < rows; ++row) {
    // Set before the null test, so that a null row gets the offset where the next value would
    // start, as a pristine heap has it.
    heap.offsets[row] = static_cast<std::uint32_t>(at);
    if (column.IsNull(row)) continue;
    const std::string_view value = valueOf(row);
    at += PutLengthPrefix(heap.bytes.data() + at, static_cast<std::uint32_t>(value.size()));
    // An empty view may have a null data pointer, which memcpy does not accept even for zero
    // bytes.
    if (!value.empty()) std::memcpy(heap.bytes.data() + at, value.data(), value.size());
    at += value.size();
  }
  column.text = std::move(heap);
  return true;
}

void EncodeAsFixed(Column& column, std::uint32_t rows, std::uint32_t width) {
  TextStore fixed;
  fixed.encoding = TextEncoding::kFixed;
  fixed.width = width;
  // Zero-filled, since resizing a PodVector would leave the bytes of null rows indeterminate. The
  // size_t factor keeps the product from wrapping at 32 bits.
  fixed.bytes.assign(std::size_t{rows} * width, 0);
  for (std::uint32_t row = 0; row < rows; ++row)
    if (!column.IsNull(row) && width != 0)
      std::memcpy(fixed.bytes.data() + std::size_t{row} * width, column.Str(row).data(), width);
  column.text = std::move(fixed);
}

void EncodeAsDictionary(Column& column, std::uint32_t rows) {
  std::vector<std::uint32_t> remap;
  if (column.text.encoding == TextEncoding::kDictionary) {
    const TextStore& text = column.text;
    // Values stay in a dictionary after the last cell holding them is rewritten; marking the codes
    // in use lets the rebuild drop those.
    std::vector<bool> used(text.dict.Size(), false);
    for (std::uint32_t row = 0; row < rows; ++row) used[text.Code(row)] = true;
    Dictionary ordered = OrderedDictionary(text.dict, used, remap);
    // The lambda still reads codes from the old column.text; that works because the new store is
    // complete before it is assigned.
    column.text = DictionaryStore(std::move(ordered), rows,
                                  [&](std::uint32_t row) { return remap[text.Code(row)]; });
    return;
  }
  std::optional<BuiltCodes> built = BuildCodes(column, rows, kNoSize);
  const std::vector<bool> used(built->dictionary.Size(), true);
  Dictionary ordered = OrderedDictionary(built->dictionary, used, remap);
  column.text = DictionaryStore(std::move(ordered), rows,
                                [&](std::uint32_t row) { return remap[built->codes[row]]; });
}

void ChooseEncoding(Column& column, std::uint32_t rows) {
  const TextStore& text = column.text;
  const bool coded = text.encoding == TextEncoding::kDictionary;

  // What a heap and a fixed-width column would take.
  std::uint64_t heapBytes = 0;
  std::int64_t length = -1;  // of every non-null value, -2 when they differ
  std::uint64_t dictionarySize = kNoSize;
  const auto note = [&](std::uint64_t count, std::size_t valueLength) {
    heapBytes += count * (LengthPrefixSize(static_cast<std::uint32_t>(valueLength)) + valueLength);
    if (length == -1) length = static_cast<std::int64_t>(valueLength);
    if (length != static_cast<std::int64_t>(valueLength)) length = -2;
  };
  if (coded) {
    // `counts` leaves null cells out, as heap entries exist for non-null rows only. Sizes then
    // come from one step per distinct value instead of reading each row's text.
    std::vector<std::uint32_t> counts(text.dict.Size(), 0);
    std::vector<bool> used(text.dict.Size(), false);
    for (std::uint32_t row = 0; row < rows; ++row) {
      const std::uint32_t code = text.Code(row);
      used[code] = true;
      if (!column.IsNull(row)) ++counts[code];
    }
    // Starts at 1 for the empty text, which the rebuilt dictionary keeps whether or not a cell
    // uses it.
    std::uint64_t values = 1, valueBytes = 0;
    for (std::uint32_t code = 0; code < text.dict.Size(); ++code) {
      if (counts[code] != 0) note(counts[code], text.dict.Value(code).size());
      if (code != 0 && used[code]) {
        ++values;
        valueBytes += text.dict.Value(code).size();
      }
    }
    dictionarySize = DictionarySize(rows, values, valueBytes);
  } else {
    for (std::uint32_t row = 0; row < rows; ++row)
      if (!column.IsNull(row)) note(1, column.Str(row).size());
  }
  const std::uint64_t heapSize = heapBytes <= kMaxTextBytes ? 4ull * rows + heapBytes : kNoSize;
  // Null rows take their width here too: 100 rows with a single 50-byte value need 5000 bytes,
  // against 400 + 51 = 451 as a heap. With no non-null value the width, and so the size, is 0.
  const std::uint64_t fixedSize =
      length == -2
          ? kNoSize
          : std::uint64_t{rows} * static_cast<std::uint64_t>(std::max<std::int64_t>(length, 0));
  const std::uint64_t otherSize = std::min(heapSize, fixedSize);

  if (coded) {
    if (dictionarySize <= otherSize) return EncodeAsDictionary(column, rows);
  } else if (std::optional<BuiltCodes> built = BuildCodes(column, rows, otherSize)) {
    // The codes made while measuring are reused, so the column is not interned a second time.
    std::vector<std::uint32_t> remap;
    const std::vector<bool> used(built->dictionary.Size(), true);
    Dictionary ordered = OrderedDictionary(built->dictionary, used, remap);
    column.text = DictionaryStore(std::move(ordered), rows,
                                  [&](std::uint32_t row) { return remap[built->codes[row]]; });
    return;
  }
  if (fixedSize <= heapSize)
    EncodeAsFixed(column, rows, static_cast<std::uint32_t>(std::max<std::int64_t>(length, 0)));
  else
    EncodeAsHeap(column, rows);
}
