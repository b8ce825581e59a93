// Conditions that compare one column with a constant: the common filters. Their block scans
// read the column's arrays directly and keep survivors without a branch per row.
//
// A text condition is a test of one value (Decide). On a dictionary-coded column it is decided
// once per distinct value, on first need, into a table by code, and a row is then one lookup of
// its code; dictionaries only grow while a filter is bound to them, so the table grows with
// them. Other text is tested row by row (DecideCell), where a comparison ignoring case tries
// ASCII in place and folds only what ASCII cannot decide.
//
// Every condition here but 'is null' is unknown for a null cell, and so is neither kept nor
// kept by its negation (FilterNodes.h); an empty text is a null cell.
#include <algorithm>
#include <bit>
#include <type_traits>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "filter/FilterCompare.h"
#include "filter/FilterNodes.h"
#include "filter/FilterSets.h"
#include "filter/FilterText.h"

namespace {

// Rows in physical order are read well by the hardware alone, however few of a block's rows a
// condition still sees; rows in index order are scattered over the table, and fetching their
// cells ahead pays several times over.
bool Scattered(const std::uint32_t* rows, const std::uint32_t* sel, std::uint32_t count) {
  const std::uint32_t first = rows[sel[0]], last = rows[sel[count - 1]];
  return (first < last ? last - first : first - last) > 4 * kBlockRows;
}

constexpr std::uint32_t kFarAhead = 16, kNearAhead = 8;

// The bits of keep for the rows first + [0, n), n <= 64: bit i for row first + i.
template <class Keep>
std::uint64_t KeptBits(const Keep& keep, std::uint32_t first, std::uint32_t n) {
  std::uint64_t bits = 0;
  for (std::uint32_t i = 0; i < n; ++i) bits |= std::uint64_t{keep(first + i)} << i;
  return bits;
}

// Keeps, in order, the entries p of sel[0, count) for which keep(rows[p]) is 1 and returns how
// many are kept. The first condition of a scan sees every entry of a block, and in physical
// order their rows are consecutive: then `bits(row, n)` gives keep for n <= 64 rows from `row`
// at once, as KeptBits does, and the entries kept are read off its set bits.
template <class Keep, class Bits>
std::uint32_t KeepSelected(const std::uint32_t* rows, std::uint32_t* sel, std::uint32_t count,
                           const Keep& keep, const Bits& bits) {
  std::uint32_t kept = 0;
  if (sel[count - 1] == count - 1) {  // sel holds every entry: it is ascending and distinct
    const std::uint32_t first = rows[0];
    std::uint32_t gaps = 0;  // no early exit, and 32-bit lanes: the loop vectorises
    for (std::uint32_t i = 1; i < count; ++i) gaps |= (rows[i] - i) ^ first;
    if (gaps == 0) {
      for (std::uint32_t i = 0; i < count; i += 64) {
        std::uint64_t word = bits(first + i, std::min(64u, count - i));
        for (; word != 0; word &= word - 1)
          sel[kept++] = i + static_cast<std::uint32_t>(std::countr_zero(word));
      }
      return kept;
    }
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t p = sel[i];
    sel[kept] = p;
    kept += keep(rows[p]);
  }
  return kept;
}

// KeptBits of codes[i] == code.
inline std::uint64_t EqualBits(const std::uint8_t* codes, std::uint32_t n, std::uint8_t code) {
#if defined(__SSE2__)
  if (n == 64) {
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(code));
    std::uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i held = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + 16 * k));
      const auto equal =
          static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(held, wanted)));
      bits |= std::uint64_t{equal} << (16 * k);
    }
    return bits;
  }
#endif
  return KeptBits([&](std::uint32_t i) { return std::uint32_t{codes[i] == code}; }, 0, n);
}

template <class Keep>
std::uint32_t KeepSelected(const std::uint32_t* rows, std::uint32_t* sel, std::uint32_t count,
                           const Keep& keep) {
  return KeepSelected(rows, sel, count, keep, [&keep](std::uint32_t first, std::uint32_t n) {
    return KeptBits(keep, first, n);
  });
}

