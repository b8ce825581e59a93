// Version 2 of the table file, which older programs wrote: each encoding of text read back, and
// a damaged file refused with a message naming the damage, the file left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "ClientDataSet.h"
#include "TableFileTestSupport.h"
#include "tablefile/TableFile.h"
#include "tablefile/TableFileFormat.h"

namespace {

using tablefile::LoadLE;

// The fixture's file holds MakeEncodedTable(kRows): CustNo (blocks 1-2), Name, a dictionary of
// "", "Smith", "Smythe", "Zoë Ångström" and "日本語" (3-6), Balance (7-8), Joined (9-10),
// Active (11-12), Code, two bytes wide (13-14), and Note, a heap (15-17).
constexpr std::uint32_t kRows = 10;

// The blocks of the fixture's file, in order, as the messages name them.
const std::vector<std::string> kBlockNames = {
    "the null bits of field 'CustNo'",   "the values of field 'CustNo'",
    "the null bits of field 'Name'",     "the codes of field 'Name'",
    "the value offsets of field 'Name'", "the value text of field 'Name'",
    "the null bits of field 'Balance'",  "the values of field 'Balance'",
    "the null bits of field 'Joined'",   "the values of field 'Joined'",
    "the null bits of field 'Active'",   "the values of field 'Active'",
    "the null bits of field 'Code'",     "the text of field 'Code'",
    "the null bits of field 'Note'",     "the text offsets of field 'Note'",
    "the text of field 'Note'"};

// Each test starts from a freshly written good file: good_ keeps its bytes, and layout_ the
// positions of its blocks and fields. Tests damage copies of good_, so the positions in layout_
// describe the undamaged bytes.
class TableFileVersion2 : public DamagedFileTest {
 protected:
  void SetUp() override {
    const ColumnStore table = MakeEncodedTable(kRows);
    // The encodings are asserted first because the damage cases and kBlockNames depend on them by
    // number. A dictionary takes four blocks, a heap three and the other fields two, so a
    // different choice for Name would shift every block after it.
    ASSERT_EQ(table.Col(1).text.encoding, TextEncoding::kDictionary);
    ASSERT_EQ(table.Col(5).text.encoding, TextEncoding::kFixed);
    ASSERT_EQ(table.Col(6).text.encoding, TextEncoding::kHeap);
    good_ = Version2Bytes(table);
    WriteBytes(path_, good_);
    layout_ = Layout(good_);
    // The version is the 32-bit little-endian number at byte 8; checking it proves that the tests
    // below exercise the older reader and not the current one.
    ASSERT_EQ(LoadLE<std::uint32_t>(good_.data() + 8), 2u);
    ASSERT_EQ(layout_.blocks.size(), 17u);
  }

