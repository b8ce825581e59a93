// The CSV reader and writer: RFC 4180 records, line numbers, UTF-8 checks, buffer boundaries.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "Csv.h"
#include "Utf8.h"

namespace {

// Each record as "<line>[field|field]", a quoted field in braces.
std::string Read(const std::string& csv, char delimiter = ',') {
  std::istringstream input(csv);
  CsvReader reader(input, delimiter);
  std::string out;
  while (reader.Next()) {
    // The line on which the record starts, even if a quoted field carries it over several.
    out += std::to_string(reader.Line()) + "[";
    for (const CsvField& field : reader.Fields()) {
      // The first field is known by its address, so the loop must bind by reference; a copy would
      // never match and a '|' would precede it.
      if (&field != reader.Fields().data()) out += "|";
      out += field.quoted ? "{" + field.text + "}" : field.text;
    }
    out += "]";
  }
  return out;
}

std::string ReadError(const std::string& csv) {
  try {
    // Records read before the error are dropped; only the message counts.
    Read(csv);
  } catch (const CsvError& error) {
    return error.Message();
  }
  return "no error";
}

TEST(CsvReader, Records) {
  const struct {
    std::string csv, records;
  } cases[] = {
      {"a,b\nc,d\n", "1[a|b]2[c|d]"},
      {"a,b\r\nc,d", "1[a|b]2[c|d]"},
      {"a\rb\r", "1[a]2[b]"},
      {"\"x,y\",\"say \"\"hi\"\"\"\r\n", "1[{x,y}|{say \"hi\"}]"},
      {"\"a\r\nb\",c\nd\n", "1[{a\r\nb}|c]3[d]"},
      {"\"a\nb\rc\",d\n", "1[{a\nb\rc}|d]"},
      {",,\n\"\",\n", "1[||]2[{}|]"},
      {"\xEF\xBB\xBF"
       "a,b\n",
       "1[a|b]"},
      {"a\n\nb\n", "1[a]2[]3[b]"},
      {"5'11\",x y \n", "1[5'11\"|x y ]"},
      {"a,", "1[a|]"},
      {"\"\"\"\"", "1[{\"}]"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.csv), c.records) << c.csv;
  EXPECT_EQ(Read("a;\"b;c\";d,e\n", ';'), "1[a|{b;c}|d,e]");
  EXPECT_EQ(Read("a\t,b\n", '\t'), "1[a|,b]");
}

TEST(CsvReader, MalformedInputNamesTheLine) {
  const struct {
    std::string csv, message;
  } cases[] = {
      {"a,\"bc\n", "line 1: a quoted field is not closed"},
      {"a\n\"x\ny\n", "line 2: a quoted field is not closed"},
      {"a\nb,\"ab\"c,d\n",
       "line 2, column 2: text follows the closing quote of a quoted field (a quote inside one is "
       "written twice)"},
      {"a,b\nc,\xff\n", "line 2, column 2: the text is not UTF-8; save the file as UTF-8"},
      {"a,\"x\r\ny\nz\xc3\"\n", "line 3, column 2: the text is not UTF-8; save the file as UTF-8"},
      {"\xff\xfe"
       "a",
       "line 1, column 1: the text is not UTF-8; save the file as UTF-8"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadError(c.csv), c.message) << c.csv;
}

// Bytes without end after a prefix, so that a runaway field is read without a file of its size.
class EndlessInput : public std::streambuf {
 public:
  explicit EndlessInput(std::string prefix) : prefix_(std::move(prefix)), fill_(4096, 'x') {
    // The read pointers lead into prefix_ itself, so the string must not change while the stream
    // is in use.
    setg(prefix_.data(), prefix_.data(), prefix_.data() + prefix_.size());
  }

 protected:
  int_type underflow() override {
    // Offers the same 4096 bytes again whenever they are used up and never reports the end, so
    // only the reader's own limit can stop the reading.
    setg(fill_.data(), fill_.data(), fill_.data() + fill_.size());
    return traits_type::to_int_type(fill_[0]);
  }

 private:
  std::string prefix_, fill_;
};

TEST(CsvReader, RunawayFieldIsRefusedAt64MiB) {
  for (const auto& [prefix, message] :
       {std::pair{"a\nb,\"",
                  "line 2, column 2: a quoted field runs on past 64 MiB; is its "
                  "closing quote missing?"},
        std::pair{"a\n", "line 2, column 1: a field is longer than 64 MiB"}}) {
    EndlessInput endless(prefix);
    std::istream input(&endless);
    CsvReader reader(input);
    // Each prefix ends its first record before the filler starts, so this one succeeds and the
    // next runs into the limit.
    ASSERT_TRUE(reader.Next());
    try {
      reader.Next();
      ADD_FAILURE() << "no error";
    } catch (const CsvError& error) {
      EXPECT_EQ(error.Message(), message);
    }
  }
}

TEST(CsvReader, FieldsPastTheLimitAreCountedNotKept) {
  std::istringstream input("a,b,c,d,e\n1,2\n");
  CsvReader reader(input);
  reader.SetFieldLimit(2);
  ASSERT_TRUE(reader.Next());
  // All five fields are counted, so that an error can give the true number, while only the first
  // two are stored.
  EXPECT_EQ(reader.FieldCount(), 5u);
  ASSERT_EQ(reader.Fields().size(), 2u);
  EXPECT_EQ(reader.Fields()[1].text, "b");
  ASSERT_TRUE(reader.Next());
  // The count starts anew with each record.
  EXPECT_EQ(reader.FieldCount(), 2u);
}

// The reader takes its input 1 MiB at a time: every byte of a tricky record is put on the seam.
TEST(CsvReader, BufferSeamsAreInvisible) {
  const std::string tricky = "\"a\"\"b\r\nc\",\"\"\r\n\xc3\xab,\"x\"\r\n";
  for (std::size_t shift = 0; shift <= tricky.size(); ++shift) {
    // Padding and its line end make 2^20 - shift bytes, so byte number shift of the tricky text is
    // the first of the second block. Shift 0 puts the whole text behind the seam, and the last
    // shift puts it all before.
    const std::string padding((std::size_t{1} << 20) - 1 - shift, 'p');
    std::istringstream input(padding + "\n" + tricky);
    CsvReader reader(input);
    ASSERT_TRUE(reader.Next());
    ASSERT_EQ(reader.Fields()[0].text.size(), padding.size());
    std::string records;
    while (reader.Next()) {
      records += std::to_string(reader.Line()) + ":";
      for (const CsvField& field : reader.Fields()) records += "[" + field.text + "]";
    }
    EXPECT_EQ(records, "2:[a\"b\r\nc][]4:[\xc3\xab][x]") << "shift " << shift;
    EXPECT_EQ(reader.BytesRead(), padding.size() + 1 + tricky.size());
  }
}

TEST(CsvWriter, OutputReadsBack) {
  // The first value would be taken for a byte order mark if it were not quoted.
  const std::vector<std::string> values = {
      "\uFEFF at the start", "",         "plain",    "a,b",      "say \"hi\"",
      "two\r\nlines",        "cr\ronly", " spaced ", "Zoë 東京", "\"",
      "\"\"\r\n\""};
  std::string csv;
  CsvWriter writer([&](std::string_view bytes) { csv += bytes; });
  for (const std::string& value : values) {
    writer.Text(value);
    // A blank after each value checks that the two stay apart: an empty text comes back quoted, a
    // blank does not.
    writer.Blank();
    writer.EndRecord();
  }
  // The writer may still hold bytes, so csv is complete only after this.
  writer.Flush();

  std::istringstream input(csv);
  CsvReader reader(input);
  for (const std::string& value : values) {
    ASSERT_TRUE(reader.Next());
    ASSERT_EQ(reader.FieldCount(), 2u);
    EXPECT_EQ(reader.Fields()[0].text, value);
    EXPECT_TRUE(reader.Fields()[1].text.empty() && !reader.Fields()[1].quoted);
  }
  EXPECT_FALSE(reader.Next());
}

TEST(CsvWriter, QuotesOnlyWhereNeeded) {
  std::string csv;
  CsvWriter writer([&](std::string_view bytes) { csv += bytes; });
  // The empty text is quoted to differ from a blank. Spaces at the ends need no quotes, as the
  // reader keeps them, and ';' needs them only where it is the delimiter.
  for (std::string_view value : {"plain", "", "a,b", "x\"y", "a\nb", "a\rb", " pad ", "a;b"})
    writer.Text(value);
  writer.Blank();
  writer.EndRecord();
  writer.Flush();
  EXPECT_EQ(csv, "plain,\"\",\"a,b\",\"x\"\"y\",\"a\nb\",\"a\rb\", pad ,a;b,\n");

  std::string semicolons;
  CsvWriter other([&](std::string_view bytes) { semicolons += bytes; }, ';');
  other.Text("a,b");
  other.Text("a;b");
  other.EndRecord();
  other.Flush();
  EXPECT_EQ(semicolons, "a,b;\"a;b\"\n");
}

TEST(Utf8, FindsTheFirstInvalidByte) {
  // The result is where the bad sequence starts, not where it breaks: in "a\xe6\x9d" that is 1,
  // the lead byte. A zero byte is refused too, although UTF-8 allows it; that case passes its
  // length because the literal would otherwise end at the zero.
  const struct {
    std::string text;
    std::size_t bad;
  } cases[] = {
      {"", std::string::npos},
      {"Zoë, Müller, 東京", std::string::npos},
      {"\xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf \xed\x9f\xbf",
       std::string::npos},  // U+1F600, U+10FFFF, U+D7FF
      {"ab\xff", 2},
      {"\x80", 0},
      {"\xc0\xaf", 0},          // overlong '/'
      {"\xe0\x80\xaf", 0},      // overlong, three bytes
      {"\xed\xa0\x80", 0},      // a surrogate
      {"\xf4\x90\x80\x80", 0},  // past U+10FFFF
      {"\xf5\x80\x80\x80", 0},
      {"a\xe6\x9d", 1},  // cut short
      {"a\xe6x\x9d", 1},
      {std::string("x\0y", 3), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(FindInvalidUtf8(c.text), c.bad) << c.text;
  // Counts characters, not bytes: 3 + 1 + 2 = 6, in 11 bytes.
  EXPECT_EQ(Utf8Length("Zoë 東京"), 6u);
}

}  // namespace