// --- numbers and booleans ------------------------------------------------------------------

// A condition decided by a per-cell test `Test(const Column&, row)` that may read any cell's
// slot; null cells are then dropped without a branch.
template <class Derived>
class NumberCondition : public CondNode {
 public:
  NumberCondition(const ColumnStore& store, int column) : store_(store), column_(column) {}

  bool Eval(std::uint32_t row) const final {
    const Column& c = store_.Col(column_);
    return !c.IsNull(row) && Self().Test(c, row);
  }

  std::uint32_t Filter(const std::uint32_t* rows, std::uint32_t* sel, std::uint32_t count,
                       BlockScratch&) const final {
    if (count == 0) return 0;
    return Scattered(rows, sel, count) ? Scan<true>(rows, sel, count)
                                       : Scan<false>(rows, sel, count);
  }

  int Cost() const override { return 1; }

 private:
  template <bool fetchAhead>
  std::uint32_t Scan(const std::uint32_t* rows, std::uint32_t* sel, std::uint32_t count) const {
    const Column& c = store_.Col(column_);
    const std::uint64_t* nulls = c.nulls.Words();
    if constexpr (!fetchAhead)
      return KeepSelected(rows, sel, count, [&](std::uint32_t row) {
        const auto notNull = static_cast<std::uint32_t>(~(nulls[row / 64] >> (row % 64)) & 1);
        return notNull & static_cast<std::uint32_t>(Self().Test(c, row));
      });
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      if constexpr (fetchAhead) {
        if (i + kFarAhead < count) {
          const std::uint32_t far = rows[sel[i + kFarAhead]];
          __builtin_prefetch(nulls + far / 64);
          Derived::PrefetchCell(c, far);
        }
      }
      const std::uint32_t p = sel[i];
      const std::uint32_t row = rows[p];
      sel[kept] = p;
      const auto notNull = static_cast<std::uint32_t>(~(nulls[row / 64] >> (row % 64)) & 1);
      kept += notNull & static_cast<std::uint32_t>(Self().Test(c, row));
    }
    return kept;
  }

  const Derived& Self() const { return static_cast<const Derived&>(*this); }

 protected:
  const ColumnStore& store_;
  int column_;
};

struct IntCells {
  static void PrefetchCell(const Column& c, std::uint32_t row) { __builtin_prefetch(&c.ints[row]); }
};
struct FloatCells {
  static void PrefetchCell(const Column& c, std::uint32_t row) {
    __builtin_prefetch(&c.floats[row]);
  }
};
template <class T>
using NumberCells = std::conditional_t<std::is_same_v<T, double>, FloatCells, IntCells>;

// A boolean column that is true, or (negated) false.
class ColumnTruth final : public NumberCondition<ColumnTruth>, public IntCells {
 public:
  using NumberCondition::NumberCondition;
  bool Test(const Column& c, std::uint32_t row) const { return (c.ints[row] != 0) == wanted_; }
  CondPtr Negate(CondPtr self) override {
    wanted_ = !wanted_;
    return self;
  }

 private:
  bool wanted_ = true;
};

template <class T>
CondPtr MakeNumberScan(const ColumnStore& store, int column, CompareOp op, double value);

template <CompareOp op, class T>
class ColumnNumberCompare final : public NumberCondition<ColumnNumberCompare<op, T>>,
                                  public NumberCells<T> {
 public:
  ColumnNumberCompare(const ColumnStore& store, int column, double value)
      : NumberCondition<ColumnNumberCompare<op, T>>(store, column), value_(value) {}
  bool Test(const Column& c, std::uint32_t row) const {
    if constexpr (std::is_same_v<T, double>)
      return Holds<op>(c.floats[row], value_);
    else
      return Holds<op>(static_cast<double>(c.ints[row]), value_);
  }
  CondPtr Negate(CondPtr) override {
    return MakeNumberScan<T>(this->store_, this->column_, Opposite(op), value_);
  }

 private:
  double value_;
};

