// Condition nodes of the filter evaluator: logic, comparisons of computed values, 'is null',
// 'like' and 'in'. Column-against-constant scans are in FilterColumnScans.cpp. Each negates as
// FilterNodes.h says: never true where a value it compares is null.
#include <algorithm>
#include <utility>

#include "filter/FilterCompare.h"
#include "filter/FilterNodes.h"
#include "filter/FilterText.h"

// Hands out the next buffer of two blocks' worth of entries. A new one is allocated only when
// those already made are all in use, so repeated filtering at the same nesting depth reuses
// memory. Contents are left over from earlier use, so the caller must fill it before reading.
std::uint32_t* BlockScratch::Acquire() {
  if (used_ == levels_.size()) levels_.emplace_back(2 * kBlockRows);
  return levels_[used_++].data();
}

// Fallback for nodes without a faster way: tests one row at a time and compacts sel in place.
// Entries of sel are positions in rows, not row numbers. Writing is safe because kept never passes
// i, and survivors keep their order, which RemoveSubset relies on. With sel {0, 2, 3} and the row
// at position 2 failing, sel starts {0, 3} and 2 is returned; what lies beyond is stale.
std::uint32_t CondNode::Filter(const std::uint32_t* rows, std::uint32_t* sel, std::uint32_t count,
                               BlockScratch&) const {
  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < count; ++i)
    if (Eval(rows[sel[i]])) sel[kept++] = sel[i];
  return kept;
}

namespace {

// Removes from sorted a[0, count) the entries of sorted b[0, bCount), a subset of a.
std::uint32_t RemoveSubset(std::uint32_t* a, std::uint32_t count, const std::uint32_t* b,
                           std::uint32_t bCount) {
  // Without a branch on the data: entries are below kBlockRows, so the sentinel never matches.
  constexpr std::uint32_t kPastEnd = ~std::uint32_t{0};
  // Walks both lists once. With a {0, 2, 5, 7} and b {2, 7}, 0 is kept, 2 hits and moves j on, 5
  // is kept, 7 hits, and a starts {0, 5}. An entry of b that is missing from a, or out of order,
  // would stall j and leave every later entry of b in a.
  std::uint32_t kept = 0, j = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t hit = (j < bCount ? b[j] : kPastEnd) == a[i];
    a[kept] = a[i];
    // The entry was already written at a[kept]; on a hit kept stays put, so the next entry
    // overwrites it.
    kept += 1 - hit;
    j += hit;
  }
  return kept;
}

// Each term, and the steps for each to keep or pass over the rows: 'or' copies them to and fro.
int TermsCost(const std::vector<CondPtr>& terms, int stepsEach) {
  // Two terms of cost 6 add up to 14 with one step each, as 'and' counts them, and to 18 with
  // three, as 'or' does.
  int cost = 0;
  for (const CondPtr& term : terms) cost += stepsEach + term->Cost();
  return cost;
}

// A match of 'like' walks the text back and forth.
constexpr int kLikeCost = 30;

// Counts every item, although a match ends the search early at run time.
int ItemsCost(const std::vector<InItem>& items) {
  int cost = 0;
  for (const InItem& item : items) cost += item.value->Cost();
  return cost;
}

// True for an empty list. The search stops at the first term that answers false, so PrepareShared
// is not called on the terms after it.
bool TermsShared(const std::vector<CondPtr>& terms) {
  return std::all_of(terms.begin(), terms.end(),
                     [](const CondPtr& term) { return term->PrepareShared(); });
}

bool ItemsShared(const std::vector<InItem>& items) {
  return std::all_of(items.begin(), items.end(),
                     [](const InItem& item) { return item.value->Shared(); });
}

// Holds one scratch buffer for the length of a scope and gives it back on every way out. An 'or'
// nested in another takes its own level while the outer one is still held, so the two never write
// over each other. Copying is deleted because a second destructor would release the same level
// twice.
class ScratchLevel {
 public:
  explicit ScratchLevel(BlockScratch& scratch) : scratch_(scratch), data_(scratch.Acquire()) {}
  ~ScratchLevel() { scratch_.Release(); }
  ScratchLevel(const ScratchLevel&) = delete;
  ScratchLevel& operator=(const ScratchLevel&) = delete;
  std::uint32_t* First() const { return data_; }
  // The buffer is two arrays of kBlockRows entries laid end to end, so neither may be filled
  // beyond kBlockRows.
  std::uint32_t* Second() const { return data_ + kBlockRows; }

