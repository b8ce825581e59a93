// The current version of the table file: its base in compressed slices, its header slots and
// its log of change records, each damage refused with its message (an uncommitted tail, or a slot
// torn by a commit that did not finish, read past), and a file never changed by reading it.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "TableFileTestSupport.h"
#include "tablefile/TableFile.h"
#include "tablefile/TableFileFormat.h"
#include "tablefile/TableFileHeader.h"

namespace {

using tablefile::kRecordHeaderSize;
using tablefile::kSlotAt;
using tablefile::LoadLE;

constexpr std::uint32_t kRows = 30;

// Three states of one file: the base alone (a table of kRows), then one change record (record 2
// renamed, record 4 deleted), then another (record 7's Active set null, one record inserted).
class TableFileVersion3 : public DamagedFileTest {
 protected:
  void SetUp() override {
    SaveTableFile(path_, MakeEncodedTable(kRows));
    states_.push_back(Dump(LoadTableFile(path_)));
    {
      EditedTable table(path_);
      table.SetString(1, 1, "Renamed");
      table.Delete(3);
      ASSERT_TRUE(table.Append());
      states_.push_back(Dump(table.store));
    }
    {
      EditedTable table(path_);
      table.SetNull(4, 6);
      const std::uint32_t row = table.Insert();
      table.SetInt(0, row, 4242);
      table.SetString(6, row, "inserted");
      ASSERT_TRUE(table.Append());
      states_.push_back(Dump(table.store));
    }
    good_ = ReadBytes(path_);
    at_ = Version3Layout(good_);
    ASSERT_EQ(at_.records.size(), 2u);
  }

  // What the file holds when it loads; "refused" when it does not.
  std::string Loaded(const std::string& bytes) {
    WriteBytes(path_, bytes);
    std::string state;
    try {
      state = Dump(LoadTableFile(path_));
    } catch (const EDBClient&) {
      state = "refused";
    }
    EXPECT_EQ(ReadBytes(path_), bytes) << "reading changed the file";
    return state;
  }

  std::vector<std::string> states_;
  Version3Layout at_;
};

TEST_F(TableFileVersion3, TheLogLoadsAsTheWholeTableWrittenAgainWould) {
  EXPECT_EQ(Loaded(good_), states_[2]);
  const ColumnStore loaded = LoadTableFile(path_);
  const std::string whole = folder_.File("whole.cds");
  SaveTableFile(whole, loaded);
  EXPECT_EQ(Dump(LoadTableFile(whole)), states_[2]);
  EXPECT_LT(ReadBytes(whole).size(), good_.size());  // the deleted record dropped, no log
}

// A writer that stopped before its commit leaves bytes past the committed end, which readers
// ignore; the next writer cuts them off.
TEST_F(TableFileVersion3, AnUncommittedTailIsIgnoredAndCutOffByTheNextWriter) {
  EXPECT_EQ(Loaded(good_ + std::string(100, 'x')), states_[2]);
  EXPECT_EQ(Loaded(good_ + good_.substr(at_.records[1])), states_[2]);
  EditedTable table(path_);
  table.SetString(1, 0, "After the tail");
  ASSERT_TRUE(table.Append());
  const std::string bytes = ReadBytes(path_);
  const Version3Layout after(bytes);
  EXPECT_EQ(after.records.size(), 3u);
  EXPECT_EQ(after.records[2], good_.size());
  EXPECT_EQ(bytes.size(), after.committedEnd);
  EXPECT_EQ(Dump(LoadTableFile(path_)), Dump(table.store));
}

// The slot of the last commit torn or damaged: the other slot's state, the one before it.
TEST_F(TableFileVersion3, ADamagedSlotLeavesTheStateOfTheOther) {
  ASSERT_EQ(at_.slot, 1);  // generation 3
  std::string torn = good_;
  torn[kSlotAt[0] + 3] ^= 1;
  EXPECT_EQ(Loaded(torn), states_[1]);
  std::string zeroed = good_;
  std::fill_n(zeroed.begin() + kSlotAt[0], tablefile::kSlotSize, '\0');
  EXPECT_EQ(Loaded(zeroed), states_[1]);
  // A slot resealed into the other's place is not taken: odd generations live in slot 1.
  std::string moved = good_;
  moved.replace(kSlotAt[1], tablefile::kSlotSize, good_.substr(kSlotAt[0], tablefile::kSlotSize));
  std::fill_n(moved.begin() + kSlotAt[0], tablefile::kSlotSize, '\0');
  ExpectRefused(moved, "the file is damaged (neither header slot is valid)");
}

TEST_F(TableFileVersion3, TruncatedAtEveryLength) {
  for (std::size_t length = 1; length < good_.size(); ++length) {
    SCOPED_TRACE(length);
    const std::string cut = good_.substr(0, length);
    if (length < tablefile::kPrefixSize || length < tablefile::kBaseAt)
      ExpectRefused(cut, "the file is truncated (the header ends past the end of the file)");
    else
      ExpectRefused(cut, "the file is truncated (header slot 1 says it holds " +
                             std::to_string(good_.size()) + " bytes, but it has " +
                             std::to_string(length) + ")");
  }
}

// A byte changed anywhere: refused, or, where no check covers it (the zero bytes after the
// magic number and after each slot) or where it only tears the newest slot, read as a state the
// file had.
TEST_F(TableFileVersion3, AByteChangedAtEveryOffset) {
  int refused = 0, unchecked = 0, older = 0;
  for (std::size_t at = 0; at < good_.size(); ++at) {
    std::string bytes = good_;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x41);
    const std::string state = Loaded(bytes);
    if (state == "refused") {
      ++refused;
    } else if (state == states_[2]) {
      ++unchecked;
      const bool padding = (at >= 12 && at < kSlotAt[0]) ||
                           (at >= kSlotAt[0] + tablefile::kSlotSize && at < kSlotAt[1]) ||
                           (at >= kSlotAt[1] && at < tablefile::kBaseAt);
      EXPECT_TRUE(padding) << "a change at " << at << " went unseen";
    } else {
      EXPECT_EQ(state, states_[1]) << "at " << at;
      EXPECT_TRUE(at >= kSlotAt[0] && at < kSlotAt[0] + tablefile::kSlotSize) << at;
      ++older;
    }
  }
  EXPECT_EQ(older, static_cast<int>(tablefile::kSlotSize));
  EXPECT_GT(refused, 0);
  EXPECT_GT(unchecked, 0);
}

