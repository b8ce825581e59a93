// Locate and Lookup: the first record of the view whose fields equal given values.
//
// Values are converted once, by each field's variant conversion, and compared with the typed
// columns directly. Ignoring case (loCaseInsensitive), a key is folded once and compared with
// each text's full Unicode case folding (UnicodeCase.h); on a dictionary-coded column each
// distinct value is compared once. When the active index begins with exactly the key fields and
// no option loosens the comparison, a binary search finds the first match; otherwise the view is
// walked. Both give the first match in view order.
#include <algorithm>
#include <bit>
#include <cstring>

#include "DBErrors.h"
#include "UnicodeCase.h"
#include "dataset/DataSetEngine.h"

namespace {

// Ignoring case, apart from the walk's loop so that the exact compare stays small there.
[[gnu::noinline]] bool CaselessMatch(std::string_view text, std::string_view foldedKey,
                                     bool partial) {
  return partial ? FoldedStartsWith(text, foldedKey) : FoldedEquals(text, foldedKey);
}

struct Term {
  const Column* column;
  Cell value;  // a text key folded when the term is caseless
  bool caseless = false;
  bool partial = false;
  // A dictionary-coded text column's match for each code, made when a code is first met:
  // 0 not yet decided, 1 no match, 2 a match. An exact match has one code that can match,
  // the value's own (`onlyCode`), or none when the dictionary lacks the value (`noCode`).
  mutable std::vector<std::uint8_t> decided{};
  std::int64_t onlyCode = -1;
  bool noCode = false;

  // The match of a text cell's value (the empty text for null). Empty texts match empty values;
  // with loPartialKey an empty text begins every text.
  bool MatchesText(std::string_view text) const {
    const std::string_view key = value.s;
    if (caseless) return CaselessMatch(text, key, partial);
    if (partial ? text.size() < key.size() : text.size() != key.size()) return false;
    return key.empty() || std::memcmp(key.data(), text.data(), key.size()) == 0;
  }

  // Before a walk: a dictionary-coded column is matched by code, each distinct value decided at
  // once when there are few of them for the rows walked, else when first met.
  void DecideByCode(std::uint32_t rowsWalked) {
    if (column->type != TFieldType::ftString || column->text.encoding != TextEncoding::kDictionary)
      return;
    const Dictionary& dict = column->text.dict;
    if (!caseless && !partial) {
      if (const auto code = dict.Lookup(value.s))
        onlyCode = *code;
      else
        noCode = true;
      return;
    }
    decided.assign(dict.Size(), 0);
    if (dict.Size() <= rowsWalked / 8)
      for (std::uint32_t code = 0; code < dict.Size(); ++code) Decide(code);
  }

  std::uint8_t Decide(std::uint32_t code) const {
    return decided[code] = MatchesText(column->text.dict.Value(code)) ? 2 : 1;
  }

  bool Matches(std::uint32_t row) const {
    const Column& c = *column;
    switch (c.type) {
      case TFieldType::ftString: {
        if (onlyCode >= 0) return c.text.Code(row) == onlyCode;
        if (decided.empty()) return MatchesText(c.Str(row));
        const std::uint32_t code = c.text.Code(row);
        return (decided[code] != 0 ? decided[code] : Decide(code)) == 2;
      }
      case TFieldType::ftFloat:
        return value.null ? c.IsNull(row) : (!c.IsNull(row) && c.floats[row] == value.f);
      default:
        return value.null ? c.IsNull(row) : (!c.IsNull(row) && c.ints[row] == value.i);
    }
  }

  // Bit i set when the row at position base + i matches, for i below n (at most 64).
  template <class RowAt>
  std::uint64_t Mask(const RowAt& rowAt, std::uint32_t base, std::uint32_t n) const {
    std::uint64_t bits = 0;
    if (onlyCode >= 0) {
      const auto sought = static_cast<std::uint32_t>(onlyCode);
      column->text.WithCodes([&](const auto* codes) {
        if constexpr (RowAt::kConsecutive) {
          // Flags a byte a row, which the compiler makes wide, then eight flags to a byte.
          std::uint8_t flags[64] = {};
          const auto* run = codes + rowAt(base);
          for (std::uint32_t i = 0; i < n; ++i) flags[i] = run[i] == sought;
          for (std::uint32_t i = 0; i < 64; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, flags + i, sizeof word);
            bits |= ((word * 0x0102040810204080ull) >> 56) << i;
          }
        } else {
          for (std::uint32_t i = 0; i < n; ++i)
            bits |= std::uint64_t{codes[rowAt(base + i)] == sought} << i;
        }
      });
      return bits;
    }
    if (!decided.empty()) {
      column->text.WithCodes([&](const auto* codes) {
        for (std::uint32_t i = 0; i < n; ++i) {
          const std::uint32_t code = codes[rowAt(base + i)];
          const std::uint8_t d = decided[code] != 0 ? decided[code] : Decide(code);
          bits |= std::uint64_t{d == 2} << i;
        }
      });
      return bits;
    }
    for (std::uint32_t i = 0; i < n; ++i) bits |= std::uint64_t{Matches(rowAt(base + i))} << i;
    return bits;
  }
};

