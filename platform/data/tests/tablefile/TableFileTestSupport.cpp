/*
 * Builds table files byte by byte, finds where their parts lie, and checks how the loader refuses
 * damaged ones. MakeTable and MakeEncodedTable fill a ColumnStore with repeatable values,
 * Version1Bytes and Version2Bytes turn a store into file bytes, and Dump turns one into text for
 * comparison. Layout and Version3Layout walk such bytes to find the offsets a test wants to
 * damage. DamagedFileTest joins these steps: good_ and layout_ must describe the same file before
 * its checks cut or flip bytes and hand the result to ExpectRefused. EditedTable covers the other
 * path, where a loaded store and its change notes must stay in step until Append.
 */
#include "TableFileTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>
#include <xxhash.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "DBErrors.h"
#include "store/TextStore.h"
#include "tablefile/TableFile.h"
#include "tablefile/TableFileFormat.h"
#include "tablefile/TableFileSlots.h"

using tablefile::LoadLE;

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tablefile-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer, and
  // pattern holds the real folder name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // Readable by all, so that a test may look at it as another user.
  std::filesystem::permissions(
      path_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                 std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                 std::filesystem::perms::others_exec);
}

TempFolder::~TempFolder() {
  // A test may have taken away the folder's write permission, which would stop its entries from
  // being removed, so the owner's rights are restored first. Both calls report through an
  // error_code because a destructor must not throw.
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  // directory_iterator gives entries in no specified order; sorting lets tests compare against a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// A file that can't be opened gives an empty string, the same as an empty file. Binary mode keeps
// the bytes as they are on disk.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Replaces the whole content, so a shorter string leaves no tail of the old file behind.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes the header section first, apart from the file, because its size has to stand before it.
// Then come the blocks, column by column: null flags, values and, for text columns, the joined
// text.
std::string Version1Bytes(const ColumnStore& store) {
  using tablefile::AppendLE;
  std::string section;
  AppendLE<std::uint32_t>(section, static_cast<std::uint32_t>(store.FieldCount()));
  AppendLE<std::uint32_t>(section, store.RowCount());
  for (const FieldDef& field : store.Fields()) {
    AppendLE<std::uint8_t>(section, static_cast<std::uint8_t>(field.type));
    AppendLE<std::uint16_t>(section, field.size);
    AppendLE<std::uint16_t>(section, static_cast<std::uint16_t>(field.name.size()));
    section += field.name;
  }
  std::string bytes(tablefile::kMagic, sizeof tablefile::kMagic);
  AppendLE<std::uint32_t>(bytes, 1);
  AppendLE<std::uint32_t>(bytes, static_cast<std::uint32_t>(section.size()));
  bytes += section;
  // The header checksum covers everything written so far, magic and version included. It is
  // computed before the append, so it doesn't cover itself.
  AppendLE<std::uint64_t>(bytes, XXH3_64bits(bytes.data(), bytes.size()));
  const auto block = [&](const std::string& payload) {
    AppendLE<std::uint64_t>(bytes, payload.size());
    AppendLE<std::uint64_t>(bytes, XXH3_64bits(payload.data(), payload.size()));
    bytes += payload;
  };
  for (int column = 0; column < store.FieldCount(); ++column) {
    std::string nulls, values, text;
    for (std::uint32_t row = 0; row < store.RowCount(); ++row) {
      const bool null = store.IsNull(column, row);
      nulls += static_cast<char>(null ? 1 : 0);
      switch (store.Field(column).type) {
        case TFieldType::ftString: {
          const std::string_view value = null ? std::string_view() : store.Str(column, row);
          // The offset is the text block's length before this value is added. With MakeTable's
          // names, row 0 "Smith" gives {0, 5}, row 1, an empty text, gives {5, 0}, and row 4, a
          // null, gives {0, 0}; only the null flags tell a null from an empty text.
          AppendLE<std::uint32_t>(values, null ? 0 : static_cast<std::uint32_t>(text.size()));
          AppendLE<std::uint32_t>(values, static_cast<std::uint32_t>(value.size()));
          text += value;
          break;
        }
        case TFieldType::ftFloat:
          AppendLE<double>(values, store.Float(column, row));
          break;
        default:
          AppendLE<std::int32_t>(values, store.Int(column, row));
          break;
      }
    }
    block(nulls);
    block(values);
    if (store.Field(column).type == TFieldType::ftString) block(text);
  }
  return bytes;
}

// Differs from version 1 in two ways: each field descriptor ends with an encoding byte and a
// four-byte parameter, and the blocks are copies of the store's arrays in memory instead of values
// appended cell by cell.
std::string Version2Bytes(const ColumnStore& store) {
  using tablefile::AppendLE;
  std::string section;
  AppendLE<std::uint32_t>(section, static_cast<std::uint32_t>(store.FieldCount()));
  AppendLE<std::uint32_t>(section, store.RowCount());
  for (int column = 0; column < store.FieldCount(); ++column) {
    const FieldDef& field = store.Field(column);
    const TextStore& text = store.Col(column).text;
    AppendLE<std::uint8_t>(section, static_cast<std::uint8_t>(field.type));
    AppendLE<std::uint16_t>(section, field.size);
    AppendLE<std::uint16_t>(section, static_cast<std::uint16_t>(field.name.size()));
    section += field.name;
    const bool isText = field.type == TFieldType::ftString;
    AppendLE<std::uint8_t>(section, isText ? static_cast<std::uint8_t>(text.encoding) : 0);
    // The parameter is the number of dictionary entries or the fixed width in bytes; it stays 0
    // for a heap and for fields that aren't text.
    std::uint32_t parameter = 0;
    if (isText && text.encoding == TextEncoding::kDictionary) parameter = text.dict.Size();
    if (isText && text.encoding == TextEncoding::kFixed) parameter = text.width;
    AppendLE<std::uint32_t>(section, parameter);
  }
  std::string bytes(tablefile::kMagic, sizeof tablefile::kMagic);
  AppendLE<std::uint32_t>(bytes, 2);
  AppendLE<std::uint32_t>(bytes, static_cast<std::uint32_t>(section.size()));
  bytes += section;
  AppendLE<std::uint64_t>(bytes, XXH3_64bits(bytes.data(), bytes.size()));
  // Hashes the payload slice by slice and stores one sum combined from those. A payload of
  // kSliceSize + 1 bytes gives two slice sums, the second over a single byte; an empty payload
  // gives none.
  const auto block = [&](const void* data, std::size_t length) {
    const char* payload = static_cast<const char*>(data);
    std::vector<std::uint64_t> sums;
    for (std::size_t at = 0; at < length; at += tablefile::kSliceSize)
      sums.push_back(XXH3_64bits(payload + at, std::min(tablefile::kSliceSize, length - at)));
    AppendLE<std::uint64_t>(bytes, length);
    AppendLE<std::uint64_t>(bytes, tablefile::CombineSliceSums(sums.data(), sums.size()));
    bytes.append(payload, length);
  };
  const std::size_t rows = store.RowCount();
  for (int column = 0; column < store.FieldCount(); ++column) {
    const Column& c = store.Col(column);
    block(c.nulls.Words(), 8 * c.nulls.WordCount());
    switch (c.type) {
      case TFieldType::ftString:
        switch (c.text.encoding) {
          case TextEncoding::kDictionary:
            // The element type of the codes depends on the dictionary column, so the generic
            // lambda takes the width from the pointer it is given.
            c.text.WithCodes([&](const auto* codes) { block(codes, rows * sizeof *codes); });
            block(c.text.dict.Offsets().data(), 4 * c.text.dict.Offsets().size());
            block(c.text.dict.Bytes().data(), c.text.dict.Bytes().size());
            break;
          case TextEncoding::kHeap:
            block(c.text.offsets.data(), 4 * rows);
            block(c.text.bytes.data(), c.text.bytes.size());
            break;
          case TextEncoding::kFixed:
            block(c.text.bytes.data(), c.text.bytes.size());
            break;
        }
        break;
      case TFieldType::ftFloat:
        block(c.floats.data(), 8 * rows);
        break;
      default:
        block(c.ints.data(), 4 * rows);
        break;
    }
  }
  return bytes;
}

// Each field skips rows on its own cycle, and a skipped cell stays null as AppendRow left it. Row
// 0 has every cell set; CustNo is first null in row 3, Name in row 4, Balance in row 5, Joined in
// row 2 and Active in row 8. Because row 4 has no Name, the quoted name first appears in row 10,
// so a test that needs it must ask for at least 11 rows.
ColumnStore MakeTable(std::uint32_t rows) {
  ColumnStore store;
  store.AddField({"CustNo", TFieldType::ftInteger, 0});
  store.AddField({"Name", TFieldType::ftString, 20});
  store.AddField({"Balance", TFieldType::ftFloat, 0});
  store.AddField({"Joined", TFieldType::ftDate, 0});
  store.AddField({"Active", TFieldType::ftBoolean, 0});
  static const char* const kNames[] = {"Smith", "", "Zoë Ångström", "日本語", "O'Brien; \"quoted\"",
                                       "Smythe"};
  for (std::uint32_t i = 0; i < rows; ++i) {
    const std::uint32_t row = store.AppendRow();
    const auto n = static_cast<std::int32_t>(i);
    if (i % 7 != 3)
      store.SetInt(0, row, i == 1 ? std::numeric_limits<std::int32_t>::min() : n * 31 - 5);
    if (i % 5 != 4) store.SetString(1, row, kNames[i % 6]);
    if (i % 6 != 5) store.SetFloat(2, row, i == 2 ? -0.0 : n * 1.25 - 3.01);
    if (i % 4 != 2) store.SetInt(3, row, 36000 + n);
    if (i % 9 != 8) store.SetInt(4, row, n % 2);
  }
  return store;
}

// Copies MakeTable's cells one by one into a store with two more fields, leaving nulls unset. The
// new fields are columns 5 and 6 because they are added after the five copied ones.
ColumnStore MakeEncodedTable(std::uint32_t rows) {
  const ColumnStore base = MakeTable(rows);
  ColumnStore store;
  for (const FieldDef& field : base.Fields()) store.AddField(field);
  store.AddField({"Code", TFieldType::ftString, 2});
  store.AddField({"Note", TFieldType::ftString, 40});
  for (std::uint32_t row = 0; row < rows; ++row) {
    store.AppendRow();
    for (int column = 0; column < base.FieldCount(); ++column) {
      if (base.IsNull(column, row)) continue;
      switch (base.Field(column).type) {
        case TFieldType::ftString:
          store.SetString(column, row, base.Str(column, row));
          break;
        case TFieldType::ftFloat:
          store.SetFloat(column, row, base.Float(column, row));
          break;
        default:
          store.SetInt(column, row, base.Int(column, row));
          break;
      }
    }
    // Letter and digit cycle separately, so row 27 gives "B7" and the pairs repeat after 130 rows.
    // The closing 0 makes the array a C string.
    const char code[] = {static_cast<char>('A' + row % 26), static_cast<char>('0' + row % 10), 0};
    if (row % 4 != 1) store.SetString(5, row, code);
    if (row % 9 != 8)
      store.SetString(6, row, "note " + std::string(row % 7, '+') + std::to_string(row));
  }
  // Runs last, once all values are in, since the encodings are chosen to fit the values.
  // Version2Bytes relies on this step.
  store.ChooseEncodings();
  return store;
}

// Expects the whole bytes of an undamaged version 1 or 2 file, because it follows the stored
// counts and lengths without checking them.
Layout::Layout(const std::string& bytes) {
  const auto version = LoadLE<std::uint32_t>(bytes.data() + 8);
  const std::size_t section = tablefile::kPrefixSize;
  const auto fieldCount = LoadLE<std::uint32_t>(bytes.data() + section);
  std::size_t at = section + 8;
  for (std::uint32_t i = 0; i < fieldCount; ++i) {
    fields.push_back(at);
    // The name length lies 3 bytes into a descriptor, after the type byte and the two-byte size.
    // CustNo's descriptor thus takes 5 + 6 = 11 bytes in version 1 and 16 in version 2, with the
    // encoding byte and its parameter.
    at += tablefile::kDescriptorMinSize + LoadLE<std::uint16_t>(bytes.data() + at + 3) +
          (version >= 2 ? tablefile::kEncodingSize : 0);
  }
  headerEnd = at + tablefile::kChecksumSize;
  // Blocks follow one another without gaps up to the end of the file, so each stored length leads
  // to the next block's header.
  for (std::size_t pos = headerEnd; pos < bytes.size();) {
    const auto length = static_cast<std::size_t>(LoadLE<std::uint64_t>(bytes.data() + pos));
    blocks.push_back({pos, pos + tablefile::kBlockHeaderSize, length});
    pos += tablefile::kBlockHeaderSize + length;
  }
}

std::size_t Layout::Encoding(const std::string& bytes, int number) const {
  const std::size_t at = Field(number);
  return at + tablefile::kDescriptorMinSize + LoadLE<std::uint16_t>(bytes.data() + at + 3);
}

// ChooseSlot picks between the two slots, and the ends recorded in the chosen one bound the walk.
// Bytes past committedEnd are not looked at, and equal ends give no records.
Version3Layout::Version3Layout(const std::string& bytes) {
  using tablefile::kSlotAt;
  using tablefile::kSlotSize;
  const auto chosen = tablefile::ChooseSlot(bytes.data() + kSlotAt[0], bytes.data() + kSlotAt[1]);
  if (!chosen) throw std::runtime_error("no valid slot");
  slot = chosen->number;
  baseEnd = static_cast<std::size_t>(chosen->state.baseEnd);
  committedEnd = static_cast<std::size_t>(chosen->state.committedEnd);
  for (std::size_t at = baseEnd; at < committedEnd;) {
    records.push_back(at);
    // The length at the start of a record doesn't count the record's header, so both are added.
    at += tablefile::kRecordHeaderSize +
          static_cast<std::size_t>(LoadLE<std::uint64_t>(bytes.data() + at));
  }
}

EditedTable::EditedTable(const std::string& file) : path(file) {
  store = LoadTableFile(path, &identity);
  // Must follow the load: the tracker is given the number of rows that came from the file, before
  // any are inserted.
  changes = TableChanges(store.RowCount());
}

void EditedTable::SetString(int column, std::uint32_t row, std::string_view value) {
  store.SetString(column, row, value);
  changes.NoteChanged(row);
}

void EditedTable::SetInt(int column, std::uint32_t row, std::int32_t value) {
  store.SetInt(column, row, value);
  changes.NoteChanged(row);
}

void EditedTable::SetNull(int column, std::uint32_t row) {
  store.SetNull(column, row);
  changes.NoteChanged(row);
}

// The row is marked, not removed, so the numbers of the other rows stay valid for later edits.
void EditedTable::Delete(std::uint32_t row) {
  store.MarkDead(row);
  changes.NoteDeleted(row);
}

std::uint32_t EditedTable::Insert() { return store.AppendRow(); }

bool EditedTable::Append() { return AppendTableChanges(path, store, changes, identity); }

// Leaves out dead rows and never prints row numbers, so two stores with the same live records in
// the same order give the same text. Row 2 of MakeTable prints as 57|"Zoë Ångström"|-0|null|0|.
std::string Dump(const ColumnStore& store) {
  std::ostringstream out;
  // 17 significant digits are enough to tell any two different finite doubles apart.
  out.precision(17);
  for (const FieldDef& field : store.Fields())
    out << field.name << ':' << static_cast<int>(field.type) << ':' << field.size << ' ';
  out << '\n';
  for (std::uint32_t row = 0; row < store.RowCount(); ++row) {
    if (store.IsDead(row)) continue;
    for (int column = 0; column < store.FieldCount(); ++column) {
      if (store.IsNull(column, row)) {
        out << "null|";
        continue;
      }
      switch (store.Field(column).type) {
        case TFieldType::ftString:
          out << '"' << store.Str(column, row) << "\"|";
          break;
        case TFieldType::ftFloat:
          out << store.Float(column, row) << '|';
          break;
        default:
          out << store.Int(column, row) << '|';
          break;
      }
    }
    out << '\n';
  }
  return out.str();
}

// The text comes back through a pipe, since nothing the child changes in its memory reaches this
// process.
std::string RunInChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::close(fds[0]);
    const std::string text = body();
    (void)!::write(fds[1], text.data(), text.size());
    ::_exit(0);  // no test framework clean-up in the child
  }
  ::close(fds[1]);
  std::string text;
  char buffer[4096];
  // Reads until the child's end of the pipe is closed, and only then waits for the child. Waiting
  // first would hang on a text larger than the pipe holds, with the child stuck in its write.
  for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  ::close(fds[0]);
  ::waitpid(child, nullptr, 0);
  return text;
}

