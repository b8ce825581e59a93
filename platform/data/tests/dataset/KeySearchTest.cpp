// Key searches on the active index: FindKey, FindNearest and the set-key state with GotoKey and
// GotoNearest.
#include <algorithm>
#include <random>

#include "DataSetTestTable.h"
#include "store/TextEncodings.h"

namespace {

// Checks where key searches put the cursor, first with hand-picked keys on the small customer
// table, then with random tables against a reference. In the second half a change goes both
// through the dataset and into a plain vector of rows; sorting and bisecting that vector gives the
// expected record number. A found key moves to the first record holding it, a miss leaves the
// cursor, and a nearest search falls back to the last record. Set-key searches depend on order:
// SetKey or EditKey opens the key, field writes and the exclusive flag follow, and GotoKey or
// GotoNearest ends the state.
class KeySearchTest : public DataSetTest {};

TEST_F(KeySearchTest, FindKeyFindsExactlyOrLeavesTheCursor) {
  OpenCustomers("LastName");
  EXPECT_TRUE(ds.FindKey({Variant("Smith")}));
  EXPECT_EQ(Current("CustNo"), "1005");  // the first of two
  EXPECT_EQ(ds.RecNo(), 5);
  // FindKey compares whole values, so a mere beginning of "Smith" misses, and a leading space is
  // not trimmed away. Both misses must leave the cursor on record 5.
  EXPECT_FALSE(ds.FindKey({Variant("Smit")}));
  EXPECT_FALSE(ds.FindKey({Variant(" Smith")}));
  EXPECT_EQ(ds.RecNo(), 5);
  EXPECT_TRUE(ds.FindKey({Variant("Smithson-Longname")}));
  EXPECT_FALSE(ds.FindKey({Variant("Smithson-Longnamf")}));
  EXPECT_TRUE(ds.FindKey({Variant("")}));  // the empty name
  EXPECT_EQ(ds.RecNo(), 1);
}

TEST_F(KeySearchTest, KeyValuesConvertByTheFieldsTextConversion) {
  OpenCustomers("CustNo");
  EXPECT_TRUE(ds.FindKey({Variant("1004")}));
  EXPECT_EQ(ds.RecNo(), 4);
  EXPECT_TRUE(ds.FindKey({Variant(1007)}));
  // Both calls below raise before any move: text that is no integer, and a second value for an
  // index of one field, whose zero-based position 1 the message names. The cursor therefore stays
  // on 1007, record 7.
  EXPECT_EQ(MessageOf([&] { ds.FindKey({Variant("10x")}); }),
            "'10x' is not a valid integer value for field 'CustNo'");
  EXPECT_EQ(MessageOf([&] {
              ds.FindKey({Variant("1"), Variant("2")});
            }),
            "ClientDataSet1: List index out of bounds (1)");
  EXPECT_EQ(ds.RecNo(), 7);
}

// A key value is cut to its field's size as a write to the field is: State has a size of 2.
TEST_F(KeySearchTest, KeyValuesAreCutToTheFieldsSize) {
  OpenCustomers("State");
  EXPECT_TRUE(ds.FindKey({Variant("NYX")}));
  EXPECT_EQ(Current("State"), "NY");
  // "TXZ" uncut would sort after "TX" and pass those records by; cut to "TX" it stops at the first
  // of them.
  ds.FindNearest({Variant("TXZ")});
  EXPECT_EQ(Current("State"), "TX");
  ds.SetKey();
  ds.FieldByName("State").SetAsString("CAX");
  // The cut happens at the write into the key, so the key already reads "CA" before the search
  // runs.
  EXPECT_EQ(ds.FieldByName("State").AsString(), "CA");
  EXPECT_TRUE(ds.GotoKey());
  EXPECT_EQ(ds.RecNo(), 1);
  // Locate compares and writes nothing: no State is "CAX".
  EXPECT_FALSE(ds.Locate("State", Variant("CAX"), 0));
}

TEST_F(KeySearchTest, FewerValuesThanIndexFieldsSearchOnThoseFields) {
  OpenCustomers("State;Credit Limit");
  // One value for a two-field index compares State alone, so the first NY record in index order is
  // found whatever its limit.
  EXPECT_TRUE(ds.FindKey({Variant("NY")}));
  EXPECT_EQ(Current("CustNo"), "1001");
  EXPECT_TRUE(ds.FindKey({Variant("CA"), Variant("5000")}));
  EXPECT_EQ(Current("CustNo"), "1005");
  EXPECT_TRUE(ds.FindKey({Variant("CA"), Variant("")}));  // empty: the record without a limit
  EXPECT_EQ(Current("CustNo"), "1008");
  EXPECT_FALSE(ds.FindKey({Variant("CA"), Variant("1")}));
}

TEST_F(KeySearchTest, FindNearestGoesToTheFirstKeyNotBelow) {
  OpenCustomers("LastName");
  // "Sm" is held by no record; the first key not below it is "Smith", and of the two Smiths the
  // earlier one, 1005, is taken.
  ds.FindNearest({Variant("Sm")});
  EXPECT_EQ(Current("CustNo"), "1005");
  ds.FindNearest({Variant("Smithers")});
  EXPECT_EQ(Current("CustNo"), "1008");
  // The empty name sorts below "A" at record 1, so the first key not below "A" is record 2.
  ds.FindNearest({Variant("A")});
  EXPECT_EQ(ds.RecNo(), 2);
  ds.FindNearest({Variant("zzz")});  // past every key: the last record
  EXPECT_EQ(ds.RecNo(), 8);
}

TEST_F(KeySearchTest, WithoutAnIndexEachSearchFailsItsOwnWay) {
  OpenCustomers();
  // Moves off the first record, so that the final check can tell an untouched cursor from one
  // reset to the start.
  ds.Next();
  EXPECT_EQ(MessageOf([&] { ds.FindKey({Variant("1")}); }),
            "ClientDataSet1: No index currently active");
  EXPECT_EQ(MessageOf([&] { ds.FindNearest({Variant("1")}); }),
            "ClientDataSet1: No index currently active");
  ds.SetKey();
  ds.FieldByName("CustNo").SetAsString("1005");  // accepted: there is no key to guard
  // Without an index GotoKey reports a plain miss, whereas FindKey raises. GotoNearest below
  // raises too, with a text that lacks the dataset's name.
  EXPECT_FALSE(ds.GotoKey());
  ds.SetKey();
  ds.FieldByName("CustNo").SetAsString("1005");
  EXPECT_EQ(MessageOf([&] { ds.GotoNearest(); }), "Data is not indexed.");
  // The failed GotoNearest has still ended the set-key state.
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(ds.RecNo(), 2);
}

TEST_F(KeySearchTest, GotoKeyAndGotoNearestSearchTheWrittenKey) {
  OpenCustomers("LastName");
  ds.SetKey();
  EXPECT_EQ(ds.State(), TDataSetState::dsSetKey);
  // SetKey starts from a cleared key: the field reads null although the cursor stands on a record.
  EXPECT_TRUE(ds.FieldByName("LastName").IsNull());
  ds.FieldByName("LastName").SetAsString("Jones");
  EXPECT_EQ(Current("LastName"), "Jones");  // reads see the key
  EXPECT_TRUE(ds.GotoKey());
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Current("CustNo"), "1001");
  ds.SetKey();
  ds.FieldByName("LastName").SetAsString("Smithz");
  EXPECT_FALSE(ds.GotoKey());
  EXPECT_EQ(Current("CustNo"), "1001");
  // EditKey reopens the key as last written, even after a search that missed; SetKey would have
  // cleared it.
  ds.EditKey();
  EXPECT_EQ(Current("LastName"), "Smithz");
  // "Smithz" is above "Smithson-Longname", since 's' is below 'z', so no key is at or above it and
  // the search ends on the last record, 1006.
  ds.GotoNearest();
  EXPECT_EQ(Current("CustNo"), "1006");
}

