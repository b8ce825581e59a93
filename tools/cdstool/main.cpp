// cdstool: makes, inspects, imports and exports table files.
//
//   cdstool generate [--records N] [--seed S] OUTPUT   writes the sample customer table
//   cdstool info FILE                                  checks a table file and describes it
//   cdstool import [--types NAME:TYPE,...] [--delimiter C] INPUT.csv OUTPUT
//                                                      makes a table file of a CSV file
//   cdstool export FILE OUTPUT.csv                     writes a table as CSV ("-": standard output;
//                                                      a device or a pipe is written into)
#include <sys/stat.h>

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

constexpr std::uint32_t kMaxRecords = 100'000'000;  // CustNo stays a 32-bit integer
constexpr std::uint32_t kProgressFrom = 200'000;
constexpr std::uint64_t kProgressFromBytes = 16 << 20;

using Args = std::vector<std::string_view>;

int Usage() {
  std::fputs(
      "usage: cdstool generate [--records N] [--seed S] OUTPUT\n"
      "       cdstool info FILE\n"
      "       cdstool import [--types NAME:TYPE,...] [--delimiter C] INPUT.csv OUTPUT\n"
      "       cdstool export FILE OUTPUT.csv   (OUTPUT.csv '-': standard output)\n"
      "types: integer, float, date, boolean, text; a field not named is given the first of\n"
      "integer, float, date and boolean that all its values are, else text\n",
      stderr);
  return 2;
}

int CommandLineError(const std::string& message) {
  std::fprintf(stderr, "cdstool: %s\n", message.c_str());
  return 2;
}

template <class T>
std::optional<T> ParseNumber(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string WithSeparators(std::uint64_t value) {
  std::string digits = std::to_string(value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), 1, ',');
  return digits;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ReportWritten(std::uint64_t records, const std::string& path,
                   std::chrono::steady_clock::time_point start) {
  std::fprintf(stderr, "cdstool: wrote %s records to %s in %.1f s\n",
               WithSeparators(records).c_str(), path == "-" ? "standard output" : path.c_str(),
               SecondsSince(start));
}

// A table file is binary and must be a file that programs can open; "-" would make a file named
// "-" in its place.
bool RefuseStandardOutput(const std::string& output) {
  if (output != "-") return false;
  std::fputs("cdstool: a table cannot be written to standard output; name the table file\n",
             stderr);
  return true;
}

// The output would be renamed over the input, which would be lost.
bool RefuseSameFile(const std::string& input, const std::string& output) {
  if (!IsSameFile(input, output)) return false;
  std::fprintf(stderr, "cdstool: '%s' is the input; write the output to another file\n",
               output.c_str());
  return true;
}

int Generate(const Args& args) {
  std::uint32_t records = kDefaultSampleRecords;
  std::uint64_t seed = kDefaultSampleSeed;
  std::string output;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--records" || args[i] == "--seed") && i + 1 < args.size()) {
      const std::string_view value = args[++i];
      if (args[i - 1] == "--records") {
        const auto parsed = ParseNumber<std::uint32_t>(value);
        if (!parsed || *parsed > kMaxRecords)
          return CommandLineError("--records takes a whole number from 0 to " +
                                  std::to_string(kMaxRecords));
        records = *parsed;
      } else {
        const auto parsed = ParseNumber<std::uint64_t>(value);
        if (!parsed) return CommandLineError("--seed takes a whole number");
        seed = *parsed;
      }
    } else if (output.empty() && !args[i].starts_with("--")) {
      output = args[i];
    } else {
      return Usage();
    }
  }
  if (output.empty()) return Usage();
  if (RefuseStandardOutput(output)) return 2;
  CheckTableFileTarget(output);

  const auto start = std::chrono::steady_clock::now();
  ColumnStore table;
  {
    ProgressLine progress(records >= kProgressFrom);
    table = GenerateSampleTable(records, seed, progress.Stage("generating records"));
    table.ChooseEncodings(progress.Stage("choosing how each text field is held"));
    SaveOptions save;
    save.progress = progress.Stage("writing the file");
    SaveTableFile(output, table, save);
  }
  ReportWritten(records, output, start);
  return 0;
}

// The first header bytes give the version; the table has been read and checked already.
std::uint32_t FileVersion(const std::string& path) {
  char prefix[tablefile::kPrefixSize] = {};
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    (void)!std::fread(prefix, 1, sizeof prefix, file);
    std::fclose(file);
  }
  return tablefile::LoadLE<std::uint32_t>(prefix + 8);
}

// How a field is held, and the blocks it takes in a file of the current version.
struct Holding {
  std::string encoding;
  int blocks;
};

Holding HoldingOf(const Column& column) {
  if (column.type != TFieldType::ftString) return {"plain", 2};
  const TextStore& text = column.text;
  switch (text.encoding) {
    case TextEncoding::kDictionary:
      return {"dictionary of " + WithSeparators(text.dict.Size()) + ", " +
                  std::to_string(text.codeWidth) + (text.codeWidth == 1 ? " byte" : " bytes"),
              4};
    case TextEncoding::kHeap:
      return {"heap", 3};
    case TextEncoding::kFixed:
      return {"fixed, " + std::to_string(text.width) + " wide", 2};
  }
  return {"", 0};
}

