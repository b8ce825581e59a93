#include "store/Dictionary.h"

// Inlined: a key search hashes one short text, for which a call through the library's
// dispatch would cost as much as the hash.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace {

// Equal texts: up to 16 bytes compared as two overlapping words (or fewer bytes) without a call,
// as a key search compares the one text it looked up.
bool SameText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n > 16) return std::memcmp(a.data(), b.data(), n) == 0;
  if (n >= 8) {
    std::uint64_t a1, b1, a2, b2;
    std::memcpy(&a1, a.data(), 8);
    std::memcpy(&b1, b.data(), 8);
    std::memcpy(&a2, a.data() + n - 8, 8);
    std::memcpy(&b2, b.data() + n - 8, 8);
    return ((a1 ^ b1) | (a2 ^ b2)) == 0;
  }
  if (n >= 4) {
    std::uint32_t a1, b1, a2, b2;
    std::memcpy(&a1, a.data(), 4);
    std::memcpy(&b1, b.data(), 4);
    std::memcpy(&a2, a.data() + n - 4, 4);
    std::memcpy(&b2, b.data() + n - 4, 4);
    return ((a1 ^ b1) | (a2 ^ b2)) == 0;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

// Two zero offsets bound one value of no length: the empty text, code 0.
Dictionary::Dictionary() : offsets_(2, 0) {}

std::uint64_t Dictionary::HashOf(std::string_view text) const {
  return XXH3_64bits(text.data(), text.size());
}

void Dictionary::InsertSlot(std::uint32_t code) const {
  // The mask works only for a power-of-two slot count. Probing ends because at least half the
  // slots are free. Equal texts are not looked for, so the caller must pass a code not yet in the
  // table.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = HashOf(Value(code)) & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == 0) {
      slots_[slot] = code + 1;
      return;
    }
  }
}

// Puts back only codes below hashedCount_, so callers raise that count first.
void Dictionary::Rehash(std::size_t slotCount) const {
  slots_.assign(slotCount, 0);
  for (std::uint32_t code = 0; code < hashedCount_; ++code) InsertSlot(code);
}

std::uint32_t Dictionary::CodeOf(std::string_view text) const {
  const std::uint32_t size = Size();
  if (hashedCount_ != size) {
    if (slots_.size() < 2 * std::size_t{size}) {
      hashedCount_ = size;
      Rehash(std::bit_ceil(std::max<std::size_t>(64, 2 * std::size_t{size})));
    } else {
      for (; hashedCount_ < size; ++hashedCount_) InsertSlot(hashedCount_);
    }
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = HashOf(text) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t entry = slots_[slot];
    if (entry == 0) return kAbsent;
    if (SameText(Value(entry - 1), text)) return entry - 1;
  }
}

std::uint32_t Dictionary::AppendNew(std::string_view text) {
  const std::uint32_t code = Size();
  const std::size_t at = bytes_.size();
  bytes_.resize(at + text.size());
  if (!text.empty()) std::memcpy(bytes_.data() + at, text.data(), text.size());
  offsets_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  return code;
}

std::uint32_t Dictionary::Intern(std::string_view text) {
  if (const auto code = Lookup(text)) return *code;
  const std::uint32_t code = AppendNew(text);
  if (slots_.size() < 2 * std::size_t{Size()}) {
    hashedCount_ = Size();
    Rehash(2 * slots_.size());
  } else {
    InsertSlot(code);
    hashedCount_ = Size();
  }
  return code;
}

