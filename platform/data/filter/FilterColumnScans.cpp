// Conditions that compare one column with a constant: the common filters. Their block scans
// read the column vectors directly and keep survivors without a branch per row.
#include <type_traits>
#include <utility>

#include "filter/FilterCompare.h"
#include "filter/FilterNodes.h"
#include "filter/FilterSets.h"
#include "filter/FilterText.h"

namespace {

// A condition decided by a per-cell test `Test(const Column&, row)` on non-null cells. A derived
// class whose test may read a null cell's slot sets kTestsAnyCell, which lets the block scan
// run without a branch per row.
template <class Derived>
class ColumnCondition : public CondNode {
 public:
  ColumnCondition(const ColumnStore& store, int column) : store_(store), column_(column) {}

  bool Eval(std::uint32_t row) const final {
    const Column& c = store_.Col(column_);
    return !c.nulls[row] && Self().Test(c, row);
  }

  std::uint32_t Filter(const std::uint32_t* rows, std::uint32_t* sel, std::uint32_t count,
                       BlockScratch&) const final {
    if (count == 0) return 0;
    // Rows in physical order are read well by the hardware alone; rows in index order are
    // scattered over the table, and fetching their cells ahead pays several times over.
    const std::uint32_t first = rows[sel[0]], last = rows[sel[count - 1]];
    const bool scattered = (first < last ? last - first : first - last) > 4 * count;
    return scattered ? Scan<true>(rows, sel, count) : Scan<false>(rows, sel, count);
  }

  int Cost() const override { return 1; }

 private:
  static constexpr std::uint32_t kFarAhead = 16, kNearAhead = 8;

  template <bool fetchAhead>
  std::uint32_t Scan(const std::uint32_t* rows, std::uint32_t* sel, std::uint32_t count) const {
    const Column& c = store_.Col(column_);
    const std::uint8_t* nulls = c.nulls.data();
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      if constexpr (fetchAhead) {
        // Text in two steps: its reference first, then the bytes it points to.
        if (i + kFarAhead < count) {
          const std::uint32_t far = rows[sel[i + kFarAhead]];
          __builtin_prefetch(nulls + far);
          Derived::PrefetchCell(c, far);
        }
        if (i + kNearAhead < count) Derived::PrefetchText(c, rows[sel[i + kNearAhead]]);
      }
      const std::uint32_t p = sel[i];
      const std::uint32_t row = rows[p];
      sel[kept] = p;
      if constexpr (Derived::kTestsAnyCell)
        kept += static_cast<std::uint32_t>(!nulls[row] & Self().Test(c, row));
      else
        kept += static_cast<std::uint32_t>(!nulls[row] && Self().Test(c, row));
    }
    return kept;
  }

  const Derived& Self() const { return static_cast<const Derived&>(*this); }
  const ColumnStore& store_;
  int column_;
};

// How the scans fetch ahead, by storage.
struct IntCells {
  static void PrefetchCell(const Column& c, std::uint32_t row) { __builtin_prefetch(&c.ints[row]); }
  static void PrefetchText(const Column&, std::uint32_t) {}
};
struct FloatCells {
  static void PrefetchCell(const Column& c, std::uint32_t row) {
    __builtin_prefetch(&c.floats[row]);
  }
  static void PrefetchText(const Column&, std::uint32_t) {}
};
struct TextCells {
  static void PrefetchCell(const Column& c, std::uint32_t row) {
    __builtin_prefetch(&c.strings[row]);
  }
  static void PrefetchText(const Column& c, std::uint32_t row) {
    __builtin_prefetch(c.arena.data() + c.strings[row].offset);
  }
};
template <class T>
using NumberCells = std::conditional_t<std::is_same_v<T, double>, FloatCells, IntCells>;

class ColumnTruth final : public ColumnCondition<ColumnTruth>, public IntCells {
 public:
  using ColumnCondition::ColumnCondition;
  static constexpr bool kTestsAnyCell = true;
  bool Test(const Column& c, std::uint32_t row) const { return c.ints[row] != 0; }
};

