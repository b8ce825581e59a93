/*
 * Builds a column store from a CSV stream by reading it twice. The first pass checks every record,
 * notes which types each column's values fit and measures the text, all in one ColumnPlan per
 * column. The plans then give the table its fields, the record count gives it its rows, and the
 * rewound stream is parsed again, cell by cell, into place. Both passes must use the same
 * delimiter and forms, since the second relies on what the first accepted and stops when the
 * header, the record count or a value no longer agrees.
 */
#include "CsvImport.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_set>

#include "Csv.h"
#include "Files.h"
#include "SysUtils.h"
#include "Utf8.h"
#include "ValueText.h"

namespace {

// The order settles ties: 7 is also a float, so integer has to come before float. ColumnPlan::fits
// and ColumnPlan::tallies are indexed by position here, so the tallied types must stay the first
// kTallied entries.
constexpr TFieldType kInferenceOrder[] = {TFieldType::ftInteger, TFieldType::ftFloat,
                                          TFieldType::ftDate, TFieldType::ftBoolean};
// This is 4294967294, so the count survives the cast to std::uint32_t in ImportCsv, and the row
// counter of SecondPass can reach the count without wrapping.
constexpr std::uint64_t kMaxRecords = std::numeric_limits<std::uint32_t>::max() - 1;
constexpr std::uint64_t kMaxTextBytes = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kProgressEvery = 65'536;
constexpr std::size_t kQuotedChars = 40;
// Integer, float and date: the types a text field may mostly hold (FieldOutcome::mostly).
constexpr std::size_t kTallied = 3;
// Used for tallying only. It lets a column of values like 1,5 be reported as mostly float even
// where the decimal comma is not allowed.
constexpr TValueForms kEveryForm{.decimalComma = true, .dayFirst = true};
constexpr char kCommonDelimiters[] = {',', ';', '\t', '|'};

// The quoted flag decides: ,, gives a blank, while ,"", gives a value that happens to be empty.
bool IsBlank(const CsvField& field) { return !field.quoted && field.text.empty(); }

std::string Plural(std::size_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// For the second pass, when it meets something that contradicts the first. The first pass has
// already reported faults in the data itself, with their lines.
[[noreturn]] void FileChanged() {
  throw CsvError("the file changed while it was read; import it again");
}

// The records of a CSV file after its header, each with as many fields as the header.
class DataRecords {
 public:
  // Reads the header at once, so constructing on an empty input throws. The field limit starts at
  // the import maximum and then drops to the header's width, as no valid record is wider. The
  // header is copied because it must outlast the reader's current record.
  DataRecords(std::istream& input, char delimiter) : reader_(input, delimiter) {
    reader_.SetFieldLimit(kMaxImportFields);
    if (!reader_.Next()) throw CsvError("the file is empty; its first line must name the fields");
    if (reader_.FieldCount() > kMaxImportFields)
      throw CsvError("line 1: the header has " + Plural(reader_.FieldCount(), "field") +
                     ", more than the " + std::to_string(kMaxImportFields) + " a table may have");
    header_.assign(reader_.Fields().begin(), reader_.Fields().end());
    reader_.SetFieldLimit(header_.size());
  }

  const std::vector<CsvField>& Header() const { return header_; }

  // A line with nothing on it is skipped, except in a table of one field, where it is a blank.
  bool Next() {
    // The width is tested before the blank line, and that order matters for one-field tables:
    // there an empty line matches the header's width and counts as a record. With a header of
    // three fields, an empty line is skipped and a line of two fields throws.
    while (reader_.Next()) {
      if (reader_.FieldCount() == header_.size()) return true;
      if (reader_.FieldCount() == 1 && IsBlank(reader_.Fields()[0])) continue;
      throw CsvError("line " + std::to_string(reader_.Line()) + ": " +
                     Plural(reader_.FieldCount(), "field") + ", the header has " +
                     std::to_string(header_.size()));
    }
    return false;
  }

  std::span<const CsvField> Fields() const { return reader_.Fields(); }
  std::uint64_t BytesRead() const { return reader_.BytesRead(); }

 private:
  CsvReader reader_;
  std::vector<CsvField> header_;
};

void CheckFieldNames(const std::vector<CsvField>& header) {
  // A header of one field holding ';' or a tab was most likely read with the wrong delimiter.
  const auto holds = [&](char c) { return header[0].text.find(c) != std::string::npos; };
  // With ',' as the delimiter, the header name;age is a single field that the ';' check below
  // refuses; this hint is then added to the message. A tab likewise fails the control character
  // check.
  const char* oneField = header.size() != 1 ? ""
                         : holds(';')       ? "; is ';' the delimiter?"
                         : holds('\t')      ? "; is tab the delimiter?"
                                            : "";
  std::unordered_set<std::string> upperNames;
  for (std::size_t column = 0; column < header.size(); ++column) {
    const std::string& name = header[column].text;
    const std::string where =
        "line " + std::to_string(header[column].line) + ", column " + std::to_string(column + 1);
    if (name.empty()) throw CsvError(where + ": the header gives no field name");
    if (name.size() > kMaxFieldNameBytes)
      throw CsvError(where + ": the field name is longer than " +
                     std::to_string(kMaxFieldNameBytes) + " bytes");
    // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
    // negative there and pass for control characters.
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }))
      throw CsvError(where + ": the field name holds a line break or another control character" +
                     oneField);
    // Lists of field names are separated by ";", so a name holding one could never be indexed.
    if (name.find(';') != std::string::npos)
      throw CsvError(where + ": the field name " + QuotedValue(name) +
                     " holds a ';', which separates field names in lists" + oneField);
    // Fields are looked up ignoring case, so names differing only in case would clash.
    if (!upperNames.insert(UpperCase(name)).second)
      throw CsvError(where + ": the field name " + QuotedValue(name) +
                     " appears twice (field names ignore case)");
  }
}

