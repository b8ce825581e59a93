#pragma once
// RowBits: one bit a row, 64 rows a word: a column's null cells, the store's dead rows. Bits past
// the last row of the last word are always clear, so that the words can be counted and written
// as they are.
#include <bit>
#include <cstdint>

#include "store/PodVector.h"

class RowBits {
 public:
  static constexpr std::uint32_t kBitsPerWord = 64;
  static std::size_t WordsFor(std::uint64_t rows) {
    return (rows + kBitsPerWord - 1) / kBitsPerWord;
  }

  bool Test(std::uint32_t row) const {
    return (words_[row / kBitsPerWord] >> (row % kBitsPerWord)) & 1;
  }
  void Set(std::uint32_t row) { words_[row / kBitsPerWord] |= Bit(row); }
  void Clear(std::uint32_t row) { words_[row / kBitsPerWord] &= ~Bit(row); }

  // Appends row `row`, its bit set or not. REQUIRES: row is the row count before the call.
  void Append(std::uint32_t row, bool set) {
    if (row % kBitsPerWord == 0) words_.push_back(0);
    if (set) Set(row);
  }
  void Reserve(std::uint32_t rows) { words_.reserve(WordsFor(rows)); }
  // Room for `rows` rows whose words the caller fills (a loader).
  void ResizeUninitialised(std::uint32_t rows) { words_.resize(WordsFor(rows)); }
  // `rows` rows, every bit set or every bit clear.
  void AssignAll(std::uint32_t rows, bool set);

  std::uint64_t* Words() { return words_.data(); }
  const std::uint64_t* Words() const { return words_.data(); }
  std::size_t WordCount() const { return words_.size(); }
  std::uint64_t Count() const {
    std::uint64_t count = 0;
    for (const std::uint64_t word : words_)
      count += static_cast<std::uint64_t>(std::popcount(word));
    return count;
  }

 private:
  static std::uint64_t Bit(std::uint32_t row) { return std::uint64_t{1} << (row % kBitsPerWord); }
  PodVector<std::uint64_t> words_;
};

inline void RowBits::AssignAll(std::uint32_t rows, bool set) {
  words_.assign(WordsFor(rows), set ? ~std::uint64_t{0} : 0);
  if (set && rows % kBitsPerWord != 0)
    words_.back() = (std::uint64_t{1} << (rows % kBitsPerWord)) - 1;
}
