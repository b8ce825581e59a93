#pragma once
// Recomputes the header checksum and every block checksum of a table file's bytes (of the version
// the bytes give), so that tests
// and the fuzzer can damage a count or a length and still reach the checks behind the checksums.
// Walks only what the bytes allow; a layout too damaged to follow is left as it is from there.
#include <xxhash.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tablefile/TableFileFormat.h"

inline void Reseal(std::string& bytes) {
  using namespace tablefile;
  if (bytes.size() < kPrefixSize) return;
  const auto sectionLength = LoadLE<std::uint32_t>(bytes.data() + 12);
  const std::size_t checked = kPrefixSize + sectionLength;
  if (checked + kChecksumSize > bytes.size()) return;
  const std::uint64_t headerSum = XXH3_64bits(bytes.data(), checked);
  std::memcpy(bytes.data() + checked, &headerSum, sizeof headerSum);
  for (std::size_t pos = checked + kChecksumSize; bytes.size() - pos >= kBlockHeaderSize;) {
    const auto length = LoadLE<std::uint64_t>(bytes.data() + pos);
    if (length > bytes.size() - pos - kBlockHeaderSize) return;
    const char* payload = bytes.data() + pos + kBlockHeaderSize;
    std::uint64_t sum;
    if (LoadLE<std::uint32_t>(bytes.data() + 8) == 1) {
      sum = XXH3_64bits(payload, length);
    } else {
      std::vector<std::uint64_t> slices;
      for (std::uint64_t at = 0; at < length; at += kSliceSize)
        slices.push_back(
            XXH3_64bits(payload + at, std::min<std::uint64_t>(kSliceSize, length - at)));
      sum = CombineSliceSums(slices.data(), slices.size());
    }
    std::memcpy(bytes.data() + pos + 8, &sum, sizeof sum);
    pos += kBlockHeaderSize + length;
  }
}
