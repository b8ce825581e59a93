// Writing a table and reading it back gives the same live records.
#include <gtest/gtest.h>

#include "tablefile/TableFile.h"
#include "TableFileTestSupport.h"

namespace {

TEST(TableFileRoundTrip, EveryTypeNullsEmptyAndNonAsciiText) {
  TempFolder folder;
  const ColumnStore table = MakeTable(200);
  SaveTableFile(folder.File("t.cds"), table);
  const ColumnStore loaded = LoadTableFile(folder.File("t.cds"));
  EXPECT_EQ(loaded.RowCount(), 200u);
  EXPECT_EQ(Dump(loaded), Dump(table));
}

}  // namespace

namespace {

TEST(TableFileRoundTrip, DeadRowsAndRewrittenTextAreDropped) {
  TempFolder folder;
  ColumnStore table = MakeTable(50);
  for (std::uint32_t row : {0u, 17u, 49u}) table.MarkDead(row);
  table.SetString(1, 5, "rewritten, leaving the old text unused");
  SaveTableFile(folder.File("t.cds"), table);
  const ColumnStore loaded = LoadTableFile(folder.File("t.cds"));
  EXPECT_EQ(loaded.RowCount(), 47u);
  EXPECT_EQ(Dump(loaded), Dump(table));
  std::size_t liveText = 0;
  for (std::uint32_t row = 0; row < loaded.RowCount(); ++row)
    if (!loaded.IsNull(1, row)) liveText += loaded.Str(1, row).size();
  EXPECT_EQ(loaded.Col(1).arena.size(), liveText);
}

}  // namespace
