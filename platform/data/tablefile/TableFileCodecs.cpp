/*
 * Encodes slices of column payload into fewer bytes and decodes them again, refusing stored bytes
 * that do not fit. EncodeSlice picks encoders by element kind; each returns its stored length, or
 * 0 for no gain, and the slice stays as it is when none gains. Packed integers and decimal floats
 * share one layout, a header and then differences of equal bit width, which BitWriter writes and
 * ForEachDifference or BitReader reads. DecodeSlice matches codec, element kind and lengths before
 * unpacking. Between calls only the zstd contexts of each thread and a constant table of powers
 * remain.
 */
#include "tablefile/TableFileCodecs.h"

#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tablefile/TableFileFormat.h"

namespace tablefile {
namespace {

// Fast to encode and to decode, which is what an open waits for; higher levels gain little.
constexpr int kZstdLevel = 1;
constexpr std::size_t kPackedHeaderSize = 10;  // reference i64, then two bytes
constexpr int kMostExponent = 22;              // 10^22 is the last power of ten a double holds
// Tried when a slice of floats is written; cents and the like are the decimals tables hold.
constexpr int kTriedExponents = 6;

// A context of each kind per thread, kept between slices.
struct ZstdContexts {
  ZSTD_CCtx* compress = nullptr;
  ZSTD_DCtx* decompress = nullptr;
  // Either pointer may still be null on a thread that only encoded or only decoded; the zstd free
  // functions accept that.
  ~ZstdContexts() {
    ZSTD_freeCCtx(compress);
    ZSTD_freeDCtx(decompress);
  }
};
ZstdContexts& Contexts() {
  thread_local ZstdContexts contexts;
  return contexts;
}

int BitsFor(std::uint64_t value) { return value == 0 ? 0 : std::bit_width(value); }

// The bits are rounded up to whole bytes: 3 values of 5 bits are 15 bits, so 2 bytes after the
// header, 12 in all. The decoders demand exactly this length, so it must agree with what
// BitWriter::Finish returns.
std::size_t PackedSize(std::size_t count, int bits) {
  return kPackedHeaderSize + (count * static_cast<std::size_t>(bits) + 7) / 8;
}

std::size_t WidthOf(Elements elements) {
  switch (elements) {
    case Elements::kUnsigned8:
      return 1;
    case Elements::kUnsigned16:
      return 2;
    case Elements::kFloats:
      return 8;
    default:
      return 4;
  }
}

// Widening to 64 bits lets signed and unsigned elements share one path, and the difference of two
// such values cannot overflow.
std::int64_t LoadInteger(Elements elements, const char* at) {
  switch (elements) {
    case Elements::kSigned32:
      return LoadLE<std::int32_t>(at);
    case Elements::kUnsigned8:
      return LoadLE<std::uint8_t>(at);
    case Elements::kUnsigned16:
      return LoadLE<std::uint16_t>(at);
    default:
      return LoadLE<std::uint32_t>(at);
  }
}

// Writes `bits` bits a value, from the lowest bit of the first byte up.
class BitWriter {
 public:
  BitWriter(char* out, int bits) : out_(out), bits_(bits) {}
  // A value that does not fit in the current word is split, low bits first. At 40 bits a value,
  // the second one puts 24 bits in the first word, which is flushed, and 16 in the next. With a
  // width of 0 nothing is written.
  void Put(std::uint64_t value) {
    int left = bits_;
    while (left > 0) {
      const int take = std::min(left, 64 - filled_);
      // Shifting a 64-bit number by 64 is undefined, so a take of the whole word is handled apart,
      // here and where the value is shifted down.
      const std::uint64_t part = take == 64 ? value : value & ((std::uint64_t{1} << take) - 1);
      buffer_ |= part << filled_;
      filled_ += take;
      left -= take;
      value = take == 64 ? 0 : value >> take;
      // Flushing as soon as the word is full keeps filled_ below 64 at the top of the loop, so
      // each turn takes at least one bit.
      if (filled_ == 64) Flush(8);
    }
  }
  // The bytes written in all.
  std::size_t Finish() {
    // The last word is cut to the bytes that hold bits, and the unused high bits of its last byte
    // are zero.
    Flush(static_cast<std::size_t>((filled_ + 7) / 8));
    return written_;
  }

