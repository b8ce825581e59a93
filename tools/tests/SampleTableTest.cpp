// The sample table is deterministic, has the promised fields, and its values are realistic and
// skewed the way the demonstrations rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "SampleTable.h"
#include "SampleVocabulary.h"

namespace {

// Positions in the field order that FieldsInOrderWithTheirTypes pins down; a field inserted or
// moved there means changing these as well.
constexpr int kCustNo = 0, kLastName = 2, kCompany = 3, kCity = 5, kState = 6, kZip = 7, kPhone = 8,
              kBalance = 11;

// Gives a cell of any type as text, so that whole tables can be compared in one loop. Null has its
// own text and so differs from 0 and from an empty string. Floats are compared to six decimals, as
// std::to_string prints them; types other than string and float are read through Int().
std::string Cell(const ColumnStore& table, int column, std::uint32_t row) {
  if (table.IsNull(column, row)) return "<null>";
  switch (table.Field(column).type) {
    case TFieldType::ftString:
      return std::string(table.Str(column, row));
    case TFieldType::ftFloat:
      return std::to_string(table.Float(column, row));
    default:
      return std::to_string(table.Int(column, row));
  }
}

TEST(SampleTable, SameSeedSameTableOtherSeedOtherTable) {
  const ColumnStore a = GenerateSampleTable(3000, 7), b = GenerateSampleTable(3000, 7),
                    c = GenerateSampleTable(3000, 8);
  int differences = 0;
  for (int column = 0; column < a.FieldCount(); ++column)
    for (std::uint32_t row = 0; row < a.RowCount(); ++row) {
      ASSERT_EQ(Cell(a, column, row), Cell(b, column, row))
          << a.Field(column).name << " row " << row;
      differences += Cell(a, column, row) != Cell(c, column, row);
    }
  // One column can add at most 3000 differences, one for each row, so passing this takes changes
  // in at least two columns.
  EXPECT_GT(differences, 3000);
}

TEST(SampleTable, FieldsInOrderWithTheirTypes) {
  // One row is enough, as only the field definitions are read. The types are compared as numbers,
  // so renumbering TFieldType fails here too.
  const ColumnStore table = GenerateSampleTable(1, kDefaultSampleSeed);
  std::string fields;
  for (const FieldDef& field : table.Fields())
    fields += field.name + ":" + std::to_string(static_cast<int>(field.type)) + " ";
  EXPECT_EQ(
      fields,
      "CustNo:2 FirstName:1 LastName:1 Company:1 Address:1 City:1 State:1 Zip:1 Phone:1 Email:1 "
      "JoinDate:4 Balance:3 Credit Limit:2 Active:5 ");
}

TEST(SampleTable, ValuesAreRealisticAndSkewed) {
  constexpr std::uint32_t kRows = 40'000;
  const ColumnStore table = GenerateSampleTable(kRows, kDefaultSampleSeed);
  ASSERT_EQ(table.RowCount(), kRows);

  std::set<std::int32_t> custNos;
  std::map<std::string, int> lastNames, states;
  std::set<std::string> phones;
  int nullCompanies = 0;
  for (std::uint32_t row = 0; row < kRows; ++row) {
    ASSERT_FALSE(table.IsNull(kCustNo, row));
    custNos.insert(table.Int(kCustNo, row));
    if (!table.IsNull(kLastName, row)) ++lastNames[std::string(table.Str(kLastName, row))];
    const std::string state(table.Str(kState, row));
    ++states[state];
    nullCompanies += table.IsNull(kCompany, row);
    if (!table.IsNull(kPhone, row)) phones.insert(std::string(table.Str(kPhone, row)));
    if (!table.IsNull(kZip, row)) {
      EXPECT_EQ(table.Str(kZip, row).size(), 5u);
    }
    if (!table.IsNull(kBalance, row)) {
      // Balances must be whole cents, but binary floats seldom hold them exactly: 0.29 * 100 gives
      // 28.999999999999996. Hence nearness to the rounded value and not equality.
      const double cents = table.Float(kBalance, row) * 100;
      EXPECT_NEAR(cents, std::round(cents), 1e-6);
    }
    if (!table.IsNull(kCity, row)) {
      const auto info = std::find_if(States().begin(), States().end(),
                                     [&](const StateInfo& s) { return s.code == state; });
      // Fatal, because the next check dereferences info, which must not be end().
      ASSERT_NE(info, States().end()) << state;
      EXPECT_NE(std::find(info->cities.begin(), info->cities.end(), table.Str(kCity, row)),
                info->cities.end())
          << table.Str(kCity, row) << " is not in " << state;
    }
  }
  // A set drops duplicates, so its size equals the row count only if no customer number occurs
  // twice.
  EXPECT_EQ(custNos.size(), kRows);
  // 40,000 * 95 / 100 = 38,000: null and repeated phones together must stay below 2,000 rows.
  EXPECT_GT(phones.size(), kRows * 95 / 100);
  EXPECT_GT(nullCompanies, 0);
  EXPECT_GT(lastNames.size(), 1500u);
  // On a tie max_element keeps the first, which in a map is the alphabetically smaller key.
  const auto mostCommon = [](const std::map<std::string, int>& counts) {
    return std::max_element(counts.begin(), counts.end(),
                            [](auto& x, auto& y) { return x.second < y.second; })
        ->first;
  };
  EXPECT_EQ(mostCommon(lastNames), "Smith");
  EXPECT_EQ(mostCommon(states), "CA");
  // Counts different surnames, not rows: Smith, however frequent, is one of the five.
  EXPECT_GE(std::count_if(lastNames.begin(), lastNames.end(),
                          [](auto& n) { return n.first.starts_with("Sm"); }),
            5);

  // No field, CustNo included, is in order in the stored rows.
  for (int column = 0; column < table.FieldCount(); ++column) {
    // One descending pair of neighbours proves a column unsorted and ends the loop. Equal
    // neighbours count as in order, and a pair with a null in it says nothing and is skipped, so a
    // column without two adjacent values would stay "sorted" and fail.
    bool sorted = true;
    for (std::uint32_t row = 1; row < kRows && sorted; ++row) {
      if (table.IsNull(column, row) || table.IsNull(column, row - 1)) continue;
      const TFieldType type = table.Field(column).type;
      const bool descending =
          type == TFieldType::ftString  ? table.Str(column, row) < table.Str(column, row - 1)
          : type == TFieldType::ftFloat ? table.Float(column, row) < table.Float(column, row - 1)
                                        : table.Int(column, row) < table.Int(column, row - 1);
      sorted = !descending;
    }
    EXPECT_FALSE(sorted) << table.Field(column).name;
  }
}

}  // namespace
