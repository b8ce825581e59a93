#pragma once
// CodeRuns: where the records of each value of an index's first field lie in the index, when
// that field is dictionary-coded. A key search looks its value's code up once and finds the
// value's records in one read, instead of a binary search over the index.
//
// Invariants:
//  - For each rank r of the dictionary as of its rank generation Generation() (whose values
//    numbered Distinct() then), the records holding the value of rank r lie at the index
//    positions [Begin(r), End(r)): empty for a value that no live record holds.
//    Begin(Distinct()) is the size of the index.
//  - Values that the dictionary gained since take their place on Sync, each with an empty run
//    where its rank puts it. Codes keep their meaning and values their order among themselves,
//    so the runs held stay as they are.
// Inserting or erasing an entry moves the runs after it by one: O(Distinct()), beside the
// index's own O(size) move of its arrays.
#include <cstdint>
#include <vector>

#include "store/Dictionary.h"

class CodeRuns {
 public:
  CodeRuns() = default;
  // `starts`: the first position of each rank in `dict` as it stands, and last the index's size.
  CodeRuns(std::vector<std::uint32_t> starts, const Dictionary& dict);

  std::uint32_t Distinct() const { return static_cast<std::uint32_t>(starts_.size() - 1); }
  std::uint64_t Generation() const { return generation_; }
  std::uint32_t Begin(std::uint32_t rank) const { return starts_[rank]; }
  std::uint32_t End(std::uint32_t rank) const { return starts_[rank + 1]; }
  // The rank of the run holding `position`. REQUIRES: position below the index's size.
  std::uint32_t RankAt(std::uint32_t position) const;

  // The runs brought to `dict`'s ranks, when values were added since.
  void Sync(const Dictionary& dict) {
    if (generation_ != dict.RankGeneration()) FollowRanks(dict);
  }
  // After an entry of rank `rank` (of the ranks as they stand: synced) went into its run.
  void Inserted(std::uint32_t rank);
  // After the entry at `position` left the index; by position alone, so that it may follow a
  // write that gave the row another value before its entry left.
  void Erased(std::uint32_t position);

 private:
  void FollowRanks(const Dictionary& dict);

  std::vector<std::uint32_t> starts_ = {0};
  std::uint64_t generation_ = 0;
};