 private:
  void Flush(std::size_t bytes) {
    // Copying the low bytes first relies on the little-endian machine that TableFileFormat.h
    // asserts.
    std::memcpy(out_ + written_, &buffer_, bytes);
    written_ += bytes;
    buffer_ = 0;
    filled_ = 0;
  }
  char* out_;
  int bits_;
  std::uint64_t buffer_ = 0;
  int filled_ = 0;
  std::size_t written_ = 0;
};

// Reads value i of `bits` bits; never past the packed bytes' end.
class BitReader {
 public:
  BitReader(const char* data, std::size_t size, int bits)
      : data_(data),
        size_(size),
        bits_(bits),
        mask_(bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1) {}
  // The index must be below the number of packed values. At 13 bits, value 3 starts at bit 39, so
  // the word is loaded from byte 4 and shifted down by 7.
  std::uint64_t Get(std::size_t i) const {
    const std::size_t bit = i * static_cast<std::size_t>(bits_);
    const std::size_t byte = bit / 8;
    const int shift = static_cast<int>(bit % 8);
    std::uint64_t value = Load(byte) >> shift;
    // Up to 57 bits, a value fits in the loaded word after any shift. At 61 bits, value 1 starts
    // at bit 61, byte 7, shift 5: the word gives 59 bits and the ninth byte the other 2. The shift
    // is at least 1 here, so the shift by 64 - shift is defined.
    if (shift + bits_ > 64)
      value |= static_cast<std::uint64_t>(static_cast<unsigned char>(data_[byte + 8]))
               << (64 - shift);
    return value & mask_;
  }

