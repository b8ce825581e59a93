// Locate and Lookup: the first record of the view whose fields equal given values.
//
// Values are converted once, by each field's variant conversion, and compared with the typed
// columns directly. When the active index begins with exactly the key fields and no option
// loosens the comparison, a binary search finds the first match; otherwise the view is walked.
// Both give the first match in view order.
#include <algorithm>
#include <cstring>

#include "DBErrors.h"
#include "dataset/DataSetEngine.h"

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool EqualCaseless(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

struct Term {
  const Column* column;
  Cell value;
  bool caseless = false;
  bool partial = false;
  // A dictionary-coded text column's match for each code, made when a code is first met:
  // 0 not yet decided, 1 no match, 2 a match.
  mutable std::vector<std::uint8_t> decided;

  // The match of a text cell's value (the empty text for null). Empty texts match empty values;
  // with loPartialKey an empty text begins every text.
  bool MatchesText(std::string_view text) const {
    const std::string_view key = value.s;
    if (partial ? text.size() < key.size() : text.size() != key.size()) return false;
    if (key.empty()) return true;
    return caseless ? EqualCaseless(key, text.substr(0, key.size()))
                    : std::memcmp(key.data(), text.data(), key.size()) == 0;
  }

  // Before a walk: a dictionary-coded column is matched by code.
  void DecideByCode() {
    if (column->type == TFieldType::ftString && column->text.encoding == TextEncoding::kDictionary)
      decided.assign(column->text.dict.Size(), 0);
  }

  bool Matches(std::uint32_t row) const {
    const Column& c = *column;
    switch (c.type) {
      case TFieldType::ftString: {
        if (decided.empty()) return MatchesText(c.Str(row));
        const std::uint32_t code = c.text.Code(row);
        if (decided[code] == 0) decided[code] = MatchesText(c.text.dict.Value(code)) ? 2 : 1;
        return decided[code] == 2;
      }
      case TFieldType::ftFloat:
        return value.null ? c.IsNull(row) : (!c.IsNull(row) && c.floats[row] == value.f);
      default: return value.null ? c.IsNull(row) : (!c.IsNull(row) && c.ints[row] == value.i);
    }
  }
};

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
                                                const Variant& keyValues,
                                                TLocateOptions options) {
  const std::vector<int> fieldList = FieldList(keyFields);
  const std::uint32_t count = Count();
  // Decided: an empty field list sets no condition, so the first record of the view matches.
  if (fieldList.empty()) return 0;

  std::vector<Term> terms;
  terms.reserve(fieldList.size());
  const bool loosens = (options & (loCaseInsensitive | loPartialKey)) != 0;
  bool loosened = false;
  for (std::size_t i = 0; i < fieldList.size(); ++i) {
    const int field = fieldList[i];
    const Variant& value = fieldList.size() == 1 && !keyValues.IsArray()
                               ? keyValues
                               : keyValues[static_cast<int>(i)];
    Term term{&store.Col(field), Cell{}};
    VariantToCell(store.Field(field), value, term.value);
    if (store.Field(field).type == TFieldType::ftString && loosens) {
      term.caseless = (options & loCaseInsensitive) != 0;
      term.partial = (options & loPartialKey) != 0;
      loosened = true;
    }
    terms.push_back(std::move(term));
  }

  if (!loosened && order.Indexed() && IndexLeadsWith(order.Fields(), fieldList)) {
    for (std::size_t i = 0; i < fieldList.size(); ++i)
      probe[static_cast<std::size_t>(fieldList[i])] = terms[i].value;
    const SearchKey key{&probe, static_cast<int>(fieldList.size())};
    const std::uint32_t p = ViewPosFrom(order.Bound(store, key, false, low, high));
    if (p < count && order.EqualAt(store, key, BasePos(p))) return p;
    return count;
  }

  for (Term& term : terms) term.DecideByCode();
  const auto matchesAll = [&](std::uint32_t row) {
    for (const Term& term : terms)
      if (!term.Matches(row)) return false;
    return true;
  };
  if (!filtering) {
    // The slice's rows are contiguous in the order: walk them without a per-row view lookup.
    if (const std::uint32_t* rows = order.RowData(low)) {
      for (std::uint32_t p = 0; p < count; ++p)
        if (matchesAll(rows[p])) return p;
    } else {
      for (std::uint32_t p = 0; p < count; ++p)
        if (matchesAll(low + p)) return p;
    }
    return count;
  }
  for (std::uint32_t p = 0; p < count; ++p)
    if (matchesAll(order.RowAt(matches[p]))) return p;
  return count;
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
  if (fields.size() == 1) return StoredVariant(engine.store.Col(fields[0]), row);
  std::vector<Variant> values;
  values.reserve(fields.size());
  for (int field : fields) values.push_back(StoredVariant(engine.store.Col(field), row));
  return Variant::FromArray(std::move(values));
}
