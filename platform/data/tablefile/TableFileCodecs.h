#pragma once
// The codecs of a version 3 file's slices (TableFileFormat.h): each slice of a block is stored
// as it is, as a zstd frame, as packed integers or as decimal floats, whichever is smallest of
// those its block's elements allow. Encoding and decoding are safe on several threads at once.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tablefile {

enum class SliceCodec : std::uint8_t { kStored = 0, kZstd = 1, kPacked = 2, kDecimal = 3 };

// What a block's payload is made of, which says the codecs its slices may use.
enum class Elements : std::uint8_t {
  kBytes,       // null bits, text: stored or zstd
  kSigned32,    // integer, date and boolean values: stored or packed
  kUnsigned8,   // codes
  kUnsigned16,  // codes
  kUnsigned32,  // codes, offsets
  kFloats,      // stored, decimal or zstd
};

// The room a slice's stored bytes may take, for EncodeSlice.
std::size_t EncodedCapacity();

// Stores at most a slice (kSliceSize) of payload the smallest way `elements` allows: the stored
// bytes go to `out` (EncodedCapacity() bytes) and their length is returned, with their codec in
// `codec`; kStored, with nothing written to `out`, when none makes it smaller.
std::size_t EncodeSlice(Elements elements, const char* payload, std::size_t length, char* out,
                        SliceCodec& codec);

// Decodes a slice's `storedLength` bytes into `length` bytes at `out`. False when they do not
// decode to exactly that (damage); `out` may then hold anything.
bool DecodeSlice(SliceCodec codec, Elements elements, const char* stored, std::size_t storedLength,
                 char* out, std::size_t length);

// One zstd frame of `length` bytes, at the level slices use; empty when it would be no smaller.
std::string CompressFrame(const char* data, std::size_t length);
// The frame `stored` decoded into exactly `length` bytes at `out`; false when it does not.
bool DecompressFrame(const char* stored, std::size_t storedLength, char* out, std::size_t length);

}  // namespace tablefile