TEST_F(KeySearchTest, KeyExclusiveMakesGotoNearestSkipTheKey) {
  OpenCustomers("LastName");
  // The flag belongs to the key being written, so setting it while browsing raises.
  EXPECT_EQ(MessageOf([&] { ds.SetKeyExclusive(true); }),
            "ClientDataSet1: Dataset not in edit or insert mode");
  ds.SetKey();
  ds.FieldByName("LastName").SetAsString("Smith");
  ds.SetKeyExclusive(true);
  EXPECT_TRUE(ds.KeyExclusive());
  // The exclusive search passes both Smiths, 1005 and 1007, and lands on the next higher key,
  // "Smithers".
  ds.GotoNearest();
  EXPECT_EQ(Current("CustNo"), "1008");
  ds.SetKey();  // a fresh key has the flag off
  EXPECT_FALSE(ds.KeyExclusive());
  ds.FieldByName("LastName").SetAsString("Smith");
  ds.GotoNearest();
  EXPECT_EQ(Current("CustNo"), "1005");
}

TEST_F(KeySearchTest, ANonIndexFieldIsRefusedAndTheKeyStateStays) {
  OpenCustomers("LastName");
  ds.SetKey();
  EXPECT_EQ(MessageOf([&] { ds.FieldByName("State").SetAsString("CA"); }),
            "Field 'State' is not indexed and cannot be modified");
  EXPECT_EQ(ds.State(), TDataSetState::dsSetKey);
  // The refused write has neither ended the state nor spoiled the key, so the same key can be
  // completed and searched without another SetKey.
  ds.FieldByName("LastName").SetAsString("Adams");
  EXPECT_TRUE(ds.GotoKey());
  EXPECT_EQ(Current("CustNo"), "1002");
}

