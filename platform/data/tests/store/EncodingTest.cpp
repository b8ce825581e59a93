// Text encodings under edits: a dictionary that outgrows its code width, values that only an edit
// brought, nulls in every encoding, a fixed-width column given a value of another length; and
// each written back and read again.
#include <algorithm>
#include <string>
#include <vector>

#include "DataSetTestTable.h"
#include "filter/FilterExpression.h"
#include "store/TextEncodings.h"
#include "tablefile/TableFile.h"

namespace {

std::string ValueName(std::uint32_t i) {
  char text[24];
  std::snprintf(text, sizeof text, "value-%06u", i);
  return text;
}

// Id and Name, Name a dictionary of `distinct` values (and the empty text), each held by two
// records, in an order that sorts by neither field.
ColumnStore TwiceEach(std::uint32_t distinct) {
  ColumnStore store;
  store.AddField({"Id", TFieldType::ftInteger});
  store.AddField({"Name", TFieldType::ftString, 20});
  for (std::uint32_t i = 0; i < 2 * distinct; ++i) {
    const std::uint32_t row = store.AppendRow();
    store.SetInt(0, row, static_cast<std::int32_t>(i));
    store.SetString(1, row, ValueName((i * 7919) % distinct + 1));
  }
  store.ChooseEncodings();
  return store;
}

class EncodingTest : public DataSetTest {
 protected:
  // Posts `name` into the record with Id `id`.
  void Rename(int id, const std::string& name) {
    ASSERT_TRUE(ds.Locate("Id", Variant(id), 0));
    ds.Edit();
    ds.FieldByName("Name").SetAsString(name);
    ds.Post();
  }

  void ExpectNamesInOrder() {
    const std::vector<std::string> names = Column("Name");
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  }