template <class T>
CondPtr MakeNumberScan(const ColumnStore& store, int column, CompareOp op, double value) {
  switch (op) {
    case CompareOp::Equal:
      return std::make_unique<ColumnNumberCompare<CompareOp::Equal, T>>(store, column, value);
    case CompareOp::NotEqual:
      return std::make_unique<ColumnNumberCompare<CompareOp::NotEqual, T>>(store, column, value);
    case CompareOp::Less:
      return std::make_unique<ColumnNumberCompare<CompareOp::Less, T>>(store, column, value);
    case CompareOp::LessEqual:
      return std::make_unique<ColumnNumberCompare<CompareOp::LessEqual, T>>(store, column, value);
    case CompareOp::Greater:
      return std::make_unique<ColumnNumberCompare<CompareOp::Greater, T>>(store, column, value);
    case CompareOp::GreaterEqual:
      return std::make_unique<ColumnNumberCompare<CompareOp::GreaterEqual, T>>(store, column,
                                                                               value);
  }
  return nullptr;
}

template <class T>
class ColumnNumberSet final : public NumberCondition<ColumnNumberSet<T>>, public NumberCells<T> {
 public:
  ColumnNumberSet(const ColumnStore& store, int column, std::vector<double> items, bool negated)
      : NumberCondition<ColumnNumberSet<T>>(store, column),
        set_(std::move(items)),
        negated_(negated) {}
  bool Test(const Column& c, std::uint32_t row) const {
    if constexpr (std::is_same_v<T, double>)
      return set_.Contains(c.floats[row]) != negated_;
    else
      return set_.Contains(c.ints[row]) != negated_;
  }
  CondPtr Negate(CondPtr self) override {
    negated_ = !negated_;
    return self;
  }

 private:
  NumberSet set_;
  bool negated_;
};

// Reads only the null bits of a number, date or boolean column; of a text column, the codes of
// a dictionary (null and the empty text are code 0) and the null bits and lengths of other text.
class ColumnIsNull final : public CondNode {
 public:
  ColumnIsNull(const ColumnStore& store, int column, bool negated)
      : store_(store), column_(column), negated_(negated) {}
  bool Eval(std::uint32_t row) const override {
    const Column& c = store_.Col(column_);
    if (c.type != TFieldType::ftString) return c.IsNull(row) != negated_;
    if (c.text.encoding == TextEncoding::kDictionary) return (c.text.Code(row) == 0) != negated_;
    return (c.IsNull(row) || c.text.HeapOrFixedValue(row).empty()) != negated_;
  }
  std::uint32_t Filter(const std::uint32_t* rows, std::uint32_t* sel, std::uint32_t count,
                       BlockScratch& scratch) const override {
    if (count == 0) return 0;
    const Column& c = store_.Col(column_);
    const auto flip = static_cast<std::uint32_t>(negated_);
    if (c.type != TFieldType::ftString) {
      const std::uint64_t* nulls = c.nulls.Words();
      return KeepSelected(rows, sel, count, [&](std::uint32_t row) {
        return static_cast<std::uint32_t>((nulls[row / 64] >> (row % 64)) & 1) ^ flip;
      });
    }
    if (c.text.encoding == TextEncoding::kDictionary)
      return c.text.WithCodes([&](const auto* codes) {
        return KeepSelected(rows, sel, count, [&](std::uint32_t row) {
          return static_cast<std::uint32_t>(codes[row] == 0) ^ flip;
        });
      });
    return CondNode::Filter(rows, sel, count, scratch);
  }
  CondPtr Negate(CondPtr self) override {
    negated_ = !negated_;
    return self;
  }
  int Cost() const override { return 1; }

 private:
  const ColumnStore& store_;
  int column_;
  bool negated_;
};

// --- text ----------------------------------------------------------------------------------

