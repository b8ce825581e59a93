#pragma once
// Recomputes every checksum of a table file's bytes (of the version the bytes give: the header
// and the blocks; of version 3 also the header slots and the change records), so that tests and
// the fuzzer can damage a count or a length and still reach the checks behind the checksums.
// Walks only what the bytes allow; a layout too damaged to follow is left as it is from there.
#include <xxhash.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DBErrors.h"
#include "tablefile/TableFileCodecs.h"
#include "tablefile/TableFileFormat.h"
#include "tablefile/TableFileHeader.h"

namespace reseal {

inline void PutChecksum(std::string& bytes, std::size_t at, std::uint64_t sum) {
  std::memcpy(bytes.data() + at, &sum, sizeof sum);
}

// Versions 1 and 2: the header, then the blocks back to back.
inline void Older(std::string& bytes) {
  using namespace tablefile;
  const auto sectionLength = LoadLE<std::uint32_t>(bytes.data() + 12);
  const std::size_t checked = kPrefixSize + sectionLength;
  if (checked + kChecksumSize > bytes.size()) return;
  PutChecksum(bytes, checked, XXH3_64bits(bytes.data(), checked));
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
    PutChecksum(bytes, pos + 8, sum);
    pos += kBlockHeaderSize + length;
  }
}

// Version 3: both slots, the base's header, each block from its decoded slices, each record.
inline void Version3(std::string& bytes) {
  using namespace tablefile;
  if (bytes.size() < kBaseAt + 4) return;
  for (const std::uint64_t at : kSlotAt)
    PutChecksum(bytes, at + kSlotSize - 8, XXH3_64bits(bytes.data() + at, kSlotSize - 8));
  const auto sectionLength = LoadLE<std::uint32_t>(bytes.data() + kBaseAt);
  const std::size_t checked = kBaseAt + 4 + std::size_t{sectionLength};
  if (sectionLength > bytes.size() || checked + kChecksumSize > bytes.size()) return;
  PutChecksum(bytes, checked, XXH3_64bits(bytes.data() + kBaseAt, checked - kBaseAt));
  const std::string path = "reseal";
  const Refusal refusal(path);
  MemorySource source(bytes.data(), bytes.size());
  FileHeader header;
  try {
    header = ReadFileHeader(source, refusal);
    const std::vector<Block> blocks = ReadBlockDirectory(source, header, refusal);
    std::vector<char> decoded(kSliceSize);
    for (const Block& block : blocks) {
      std::vector<std::uint64_t> sums;
      for (std::size_t index = 0; index < block.slices.size(); ++index) {
        const StoredSlice& slice = block.slices[index];
        const auto length = static_cast<std::size_t>(
            std::min<std::uint64_t>(kSliceSize, block.length - index * std::uint64_t{kSliceSize}));
        if (!DecodeSlice(slice.codec,
                         ElementsOf(block, header.fields[static_cast<std::size_t>(block.field)]),
                         bytes.data() + slice.offset, slice.length, decoded.data(), length))
          return;
        sums.push_back(XXH3_64bits(decoded.data(), length));
      }
      const std::size_t at = block.offset - block.slices.size() * kSliceEntrySize - 8;
      PutChecksum(bytes, at, CombineSliceSums(sums.data(), sums.size()));
    }
  } catch (const EDBClient&) {
    return;
  }
  std::uint64_t pos = header.slot->state.baseEnd;
  while (bytes.size() - pos >= kRecordHeaderSize) {
    const auto stored = LoadLE<std::uint64_t>(bytes.data() + pos);
    if (stored > bytes.size() - pos - kRecordHeaderSize) return;
    XXH3_state_t* sum = XXH3_createState();
    XXH3_64bits_reset(sum);
    XXH3_64bits_update(sum, bytes.data() + pos, 24);
    XXH3_64bits_update(sum, bytes.data() + pos + kRecordHeaderSize, stored);
    PutChecksum(bytes, pos + 24, XXH3_64bits_digest(sum));
    XXH3_freeState(sum);
    pos += kRecordHeaderSize + stored;
  }
}

}  // namespace reseal

inline void Reseal(std::string& bytes) {
  if (bytes.size() < tablefile::kPrefixSize) return;
  if (tablefile::LoadLE<std::uint32_t>(bytes.data() + 8) >= 3)
    reseal::Version3(bytes);
  else
    reseal::Older(bytes);
}
