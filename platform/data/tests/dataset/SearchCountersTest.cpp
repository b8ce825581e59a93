// How the last search went, and how the last index change sorted: what each call notes, on a
// table whose shape fixes the figures.
// 3,000 records; CustNo runs 1..3000 in a scrambled physical order (row r holds
// (7r mod 3000) + 1), and Group is "G" and CustNo's last digit, so each group holds 300.
#include "DataSetTestTable.h"
#include "TextEncodingUnderTest.h"

namespace {

ColumnStore Numbered() {
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < 3000; ++r) {
    const int custNo = (r * 7) % 3000 + 1;
    rows.push_back({std::to_string(custNo), std::string(1, 'G') + char('0' + custNo % 10)});
  }
  return MakeStore({{"CustNo", TFieldType::ftInteger}, {"Group", TFieldType::ftString, 2}}, rows);
}

constexpr int kLastRowCustNo = 2994;  // physical row 2999

class SearchCountersTest : public DataSetTest {
 protected:
  const TSearchCounters& Last() const { return ds.LastSearch(); }
  // Runs `action` and expects it to note nothing.
  template <class Action>
  void ExpectNoNote(Action&& action) {
    const std::uint64_t before = Last().call;
    action();
    EXPECT_EQ(Last().call, before);
  }
};

TEST_F(SearchCountersTest, KeySearchesNoteOneBinarySearchOverTheSlice) {
  OpenTable(Numbered(), "CustNo");
  const std::uint64_t before = Last().call;
  EXPECT_TRUE(ds.FindKey({Variant("1234")}));
  EXPECT_EQ(Last().call, before + 1);
  EXPECT_EQ(Last().kind, TSearchKind::skKeySearch);
  EXPECT_EQ(Last().keyFields, 1);
  EXPECT_EQ(Last().binarySearches, 1);
  EXPECT_EQ(Last().searched, 3000u);
  EXPECT_EQ(Last().steps, 12);  // 2^11 < 3000 < 2^12
  EXPECT_EQ(Last().scanned, 0u);

  const auto noted = [&](auto&& search) {
    const std::uint64_t call = Last().call;
    search();
    return Last().call == call + 1 && Last().kind == TSearchKind::skKeySearch &&
           Last().searched == 3000u;
  };
  EXPECT_TRUE(noted([&] { EXPECT_FALSE(ds.FindKey({Variant("4000")})); }));
  EXPECT_TRUE(noted([&] { ds.FindNearest({Variant("17")}); }));
  EXPECT_TRUE(noted([&] {
    ds.SetKey();
    ds.FieldByName("CustNo").SetAsString("99");
    EXPECT_TRUE(ds.GotoKey());
  }));
  EXPECT_TRUE(noted([&] {
    ds.SetKey();
    ds.FieldByName("CustNo").SetAsString("99");
    ds.GotoNearest();
  }));
}

TEST_F(SearchCountersTest, AKeySearchInARangeSearchesOnlyTheSlice) {
  OpenTable(Numbered(), "CustNo;Group");
  ds.SetRange({Variant(1001)}, {Variant(1600)});
  EXPECT_TRUE(ds.FindKey({Variant("1013"), Variant("G3")}));
  EXPECT_EQ(Last().keyFields, 2);
  EXPECT_FALSE(Last().byCode);
  EXPECT_EQ(Last().searched, 600u);
  EXPECT_EQ(Last().steps, 10);
}

// Group is dictionary-coded: its value's run of 300 records is looked up, and only the rest of the
// key is searched for, inside that run (even where a range holds more).
TEST_F(SearchCountersTest, ACodedFirstFieldIsFoundByItsCodeAndTheRestInItsRun) {
  if (TextsAsHeapUnderTest()) GTEST_SKIP() << "Group is held as a heap of texts in this run";
  OpenTable(Numbered(), "Group;CustNo");
  struct Case {
    std::vector<Variant> key;
    bool nearest;
    int binarySearches;
    std::uint32_t searched;
  };
  const Case cases[] = {
      {{Variant("G3")}, false, 0, 0},
      {{Variant("G3")}, true, 0, 0},
      {{Variant("G3"), Variant("13")}, false, 1, 300},
      {{Variant("G3"), Variant("13")}, true, 1, 300},
      {{Variant("G31")}, false, 0, 0},  // a value the dictionary lacks
  };
  for (const bool ranged : {false, true}) {
    if (ranged) ds.SetRange({Variant("G2")}, {Variant("G4")});
    for (const Case& c : cases) {
      SCOPED_TRACE(VarToStr(c.key[0]) + (c.key.size() > 1 ? ";13" : "") +
                   (c.nearest ? " nearest" : "") + (ranged ? " ranged" : ""));
      if (c.nearest)
        ds.FindNearest(c.key);
      else
        ds.FindKey(c.key);
      EXPECT_EQ(Last().kind, TSearchKind::skKeySearch);
      EXPECT_TRUE(Last().byCode);
      EXPECT_EQ(Last().binarySearches, c.binarySearches);
      EXPECT_EQ(Last().searched, c.searched);
      EXPECT_EQ(Last().steps, c.searched == 0 ? 0 : 9);  // 2^8 < 300 < 2^9
    }
  }
}

