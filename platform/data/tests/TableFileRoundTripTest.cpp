// Writing a table and reading it back gives the same live records.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tablefile/TableFile.h"
#include "TableFileTestSupport.h"

namespace {

TEST(TableFileRoundTrip, EveryTypeNullsEmptyAndNonAsciiText) {
  TempFolder folder;
  const ColumnStore table = MakeTable(200);
  SaveTableFile(folder.File("t.cds"), table);
  const ColumnStore loaded = LoadTableFile(folder.File("t.cds"));
  // No row is dead here, so the count stays at 200; Dump then compares the cells with their types
  // and nulls.
  EXPECT_EQ(loaded.RowCount(), 200u);
  EXPECT_EQ(Dump(loaded), Dump(table));
}

}  // namespace

namespace {

TEST(TableFileRoundTrip, DeadRowsAndRewrittenTextAreDropped) {
  TempFolder folder;
  ColumnStore table = MakeTable(50);
  // The first, a middle and the last row, which leaves 50 - 3 = 47. Dump passes over dead rows, so
  // the two tables still compare equal.
  for (std::uint32_t row : {0u, 17u, 49u}) table.MarkDead(row);
  table.SetString(1, 5, "held by no other record");
  // Row 5 stays live, so its first text is now used by no cell and must not reach the file.
  table.SetString(1, 5, "rewritten, leaving the old text unused");
  SaveTableFile(folder.File("t.cds"), table);
  const ColumnStore loaded = LoadTableFile(folder.File("t.cds"));
  EXPECT_EQ(loaded.RowCount(), 47u);
  EXPECT_EQ(Dump(loaded), Dump(table));
  std::set<std::string> liveValues{""};
  for (std::uint32_t row = 0; row < loaded.RowCount(); ++row)
    liveValues.insert(std::string(loaded.Str(1, row)));
  const Dictionary& dictionary = loaded.Col(1).text.dict;
  ASSERT_EQ(loaded.Col(1).text.encoding, TextEncoding::kDictionary);
  // The live values were read through this dictionary, so equal sizes mean it holds no leftover
  // text.
  ASSERT_EQ(dictionary.Size(), liveValues.size());
  for (std::uint32_t code = 0; code < dictionary.Size(); ++code)
    EXPECT_EQ(liveValues.count(std::string(dictionary.Value(code))), 1u);
}

}  // namespace