// New values are sorted among themselves and merged into the ranked ones: one value added by an
// edit costs a pass over the ranks, a dictionary built value by value one sort at the end.
void Dictionary::RankAddedValues() const {
  const std::uint32_t size = Size();
  if (identity_ && byRank_.size() != rankedCount_) {
    byRank_.resize(rankedCount_);
    std::iota(byRank_.begin(), byRank_.end(), 0u);
  }
  const auto less = [this](std::uint32_t a, std::uint32_t b) { return Value(a) < Value(b); };
  PodVector<std::uint32_t> added(size - rankedCount_);
  std::iota(added.begin(), added.end(), rankedCount_);
  std::sort(added.begin(), added.end(), less);
  PodVector<std::uint32_t> merged(size);
  std::merge(byRank_.begin(), byRank_.end(), added.begin(), added.end(), merged.begin(), less);
  byRank_ = std::move(merged);
  ranks_.resize(size);
  bool identity = true;
  for (std::uint32_t rank = 0; rank < size; ++rank) {
    ranks_[byRank_[rank]] = rank;
    identity = identity && byRank_[rank] == rank;
  }
  identity_ = identity;
  rankedCount_ = size;
  prefixedCount_ = 0;
  ++rankGeneration_;
}

void Dictionary::MakeIdentityRanks() const {  // the identity, not yet asked for
  ranks_.resize(Size());
  std::iota(ranks_.begin(), ranks_.end(), 0u);
}

const std::uint32_t* Dictionary::CodesByRank() const {
  EnsureRanks();
  if (byRank_.size() != Size()) {
    byRank_.resize(Size());
    std::iota(byRank_.begin(), byRank_.end(), 0u);
  }
  return byRank_.data();
}

bool Dictionary::InOrder() const {
  EnsureRanks();
  return identity_;
}

namespace {

// The first eight bytes, big-endian and zero-padded: in the order of the texts, ties aside.
std::uint64_t Prefix8(std::string_view text) {
  // "ab" gives 0x6162000000000000. The unsigned cast keeps bytes from 0x80 up above the ASCII
  // ones, as in the texts' own order.
  std::uint64_t value = 0;
  const std::size_t n = std::min<std::size_t>(text.size(), 8);
  for (std::size_t i = 0; i < n; ++i)
    value |= std::uint64_t{static_cast<unsigned char>(text[i])} << (56 - 8 * i);
  return value;
}

}  // namespace

Dictionary::Place Dictionary::Find(std::string_view text) const {
  EnsureRanks();
  if (const auto code = Lookup(text)) return Place{Rank(*code), true};
  const std::uint32_t* byRank = CodesByRank();
  if (prefixedCount_ != Size() || rankPrefixes_.size() != Size()) {
    rankPrefixes_.resize(Size());
    for (std::uint32_t rank = 0; rank < Size(); ++rank)
      rankPrefixes_[rank] = Prefix8(Value(byRank[rank]));
    prefixedCount_ = Size();
  }
  // The first rank whose prefix is not below the text's, found without branches to mispredict
  // (the texts sought come in no order); then, when ranks share the text's prefix, its place
  // among them.
  const std::uint64_t prefix = Prefix8(text);
  const std::uint64_t* base = rankPrefixes_.data();
  for (std::size_t n = rankPrefixes_.size(); n > 1;) {
    const std::size_t half = n / 2;
    base = base[half - 1] < prefix ? base + half : base;
    n -= half;
  }
  auto lo = static_cast<std::uint32_t>(base - rankPrefixes_.data()) + (*base < prefix ? 1 : 0);
  if (lo == Size() || rankPrefixes_[lo] != prefix) return Place{lo, false};
  auto hi = static_cast<std::uint32_t>(
      std::upper_bound(rankPrefixes_.begin() + lo, rankPrefixes_.end(), prefix) -
      rankPrefixes_.begin());
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    if (Value(byRank[mid]) < text)
      lo = mid + 1;
    else
      hi = mid;
  }
  return Place{lo, false};
}

void Dictionary::AssignInOrder(PodVector<std::uint32_t> offsets, PodVector<char> bytes) {
  offsets_ = std::move(offsets);
  bytes_ = std::move(bytes);
  // Size() reads the offsets just taken over, so this must follow the move.
  rankedCount_ = Size();
  identity_ = true;
  ++rankGeneration_;
  ranks_ = {};
  byRank_ = {};
  rankPrefixes_ = {};
  prefixedCount_ = 0;
  // The old slots name codes of the former values; emptied, they are rebuilt by the next Lookup.
  slots_ = {};
  hashedCount_ = 0;
}
