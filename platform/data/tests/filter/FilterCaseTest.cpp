// Text comparisons ignoring case fold every letter, by Unicode's full case folding, in every kind
// of comparison; the block scan agrees with row evaluation on all of them.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "DBTypes.h"
#include "FilterTestStore.h"
#include "filter/FilterExpression.h"
#include "store/TextEncodings.h"

namespace {

constexpr TFilterOptions kCI = foCaseInsensitive;

struct CaseCase {
  const char* expression;
  TFilterOptions options;
  const char* expected;  // CustNo of the matching rows
};

// Fixture: FilterTestStore.h, MakeInternationalStore.
const CaseCase kCases[] = {
    // Equality, beyond Latin-1 and ASCII.
    {"City = 'ørsted'", kCI, "1"},
    {"City = 'ørsted'", 0, ""},
    {"City = 'ängelholm'", kCI, "2"},
    {"LastName = 'MÜLLER'", kCI, "1 2"},
    {"LastName = 'MÜLLER'", 0, ""},
    {"City = 'ŁÓDŹ'", kCI, "3"},
    {"LastName = 'σωκράτης'", kCI, "4 5"},  // final ς, Σ and σ alike
    {"City = 'москва'", kCI, "8"},
    {"City = 'boston'", kCI, "9"},
    {"LastName = 'zoe'", kCI, ""},  // ë is no e
    {"LastName <> 'müller'", kCI, "3 4 5 6 7 8 9 11"},
    // Texts whose folding changes their length.
    {"LastName = 'strasse'", kCI, "6 7"},
    {"LastName = 'STRAßE'", kCI, "6 7"},
    {"City = 'GIESSEN'", kCI, "6"},
    {"City = 'i\u0307zmir'", kCI, "7"},
    {"City = 'izmir'", kCI, ""},
    // Partial compares and like.
    {"LastName = 'müll*'", kCI, "1 2"},
    {"LastName = 'STRAS*'", kCI, "6 7"},  // ends inside the folded ß
    {"City = 'øR*'", kCI, "1"},
    {"LastName <> 'ŁU*'", kCI, "1 2 4 5 6 7 8 9 11"},
    {"LastName like 'stra_e'", kCI, "6"},  // '_' is one character as written
    {"LastName like 'strasse'", kCI, "6 7"},
    {"City like '%ÓDŹ'", kCI, "3"},
    {"LastName like '%ς'", kCI, "4 5"},
    {"LastName like '_ü%'", kCI, "1 2"},
    {"LastName like 'Σ%'", 0, "4 5"},
    {"City like LastName + '%'", kCI, ""},
    {"upper(LastName) like 'ΣΩ%'", 0, "4 5"},
    // In lists.
    {"City in ('ørsted', 'МОСКВА')", kCI, "1 8"},
    {"LastName in ('müll*', 'ИВАНОВ')", kCI, "1 2 8"},
    {"LastName not in ('strasse', 'smith')", kCI, "1 2 3 4 5 8 9"},
    {"upper(City) in ('ØRSTED', 'ÄNGEL*')", 0, "1 2"},
    // Ordering, decided after a letter whose case differs: a byte compare would decide at it.
    {"City > 'bosa' and City < 'c'", kCI, "9"},
    {"City >= 'bosa' and City <= 'BOSZ'", kCI, "9"},
    {"City > 'ørsa' and City < 'øz'", kCI, "1"},
    {"City > 'ørsa' and City < 'øz'", 0, ""},
    {"City < 'ØRSU' and City >= 'ørst'", kCI, "1"},
    {"LastName >= 'STRASSE' and LastName <= 'straße'", kCI, "6 7"},
    {"LastName + 'x' > 'MÜLLERW' and LastName < 'n'", kCI, "1 2"},
    // upper() and lower() map every letter, with or without the option.
    {"upper(City) = 'ØRSTED'", 0, "1"},
    {"lower(LastName) = 'müller'", 0, "1 2"},
    {"upper(LastName) = 'ΣΩΚΡΆΤΗΣ'", 0, "4 5"},
    {"lower(City) = 'łódź'", 0, "3"},
    {"lower(upper(City)) = 'αθήνα'", 0, "4 5"},
    {"upper(LastName) = 'müller'", kCI, "1 2"},
    // Blanks: an empty text and a null text are alike, both null.
    {"City = ''", kCI, "10 11"},
    {"City <> ''", kCI, "1 2 3 4 5 6 7 8 9"},
    {"City is null", 0, "10 11"},
    {"City in ('', 'Boston')", 0, "9 10 11"},
    {"not (City < 'c')", kCI, "1 2 3 4 5 6 7 8"},
    {"City + 'x' is null", 0, "10 11"},
    {"City like '%'", 0, "1 2 3 4 5 6 7 8 9"},
};

TEST(FilterCaseTest, FoldsEveryLetterInEveryComparison) {
  const ColumnStore store = MakeInternationalStore();
  for (const CaseCase& c : kCases)
    EXPECT_EQ(MatchingCustNos(store, c.expression, c.options), c.expected)
        << c.expression << " (options " << int{c.options} << ")";
}

TEST(FilterCaseTest, BlockScanAgreesWithRowEvaluation) {
  const ColumnStore store = MakeInternationalStore();
  std::vector<std::uint32_t> rows(store.RowCount());
  std::iota(rows.rbegin(), rows.rend(), 0u);
  for (const CaseCase& c : kCases) {
    const auto filter = FilterExpression::Parse(c.expression, store, c.options);
    std::vector<std::uint32_t> selected, expected;
    filter->Select(rows.data(), static_cast<std::uint32_t>(rows.size()), selected);
    for (std::uint32_t p = 0; p < rows.size(); ++p)
      if (filter->Matches(rows[p])) expected.push_back(p);
    EXPECT_EQ(selected, expected) << c.expression;
  }
}

// Every value two bytes, so that the column is held at a fixed width, where ASCII is compared in
// place and only the rest is folded; the same tests on the dictionary give the same rows.
TEST(FilterCaseTest, FixedWidthTextFoldsAsADictionaryDoes) {
  ColumnStore coded;
  coded.AddField({"CustNo", TFieldType::ftInteger});
  coded.AddField({"Code", TFieldType::ftString, 2});
  const char* const codes[] = {"SS", "ss", "ß", "ſ", "Ø", "ø", "Σ", "ς", "İ", nullptr, "Ks"};
  for (const char* code : codes) {
    const std::uint32_t row = coded.AppendRow();
    coded.SetInt(0, row, static_cast<std::int32_t>(row + 1));
    if (code) coded.SetString(1, row, code);
  }
  ColumnStore fixed = coded;
  EncodeAsFixed(fixed.Col(1), fixed.RowCount(), 2);
  const CaseCase cases[] = {
      {"Code = 'ss'", kCI, "1 2 3"},
      {"Code = 'ß'", 0, "3"},
      {"Code = 's'", kCI, "4"},
      {"Code = 'ø*'", kCI, "5 6"},
      {"Code <> 'σ'", kCI, "1 2 3 4 5 6 9 11"},
      {"Code = 'i\u0307'", kCI, "9"},
      {"Code = 'K*'", kCI, "11"},
      {"Code = 'S*'", kCI, "1 2 3 4"},
  };
  for (const CaseCase& c : cases)
    for (const ColumnStore* store : {&coded, &fixed})
      EXPECT_EQ(MatchingCustNos(*store, c.expression, c.options), c.expected)
          << c.expression << (store == &fixed ? " (fixed width)" : "");
}

}  // namespace
