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

using tablefile::LoadLE;

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tablefile-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // Readable by all, so that a test may look at it as another user.
  std::filesystem::permissions(
      path_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                 std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                 std::filesystem::perms::others_exec);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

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
    const char code[] = {static_cast<char>('A' + row % 26), static_cast<char>('0' + row % 10), 0};
    if (row % 4 != 1) store.SetString(5, row, code);
    if (row % 9 != 8)
      store.SetString(6, row, "note " + std::string(row % 7, '+') + std::to_string(row));
  }
  store.ChooseEncodings();
  return store;
}

Layout::Layout(const std::string& bytes) {
  const auto version = LoadLE<std::uint32_t>(bytes.data() + 8);
  const std::size_t section = tablefile::kPrefixSize;
  const auto fieldCount = LoadLE<std::uint32_t>(bytes.data() + section);
  std::size_t at = section + 8;
  for (std::uint32_t i = 0; i < fieldCount; ++i) {
    fields.push_back(at);
    at += tablefile::kDescriptorMinSize + LoadLE<std::uint16_t>(bytes.data() + at + 3) +
          (version >= 2 ? tablefile::kEncodingSize : 0);
  }
  headerEnd = at + tablefile::kChecksumSize;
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

std::string Dump(const ColumnStore& store) {
  std::ostringstream out;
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
  for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  ::close(fds[0]);
  ::waitpid(child, nullptr, 0);
  return text;
}

std::string RunUnprivileged(const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  return RunInChild([&] {
    constexpr uid_t kNobody = 65534;
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      return std::string("could not give up root");
    return body();
  });
}

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EDBClient& error) {
    return error.Message();
  }
  return "no error";
}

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
  ASSERT_EQ(blockNames.size(), layout_.blocks.size());
  for (std::size_t block = 0; block < layout_.blocks.size(); ++block) {
    const BlockAt& at = layout_.blocks[block];
    for (std::size_t cut :
         {at.header, at.header + 9, at.payload + at.length / 2, at.payload + at.length - 1}) {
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
    std::string bytes = good_;
    bytes[layout_.blocks[block].payload + layout_.blocks[block].length - 1] ^= 0x20;
    ExpectRefused(bytes, "the file is damaged (block " + std::to_string(block + 1) + ", " +
                             blockNames[block] + ", fails its checksum)");
  }
}