// Reads text as a value of a non-text type: `ints` for integers, dates and booleans, `real` for
// floats.
bool ParseValue(TFieldType type, std::string_view text, const TValueForms& forms,
                std::int32_t& ints, double& real) {
  // Integers and dates both end as a 32-bit whole number and share the code after the switch;
  // floats and booleans return from their own cases. On failure neither output is written. Text
  // would land in the default case and be read as an integer, so callers deal with ftString before
  // calling.
  std::optional<std::int32_t> whole;
  switch (type) {
    case TFieldType::ftFloat: {
      const auto value = ParseFloat(text, forms);
      if (value) real = *value;
      return value.has_value();
    }
    case TFieldType::ftBoolean: {
      const auto value = ParseBoolean(text);
      if (value) ints = *value ? 1 : 0;
      return value.has_value();
    }
    case TFieldType::ftDate:
      whole = ParseDate(text, forms);
      break;
    default:
      whole = ParseInteger(text);
      break;
  }
  if (whole) ints = *whole;
  return whole.has_value();
}

// How often the values of a column are of one type, while it is worth counting.
struct Tally {
  std::uint64_t fit = 0, misfit = 0;
  bool counting = true;
  std::string firstMisfit;  // in the forms allowed
  std::uint64_t misfitLine = 0;

  // Counting stops for good once misfits exceed twice the fits plus 16, because Survey then no
  // longer uses the tally. A column without a single fit stops at its 17th misfit, one with 10
  // fits at its 37th.
  void Count(bool fits) {
    ++(fits ? fit : misfit);
    counting = misfit <= 2 * fit + 16;
  }
  // A strict majority: a tie, or a column with no values, is not most.
  bool Most() const { return fit > misfit; }
};

// What the first pass learns of a column, and the field it makes.
struct ColumnPlan {
  std::string name;
  // Once set, Survey checks values against this type alone and leaves `fits` and `tallies`
  // untouched.
  std::optional<TFieldType> given;
  // Each entry starts true and can only turn false, so all four are still true for a column
  // without values; hasValue tells that case apart.
  bool fits[std::size(kInferenceOrder)] = {true, true, true, true};
  Tally tallies[kTallied];
  bool hasValue = false;
  std::size_t longest = 0;  // characters
  // Bytes, unlike `longest`, because this is held against the limit on a column's stored text.
  std::uint64_t textBytes = 0;

