#include "filter/FilterSets.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "filter/FilterText.h"

namespace {

// Items up to this many are compared in turn.
constexpr std::size_t kFewItems = 8;

// Capped at 63 because a shift by 64 or more is undefined. Lengths 63 and 200 share the top bit,
// so a set bit only means a match is possible.
std::uint64_t LengthBit(std::size_t length) {
  return std::uint64_t{1} << std::min<std::size_t>(length, 63);
}

// A text as compared, folded or mapped; one per thread, as no lookup waits on another.
std::string& FormBuffer() {
  // Each call on a thread returns the same string, so one form must be used up before the next is
  // built.
  thread_local std::string form;
  return form;
}

}  // namespace

TextSet::TextSet(std::vector<ColumnInText> items, bool caseInsensitive) : ci_(caseInsensitive) {
  for (ColumnInText& item : items)
    (item.prefix ? prefixes_ : exact_).push_back(std::move(item.text));
  std::sort(exact_.begin(), exact_.end());
  exact_.erase(std::unique(exact_.begin(), exact_.end()), exact_.end());
  std::sort(prefixes_.begin(), prefixes_.end());
  // Without a prefix that begins with another, only the greatest prefix not above a text can
  // begin it.
  std::vector<std::string> kept;
  for (std::string& prefix : prefixes_)
    if (kept.empty() || !prefix.starts_with(kept.back())) kept.push_back(std::move(prefix));
  prefixes_ = std::move(kept);
  for (const std::string& text : exact_) lengths_ |= LengthBit(text.size());
  if (exact_.size() > kFewItems) hashed_.insert(exact_.begin(), exact_.end());
}

bool TextSet::Contains(std::string_view text) const {
  if (!ci_) return ContainsForm(text);
  // Few items and no prefixes: folding while comparing spares building the form.
  if (prefixes_.empty() && exact_.size() <= kFewItems) {
    for (const std::string& item : exact_)
      if (FoldedEquals(text, item)) return true;
    return false;
  }
  std::string& form = FormBuffer();
  form.clear();
  AppendFolded(form, text);
  return ContainsForm(form);
}

bool TextSet::Contains(const TextValue& value) const {
  if (value.map == CaseMap::None) return Contains(value.text);
  std::string& form = FormBuffer();
  form.clear();
  if (ci_)
    AppendFolded(form, value.text, value.map);
  else
    AppendMapped(form, value.text, value.map);
  return ContainsForm(form);
}

bool TextSet::ContainsForm(std::string_view form) const {
  // With only 'Rome' and 'Oslo', a text of five bytes skips this search.
  if (lengths_ & LengthBit(form.size())) {
    if (!hashed_.empty()) {
      if (hashed_.count(form)) return true;
    } else {
      for (const std::string& item : exact_)
        if (item == form) return true;
    }
  }
  if (prefixes_.empty()) return false;
  // With prefixes 'ab' and 'b', the form 'abz' finds 'b' above it and tests 'ab'.
  const auto above = std::upper_bound(prefixes_.begin(), prefixes_.end(), form);
  return above != prefixes_.begin() && form.starts_with(*std::prev(above));
}

NumberSet::NumberSet(std::vector<double> items) : items_(std::move(items)) {
  std::sort(items_.begin(), items_.end());
  items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
}

bool NumberSet::Contains(double value) const {
  if (items_.size() > kFewItems) return std::binary_search(items_.begin(), items_.end(), value);
  bool found = false;  // no branch on the data
  for (const double item : items_) found |= item == value;
  return found;
}

namespace {

// Whether a value is in (or, negated, not in) a set, as ConstantSet says: a null value is in it
// when the set holds the literal null and unknown otherwise, and a value not found is unknown
// when the set holds a computed null.
class SetTest {
 public:
  explicit SetTest(const ConstantSet& set)
      : negated_(set.negated), nullIn_(set.nullIn), unknownIn_(set.unknownIn) {}
  bool OfNull() const { return nullIn_ && !negated_; }
  bool OfValue(bool found) const { return found ? !negated_ : negated_ && !unknownIn_; }
  void Negate() { negated_ = !negated_; }

 private:
  bool negated_, nullIn_, unknownIn_;
};

// A computed value in a set.
class ValueTextSet final : public CondNode {
 public:
  ValueTextSet(ValuePtr value, ConstantSet set, bool caseInsensitive)
      : value_(std::move(value)), set_(std::move(set.texts), caseInsensitive), test_(set) {}
  bool Eval(std::uint32_t row) const override {
    TextValue v;
    if (!value_->Text(row, v)) return test_.OfNull();
    return test_.OfValue(set_.Contains(v));
  }
  CondPtr Negate(CondPtr self) override {
    test_.Negate();
    return self;
  }

  int Cost() const override { return 6 + value_->Cost(); }
  bool PrepareShared() const override { return value_->Shared(); }

 private:
  ValuePtr value_;
  TextSet set_;
  SetTest test_;
};

class ValueNumberSet final : public CondNode {
 public:
  ValueNumberSet(ValuePtr value, ConstantSet set)
      : value_(std::move(value)), set_(std::move(set.numbers)), test_(set) {}
  bool Eval(std::uint32_t row) const override {
    double v;
    if (!value_->Number(row, v)) return test_.OfNull();
    return test_.OfValue(set_.Contains(v));
  }
  CondPtr Negate(CondPtr self) override {
    test_.Negate();
    return self;
  }

  int Cost() const override { return 6 + value_->Cost(); }
  bool PrepareShared() const override { return value_->Shared(); }

 private:
  ValuePtr value_;
  NumberSet set_;
  SetTest test_;
};

}  // namespace

CondPtr MakeValueSet(ValuePtr value, ConstantSet set, bool caseInsensitive) {
  // Any type but Text is looked up in set.numbers.
  if (set.type == ValueType::Text)
    return std::make_unique<ValueTextSet>(std::move(value), std::move(set), caseInsensitive);
  return std::make_unique<ValueNumberSet>(std::move(value), std::move(set));
}