// A condition on the non-null cells of a text column, decided by Derived::Decide(value) for a
// dictionary's values and by Derived::DecideCell(value), Decide unless the derived class says
// otherwise, for the cells of a heap or fixed-width column.
template <class Derived>
class TextCondition : public CondNode {
 public:
  TextCondition(const ColumnStore& store, int column) : store_(store), column_(column) {}

  bool Eval(std::uint32_t row) const final {
    const Column& c = store_.Col(column_);
    if (c.text.encoding == TextEncoding::kDictionary) return Decided(c)[c.text.Code(row)] != 0;
    return !c.IsNull(row) && Keeps(c.text.HeapOrFixedValue(row));
  }

  std::uint32_t Filter(const std::uint32_t* rows, std::uint32_t* sel, std::uint32_t count,
                       BlockScratch&) const final {
    if (count == 0) return 0;
    const Column& c = store_.Col(column_);
    const bool scattered = Scattered(rows, sel, count);
    if (c.text.encoding == TextEncoding::kDictionary)
      return c.text.WithCodes([&](const auto* codes) {
        return scattered ? ScanCodes<true>(c, codes, rows, sel, count)
                         : ScanCodes<false>(c, codes, rows, sel, count);
      });
    return scattered ? ScanValues<true>(c, rows, sel, count)
                     : ScanValues<false>(c, rows, sel, count);
  }

  int Cost() const override { return 1; }

  bool PrepareShared() const final {
    const Column& c = store_.Col(column_);
    if (c.text.encoding == TextEncoding::kDictionary) Decided(c);
    return true;
  }

  bool DecideCell(std::string_view text) const { return Self().Decide(text); }

 protected:
  // Forgets the decisions made, for a node whose test has changed.
  void Forget() {
    decided_.clear();
    keptCodes_ = 0;
  }
  const ColumnStore& store_;
  int column_;

 private:
  // Whether a non-null cell's text is kept: never the empty text, which is null.
  bool Keeps(std::string_view text) const { return !text.empty() && Self().DecideCell(text); }

  // The decision for every code of the column's dictionary; code 0, the empty text (and every
  // null cell), is never kept.
  const std::uint8_t* Decided(const Column& c) const {
    const Dictionary& dict = c.text.dict;
    if (decided_.empty()) decided_.push_back(0);
    for (std::uint32_t code = static_cast<std::uint32_t>(decided_.size()); code < dict.Size();
         ++code) {
      const bool kept = Self().Decide(dict.Value(code));
      decided_.push_back(kept ? 1 : 0);
      if (kept) {
        ++keptCodes_;
        keptCode_ = code;
      }
    }
    return decided_.data();
  }