 private:
  BlockScratch& scratch_;
  std::uint32_t* data_;
};

// True, false, or unknown (which negates to unknown).
class Constant final : public CondNode {
 public:
  Constant(bool value, bool known) : value_(value), known_(known) {}
  bool Eval(std::uint32_t) const override { return IsTrue(); }
  // The answer is the same for every row, so sel is either kept untouched or dropped whole without
  // reading a row.
  std::uint32_t Filter(const std::uint32_t*, std::uint32_t*, std::uint32_t count,
                       BlockScratch&) const override {
    return IsTrue() ? count : 0;
  }
  CondPtr Negate(CondPtr self) override {
    // Flipping is harmless for an unknown: IsTrue also asks for known_, so it stays untrue
    // whatever value_ is.
    value_ = !value_;
    return self;
  }

  int Cost() const override { return 0; }

 private:
  bool IsTrue() const { return known_ && value_; }
  bool value_, known_;
};

// A boolean value that is true, or (negated) false.
class Truth final : public CondNode {
 public:
  explicit Truth(ValuePtr value) : value_(std::move(value)) {}
  bool Eval(std::uint32_t row) const override {
    double v;
    // Number answers false for a null, which stops the test before v is read. A null is therefore
    // untrue both before and after negation.
    return value_->Number(row, v) && (v != 0) == wanted_;
  }
  CondPtr Negate(CondPtr self) override {
    wanted_ = !wanted_;
    return self;
  }

  int Cost() const override { return 6 + value_->Cost(); }
  bool PrepareShared() const override { return value_->Shared(); }

 private:
  ValuePtr value_;
  bool wanted_ = true;
};

// The terms, each negated.
std::vector<CondPtr> NegateAll(std::vector<CondPtr> terms) {
  // MakeNot consumes the node and may return a different one, so each slot takes the result back.
  for (CondPtr& term : terms) term = MakeNot(std::move(term));
  return terms;
}

// True when every term is, hence true for an empty list. Eval stops at the first term that fails.
class And final : public CondNode {
 public:
  explicit And(std::vector<CondPtr> terms) : terms_(std::move(terms)) {}
  bool Eval(std::uint32_t row) const override {
    for (const CondPtr& term : terms_)
      if (!term->Eval(row)) return false;
    return true;
  }
  // Each term sees only the survivors of the terms before it.
  std::uint32_t Filter(const std::uint32_t* rows, std::uint32_t* sel, std::uint32_t count,
                       BlockScratch& scratch) const override {
    for (const CondPtr& term : terms_) {
      // Once nothing is left, the remaining terms have nothing to remove and are skipped.
      if (count == 0) break;
      count = term->Filter(rows, sel, count, scratch);
    }
    return count;
  }
  // Not (a and b) becomes (not a) or (not b), so nulls are settled in the terms: with a null and b
  // false, not b is true and so is the whole. The terms are moved out, which leaves this node
  // empty; it is owned by the unnamed parameter and goes away with it.
  CondPtr Negate(CondPtr) override { return MakeOr(NegateAll(std::move(terms_))); }

  int Cost() const override { return 1 + TermsCost(terms_, 1); }
  bool PrepareShared() const override { return TermsShared(terms_); }

 private:
  std::vector<CondPtr> terms_;
};

// True when at least one term is, hence false for an empty list. Filter needs sel in ascending
// order and at most kBlockRows entries, since it works by copying and by RemoveSubset.
class Or final : public CondNode {
 public:
  explicit Or(std::vector<CondPtr> terms) : terms_(std::move(terms)) {}
  bool Eval(std::uint32_t row) const override {
    for (const CondPtr& term : terms_)
      if (term->Eval(row)) return true;
    return false;
  }
  // Each term sees only the entries no earlier term matched; what none matched is dropped.
  std::uint32_t Filter(const std::uint32_t* rows, std::uint32_t* sel, std::uint32_t count,
                       BlockScratch& scratch) const override {
    ScratchLevel level(scratch);
    std::uint32_t* unmatched = level.First();
    std::uint32_t* matched = level.Second();
    std::copy(sel, sel + count, unmatched);
    std::uint32_t unmatchedCount = count;
    for (const CondPtr& term : terms_) {
      if (unmatchedCount == 0) break;
      // A term overwrites the list it is given, so it gets a copy and unmatched stays whole for
      // the subtraction that follows.
      std::copy(unmatched, unmatched + unmatchedCount, matched);
      const std::uint32_t hits = term->Filter(rows, matched, unmatchedCount, scratch);
      unmatchedCount = RemoveSubset(unmatched, unmatchedCount, matched, hits);
    }
    // Subtracting the unmatched leaves the matches in their original order, with no merging of the
    // terms' hits. With sel {0, 1, 2, 3}, a first term matching 1 and a second matching 3,
    // unmatched shrinks to {0, 2, 3} and then {0, 2}, and sel ends as {1, 3}.
    return RemoveSubset(sel, count, unmatched, unmatchedCount);
  }
  // Mirror of And: not (a or b) becomes (not a) and (not b).
  CondPtr Negate(CondPtr) override { return MakeAnd(NegateAll(std::move(terms_))); }

