/*
 * Builds the small tables that filter tests run on and turns a filter's result into one short
 * string to compare. Both builders add the fields, append a row per record, set only the cells
 * that have a value, and call ApplyTextEncodingUnderTest last, once all rows are in. Cells are
 * addressed by field number in the order of the AddField calls, so reordering those calls breaks
 * the setters. MatchingCustNos relies on field 0 being the integer CustNo, which holds for both
 * tables.
 */
#include "FilterTestStore.h"

#include <optional>

#include "SysUtils.h"
#include "TextEncodingUnderTest.h"
#include "filter/FilterExpression.h"

namespace {

struct Customer {
  const char* lastName;  // nullptr for null, likewise below
  const char* city;
  const char* state;
  const char* joinDate;
  // Optional, so that zero and null stay apart: O'Brien has a balance of 0 but no value for
  // active.
  std::optional<double> balance;
  std::optional<int> creditLimit;
  std::optional<bool> active;
};

}  // namespace

ColumnStore MakeFilterTestStore() {
  ColumnStore store;
  store.AddField({"CustNo", TFieldType::ftInteger});
  store.AddField({"LastName", TFieldType::ftString, 20});
  store.AddField({"City", TFieldType::ftString, 20});
  store.AddField({"State", TFieldType::ftString, 2});
  store.AddField({"JoinDate", TFieldType::ftDate});
  store.AddField({"Balance", TFieldType::ftFloat});
  store.AddField({"Credit Limit", TFieldType::ftInteger});
  store.AddField({"Active", TFieldType::ftBoolean});
  // Several rows sit on an edge: a quote inside a name, a literal asterisk in Sm*, spaces around
  // Lee, a lower-case ca, and a balance of exactly 1000, which Balance > 1000 must leave out.
  const Customer customers[] = {
      {"Smith", "Boston", "MA", "2019-03-15", 1500.5, 5000, true},
      {"smithers", "Austin", "TX", "2020-01-31", 250, 1000, false},
      {"Jones", "Sacramento", "CA", "2021-07-04", 3200.75, 10000, true},
      {"O'Brien", "San Diego", "CA", "2018-12-01", 0, 2000, std::nullopt},
      {"Sm*", "Chicago", "IL", nullptr, -20.5, std::nullopt, true},
      {nullptr, "Fresno", "ca", "2020-02-29", std::nullopt, 7500, false},
      {"  Lee ", "Los Angeles", "CA", "2022-11-11", 999.99, 3000, true},
      {"Müller", "Dallas", "TX", "2017-05-20", 1000, 4000, false},
  };
  int custNo = 1;
  for (const Customer& c : customers) {
    const std::uint32_t row = store.AppendRow();
    store.SetInt(0, row, custNo++);
    if (c.lastName) store.SetString(1, row, c.lastName);
    if (c.city) store.SetString(2, row, c.city);
    if (c.state) store.SetString(3, row, c.state);
    // The result is dereferenced unchecked, so each date in the table above must be one that
    // TryStrToDate accepts.
    if (c.joinDate) store.SetInt(4, row, static_cast<std::int32_t>(*TryStrToDate(c.joinDate)));
    if (c.balance) store.SetFloat(5, row, *c.balance);
    if (c.creditLimit) store.SetInt(6, row, *c.creditLimit);
    // The condition asks whether a value is present, not whether it is true: an active of false is
    // stored as 0, not left null.
    if (c.active) store.SetInt(7, row, *c.active ? 1 : 0);
  }
  ApplyTextEncodingUnderTest(store);
  return store;
}

ColumnStore MakeInternationalStore() {
  ColumnStore store;
  store.AddField({"CustNo", TFieldType::ftInteger});
  store.AddField({"LastName", TFieldType::ftString, 20});
  store.AddField({"City", TFieldType::ftString, 20});
  const char* const rows[][2] = {
      {"Müller", "Ørsted"},  {"müller", "Ängelholm"}, {"Łukasiewicz", "Łódź"},
      {"Σωκράτης", "Αθήνα"}, {"ΣΩΚΡΆΤΗΣ", "ΑΘΉΝΑ"},   {"Straße", "Gießen"},
      {"STRASSE", "İzmir"},  {"Иванов", "Москва"},    {"Zoë", "Boston"},
      {nullptr, ""},         {"Smith", nullptr},
  };
  int custNo = 1;
  for (const auto& r : rows) {
    const std::uint32_t row = store.AppendRow();
    store.SetInt(0, row, custNo++);
    // Field 1 takes r[0] and field 2 takes r[1]. The test is on the pointer, so the tenth row
    // stores an empty City while its LastName stays null.
    for (int field = 1; field <= 2; ++field)
      if (r[field - 1]) store.SetString(field, row, r[field - 1]);
  }
  ApplyTextEncodingUnderTest(store);
  return store;
}

std::string MatchingCustNos(const ColumnStore& store, std::string_view expression,
                            TFilterOptions options) {
  const auto filter = FilterExpression::Parse(expression, store, options);
  std::string result;
  for (std::uint32_t row = 0; row < store.RowCount(); ++row) {
    if (!filter->Matches(row)) continue;
    // The space goes in front of each number but the first, so nothing trails, and a filter that
    // matches no row gives an empty string.
    if (!result.empty()) result += ' ';
    result += std::to_string(store.Int(0, row));
  }
  return result;
}