TEST_F(KeySearchTest, CancelRestoresTheKeyAndTheNextOperationKeepsIt) {
  OpenCustomers("LastName");
  ds.SetKey();
  ds.FieldByName("LastName").SetAsString("Brown");
  // Post in set-key state keeps the key and touches no record. It makes "Brown" the key that the
  // later Cancel goes back to.
  ds.Post();
  ds.EditKey();
  ds.FieldByName("LastName").SetAsString("Jones");
  ds.Cancel();
  // After Cancel the key is "Brown" again and not "Jones", which would have found 1001.
  EXPECT_TRUE(ds.GotoKey());
  EXPECT_EQ(Current("CustNo"), "1004");
  ds.SetKey();
  ds.FieldByName("LastName").SetAsString("Adams");
  ds.First();  // leaves set-key state, keeping the key
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  EXPECT_TRUE(ds.GotoKey());
  EXPECT_EQ(Current("CustNo"), "1002");
}

TEST_F(KeySearchTest, AnEmptyKeyFindsTheFirstRecord) {
  OpenCustomers("LastName");
  ds.Last();
  // A key without values compares no field, so every record equals it and the first one is the
  // match. Last beforehand makes the move visible.
  EXPECT_TRUE(ds.FindKey({}));
  EXPECT_EQ(ds.RecNo(), 1);
  ds.Last();
  ds.SetKey();
  EXPECT_TRUE(ds.GotoKey());
  EXPECT_EQ(ds.RecNo(), 1);
}

TEST_F(KeySearchTest, SearchesStayInsideTheRange) {
  OpenCustomers("State;LastName");
  ds.SetRange({Variant("CA")}, {Variant("CA")});
  EXPECT_FALSE(ds.FindKey({Variant("NY")}));
  // "NY" lies above the whole range, so the search stops at the range's last record and does not
  // run on into the NY records of the table.
  ds.FindNearest({Variant("NY")});
  EXPECT_EQ(Current("CustNo"), "1006");  // the last of the range
  ds.FindNearest({Variant("A")});
  // Record numbers count within the range: 1 is the first CA record.
  EXPECT_EQ(ds.RecNo(), 1);
}

}  // namespace

// --- The four key searches and a range against a plain binary search --------------------------

namespace {

// The reference: each physical row's cells as texts ("" empty; rows are added at the end, as the
// store adds them) and whether it was deleted. Fields: Id (integer, unique), Name and City
// (dictionary-coded), Note (a heap, its texts sharing long beginnings), Num (integer).
struct ReferenceTable {
  static constexpr int kId = 0, kName = 1, kCity = 2, kNote = 3, kNum = 4;
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> dead;

