#pragma once
// Dictionary: the distinct values of a dictionary-coded text column, each named by its code.
//
// Invariants:
//  - Code 0 is the empty text, always present; null cells of the column hold it too.
//  - Values are distinct and never change or go away while the dictionary lives: a new value
//    gets the next code, so a code read once keeps meaning the same text.
//  - Each value has a rank, its place among all values in byte order (the empty text is rank 0).
//    Ranks are brought up to date lazily (EnsureRanks) after values are added, and shift then;
//    codes do not. A dictionary whose codes are their ranks is "in order", as a loaded one is.
//  - A hash of the values, for adding and looking up by text, is made on first use.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "store/PodVector.h"

class Dictionary {
 public:
  Dictionary();

  std::uint32_t Size() const { return static_cast<std::uint32_t>(offsets_.size() - 1); }
  std::string_view Value(std::uint32_t code) const {
    return std::string_view(bytes_.data() + offsets_[code], offsets_[code + 1] - offsets_[code]);
  }
  std::uint64_t TextBytes() const { return bytes_.size(); }

  // The code of `text`, or nothing when the dictionary does not hold it. (Inline over CodeOf, so
  // that the optional need not travel through memory.)
  std::optional<std::uint32_t> Lookup(std::string_view text) const {
    const std::uint32_t code = CodeOf(text);
    if (code == kAbsent) return std::nullopt;
    return code;
  }
  // The code of `text`, or kAbsent (no code: codes stay below 2^32 - 1).
  static constexpr std::uint32_t kAbsent = ~std::uint32_t{0};
  std::uint32_t CodeOf(std::string_view text) const;
  // The code of `text`, added when absent. REQUIRES: TextBytes() + text.size() stays below 4 GiB
  // and Size() below 2^32 - 1 (the store checks both).
  std::uint32_t Intern(std::string_view text);
  // Adds `text` as the next code without looking it up, for a loader that has made sure in its
  // own way that the dictionary lacks it (the hash, when it is made, takes it in then). REQUIRES:
  // as Intern, and `text` not held.
  std::uint32_t AppendNew(std::string_view text);

  // Ranks: valid after EnsureRanks(), until the next Intern that adds a value. Inline, as every
  // key search asks.
  void EnsureRanks() const {
    if (rankedCount_ != Size()) RankAddedValues();
  }
  // The rank of each code. Calls EnsureRanks().
  const std::uint32_t* Ranks() const {
    EnsureRanks();
    if (ranks_.size() != Size()) MakeIdentityRanks();
    return ranks_.data();
  }
  std::uint32_t Rank(std::uint32_t code) const { return Ranks()[code]; }
  // The code of each rank. Calls EnsureRanks().
  const std::uint32_t* CodesByRank() const;
  bool InOrder() const;
  // Changes whenever ranks change, so that what was derived from them can tell it is stale.
  std::uint64_t RankGeneration() const {
    EnsureRanks();
    return rankGeneration_;
  }

  // Where `text` stands among the values: the rank of the first value not below it, and whether
  // that value is `text`. A held text is found by its hash, another by a search over the first
  // eight bytes of each value by rank, which stay in cache.
  struct Place {
    std::uint32_t rank;
    bool found;
  };
  Place Find(std::string_view text) const;

  // The values as the table file holds them: Size() + 1 offsets into the bytes.
  const PodVector<std::uint32_t>& Offsets() const { return offsets_; }
  const PodVector<char>& Bytes() const { return bytes_; }
  // Takes values that are distinct, in byte order, with the empty text first (the loader has
  // checked them), so that codes are their ranks.
  void AssignInOrder(PodVector<std::uint32_t> offsets, PodVector<char> bytes);

 private:
  std::uint64_t HashOf(std::string_view text) const;
  void RankAddedValues() const;
  void MakeIdentityRanks() const;
  void Rehash(std::size_t slotCount) const;
  void InsertSlot(std::uint32_t code) const;

  PodVector<std::uint32_t> offsets_;
  PodVector<char> bytes_;

  // Ranks cover the codes below rankedCount_. With identity_ set they are the codes themselves
  // and the two arrays stay empty until someone asks for them.
  mutable std::uint32_t rankedCount_ = 1;
  mutable std::uint64_t rankGeneration_ = 0;
  mutable bool identity_ = true;
  mutable PodVector<std::uint32_t> ranks_, byRank_;
  mutable PodVector<std::uint64_t> rankPrefixes_;  // made by Find, for ranks as they stand
  mutable std::uint32_t prefixedCount_ = 0;

  // Open addressing: each slot holds a code + 1, or 0 when free; at most half are used.
  mutable std::vector<std::uint32_t> slots_;
  mutable std::uint32_t hashedCount_ = 0;
};