TEST_F(SearchCountersTest, NoIndexOrNoKeyMeansNoSearch) {
  OpenTable(Numbered());
  ExpectNoNote([&] {
    ds.SetKey();
    EXPECT_FALSE(ds.GotoKey());
  });
  EXPECT_TRUE(ds.Locate("", Variant(), 0));
  EXPECT_EQ(Last().kind, TSearchKind::skNone);
}

TEST_F(SearchCountersTest, LocateSearchesTheIndexOrCountsTheRecordsItCompared) {
  OpenTable(Numbered());
  struct Case {
    const char* fields;
    Variant value;
    TLocateOptions options;
    std::uint32_t scanned;
  };
  const Case scans[] = {
      {"CustNo", Variant(1), 0, 1},                  // the first record
      {"CustNo", Variant(kLastRowCustNo), 0, 3000},  // the last
      {"CustNo", Variant(5000), 0, 3000},            // none
      {"Group;CustNo", Variant::FromArray({Variant("G4"), Variant(kLastRowCustNo)}), 0, 3000},
  };
  for (const Case& c : scans) {
    SCOPED_TRACE(c.fields);
    ds.Locate(c.fields, c.value, c.options);
    EXPECT_EQ(Last().kind, TSearchKind::skRecordScan);
    EXPECT_EQ(Last().scanned, c.scanned);
  }
  EXPECT_EQ(Last().keyFields, 2);

  ds.SetIndexFieldNames("Group;CustNo");
  EXPECT_TRUE(ds.Locate("Group", Variant("G5"), 0));
  EXPECT_EQ(Last().kind, TSearchKind::skKeySearch);
  EXPECT_EQ(Last().byCode, !TextsAsHeapUnderTest());
  EXPECT_EQ(Last().searched, TextsAsHeapUnderTest() ? 3000u : 0u);
  // A loosened comparison cannot use the index: G5 begins at record 1501 of the index order.
  EXPECT_TRUE(ds.Locate("Group", Variant("g5"), loCaseInsensitive));
  EXPECT_EQ(Last().kind, TSearchKind::skRecordScan);
  EXPECT_EQ(Last().scanned, 1501u);
  const Variant key = Variant::FromArray({Variant("G5"), Variant(5)});
  EXPECT_EQ(VarToStr(ds.Lookup("Group;CustNo", key, "CustNo")), "5");
  EXPECT_EQ(Last().kind, TSearchKind::skKeySearch);
  EXPECT_EQ(Last().keyFields, 2);
}

TEST_F(SearchCountersTest, ARebuiltViewNotesTheRangesSearchesAndTheFiltersBlocks) {
  OpenTable(Numbered(), "Group;CustNo");
  ds.SetRange({Variant("G3")}, {Variant("G4")});
  EXPECT_EQ(Last().kind, TSearchKind::skView);
  EXPECT_TRUE(Last().ranged);
  EXPECT_EQ(Last().binarySearches, 2);
  // Coded, the bounds' places come from Group's runs.
  EXPECT_EQ(Last().byCode, !TextsAsHeapUnderTest());
  EXPECT_EQ(Last().searched, TextsAsHeapUnderTest() ? 3000u : 0u);
  EXPECT_EQ(Last().slice, 600u);
  EXPECT_FALSE(Last().filtered);
  EXPECT_EQ(Last().kept, 600u);
  ExpectNoNote([&] { ds.SetRange({Variant("G3")}, {Variant("G4")}); });  // already in force

  ds.SetFilter("CustNo > 2900");
  EXPECT_EQ(Last().kind, TSearchKind::skStored);
  ds.SetFiltered(true);
  EXPECT_EQ(Last().kind, TSearchKind::skView);
  EXPECT_TRUE(Last().filtered);
  EXPECT_EQ(Last().scanned, 600u);
  EXPECT_EQ(Last().blocks, 1u);
  EXPECT_EQ(Last().kept, 20u);  // 2903, 2904, ..., 2993, 2994

  ds.CancelRange();
  EXPECT_FALSE(Last().ranged);
  EXPECT_EQ(Last().binarySearches, 0);
  EXPECT_EQ(Last().slice, 3000u);
  EXPECT_EQ(Last().blocks, 3u);  // of 1,024 records
  EXPECT_EQ(Last().kept, 100u);

  // A bound on no field does not restrict, so it is not searched for.
  ds.SetRange({}, {Variant("G1")});
  EXPECT_EQ(Last().binarySearches, 1);
  EXPECT_EQ(Last().slice, 600u);  // G0 and G1
  ds.SetFiltered(false);
  EXPECT_EQ(Last().kind, TSearchKind::skView);
  EXPECT_FALSE(Last().filtered);
  EXPECT_EQ(Last().kept, 600u);
}

