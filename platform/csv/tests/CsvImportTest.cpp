// CSV import and export: type inference, the errors and their lines, the text forms of values,
// and the round trip import -> export -> import.
#include <gtest/gtest.h>

#include <sstream>

#include "Csv.h"
#include "CsvExport.h"
#include "CsvImport.h"
#include "SysUtils.h"
#include "ValueText.h"

namespace {

// Imports small CSV texts from memory and compares the tables, reports and error messages that
// result. Import and ImportError take field types as the text ParseTypeList reads and use the
// comma and the standard forms; tests that need another delimiter, TValueForms or an ImportReport
// call ImportCsv directly. Types, Cell and Export turn a ColumnStore back into text, so that
// expectations are plain strings. The round trip test joins both directions by importing what it
// has just exported.
ColumnStore Import(const std::string& csv, const std::string& types = "") {
  std::istringstream input(csv);
  return ImportCsv(input, ImportOptions{',', ParseTypeList(types), {}});
}

// Catches CsvError alone, so an exception of another kind fails the test instead of being compared
// as a message.
std::string ImportError(const std::string& csv, const std::string& types = "") {
  try {
    Import(csv, types);
  } catch (const CsvError& error) {
    return error.Message();
  }
  return "no error";
}

std::string Export(const ColumnStore& table) {
  std::string csv;
  CsvWriter writer([&](std::string_view bytes) { csv += bytes; });
  // Nothing is flushed here, so ExportCsv must have handed every byte to the callback when it
  // returns.
  ExportCsv(table, writer);
  return csv;
}

std::string Types(const ColumnStore& table) {
  std::string types;
  for (const FieldDef& field : table.Fields())
    types += (types.empty() ? "" : " ") + field.name + ":" + FieldTypeWord(field.type);
  return types;
}

// A cell as text, its type's storage shown, so that two tables compare cell by cell.
std::string Cell(const ColumnStore& table, int column, std::uint32_t row) {
  // Null is asked first, because a null text cell and an empty one must differ: the one gives
  // <null>, the other two quotes with nothing between.
  if (table.IsNull(column, row)) return "<null>";
  switch (table.Field(column).type) {
    case TFieldType::ftString:
      return std::string(1, '\'').append(table.Str(column, row)).append(1, '\'');
    case TFieldType::ftFloat:
      return FloatToStr(table.Float(column, row));
    // Integers, dates and booleans share the integer storage, so a date compares as its day number
    // and a boolean as 1 or 0.
    default:
      return std::to_string(table.Int(column, row));
  }
}

// A failed ASSERT leaves only this function, not the calling test. The two at the top guard the
// loops, which index both tables by the counts of the first.
void ExpectSameTables(const ColumnStore& a, const ColumnStore& b) {
  ASSERT_EQ(Types(a), Types(b));
  ASSERT_EQ(a.RowCount(), b.RowCount());
  for (int column = 0; column < a.FieldCount(); ++column) {
    EXPECT_EQ(a.Field(column).size, b.Field(column).size) << a.Field(column).name;
    for (std::uint32_t row = 0; row < a.RowCount(); ++row)
      EXPECT_EQ(Cell(a, column, row), Cell(b, column, row))
          << a.Field(column).name << " row " << row;
  }
}

// Where a value fits several types the order decides: "1" and "0" infer as integer although
// ParseBoolean takes them too. An unquoted blank is null and rules out no type, while a quoted
// empty string is a text value and makes the field text. A field with no values at all is text.
TEST(CsvImport, InfersTheNarrowestTypeOfEveryValue) {
  // The limits are tested from both sides. 2147483648 is one past the 32-bit range and becomes a
  // float; 4111111111111111 lies below 2^53, so a double holds it exactly; 12345678901234567890
  // has more digits than a double keeps and stays text.
  const struct {
    std::vector<std::string> cells;  // raw CSV, one per line; "" is a blank
    const char* type;
  } cases[] = {
      {{"1", "-2", "+3", "2147483647", "-2147483648"}, "integer"},
      {{"0", "-0", "", "7"}, "integer"},
      {{"\"1\"", "\"2\""}, "integer"},
      {{"1", "2.5"}, "float"},
      {{"2147483648"}, "float"},
      {{"1e3", ".5", "-0.25", "12.50"}, "float"},
      {{"0.30000000000000004", "4111111111111111"}, "float"},
      {{"01234", "5"}, "text"},
      {{"00.5"}, "text"},
      {{"12345678901234567890"}, "text"},
      {{"nan"}, "text"},
      {{"inf"}, "text"},
      {{" 1"}, "text"},
      {{"2024-01-05", "1999-12-31", "2000-2-29"}, "date"},
      {{"2024-02-30"}, "text"},
      {{"2024-01-05 10:30"}, "text"},
      {{"true", "FALSE", "True"}, "boolean"},
      {{"true", "yes"}, "text"},
      {{"1", "0"}, "integer"},
      {{"1", "\"\""}, "text"},
      {{"", ""}, "text"},
      {{}, "text"},
  };
  for (const auto& c : cases) {
    std::string csv = "X\n";
    for (const std::string& cell : c.cells) csv += cell + "\n";
    const ColumnStore table = Import(csv);
    EXPECT_EQ(FieldTypeWord(table.Field(0).type), std::string(c.type)) << csv;
    // With a single field an empty line is a row with a null, so the two blank cells still give
    // two rows.
    EXPECT_EQ(table.RowCount(), c.cells.size()) << csv;
  }
}

TEST(CsvImport, GivenTypesOverrideInference) {
  // The list names "zip" and "flag" while the header has "Zip" and "Flag": names match in any
  // case, and the table keeps the header's spelling.
  const ColumnStore table = Import("Zip,Code,Flag,When\n01234,1,1,2024-01-05\n,2,0,\n",
                                   "zip:text,Code:float,flag:boolean,When:text");
  EXPECT_EQ(Types(table), "Zip:text Code:float Flag:boolean When:text");
  EXPECT_EQ(table.Str(0, 0), "01234");
  // The unquoted blank is null even in a field given as text.
  EXPECT_TRUE(table.IsNull(0, 1));
  EXPECT_EQ(table.Float(1, 1), 2.0);
  // "1" is read as true only because the type is given; inference would have made this field an
  // integer.
  EXPECT_EQ(table.Int(2, 0), 1);
  EXPECT_EQ(table.Str(3, 0), "2024-01-05");
}

TEST(CsvImport, TextSizeIsTheLongestValueInCharacters) {
  const ColumnStore table = Import("Name,Empty,Long,Number\nZoë,\"\",x,1\n東京 Müller,,\"" +
                                   std::string(kMaxTextSize, 'y') + "\",22222\n");
  // The longest value is "東京 Müller": 2 + 1 + 6 = 9 characters, though it takes 14 bytes in UTF-8.
  EXPECT_EQ(table.Field(0).size, 9);
  // The field holds just an empty text and a null, and the size is still 1, not 0.
  EXPECT_EQ(table.Field(1).size, 1);
  EXPECT_EQ(table.Field(2).size, kMaxTextSize);
  // Fields other than text have size 0, however long their values are written.
  EXPECT_EQ(table.Field(3).size, 0);
  EXPECT_EQ(table.Str(2, 1).size(), kMaxTextSize);
  // One character more than a size can say is refused, not cut.
  EXPECT_EQ(ImportError("Long\n\"" + std::string(kMaxTextSize + 1, 'y') + "\"\n"),
            "line 2, column 1 (Long): the text is 65536 characters long, more than the 65535 a "
            "text field holds");
}

TEST(CsvImport, EmptyLinesAreSkippedExceptInOneFieldTables) {
  // An empty line reads as one blank field, which would not match a header of two, so it is passed
  // over rather than refused.
  EXPECT_EQ(Import("a,b\n\n1,2\n\n").RowCount(), 1u);
  const ColumnStore single = Import("a\n1\n\n3\n");
  ASSERT_EQ(single.RowCount(), 3u);
  // With one field an empty line cannot be told from a null value, so it is kept as one; otherwise
  // exported nulls would vanish on the next import.
  EXPECT_TRUE(single.IsNull(0, 1));
}

TEST(CsvImport, ErrorsNameTheLineAndColumn) {
  // Longer than what a message quotes: the expected text shows the first 40 characters and then
  // "...".
  const std::string longValue(50, 'z');
  const struct {
    std::string csv, types, message;
  } cases[] = {
      {"", "", "the file is empty; its first line must name the fields"},
      {"a,,c\n", "", "line 1, column 2: the header gives no field name"},
      {"\n", "", "line 1, column 1: the header gives no field name"},
      {"Name,NAME\n", "",
       "line 1, column 2: the field name 'NAME' appears twice (field names ignore case)"},
      {std::string(256, 'n') + "\n", "",
       "line 1, column 1: the field name is longer than 255 bytes"},
      {"\"a\nb\",c\n", "",
       "line 1, column 1: the field name holds a line break or another control character"},
      {"a,\"b;c\"\n", "",
       "line 1, column 2: the field name 'b;c' holds a ';', which separates field names in lists"},
      {"a,b\n1,2\n3\n", "", "line 3: 1 field, the header has 2"},
      {"a,b\n1,2,3\n", "", "line 2: 3 fields, the header has 2"},
      {"a,b\n\"x\ny\",1,2\n", "", "line 2: 3 fields, the header has 2"},
      {"a,b\n1,\"2\n3,4\n", "", "line 2: a quoted field is not closed"},
      {"a,b\n1,\"2\"x\n", "",
       "line 2, column 2: text follows the closing quote of a quoted field (a quote inside one is "
       "written twice)"},
      {"a,b\n1,\xe9t\xe9\n", "", "line 2, column 2: the text is not UTF-8; save the file as UTF-8"},
      {"a,Balance\n1,2\n3,abc\n", "balance:float",
       "line 3, column 2 (Balance): 'abc' is not a float"},
      {"a,b\n\"x\ny\",bad\n", "b:integer", "line 3, column 2 (b): 'bad' is not an integer"},
      {"a,b\n\n1,x\n", "b:integer", "line 3, column 2 (b): 'x' is not an integer"},
      {"a\n3000000000\n", "a:integer",
       "line 2, column 1 (a): '3000000000' is outside the integer range -2147483648 to 2147483647"},
      {"a\n1.5\n", "a:integer", "line 2, column 1 (a): '1.5' is not an integer"},
      {"a\n\"\"\n", "a:integer", "line 2, column 1 (a): '' is not an integer"},
      {"a\n2024-02-30\n", "a:date",
       "line 2, column 1 (a): '2024-02-30' is not a date (YYYY-MM-DD)"},
      {"a\nyes\n", "a:boolean", "line 2, column 1 (a): 'yes' is not a boolean (true or false)"},
      {"a\n" + longValue + "\n", "a:float",
       "line 2, column 1 (a): '" + std::string(40, 'z') + "...' is not a float"},
      {"a\n1\n", "b:integer", "a type is given for 'b', which is not a field of the header"},
  };
  for (const auto& c : cases) EXPECT_EQ(ImportError(c.csv, c.types), c.message) << c.csv;

  std::string wide;
  // The bound is inclusive, so the names run from f0 to f10000: 10001 fields, one too many. They
  // differ, so that the duplicate name error cannot come first.
  for (std::size_t i = 0; i <= kMaxImportFields; ++i)
    wide.append(1, 'f').append(std::to_string(i)).append(1, ',');
  // Replaces the last comma, which would otherwise add an empty field to the count.
  wide.back() = '\n';
  EXPECT_EQ(ImportError(wide),
            "line 1: the header has 10001 fields, more than the 10000 a table may have");
  // The limits themselves are accepted.
  EXPECT_EQ(Import(std::string(255, 'n') + "\n1\n").Field(0).name.size(), 255u);
}

TEST(CsvImport, OtherFormsOfFloatsAndDatesWhenAllowed) {
  const TValueForms both{.decimalComma = true, .dayFirst = true};
  // The allowed forms add to the standard ones and do not replace them: "1.5" and "2024-01-05"
  // still parse with both switched on. A comma is a decimal point only, so "1.234,5" stays text,
  // and a date needs the same separator twice and a year of four digits.
  const struct {
    std::string cell;
    TValueForms forms;
    const char* type;
    const char* value;  // as export writes it
  } cases[] = {
      {"\"1,5\"", {}, "text", "\"1,5\""},           {"\"1,5\"", both, "float", "1.5"},
      {"\"-0,25\"", both, "float", "-0.25"},        {"1.5", both, "float", "1.5"},
      {"\"1.234,5\"", both, "text", "\"1.234,5\""}, {"\"1,2,3\"", both, "text", "\"1,2,3\""},
      {"02.01.2024", {}, "text", "02.01.2024"},     {"02.01.2024", both, "date", "2024-01-02"},
      {"2/1/2024", both, "date", "2024-01-02"},     {"31-12-1999", both, "date", "1999-12-31"},
      {"2024-01-05", both, "date", "2024-01-05"},   {"30.02.2024", both, "text", "30.02.2024"},
      {"02.01-2024", both, "text", "02.01-2024"},   {"02.01.24", both, "text", "02.01.24"},
  };
  for (const auto& c : cases) {
    std::istringstream input("X\n" + c.cell + "\n");
    const ColumnStore table = ImportCsv(input, ImportOptions{',', {}, c.forms});
    EXPECT_EQ(FieldTypeWord(table.Field(0).type), std::string(c.type)) << c.cell;
    // Export knows nothing of the forms used at import: 02.01.2024 comes out as 2024-01-02. A
    // value that stayed text comes out unchanged, quoted again if it holds the delimiter.
    EXPECT_EQ(Export(table), "X\n" + std::string(c.value) + "\n") << c.cell;
  }
  // Given types read them too, and refuse them when not allowed.
  std::istringstream input("Balance;Joined\n1,5;02.01.2024\n");
  // With ';' between the fields, 1,5 needs no quotes.
  const ColumnStore given =
      ImportCsv(input, ImportOptions{';', ParseTypeList("Balance:float,Joined:date"), both});
  EXPECT_EQ(Export(given), "Balance,Joined\n1.5,2024-01-02\n");
  EXPECT_EQ(ImportError("Joined\n02.01.2024\n", "Joined:date"),
            "line 2, column 1 (Joined): '02.01.2024' is not a date (YYYY-MM-DD)");
}

// A field that became text although most of its values are numbers or dates says which value
// kept it text, and where.
TEST(CsvImport, ReportsWhatKeptAFieldText) {
  // A value in a form that was not allowed still counts toward the likely type: "1,5" and "2,5"
  // are both misfits, yet the field is reported as mostly float with "1,5" as the first. Integers
  // count as floats too, so 12.50 and 3 outweigh one "1,5". Booleans are not reported this way.
  const struct {
    std::vector<std::string> cells;
    TValueForms forms;
    const char* type;    // the field's
    const char* mostly;  // "" for none
    const char* misfit;
    std::uint64_t line;
  } cases[] = {
      {{"12.50", "\"1,5\"", "3"}, {}, "text", "float", "1,5", 3},
      {{"\"1,5\"", "\"2,5\""}, {}, "text", "float", "1,5", 2},
      {{"1", "2", "\"1,5\""}, {}, "text", "integer", "1,5", 4},
      {{"02.01.2024", "2024-01-03"}, {}, "text", "date", "02.01.2024", 2},
      {{"n/a", "1", "2", "3"}, {}, "text", "integer", "n/a", 2},
      {{"1", "x", "y"}, {}, "text", "", "", 0},
      {{"Ann", "Bo"}, {}, "text", "", "", 0},
      {{"1", "2"}, {}, "integer", "", "", 0},
      {{"true", "false", "x"}, {}, "text", "", "", 0},
  };
  for (const auto& c : cases) {
    std::string csv = "X\n";
    for (const std::string& cell : c.cells) csv += cell + "\n";
    std::istringstream input(csv);
    ImportReport report;
    ImportCsv(input, ImportOptions{',', {}, c.forms}, {}, &report);
    ASSERT_EQ(report.fields.size(), 1u);
    const FieldOutcome& field = report.fields[0];
    EXPECT_EQ(field.name, "X");
    EXPECT_FALSE(field.given);
    EXPECT_EQ(FieldTypeWord(field.type), std::string(c.type)) << csv;
    EXPECT_EQ(field.mostly ? FieldTypeWord(*field.mostly) : "", std::string(c.mostly)) << csv;
    EXPECT_EQ(field.firstMisfit, c.misfit) << csv;
    EXPECT_EQ(field.misfitLine, c.line) << csv;
  }
  // Counting stops where text clearly outnumbers numbers, so a text field costs little more.
  std::string csv = "X\n";
  for (int i = 0; i < 100; ++i) csv += "name" + std::to_string(i) + "\n";
  // Numbers make up 200 of the 300 values, so a full count would call the field mostly integer.
  // The names come first, and 100 of them in a row have already ended the counting.
  for (int i = 0; i < 200; ++i) csv += std::to_string(i) + "\n";
  std::istringstream input(csv);
  ImportReport report;
  ImportCsv(input, ImportOptions{}, {}, &report);
  EXPECT_FALSE(report.fields[0].mostly);
}

TEST(CsvImport, NoticesAnotherDelimiterThatWouldSplitEveryLine) {
  // Another delimiter is reported only if it splits each line that is not empty: "Bo" without a
  // comma is enough to drop it, while the blank line in the first case does not matter.
  const struct {
    std::string csv;
    char given;
    char other;  // 0 for none
    std::size_t fields;
  } cases[] = {
      {"Id,Name,Balance\n1,Ann,2\n\n2,Bo,3\n", ';', ',', 3},
      {"Id|Name\n1|Ann\n", ',', '|', 2},
      {"Id,Name\n1,Ann\nBo\n", ';', 0, 0},  // not on every line
      {"Id;Name\n1;Ann\n", ';', 0, 0},      // split already
      {"Id\n1\n", ',', 0, 0},
  };
  for (const auto& c : cases) {
    std::istringstream input(c.csv);
    ImportReport report;
    // With the wrong delimiter these files still import, as tables of one field whose name holds
    // the ',' or '|'. The report is the only sign that something is off.
    ImportCsv(input, ImportOptions{c.given, {}, {}}, {}, &report);
    EXPECT_EQ(report.otherDelimiter.value_or(0), c.other) << c.csv;
    EXPECT_EQ(report.splitFields, c.fields) << c.csv;
  }
  // A header of one field holding ';' or a tab is refused with a question.
  EXPECT_EQ(ImportError("Id;Name\n1;Ann\n"),
            "line 1, column 1: the field name 'Id;Name' holds a ';', which separates field names "
            "in lists; is ';' the delimiter?");
  // A tab counts as a control character, so the name is not quoted in the message as it is for
  // ';'.
  EXPECT_EQ(ImportError("Id\tName\n1\tAnn\n"),
            "line 1, column 1: the field name holds a line break or another control character; is "
            "tab the delimiter?");
}

TEST(CsvImport, SniffsTheDelimiterOfTheFirstLine) {
  // Only the first line counts, so the comma in "1,5;x" has no say, and neither has a ';' inside
  // quotes. With nothing to go by, the answer is the comma.
  const struct {
    const char* csv;
    char delimiter;
  } cases[] = {
      {"Id,Name\n", ','}, {"Id;Name\n1,5;x\n", ';'}, {"Id\tName\n", '\t'},
      {"Id|Name\n", '|'}, {"\"a;b\",c\n", ','},      {"Id\n", ','},
      {"", ','},
  };
  for (const auto& c : cases) {
    std::istringstream input(c.csv);
    EXPECT_EQ(SniffDelimiter(input), c.delimiter) << c.csv;
    // The import reads the same stream afterwards, so it must be back at the start. For the empty
    // input the end-of-file state has to be cleared as well, or tellg would give -1.
    EXPECT_EQ(input.tellg(), 0) << c.csv;
  }
}

TEST(CsvImport, TypeListsOnTheCommandLine) {
  std::string parsed;
  // The type follows the last colon, so "a:b:text" is the field "a:b". One comma at the end of the
  // list is ignored, but an empty item between two others is an error.
  for (const FieldTypeChoice& choice : ParseTypeList("Credit Limit:FLOAT,a:b:text,x:Date,"))
    parsed += "[" + choice.name + ":" + FieldTypeWord(choice.type) + "]";
  EXPECT_EQ(parsed, "[Credit Limit:float][a:b:text][x:date]");

  const struct {
    const char* list;
    const char* message;
  } errors[] = {
      {"a", "--types: 'a' is not NAME:TYPE"},
      {":integer", "--types: ':integer' is not NAME:TYPE"},
      {"a:integer,,b:text", "--types: '' is not NAME:TYPE"},
      {"a:money", "--types: 'a:money': the type is integer, float, date, boolean or text"},
      {"a:integer,A:text", "--types: the type of 'A' is given twice"},
  };
  for (const auto& e : errors) {
    try {
      ParseTypeList(e.list);
      // Reached only if the bad list was accepted; without it a missing exception would pass
      // unnoticed.
      ADD_FAILURE() << e.list;
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), e.message);
    }
  }
}