  // Orders two cells as the index should: an empty cell equals another empty one and is below any
  // value, so "" comes before "-2". Handling empties first also keeps std::stoi from throwing on
  // them. Numbers compare by value, so "-2" is below "1" and "10" would be above "9".
  static int Compare(int field, const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? -1 : 1);
    if (field == kId || field == kNum) {
      const int x = std::stoi(a), y = std::stoi(b);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = a.compare(b);  // bytes, unsigned
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // The key of `row` on the first key.size() index fields against the key.
  int CompareKey(std::size_t row, const std::vector<int>& fields,
                 const std::vector<std::string>& key) const {
    // Needs at least as many index fields as key values. Fields beyond the key are not looked at,
    // so a one-value key equals every row with that leading value, and an empty key equals every
    // row.
    for (std::size_t k = 0; k < key.size(); ++k)
      if (const int c = Compare(fields[k], rows[row][static_cast<std::size_t>(fields[k])], key[k]))
        return c;
    return 0;
  }
  // The live rows admitted by `admits`, in index order, ties in physical order.
  template <class Admits>
  std::vector<std::size_t> Order(const std::vector<int>& fields, const Admits& admits) const {
    std::vector<std::size_t> order;
    for (std::size_t row = 0; row < rows.size(); ++row)
      if (!dead[row] && admits(rows[row])) order.push_back(row);
    // The rows enter in physical order and must keep it among equal keys; std::sort would leave
    // ties in an unspecified order and the expected ids could differ from the dataset's.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      for (const int field : fields) {
        const auto f = static_cast<std::size_t>(field);
        if (const int c = Compare(field, rows[a][f], rows[b][f])) return c < 0;
      }
      return false;
    });
    return order;
  }
};

struct KeySearchCase {
  const char* name;
  std::vector<int> indexFields;  // of ReferenceTable's fields
  const char* filter;            // "" for none; else admitting the rows `admits` does
  bool (*admits)(const std::vector<std::string>& row);
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const KeySearchCase& c, std::ostream* out) { *out << c.name; }

bool Everything(const std::vector<std::string>&) { return true; }
bool NumAboveThree(const std::vector<std::string>& row) {
  // An empty Num has to be rejected before std::stoi sees it. The bound is strict: "3" is out, "4"
  // is in.
  return !row[ReferenceTable::kNum].empty() && std::stoi(row[ReferenceTable::kNum]) > 3;
}