 private:
  std::uint64_t Load(std::size_t byte) const {
    std::uint64_t word = 0;
    if (byte + 8 <= size_)
      std::memcpy(&word, data_ + byte, 8);
    else if (byte < size_)
      std::memcpy(&word, data_ + byte, size_ - byte);
    return word;
  }
  const char* data_;
  std::size_t size_;
  int bits_;
  std::uint64_t mask_;
};

// The second byte is the deltas flag for packed integers and the exponent for decimals.
void PutHeader(char* out, std::int64_t reference, int first, int second) {
  std::memcpy(out, &reference, 8);
  out[8] = static_cast<char>(first);
  out[9] = static_cast<char>(second);
}

// Packed integers, by frame of reference or by deltas, whichever takes fewer bits: the stored
// length, or 0 when that is no smaller than the payload.
std::size_t EncodePacked(Elements elements, const char* payload, std::size_t length, char* out) {
  const std::size_t width = WidthOf(elements), count = length / width;
  if (count == 0) return 0;
  const auto value = [&](std::size_t i) { return LoadInteger(elements, payload + i * width); };
  std::int64_t low = value(0), high = low;
  bool ascending = true;
  std::uint64_t largestStep = 0;
  for (std::size_t i = 1; i < count; ++i) {
    const std::int64_t current = value(i), before = value(i - 1);
    low = std::min(low, current);
    high = std::max(high, current);
    // Differences are stored unsigned, so a single descent rules deltas out, and the largest step
    // no longer matters from then on.
    ascending = ascending && current >= before;
    if (ascending)
      largestStep = std::max(largestStep, static_cast<std::uint64_t>(current - before));
  }
  const int rangeBits = BitsFor(static_cast<std::uint64_t>(high - low));
  // For 100, 103, 110 the range 10 needs 4 bits but the largest step 7 only 3, so deltas win and
  // 0, 3, 7 are stored after the reference 100. A tie goes to the plain frame of reference.
  const bool deltas = ascending && BitsFor(largestStep) < rangeBits;
  const int bits = deltas ? BitsFor(largestStep) : rangeBits;
  // Checking before the first write means that what is written is shorter than the payload, which
  // also bounds the room needed in `out`.
  if (PackedSize(count, bits) >= length) return 0;
  PutHeader(out, deltas ? value(0) : low, bits, deltas ? 1 : 0);
  BitWriter writer(out + kPackedHeaderSize, bits);
  for (std::size_t i = 0; i < count; ++i)
    writer.Put(static_cast<std::uint64_t>(deltas ? (i == 0 ? 0 : value(i) - value(i - 1))
                                                 : value(i) - low));
  return kPackedHeaderSize + writer.Finish();
}

// The table is built once, on first use, and initialization of a static local is thread-safe.
// Powers up to 10^22 are exact in a double, so the repeated products carry no rounding error.
double PowerOfTen(int exponent) {
  static const auto powers = [] {
    std::vector<double> p(kMostExponent + 1, 1.0);
    for (int e = 1; e <= kMostExponent; ++e) p[static_cast<std::size_t>(e)] = p[e - 1] * 10.0;
    return p;
  }();
  return powers[static_cast<std::size_t>(exponent)];
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;  // tells -0.0 from 0.0
}

// k for `value` at `power`, when value is exactly k / power for an integer k a double holds.
bool Scaled(double value, double power, std::int64_t& k) {
  const double times = value * power;
  // Written as a negated comparison so that NaN is refused along with infinities and large values.
  // The limit lies below 2^53, so k converts to a double exactly.
  if (!(std::fabs(times) < 9.0e15)) return false;
  k = std::llround(times);
  // The product may be slightly off, so only the division decides: 0.29 * 100 gives
  // 28.999999999999996, which rounds to 29, and 29 / 100 is 0.29 again. DecodeDecimal makes the
  // same division and so restores the same bits. Negative zero fails here, as k = 0 gives positive
  // zero.
  return SameBits(static_cast<double>(k) / power, value);
}

// Floats that are all k / 10^e for one small e, as packed integers k: the stored length, or 0
// when they are not, or when that is no smaller than the payload.
std::size_t EncodeDecimal(const char* payload, std::size_t length, char* out) {
  const std::size_t count = length / 8;
  if (count == 0) return 0;
  const auto value = [&](std::size_t i) { return LoadLE<double>(payload + 8 * i); };
  // The smallest exponent that fits all values is used. For 1.5 and 2.25, exponents 0 and 1 fail
  // and 2 gives 150 and 225, a range of 75 in 7 bits.
  for (int exponent = 0; exponent < kTriedExponents; ++exponent) {
    const double power = PowerOfTen(exponent);
    std::int64_t low = std::numeric_limits<std::int64_t>::max(), high = -low, k = 0;
    bool exact = true;
    for (std::size_t i = 0; i < count && exact; ++i) {
      exact = Scaled(value(i), power, k);
      low = std::min(low, k);
      high = std::max(high, k);
    }
    if (!exact) continue;
    const int bits = BitsFor(static_cast<std::uint64_t>(high - low));
    // A larger exponent would only multiply the same integers by ten and need no fewer bits, so
    // the search ends here.
    if (PackedSize(count, bits) >= length) return 0;
    PutHeader(out, low, bits, exponent);
    BitWriter writer(out + kPackedHeaderSize, bits);
    for (std::size_t i = 0; i < count; ++i) {
      // The result needs no check, as the pass above found every value exact; k is computed again
      // instead of being kept in an array.
      Scaled(value(i), power, k);
      writer.Put(static_cast<std::uint64_t>(k - low));
    }
    return kPackedHeaderSize + writer.Finish();
  }
  return 0;
}

std::size_t EncodeZstd(const char* payload, std::size_t length, char* out, std::size_t capacity) {
  if (length == 0) return 0;
  ZstdContexts& contexts = Contexts();
  if (!contexts.compress) {
    contexts.compress = ZSTD_createCCtx();
    if (!contexts.compress) return 0;
    // Parameters stay with the context from one frame to the next, so they are set only when it is
    // created.
    ZSTD_CCtx_setParameter(contexts.compress, ZSTD_c_compressionLevel, kZstdLevel);
    // Literals left as they are: a quarter faster to decode, which an open waits for, for a
    // file a sixth larger.
    ZSTD_CCtx_setParameter(contexts.compress, ZSTD_c_literalCompressionMode, ZSTD_ps_disable);
  }
  const std::size_t size = ZSTD_compress2(contexts.compress, out, capacity, payload, length);
  // An error and a frame that saves nothing both become 0, which callers take as not compressed.
  return ZSTD_isError(size) || size >= length ? 0 : size;
}

// The differences of packed values, eight at a time: value j of a group of eight starts in byte
// j * bits / 8 of the group's `bits` bytes, so each is one unaligned load, a shift and a mask, with
// no branch. Groups too near the end for an eight-byte load, and the values after the last group,
// go through the careful reader. `put(i, difference)` takes them in order.
template <class Put>
void ForEachDifference(const char* packed, std::size_t size, int bits, std::size_t count, Put put) {
  const BitReader reader(packed, size, bits);
  std::size_t first = 0;
  if (bits > 0) {
    // The width must leave room for a shift of up to 7 in a 64-bit word; DecodePackedAs allows at
    // most 32 bits.
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    std::size_t byteOf[8];
    int shiftOf[8];
    for (int j = 0; j < 8; ++j) {
      // At 5 bits, value 3 of a group starts at bit 15, so byte 1 with a shift of 7.
      byteOf[j] = static_cast<std::size_t>(j * bits / 8);
      shiftOf[j] = j * bits % 8;
    }
    const auto groupBytes = static_cast<std::size_t>(bits);
    std::size_t groups = count / 8;
    // The last value's load is the one that reaches furthest, byteOf[7] + 8 bytes into its group.
    // With 80 values of 5 bits in 50 bytes, that is 12, so (50 - 12) / 5 + 1 = 8 groups go the
    // fast way and 16 values are left to the reader. Testing the size first keeps the unsigned
    // subtraction from wrapping.
    if (size < byteOf[7] + 8)
      groups = 0;
    else
      groups = std::min(groups, (size - byteOf[7] - 8) / groupBytes + 1);
    for (std::size_t group = 0; group < groups; ++group) {
      const char* at = packed + group * groupBytes;
      for (int j = 0; j < 8; ++j) {
        std::uint64_t word;
        std::memcpy(&word, at + byteOf[j], 8);
        put(group * 8 + static_cast<std::size_t>(j), (word >> shiftOf[j]) & mask);
      }
    }
    first = groups * 8;
  }
  for (std::size_t i = first; i < count; ++i) put(i, bits == 0 ? 0 : reader.Get(i));
}

template <class T>
bool DecodePackedAs(const char* stored, std::size_t storedLength, char* out, std::size_t count,
                    std::int64_t lowest, std::int64_t highest) {
  const auto reference = LoadLE<std::int64_t>(stored);
  const int bits = static_cast<unsigned char>(stored[8]);
  const int deltas = static_cast<unsigned char>(stored[9]);
  // The caller has made sure that the header is there. An exact length match ties the width to the
  // count, so the packed bytes hold every value read below.
  if (bits > 32 || deltas > 1 || storedLength != PackedSize(count, bits)) return false;
  if (reference < lowest || reference > highest) return false;
  const char* packed = stored + kPackedHeaderSize;
  const std::size_t size = storedLength - kPackedHeaderSize;
  // Values are stored through a typed pointer, so `out` must be aligned for T.
  T* values = reinterpret_cast<T*>(out);
  // Gathered over the whole slice instead of leaving the loop early. Only the upper bound needs
  // testing per value, as differences are not negative and the reference is already at least
  // `lowest`.
  bool outside = false;
  if (deltas) {
    std::int64_t value = reference;
    ForEachDifference(packed, size, bits, count, [&](std::size_t i, std::uint64_t difference) {
      value += static_cast<std::int64_t>(difference);
      outside |= value > highest;
      values[i] = static_cast<T>(value);
    });
  } else if (bits == 0) {
    std::fill(values, values + count, static_cast<T>(reference));
  } else {
    ForEachDifference(packed, size, bits, count, [&](std::size_t i, std::uint64_t difference) {
      const std::int64_t value = reference + static_cast<std::int64_t>(difference);
      outside |= value > highest;
      values[i] = static_cast<T>(value);
    });
  }
  return !outside;
}

bool DecodeDecimal(const char* stored, std::size_t storedLength, char* out, std::size_t count) {
  // Read as unsigned so that adding a difference from damaged bytes wraps instead of overflowing a
  // signed integer.
  const auto reference = LoadLE<std::uint64_t>(stored);
  const int bits = static_cast<unsigned char>(stored[8]);
  const int exponent = static_cast<unsigned char>(stored[9]);
  if (bits > 64 || exponent > kMostExponent || storedLength != PackedSize(count, bits))
    return false;
  const double power = PowerOfTen(exponent);
  // Widths may reach 64 bits here, too wide for ForEachDifference, so every value goes through the
  // reader.
  const BitReader reader(stored + kPackedHeaderSize, storedLength - kPackedHeaderSize, bits);
  for (std::size_t i = 0; i < count; ++i) {
    const auto k = static_cast<std::int64_t>(reference + (bits == 0 ? 0 : reader.Get(i)));
    const double value = static_cast<double>(k) / power;
    std::memcpy(out + 8 * i, &value, 8);
  }
  return true;
}

}  // namespace

// The bound for a full slice also covers the packed and decimal forms, which are written only when
// shorter than the payload.
std::size_t EncodedCapacity() { return ZSTD_compressBound(kSliceSize); }

std::size_t EncodeSlice(Elements elements, const char* payload, std::size_t length, char* out,
                        SliceCodec& codec) {
  const auto tried = [&](SliceCodec as, std::size_t size) {
    // The codec changes only on success, so kStored, set first, stands when nothing helped.
    if (size != 0) codec = as;
    return size;
  };
  codec = SliceCodec::kStored;
  switch (elements) {
    case Elements::kBytes:
      return tried(SliceCodec::kZstd, EncodeZstd(payload, length, out, EncodedCapacity()));
    case Elements::kFloats:
      // Zstd is tried on floats only when the decimal form fails or saves nothing.
      if (const std::size_t size = tried(SliceCodec::kDecimal, EncodeDecimal(payload, length, out)))
        return size;
      return tried(SliceCodec::kZstd, EncodeZstd(payload, length, out, EncodedCapacity()));
    default:
      return tried(SliceCodec::kPacked, EncodePacked(elements, payload, length, out));
  }
}

bool DecodeSlice(SliceCodec codec, Elements elements, const char* stored, std::size_t storedLength,
                 char* out, std::size_t length) {
  const std::size_t width = WidthOf(elements);
  switch (codec) {
    case SliceCodec::kStored:
      if (storedLength != length) return false;
      // An empty slice may come with null pointers, which memcpy does not allow even for a length
      // of 0.
      if (length != 0) std::memcpy(out, stored, length);
      return true;
    case SliceCodec::kZstd:
      return (elements == Elements::kBytes || elements == Elements::kFloats) &&
             DecompressFrame(stored, storedLength, out, length);
    case SliceCodec::kPacked:
      // The header must be complete before DecodePackedAs reads it, and the output must be a whole
      // number of values.
      if (storedLength < kPackedHeaderSize || length % width != 0) return false;
      switch (elements) {
        case Elements::kSigned32:
          return DecodePackedAs<std::int32_t>(stored, storedLength, out, length / width,
                                              std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::max());
        case Elements::kUnsigned8:
          return DecodePackedAs<std::uint8_t>(stored, storedLength, out, length, 0, 0xFF);
        case Elements::kUnsigned16:
          return DecodePackedAs<std::uint16_t>(stored, storedLength, out, length / 2, 0, 0xFFFF);
        case Elements::kUnsigned32:
          return DecodePackedAs<std::uint32_t>(stored, storedLength, out, length / 4, 0,
                                               0xFFFFFFFF);
        default:
          return false;
      }
    case SliceCodec::kDecimal:
      return elements == Elements::kFloats && storedLength >= kPackedHeaderSize &&
             length % 8 == 0 && DecodeDecimal(stored, storedLength, out, length / 8);
  }
  // A codec value outside the four named ones matches no case and is refused here.
  return false;
}

std::string CompressFrame(const char* data, std::size_t length) {
  std::string out(ZSTD_compressBound(length), '\0');
  // The string starts at the worst-case size and is cut to the frame, or to nothing when
  // EncodeZstd returns 0.
  out.resize(EncodeZstd(data, length, out.data(), out.size()));
  return out;
}

bool DecompressFrame(const char* stored, std::size_t storedLength, char* out, std::size_t length) {
  ZstdContexts& contexts = Contexts();
  if (!contexts.decompress) contexts.decompress = ZSTD_createDCtx();
  if (!contexts.decompress) return false;
  const std::size_t size =
      ZSTD_decompressDCtx(contexts.decompress, out, length, stored, storedLength);
  // A frame that holds more than `length` bytes is an error from zstd, as `length` is the capacity
  // given; one that holds fewer is caught by the comparison.
  return !ZSTD_isError(size) && size == length;
}

}  // namespace tablefile