TEST(CsvExport, ValuesInTheirTextForms) {
  ColumnStore table;
  table.AddField({"Text", TFieldType::ftString, 10});
  table.AddField({"Int", TFieldType::ftInteger});
  table.AddField({"Float", TFieldType::ftFloat});
  table.AddField({"Date", TFieldType::ftDate});
  table.AddField({"Bool", TFieldType::ftBoolean});
  // The result of EncodeDate is dereferenced without a check, so call this only with dates that
  // exist.
  const auto day = [](int y, int m, int d) {
    return static_cast<std::int32_t>(*EncodeDate(y, m, d));
  };
  std::uint32_t row = table.AppendRow();
  // An empty text is a value: it is exported as "", while the null row below gives bare commas.
  table.SetString(0, row, "");
  // The smallest 32-bit integer, written as a subtraction because 2147483648 does not fit an int.
  table.SetInt(1, row, -2147483647 - 1);
  table.SetFloat(2, row, 0.1);
  table.SetInt(3, row, day(1, 1, 1));
  table.SetInt(4, row, 1);
  row = table.AppendRow();  // all null
  row = table.AppendRow();
  table.SetString(0, row, "dead");
  // A dead row leaves no line behind: six rows are appended and the export has five below its
  // header.
  table.MarkDead(row);
  row = table.AppendRow();
  table.SetString(0, row, "a \"b\", c");
  table.SetInt(1, row, 7);
  table.SetFloat(2, row, -3.0);
  table.SetInt(3, row, day(2024, 2, 29));
  table.SetInt(4, row, 0);
  row = table.AppendRow();
  // The exponent already marks 1e+20 as a float, so it gets no ".0" as -3.0 does.
  table.SetFloat(2, row, 1e20);
  row = table.AppendRow();
  table.SetFloat(2, row, 0.30000000000000004);
  EXPECT_EQ(Export(table),
            "Text,Int,Float,Date,Bool\n"
            "\"\",-2147483648,0.1,0001-01-01,true\n"
            ",,,,\n"
            "\"a \"\"b\"\", c\",7,-3.0,2024-02-29,false\n"
            ",,1e+20,,\n"
            ",,0.30000000000000004,,\n");
  // Whole floats stay floats when read back.
  EXPECT_EQ(Types(Import(Export(table))),
            "Text:text Int:integer Float:float Date:date Bool:boolean");
}