  // The answer is final only after the last record. For the values 1 and 2.5, the second clears
  // integer but leaves float, so the column is ftFloat. Without the hasValue test a column of
  // blanks would come out as integer.
  TFieldType Type() const {
    if (given) return *given;
    if (!hasValue) return TFieldType::ftString;
    for (std::size_t i = 0; i < std::size(kInferenceOrder); ++i)
      if (fits[i]) return kInferenceOrder[i];
    return TFieldType::ftString;
  }

  FieldOutcome Outcome() const {
    FieldOutcome outcome;
    outcome.name = name;
    outcome.type = Type();
    outcome.given = given.has_value();
    if (given || outcome.type != TFieldType::ftString) return outcome;
    // The first qualifying type in inference order wins. The values 1, 2, 3, x give both integer
    // and float three fits and one misfit, and the column is reported as mostly integer with x as
    // its first misfit.
    for (std::size_t i = 0; i < kTallied; ++i) {
      if (!tallies[i].counting || !tallies[i].Most()) continue;
      outcome.mostly = kInferenceOrder[i];
      outcome.firstMisfit = tallies[i].firstMisfit;
      outcome.misfitLine = tallies[i].misfitLine;
      break;
    }
    return outcome;
  }

  // Only text carries a size; a column holding nothing but blanks or empty text has a longest
  // value of 0 and still gets size 1.
  FieldDef Field() const {
    const TFieldType type = Type();
    // Survey refuses a text longer than kMaxTextSize, so the size holds every value.
    const std::size_t size = std::max<std::size_t>(longest, 1);
    return {name, type,
            type == TFieldType::ftString ? static_cast<std::uint16_t>(size) : std::uint16_t{0}};
  }
};

[[noreturn]] void BadValue(const CsvField& field, std::size_t column, const std::string& name,
                           TFieldType type) {
  throw CsvError("line " + std::to_string(field.line) + ", column " + std::to_string(column + 1) +
                 " (" + name + "): " + QuotedValue(field.text) + " " + WhyNot(type, field.text));
}

// The names are checked first, so that choices are matched against distinct names. A choice that
// matches no field is an error rather than ignored. If two choices name the same field, the later
// one overwrites the earlier; ParseTypeList refuses such a list beforehand.
std::vector<ColumnPlan> PlanColumns(const std::vector<CsvField>& header,
                                    const std::vector<FieldTypeChoice>& choices) {
  CheckFieldNames(header);
  std::vector<ColumnPlan> plans(header.size());
  for (std::size_t column = 0; column < header.size(); ++column)
    plans[column].name = header[column].text;
  for (const FieldTypeChoice& choice : choices) {
    const auto plan = std::find_if(plans.begin(), plans.end(), [&](const ColumnPlan& p) {
      return SameText(p.name, choice.name);
    });
    if (plan == plans.end())
      throw CsvError("a type is given for " + QuotedValue(choice.name) +
                     ", which is not a field of the header");
    plan->given = choice.type;
  }
  return plans;
}