// The row at each position of a walk, as the walk lists them.
struct ConsecutiveRows {
  static constexpr bool kConsecutive = true;
  std::uint32_t first;
  std::uint32_t operator()(std::uint32_t p) const { return first + p; }
};
struct ListedRows {
  static constexpr bool kConsecutive = false;
  const std::uint32_t* rows;
  std::uint32_t operator()(std::uint32_t p) const { return rows[p]; }
};
struct FilteredRows {
  static constexpr bool kConsecutive = false;
  const RowOrder* order;
  const std::uint32_t* matches;
  std::uint32_t operator()(std::uint32_t p) const { return order->RowAt(matches[p]); }
};

// The first position below `count` whose row (rowAt) every term matches, or count: 64 rows at
// a time, each term narrowing the mask of those that matched the terms before it.
template <class RowAt>
std::uint32_t FirstMatch(const std::vector<Term>& terms, std::uint32_t count, const RowAt& rowAt) {
  for (const Term& term : terms)
    if (term.noCode) return count;
  for (std::uint32_t base = 0; base < count; base += 64) {
    const std::uint32_t n = std::min<std::uint32_t>(64, count - base);
    std::uint64_t mask = n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    for (const Term& term : terms) {
      mask &= term.Mask(rowAt, base, n);
      if (mask == 0) break;
    }
    if (mask != 0) return base + static_cast<std::uint32_t>(std::countr_zero(mask));
  }
  return count;
}

// The key fields, in index order, when they are exactly the first fields of the index.
bool IndexLeadsWith(const std::vector<int>& indexFields, std::vector<int> keyFields) {
  if (keyFields.empty() || keyFields.size() > indexFields.size()) return false;
  std::vector<int> lead(indexFields.begin(),
                        indexFields.begin() + static_cast<std::ptrdiff_t>(keyFields.size()));
  std::sort(lead.begin(), lead.end());
  std::sort(keyFields.begin(), keyFields.end());
  return std::adjacent_find(keyFields.begin(), keyFields.end()) == keyFields.end() &&
         lead == keyFields;
}

}  // namespace

// The view position of the first record matching, or Count() when none does.
std::uint32_t TClientDataSet::Engine::FindMatch(const std::string& keyFields,
                                                const Variant& keyValues, TLocateOptions options) {
  const std::vector<int> fieldList = FieldList(keyFields);
  const std::uint32_t count = Count();
  // Decided: an empty field list sets no condition, so the first record of the view matches.
  if (fieldList.empty()) {
    NoteSearch(TSearchKind::skNone);
    return 0;
  }

  std::vector<Term> terms;
  terms.reserve(fieldList.size());
  const bool loosens = (options & (loCaseInsensitive | loPartialKey)) != 0;
  bool loosened = false;
  for (std::size_t i = 0; i < fieldList.size(); ++i) {
    const int field = fieldList[i];
    const Variant& value =
        fieldList.size() == 1 && !keyValues.IsArray() ? keyValues : keyValues[static_cast<int>(i)];
    Term term{&store_.Col(field), Cell{}};
    VariantToCell(store_.Field(field), value, term.value);
    if (store_.Field(field).type == TFieldType::ftString && loosens) {
      term.caseless = (options & loCaseInsensitive) != 0;
      term.partial = (options & loPartialKey) != 0;
      if (term.caseless) term.value.s = FoldCase(term.value.s);
      loosened = true;
    }
    terms.push_back(std::move(term));
  }

  const RowOrder& order = view_.Order();
  if (!loosened && order.Indexed() && IndexLeadsWith(order.Fields(), fieldList)) {
    for (std::size_t i = 0; i < fieldList.size(); ++i)
      probe_[static_cast<std::size_t>(fieldList[i])] = terms[i].value;
    const SearchKey key{&probe_, static_cast<int>(fieldList.size())};
    const std::uint32_t p = view_.SeekEqual(key);
    NoteKeySearch(static_cast<int>(fieldList.size()));
    return p;
  }

  for (Term& term : terms) term.DecideByCode(count);
  const std::uint32_t low = view_.Bounds().low;
  std::uint32_t p;
  if (view_.Filtering()) {
    p = FirstMatch(terms, count, FilteredRows{&order, view_.Matches().data()});
  } else if (const std::uint32_t* rows = order.RowData(low)) {
    // The slice's rows are contiguous in the order: walk them without a per-row view lookup.
    p = FirstMatch(terms, count, ListedRows{rows});
  } else {
    p = FirstMatch(terms, count, ConsecutiveRows{low});
  }
  NoteRecordScan(static_cast<int>(terms.size()), p < count ? p + 1 : count);
  return p;
}

bool TClientDataSet::Locate(const std::string& keyFields, const Variant& keyValues,
                            TLocateOptions options) {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseMode();
  return engine.Land(engine.FindMatch(keyFields, keyValues, options));
}

Variant TClientDataSet::Lookup(const std::string& keyFields, const Variant& keyValues,
                               const std::string& resultFields) {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseMode();
  const std::uint32_t p = engine.FindMatch(keyFields, keyValues, 0);
  if (p >= engine.Count()) return Variant();
  // Result names are resolved only now: with no match they are never looked at.
  std::vector<int> fields = engine.FieldList(resultFields);
  if (fields.empty()) DatabaseError(name_, "Field '' not found");
  const std::uint32_t row = engine.RowAt(p);
  if (fields.size() == 1) return StoredVariant(engine.Store().Col(fields[0]), row);
  std::vector<Variant> values;
  values.reserve(fields.size());
  for (int field : fields) values.push_back(StoredVariant(engine.Store().Col(field), row));
  return Variant::FromArray(std::move(values));
}