  std::size_t Parameter(int field) const { return layout_.Encoding(good_, field) + 1; }
};

// Comparing dumps covers the whole content; the loop then covers the encodings, which are checked
// separately for the three text fields.
TEST_F(TableFileVersion2, EveryEncodingReadsBackWithItsNullsAndEmptyText) {
  const ColumnStore table = MakeEncodedTable(kRows);
  const ColumnStore loaded = LoadTableFile(path_);
  EXPECT_EQ(Dump(loaded), Dump(table));
  // Columns count from 0 here, while Layout and the messages count fields from 1: columns 1, 5 and
  // 6 are fields 2 (Name), 6 (Code) and 7 (Note). Each must hold at least one null, or the test
  // would prove nothing about nulls.
  for (int field : {1, 5, 6}) {
    EXPECT_EQ(loaded.Col(field).text.encoding, table.Col(field).text.encoding);
    EXPECT_GT(loaded.Col(field).nulls.Count(), 0u) << field;
  }
  EXPECT_FALSE(loaded.IsNull(1, 1));  // "" in a dictionary, not null
  EXPECT_EQ(loaded.Str(1, 1), "");
}

// Names pair with blocks by position, the first name with block 1, so kBlockNames must stay in the
// order of the blocks in the file.
TEST_F(TableFileVersion2, TruncatedInsideEachBlock) { ExpectTruncatedInsideEachBlock(kBlockNames); }

TEST_F(TableFileVersion2, FlippedByteInEachBlockFailsItsChecksum) {
  ExpectFlippedByteInEachBlockRefused(kBlockNames);
}

// Files of both older versions open, and one edit writes them whole in the current version.
TEST(TableFileVersions, AnOlderFileOpensAndIsWrittenBackInTheCurrentVersion) {
  for (const int version : {1, 2}) {
    SCOPED_TRACE(version);
    TempFolder folder;
    const std::string path = folder.File("old.cds");
    const ColumnStore table = MakeEncodedTable(30);
    WriteBytes(path, version == 1 ? Version1Bytes(table) : Version2Bytes(table));
    EXPECT_EQ(Dump(LoadTableFile(path)), Dump(table));

    TClientDataSet dataSet;
    dataSet.SetFileName(path);
    dataSet.Open();
    dataSet.Close();  // nothing posted: the file is not rewritten
    // Opening and closing alone must leave the old version number in place; only the posted edit
    // below may convert the file.
    EXPECT_EQ(LoadLE<std::uint32_t>(ReadBytes(path).data() + 8), std::uint32_t(version));
    dataSet.Open();
    // Record numbers count from 1 in the data set but rows from 0 in the store, so record 2 here
    // is row 1 in the expected table below.
    dataSet.SetRecNo(2);
    dataSet.Edit();
    dataSet.FieldByName("Note").SetAsString("posted");
    dataSet.Post();
    dataSet.Close();
    EXPECT_EQ(LoadLE<std::uint32_t>(ReadBytes(path).data() + 8), tablefile::kVersion);
    ColumnStore expected = MakeEncodedTable(30);
    expected.SetString(6, 1, "posted");
    const ColumnStore written = LoadTableFile(path);
    // The expected table differs from the original in one cell, so this also proves that the
    // conversion lost nothing in the other 29 records.
    EXPECT_EQ(Dump(written), Dump(expected));
    EXPECT_EQ(written.Col(1).text.encoding, TextEncoding::kDictionary);
    EXPECT_EQ(written.Col(5).text.encoding, TextEncoding::kFixed);
  }
}

// A block larger than one slice is checked slice by slice; a flip in its second slice is found.
TEST(TableFileVersion2Slices, FlipPastTheFirstSliceFailsTheChecksum) {
  TempFolder folder;
  const std::string path = folder.File("big.cds");
  ColumnStore table;
  table.AddField({"Amount", TFieldType::ftFloat, 0});
  // The 300,000 values take 8 bytes each, 2,400,000 bytes in all, to make the value block span
  // several slices.
  for (std::uint32_t row = 0; row < 300'000; ++row) table.SetFloat(0, table.AppendRow(), row * 0.5);
  std::string bytes = Version2Bytes(table);
  const Layout layout(bytes);
  // With more than two slices' worth of bytes, the second slice is a full one, so the offset
  // flipped below is sure to lie inside it.
  ASSERT_GT(layout.Block(2).length, 2 * tablefile::kSliceSize);
  // Flipping one bit always changes the byte. The bytes are not resealed, so the stored checksum
  // no longer matches.
  bytes[layout.Block(2).payload + tablefile::kSliceSize + 17] ^= 1;
  WriteBytes(path, bytes);
  EXPECT_EQ(
      ErrorOf([&] { LoadTableFile(path); }),
      "Cannot open table file '" + path +
          "': the file is damaged (block 2, the values of field 'Amount', fails its checksum)");
}

// One way to damage the file: damage edits the bytes in place, and what is the message text
// expected for it. The name becomes part of the test's name, so it must be unique and hold only
// characters GoogleTest accepts there.
struct DamageCase {
  const char* name;
  std::function<void(std::string& bytes, const Layout& at, const TableFileVersion2& file)> damage;
  const char* what;
};

// GoogleTest finds this overload by argument type and prints the case's name in its output, where
// it would otherwise dump the raw bytes of the struct.
void PrintTo(const DamageCase& damage, std::ostream* out) { *out << damage.name; }

class TableFileVersion2Damage : public TableFileVersion2,
                                public ::testing::WithParamInterface<DamageCase> {
 public:
  std::size_t EncodingOf(const std::string& bytes, int field) const {
    return layout_.Encoding(bytes, field);
  }
};

// The damage must come before the resealing: with stale checksums the file would be refused for
// those, and the check under test would not be reached.
TEST_P(TableFileVersion2Damage, IsRefusedWithItsMessage) {
  std::string bytes = good_;
  GetParam().damage(bytes, layout_, *this);
  Reseal(bytes);
  ExpectRefused(bytes, GetParam().what);
}

using File = TableFileVersion2;

// Damage behind the checksums: each case is resealed (TableFileReseal.h).
const DamageCase kDamageCases[] = {
    {"UnknownEncoding",
     [](std::string& b, const Layout& at, const File&) { b[at.Encoding(b, 2)] = 9; },
     "the header is damaged (field 2, 'Name', has unknown encoding 9)"},
    {"NumberWithAnEncoding",
     [](std::string& b, const Layout& at, const File&) { b[at.Encoding(b, 1)] = 1; },
     "the header is damaged (field 1, 'CustNo', has unknown encoding 1)"},
    {"HeapWithAParameter",
     [](std::string& b, const Layout& at, const File&) {
       // The 32-bit parameter follows the one-byte encoding, hence the + 1. A heap has no use for
       // it, so anything but 0 is refused.
       Put<std::uint32_t>(b, at.Encoding(b, 7) + 1, 5);
     },
     "the header is damaged (field 7, 'Note', has parameter 5 where 0 was expected)"},
    {"DictionaryOfNoValues",
     [](std::string& b, const Layout& at, const File&) {
       // For a dictionary the parameter is its number of values. Zero cannot be right, since the
       // first value must be the empty text.
       Put<std::uint32_t>(b, at.Encoding(b, 2) + 1, 0);
     },
     "the header is damaged (field 2, 'Name', has a dictionary of no values)"},
    {"DictionaryCountOneMore",
     [](std::string& b, const Layout& at, const File&) {
       // The offsets number one more than the values: 5 values need 6 offsets of 4 bytes, 24 in
       // all, while a count of 6 asks for 7, or 28.
       Put<std::uint32_t>(b, at.Encoding(b, 2) + 1, 6);
     },
     "the file is damaged (block 5, the value offsets of field 'Name', has length 24 where 28 "
     "was expected)"},
    {"FixedWidthOneMore",
     [](std::string& b, const Layout& at, const File&) {
       // For fixed text the parameter is the width in bytes: 10 records of 2 bytes fill 20, but a
       // width of 3 asks for 30.
       Put<std::uint32_t>(b, at.Encoding(b, 6) + 1, 3);
     },
     "the file is damaged (block 14, the text of field 'Code', has length 20 where 30 was "
     "expected)"},
    {"NullBitsPastTheLastRecord",
     [](std::string& b, const Layout& at, const File&) { b[at.Block(1).payload + 1] |= 0x04; },
     "the file is damaged (the null bits of field 'CustNo' mark records past the last one)"},
    {"CodePastTheDictionary",
     [](std::string& b, const Layout& at, const File&) { b[at.Block(4).payload] = 5; },
     "the file is damaged (record 1 of field 'Name' has code 5, but its dictionary holds 5 "
     "values)"},
    {"NullRecordWithACode",
     [](std::string& b, const Layout& at, const File&) { b[at.Block(4).payload + 4] = 1; },
     "the file is damaged (record 5 of field 'Name' is null but holds code 1)"},
    {"DictionaryNotStartingEmpty",
     [](std::string& b, const Layout& at, const File&) {
       // The second offset is the end of the first value. Moving it from 0 to 1 gives that value
       // the "S" of "Smith", so it is no longer empty.
       Put<std::uint32_t>(b, at.Block(5).payload + 4, 1);
     },
     "the file is damaged (the first value of the dictionary of field 'Name' is not the empty "
     "text)"},
    {"DictionaryOutOfOrder",
     [](std::string& b, const Layout& at, const File&) {
       // "Smythe", the third value, made "Amythe": below "Smith" before it.
       b[at.Block(6).payload + LoadLE<std::uint32_t>(b.data() + at.Block(5).payload + 8)] = 'A';
     },
     "the file is damaged (value 3 of the dictionary of field 'Name' does not follow the one "
     "before it in order)"},
    {"DictionaryValueTwice",
     [](std::string& b, const Layout& at, const File&) {
       // "Smythe", the third value, made a second "Smith": a byte shorter, the later offsets with
       // it.
       const std::size_t third = LoadLE<std::uint32_t>(b.data() + at.Block(5).payload + 8);
       // The offsets begin 0, 0, 5, 11, so the third value starts at byte 5 and is 6 bytes long.
       // Equal neighbours are refused just as descending ones are.
       b.replace(at.Block(6).payload + third, 6, "Smith");
       // The ends of values 3 to 5 move down one, from 11, 26 and 35 to 10, 25 and 34, so that the
       // duplicate is the only thing wrong.
       for (std::size_t value = 3; value <= 5; ++value) {
         const std::size_t offsetAt = at.Block(5).payload + 4 * value;
         Put<std::uint32_t>(b, offsetAt, LoadLE<std::uint32_t>(b.data() + offsetAt) - 1);
       }
       // The block's length is stored as 64 bits at its header and has to shrink with the text,
       // from 35 to 34, or the lengths would disagree before the order is looked at.
       Put<std::uint64_t>(b, at.Block(6).header, at.Block(6).length - 1);
     },
     "the file is damaged (value 3 of the dictionary of field 'Name' does not follow the one "
     "before it in order)"},
    {"DictionaryValueNotUtf8",
     [](std::string& b, const Layout& at, const File&) {
       // The byte 0xff occurs nowhere in UTF-8. Only the last byte changes, so the value keeps its
       // length and its place in the order.
       b[at.Block(6).payload + at.Block(6).length - 1] = '\xff';  // in "日本語", the last
     },
     "the file is damaged (value 5 of the dictionary of field 'Name' is not UTF-8)"},
    {"DictionaryValueOutsideItsText",
     [](std::string& b, const Layout& at, const File&) {
       // Byte 16 holds the fifth offset, where value 4 ends and value 5 begins. It goes from 26 to
       // 1000, far past the 35 bytes of text.
       Put<std::uint32_t>(b, at.Block(5).payload + 16, 1000);
     },
     "the file is damaged (value 4 of the dictionary of field 'Name' ends outside its value "
     "text)"},
    {"FixedTextNotUtf8",
     [](std::string& b, const Layout& at, const File&) { b[at.Block(14).payload] = '\x80'; },
     "the file is damaged (record 1 of field 'Code' is not UTF-8)"},
    {"HeapOffsetMisplaced",
     [](std::string& b, const Layout& at, const File&) {
       // Record 1 takes 7 bytes of the heap, a length byte and the 6 of "note 0", so record 2 must
       // begin at 7; here it claims 8.
       Put<std::uint32_t>(b, at.Block(16).payload + 4,
                          LoadLE<std::uint32_t>(b.data() + at.Block(16).payload + 4) + 1);
     },
     "the file is damaged (record 2 of field 'Note' does not begin where the value before it "
     "ends)"},
    {"NullRecordsHeapOffsetMisplaced",
     [](std::string& b, const Layout& at, const File&) {
       // Record 9 is null: its offset must be where record 10's value begins.
       const std::size_t offsetAt = at.Block(16).payload + 4 * 8;
       Put<std::uint32_t>(b, offsetAt, LoadLE<std::uint32_t>(b.data() + offsetAt) + 1);
     },
     "the file is damaged (record 9 of field 'Note' does not begin where the value before it "
     "ends)"},
    {"HeapLengthPastTheHeap",
     [](std::string& b, const Layout& at, const File&) { b[at.Block(17).payload] = 0x7f; },
     "the file is damaged (record 1 of field 'Note' has a damaged length)"},
    {"HeapLengthLongerThanItNeeds",
     [](std::string& b, const Layout& at, const File&) {
       // "note 0" is 6 bytes: its length written in two bytes, 0x86 0x00, over "n".
       b[at.Block(17).payload] = '\x86';
       // The top bit of 0x86 announces another byte and its low bits give 6; the zero adds
       // nothing. The length still reads as 6, but is refused because one byte would have held it.
       b[at.Block(17).payload + 1] = '\0';
     },
     "the file is damaged (record 1 of field 'Note' has a damaged length)"},
    {"HeapValueNotUtf8",
     [](std::string& b, const Layout& at, const File&) { b[at.Block(17).payload + 2] = '\xc3'; },
     "the file is damaged (record 1 of field 'Note' is not UTF-8)"},
    {"HeapBytesAfterTheLastValue",
     [](std::string& b, const Layout& at, const File&) {
       b.insert(at.Block(17).payload + at.Block(17).length, 1, 'x');
       // The header must count the added byte, so that the block is well formed and the surplus
       // shows only once the last value has been read.
       Put<std::uint64_t>(b, at.Block(17).header, at.Block(17).length + 1);
     },
     "the file is damaged (the text of field 'Note' holds 1 unexpected byte after its last "
     "value)"},
    {"DateAfterYear9999",
     [](std::string& b, const Layout& at, const File&) {
       // Day 2958465 is 31 December 9999, counting from 30 December 1899, so this is the first day
       // out of range.
       Put<std::int32_t>(b, at.Block(10).payload, 2958466);
     },
     "the file is damaged (record 1 of field 'Joined' holds day 2958466, outside the years 1 to "
     "9999)"},
    {"FloatMinusInfinity",
     [](std::string& b, const Layout& at, const File&) {
       Put<double>(b, at.Block(8).payload, -std::numeric_limits<double>::infinity());
     },
     "the file is damaged (record 1 of field 'Balance' is infinite)"},
    {"ControlCharacterInName",
     [](std::string& b, const Layout& at, const File&) { b[at.Field(7) + 5] = '\x1b'; },
     "the header is damaged (field 7 has a control character in its name, '\\x1bote')"},
};

// Every row of the table becomes a test of its own, named after the case, so one can be run or
// fail alone.
INSTANTIATE_TEST_SUITE_P(Cases, TableFileVersion2Damage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
