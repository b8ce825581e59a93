// Conditions that compare one column with a constant: the common filters. Their block scans
// read the column's arrays directly and keep survivors without a branch per row.
//
// A text condition is a test of one value (Decide). On a dictionary-coded column it is decided
// once per distinct value, on first need, into a table by code, and a row is then one lookup of
// its code; dictionaries only grow while a filter is bound to them, so the table grows with
// them. Other text is tested row by row.
#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

#include "filter/FilterCompare.h"
#include "filter/FilterNodes.h"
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

// Keeps, in order, the entries p of sel[0, count) for which keep(rows[p]) is 1 and returns how
// many are kept. The first condition of a scan sees every entry of a block, and in physical
// order their rows are consecutive: then keep runs straight through the column into flags, and
// the entries whose flag is set are found eight at a time.
template <class Keep>
std::uint32_t KeepSelected(const std::uint32_t* rows, std::uint32_t* sel, std::uint32_t count,
                           const Keep& keep) {
  std::uint32_t kept = 0;
  if (sel[count - 1] == count - 1) {  // sel holds every entry: it is ascending and distinct
    const std::uint32_t first = rows[0];
    std::uint32_t gaps = 0;  // no early exit: the loop vectorises
    for (std::size_t i = 1; i < count; ++i) gaps |= rows[i] ^ (first + static_cast<std::uint32_t>(i));
    if (gaps == 0) {
      alignas(8) std::uint8_t flags[kBlockRows + 8] = {};
      for (std::size_t i = 0; i < count; ++i)
        flags[i] = static_cast<std::uint8_t>(keep(first + static_cast<std::uint32_t>(i)));
      for (std::uint32_t i = 0; i < count; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, flags + i, sizeof word);
        for (; word != 0; word &= word - 1)
          sel[kept++] = i + static_cast<std::uint32_t>(std::countr_zero(word) / 8);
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
    return Scattered(rows, sel, count) ? Scan<true>(rows, sel, count) : Scan<false>(rows, sel, count);
  }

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

class ColumnTruth final : public NumberCondition<ColumnTruth>, public IntCells {
 public:
  using NumberCondition::NumberCondition;
  bool Test(const Column& c, std::uint32_t row) const { return c.ints[row] != 0; }
};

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
class ColumnNumberIn final : public NumberCondition<ColumnNumberIn<T>>, public NumberCells<T> {
 public:
  ColumnNumberIn(const ColumnStore& store, int column, std::vector<double> items, bool negated)
      : NumberCondition<ColumnNumberIn<T>>(store, column),
        items_(std::move(items)),
        negated_(negated) {}
  bool Test(const Column& c, std::uint32_t row) const {
    double value;
    if constexpr (std::is_same_v<T, double>)
      value = c.floats[row];
    else
      value = c.ints[row];
    bool found = false;
    for (const double item : items_) found |= item == value;
    return found != negated_;
  }

 private:
  std::vector<double> items_;
  bool negated_;
};

// --- text ----------------------------------------------------------------------------------

// A condition on the non-null cells of a text column, decided by Derived::Decide(value).
template <class Derived>
class TextCondition : public CondNode {
 public:
  TextCondition(const ColumnStore& store, int column) : store_(store), column_(column) {}

  bool Eval(std::uint32_t row) const final {
    const Column& c = store_.Col(column_);
    if (c.IsNull(row)) return false;
    if (c.text.encoding == TextEncoding::kDictionary) return Decided(c)[c.text.Code(row)] != 0;
    return Self().Decide(c.text.HeapOrFixedValue(row));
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
    return scattered ? ScanValues<true>(c, rows, sel, count) : ScanValues<false>(c, rows, sel, count);
  }

 private:
  // The decision for every code of the column's dictionary.
  const std::uint8_t* Decided(const Column& c) const {
    const Dictionary& dict = c.text.dict;
    for (std::uint32_t code = static_cast<std::uint32_t>(decided_.size()); code < dict.Size(); ++code)
      decided_.push_back(Self().Decide(dict.Value(code)) ? 1 : 0);
    return decided_.data();
  }

  template <bool fetchAhead, class Code>
  std::uint32_t ScanCodes(const Column& c, const Code* codes, const std::uint32_t* rows,
                          std::uint32_t* sel, std::uint32_t count) const {
    const std::uint8_t* decided = Decided(c);
    // Null cells hold code 0, the empty text: unless the empty text passes, the codes alone
    // decide.
    const bool emptyPasses = decided[0] != 0;
    const std::uint64_t* nulls = c.nulls.Words();
    if constexpr (!fetchAhead) {
      if (!emptyPasses)
        return KeepSelected(rows, sel, count, [&](std::uint32_t row) { return std::uint32_t{decided[codes[row]]}; });
      return KeepSelected(rows, sel, count, [&](std::uint32_t row) {
        return decided[codes[row]] & static_cast<std::uint32_t>(~(nulls[row / 64] >> (row % 64)) & 1);
      });
    }
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (i + kFarAhead < count) __builtin_prefetch(codes + rows[sel[i + kFarAhead]]);
      const std::uint32_t p = sel[i];
      const std::uint32_t row = rows[p];
      sel[kept] = p;
      std::uint32_t keep = decided[codes[row]];
      if (emptyPasses) keep &= static_cast<std::uint32_t>(~(nulls[row / 64] >> (row % 64)) & 1);
      kept += keep;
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
      kept += static_cast<std::uint32_t>(!c.IsNull(row) && Self().Decide(text.HeapOrFixedValue(row)));
    }
    return kept;
  }

  const Derived& Self() const { return static_cast<const Derived&>(*this); }
  const ColumnStore& store_;
  int column_;
  mutable std::vector<std::uint8_t> decided_;  // by code; see FilterNodes.h on thread safety
};

// Case-sensitive tests compare bytes; the others go through the evaluator's text comparisons,
// which decide what ignoring case means.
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

 private:
  CompareOp op_;
  std::string value_;
  bool ci_;
};

// A column against a list of constants; a text item may stand for every text beginning with it.
class ColumnTextIn final : public TextCondition<ColumnTextIn> {
 public:
  ColumnTextIn(const ColumnStore& store, int column, std::vector<ColumnInText> items, bool negated,
               bool caseInsensitive)
      : TextCondition(store, column),
        items_(std::move(items)),
        negated_(negated),
        ci_(caseInsensitive) {}
  bool Decide(std::string_view text) const {
    const TextValue value{text};
    for (const ColumnInText& item : items_) {
      const bool hit = item.prefix ? filter_text::StartsWith(value, item.text, ci_)
                                   : filter_text::Equal(value, TextValue{item.text}, ci_);
      if (hit) return !negated_;
    }
    return negated_;
  }

 private:
  std::vector<ColumnInText> items_;
  bool negated_, ci_;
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

CondPtr MakeColumnTextIn(const ColumnStore& store, int column, std::vector<ColumnInText> items,
                         bool negated, bool caseInsensitive) {
  return std::make_unique<ColumnTextIn>(store, column, std::move(items), negated, caseInsensitive);
}

CondPtr MakeColumnNumberIn(const ColumnStore& store, int column, std::vector<double> items,
                           bool negated) {
  if (store.Field(column).type == TFieldType::ftFloat)
    return std::make_unique<ColumnNumberIn<double>>(store, column, std::move(items), negated);
  return std::make_unique<ColumnNumberIn<std::int32_t>>(store, column, std::move(items), negated);
}