class KeySearchReferenceTest : public DataSetTest,
                               public testing::WithParamInterface<KeySearchCase> {
 protected:
  static constexpr const char* kFieldNames[] = {"Id", "Name", "City", "Note", "Num"};
  // A fixed seed with plain modulo draws repeats the same run everywhere. Adding, dropping or
  // reordering a draw changes all the data after it.
  std::mt19937 random{2027};
  // A row's position here is its physical row in the store, which is why deleted rows are marked
  // and not erased.
  ReferenceTable table;
  // Ids are not reused, not even after a delete, so a Locate by Id reaches the one record that
  // matches a reference row.
  int nextId = 1;

  std::string Pick(const std::vector<std::string>& from) { return from[random() % from.size()]; }
  // A value for a field: mostly one of a few held ones, now and then one no record holds yet.
  std::string NewValue(int field) {
    static const std::vector<std::string> names = {"",      "Adams",    "Brown", "Jones",
                                                   "Smith", "Smithers", "Zane",  "\xc3\xa9mile"};
    static const std::vector<std::string> cities = {"", "Austin", "Boston", "Denver"};
    // With at most two digits appended the text has 35 bytes, below Note's size of 40. Were it cut
    // on writing, dataset and reference would no longer hold the same text.
    const std::string shared = "a note that runs past the prefix ";  // 33 bytes
    switch (field) {
      case ReferenceTable::kName:
        return random() % 8 == 0 ? "Grown" + std::to_string(random() % 40) : Pick(names);
      case ReferenceTable::kCity:
        return random() % 10 == 0 ? "New" + std::to_string(random() % 10) : Pick(cities);
      case ReferenceTable::kNote:
        switch (random() % 4) {
          case 0:
            return "";
          case 1:
            return "short " + std::to_string(random() % 5);
          default:
            return shared + std::to_string(random() % 12);
        }
      default:
        // Gives -2 to 6, or empty one time in six. The cast comes before the subtraction because
        // the generator is unsigned: 0 - 2 would wrap to a huge number.
        return random() % 6 == 0 ? "" : std::to_string(static_cast<int>(random() % 9) - 2);
    }
  }
  std::vector<std::string> NewRow() {
    std::vector<std::string> row = {std::to_string(nextId++)};
    for (int field = 1; field < 5; ++field) row.push_back(NewValue(field));
    return row;
  }

  void Open() {
    for (int i = 0; i < 150; ++i) {
      table.rows.push_back(NewRow());
      table.dead.push_back(false);
    }
    ColumnStore store = MakeStore({{"Id", TFieldType::ftInteger},
                                   {"Name", TFieldType::ftString, 20},
                                   {"City", TFieldType::ftString, 20},
                                   {"Note", TFieldType::ftString, 40},
                                   {"Num", TFieldType::ftInteger}},
                                  table.rows);
    // Has to happen before the table is opened, so that searches on Note meet heap text.
    EncodeAsHeap(store.Col(ReferenceTable::kNote), store.RowCount());
    OpenTable(store, IndexFieldNames());
    if (*GetParam().filter != '\0') {
      ds.SetFilter(GetParam().filter);
      ds.SetFiltered(true);
    }
  }
  std::string IndexFieldNames() const {
    std::string names;
    for (const int field : GetParam().indexFields) {
      if (!names.empty()) names += ';';
      names += kFieldNames[field];
    }
    return names;
  }

  // Rewrites each field but Id with an even chance, so an edit may also change nothing. The
  // dataset must be in edit state; the reference is written first and its text passed on, which
  // keeps the two equal.
  void WriteCells(std::size_t row) {
    for (int field = 1; field < 5; ++field)
      if (random() % 2 == 0) {
        table.rows[row][static_cast<std::size_t>(field)] = NewValue(field);
        ds.FieldByName(kFieldNames[field])
            .SetAsString(table.rows[row][static_cast<std::size_t>(field)]);
      }
  }
  // Draws until it hits a row that is not deleted, so it needs at least one live row to come to an
  // end.
  std::size_t SomeLiveRow() {
    for (;;)
      if (const std::size_t row = random() % table.rows.size(); !table.dead[row]) return row;
  }
  // An edit, an insert or a delete, through the dataset and in the reference; an edit may give
  // a dictionary a value it lacked.
  void Change() {
    const std::size_t row = SomeLiveRow();
    const auto locate = [&] {
      // The chosen row may be one the filter hides, and Locate would then miss it. Change sets the
      // filter back at its end.
      ds.SetFiltered(false);
      ASSERT_TRUE(ds.Locate("Id", Variant(table.rows[row][0]), 0));
    };
    switch (random() % 4) {
      case 0:
        locate();
        ds.Delete();
        table.dead[row] = true;
        break;
      case 1:
        // The new row goes to the end of the reference as well, keeping positions there equal to
        // physical rows.
        ds.Append();
        table.rows.push_back(NewRow());
        table.dead.push_back(false);
        for (int field = 0; field < 5; ++field)
          ds.FieldByName(kFieldNames[field])
              .SetAsString(table.rows.back()[static_cast<std::size_t>(field)]);
        ds.Post();
        break;
      // Two of the four draws come here, so edits are twice as frequent as deletes or inserts.
      default:
        locate();
        ds.Edit();
        WriteCells(row);
        ds.Post();
        break;
    }
    ds.SetFiltered(*GetParam().filter != '\0');
  }

  // Builds a key for the first one up to all of the index fields. The values come from the same
  // source as the rows, so some keys are held, some are not, and some are empty.
  std::vector<std::string> SomeKey() {
    std::vector<std::string> key;
    const std::size_t count = 1 + random() % GetParam().indexFields.size();
    for (std::size_t k = 0; k < count; ++k) key.push_back(NewValue(GetParam().indexFields[k]));
    return key;
  }
};