  int Cost() const override { return 1 + TermsCost(terms_, 3); }
  bool PrepareShared() const override { return TermsShared(terms_); }

 private:
  std::vector<CondPtr> terms_;
};

// Unlike the comparisons, this is never unknown: negating it turns the answer round for every row,
// null or not.
class IsNull final : public CondNode {
 public:
  IsNull(ValuePtr value, bool negated) : value_(std::move(value)), negated_(negated) {}
  // A value is null when neither reading gives one; the node does not know its type.
  bool Eval(std::uint32_t row) const override {
    double number;
    TextValue text;
    const bool present = value_->Number(row, number) || value_->Text(row, text);
    // Without negation a null has present false, equal to negated_, and so matches; with negation
    // a present value does.
    return present == negated_;
  }
  CondPtr Negate(CondPtr self) override {
    negated_ = !negated_;
    return self;
  }

  int Cost() const override { return 6 + value_->Cost(); }
  bool PrepareShared() const override { return value_->Shared(); }

 private:
  ValuePtr value_;
  bool negated_;
};

// Compares two computed numbers. A null on either side makes Eval false before Holds is reached,
// and negation only swaps the operator: not (a < 5) becomes a >= 5, true for 7 and still false for
// null.
class NumberCompare final : public CondNode {
 public:
  NumberCompare(CompareOp op, ValuePtr left, ValuePtr right)
      : op_(op), left_(std::move(left)), right_(std::move(right)) {}
  bool Eval(std::uint32_t row) const override {
    double a, b;
    return left_->Number(row, a) && right_->Number(row, b) && Holds(op_, a, b);
  }
  CondPtr Negate(CondPtr self) override {
    op_ = Opposite(op_);
    return self;
  }

  int Cost() const override { return 6 + left_->Cost() + right_->Cost(); }
  bool PrepareShared() const override { return left_->Shared() && right_->Shared(); }

 private:
  CompareOp op_;
  ValuePtr left_, right_;
};

// Compares two computed texts, with nulls and negation handled as in NumberCompare.
class TextCompare final : public CondNode {
 public:
  TextCompare(CompareOp op, ValuePtr left, ValuePtr right, bool caseInsensitive)
      : op_(op), left_(std::move(left)), right_(std::move(right)), ci_(caseInsensitive) {}
  bool Eval(std::uint32_t row) const override {
    TextValue a, b;
    if (!left_->Text(row, a) || !right_->Text(row, b)) return false;
    // Equality needs no ordering, so both equality operators go through Equal and only the other
    // four through Compare.
    if (op_ == CompareOp::Equal) return filter_text::Equal(a, b, ci_);
    if (op_ == CompareOp::NotEqual) return !filter_text::Equal(a, b, ci_);
    // The sign of Compare is tested against 0 with the same operator: a result of -1 satisfies
    // Less, since -1 < 0, and fails GreaterEqual.
    return Holds(op_, filter_text::Compare(a, b, ci_), 0);
  }
  CondPtr Negate(CondPtr self) override {
    op_ = Opposite(op_);
    return self;
  }

  int Cost() const override { return 6 + left_->Cost() + right_->Cost(); }
  bool PrepareShared() const override { return left_->Shared() && right_->Shared(); }

 private:
  CompareOp op_;
  ValuePtr left_, right_;
  bool ci_;
};

