/*
 * Holds the checks and arithmetic that the table file's reader and writer must do identically:
 * slice counts, block checksums and field names.
 */
#include "tablefile/TableFileFormat.h"

#include <xxhash.h>

#include "Utf8Check.h"

namespace tablefile {

std::size_t SliceCount(std::uint64_t length) {
  // Rounds up: 1 MiB plus one byte gives 2 slices, and an empty payload gives 0.
  return static_cast<std::size_t>((length + kSliceSize - 1) / kSliceSize);
}

std::uint64_t CombineSliceSums(const std::uint64_t* sums, std::size_t count) {
  // Hashes the sums as one byte array, so they must stand in slice order.
  return XXH3_64bits(sums, count * sizeof(std::uint64_t));
}

std::string EscapedName(std::string_view name) {
  std::string out;
  for (const char c : name) {
    // Unsigned, or UTF-8 bytes from 0x80 up could be negative and pass for control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      static constexpr char kDigits[] = "0123456789abcdef";
      out += "\\x";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string NameProblem(std::string_view name) {
  if (name.empty()) return "has no name";
  if (!IsValidUtf8(name)) return "has a name that is not UTF-8";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f)
      return "has a control character in its name, '" + EscapedName(name) + "'";
  }
  return {};
}

}  // namespace tablefile
