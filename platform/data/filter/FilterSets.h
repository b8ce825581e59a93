#pragma once
// Sets of constants a value is tested against: an 'in' list, or equalities joined by 'or' (and
// inequalities by 'and') on one field. A few items are compared in turn; more are found by hash
// (texts) or binary search (numbers, prefixes), so that a list of thousands costs one lookup.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "filter/FilterNodes.h"

// Texts, and prefixes that stand for every text beginning with them, each folded when ignoring
// case. A text looked up ignoring case, or with a case mapping, is folded into a buffer of the
// thread, so that several threads may look texts up at once. Not copied or moved, because the
// hash holds views of the texts.
class TextSet {
 public:
  TextSet(std::vector<ColumnInText> items, bool caseInsensitive);
  TextSet(const TextSet&) = delete;
  TextSet& operator=(const TextSet&) = delete;

  // Whether a text as it is stored is in the set.
  bool Contains(std::string_view text) const;
  bool Contains(const TextValue& value) const;

 private:
  // `form`: the text as compared, folded when ignoring case.
  bool ContainsForm(std::string_view form) const;

  bool ci_;
  std::vector<std::string> exact_;
  std::unordered_set<std::string_view> hashed_;  // views of exact_, when it holds many
  std::uint64_t lengths_ = 0;          // bit n: an exact text of n bytes (bit 63: of 63 or more)
  std::vector<std::string> prefixes_;  // none begins with another
};

class NumberSet {
 public:
  explicit NumberSet(std::vector<double> items);
  bool Contains(double value) const;

 private:
  std::vector<double> items_;  // ascending, each once
};
