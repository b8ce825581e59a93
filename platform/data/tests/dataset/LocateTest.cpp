// Locate and Lookup: by one or several fields, with options, on the walked or the indexed path.
#include <random>

#include "DataSetTestTable.h"

namespace {

// Checks which record Locate reaches and what Lookup returns, for single and several key fields,
// case folding, partial keys, empty values, filters and ranges. Locate moves the cursor to the
// first match in view order and leaves it alone on a miss, while Lookup reads from the match and
// never moves. Many tests therefore place the cursor away from the expected record first. The last
// test compares Locate on an indexed table with a linear scan over the view's columns, with and
// without a filter. Several key values travel as one array Variant.
Variant Values(std::vector<Variant> values) { return Variant::FromArray(std::move(values)); }

class LocateTest : public DataSetTest {};

TEST_F(LocateTest, FindsTheFirstMatchInViewOrder) {
  OpenCustomers();
  EXPECT_TRUE(ds.Locate("LastName", Variant("Smith"), 0));
  EXPECT_EQ(ds.RecNo(), 1);
  // An array of one value works like the bare value for a single field.
  EXPECT_TRUE(ds.Locate("State", Values({Variant("NY")}), 0));
  EXPECT_EQ(Current("CustNo"), "1001");
  ds.SetIndexFieldNames("CustNo");
  EXPECT_TRUE(ds.Locate("LastName", Variant("Smith"), 0));
  EXPECT_EQ(Current("CustNo"), "1005");
  EXPECT_TRUE(ds.Locate("State", Variant("NY"), 0));
  EXPECT_EQ(Current("CustNo"), "1001");
}

TEST_F(LocateTest, ComparesWholeCaseSensitiveValuesUnlessOptionsSayOtherwise) {
  OpenCustomers();
  // From the last record a wrongly reported match would move the cursor, which the check for
  // record 8 then shows.
  ds.Last();
  EXPECT_FALSE(ds.Locate("LastName", Variant("smith"), 0));
  EXPECT_FALSE(ds.Locate("LastName", Variant("Smi"), 0));
  EXPECT_EQ(ds.RecNo(), 8);
  EXPECT_TRUE(ds.Locate("LastName", Variant("SMITHERS"), loCaseInsensitive));
  EXPECT_EQ(Current("CustNo"), "1008");
  EXPECT_TRUE(ds.Locate("LastName", Variant("Smithso"), loPartialKey));
  EXPECT_EQ(Current("CustNo"), "1006");
  EXPECT_TRUE(ds.Locate("LastName", Variant("jo"), loPartialKey | loCaseInsensitive));
  EXPECT_EQ(Current("CustNo"), "1001");
}

// Ignoring case folds every letter, as Unicode's full case folding does; with loPartialKey the
// folded key begins the folded text.
TEST_F(LocateTest, IgnoringCaseFoldsEveryLetter) {
  OpenTable(MakeStore({{"Id", TFieldType::ftInteger}, {"City", TFieldType::ftString, 12}},
                      {{"1", "Ørsted"},
                       {"2", "Ängelholm"},
                       {"3", "STRASSE"},
                       {"4", "Straße"},
                       {"5", "Łódź"},
                       {"6", "ΣΟΦΌΣ"},
                       {"7", "Москва"},
                       {"8", "İzmir"},
                       {"9", "Boston"}}));
  // A row's result follows from folding both sides: "straße" becomes "strasse" and so meets
  // "STRASSE", record 3, before "Straße", record 4. "STRAß" becomes "strass", which begins it. The
  // final "ς" folds to "σ" like the others. "İ" folds to "i" plus a combining dot, so "i̇zmir"
  // matches and plain "izmir" does not.
  const struct {
    const char* key;
    TLocateOptions options;
    const char* id;  // of the record found, "-" for none
  } cases[] = {
      {"ørsted", loCaseInsensitive, "1"},
      {"ørsted", 0, "-"},
      {"ängelholm", loCaseInsensitive, "2"},
      {"straße", loCaseInsensitive, "3"},
      {"Straße", 0, "4"},
      {"STRAß", loCaseInsensitive | loPartialKey, "3"},
      {"łó", loCaseInsensitive | loPartialKey, "5"},
      {"łó", loPartialKey, "-"},
      {"σοφός", loCaseInsensitive, "6"},
      {"МОСКВА", loCaseInsensitive, "7"},
      {"i̇zmir", loCaseInsensitive, "8"},
      {"izmir", loCaseInsensitive, "-"},
      {"BOSTON", loCaseInsensitive, "9"},
      {"", loCaseInsensitive | loPartialKey, "1"},
  };
  for (const auto& c : cases) {
    // Starts each search from the end, so that finding an earlier record takes a real move.
    ds.Last();
    const bool found = ds.Locate("City", Variant(c.key), c.options);
    EXPECT_EQ(found ? Current("Id") : "-", c.id) << c.key << " (options " << int{c.options} << ")";
  }
}

TEST_F(LocateTest, SeveralFieldsTakeOneValueEachAndIgnoreExtras) {
  OpenCustomers();
  EXPECT_TRUE(ds.Locate("State;Credit Limit",
                        Values({Variant("NY"), Variant("1000"), Variant("ignored")}), 0));
  EXPECT_EQ(Current("CustNo"), "1001");
  // Field names match in any case, and values pair with them by position. Smith alone would stop
  // at 1005; NY as well leads to 1007.
  EXPECT_TRUE(ds.Locate("lastname;STATE", Values({Variant("Smith"), Variant("NY")}), 0));
  EXPECT_EQ(Current("CustNo"), "1007");
  EXPECT_FALSE(ds.Locate("LastName;State", Values({Variant("Smith"), Variant("TX")}), 0));
}

TEST_F(LocateTest, EmptyValuesMatchEmptyCellsOrAreRefused) {
  OpenCustomers();
  EXPECT_TRUE(ds.Locate("LastName", Variant(""), 0));
  EXPECT_EQ(Current("CustNo"), "1003");
  EXPECT_TRUE(ds.Locate("Credit Limit", Variant(), 0));
  EXPECT_EQ(Current("CustNo"), "1008");
  // A null finds the record without a limit, but an empty text given for Credit Limit in a list
  // raises. Neither this error nor the unknown field name moves the cursor off 1008.
  const Variant emptyLimit = Values({Variant("CA"), Variant("")});
  EXPECT_EQ(MessageOf([&] { ds.Locate("State;Credit Limit", emptyLimit, 0); }),
            "Invalid value for field 'Credit Limit'");
  EXPECT_EQ(MessageOf([&] { ds.Locate("Nope", Variant("x"), 0); }),
            "ClientDataSet1: Field 'Nope' not found");
  EXPECT_EQ(Current("CustNo"), "1008");
}

TEST_F(LocateTest, AnEmptyFieldListMatchesTheFirstRecord) {
  OpenCustomers("CustNo");
  ds.Last();
  // With no field to compare, every record matches and the first in view order wins; Lookup below
  // takes the same record, 1001.
  EXPECT_TRUE(ds.Locate("", Variant::CreateArray(0), 0));
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_EQ(VarToStr(ds.Lookup("", Variant::CreateArray(0), "LastName")), "Jones");
}

TEST_F(LocateTest, LookupReturnsValuesWithoutMoving) {
  OpenCustomers();
  ds.SetRecNo(2);
  EXPECT_EQ(VarToStr(ds.Lookup("CustNo", Variant("1006"), "LastName")), "Smithson-Longname");
  // Several result fields come back as an array in the order they were named, a single one as a
  // bare value.
  const Variant both = ds.Lookup("CustNo", Variant("1003"), "State;LastName");
  ASSERT_TRUE(both.IsArray());
  EXPECT_EQ(both.ArrayCount(), 2);
  EXPECT_EQ(VarToStr(both[0]), "TX");
  EXPECT_TRUE(both[1].IsNull());
  EXPECT_TRUE(ds.Lookup("CustNo", Variant("1008"), "Credit Limit").IsNull());
  EXPECT_TRUE(ds.Lookup("CustNo", Variant("9999"), "Nope").IsNull());  // no match: names unread
  EXPECT_EQ(MessageOf([&] { ds.Lookup("CustNo", Variant("1006"), "Nope"); }),
            "ClientDataSet1: Field 'Nope' not found");
  // An empty result list is read as one field with an empty name and raises, unlike an empty list
  // of key fields.
  EXPECT_EQ(MessageOf([&] { ds.Lookup("CustNo", Variant("1006"), ""); }),
            "ClientDataSet1: Field '' not found");
  EXPECT_EQ(ds.RecNo(), 2);
}

TEST_F(LocateTest, LooksOnlyInsideTheRange) {
  OpenCustomers("State");
  ds.SetRange({Variant("NY")}, {Variant("TX")});
  // 1005 is a CA record, so it exists in the table but lies outside the range.
  EXPECT_FALSE(ds.Locate("CustNo", Variant("1005"), 0));
  EXPECT_TRUE(ds.Locate("CustNo", Variant("1004"), 0));
  EXPECT_EQ(ds.RecNo(), 4);
  EXPECT_TRUE(ds.Locate("State", Variant("TX"), 0));  // indexed path, inside the slice
  EXPECT_EQ(ds.RecNo(), 3);
  EXPECT_FALSE(ds.Locate("State", Variant("CA"), 0));
}

// The binary search on the index and the walk must agree: every key of a table with many
// repeats, searched both ways, lands on the first record in view order that holds it.
TEST_F(LocateTest, TheIndexedPathFindsWhatTheWalkFinds) {
  std::mt19937 random(5);
  std::vector<std::vector<std::string>> rows;
  // 500 rows share 40 names times 6 groups, 240 pairs, so a pair is held about twice on average
  // and the first holder matters.
  for (int i = 0; i < 500; ++i)
    rows.push_back(
        {std::to_string(i), "name" + std::to_string(random() % 40), std::to_string(random() % 6)});
  OpenTable(MakeStore({{"Id", TFieldType::ftInteger},
                       {"Name", TFieldType::ftString, 8},
                       {"G", TFieldType::ftInteger}},
                      rows),
            "G;Name");
  const auto checkEveryKey = [&] {
    // Read anew on each call, because the filter set later changes the view that positions refer
    // to.
    const std::vector<std::string> names = Column("Name"), groups = Column("G");
    for (int g = 0; g < 6; ++g)
      for (int n = 0; n < 41; ++n) {
        const std::string name = "name" + std::to_string(n), group = std::to_string(g);
        int expected = -1;
        // The reference walk: it stops at the first row holding both values and makes its position
        // one-based, or leaves -1. Since names run from 0 to 39, "name40" is a sure miss in every
        // group.
        for (std::size_t p = 0; p < names.size() && expected < 0; ++p)
          if (names[p] == name && groups[p] == group) expected = static_cast<int>(p) + 1;
        // The fields are named in the opposite order to the index "G;Name", so the values must be
        // matched to index fields by name and not by position.
        const bool found = ds.Locate("Name;G", Values({Variant(name), Variant(group)}), 0);
        EXPECT_EQ(found ? ds.RecNo() : -1, expected) << name << " " << g;
      }
  };
  checkEveryKey();
  // Keeps ids 0 to 39 and 251 to 499, 40 + 249 = 289 rows. Where the first holder of a pair is
  // hidden, Locate has to go on to the next visible one.
  ds.SetFilter("Id > 250 or Id < 40");
  ds.SetFiltered(true);
  checkEveryKey();
}

}  // namespace