TEST_F(SearchCountersTest, FindsCountTheRecordsAndBlocksTheFilterEvaluated) {
  OpenTable(Numbered());
  ds.SetFilter("CustNo = 1");  // physical row 0
  EXPECT_TRUE(ds.FindFirst());
  EXPECT_EQ(Last().kind, TSearchKind::skFindScan);
  EXPECT_EQ(Last().scanned, 16u);  // the first block is small: a match is often near
  EXPECT_EQ(Last().blocks, 1u);
  EXPECT_EQ(Last().kept, 1u);
  EXPECT_TRUE(ds.FindLast());  // back from the end: 16 + 32 + ... + 1024, then 968
  EXPECT_EQ(Last().scanned, 3000u);
  EXPECT_EQ(Last().blocks, 8u);
  EXPECT_FALSE(ds.FindNext());
  EXPECT_EQ(Last().scanned, 2999u);
  EXPECT_EQ(Last().kept, 0u);
  ExpectNoNote([&] { EXPECT_FALSE(ds.FindPrior()); });  // nothing before the first record

  ds.SetFilter("CustNo = " + std::to_string(kLastRowCustNo));
  EXPECT_TRUE(ds.FindFirst());
  EXPECT_EQ(Last().scanned, 3000u);
  EXPECT_EQ(Last().blocks, 8u);
  ExpectNoNote([&] { EXPECT_FALSE(ds.FindNext()); });  // nothing after the last record

  ds.SetFilter("CustNo <= 10");
  ds.SetFiltered(true);
  EXPECT_TRUE(ds.FindNext());
  EXPECT_EQ(Last().kind, TSearchKind::skFindInList);
  EXPECT_EQ(Last().kept, 10u);
  EXPECT_EQ(Last().scanned, 0u);
  ds.SetFilterOptions(foCaseInsensitive);
  EXPECT_EQ(Last().kind, TSearchKind::skView);
  ds.SetFiltered(false);
  ds.SetFilterOptions(0);
  EXPECT_EQ(Last().kind, TSearchKind::skStored);
}

}  // namespace

// Each change of the index notes how the records were ordered: a dictionary-coded text by one
// counting pass over its codes, a number by radix passes over its 33-bit keys, the fields after a
// coded text in each run of its values, and no index as the table's own order, nothing sorted.
TEST_F(SearchCountersTest, AnIndexChangeNotesHowItSorted) {
  OpenTable(Numbered(), "");
  const TIndexBuildNote& note = ds.LastIndexBuild();
  const std::uint64_t before = note.build;

  ds.SetIndexFieldNames("Group");
  EXPECT_EQ(note.build, before + 1);
  EXPECT_EQ(note.records, 3000u);
  ASSERT_EQ(note.steps.size(), 1u);
  EXPECT_EQ(note.steps[0].fields, std::vector<int>({1}));
  // Texts held as one heap (a run of the suite holds them so) sort on their prefixes.
  const bool coded = note.steps[0].kind != TIndexSortKind::isTextPrefix;
  if (coded) {
    EXPECT_EQ(note.steps[0].kind, TIndexSortKind::isCounting);
    EXPECT_EQ(note.steps[0].distinct, 11u);  // G0 .. G9 and the empty text's code
  }

  ds.SetIndexFieldNames("CustNo");
  ASSERT_EQ(note.steps.size(), 1u);
  EXPECT_EQ(note.steps[0].kind, TIndexSortKind::isRadix);
  EXPECT_EQ(note.steps[0].keyBits, 33u);
  EXPECT_EQ(note.steps[0].passes, 2);  // the third digit, above 3000, is 0 in every key
  EXPECT_EQ(note.steps[0].distinct, 0u);

  ds.SetIndexFieldNames("Group;CustNo");
  ASSERT_EQ(note.steps.size(), 2u);
  if (coded) {  // the first field first, then each run of about 300 records on its own
    EXPECT_EQ(note.steps[0].fields, std::vector<int>({1}));
    EXPECT_FALSE(note.steps[0].inRuns);
    EXPECT_EQ(note.steps[1].kind, TIndexSortKind::isRadix);
    EXPECT_EQ(note.steps[1].fields, std::vector<int>({0}));
    EXPECT_TRUE(note.steps[1].inRuns);
  } else {  // the last field first
    EXPECT_EQ(note.steps[0].fields, std::vector<int>({0}));
    EXPECT_EQ(note.steps[1].kind, TIndexSortKind::isTextPrefix);
  }

  ds.SetIndexFieldNames("");
  EXPECT_EQ(note.build, before + 4);
  EXPECT_TRUE(note.steps.empty());
  EXPECT_EQ(note.records, 3000u);

  // A name that names no field is refused before anything is ordered.
  EXPECT_THROW(ds.SetIndexFieldNames("Nowhere"), std::exception);
  EXPECT_EQ(note.build, before + 4);
}
