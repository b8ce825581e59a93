// A damaged table file is refused with a message naming the file and the damage, and is left
// exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

#include "TableFileTestSupport.h"
#include "tablefile/TableFile.h"
#include "tablefile/TableFileFormat.h"

namespace {

using tablefile::LoadLE;

// The layout of the fixture's file, of version 1: the table of MakeTable(kRows), whose fields are
// CustNo (blocks 1-2), Name (3-5), Balance (6-7), Joined (8-9) and Active (10-11).
constexpr std::uint32_t kRows = 10;

// The blocks of the fixture's file, in order, as the messages name them.
const std::vector<std::string> kBlockNames = {
    "the null flags of field 'CustNo'", "the values of field 'CustNo'",
    "the null flags of field 'Name'",   "the text offsets of field 'Name'",
    "the text of field 'Name'",         "the null flags of field 'Balance'",
    "the values of field 'Balance'",    "the null flags of field 'Joined'",
    "the values of field 'Joined'",     "the null flags of field 'Active'",
    "the values of field 'Active'"};

// Damage is done to a file of version 1, kept in memory as good_ with its layout_, so that a test
// can spoil a chosen byte by field or block number instead of by a fixed offset.
class TableFileCorruption : public DamagedFileTest {
 protected:
  // Runs before each test and each damage case, so they all start from the same undamaged bytes.
  void SetUp() override {
    good_ = Version1Bytes(MakeTable(kRows));
    layout_ = Layout(good_);
    // The cases below ask for fields up to 5 and blocks up to 11, counted from 1. These checks
    // stop the test here if the layout differs, before a damage function writes at a wrong place.
    ASSERT_EQ(layout_.fields.size(), 5u);
    ASSERT_EQ(layout_.blocks.size(), 11u);
  }
};

// Length 0 has a message of its own, so the loop starts at 1. It ends one byte short of the
// header's end, because from there on the header is whole and a cut would fall in a block.
TEST_F(TableFileCorruption, TruncatedAtEveryLengthOfTheHeader) {
  ExpectRefused("", "the file is empty");
  // Even a prefix shorter than the magic number must be called truncated, since the bytes present
  // agree with it. The case ShortAndNotATableFile covers a short file whose bytes do not.
  for (std::size_t length = 1; length < layout_.headerEnd; ++length) {
    SCOPED_TRACE(length);
    ExpectRefused(good_.substr(0, length),
                  "the file is truncated (the header ends past the end of the file)");
  }
}

// The names are matched to blocks by position, so kBlockNames must keep the order in which the
// blocks stand in the file.
TEST_F(TableFileCorruption, TruncatedInsideEachBlock) {
  ExpectTruncatedInsideEachBlock(kBlockNames);
}

// Nothing is resealed here, so the stored checksum no longer fits the changed block and the
// refusal must come from that.
TEST_F(TableFileCorruption, FlippedByteInEachBlockFailsItsChecksum) {
  ExpectFlippedByteInEachBlockRefused(kBlockNames);
}

// One way to spoil the good file and the refusal it must cause. A case is a row of data, so adding
// one needs no new test body.
struct DamageCase {
  const char* name;
  // False where the message must come from the checksum itself, from a check that wins over it
  // such as the magic number or version, or from bytes that no checksum covers, such as a byte
  // after the last block.
  bool reseal;  // recompute the checksums, to reach the checks behind them
  // Changes bytes in place. The layout describes the file before the damage, so once a function
  // inserts or erases bytes, offsets behind that point no longer hold.
  std::function<void(std::string& bytes, const Layout& at)> damage;
  const char* what;
};

// GoogleTest finds this overload by the argument's type and uses it when it prints a parameter.
// Without it a failing case would be shown as a dump of the struct's raw bytes.
void PrintTo(const DamageCase& damage, std::ostream* out) { *out << damage.name; }

// Takes the good file and the refusal check from the corruption fixture and adds the parameter, so
// SetUp has run before a case touches the bytes.
class TableFileDamage : public TableFileCorruption,
                        public ::testing::WithParamInterface<DamageCase> {};

TEST_P(TableFileDamage, IsRefusedWithItsMessage) {
  // A copy is damaged, which keeps good_ in step with layout_.
  std::string bytes = good_;
  GetParam().damage(bytes, layout_);
  // This has to follow the damage: checksums computed earlier would not fit the changed bytes, and
  // the case would stop at a checksum mismatch instead of the check it aims at.
  if (GetParam().reseal) Reseal(bytes);
  ExpectRefused(bytes, GetParam().what);
}

// Fixed header offsets used here: version at 8, section length at 12, field count at 16, record
// count at 20. A descriptor holds its type at byte 0, its name's length at 3 and the name from 5.
// So with the field count lowered to 4, the fifth descriptor is left over: 5 bytes plus the 6 of
// "Active" make the 11 unexpected bytes. A section length of 4 is too short for the two counts,
// which take 8. With 11 records instead of 10, the first block should have 11 null flags, one byte
// each.
const DamageCase kDamageCases[] = {
    {"WrongMagic", false, [](std::string& b, auto&) { b[1] = 'X'; },
     "it is not a table file (wrong magic number)"},
    {"ShortAndNotATableFile", false, [](std::string& b, auto&) { b = "id,name\n"; },
     "it is not a table file (wrong magic number)"},
    {"WrongVersion", false, [](std::string& b, auto&) { Put<std::uint32_t>(b, 8, 4); },
     "the file has version 4, but only versions 1, 2 and 3 can be read"},
    {"VersionZero", false, [](std::string& b, auto&) { Put<std::uint32_t>(b, 8, 0); },
     "the file has version 0, but only versions 1, 2 and 3 can be read"},
    {"HeaderByteFlipped", false, [](std::string& b, const Layout& at) { b[at.Field(2) + 6] ^= 1; },
     "the header is damaged (checksum mismatch)"},
    {"HeaderChecksumFlipped", false,
     [](std::string& b, const Layout& at) { b[at.Block(1).header - 1] ^= 1; },
     "the header is damaged (checksum mismatch)"},
    {"SectionLengthPastTheEnd", false,
     [](std::string& b, auto&) { Put<std::uint32_t>(b, 12, static_cast<std::uint32_t>(b.size())); },
     "the file is truncated (the header ends past the end of the file)"},
    {"SectionLengthHuge", false,
     [](std::string& b, auto&) { Put<std::uint32_t>(b, 12, 0xFFFFFFFF); },
     "the file is truncated (the header ends past the end of the file)"},
    {"SectionTooShortForTheCounts", true,
     [](std::string& b, auto&) { Put<std::uint32_t>(b, 12, 4); },
     "the header is damaged (the field and record counts are missing)"},
    {"NoFields", true, [](std::string& b, auto&) { Put<std::uint32_t>(b, 16, 0); },
     "the header is damaged (the table has no fields)"},
    {"FieldCountPastTheDescriptors", true,
     [](std::string& b, auto&) { Put<std::uint32_t>(b, 16, 6); },
     "the header is damaged (field 6 ends past the end of the header)"},
    {"FieldCountHuge", true, [](std::string& b, auto&) { Put<std::uint32_t>(b, 16, 0xFFFFFFFF); },
     "the header is damaged (4294967295 field descriptors do not fit in it)"},
    {"FewerFieldsThanDescriptors", true,
     [](std::string& b, auto&) { Put<std::uint32_t>(b, 16, 4); },
     "the header is damaged (11 unexpected bytes after the field descriptors)"},
    {"NameLengthPastTheHeader", true,
     [](std::string& b, const Layout& at) { Put<std::uint16_t>(b, at.Field(5) + 3, 1000); },
     "the header is damaged (field 5 ends past the end of the header)"},
    {"EmptyName", true,
     [](std::string& b, const Layout& at) { Put<std::uint16_t>(b, at.Field(1) + 3, 0); },
     "the header is damaged (field 1 has no name)"},
    {"NameNotUtf8", true, [](std::string& b, const Layout& at) { b[at.Field(1) + 6] = '\xff'; },
     "the header is damaged (field 1 has a name that is not UTF-8)"},
    {"ControlCharacterInName", true,
     [](std::string& b, const Layout& at) { b[at.Field(1) + 6] = '\x01'; },
     "the header is damaged (field 1 has a control character in its name, 'C\\x01stNo')"},
    {"UnknownType", true, [](std::string& b, const Layout& at) { b[at.Field(2)] = 9; },
     "the header is damaged (field 2, 'Name', has unknown type 9)"},
    {"TypeZero", true, [](std::string& b, const Layout& at) { b[at.Field(3)] = 0; },
     "the header is damaged (field 3, 'Balance', has unknown type 0)"},
    {"DuplicateNameIgnoringCase", true,
     [](std::string& b, const Layout& at) { std::memcpy(&b[at.Field(4) + 5], "ACTIVE", 6); },
     "the header is damaged (the field name 'Active' appears twice)"},
    {"RecordCountOneMore", true,
     [](std::string& b, auto&) { Put<std::uint32_t>(b, 20, kRows + 1); },
     "the file is damaged (block 1, the null flags of field 'CustNo', has length 10 where 11 was "
     "expected)"},
    {"RecordCountHuge", true, [](std::string& b, auto&) { Put<std::uint32_t>(b, 20, 0xFFFFFFFF); },
     "the file is damaged (block 1, the null flags of field 'CustNo', has length 10 where "
     "4294967295 was expected)"},
    {"FixedBlockLengthWrong", true,
     [](std::string& b, const Layout& at) { Put<std::uint64_t>(b, at.Block(4).header, 81); },
     "the file is damaged (block 4, the text offsets of field 'Name', has length 81 where 80 was "
     "expected)"},
    {"FixedBlockLengthHuge", true,
     [](std::string& b, const Layout& at) { Put<std::uint64_t>(b, at.Block(7).header, ~0ULL); },
     "the file is damaged (block 7, the values of field 'Balance', has length 18446744073709551615 "
     "where 80 was expected)"},
    {"TextLengthPastTheEnd", true,
     [](std::string& b, const Layout& at) { Put<std::uint64_t>(b, at.Block(5).header, b.size()); },
     "the file is truncated (block 5, the text of field 'Name', ends past the end of the file)"},
    {"TextLengthHuge", true,
     [](std::string& b, const Layout& at) { Put<std::uint64_t>(b, at.Block(5).header, ~0ULL); },
     "the file is truncated (block 5, the text of field 'Name', ends past the end of the file)"},
    {"TextShorterThanItsOffsets", true,
     [](std::string& b, const Layout& at) {
       // The last byte of text goes and the stored length drops by one with it, so the following
       // blocks still line up and only the offsets disagree with the text.
       const BlockAt& text = at.Block(5);
       b.erase(text.payload + text.length - 1, 1);
       Put<std::uint64_t>(b, text.header, text.length - 1);
     },
     "the file is damaged (record 9 of field 'Name' points past the end of its text)"},
    {"TextOffsetWrapsAround", true,
     [](std::string& b, const Layout& at) {
       // An entry is a 4-byte offset followed by a 4-byte length. Both take their largest value,
       // so the end is 8589934590, which does not fit in 32 bits.
       Put<std::uint32_t>(b, at.Block(4).payload, 0xFFFFFFFF);
       Put<std::uint32_t>(b, at.Block(4).payload + 4, 0xFFFFFFFF);
     },
     "the file is damaged (record 1 of field 'Name' points past the end of its text)"},
    {"TextOffsetWrapsIn32BitsOnly", true,
     [](std::string& b, const Layout& at) {
       // The end is 4294967312, but added in 32 bits it wraps to 16, small enough to look like a
       // place inside the text. The refusal shows that the sum is taken in a wider type.
       Put<std::uint32_t>(b, at.Block(4).payload, 0xFFFFFFF0);
       Put<std::uint32_t>(b, at.Block(4).payload + 4, 0x20);
     },
     "the file is damaged (record 1 of field 'Name' points past the end of its text)"},
    {"TextNotUtf8", true, [](std::string& b, const Layout& at) { b[at.Block(5).payload] = '\xff'; },
     "the file is damaged (record 1 of field 'Name' is not UTF-8)"},
    {"TextCutInsideACharacter", true,
     [](std::string& b, const Layout& at) {
       // Record 4 is "日本語": end it inside its last character.
       const std::size_t lengthAt = at.Block(4).payload + 3 * 8 + 4;
       // Entries are 8 bytes, so record 4 starts at 24 and its length is at 28. The three
       // characters take 3 bytes each: a length of 9 becomes 8 and leaves two bytes of the last
       // one. The text block itself is unchanged.
       Put<std::uint32_t>(b, lengthAt, LoadLE<std::uint32_t>(b.data() + lengthAt) - 1);
     },
     "the file is damaged (record 4 of field 'Name' is not UTF-8)"},
    {"DateBeforeYearOne", true,
     [](std::string& b, const Layout& at) { Put<std::int32_t>(b, at.Block(9).payload, -700000); },
     "the file is damaged (record 1 of field 'Joined' holds day -700000, outside the years 1 to "
     "9999)"},
    {"FloatInfinite", true,
     [](std::string& b, const Layout& at) {
       // Values are 8 bytes wide, so byte 8 of the payload begins record 2, the one the message
       // names.
       Put<double>(b, at.Block(7).payload + 8, std::numeric_limits<double>::infinity());
     },
     "the file is damaged (record 2 of field 'Balance' is infinite)"},
    {"NullFlagNotABoolean", true,
     [](std::string& b, const Layout& at) { b[at.Block(1).payload + 2] = 2; },
     "the file is damaged (record 3 of field 'CustNo' has a null flag of 2)"},
    {"BooleanOutOfRange", true,
     [](std::string& b, const Layout& at) { Put<std::int32_t>(b, at.Block(11).payload, 7); },
     "the file is damaged (record 1 of field 'Active' holds 7, not a boolean)"},
    {"FloatNaN", true,
     [](std::string& b, const Layout& at) {
       // The same place as in FloatInfinite, but a different message: the two kinds of unusable
       // number are told apart.
       Put<double>(b, at.Block(7).payload + 8, std::nan(""));
     },
     "the file is damaged (record 2 of field 'Balance' is not a number)"},
    {"BytesAfterTheLastBlock", false, [](std::string& b, auto&) { b += "x"; },
     "the file is damaged (1 unexpected byte after the last block)"},
};

// The case's name becomes the end of the test's name, so it must be unique in the array and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TableFileDamage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The loaded table is dropped, as only the error's message matters to these tests.
std::string OpenError(const std::string& path) {
  return ErrorOf([&] { LoadTableFile(path); });
}

TEST(TableFileOpen, EachKindOfMissingOrUnusableFileHasItsMessage) {
  TempFolder folder;
  const std::string absent = folder.File("absent.cds");
  EXPECT_EQ(OpenError(absent), "Cannot open table file '" + absent + "': the file does not exist");
  // The parent in this path is a regular file once the next line has written it, so the system
  // reports "not a directory" rather than "no such file". Both must read as a missing file. The
  // write has to come after the check above, which needs the path to be absent.
  const std::string underAFile = folder.File("absent.cds/inner.cds");
  WriteBytes(absent, "x");
  EXPECT_EQ(OpenError(underAFile),
            "Cannot open table file '" + underAFile + "': the file does not exist");

  const std::string dir = folder.File("dir.cds");
  // Opening a folder for reading can succeed on POSIX systems and fail only at the read, so it
  // needs a message of its own.
  std::filesystem::create_directory(dir);
  EXPECT_EQ(OpenError(dir), "Cannot open table file '" + dir + "': it is a folder, not a file");

  const std::string pipe = folder.File("pipe.cds");  // would block a plain open
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // No process opens the pipe for writing, so a loader that waited for one would hang this test
  // instead of failing it.
  EXPECT_EQ(OpenError(pipe), "Cannot open table file '" + pipe + "': it is not a regular file");
}

TEST(TableFileOpen, UnreadableFile) {
  TempFolder folder;
  const std::string path = folder.File("private.cds");
  SaveTableFile(path, MakeTable(3));
  // The table is saved first, while the file can still be written. Removing it later depends on
  // the folder's permissions, not on the file's.
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  // Root can read a file whatever its mode, so under root the load would succeed and the test
  // would fail; the open is therefore tried without those rights.
  EXPECT_EQ(RunUnprivileged([&] { return OpenError(path); }),
            "Cannot open table file '" + path + "': the file cannot be read (Permission denied)");
}

}  // namespace