struct DamageCase {
  const char* name;
  std::function<void(std::string& bytes, const Version3Layout& at)> damage;
  const char* what;
};

void PrintTo(const DamageCase& damage, std::ostream* out) { *out << damage.name; }

class TableFileVersion3Damage : public TableFileVersion3,
                                public ::testing::WithParamInterface<DamageCase> {};

TEST_P(TableFileVersion3Damage, IsRefusedWithItsMessage) {
  std::string bytes = good_;
  GetParam().damage(bytes, at_);
  Reseal(bytes);
  ExpectRefused(bytes, GetParam().what);
}

// The first record's decoded bytes begin with: records before (0), deleted count (4), deleted
// numbers, changed count, changed numbers, inserted count, then the cells.
std::size_t FirstRecord(const Version3Layout& at) { return at.records[0] + kRecordHeaderSize; }

// Where slice `index` of block `number` is stored.
tablefile::StoredSlice SliceOf(const std::string& bytes, int number, std::size_t index = 0) {
  tablefile::MemorySource source(bytes.data(), bytes.size());
  const std::string path = "layout";
  const tablefile::Refusal refusal(path);
  const tablefile::FileHeader header = tablefile::ReadFileHeader(source, refusal);
  return tablefile::ReadBlockDirectory(source, header,
                                       refusal)[static_cast<std::size_t>(number - 1)]
      .slices[index];
}

