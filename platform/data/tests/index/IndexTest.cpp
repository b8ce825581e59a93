// The active index: ordering by one or several fields, refusals, and what a new index keeps.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "DataSetTestTable.h"
#include "index/IndexBuild.h"
#include "store/TextEncodings.h"

namespace {

using Texts = std::vector<std::string>;

class IndexTest : public DataSetTest {};

TEST_F(IndexTest, OrdersAscendingWithEmptyFirstAndTiesInPhysicalOrder) {
  OpenCustomers("LastName");
  EXPECT_EQ(Column("CustNo"),
            (Texts{"1003", "1002", "1004", "1001", "1005", "1007", "1008", "1006"}));
  ds.SetIndexFieldNames("Balance");
  EXPECT_EQ(Column("Balance"), (Texts{"", "-3.25", "0", "7.5", "42", "99.99", "120.5", "1500"}));
  ds.SetIndexFieldNames("Joined");
  EXPECT_EQ(Column("CustNo")[0], "1003");
  EXPECT_EQ(Column("CustNo")[4], "1005");  // two records joined 2020-03-01: physical order
  EXPECT_EQ(Column("CustNo")[5], "1004");
  ds.SetIndexFieldNames("Active");
  EXPECT_EQ(Column("Active"),
            (Texts{"", "False", "False", "True", "True", "True", "True", "True"}));
}

TEST_F(IndexTest, SeveralFieldsOrderByEachInTurn) {
  OpenCustomers("State;Credit Limit;LastName");
  EXPECT_EQ(Column("CustNo"),
            (Texts{"1008", "1002", "1005", "1006", "1001", "1007", "1003", "1004"}));
  EXPECT_EQ(ds.IndexFieldCount(), 3);
}

// A repeated field orders nothing more; the list stays as given, and keys and ranges cover it
// position by position, each position of a field writing that field's one value.
TEST_F(IndexTest, ARepeatedFieldCountsOnce) {
  OpenCustomers("State;Credit Limit;LastName");
  const Texts once = Column("CustNo");
  const std::string repeated = "State;State;Credit Limit;State;LastName;Credit Limit";
  ds.SetIndexFieldNames(repeated);
  EXPECT_EQ(Column("CustNo"), once);
  EXPECT_EQ(ds.IndexFieldNames(), repeated);
  EXPECT_EQ(ds.IndexFieldCount(), 6);
  EXPECT_TRUE(ds.FindKey({Variant("NY"), Variant("NY"), Variant("1000")}));
  EXPECT_EQ(Current("CustNo"), "1001");
  ds.First();
  EXPECT_TRUE(ds.FindKey({Variant("CA"), Variant("NY")}));  // the second value of State wins
  EXPECT_EQ(Current("CustNo"), "1001");
  ds.SetRange({Variant("TX"), Variant("TX")}, {Variant("TX"), Variant("TX")});
  EXPECT_EQ(Column("CustNo"), (Texts{"1003", "1004"}));
}

TEST_F(IndexTest, UnusableListsAreRefusedAndThePreviousIndexStays) {
  OpenCustomers("CustNo");
  ds.SetRecNo(3);
  for (const char* names : {"Nope", "\"LastName\"", "LastName State", "LastName;;State", ";"}) {
    const std::string expected =
        std::string("ClientDataSet1: Field '") +
        (std::string(names) == "LastName;;State" || std::string(names) == ";" ? "" : names) +
        "' not found";
    EXPECT_EQ(MessageOf([&] { ds.SetIndexFieldNames(names); }), expected) << names;
    EXPECT_EQ(ds.IndexFieldNames(), "CustNo");
    EXPECT_EQ(Current("CustNo"), "1003");
  }
  EXPECT_EQ(Column("CustNo").front(), "1001");
}

TEST_F(IndexTest, NamesAreTrimmedAndMatchedWithoutCase) {
  OpenCustomers();
  ds.SetIndexFieldNames(" state ; credit limit;");
  EXPECT_EQ(ds.IndexFieldCount(), 2);
  EXPECT_EQ(ds.IndexFieldNames(), " state ; credit limit;");
  EXPECT_EQ(Column("CustNo").front(), "1008");
}

TEST_F(IndexTest, ANewIndexKeepsTheCurrentRecordAndLiftsTheRange) {
  OpenCustomers("State");
  ds.SetRange({Variant("NY")}, {Variant("NY")});
  ds.Next();
  ASSERT_EQ(Current("CustNo"), "1007");
  ds.SetIndexFieldNames("CustNo");
  EXPECT_FALSE(ds.RangeActive());
  EXPECT_EQ(ds.RecordCount(), 8);
  EXPECT_EQ(Current("CustNo"), "1007");
  EXPECT_EQ(ds.RecNo(), 7);
  ds.SetIndexFieldNames("");
  EXPECT_EQ(Current("CustNo"), "1007");
  EXPECT_EQ(ds.RecNo(), 6);
  EXPECT_EQ(Column("CustNo").front(), "1005");
}

TEST_F(IndexTest, TheSameListAgainChangesNothing) {
  OpenCustomers("State");
  ds.SetRange({Variant("NY")}, {Variant("NY")});
  EventLog log;
  ds.AddObserver(&log);
  ds.SetIndexFieldNames("State");
  EXPECT_TRUE(ds.RangeActive());
  EXPECT_TRUE(log.events.empty());
  ds.RemoveObserver(&log);
}

// A larger table against a reference sort: texts sharing their first 8, 15 or 30 bytes, texts
// of 14 to 16 bytes, a NUL byte, bytes above 127, empty texts and nulls, negative and zero
// floats, repeated keys. Every text is then found by FindKey at its first place.
TEST_F(IndexTest, MatchesAStableComparisonSort) {
  std::mt19937 random(11);
  const std::string abc = "Abcdefghijklmnopqrstuvwxyz0123456789";
  const std::vector<std::string> stems = {"",
                                          "Abc",
                                          "abc",
                                          "Abcdefgh",
                                          "Abcdefghij",
                                          "Abcdefghi",
                                          std::string("Abcdefgh\0", 9),
                                          "\xc3\xa9t\xc3\xa9",
                                          "Z",
                                          abc.substr(0, 14),
                                          abc.substr(0, 15),
                                          abc.substr(0, 16),
                                          abc.substr(0, 31),
                                          abc,
                                          abc + "X",
                                          abc + "Y",
                                          abc.substr(0, 30) + "!",
                                          "Zyxwvutsrqponmlk2",
                                          "Zyxwvutsrqponmlk1"};
  const std::vector<std::string> floats = {"", "-0", "0", "-1.5", "2.25", "1e300", "-1e-300"};
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 2000; ++i)
    rows.push_back({std::to_string(i), stems[random() % stems.size()],
                    floats[random() % floats.size()], std::to_string(int(random() % 5) - 2)});
  OpenTable(MakeStore({{"Id", TFieldType::ftInteger},
                       {"Text", TFieldType::ftString, 12},
                       {"Real", TFieldType::ftFloat},
                       {"Small", TFieldType::ftInteger}},
                      rows),
            "Text;Real;Small");
  std::vector<int> expected(rows.size());
  std::iota(expected.begin(), expected.end(), 0);
  const auto real = [&](int i) {
    const std::string& t = rows[static_cast<std::size_t>(i)][2];
    return t.empty() ? -HUGE_VAL * 2 : std::stod(t) + 0.0;  // empty first, -0 as 0
  };
  std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
    const auto& ra = rows[static_cast<std::size_t>(a)];
    const auto& rb = rows[static_cast<std::size_t>(b)];
    if (ra[1] != rb[1]) return ra[1] < rb[1];
    if (real(a) != real(b)) return real(a) < real(b);
    return std::stoi(ra[3]) < std::stoi(rb[3]);
  });
  Texts ids;
  for (int i : expected) ids.push_back(std::to_string(i));
  EXPECT_EQ(Column("Id"), ids);
  const Texts texts = Column("Text");
  for (const std::string& stem : stems) {
    const auto first = std::find(texts.begin(), texts.end(), stem);
    ASSERT_NE(first, texts.end());
    EXPECT_TRUE(ds.FindKey({Variant(stem)})) << stem;
    EXPECT_EQ(ds.RecNo(), first - texts.begin() + 1) << stem;
  }
  EXPECT_FALSE(ds.FindKey({Variant(abc + "Z")}));
  EXPECT_FALSE(ds.FindKey({Variant(abc.substr(0, 17))}));
}

}  // namespace