TEST(CsvRoundTrip, ImportExportImportGivesTheSameData) {
  // The sample mixes what real files mix: a byte order mark, CRLF and LF line ends, a line break
  // inside quotes, blanks beside quoted empty texts, and zip codes whose leading zero keeps the
  // field text.
  const std::string csv =
      "\xEF\xBB\xBF"
      "Id,Name,Note,Balance,Joined,Active,\"Credit Limit\",Zip\r\n"
      "1,Zoë,\"Said \"\"hi\"\", left\",12.50,2024-01-05,TRUE,1500,01234\r\n"
      "-2,Müller,\"two\r\nlines\",,1999-12-31,false,,90210\r\n"
      "3,東京,\"\",-0.25,,,2500,\n"
      "4,,\"a,b;c\tend\",1e3,2000-2-29,true,-7,\"00501\"\n";
  const ColumnStore first = Import(csv);
  EXPECT_EQ(Types(first),
            "Id:integer Name:text Note:text Balance:float Joined:date Active:boolean "
            "Credit Limit:integer Zip:text");
  ASSERT_EQ(first.RowCount(), 4u);
  // A line break inside quotes is data and keeps its CRLF, though the writer ends its own lines
  // with LF.
  EXPECT_EQ(first.Str(2, 1), "two\r\nlines");
  EXPECT_TRUE(first.IsNull(1, 3));
  // The note in row 2 was written as "", so it is an empty text, unlike the bare blank in row 3's
  // name.
  EXPECT_FALSE(first.IsNull(2, 2));
  EXPECT_EQ(first.Str(2, 2), "");
  EXPECT_TRUE(first.IsNull(3, 1));

  const std::string exported = Export(first);
  // The export is not the input byte for byte: 12.50 becomes 12.5, 1e3 becomes 1000.0, 2000-2-29
  // gains its zero, and the mark, the CRLF ends and the needless quotes are gone.
  EXPECT_EQ(exported,
            "Id,Name,Note,Balance,Joined,Active,Credit Limit,Zip\n"
            "1,Zoë,\"Said \"\"hi\"\", left\",12.5,2024-01-05,true,1500,01234\n"
            "-2,Müller,\"two\r\nlines\",,1999-12-31,false,,90210\n"
            "3,東京,\"\",-0.25,,,2500,\n"
            "4,,\"a,b;c\tend\",1000.0,2000-02-29,true,-7,00501\n");
  const ColumnStore second = Import(exported);
  ExpectSameTables(first, second);
  // The first export is already in the standard forms, so a second one must repeat it exactly.
  EXPECT_EQ(Export(second), exported);
}

}  // namespace
