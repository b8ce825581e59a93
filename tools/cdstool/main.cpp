// cdstool: makes, inspects, imports and exports table files. `cdstool --help` lists the
// commands, `cdstool COMMAND --help` gives one's usage.
//
//   cdstool generate [--records N] [--seed S] OUTPUT   writes the sample customer table
//   cdstool info FILE                                  checks a table file and describes it
//   cdstool compact FILE                               writes a table file whole, its log folded in
//   cdstool import [--types NAME:TYPE,...] [--delimiter C] [--decimal-comma] [--day-first]
//                  INPUT.csv OUTPUT                    makes a table file of a CSV file
//   cdstool export FILE OUTPUT.csv                     writes a table as CSV ("-": standard output;
//                                                      a device or a pipe is written into)
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CsvExport.h"
#include "CsvImport.h"
#include "DBErrors.h"
#include "Files.h"
#include "Progress.h"
#include "SampleTable.h"
#include "ValueText.h"
#include "tablefile/TableFile.h"
#include "tablefile/TableFileFormat.h"

namespace {

// Generate checks --records against this after parsing. 100,000,000 is below 2,147,483,647, so
// every accepted count fits a signed 32-bit integer as well as the uint32 it is parsed into. The
// help text and the error message both print this constant.
constexpr std::uint32_t kMaxRecords = 100'000'000;  // CustNo stays a 32-bit integer
// Smaller jobs run without a progress line. This limit counts records and serves generate and
// export; the one below counts the bytes of a file (16 << 20 is 16,777,216) and serves reading,
// compacting and importing.
constexpr std::uint32_t kProgressFrom = 200'000;
constexpr std::uint64_t kProgressFromBytes = 16 << 20;

constexpr const char* kTypesHelp =
    "Types: integer, float, date, boolean, text. A field not named in --types is given the first\n"
    "of integer, float, date and boolean that all its values are, else text; for a field that\n"
    "became text although most of its values are numbers or dates, import says which value kept\n"
    "it text.";

// Callers return its result, which main makes the exit status: 2 for a command line that cannot be
// carried out, as in CommandLineMistake, against 1 for an exception during the work.
int CommandLineError(const std::string& message) {
  std::fprintf(stderr, "cdstool: %s\n", message.c_str());
  return 2;
}

// Takes the text only when from_chars uses all of it and the value fits T. "12x", "", " 5" and
// "+5" give nullopt, as does "-1" for the unsigned types used here; 4294967296 is out of range for
// uint32_t.
template <class T>
std::optional<T> ParseNumber(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Inserts the commas from the right, so that each insertion leaves the positions still to come
// unchanged: "1234567" has at = 4, giving "1234,567", then at = 1, giving "1,234,567". The size
// becomes an int before 3 is taken off, because "12" must give -1 and not wrap round, and at > 0
// keeps "123" from gaining a leading comma.
std::string WithSeparators(std::uint64_t value) {
  std::string digits = std::to_string(value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), 1, ',');
  return digits;
}

// The steady clock is not moved by changes to the system time, so the difference cannot be
// negative.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// "1 record", "2 records", "1,000 records".
std::string Count(std::uint64_t count, const char* noun) {
  return WithSeparators(count) + " " + noun + (count == 1 ? "" : "s");
}

// Goes to standard error, so that an export to "-" leaves nothing but the CSV on standard output.
void ReportWritten(std::uint64_t records, const std::string& path,
                   std::chrono::steady_clock::time_point start) {
  std::fprintf(stderr, "cdstool: wrote %s to %s in %.1f s\n", Count(records, "record").c_str(),
               path == "-" ? "standard output" : path.c_str(), SecondsSince(start));
}

// A table file is binary and must be a file that programs can open; "-" would make a file named
// "-" in its place.
bool RefuseStandardOutput(const std::string& output) {
  // True means refused, with the message already printed: the caller has only to return its exit
  // status.
  if (output != "-") return false;
  std::fputs("cdstool: a table cannot be written to standard output; name the table file\n",
             stderr);
  return true;
}

// The output would be renamed over the input, which would be lost.
bool RefuseSameFile(const std::string& input, const std::string& output) {
  // Has to run before the output is written. Import and Export both call it before they read the
  // input, and return 1 when it is true.
  if (!IsSameFile(input, output)) return false;
  std::fprintf(stderr, "cdstool: '%s' is the input; write the output to another file\n",
               output.c_str());
  return true;
}

// The numbers stay text here, so that Generate can tell an option left out (empty, the default
// holds) from a given 0, and can word its own error for a bad one.
struct GenerateCommand {
  std::string records, seed, output;
};

// Checks everything on the command line before any record is made, then generates, chooses
// encodings and saves, in that order. The time reported at the end covers all three steps.
int Generate(const GenerateCommand& command) {
  std::uint32_t records = kDefaultSampleRecords;
  std::uint64_t seed = kDefaultSampleSeed;
  const std::string& output = command.output;
  if (!command.records.empty()) {
    // The test for an empty optional comes first, as an empty one must not be dereferenced. Text
    // that is no uint32 fails there, and 100000001 fails the second test; 0 passes and asks for a
    // table without records.
    const auto parsed = ParseNumber<std::uint32_t>(command.records);
    if (!parsed || *parsed > kMaxRecords)
      return CommandLineError("--records takes a whole number from 0 to " +
                              std::to_string(kMaxRecords));
    records = *parsed;
  }
  if (!command.seed.empty()) {
    const auto parsed = ParseNumber<std::uint64_t>(command.seed);
    if (!parsed) return CommandLineError("--seed takes a whole number");
    seed = *parsed;
  }
  if (RefuseStandardOutput(output)) return 2;
  // Stands before the long work, so that a target it turns down by throwing costs no generating
  // time; main prints the exception.
  CheckTableFileTarget(output);

  const auto start = std::chrono::steady_clock::now();
  // Declared outside the block because ReportWritten follows it. The block ends the ProgressLine's
  // life before that last message is printed.
  ColumnStore table;
  {
    ProgressLine progress(records >= kProgressFrom);
    table = GenerateSampleTable(records, seed, progress.Stage("generating records"));
    // Comes before the save, so that the table handed to SaveTableFile already has its encodings
    // chosen.
    table.ChooseEncodings(progress.Stage("choosing how each text field is held"));
    SaveOptions save;
    save.progress = progress.Stage("writing the file");
    SaveTableFile(output, table, save);
  }
  ReportWritten(records, output, start);
  return 0;
}

// How a field is held, and what it takes in memory.
std::string HoldingOf(const Column& column) {
  // Column::text is looked at only for string fields; every other type is reported as plain. A
  // dictionary of 1,200 entries with two-byte codes reads "dictionary of 1,200, 2 bytes".
  if (column.type != TFieldType::ftString) return "plain";
  const TextStore& text = column.text;
  switch (text.encoding) {
    case TextEncoding::kDictionary:
      return "dictionary of " + WithSeparators(text.dict.Size()) + ", " +
             std::to_string(text.codeWidth) + (text.codeWidth == 1 ? " byte" : " bytes");
    case TextEncoding::kHeap:
      return "heap";
    case TextEncoding::kFixed:
      return "fixed, " + std::to_string(text.width) + " wide";
  }
  // Reached only if the encoding is none of the enumerators above. The switch has no default, so a
  // new encoding needs a case of its own or its field is described by an empty string.
  return "";
}

// The size of the file at `path`; 0 when it cannot be looked at (the read that follows says why).
std::uint64_t FileBytes(const std::string& path) {
  // The word struct is needed, since the function stat hides the type of the same name. A result
  // of 0 falls below kProgressFromBytes, so a file that cannot be looked at gets no progress line.
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// Compact passes an identity to be filled in, which it later saves against; Info and Export only
// read and leave it null.
ColumnStore LoadWithProgress(const std::string& path, TableFileIdentity* identity = nullptr) {
  ProgressLine progress(FileBytes(path) >= kProgressFromBytes);
  return LoadTableFile(path, identity, progress.Stage("reading " + path));
}

// A version 3 file's header slots, its log of change records and what lies past it.
void PrintLog(const TableFileLayout& layout) {
  // Info calls this for version 3 and later only. The rows go from the base to the slots, the log
  // and the tail.
  std::printf("Base     %s bytes, %s\n", WithSeparators(layout.baseEnd).c_str(),
              Count(layout.baseRecords, "record").c_str());
  // Only the first row carries the label; the later ones print eight blanks in its place so that
  // the slot numbers line up. The other fields of a slot are printed only when it is valid.
  for (std::size_t index = 0; index < layout.headerSlots.size(); ++index) {
    const TableFileLayout::Slot& slot = layout.headerSlots[index];
    std::printf("%s %zu: ", index == 0 ? "Slots   " : "        ", index + 1);
    if (!slot.valid) {
      std::printf("not valid (never written, or torn by a write that did not finish)\n");
      continue;
    }
    std::printf("generation %s, committed up to byte %s, %s%s\n",
                WithSeparators(slot.generation).c_str(), WithSeparators(slot.committedEnd).c_str(),
                Count(slot.records, "log record").c_str(), slot.chosen ? " (in force)" : "");
  }
  // The log's size is the sum of its records' bytes, shown against the base: 300,000 bytes over a
  // base of 2,000,000 is 15.0%. An empty base gives 0.0 instead of a division by zero. The 25% is
  // plain text in the format, not read from the layout, so it does not follow a change made
  // elsewhere.
  std::uint64_t logBytes = 0;
  for (const TableFileLayout::Record& record : layout.records) logBytes += record.bytes;
  std::printf("Log      %s, %s bytes (%.1f%% of the base; written whole past 25%%)\n",
              Count(layout.records.size(), "record").c_str(), WithSeparators(logBytes).c_str(),
              layout.baseEnd == 0
                  ? 0.0
                  : 100.0 * static_cast<double>(logBytes) / static_cast<double>(layout.baseEnd));
  // The heading is left out when the log is empty. Its column widths must stay equal to those of
  // the row format below.
  if (!layout.records.empty())
    std::printf("  %-5s %12s %12s %10s %10s %10s\n", "#", "Bytes", "Decoded", "Changed", "Inserted",
                "Deleted");
  for (const TableFileLayout::Record& record : layout.records)
    std::printf("  %-5s %12s %12s %10s %10s %10s\n", WithSeparators(record.number).c_str(),
                WithSeparators(record.bytes).c_str(), WithSeparators(record.length).c_str(),
                WithSeparators(record.changed).c_str(), WithSeparators(record.inserted).c_str(),
                WithSeparators(record.deleted).c_str());
  if (layout.uncommittedBytes != 0)
    std::printf(
        "Tail     %s past the committed end, left by a write that did not finish: "
        "ignored, and cut off by the next write\n",
        Count(layout.uncommittedBytes, "byte").c_str());
}

// Reads the file once for its contents and once for its layout, and prints nothing on standard
// output until both calls have returned. If either throws, main reports it and returns 1, so the
// line saying that the checks passed cannot follow a failed read.
int Info(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t size = FileBytes(path);
  const ColumnStore table = LoadWithProgress(path);
  const TableFileLayout layout = DescribeTableFile(path);
  std::printf("File     %s\nSize     %s bytes\nVersion  %u%s\nRecords  %s\nFields   %d\n",
              path.c_str(), WithSeparators(size).c_str(), layout.version,
              layout.version < tablefile::kVersion
                  ? " (written in the current version at the next write-back)"
                  : "",
              WithSeparators(table.LiveRowCount()).c_str(), table.FieldCount());
  std::printf("  %-3s %-20s %-8s %5s %12s  %-30s %14s %14s\n", "#", "Name", "Type", "Size", "Nulls",
              "Held as", "Bytes", "In the file");
  // The table and the layout are matched by column number alone: fieldBytes must have an entry for
  // each field of the table, in the same order.
  for (int column = 0; column < table.FieldCount(); ++column) {
    const FieldDef& field = table.Field(column);
    const Column& held = table.Col(column);
    // The strings made here live until printf returns, so their c_str() pointers hold. A size of 0
    // is shown as a blank. The widths pad but do not cut: a name over 20 characters pushes its row
    // to the right.
    std::printf("  %-3d %-20s %-8s %5s %12s  %-30s %14s %14s\n", column + 1,
                tablefile::EscapedName(field.name).c_str(), FieldTypeWord(field.type),
                field.size ? std::to_string(field.size).c_str() : "",
                WithSeparators(held.nulls.Count()).c_str(), HoldingOf(held).c_str(),
                WithSeparators(table.ColumnBytes(column)).c_str(),
                WithSeparators(layout.fieldBytes[static_cast<std::size_t>(column)]).c_str());
  }
  if (layout.version >= 3) PrintLog(layout);
  // The sentence names only what the file has: slots from version 3 on, log records only when
  // there are some. The time runs from the start of the command, so it includes both reads and the
  // printing above.
  std::printf(
      "Checks   passed: header%s and %d blocks, their checksums, counts, lengths, offsets, codes "
      "and text%s (%.2f s)\n",
      layout.version >= 3 ? ", slots" : "", layout.blocks,
      layout.records.empty() ? "" : ", and the log records", SecondsSince(start));
  return 0;
}

// Loads the table and saves it over the same path. The size is taken first, since after the save
// the path leads to the new contents and the old size could no longer be reported.
int Compact(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t before = FileBytes(path);
  TableFileIdentity loaded;
  const ColumnStore table = LoadWithProgress(path, &loaded);
  {
    ProgressLine progress(before >= kProgressFromBytes);
    // Only over the file as it was read: one that another program wrote meanwhile is left alone.
    SaveOptions save = SaveOptions::Over(loaded);
    // Set after SaveOptions::Over, whose result replaces the whole structure.
    save.progress = progress.Stage("writing " + path);
    SaveTableFile(path, table, save);
  }
  // FileBytes looks at the path again here, after the save, to get the new size beside the one
  // kept in before.
  std::fprintf(stderr, "cdstool: wrote %s to %s whole: %s bytes, %s before, in %.1f s\n",
               Count(table.LiveRowCount(), "record").c_str(), path.c_str(),
               WithSeparators(FileBytes(path)).c_str(), WithSeparators(before).c_str(),
               SecondsSince(start));
  return 0;
}

// One character, or "tab"; never a quote or a line break, which CSV gives meanings of their own.
std::optional<char> ParseDelimiter(std::string_view text) {
  // Tested before the length, which would turn the word down. The length counts bytes, so a
  // character that takes several in UTF-8 is refused, as is an empty text.
  if (text == "tab") return '\t';
  if (text.size() != 1 || text[0] == '"' || text[0] == '\r' || text[0] == '\n') return std::nullopt;
  return text[0];
}

// NAME:TYPE as a shell takes it: in quotes when the name holds more than letters, digits and
// "_.-".
std::string TypeArgument(const std::string& name, const char* type) {
  // The name comes from a CSV header and may hold anything. Within single quotes a shell takes all
  // but the quote itself literally, so each quote closes the string, adds an escaped quote and
  // opens it again: O'Brien with float gives 'O'\''Brien:float'.
  const std::string argument = name + ":" + type;
  // isalnum is undefined for negative values, hence the cast for bytes from 0x80 up. all_of is
  // true for an empty name, which is why emptiness is tested separately below.
  const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
  });
  if (plain && !name.empty()) return argument;
  std::string quoted = "'";
  for (const char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Why a field that is mostly numbers or dates became text: the first value that kept it text,
// and what would read it, if an option would.
std::string WhatKeptItText(const FieldOutcome& field, const TValueForms& forms) {
  // Needs field.mostly to be set; ReportFields tests it before calling.
  const TFieldType mostly = *field.mostly;
  const std::string& value = field.firstMisfit;
  std::string why = "line " + std::to_string(field.misfitLine) + ": " + QuotedValue(value) + " " +
                    WhyNot(mostly, value);
  // An option is suggested only if it was off and the misfit parses with it on: "1,5" reads as 1.5
  // with a decimal comma. The type offered is float even for a field of mostly integers, as such a
  // value is no integer. Only the first misfit is tried, so later values may still not fit, and
  // the hint is put as a question.
  if (mostly != TFieldType::ftDate && !forms.decimalComma &&
      ParseFloat(value, {.decimalComma = true}))
    return why + "; --types " + TypeArgument(field.name, "float") + " with --decimal-comma?";
  // The same test for dates: 31.12.1999 is read once the day may come first.
  if (mostly == TFieldType::ftDate && !forms.dayFirst && ParseDate(value, {.dayFirst = true}))
    return why + " but one written day first; --types " + TypeArgument(field.name, "date") +
           " with --day-first?";
  return why;
}

// Gives the name ParseDelimiter accepts for a tab. Others are put in quotes, which also suits the
// suggested command: without them a shell would end the command at a semicolon.
std::string DelimiterName(char delimiter) {
  return delimiter == '\t' ? "tab" : "'" + std::string(1, delimiter) + "'";
}

// Runs after the import and writes to standard error. A type given by the user is marked as such
// and never explained; an inferred one gets an explanation only when mostly is set, and otherwise
// the line is just name and type.
void ReportFields(const ImportReport& report, const ImportOptions& options) {
  for (const FieldOutcome& field : report.fields) {
    std::string line = field.name + ": " + FieldTypeWord(field.type);
    if (field.given)
      line += " (as given)";
    else if (field.mostly)
      line += " (" + WhatKeptItText(field, options.forms) + ")";
    std::fprintf(stderr, "cdstool: %s\n", line.c_str());
  }
  // Set when another character looks like the real delimiter. The import has gone through all the
  // same, so this is a warning and does not change the exit status.
  if (report.otherDelimiter) {
    const std::string other = DelimiterName(*report.otherDelimiter);
    std::fprintf(stderr,
                 "cdstool: warning: with the delimiter %s every line is one field, while %s is on "
                 "every line (the header would have %zu fields); --delimiter %s?\n",
                 DelimiterName(options.delimiter).c_str(), other.c_str(), report.splitFields,
                 other.c_str());
  }
}

// Filled in by the command line parser through references. An empty delimiter means that none was
// given, and the default of ImportOptions stays.
struct ImportCommand {
  std::vector<std::string>
      types;  // every --types, so that a field typed twice is caught across them
  std::string delimiter;
  // The initial values matter: the variable in main has no initializer of its own, and a flag that
  // is not given must read as false.
  bool decimalComma = false, dayFirst = false;
  std::string input, output;
};

// Settles the options first, then the output path, and only then reads the input, so a bad
// delimiter or type list fails before any file is touched. The output is saved only after the
// whole CSV has become a table.
int Import(const ImportCommand& command) {
  ImportOptions options;
  if (!command.delimiter.empty()) {
    const auto delimiter = ParseDelimiter(command.delimiter);
    if (!delimiter)
      return CommandLineError("--delimiter takes one character or 'tab', not a quote");
    options.delimiter = *delimiter;
  }
  std::string typeList;
  // Joins the lists with commas into one, so that ParseTypeList sees them all together:
  // "A:integer" and "B:date,C:text" become "A:integer,B:date,C:text". The separator is empty while
  // nothing has been collected, which avoids a leading comma.
  for (const std::string& types : command.types) (typeList += typeList.empty() ? "" : ",") += types;
  options.types = ParseTypeList(typeList);
  options.forms = {.decimalComma = command.decimalComma, .dayFirst = command.dayFirst};
  const std::string &input = command.input, &output = command.output;
  // The two refusals differ in exit status: 2 for an output that cannot be used at all, 1 for one
  // that is the input.
  if (RefuseStandardOutput(output)) return 2;
  if (RefuseSameFile(input, output)) return 1;
  CheckTableFileTarget(output);

  const auto start = std::chrono::steady_clock::now();
  ColumnStore table;
  ImportReport report;
  {
    ProgressLine progress(FileBytes(input) >= kProgressFromBytes);
    table = ImportCsvFile(
        input, options,
        [&](std::uint64_t done, std::uint64_t total) {
          // One count covers both stages, and the wording changes half way: with a total of 200,
          // done = 99 still says "checking" and done = 100 says "reading". The lambda holds
          // progress by reference, which outlives the call.
          progress.ShowPercent((done * 2 < total ? "checking " : "reading ") + input, done, total);
        },
        &report);
    SaveOptions save;
    save.progress = progress.Stage("writing the file");
    SaveTableFile(output, table, save);
  }
  // Comes after the save, so the fields are described only for a table that was written; a failed
  // save leaves just its error.
  ReportFields(report, options);
  ReportWritten(table.RowCount(), output, start);
  return 0;
}

// Unlike generate and import, this accepts "-" as the output, since CSV is text that can go to
// standard output.
int Export(const std::string& input, const std::string& output) {
  if (RefuseSameFile(input, output)) return 1;
  const auto start = std::chrono::steady_clock::now();
  const ColumnStore table = LoadWithProgress(input);
  {
    // By now the number of records is known, so it decides on the progress line here, while the
    // load before it went by the file's size.
    ProgressLine progress(table.LiveRowCount() >= kProgressFrom);
    ExportCsvFile(table, output, progress.Stage("writing records"));
  }
  ReportWritten(table.LiveRowCount(), output, start);
  return 0;
}

// A command line that makes no sense: what is wrong, then the usage of the command it names (of
// cdstool without one), on standard error.
int CommandLineMistake(const CLI::App& app, const CLI::ParseError& error) {
  // get_subcommands without arguments gives the commands found on the command line. So "generate"
  // without its OUTPUT shows the usage of generate, and cdstool alone shows the general one. The
  // name passed to help puts "cdstool" before the command's own in the usage line.
  std::fprintf(stderr, "cdstool: %s\n", error.what());
  const auto commands = app.get_subcommands();
  const std::string usage = commands.empty() ? app.help() : commands.front()->help("cdstool");
  std::fputs(usage.c_str(), stderr);
  return 2;
}

}  // namespace

// Declares the commands, parses the line into the variables beside them and runs the one command
// named. Exit status 0 is success, 1 a failure during the work or an output that is the input, and
// 2 a command line that cannot be used.
int main(int argc, char** argv) {
  // Past a file-size limit (ulimit -f) a write then fails with EFBIG, which is reported and its
  // temporary file removed, instead of the signal ending the program half way.
  std::signal(SIGXFSZ, SIG_IGN);
  CLI::App app("Makes, inspects, imports and exports table files.", "cdstool");
  app.set_version_flag("--version", std::string("cdstool ") + PROGRAM_VERSION);
  // Exactly one command must be named. The dispatch at the end relies on it: once the other four
  // are ruled out, it can only be export.
  app.require_subcommand(1);

  // The options keep references to these variables and write to them during parse, so each must be
  // declared in main's scope and not in an inner one that ends before the parse.
  GenerateCommand generate;
  CLI::App* generateCommand = app.add_subcommand("generate", "Writes the sample customer table");
  // The option has no default set in the parser: its text stays empty and Generate supplies the
  // value, which the help quotes from the same constant.
  generateCommand
      ->add_option("--records", generate.records,
                   "Records to write, from 0 to " + std::to_string(kMaxRecords) + " (default " +
                       std::to_string(kDefaultSampleRecords) + ")")
      ->type_name("N");
  generateCommand
      ->add_option("--seed", generate.seed,
                   "Seed of the generator; a seed gives the same table every time (default " +
                       std::to_string(kDefaultSampleSeed) + ")")
      ->type_name("S");
  generateCommand->add_option("OUTPUT", generate.output, "The table file to write")
      ->required()
      ->type_name("");

  std::string infoFile;
  CLI::App* infoCommand = app.add_subcommand(
      "info", "Checks a table file and describes its fields and how each is held");
  infoCommand->add_option("FILE", infoFile, "The table file")->required()->type_name("");

  std::string compactFile;
  CLI::App* compactCommand = app.add_subcommand(
      "compact", "Writes a table file whole, the changes its log holds folded into the table");
  compactCommand->add_option("FILE", compactFile, "The table file")->required()->type_name("");

  ImportCommand import;
  CLI::App* importCommand = app.add_subcommand(
      "import", "Makes a table file of a CSV file whose first line names the fields");
  // An option bound to a vector would otherwise go on taking arguments and swallow INPUT.csv and
  // OUTPUT. With expected(1) each --types takes one, and TakeAll keeps those of every occurrence.
  importCommand
      ->add_option("--types", import.types,
                   "The types of the fields named, in place of inferred ones (may be given more "
                   "than once)")
      ->type_name("NAME:TYPE,...")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  importCommand
      ->add_option("--delimiter", import.delimiter,
                   "The character between fields, or 'tab' (default ',')")
      ->type_name("C");
  importCommand->add_flag("--decimal-comma", import.decimalComma,
                          "Floats may have a decimal comma: '1,5' is 1.5");
  importCommand->add_flag("--day-first", import.dayFirst,
                          "Dates may be written day first: DD.MM.YYYY, DD/MM/YYYY or DD-MM-YYYY");
  importCommand->add_option("INPUT.csv", import.input, "The CSV file (UTF-8)")
      ->required()
      ->type_name("");
  importCommand
      ->add_option("OUTPUT", import.output, "The table file to write; one there is replaced")
      ->required()
      ->type_name("");
  importCommand->footer(kTypesHelp);

  std::string exportFile, exportOutput;
  CLI::App* exportCommand = app.add_subcommand("export", "Writes a table as CSV");
  exportCommand->add_option("FILE", exportFile, "The table file")->required()->type_name("");
  exportCommand
      ->add_option("OUTPUT.csv", exportOutput,
                   "The CSV file to write, all or nothing; '-' is standard output, and a device or "
                   "a pipe is written into")
      ->required()
      ->type_name("");

  // After the commands, which would take it over as their own.
  app.footer("Run cdstool COMMAND --help for a command's options.");

  // Parsing has a try block of its own because the library reports --help and --version as
  // exceptions too, with exit code 0, and these must not be treated as mistakes.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version print on standard output and succeed.
    return error.get_exit_code() == 0 ? app.exit(error) : CommandLineMistake(app, error);
  }
  // A command converts to true when it was named on the command line. Errors met while it runs
  // come here as exceptions, so the command functions need no handling of their own.
  try {
    if (*generateCommand) return Generate(generate);
    if (*infoCommand) return Info(infoFile);
    if (*compactCommand) return Compact(compactFile);
    if (*importCommand) return Import(import);
    return Export(exportFile, exportOutput);
  } catch (const Exception& error) {
    std::fprintf(stderr, "cdstool: %s\n", error.what());
    return 1;
  } catch (const std::bad_alloc&) {
    // A fixed text, written without building a string, since another allocation could fail as
    // well.
    std::fputs("cdstool: out of memory\n", stderr);
    return 1;
  }
}