namespace {

// Packed keys sorted in place, as the largest tables sort them, give the order the radix sort
// gives: for a packed key over the physical order, and for one over the order a text field left.
TEST(IndexBuildTest, SortInPlaceGivesTheSameOrder) {
  ColumnStore store;
  store.AddField({"State", TFieldType::ftString, 2});
  store.AddField({"City", TFieldType::ftString, 20});
  store.AddField({"Tag", TFieldType::ftString, 20});
  store.AddField({"Count", TFieldType::ftInteger});
  store.AddField({"Note", TFieldType::ftString, 20});
  std::mt19937 random(11);
  for (std::uint32_t i = 0; i < 20000; ++i) {
    const std::uint32_t row = store.AppendRow();
    if (random() % 13)
      store.SetString(0, row, std::string(1, static_cast<char>('A' + random() % 7)));
    store.SetString(1, row, "City " + std::to_string(random() % 400));
    store.SetString(2, row, "Tag " + std::to_string(random() % 3000));
    if (random() % 11) store.SetInt(3, row, static_cast<std::int32_t>(random() % 50) - 25);
    store.SetString(4, row, "note " + std::to_string(random() % 977));
  }
  for (std::uint32_t row = 7; row < store.RowCount(); row += 97) store.MarkDead(row);
  EncodeAsHeap(store.Col(4), store.RowCount());
  // City;Tag and State;City;Tag pack into 17 to 32 bits, the keys sorted in place; with Note
  // last they are sorted over Note's order, first they lead the prefix sort.
  for (const std::vector<int>& fields :
       {std::vector<int>{1, 2}, std::vector<int>{0, 1, 2}, std::vector<int>{1, 2, 4},
        std::vector<int>{4, 0, 1, 2}, std::vector<int>{3, 1}}) {
    const BuiltIndex radix = BuildIndex(store, fields, kSortInPlaceFrom);
    const BuiltIndex inPlace = BuildIndex(store, fields, 0);
    EXPECT_EQ(inPlace.rows, radix.rows) << fields.size();
    EXPECT_EQ(inPlace.starts, radix.starts);
  }
}

}  // namespace