  int Matching(const std::string& filter) {
    ds.SetFilter(filter);
    ds.SetFiltered(true);
    const int count = ds.RecordCount();
    ds.SetFiltered(false);
    return count;
  }
};

struct Growth {
  std::uint32_t distinct;  // values in the file, besides the empty text
  std::uint8_t widthBefore, widthAfter;
};

class DictionaryGrowth : public EncodingTest, public testing::WithParamInterface<Growth> {};

TEST_P(DictionaryGrowth, ValuesOnlyEditsBroughtAreSearchedIndexedAndWrittenBack) {
  const Growth growth = GetParam();
  const ColumnStore table = TwiceEach(growth.distinct);
  ASSERT_EQ(table.Col(1).text.encoding, TextEncoding::kDictionary);
  ASSERT_EQ(table.Col(1).text.codeWidth, growth.widthBefore);
  OpenTable(table, "Name");

  // One value that sorts before all, one after all, one that an edit then takes away again.
  Rename(3, "a-first");
  Rename(5, "zz-last");
  Rename(8, "passing");
  Rename(8, ValueName(1));
  ExpectNamesInOrder();
  EXPECT_EQ(Column("Name").front(), "a-first");
  EXPECT_EQ(Column("Name").back(), "zz-last");
  EXPECT_TRUE(ds.FindKey({Variant("zz-last")}));
  EXPECT_EQ(Current("Id"), "5");
  EXPECT_FALSE(ds.FindKey({Variant("passing")}));
  ds.FindNearest({Variant("b")});
  EXPECT_EQ(Current("Name"), ValueName(1));
  EXPECT_EQ(Matching("Name = 'a-first'"), 1);
  EXPECT_EQ(Matching("Name = 'V*'"), 0);
  EXPECT_EQ(Matching("Name = 'passing'"), 0);
  ds.SetFilterOptions(foCaseInsensitive);
  EXPECT_EQ(Matching("Name = 'V*'"), static_cast<int>(2 * growth.distinct - 2));
  ds.SetFilterOptions(0);
  EXPECT_TRUE(ds.Locate("Name", Variant("A-FIRST"), loCaseInsensitive));
  EXPECT_EQ(Current("Id"), "3");

  ds.SetWriteBack(TWriteBack::wbOverwrite);  // written whole, as a compacting close writes it
  ds.Close();
  const ColumnStore written = LoadTableFile(path);
  const TextStore& text = written.Col(1).text;
  ASSERT_EQ(text.encoding, TextEncoding::kDictionary);
  EXPECT_EQ(text.codeWidth, growth.widthAfter);
  EXPECT_TRUE(text.dict.InOrder());
  EXPECT_EQ(text.dict.Size(), growth.distinct + 3);  // the two new values and the empty text
  EXPECT_FALSE(text.dict.Lookup("passing"));
  for (std::uint32_t row = 0; row < written.RowCount(); ++row) {
    if (written.Int(0, row) == 5) {
      EXPECT_EQ(written.Str(1, row), "zz-last");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, DictionaryGrowth,
                         testing::Values(Growth{255, 1, 2}, Growth{65535, 2, 4}),
                         [](const auto& info) { return std::to_string(info.param.distinct); });

// Id 1..40; Name a dictionary (Smith, Jones), Code fixed width (C101..C140), Note a heap.
ColumnStore EveryEncoding() {
  ColumnStore table;
  table.AddField({"Id", TFieldType::ftInteger});
  table.AddField({"Name", TFieldType::ftString, 20});
  table.AddField({"Code", TFieldType::ftString, 4});
  table.AddField({"Note", TFieldType::ftString, 30});
  for (int id = 1; id <= 40; ++id) {
    const std::uint32_t row = table.AppendRow();
    table.SetInt(0, row, id);
    table.SetString(1, row, id % 2 ? "Smith" : "Jones");
    table.SetString(2, row, std::string(1, 'C').append(std::to_string(100 + id)));
    table.SetString(3, row, "note number " + std::to_string(id * 37));
  }
  table.ChooseEncodings();
  return table;
}

// Name a dictionary, Code fixed width, Note a heap; each gets nulls, and empties, by edits.
TEST_F(EncodingTest, NullsPostedInEveryEncodingAreWrittenBack) {
  const ColumnStore table = EveryEncoding();
  ASSERT_EQ(table.Col(1).text.encoding, TextEncoding::kDictionary);
  ASSERT_EQ(table.Col(2).text.encoding, TextEncoding::kFixed);
  ASSERT_EQ(table.Col(3).text.encoding, TextEncoding::kHeap);
  OpenTable(table, "Note");
  ASSERT_TRUE(ds.Locate("Id", Variant(7), 0));
  ds.Edit();
  for (const char* field : {"Name", "Code", "Note"}) ds.FieldByName(field).Clear();
  ds.Post();
  EXPECT_EQ(ds.RecNo(), 1);  // empty first
  EXPECT_TRUE(ds.FieldByName("Code").IsNull());
  ds.Close();

  const ColumnStore written = LoadTableFile(path);
  for (std::uint32_t row = 0; row < written.RowCount(); ++row) {
    const bool cleared = written.Int(0, row) == 7;
    for (int column = 1; column <= 3; ++column)
      EXPECT_EQ(written.IsNull(column, row), cleared) << column << " " << row;
  }
  EXPECT_EQ(written.Str(3, 0), "note number 37");
}

TEST_F(EncodingTest, FixedWidthColumnTakesAValueOfAnotherLength) {
  ColumnStore table;
  table.AddField({"Id", TFieldType::ftInteger});
  table.AddField({"Zip", TFieldType::ftString, 10});
  for (int id = 1; id <= 30; ++id) table.SetInt(0, table.AppendRow(), id);
  for (std::uint32_t row = 0; row < 30; ++row)
    table.SetString(1, row, std::to_string(10000 + (row * 7) % 30 * 111));
  table.ChooseEncodings();
  ASSERT_EQ(table.Col(1).text.encoding, TextEncoding::kFixed);
  OpenTable(table, "Zip");
  ASSERT_TRUE(ds.Locate("Id", Variant(4), 0));
  ds.Edit();
  ds.FieldByName("Zip").SetAsString("10001-2345");
  ds.Post();
  const std::vector<std::string> zips = Column("Zip");
  EXPECT_TRUE(std::is_sorted(zips.begin(), zips.end()));
  EXPECT_TRUE(ds.FindKey({Variant("10001-2345")}));
  EXPECT_EQ(Current("Id"), "4");
  EXPECT_EQ(Matching("Zip = '10001*'"), 1);
  ds.Close();
  const ColumnStore written = LoadTableFile(path);
  EXPECT_EQ(written.Str(1, 3), "10001-2345");
  EXPECT_EQ(written.Str(1, 4), std::to_string(10000 + 28 * 111));
}

// A dictionary that grows, through edits, to nearly a value a record stops paying; the column
// becomes a heap, and a filter parsed before goes on working.
TEST_F(EncodingTest, DictionaryThatStopsPayingBecomesAHeapUnderAFilter) {
  ColumnStore table;
  table.AddField({"Id", TFieldType::ftInteger});
  table.AddField({"Name", TFieldType::ftString, 20});
  constexpr std::uint32_t kRows = 70'000;
  for (std::uint32_t i = 0; i < kRows; ++i) {
    const std::uint32_t row = table.AppendRow();
    table.SetInt(0, row, static_cast<std::int32_t>(i));
    table.SetString(1, row, i % 2 ? "odd" : "even");
  }
  ColumnStore& store = table;
  for (std::uint32_t row = 0; row < kRows; row += 2) store.SetString(1, row, ValueName(row));
  // Half the rows distinct: still a dictionary.
  ASSERT_EQ(store.Col(1).text.encoding, TextEncoding::kDictionary);
  const auto filter = FilterExpression::Parse("Name = 'odd' or Name = 'value-000010'", store, 0);
  for (std::uint32_t row = 1; row < kRows; row += 2) store.SetString(1, row, ValueName(row));
  EXPECT_EQ(store.Col(1).text.encoding, TextEncoding::kHeap);
  EXPECT_TRUE(filter->Matches(10));
  EXPECT_FALSE(filter->Matches(11));
  store.SetString(1, 11, "odd");
  EXPECT_TRUE(filter->Matches(11));
}

}  // namespace

namespace {

// An index on a dictionary that edits push past paying: the column becomes a heap under the
// index, which goes on ordering, finding and placing records.
TEST_F(EncodingTest, IndexedDictionaryThatBecomesAHeapThroughEdits) {
  constexpr std::uint32_t kRows = 70'000, kDistinct = 65'500;
  ColumnStore table;
  table.AddField({"Id", TFieldType::ftInteger});
  table.AddField({"Name", TFieldType::ftString, 20});
  for (std::uint32_t i = 0; i < kRows; ++i) {
    const std::uint32_t row = table.AppendRow();
    table.SetInt(0, row, static_cast<std::int32_t>(i));
    table.SetString(1, row, ValueName(i % kDistinct));
  }
  ASSERT_EQ(table.Col(1).text.encoding, TextEncoding::kDictionary);
  OpenTable(table, "Name");
  for (int id = 0; id < 40; ++id) Rename(id, "new-" + std::to_string(id));
  EXPECT_TRUE(ds.FindKey({Variant("new-39")}));
  EXPECT_EQ(Current("Id"), "39");
  EXPECT_TRUE(ds.FindKey({Variant(ValueName(kDistinct - 1))}));
  const std::vector<std::string> names = Column("Name");
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(names.front(), "new-0");
  ds.SetWriteBack(TWriteBack::wbOverwrite);  // written whole, as a compacting close writes it
  ds.Close();
  const ColumnStore written = LoadTableFile(path);
  EXPECT_EQ(written.Col(1).text.encoding, TextEncoding::kHeap);
  EXPECT_EQ(written.Str(1, 39), "new-39");
}

}  // namespace

// Start Scan's loop: the first record, in view order, whose field equals `sought`; 0 when none.
int ScanFor(TClientDataSet& ds, const char* field, const Variant& sought) {
  const TField& f = ds.FieldByName(field);
  for (ds.First(); !ds.Eof(); ds.Next())
    if (f.ValueEquals(sought)) return ds.RecNo();
  return 0;
}

// ValueEquals remembers what it looked up in a dictionary between calls: that must follow values
// edits bring, a sought variant given another text in the same place, and nulls in every encoding.
TEST_F(EncodingTest, ScanFollowsEditsInEveryEncoding) {
  const ColumnStore table = EveryEncoding();
  ASSERT_EQ(table.Col(1).text.encoding, TextEncoding::kDictionary);
  ASSERT_EQ(table.Col(2).text.encoding, TextEncoding::kFixed);
  ASSERT_EQ(table.Col(3).text.encoding, TextEncoding::kHeap);
  OpenTable(table, "");

  Variant sought("Brown");
  EXPECT_EQ(ScanFor(ds, "Name", sought), 0);
  Rename(30, "Brown");  // the dictionary gains the text that was absent
  EXPECT_EQ(ScanFor(ds, "Name", sought), 30);
  sought = Variant("Jones");  // same length, same place
  EXPECT_EQ(ScanFor(ds, "Name", sought), 2);
  EXPECT_EQ(ScanFor(ds, "Name", Variant("")), 0);

  EXPECT_EQ(ScanFor(ds, "Code", Variant("C107")), 7);
  EXPECT_EQ(ScanFor(ds, "Note", Variant("note number 259")), 7);
  ASSERT_TRUE(ds.Locate("Id", Variant(7), 0));
  ds.Edit();
  for (const char* field : {"Name", "Code", "Note"}) ds.FieldByName(field).Clear();
  ds.Post();
  // A cleared fixed-width cell's bytes are zeros; null still equals nothing.
  EXPECT_EQ(ScanFor(ds, "Code", Variant(std::string(4, '\0'))), 0);
  EXPECT_EQ(ScanFor(ds, "Code", Variant("C107")), 0);
  EXPECT_EQ(ScanFor(ds, "Note", Variant("note number 259")), 0);
  Rename(9, "Worthington-Smythe");  // past the two-word compare
  EXPECT_EQ(ScanFor(ds, "Name", Variant("Worthington-Smythe")), 9);
  EXPECT_EQ(ScanFor(ds, "Name", Variant("Worthington-Smythf")), 0);

  // Filtered and indexed views walk their own order.
  ds.SetIndexFieldNames("Note");
  ASSERT_TRUE(ds.FindKey({Variant("note number 1480")}));
  const int inNoteOrder = ds.RecNo();
  EXPECT_NE(inNoteOrder, 40);
  EXPECT_EQ(ScanFor(ds, "Code", Variant("C140")), inNoteOrder);
  ds.SetIndexFieldNames("");
  ds.SetFilter("Id > 20");
  ds.SetFiltered(true);
  EXPECT_EQ(ScanFor(ds, "Name", sought), 2);
  EXPECT_EQ(Current("Id"), "22");
}