// Tests for a prefix that is the same for all rows and is owned by the node.
class TextPrefix final : public CondNode {
 public:
  TextPrefix(ValuePtr text, std::string prefix, bool negated, bool caseInsensitive)
      : text_(std::move(text)),
        prefix_(std::move(prefix)),
        negated_(negated),
        ci_(caseInsensitive) {}
  bool Eval(std::uint32_t row) const override {
    TextValue value;
    // Comparing with negated_ turns the match round only when it is set. The null test comes first
    // and is not turned round, so a null text fails either way.
    return text_->Text(row, value) && filter_text::StartsWith(value, prefix_, ci_) != negated_;
  }
  CondPtr Negate(CondPtr self) override {
    negated_ = !negated_;
    return self;
  }

  int Cost() const override { return 6 + text_->Cost(); }
  bool PrepareShared() const override { return text_->Shared(); }

 private:
  ValuePtr text_;
  std::string prefix_;
  bool negated_, ci_;
};

// 'Like' with a pattern computed for each row. A null text or a null pattern makes it untrue,
// negated or not.
class Like final : public CondNode {
 public:
  Like(ValuePtr text, ValuePtr pattern, bool negated, bool caseInsensitive)
      : text_(std::move(text)),
        pattern_(std::move(pattern)),
        negated_(negated),
        ci_(caseInsensitive) {}
  bool Eval(std::uint32_t row) const override {
    TextValue value, pattern;
    return text_->Text(row, value) && pattern_->Text(row, pattern) &&
           filter_text::Like(value, pattern, ci_) != negated_;
  }
  CondPtr Negate(CondPtr self) override {
    negated_ = !negated_;
    return self;
  }

  int Cost() const override { return kLikeCost + text_->Cost() + pattern_->Cost(); }
  bool PrepareShared() const override { return text_->Shared() && pattern_->Shared(); }

 private:
  ValuePtr text_, pattern_;
  bool negated_, ci_;
};

// 'Like' with one pattern for all rows: the matcher is built once in the constructor, and Eval
// reads only the text.
class LikePattern final : public CondNode {
 public:
  LikePattern(ValuePtr text, std::string pattern, bool negated, bool caseInsensitive)
      : text_(std::move(text)), matcher_(pattern, caseInsensitive), negated_(negated) {}
  bool Eval(std::uint32_t row) const override {
    TextValue value;
    return text_->Text(row, value) && matcher_.Matches(value) != negated_;
  }
  CondPtr Negate(CondPtr self) override {
    negated_ = !negated_;
    return self;
  }

  int Cost() const override { return kLikeCost + text_->Cost(); }
  bool PrepareShared() const override { return text_->Shared(); }

 private:
  ValuePtr text_;
  filter_text::LikeMatcher matcher_;
  bool negated_;
};

// Whether 'in' (or, negated, 'not in') is true of a value that is not null: 'in' is true when the
// value is found, unknown when it is not and an item is null, and false otherwise.
bool InHolds(bool found, bool unknownItem, bool negated) {
  // For example, 3 not in (1, 2) is true, but 3 not in (1, null) is not, because the null might
  // have been 3. The unknown item needs no mention for plain 'in', where unknown and false both
  // come out as false.
  return found ? !negated : negated && !unknownItem;
}

// Searches the items in order for an equal number, reading each item's value for the row at hand.
// An empty list makes 'in' false and 'not in' true for a value that is not null.
class NumberIn final : public CondNode {
 public:
  NumberIn(ValuePtr value, std::vector<InItem> items, bool negated, bool nullIn)
      : value_(std::move(value)), items_(std::move(items)), negated_(negated), nullIn_(nullIn) {}
  bool Eval(std::uint32_t row) const override {
    double v;
    // A null value matches only when nullIn_ is set and the node is not negated; 'not in' is never
    // true of it.
    if (!value_->Number(row, v)) return nullIn_ && !negated_;
    bool unknownItem = false;
    // A null item is noted but does not end the search, as a later item may still match. When one
    // does, unknownItem may not cover the whole list, which does no harm because InHolds ignores
    // it for a found value.
    for (const InItem& item : items_) {
      double candidate;
      if (!item.value->Number(row, candidate))
        unknownItem = true;
      else if (candidate == v)
        return InHolds(true, unknownItem, negated_);
    }
    return InHolds(false, unknownItem, negated_);
  }
  CondPtr Negate(CondPtr self) override {
    negated_ = !negated_;
    return self;
  }

  int Cost() const override { return 6 + value_->Cost() + ItemsCost(items_); }
  bool PrepareShared() const override { return value_->Shared() && ItemsShared(items_); }

