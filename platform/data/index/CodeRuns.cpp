#include "index/CodeRuns.h"

#include <algorithm>

CodeRuns::CodeRuns(std::vector<std::uint32_t> starts, const Dictionary& dict)
    : starts_(std::move(starts)), generation_(dict.RankGeneration()) {}

std::uint32_t CodeRuns::RankAt(std::uint32_t position) const {
  // The last run starting at or before the position: empty runs before it start there too.
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
  return static_cast<std::uint32_t>(after - starts_.begin()) - 1;
}

void CodeRuns::FollowRanks(const Dictionary& dict) {
  // Codes are given in turn, so those below Distinct() are the ones the runs hold; walking the
  // ranks as they now stand meets them in their order, and each added value starts where the
  // next held one does.
  const std::uint32_t held = Distinct();
  const std::uint32_t* byRank = dict.CodesByRank();
  std::vector<std::uint32_t> starts(std::size_t{dict.Size()} + 1);
  std::uint32_t next = 0;  // the next held run
  for (std::uint32_t rank = 0; rank < dict.Size(); ++rank) {
    starts[rank] = starts_[next];
    if (byRank[rank] < held) ++next;
  }
  starts.back() = starts_.back();
  starts_ = std::move(starts);
  generation_ = dict.RankGeneration();
}

void CodeRuns::Inserted(std::uint32_t rank) {
  for (std::size_t r = std::size_t{rank} + 1; r < starts_.size(); ++r) ++starts_[r];
}

void CodeRuns::Erased(std::uint32_t position) {
  for (std::size_t r = std::size_t{RankAt(position)} + 1; r < starts_.size(); ++r) --starts_[r];
}