// Adds one cell to what is known of its column. Blanks return at once, so nulls never influence
// the type. A given type is only checked to parse, whereas inference goes through InfersAs, which
// is stricter: it also turns down leading zeros and floats whose digits would not survive.
void Survey(ColumnPlan& plan, const CsvField& field, std::size_t column, const TValueForms& forms) {
  if (IsBlank(field)) return;
  plan.hasValue = true;
  const std::size_t length = Utf8Length(field.text);
  // No number, date or boolean is this long, so the field would be text (or the value refused
  // below for the type given).
  if (length > kMaxTextSize && (!plan.given || *plan.given == TFieldType::ftString))
    throw CsvError("line " + std::to_string(field.line) + ", column " + std::to_string(column + 1) +
                   " (" + plan.name + "): the text is " + std::to_string(length) +
                   " characters long, more than the " + std::to_string(kMaxTextSize) +
                   " a text field holds");
  // Measured for every column, whatever it looks like so far: a column of numbers can still become
  // text on its last record, and then its size must cover the earlier values too.
  plan.longest = std::max(plan.longest, length);
  plan.textBytes += field.text.size();
  if (plan.given) {
    // The parsed results are dropped. This pass only validates, and StoreCell parses the same text
    // again once the table exists.
    std::int32_t ints;
    double real;
    if (*plan.given != TFieldType::ftString &&
        !ParseValue(*plan.given, field.text, forms, ints, real))
      BadValue(field, column, plan.name, *plan.given);
    return;
  }
  // A type costs a parse only while it is still possible or still being tallied. A long text
  // column therefore soon stops trying integer, float and date, and boolean drops out at its first
  // misfit.
  for (std::size_t i = 0; i < std::size(kInferenceOrder); ++i) {
    Tally* tally = i < kTallied && plan.tallies[i].counting ? &plan.tallies[i] : nullptr;
    if (!plan.fits[i] && !tally) continue;
    const bool fits = InfersAs(kInferenceOrder[i], field.text, forms);
    if (tally) {
      // The tally accepts every form, while `fits` accepts only the allowed ones. Where the
      // decimal comma is not allowed, 1,5 counts towards float here yet still rules float out
      // below and is kept as its first misfit.
      tally->Count(fits || InfersAs(kInferenceOrder[i], field.text, kEveryForm));
      // plan.fits[i] still holds the state before this value, so the condition is true once at
      // most, for the first misfit. Updating it before this test would lose that value and its
      // line.
      if (!fits && plan.fits[i]) {
        tally->firstMisfit = field.text;
        tally->misfitLine = field.line;
      }
    }
    plan.fits[i] = plan.fits[i] && fits;
  }
}

// For a table of one field: which common delimiters stand in every value read so far.
struct DelimiterWatch {
  bool onEvery[std::size(kCommonDelimiters)] = {};

  // The header takes part too, so a delimiter that stands in the values but not in the header is
  // never suggested. The delimiter in use is left out from the start.
  DelimiterWatch(const CsvField& header, char given) {
    for (std::size_t i = 0; i < std::size(kCommonDelimiters); ++i)
      onEvery[i] = kCommonDelimiters[i] != given && Holds(header, i);
  }
  void See(const CsvField& field) {
    // A blank says nothing about delimiters and must not clear the flags. Otherwise flags only go
    // from true to false: after the header a|b, the value 1|2 keeps '|' and the value 12 drops it.
    if (IsBlank(field)) return;
    for (std::size_t i = 0; i < std::size(kCommonDelimiters); ++i)
      onEvery[i] = onEvery[i] && Holds(field, i);
  }
  static bool Holds(const CsvField& field, std::size_t i) {
    return field.text.find(kCommonDelimiters[i]) != std::string::npos;
  }
};

void Rewind(std::istream& input) {
  // The flags are cleared first because reading to the end leaves them set, and seekg does nothing
  // on a stream in a failed state.
  input.clear();
  input.seekg(0);
  if (!input) throw CsvError("the file cannot be read a second time");
}

// The input's length in bytes; the input is left at its start.
std::uint64_t InputSize(std::istream& input) {
  input.seekg(0, std::ios::end);
  // tellg gives -1 when the position cannot be told, which becomes 0 below. The size serves
  // progress reports only, so the import itself does not depend on it.
  const std::streamoff end = input.tellg();
  Rewind(input);
  return end > 0 ? static_cast<std::uint64_t>(end) : 0;
}