 private:
  ValuePtr value_;
  std::vector<InItem> items_;
  bool negated_, nullIn_;
};

// The text counterpart of NumberIn, with the same treatment of nulls, where an item may also stand
// for a prefix.
class TextIn final : public CondNode {
 public:
  TextIn(ValuePtr value, std::vector<InItem> items, bool negated, bool caseInsensitive, bool nullIn)
      : value_(std::move(value)),
        items_(std::move(items)),
        negated_(negated),
        ci_(caseInsensitive),
        nullIn_(nullIn) {}
  bool Eval(std::uint32_t row) const override {
    TextValue v;
    if (!value_->Text(row, v)) return nullIn_ && !negated_;
    bool unknownItem = false;
    for (const InItem& item : items_) {
      TextValue candidate;
      // An item marked prefix matches the start of the value, others the whole of it: 'App' finds
      // 'Apple' only when marked. A null item counts as unknown in both cases.
      if (!item.value->Text(row, candidate))
        unknownItem = true;
      else if (item.prefix ? filter_text::StartsWith(v, candidate.text, ci_)
                           : filter_text::Equal(v, candidate, ci_))
        return InHolds(true, unknownItem, negated_);
    }
    return InHolds(false, unknownItem, negated_);
  }
  CondPtr Negate(CondPtr self) override {
    negated_ = !negated_;
    return self;
  }

  int Cost() const override { return 6 + value_->Cost() + ItemsCost(items_); }
  bool PrepareShared() const override { return value_->Shared() && ItemsShared(items_); }

 private:
  ValuePtr value_;
  std::vector<InItem> items_;
  bool negated_, ci_, nullIn_;
};

}  // namespace

CondPtr MakeConstant(bool value) { return std::make_unique<Constant>(value, true); }
// Not the same as MakeConstant(false), whose negation is true; the negation of this one still
// matches nothing.
CondPtr MakeUnknown() { return std::make_unique<Constant>(false, false); }
CondPtr MakeTruth(ValuePtr boolean) { return std::make_unique<Truth>(std::move(boolean)); }
CondPtr MakeAnd(std::vector<CondPtr> terms) { return std::make_unique<And>(std::move(terms)); }
CondPtr MakeOr(std::vector<CondPtr> terms) { return std::make_unique<Or>(std::move(terms)); }
CondPtr MakeNot(CondPtr operand) {
  // The reference is taken before operand is moved from, so the call does not go through an
  // emptied pointer. The node gets ownership of itself: most hand it back after flipping a flag or
  // operator, while And and Or return a new node. The operand must not be null.
  CondNode& node = *operand;
  return node.Negate(std::move(operand));
}
CondPtr MakeIsNull(ValuePtr value, bool negated) {
  return std::make_unique<IsNull>(std::move(value), negated);
}
CondPtr MakeNumberCompare(CompareOp op, ValuePtr left, ValuePtr right) {
  return std::make_unique<NumberCompare>(op, std::move(left), std::move(right));
}
CondPtr MakeTextCompare(CompareOp op, ValuePtr left, ValuePtr right, bool caseInsensitive) {
  return std::make_unique<TextCompare>(op, std::move(left), std::move(right), caseInsensitive);
}
CondPtr MakeTextPrefix(ValuePtr text, std::string prefix, bool negated, bool caseInsensitive) {
  return std::make_unique<TextPrefix>(std::move(text), std::move(prefix), negated, caseInsensitive);
}
CondPtr MakeLike(ValuePtr text, ValuePtr pattern, bool negated, bool caseInsensitive) {
  return std::make_unique<Like>(std::move(text), std::move(pattern), negated, caseInsensitive);
}
CondPtr MakeLikePattern(ValuePtr text, std::string pattern, bool negated, bool caseInsensitive) {
  return std::make_unique<LikePattern>(std::move(text), std::move(pattern), negated,
                                       caseInsensitive);
}
CondPtr MakeIn(ValueType type, ValuePtr value, std::vector<InItem> items, bool negated,
               bool caseInsensitive, bool nullIn) {
  // Every type other than Text is compared as a number, where caseInsensitive and the items'
  // prefix marks play no part.
  if (type == ValueType::Text)
    return std::make_unique<TextIn>(std::move(value), std::move(items), negated, caseInsensitive,
                                    nullIn);
  return std::make_unique<NumberIn>(std::move(value), std::move(items), negated, nullIn);
}
