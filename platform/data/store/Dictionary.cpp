#include "store/Dictionary.h"

#include <xxhash.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

Dictionary::Dictionary() : offsets_(2, 0) {}

std::uint64_t Dictionary::HashOf(std::string_view text) const {
  return XXH3_64bits(text.data(), text.size());
}

void Dictionary::InsertSlot(std::uint32_t code) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = HashOf(Value(code)) & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == 0) {
      slots_[slot] = code + 1;
      return;
    }
  }
}

void Dictionary::Rehash(std::size_t slotCount) const {
  slots_.assign(slotCount, 0);
  for (std::uint32_t code = 0; code < hashedCount_; ++code) InsertSlot(code);
}

std::optional<std::uint32_t> Dictionary::Lookup(std::string_view text) const {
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
    if (entry == 0) return std::nullopt;
    if (Value(entry - 1) == text) return entry - 1;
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
void Dictionary::EnsureRanks() const {
  const std::uint32_t size = Size();
  if (rankedCount_ == size) return;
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

const std::uint32_t* Dictionary::Ranks() const {
  EnsureRanks();
  if (ranks_.size() != Size()) {  // identity, not yet asked for
    ranks_.resize(Size());
    std::iota(ranks_.begin(), ranks_.end(), 0u);
  }
  return ranks_.data();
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
  // The run of ranks whose prefix is the text's, then the text's place within it.
  const std::uint64_t prefix = Prefix8(text);
  const auto [first, last] = std::equal_range(rankPrefixes_.begin(), rankPrefixes_.end(), prefix);
  auto lo = static_cast<std::uint32_t>(first - rankPrefixes_.begin());
  auto hi = static_cast<std::uint32_t>(last - rankPrefixes_.begin());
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
  rankedCount_ = Size();
  identity_ = true;
  ++rankGeneration_;
  ranks_ = {};
  byRank_ = {};
  rankPrefixes_ = {};
  prefixedCount_ = 0;
  slots_ = {};
  hashedCount_ = 0;
}