// Damage behind the checksums: each case is resealed (TableFileReseal.h).
const DamageCase kDamageCases[] = {
    {"SlotNamesALengthPastTheEnd",
     [](std::string& b, const Version3Layout&) {
       Put<std::uint64_t>(b, kSlotAt[0] + 16, b.size() + 1);
     },
     "the file is truncated (header slot 1 says it holds 13730 bytes, but it has 13729)"},
    {"SlotBaseEndPastItsCommittedEnd",
     [](std::string& b, const Version3Layout& at) {
       Put<std::uint64_t>(b, kSlotAt[0] + 8, at.committedEnd + 1);
     },
     "the file is damaged (header slot 1 gives a base end of 13730 and a committed end of 13729 "
     "for 2 log records, which do not fit together)"},
    {"SlotCountsMoreRecordsThanTheLogHolds",
     [](std::string& b, const Version3Layout&) { Put<std::uint64_t>(b, kSlotAt[0] + 24, 3); },
     "the file is damaged (log record 3 ends past the committed end)"},
    {"SlotCountsFewerRecordsThanTheLogHolds",
     [](std::string& b, const Version3Layout&) { Put<std::uint64_t>(b, kSlotAt[0] + 24, 1); },
     "the file is damaged (106 unexpected bytes after the last log record)"},
    {"RecordNumberedOutOfTurn",
     [](std::string& b, const Version3Layout& at) { Put<std::uint64_t>(b, at.records[1] + 16, 7); },
     "the file is damaged (log record 2 has the number 7)"},
    {"RecordLongerThanTheLog",
     [](std::string& b, const Version3Layout& at) {
       Put<std::uint64_t>(b, at.records[1], 1000);
       Put<std::uint64_t>(b, at.records[1] + 8, 1000);
     },
     "the file is damaged (log record 2 ends past the committed end)"},
    {"RecordStoredLongerThanItIs",
     [](std::string& b, const Version3Layout& at) { Put<std::uint64_t>(b, at.records[1] + 8, 3); },
     "the file is damaged (log record 2 is stored longer than it is)"},
    {"RecordClaimsToBeCompressed",
     [](std::string& b, const Version3Layout& at) {
       Put<std::uint64_t>(b, at.records[1] + 8, 1'000'000);
     },
     "the file is damaged (log record 2 does not decode)"},
    {"RecordBeginsAtAnotherCount",
     [](std::string& b, const Version3Layout& at) { Put<std::uint32_t>(b, FirstRecord(at), 29); },
     "the file is damaged (log record 1 begins at 29 records, but the table has 30 then)"},
    {"RecordChangesARecordPastTheTable",
     [](std::string& b, const Version3Layout& at) {
       Put<std::uint32_t>(b, FirstRecord(at) + 16, 30);
     },
     "the file is damaged (log record 1 changes record 31, past the table's 30 records)"},
    {"RecordDeletesARecordPastTheTable",
     [](std::string& b, const Version3Layout& at) {
       Put<std::uint32_t>(b, FirstRecord(at) + 8, 1000);
     },
     "the file is damaged (log record 1 deletes record 1001, past the table's 30 records)"},
    {"RecordChangesTheRecordItDeletes",
     [](std::string& b, const Version3Layout& at) {
       Put<std::uint32_t>(b, FirstRecord(at) + 16, 3);
     },
     "the file is damaged (log record 1 both changes and deletes record 4)"},
    {"RecordDeletesARecordDeletedBefore",
     [](std::string& b, const Version3Layout& at) {
       // The second record, made to delete record 4 as well, which the first deleted.
       const std::size_t second = at.records[1];
       Put<std::uint32_t>(b, second + kRecordHeaderSize + 4, 1);
       b.insert(second + kRecordHeaderSize + 8, std::string("\x03\0\0\0", 4));
       Put<std::uint64_t>(b, second, LoadLE<std::uint64_t>(b.data() + second) + 4);
       Put<std::uint64_t>(b, second + 8, LoadLE<std::uint64_t>(b.data() + second + 8) + 4);
       Put<std::uint64_t>(b, kSlotAt[0] + 16, at.committedEnd + 4);
     },
     "the file is damaged (log record 2 deletes record 4, which is deleted already)"},
    {"RecordChangesARecordDeletedBefore",
     [](std::string& b, const Version3Layout& at) {
       Put<std::uint32_t>(b, at.records[1] + kRecordHeaderSize + 12, 3);
     },
     "the file is damaged (log record 2 changes record 4, which is deleted)"},
    {"RecordCountOfChangesPastItsBytes",
     [](std::string& b, const Version3Layout& at) {
       Put<std::uint32_t>(b, FirstRecord(at) + 12, 0x40000000);
     },
     "the file is damaged (log record 1 ends before its cells do)"},
    {"RecordBooleanOutOfRange",
     [](std::string& b, const Version3Layout& at) {
       // The cells of the record changed, record 2: CustNo (a null byte, an i32), Name ("Renamed"
       // after its length), Balance (an f64), Joined (an i32), then Active's null byte and i32.
       Put<std::int32_t>(b, FirstRecord(at) + 24 + 5 + 9 + 9 + 5 + 1, 7);
     },
     "the file is damaged (log record 1 gives record 2 of field 'Active' 7, not a boolean)"},
    {"RecordHoldsBytesAfterItsCells",
     [](std::string& b, const Version3Layout& at) {
       const std::size_t second = at.records[1];
       b.insert(second, 1, '\0');
       Put<std::uint64_t>(b, at.records[0], LoadLE<std::uint64_t>(b.data() + at.records[0]) + 1);
       Put<std::uint64_t>(b, at.records[0] + 8,
                          LoadLE<std::uint64_t>(b.data() + at.records[0] + 8) + 1);
       Put<std::uint64_t>(b, kSlotAt[0] + 16, at.committedEnd + 1);
       Put<std::uint64_t>(b, kSlotAt[1] + 16, second + 1);
     },
     "the file is damaged (log record 1 holds 1 unexpected byte after its cells)"},
    {"BlockSliceInAnUnknownCodec",
     [](std::string& b, const Version3Layout&) {
       b[tablefile::kBaseAt + LoadLE<std::uint32_t>(b.data() + tablefile::kBaseAt) + 12 + 16] = 9;
     },
     "the file is damaged (block 1, the null bits of field 'CustNo', has slice 1 in unknown codec "
     "9)"},
    {"PackedSliceOfTooManyBits",
     [](std::string& b, const Version3Layout&) {
       const tablefile::StoredSlice slice = SliceOf(b, 10);
       ASSERT_EQ(slice.codec, tablefile::SliceCodec::kPacked);
       b[slice.offset + 8] = 40;
     },
     "the file is damaged (block 10, the values of field 'Joined', holds slice 1, which does not "
     "decode)"},
    {"PackedSliceBeyondItsWidth",
     [](std::string& b, const Version3Layout&) {
       // The codes of Name, one byte each: a reference of 300 cannot be one.
       const tablefile::StoredSlice slice = SliceOf(b, 4);
       ASSERT_EQ(slice.codec, tablefile::SliceCodec::kPacked);
       Put<std::int64_t>(b, slice.offset, 300);
     },
     "the file is damaged (block 4, the codes of field 'Name', holds slice 1, which does not "
     "decode)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TableFileVersion3Damage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