TEST_P(KeySearchReferenceTest, EverySearchFindsWhatABinarySearchFinds) {
  Open();
  const std::vector<int>& fields = GetParam().indexFields;
  for (int round = 0; round < 40; ++round) {
    for (int change = 0; change < 4; ++change) Change();
    const std::vector<std::size_t> order = table.Order(fields, GetParam().admits);
    ASSERT_EQ(ds.RecordCount(), static_cast<int>(order.size()));
    std::vector<std::string> ids;
    for (const std::size_t row : order) ids.push_back(table.rows[row][0]);
    // Checks the whole view order first; the record numbers computed below mean nothing unless
    // dataset and reference agree on it.
    ASSERT_EQ(Column("Id"), ids) << "round " << round;
    for (int search = 0; search < 30; ++search) {
      const std::vector<std::string> key = SomeKey();
      // Counts the rows below the key, or with `after` the rows not above it. Bisecting works
      // because rows sorted by all index fields are also sorted by the leading ones the key uses.
      // For names A, B, B, C and key B the bounds are 1 and 3: FindKey goes to record 2, and the
      // range holds 3 - 1 = 2 records.
      const auto bound = [&](bool after) {
        return std::partition_point(order.begin(), order.end(),
                                    [&](std::size_t row) {
                                      const int c = table.CompareKey(row, fields, key);
                                      return after ? c <= 0 : c < 0;
                                    }) -
               order.begin();
      };
      const auto lower = bound(false), upper = bound(true);
      const int last = static_cast<int>(order.size());
      // Turns a zero-based bound into a record number and stops at the last record: with 10 rows,
      // bound 3 gives record 4, and bound 10, past every key, gives min(10, 9) + 1 = 10.
      const int nearest = std::min<int>(static_cast<int>(lower), last - 1) + 1;
      const int nearestAfter = std::min<int>(static_cast<int>(upper), last - 1) + 1;
      std::string described = "round " + std::to_string(round) + " key";
      for (const std::string& value : key) described += " '" + value + "'";
      std::vector<Variant> values(key.begin(), key.end());
      const auto writeKey = [&] {
        for (std::size_t k = 0; k < key.size(); ++k)
          ds.FieldByName(kFieldNames[fields[k]]).SetAsString(key[k]);
      };

      // A random start shows that a result does not depend on where the cursor was. The modulo
      // needs a view with at least one record.
      ds.SetRecNo(1 + static_cast<int>(random() % order.size()));
      const int before = ds.RecNo();
      EXPECT_EQ(ds.FindKey(values), lower < upper) << described;
      // Equal bounds mean that no row holds the key, and the cursor must then be where it started.
      EXPECT_EQ(ds.RecNo(), lower < upper ? static_cast<int>(lower) + 1 : before) << described;
      ds.SetKey();
      writeKey();
      EXPECT_EQ(ds.GotoKey(), lower < upper) << described;
      EXPECT_EQ(ds.RecNo(), lower < upper ? static_cast<int>(lower) + 1 : before) << described;
      ds.FindNearest(values);
      EXPECT_EQ(ds.RecNo(), nearest) << described;
      ds.SetKey();
      writeKey();
      // Comes after SetKey, which switches the flag off. Odd searches are exclusive and expect the
      // first record after all equal keys.
      ds.SetKeyExclusive(search % 2 == 1);
      ds.GotoNearest();
      EXPECT_EQ(ds.RecNo(), search % 2 == 1 ? nearestAfter : nearest) << described;
      if (search % 5 == 0) {  // the key as both bounds of a range: its records
        ds.SetRange(values, values);
        EXPECT_EQ(ds.RecordCount(), upper - lower) << described;
        // The next search counts records over the whole view again, so the range must not outlive
        // this check.
        ds.CancelRange();
      }
    }
  }
}

// The cases vary the kind of the leading index field, dictionary-coded text, heap text or integer,
// and add a filter to two of them. The case names become parts of the test names, so they must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Leads, KeySearchReferenceTest,
    testing::Values(
        KeySearchCase{"CodedText", {ReferenceTable::kName}, "", Everything},
        KeySearchCase{"CodedTextThenTwo",
                      {ReferenceTable::kCity, ReferenceTable::kName, ReferenceTable::kNum},
                      "",
                      Everything},
        KeySearchCase{"CodedTextFiltered",
                      {ReferenceTable::kName, ReferenceTable::kNum},
                      "Num > 3",
                      NumAboveThree},
        KeySearchCase{"HeapText", {ReferenceTable::kNote, ReferenceTable::kName}, "", Everything},
        KeySearchCase{"Number",
                      {ReferenceTable::kNum, ReferenceTable::kCity, ReferenceTable::kNote},
                      "",
                      Everything},
        KeySearchCase{"NumberFiltered",
                      {ReferenceTable::kNum, ReferenceTable::kName},
                      "Num > 3",
                      NumAboveThree}),
    [](const testing::TestParamInfo<KeySearchCase>& info) { return info.param.name; });

}  // namespace