// Reads only the null flags, so it cannot use ColumnCondition, which skips null cells.
class ColumnIsNull final : public CondNode {
 public:
  ColumnIsNull(const ColumnStore& store, int column, bool negated)
      : store_(store), column_(column), negated_(negated) {}
  bool Eval(std::uint32_t row) const override {
    return (store_.Col(column_).nulls[row] != 0) != negated_;
  }
  std::uint32_t Filter(const std::uint32_t* rows, std::uint32_t* sel, std::uint32_t count,
                       BlockScratch&) const override {
    const std::uint8_t* nulls = store_.Col(column_).nulls.data();
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      sel[kept] = sel[i];
      kept += static_cast<std::uint32_t>((nulls[rows[sel[i]]] != 0) != negated_);
    }
    return kept;
  }

  int Cost() const override { return 1; }
 private:
  const ColumnStore& store_;
  int column_;
  bool negated_;
};

template <CompareOp op, class T>
class ColumnNumberCompare final : public ColumnCondition<ColumnNumberCompare<op, T>>,
                                  public NumberCells<T> {
 public:
  ColumnNumberCompare(const ColumnStore& store, int column, double value)
      : ColumnCondition<ColumnNumberCompare<op, T>>(store, column), value_(value) {}
  static constexpr bool kTestsAnyCell = true;
  bool Test(const Column& c, std::uint32_t row) const {
    if constexpr (std::is_same_v<T, double>)
      return Holds<op>(c.floats[row], value_);
    else
      return Holds<op>(static_cast<double>(c.ints[row]), value_);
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

// Whether the first value.size() bytes of `text` are `value`. No early exit: how far the bytes
// agree is data the branch predictor cannot learn.
bool SameBytes(const char* text, const std::string& value) {
  unsigned difference = 0;
  for (std::size_t i = 0; i < value.size(); ++i)
    difference |= static_cast<unsigned char>(text[i]) ^ static_cast<unsigned char>(value[i]);
  return difference == 0;
}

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
[[gnu::noinline]] bool FoldedTextEquals(const char* text, std::uint32_t length,
                                        const std::string& folded) {
  return FoldedEquals(std::string_view(text, length), folded);
}
[[gnu::noinline]] bool FoldedTextStartsWith(const char* text, std::uint32_t length,
                                            const std::string& folded) {
  return FoldedStartsWith(std::string_view(text, length), folded);
}

// Whether a text ignoring case equals, or begins with, a folded constant. Folding keeps ASCII's
// length and changes any other character's by a factor of 3 at most (UnicodeCase.h).
[[gnu::always_inline]] inline bool FoldedCellEquals(const char* text, std::uint32_t length,
                                                    const std::string& folded) {
  if (length == folded.size()) {
    const AsciiFolded agree = CompareAsciiFolded(text, folded);
    if (agree != AsciiFolded::NotAscii) return agree == AsciiFolded::Same;
  } else if (std::size_t{length} * 3 < folded.size() || length > 3 * folded.size()) {
    return false;
  }
  return FoldedTextEquals(text, length, folded);
}

[[gnu::always_inline]] inline bool FoldedCellStartsWith(const char* text, std::uint32_t length,
                                                        const std::string& folded) {
  if (length >= folded.size()) {
    const AsciiFolded agree = CompareAsciiFolded(text, folded);
    if (agree != AsciiFolded::NotAscii) return agree == AsciiFolded::Same;
  } else if (std::size_t{length} * 3 < folded.size()) {
    return false;
  }
  return FoldedTextStartsWith(text, length, folded);
}

template <bool caseInsensitive, bool negated>
class ColumnTextEqual final : public ColumnCondition<ColumnTextEqual<caseInsensitive, negated>>,
                              public TextCells {
 public:
  ColumnTextEqual(const ColumnStore& store, int column, std::string value)
      : ColumnCondition<ColumnTextEqual>(store, column), value_(std::move(value)) {}
  static constexpr bool kTestsAnyCell = false;
  bool Test(const Column& c, std::uint32_t row) const {
    const StrRef ref = c.strings[row];
    const char* text = c.arena.data() + ref.offset;
    bool equal;
    if constexpr (caseInsensitive)
      equal = FoldedCellEquals(text, ref.length, value_);
    else
      equal = ref.length == value_.size() && SameBytes(text, value_);
    return equal != negated;
  }

 private:
  std::string value_;
};

template <bool caseInsensitive, bool negated>
class ColumnTextPrefix final : public ColumnCondition<ColumnTextPrefix<caseInsensitive, negated>>,
                               public TextCells {
 public:
  ColumnTextPrefix(const ColumnStore& store, int column, std::string prefix)
      : ColumnCondition<ColumnTextPrefix>(store, column), prefix_(std::move(prefix)) {}
  static constexpr bool kTestsAnyCell = false;
  bool Test(const Column& c, std::uint32_t row) const {
    const StrRef ref = c.strings[row];
    const char* text = c.arena.data() + ref.offset;
    bool begins;
    if constexpr (caseInsensitive)
      begins = FoldedCellStartsWith(text, ref.length, prefix_);
    else
      begins = ref.length >= prefix_.size() && SameBytes(text, prefix_);
    return begins != negated;
  }

 private:
  std::string prefix_;
};

class ColumnTextOrder final : public ColumnCondition<ColumnTextOrder>, public TextCells {
 public:
  ColumnTextOrder(const ColumnStore& store, int column, CompareOp op, std::string value,
                  bool caseInsensitive)
      : ColumnCondition(store, column), op_(op), value_(std::move(value)), ci_(caseInsensitive) {}
  static constexpr bool kTestsAnyCell = false;
  bool Test(const Column& c, std::uint32_t row) const {
    const int order = filter_text::Compare(TextValue{c.Str(row)}, TextValue{value_}, ci_);
    return Holds(op_, order, 0);
  }

 private:
  CompareOp op_;
  std::string value_;
  bool ci_;
};

class ColumnTextLike final : public ColumnCondition<ColumnTextLike>, public TextCells {
 public:
  ColumnTextLike(const ColumnStore& store, int column, std::string pattern, bool negated,
                 bool caseInsensitive)
      : ColumnCondition(store, column), matcher_(pattern, caseInsensitive), negated_(negated) {}
  static constexpr bool kTestsAnyCell = false;
  bool Test(const Column& c, std::uint32_t row) const {
    return matcher_.Matches(TextValue{c.Str(row)}) != negated_;
  }
  int Cost() const override { return kColumnLikeCost; }

 private:
  // A match walks the text back and forth.
  static constexpr int kColumnLikeCost = 20;
  filter_text::LikeMatcher matcher_;
  bool negated_;
};

// A column in (or, negated, not in) a set of constants.
class ColumnTextSet final : public ColumnCondition<ColumnTextSet>, public TextCells {
 public:
  ColumnTextSet(const ColumnStore& store, int column, std::vector<ColumnInText> items,
                bool negated, bool caseInsensitive)
      : ColumnCondition(store, column), set_(std::move(items), caseInsensitive), negated_(negated) {}
  static constexpr bool kTestsAnyCell = false;
  bool Test(const Column& c, std::uint32_t row) const { return set_.Contains(c.Str(row)) != negated_; }

 private:
  TextSet set_;
  bool negated_;
};

template <class T>
class ColumnNumberSet final : public ColumnCondition<ColumnNumberSet<T>>, public NumberCells<T> {
 public:
  ColumnNumberSet(const ColumnStore& store, int column, std::vector<double> items, bool negated)
      : ColumnCondition<ColumnNumberSet<T>>(store, column),
        set_(std::move(items)),
        negated_(negated) {}
  static constexpr bool kTestsAnyCell = true;
  bool Test(const Column& c, std::uint32_t row) const {
    if constexpr (std::is_same_v<T, double>)
      return set_.Contains(c.floats[row]) != negated_;
    else
      return set_.Contains(c.ints[row]) != negated_;
  }

 private:
  NumberSet set_;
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

CondPtr MakeColumnSet(const ColumnStore& store, int column, ConstantSet set,
                      bool caseInsensitive) {
  if (set.texts.empty() && set.numbers.empty()) {
    // Only null, or nothing: 'is null', or, negated, 'is not null'.
    if (set.negated || set.nullIn) return MakeColumnIsNull(store, column, set.negated);
    return MakeConstant(false);
  }
  CondPtr node;
  if (set.type == ValueType::Text)
    node = std::make_unique<ColumnTextSet>(store, column, std::move(set.texts), set.negated,
                                           caseInsensitive);
  else if (store.Field(column).type == TFieldType::ftFloat)
    node = std::make_unique<ColumnNumberSet<double>>(store, column, std::move(set.numbers),
                                                     set.negated);
  else
    node = std::make_unique<ColumnNumberSet<std::int32_t>>(store, column, std::move(set.numbers),
                                                           set.negated);
  if (!set.nullIn || set.negated) return node;
  std::vector<CondPtr> either;
  either.push_back(MakeColumnIsNull(store, column, false));
  either.push_back(std::move(node));
  return MakeOr(std::move(either));
}