std::string RunUnprivileged(const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  // Giving up root can't be undone, so it happens in a child and the test process keeps its
  // rights.
  return RunInChild([&] {
    constexpr uid_t kNobody = 65534;
    // The group goes first, because after setuid the process no longer has the right to change it.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      return std::string("could not give up root");
    return body();
  });
}

// Catches EDBClient errors only; any other exception passes through to the caller.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EDBClient& error) {
    return error.Message();
  }
  return "no error";
}

// Compares the whole message, path included, so a refusal for another reason fails the test too. A
// load that succeeds is recorded as a failure without ending the function, and the file is still
// compared afterwards.
void DamagedFileTest::ExpectRefused(const std::string& bytes, const std::string& what) {
  WriteBytes(path_, bytes);
  try {
    LoadTableFile(path_);
    ADD_FAILURE() << "loaded a damaged file; expected: " << what;
  } catch (const EDBClient& error) {
    EXPECT_EQ(error.Message(), "Cannot open table file '" + path_ + "': " + what);
  }
  EXPECT_EQ(ReadBytes(path_), bytes) << "the refused file was changed";
}

void DamagedFileTest::ExpectTruncatedInsideEachBlock(const std::vector<std::string>& blockNames) {
  // A mismatch returns from this function at once, before blockNames could be indexed past its
  // end.
  ASSERT_EQ(blockNames.size(), layout_.blocks.size());
  for (std::size_t block = 0; block < layout_.blocks.size(); ++block) {
    const BlockAt& at = layout_.blocks[block];
    // Offset 9 leaves the eight-byte length and one byte of the checksum. The blocks need a
    // payload of at least one byte: with none, the halfway cut would leave the block complete.
    for (std::size_t cut :
         {at.header, at.header + 9, at.payload + at.length / 2, at.payload + at.length - 1}) {
      // The cuts within a block share one expected message, so the trace tells which of them
      // failed.
      SCOPED_TRACE(cut);
      ExpectRefused(good_.substr(0, cut), "the file is truncated (block " +
                                              std::to_string(block + 1) + ", " + blockNames[block] +
                                              ", ends past the end of the file)");
    }
  }
}

void DamagedFileTest::ExpectFlippedByteInEachBlockRefused(
    const std::vector<std::string>& blockNames) {
  ASSERT_EQ(blockNames.size(), layout_.blocks.size());
  for (std::size_t block = 0; block < layout_.blocks.size(); ++block) {
    // Starts from a fresh copy each time, so only one block is damaged and the message must name
    // that one.
    std::string bytes = good_;
    // Flips a single bit of the payload's last byte, which lies in its last slice. The stored
    // length stays right, so the checksum is what must catch it.
    bytes[layout_.blocks[block].payload + layout_.blocks[block].length - 1] ^= 0x20;
    ExpectRefused(bytes, "the file is damaged (block " + std::to_string(block + 1) + ", " +
                             blockNames[block] + ", fails its checksum)");
  }
}
