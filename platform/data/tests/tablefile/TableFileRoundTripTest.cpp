// Writing a table and reading it back gives the same live records.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TableFileTestSupport.h"
#include "tablefile/TableFile.h"

namespace {

TEST(TableFileRoundTrip, EveryTypeNullsEmptyAndNonAsciiText) {
  TempFolder folder;
  const ColumnStore table = MakeTable(200);
  SaveTableFile(folder.File("t.cds"), table);
  const ColumnStore loaded = LoadTableFile(folder.File("t.cds"));
  // Equal dumps alone would not show how many rows there were, so the count is pinned separately.
  EXPECT_EQ(loaded.RowCount(), 200u);
  EXPECT_EQ(Dump(loaded), Dump(table));
}

// A table whose values outgrew its sizes (written before sizes bound them) loses nothing: each
// size grows to its longest value in characters, and to 1 at least.
TEST(TableFileRoundTrip, SizesGrowToTheLongestValue) {
  TempFolder folder;
  ColumnStore table;
  table.AddField({"Short", TFieldType::ftString, 3});
  // No row sets this column, so its longest value has no characters and only the minimum of 1 can
  // raise its size from 0.
  table.AddField({"Blank", TFieldType::ftString, 0});
  table.AddField({"Wide", TFieldType::ftString, 30});
  table.AddField({"Number", TFieldType::ftInteger, 0});
  for (const char* text : {"Zoë Ångström", "abc"}) {
    const std::uint32_t row = table.AppendRow();
    table.SetString(0, row, text);
    table.SetString(2, row, text);
    table.SetInt(3, row, 1);
  }
  SaveTableFile(folder.File("t.cds"), table);
  const ColumnStore loaded = LoadTableFile(folder.File("t.cds"));
  EXPECT_EQ(loaded.Field(0).size, 12);  // 15 bytes, 12 characters
  EXPECT_EQ(loaded.Field(1).size, 1);
  // A size is never cut down to fit: 12 characters at most leave the declared 30 as it was.
  EXPECT_EQ(loaded.Field(2).size, 30);
  // The minimum of 1 is for text only; an integer field keeps its 0.
  EXPECT_EQ(loaded.Field(3).size, 0);
  EXPECT_EQ(loaded.Str(0, 0), "Zoë Ångström");
}

}  // namespace

namespace {

TEST(TableFileRoundTrip, DeadRowsAndRewrittenTextAreDropped) {
  TempFolder folder;
  ColumnStore table = MakeTable(50);
  // First, middle and last row, so that closing the gaps is tried at both ends: 50 - 3 = 47 rows
  // remain.
  for (std::uint32_t row : {0u, 17u, 49u}) table.MarkDead(row);
  // Overwritten by the next line while row 5 stays live, so this text is stale without any row
  // having been dropped.
  table.SetString(1, 5, "held by none other");
  table.SetString(1, 5, "text rewritten");
  SaveTableFile(folder.File("t.cds"), table);
  const ColumnStore loaded = LoadTableFile(folder.File("t.cds"));
  EXPECT_EQ(loaded.RowCount(), 47u);
  EXPECT_EQ(Dump(loaded), Dump(table));
  // Seeded with the empty string because the dictionary is expected to hold it whether or not a
  // live row does.
  std::set<std::string> liveValues{""};
  for (std::uint32_t row = 0; row < loaded.RowCount(); ++row)
    liveValues.insert(std::string(loaded.Str(1, row)));
  const Dictionary& dictionary = loaded.Col(1).text.dict;
  ASSERT_EQ(loaded.Col(1).text.encoding, TextEncoding::kDictionary);
  // A stale text kept as an extra entry breaks the count; the loop below catches one that stands
  // in for an expected value, which the count alone would pass.
  ASSERT_EQ(dictionary.Size(), liveValues.size());
  for (std::uint32_t code = 0; code < dictionary.Size(); ++code)
    EXPECT_EQ(liveValues.count(std::string(dictionary.Value(code))), 1u);
}

}  // namespace