// The first pass: checks every record and learns each column. Returns the record count.
std::uint64_t FirstPass(std::istream& input, const ImportOptions& options,
                        std::vector<ColumnPlan>& plans, std::uint64_t size,
                        const TProgressEvent& progress, ImportReport* report) {
  DataRecords records(input, options.delimiter);
  plans = PlanColumns(records.Header(), options.types);
  std::optional<DelimiterWatch> watch;
  // Watching makes sense only for a single column, which is what a wrong delimiter produces, and
  // only if there is a report to hold the finding.
  if (report && plans.size() == 1) watch.emplace(records.Header()[0], options.delimiter);
  std::uint64_t count = 0;
  while (records.Next()) {
    if (++count > kMaxRecords)
      throw CsvError("the file has more than " + std::to_string(kMaxRecords) +
                     " records, more than a table holds");
    const auto fields = records.Fields();
    for (std::size_t column = 0; column < plans.size(); ++column)
      Survey(plans[column], fields[column], column, options.forms);
    if (watch) watch->See(fields[0]);
    // The total is twice the size because there are two readings. For a file of 50 MB this pass
    // reports up to 50 of 100, and SecondPass adds the size to its own bytes to carry on from
    // there.
    if (progress && count % kProgressEvery == 0) progress(records.BytesRead(), 2 * size);
  }
  // The first match in the order of kCommonDelimiters is reported. The header a|b|c holds two '|',
  // so splitFields is 3.
  if (watch)
    for (std::size_t i = 0; i < std::size(kCommonDelimiters); ++i)
      if (watch->onEvery[i]) {
        const std::string& header = records.Header()[0].text;
        report->otherDelimiter = kCommonDelimiters[i];
        report->splitFields = static_cast<std::size_t>(
                                  std::count(header.begin(), header.end(), kCommonDelimiters[i])) +
                              1;
        break;
      }
  // Left until the end because only then is it known which columns are text; the bytes of a column
  // that became numeric do not matter.
  for (const ColumnPlan& plan : plans)
    if (plan.Type() == TFieldType::ftString && plan.textBytes > kMaxTextBytes)
      throw CsvError("the text of field " + QuotedValue(plan.name) +
                     " comes to more than 4 GiB, more than a table holds");
  return count;
}

void StoreCell(ColumnStore& table, int column, std::uint32_t row, const CsvField& field,
               const TValueForms& forms) {
  // Blanks become null in text fields as well. A quoted empty value goes on: text stores it as
  // empty.
  if (IsBlank(field)) return table.SetNull(column, row);
  const TFieldType type = table.Field(column).type;
  if (type == TFieldType::ftString) return table.SetString(column, row, field.text);
  std::int32_t ints = 0;
  double real = 0;
  // The first pass accepted every value of this column for this type under the same forms, so a
  // failure here means that the text is no longer the same.
  if (!ParseValue(type, field.text, forms, ints, real)) FileChanged();
  if (type == TFieldType::ftFloat)
    table.SetFloat(column, row, real);
  else
    table.SetInt(column, row, ints);
}

void SecondPass(std::istream& input, const ImportOptions& options, ColumnStore& table,
                std::uint64_t count, std::uint64_t size, const TProgressEvent& progress) {
  DataRecords records(input, options.delimiter);
  const auto& header = records.Header();
  // The counts are compared before the names, since the loop below indexes the header by the
  // table's columns.
  if (header.size() != static_cast<std::size_t>(table.FieldCount())) FileChanged();
  for (int column = 0; column < table.FieldCount(); ++column)
    if (header[static_cast<std::size_t>(column)].text != table.Field(column).name) FileChanged();
  std::uint32_t row = 0;
  for (; records.Next(); ++row) {
    // Checked before anything is stored, so that an input which has grown cannot write past the
    // rows allocated for `count`. The check after the loop catches one that has shrunk.
    if (row == count) FileChanged();
    const auto fields = records.Fields();
    for (int column = 0; column < table.FieldCount(); ++column)
      StoreCell(table, column, row, fields[static_cast<std::size_t>(column)], options.forms);
    if (progress && (row + 1) % kProgressEvery == 0) progress(size + records.BytesRead(), 2 * size);
  }
  if (row != count) FileChanged();
}

}  // namespace