  template <bool fetchAhead, class Code>
  std::uint32_t ScanCodes(const Column& c, const Code* codes, const std::uint32_t* rows,
                          std::uint32_t* sel, std::uint32_t count) const {
    // Null cells hold code 0, which is never kept: the codes alone decide.
    const std::uint8_t* decided = Decided(c);
    if constexpr (!fetchAhead) {
      const auto keep = [&](std::uint32_t row) { return std::uint32_t{decided[codes[row]]}; };
      if constexpr (sizeof(Code) == 1) {
        // One code kept (an equality, say): compared many codes at a time.
        if (keptCodes_ == 1)
          return KeepSelected(rows, sel, count, keep, [&](std::uint32_t first, std::uint32_t n) {
            return EqualBits(codes + first, n, static_cast<std::uint8_t>(keptCode_));
          });
      }
      return KeepSelected(rows, sel, count, keep);
    }
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (i + kFarAhead < count) __builtin_prefetch(codes + rows[sel[i + kFarAhead]]);
      const std::uint32_t p = sel[i];
      const std::uint32_t row = rows[p];
      sel[kept] = p;
      kept += decided[codes[row]];
    }
    return kept;
  }

  template <bool fetchAhead>
  std::uint32_t ScanValues(const Column& c, const std::uint32_t* rows, std::uint32_t* sel,
                           std::uint32_t count) const {
    const TextStore& text = c.text;
    const bool heap = text.encoding == TextEncoding::kHeap;
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      if constexpr (fetchAhead) {
        // In two steps for a heap: the offset first, then the bytes it points to.
        if (i + kFarAhead < count) {
          const std::uint32_t far = rows[sel[i + kFarAhead]];
          if (heap)
            __builtin_prefetch(&text.offsets[far]);
          else
            __builtin_prefetch(text.bytes.data() + std::size_t{far} * text.width);
        }
        if (heap && i + kNearAhead < count)
          __builtin_prefetch(text.bytes.data() + text.offsets[rows[sel[i + kNearAhead]]]);
      }
      const std::uint32_t p = sel[i];
      const std::uint32_t row = rows[p];
      sel[kept] = p;
      kept += static_cast<std::uint32_t>(!c.IsNull(row) && Keeps(text.HeapOrFixedValue(row)));
    }
    return kept;
  }

  const Derived& Self() const { return static_cast<const Derived&>(*this); }
  mutable std::vector<std::uint8_t> decided_;  // by code; see FilterNodes.h on thread safety
  mutable std::uint32_t keptCodes_ = 0;        // of decided_'s codes, how many are kept
  mutable std::uint32_t keptCode_ = 0;         // the last of them
};

// Ignoring case, a text against a folded constant: how the first form.size() bytes of the text
// agree with the constant once ASCII is folded in place, without a branch per byte.
enum class AsciiFolded { Same, Differ, NotAscii };
[[gnu::always_inline]] inline AsciiFolded CompareAsciiFolded(const char* text,
                                                             const std::string& form) {
  unsigned difference = 0, seen = 0;
  for (std::size_t i = 0; i < form.size(); ++i) {
    const char c = text[i];
    seen |= static_cast<unsigned char>(c);
    difference |= static_cast<unsigned char>(LowerAscii(c)) ^ static_cast<unsigned char>(form[i]);
  }
  // Bytes that agree agree as characters: ASCII only meets ASCII, and the rest of the constant
  // is folded already.
  if (difference == 0) return AsciiFolded::Same;
  return seen < 0x80 ? AsciiFolded::Differ : AsciiFolded::NotAscii;
}

// The texts that ASCII alone cannot decide, out of the scans' loops.
[[gnu::noinline]] bool FoldedTextEquals(std::string_view text, const std::string& folded) {
  return FoldedEquals(text, folded);
}
[[gnu::noinline]] bool FoldedTextStartsWith(std::string_view text, const std::string& folded) {
  return FoldedStartsWith(text, folded);
}

// Whether a cell's text ignoring case equals, or begins with, a folded constant. Folding keeps
// ASCII's length and changes any other character's by a factor of 3 at most (UnicodeCase.h).
[[gnu::always_inline]] inline bool FoldedCellEquals(std::string_view text,
                                                    const std::string& folded) {
  if (text.size() == folded.size()) {
    const AsciiFolded agree = CompareAsciiFolded(text.data(), folded);
    if (agree != AsciiFolded::NotAscii) return agree == AsciiFolded::Same;
  } else if (text.size() * 3 < folded.size() || text.size() > 3 * folded.size()) {
    return false;
  }
  return FoldedTextEquals(text, folded);
}

[[gnu::always_inline]] inline bool FoldedCellStartsWith(std::string_view text,
                                                        const std::string& folded) {
  if (text.size() >= folded.size()) {
    const AsciiFolded agree = CompareAsciiFolded(text.data(), folded);
    if (agree != AsciiFolded::NotAscii) return agree == AsciiFolded::Same;
  } else if (text.size() * 3 < folded.size()) {
    return false;
  }
  return FoldedTextStartsWith(text, folded);
}