// The size of the file at `path`; 0 when it cannot be looked at (the read that follows says why).
std::uint64_t FileBytes(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

int Info(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t size = FileBytes(path);
  ColumnStore table;
  {
    ProgressLine progress(size >= kProgressFromBytes);
    table = LoadTableFile(path, nullptr, progress.Stage("reading " + path));
  }
  const std::uint32_t version = FileVersion(path);
  int blocks = 0;
  std::printf("File     %s\nSize     %s bytes\nVersion  %u%s\nRecords  %s\nFields   %d\n",
              path.c_str(), WithSeparators(size).c_str(), version,
              version < tablefile::kVersion
                  ? " (written in the current version at the next write-back)"
                  : "",
              WithSeparators(table.RowCount()).c_str(), table.FieldCount());
  std::printf("  %-3s %-20s %-8s %5s %12s  %-30s %14s\n", "#", "Name", "Type", "Size", "Nulls",
              "Held as", "Bytes");
  for (int column = 0; column < table.FieldCount(); ++column) {
    const FieldDef& field = table.Field(column);
    const Column& held = table.Col(column);
    const Holding holding = HoldingOf(held);
    blocks += version == 1 ? (field.type == TFieldType::ftString ? 3 : 2) : holding.blocks;
    std::printf("  %-3d %-20s %-8s %5s %12s  %-30s %14s\n", column + 1,
                tablefile::EscapedName(field.name).c_str(), FieldTypeWord(field.type),
                field.size ? std::to_string(field.size).c_str() : "",
                WithSeparators(held.nulls.Count()).c_str(), holding.encoding.c_str(),
                WithSeparators(table.ColumnBytes(column)).c_str());
  }
  std::printf(
      "Checks   passed: header and %d blocks, their checksums, counts, lengths, offsets, codes "
      "and text (%.2f s)\n",
      blocks, SecondsSince(start));
  return 0;
}

// One character, or "tab"; never a quote or a line break, which CSV gives meanings of their own.
std::optional<char> ParseDelimiter(std::string_view text) {
  if (text == "tab") return '\t';
  if (text.size() != 1 || text[0] == '"' || text[0] == '\r' || text[0] == '\n') return std::nullopt;
  return text[0];
}

int Import(const Args& args) {
  ImportOptions options;
  std::string typeList;  // of every --types, so that a field typed twice is caught across them
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--types" && i + 1 < args.size()) {
      (typeList += typeList.empty() ? "" : ",") += args[++i];
    } else if (args[i] == "--delimiter" && i + 1 < args.size()) {
      const auto delimiter = ParseDelimiter(args[++i]);
      if (!delimiter)
        return CommandLineError("--delimiter takes one character or 'tab', not a quote");
      options.delimiter = *delimiter;
    } else if (args[i].starts_with("--") || paths.size() == 2) {
      return Usage();
    } else {
      paths.emplace_back(args[i]);
    }
  }
  if (paths.size() != 2) return Usage();
  options.types = ParseTypeList(typeList);
  const std::string &input = paths[0], &output = paths[1];
  if (RefuseStandardOutput(output)) return 2;
  if (RefuseSameFile(input, output)) return 1;
  CheckTableFileTarget(output);

  const auto start = std::chrono::steady_clock::now();
  ColumnStore table;
  {
    ProgressLine progress(FileBytes(input) >= kProgressFromBytes);
    table = ImportCsvFile(input, options, [&](std::uint64_t done, std::uint64_t total) {
      progress.ShowPercent((done * 2 < total ? "checking " : "reading ") + input, done, total);
    });
    SaveOptions save;
    save.progress = progress.Stage("writing the file");
    SaveTableFile(output, table, save);
  }
  std::string fields;
  for (const FieldDef& field : table.Fields())
    fields += (fields.empty() ? "" : ", ") + field.name + " " + FieldTypeWord(field.type);
  std::fprintf(stderr, "cdstool: fields: %s\n", fields.c_str());
  ReportWritten(table.RowCount(), output, start);
  return 0;
}

int Export(const std::string& input, const std::string& output) {
  if (RefuseSameFile(input, output)) return 1;
  const auto start = std::chrono::steady_clock::now();
  const ColumnStore table = LoadTableFile(input);
  {
    ProgressLine progress(table.LiveRowCount() >= kProgressFrom);
    ExportCsvFile(table, output, progress.Stage("writing records"));
  }
  ReportWritten(table.LiveRowCount(), output, start);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit (ulimit -f) a write then fails with EFBIG, which is reported and its
  // temporary file removed, instead of the signal ending the program half way.
  std::signal(SIGXFSZ, SIG_IGN);
  const Args args(argv + 1, argv + argc);
  try {
    if (args.size() >= 1 && args[0] == "generate")
      return Generate(Args(args.begin() + 1, args.end()));
    if (args.size() >= 1 && args[0] == "import") return Import(Args(args.begin() + 1, args.end()));
    if (args.size() == 2 && args[0] == "info") return Info(std::string(args[1]));
    if (args.size() == 3 && args[0] == "export")
      return Export(std::string(args[1]), std::string(args[2]));
    return Usage();
  } catch (const Exception& error) {
    std::fprintf(stderr, "cdstool: %s\n", error.what());
    return 1;
  } catch (const std::bad_alloc&) {
    std::fputs("cdstool: out of memory\n", stderr);
    return 1;
  }
}