std::string QuotedValue(std::string_view text) {
  std::size_t cut = 0;
  // Continuation bytes (10xxxxxx) are passed over without counting, so the cut falls in front of
  // the 41st character and never inside one. A text of exactly 40 characters runs to its end and
  // gets no dots; one of 41 keeps 40 and gets them.
  for (std::size_t characters = 0; cut < text.size(); ++cut)
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80 && characters++ == kQuotedChars)
      break;
  std::string quoted(1, '\'');
  quoted.append(text.substr(0, cut)).append(cut < text.size() ? "...'" : "'");
  return quoted;
}

char SniffDelimiter(std::istream& input) {
  char found = ',';
  {
    CsvReader reader(input, ',');
    reader.SetFieldLimit(1);
    // Two or more fields mean that ',' already splits the line, and an empty input also keeps ','.
    // A single quoted field "a,b" keeps it as well, because ',' comes first in the list searched.
    if (reader.Next() && reader.FieldCount() == 1) {
      const std::string& line = reader.Fields()[0].text;
      for (const char delimiter : kCommonDelimiters)
        if (line.find(delimiter) != std::string::npos) {
          found = delimiter;
          break;
        }
    }
  }
  Rewind(input);
  return found;
}

std::vector<FieldTypeChoice> ParseTypeList(std::string_view list) {
  std::vector<FieldTypeChoice> choices;
  while (!list.empty()) {
    // The min turns "not found" into the end of the list, for the last item. For a:integer,b:text
    // the comma is at 9, so a:integer is taken and ten characters are dropped; then b:text runs to
    // the end and the list is empty. A trailing comma is accepted, but an empty item between two
    // commas throws.
    const std::size_t comma = std::min(list.find(','), list.size());
    const std::string_view item = list.substr(0, comma);
    list.remove_prefix(std::min(comma + 1, list.size()));
    const std::size_t colon = item.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
      throw Exception("--types: '" + std::string(item) + "' is not NAME:TYPE");
    const std::string name(item.substr(0, colon));
    const auto type = TypeFromWord(item.substr(colon + 1));
    if (!type)
      throw Exception("--types: '" + std::string(item) +
                      "': the type is integer, float, date, boolean or text");
    // Must be caught here, as PlanColumns would silently let the later type win.
    for (const FieldTypeChoice& choice : choices)
      if (SameText(choice.name, name))
        throw Exception("--types: the type of '" + name + "' is given twice");
    choices.push_back({name, *type});
  }
  return choices;
}

ColumnStore ImportCsv(std::istream& input, const ImportOptions& options,
                      const TProgressEvent& progress, ImportReport* report) {
  // Measuring also puts the input at its start. Without `progress` nothing seeks before the first
  // pass, so the caller must hand over an input that already stands at its start.
  const std::uint64_t size = progress ? InputSize(input) : 0;
  std::vector<ColumnPlan> plans;
  const std::uint64_t count = FirstPass(input, options, plans, size, progress, report);
  // Outcomes are appended, so `report` should arrive with no fields in it. They are filled in
  // before the second pass and remain there even if that pass throws.
  if (report)
    for (const ColumnPlan& plan : plans) report->fields.push_back(plan.Outcome());

  ColumnStore table;
  for (const ColumnPlan& plan : plans) table.AddField(plan.Field());
  table.ResizeForLoad(static_cast<std::uint32_t>(count));

  Rewind(input);
  SecondPass(input, options, table, count, size, progress);
  table.ChooseEncodings();
  return table;
}

ColumnStore ImportCsvFile(const std::string& path, const ImportOptions& options,
                          const TProgressEvent& progress, ImportReport* report) {
  const std::string what = "Cannot read CSV file '" + path + "'";
  // Opened outside the try because OpenInputFile already begins its messages with `what`; the
  // handler below adds it to CsvError messages, which lack it.
  std::ifstream input = OpenInputFile(path, what);
  try {
    if (options.delimiter != 0) return ImportCsv(input, options, progress, report);
    ImportOptions sniffed = options;
    sniffed.delimiter = SniffDelimiter(input);
    return ImportCsv(input, sniffed, progress, report);
  } catch (const CsvError& error) {
    throw CsvError(what + ": " + error.Message());
  }
}
