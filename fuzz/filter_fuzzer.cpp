// Parses arbitrary bytes as a filter expression against a small fixed table, under each
// combination of the filter options, and evaluates whatever parses over every row both one
// row at a time and by block scan, with the text held as the store chooses (dictionaries) and
// again as heaps and fixed width. The expression negated once and twice is evaluated too: logic
// is three-valued, so no row may satisfy an expression and its negation, and a double negation
// keeps what the expression keeps. Any crash, hang or disagreement between row and block, between
// the two tables, or with these rules of negation, is a bug.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "DBErrors.h"
#include "filter/FilterExpression.h"
#include "store/ColumnStore.h"
#include "store/TextEncodings.h"

namespace {

// heaps: LastName and State as heaps, Code (every value two bytes) fixed width.
ColumnStore MakeStore(bool heaps) {
  ColumnStore store;
  store.AddField({"CustNo", TFieldType::ftInteger});
  store.AddField({"LastName", TFieldType::ftString, 20});
  store.AddField({"State", TFieldType::ftString, 2});
  store.AddField({"JoinDate", TFieldType::ftDate});
  store.AddField({"Balance", TFieldType::ftFloat});
  store.AddField({"Credit Limit", TFieldType::ftInteger});
  store.AddField({"Active", TFieldType::ftBoolean});
  store.AddField({"Code", TFieldType::ftString, 2});
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // Texts whose case folding changes their length or leaves ASCII.
  const char* const names[] = {"Smith",   "",         "  Lee ",   "Müller", "Sm*",
                               "O'Brien", "%_",       "a",        "MÜLLER", "Straße",
                               "STRASSE", "ΣΩΚΡΆΤΗΣ", "σωκράτης", "İzmir",  "\u212A"};
  const char* const states[] = {"CA", "ca", "TX", "",  "\xC3\x89", "ZZ",
                                "NY", "CA", "Ør", "ß", "SS"};
  // Two bytes each, folding to one, two or three: 'ſ' to 's', 'İ' to 'i' and a combining dot.
  const char* const codes[] = {"SS", "ss", "ß", "ſ", "Ø", "ø", "Σ", "ς", "İ", "ı", "Ks", "ks"};
  constexpr std::uint32_t kNames = std::size(names), kStates = std::size(states),
                          kCodes = std::size(codes);
  const std::int32_t ints[] = {0, 1, -1, kMin, kMax, 43900, -693593, 2958465};
  const double floats[] = {0, -0.5, 1e308, -1e308, 1000, 250.25, 5e-324, 3.0};
  for (std::uint32_t i = 0; i < 240; ++i) {
    const std::uint32_t row = store.AppendRow();
    store.SetInt(0, row, static_cast<std::int32_t>(i));
    if (i % 7 == 6) continue;  // a row of nulls but for CustNo
    if (i % 5 != 4) store.SetString(1, row, names[i % kNames]);
    store.SetString(2, row, states[(i * 3) % kStates]);
    if (i % 4 != 3) store.SetInt(3, row, ints[(i * 5) % 8]);
    if (i % 3 != 2) store.SetFloat(4, row, floats[i % 8]);
    store.SetInt(5, row, ints[(i * 7) % 8]);
    if (i % 6 != 5) store.SetInt(6, row, static_cast<std::int32_t>(i % 2));
    if (i % 9 != 8) store.SetString(7, row, codes[(i * 5) % kCodes]);
    if (i % 13 == 12) store.SetString(1, row, "");  // an empty text held as one, not as null
  }
  if (heaps) {
    for (int column : {1, 2}) EncodeAsHeap(store.Col(column), store.RowCount());
    EncodeAsFixed(store.Col(7), store.RowCount(), 2);
  }
  return store;
}

// The block scan must keep exactly the positions that row evaluation accepts; returns them.
std::vector<std::uint32_t> CheckSelect(const FilterExpression& filter,
                                       const std::vector<std::uint32_t>& rows) {
  std::vector<std::uint32_t> selected;
  filter.Select(rows.data(), static_cast<std::uint32_t>(rows.size()), selected);
  std::size_t next = 0;
  for (std::uint32_t p = 0; p < rows.size(); ++p) {
    const bool inSelection = next < selected.size() && selected[next] == p;
    if (inSelection) ++next;
    if (filter.Matches(rows[p]) != inSelection) __builtin_trap();
  }
  if (next != selected.size()) __builtin_trap();
  return selected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ColumnStore coded = MakeStore(false);
  static const ColumnStore heaps = MakeStore(true);
  // Every row in order (a physical scan), in descending order, and a scattered few (the scans
  // fetch those ahead).
  static const std::vector<std::uint32_t> ascendingRows = [] {
    std::vector<std::uint32_t> rows(coded.RowCount());
    std::iota(rows.begin(), rows.end(), 0u);
    return rows;
  }();
  static const std::vector<std::uint32_t> descendingRows(ascendingRows.rbegin(),
                                                         ascendingRows.rend());
  static const std::vector<std::uint32_t> scatteredRows = [] {
    std::vector<std::uint32_t> rows;
    for (std::uint32_t row = 0; row < coded.RowCount(); row += 11) rows.push_back(row);
    std::reverse(rows.begin() + 5, rows.end());
    return rows;
  }();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The expression, its negation and its double negation (where the text parses as a whole and
  // the negations stay within the parser's limits).
  const std::string negated = "not (" + std::string(text) + ")";
  const std::string doubled = "not (" + negated + ")";
  for (TFilterOptions options = 0; options < 4; ++options) {
    // What each table keeps, or nothing when the expression is refused, which both must agree on.
    std::vector<std::vector<std::uint32_t>> kept[2];
    for (int table = 0; table < 2; ++table) {
      const ColumnStore& store = table == 0 ? coded : heaps;
      std::unique_ptr<FilterExpression> filter;
      try {
        filter = FilterExpression::Parse(text, store, options);
      } catch (const EDBClient&) {
        continue;  // a refused expression is the expected outcome for most inputs
      }
      (void)filter->ToString();
      std::unique_ptr<FilterExpression> negation, doubleNegation;
      try {
        negation = FilterExpression::Parse(negated, store, options);
        doubleNegation = FilterExpression::Parse(doubled, store, options);
      } catch (const EDBClient&) {
        // Blank, or one more level or step than the limits allow.
      }
      for (const auto* rows : {&ascendingRows, &descendingRows, &scatteredRows}) {
        const std::vector<std::uint32_t> selected = CheckSelect(*filter, *rows);
        if (negation) {
          const std::vector<std::uint32_t> opposite = CheckSelect(*negation, *rows);
          std::vector<std::uint32_t> both;
          std::set_intersection(selected.begin(), selected.end(), opposite.begin(), opposite.end(),
                                std::back_inserter(both));
          if (!both.empty()) __builtin_trap();
          kept[table].push_back(opposite);
        }
        if (doubleNegation && CheckSelect(*doubleNegation, *rows) != selected) __builtin_trap();
        kept[table].push_back(selected);
      }
    }
    if (kept[0] != kept[1]) __builtin_trap();
  }
  return 0;
}