// Case-sensitive tests compare bytes. Ignoring case, a dictionary's values are decided by the
// evaluator's text comparisons, which say what ignoring case means, and the cells of a heap or
// fixed-width column by the ASCII test above, folding what it cannot decide as they do.
template <bool caseInsensitive, bool negated>
class ColumnTextEqual final : public TextCondition<ColumnTextEqual<caseInsensitive, negated>> {
 public:
  ColumnTextEqual(const ColumnStore& store, int column, std::string value)
      : TextCondition<ColumnTextEqual>(store, column), value_(std::move(value)) {}
  bool Decide(std::string_view text) const {
    if constexpr (caseInsensitive)
      return filter_text::Equal(TextValue{text}, TextValue{value_}, true) != negated;
    else
      return (text == value_) != negated;
  }
  bool DecideCell(std::string_view text) const {
    if constexpr (caseInsensitive)
      return FoldedCellEquals(text, value_) != negated;
    else
      return (text == value_) != negated;
  }
  CondPtr Negate(CondPtr) override {
    return std::make_unique<ColumnTextEqual<caseInsensitive, !negated>>(this->store_, this->column_,
                                                                        std::move(value_));
  }

 private:
  std::string value_;
};

template <bool caseInsensitive, bool negated>
class ColumnTextPrefix final : public TextCondition<ColumnTextPrefix<caseInsensitive, negated>> {
 public:
  ColumnTextPrefix(const ColumnStore& store, int column, std::string prefix)
      : TextCondition<ColumnTextPrefix>(store, column), prefix_(std::move(prefix)) {}
  bool Decide(std::string_view text) const {
    if constexpr (caseInsensitive)
      return filter_text::StartsWith(TextValue{text}, prefix_, true) != negated;
    else
      return text.starts_with(prefix_) != negated;
  }
  bool DecideCell(std::string_view text) const {
    if constexpr (caseInsensitive)
      return FoldedCellStartsWith(text, prefix_) != negated;
    else
      return text.starts_with(prefix_) != negated;
  }
  CondPtr Negate(CondPtr) override {
    return std::make_unique<ColumnTextPrefix<caseInsensitive, !negated>>(
        this->store_, this->column_, std::move(prefix_));
  }

 private:
  std::string prefix_;
};

class ColumnTextOrder final : public TextCondition<ColumnTextOrder> {
 public:
  ColumnTextOrder(const ColumnStore& store, int column, CompareOp op, std::string value,
                  bool caseInsensitive)
      : TextCondition(store, column), op_(op), value_(std::move(value)), ci_(caseInsensitive) {}
  bool Decide(std::string_view text) const {
    return Holds(op_, filter_text::Compare(TextValue{text}, TextValue{value_}, ci_), 0);
  }
  CondPtr Negate(CondPtr self) override {
    op_ = Opposite(op_);
    Forget();
    return self;
  }

 private:
  CompareOp op_;
  std::string value_;
  bool ci_;
};

class ColumnTextLike final : public TextCondition<ColumnTextLike> {
 public:
  ColumnTextLike(const ColumnStore& store, int column, std::string pattern, bool negated,
                 bool caseInsensitive)
      : TextCondition(store, column), matcher_(pattern, caseInsensitive), negated_(negated) {}
  bool Decide(std::string_view text) const { return matcher_.Matches(TextValue{text}) != negated_; }
  CondPtr Negate(CondPtr self) override {
    negated_ = !negated_;
    Forget();
    return self;
  }
  // Whatever the column's encoding, since a dictionary may become a heap after the parse.
  int Cost() const override { return kColumnLikeCost; }

 private:
  // A match walks the text back and forth.
  static constexpr int kColumnLikeCost = 20;
  filter_text::LikeMatcher matcher_;
  bool negated_;
};

// A column in (or, negated, not in) a set of constants.
class ColumnTextSet final : public TextCondition<ColumnTextSet> {
 public:
  ColumnTextSet(const ColumnStore& store, int column, std::vector<ColumnInText> items, bool negated,
                bool caseInsensitive)
      : TextCondition(store, column), set_(std::move(items), caseInsensitive), negated_(negated) {}
  bool Decide(std::string_view text) const { return set_.Contains(text) != negated_; }
  CondPtr Negate(CondPtr self) override {
    negated_ = !negated_;
    Forget();
    return self;
  }

 private:
  TextSet set_;
  bool negated_;
};

template <template <bool, bool> class Node>
CondPtr MakeTextScan(const ColumnStore& store, int column, std::string value, bool negated,
                     bool caseInsensitive) {
  if (caseInsensitive)
    return negated ? CondPtr(std::make_unique<Node<true, true>>(store, column, std::move(value)))
                   : CondPtr(std::make_unique<Node<true, false>>(store, column, std::move(value)));
  return negated ? CondPtr(std::make_unique<Node<false, true>>(store, column, std::move(value)))
                 : CondPtr(std::make_unique<Node<false, false>>(store, column, std::move(value)));
}

}  // namespace

CondPtr MakeColumnTruth(const ColumnStore& store, int column) {
  return std::make_unique<ColumnTruth>(store, column);
}

CondPtr MakeColumnIsNull(const ColumnStore& store, int column, bool negated) {
  return std::make_unique<ColumnIsNull>(store, column, negated);
}

CondPtr MakeColumnNumberCompare(const ColumnStore& store, int column, CompareOp op, double value) {
  if (store.Field(column).type == TFieldType::ftFloat)
    return MakeNumberScan<double>(store, column, op, value);
  return MakeNumberScan<std::int32_t>(store, column, op, value);
}

CondPtr MakeColumnTextCompare(const ColumnStore& store, int column, CompareOp op, std::string value,
                              bool caseInsensitive) {
  if (op == CompareOp::Equal || op == CompareOp::NotEqual)
    return MakeTextScan<ColumnTextEqual>(store, column, std::move(value), op == CompareOp::NotEqual,
                                         caseInsensitive);
  return std::make_unique<ColumnTextOrder>(store, column, op, std::move(value), caseInsensitive);
}

CondPtr MakeColumnTextPrefix(const ColumnStore& store, int column, std::string prefix, bool negated,
                             bool caseInsensitive) {
  return MakeTextScan<ColumnTextPrefix>(store, column, std::move(prefix), negated, caseInsensitive);
}

CondPtr MakeColumnTextLike(const ColumnStore& store, int column, std::string pattern, bool negated,
                           bool caseInsensitive) {
  return std::make_unique<ColumnTextLike>(store, column, std::move(pattern), negated,
                                          caseInsensitive);
}

CondPtr MakeColumnSet(const ColumnStore& store, int column, ConstantSet set, bool caseInsensitive) {
  // The set as 'in', made of a scan of the column's values, 'is null' for the literal null and
  // an unknown for a computed null; 'not in' is its negation.
  CondPtr node;
  const bool noValues = set.texts.empty() && set.numbers.empty();
  if (noValues && set.nullIn && !set.unknownIn) {
    node = MakeColumnIsNull(store, column, false);
  } else if (noValues && !set.nullIn) {
    node = MakeUnknown();
  } else {
    if (set.type == ValueType::Text)
      node = std::make_unique<ColumnTextSet>(store, column, std::move(set.texts), false,
                                             caseInsensitive);
    else if (store.Field(column).type == TFieldType::ftFloat)
      node =
          std::make_unique<ColumnNumberSet<double>>(store, column, std::move(set.numbers), false);
    else
      node = std::make_unique<ColumnNumberSet<std::int32_t>>(store, column, std::move(set.numbers),
                                                             false);
    std::vector<CondPtr> either;
    if (set.nullIn) either.push_back(MakeColumnIsNull(store, column, false));
    either.push_back(std::move(node));
    if (set.unknownIn) either.push_back(MakeUnknown());
    node = either.size() == 1 ? std::move(either.front()) : MakeOr(std::move(either));
  }
  if (set.negated) return MakeNot(std::move(node));
  return node;
}
