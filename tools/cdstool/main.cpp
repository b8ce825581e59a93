// cdstool: makes and inspects table files.
//
//   cdstool generate [--records N] [--seed S] OUTPUT   writes the sample customer table
//   cdstool info FILE                                  checks a table file and describes it
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DBErrors.h"
#include "SampleTable.h"
#include "TableFile.h"
#include "TableFileFormat.h"

namespace {

constexpr std::uint32_t kMaxRecords = 100'000'000;  // CustNo stays a 32-bit integer
constexpr std::uint32_t kProgressFrom = 200'000;

// One line on a terminal, rewritten in place; nothing in a build log.
void ShowProgress(const char* text) { std::fprintf(stderr, "\rcdstool: %s\x1b[K", text); }

int Usage() {
  std::fputs(
      "usage: cdstool generate [--records N] [--seed S] OUTPUT\n"
      "       cdstool info FILE\n",
      stderr);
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
    digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Generate(const std::vector<std::string_view>& args) {
  std::uint32_t records = kDefaultSampleRecords;
  std::uint64_t seed = kDefaultSampleSeed;
  std::string output;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--records" || args[i] == "--seed") && i + 1 < args.size()) {
      const std::string_view value = args[++i];
      if (args[i - 1] == "--records") {
        const auto parsed = ParseNumber<std::uint32_t>(value);
        if (!parsed || *parsed > kMaxRecords) {
          std::fprintf(stderr, "cdstool: --records takes a whole number from 0 to %u\n",
                       kMaxRecords);
          return 2;
        }
        records = *parsed;
      } else {
        const auto parsed = ParseNumber<std::uint64_t>(value);
        if (!parsed) {
          std::fputs("cdstool: --seed takes a whole number\n", stderr);
          return 2;
        }
        seed = *parsed;
      }
    } else if (output.empty() && !args[i].starts_with("--")) {
      output = args[i];
    } else {
      return Usage();
    }
  }
  if (output.empty()) return Usage();

  const auto start = std::chrono::steady_clock::now();
  const bool showProgress = records >= kProgressFrom && ::isatty(STDERR_FILENO);
  const ColumnStore table = GenerateSampleTable(records, seed, [&](std::uint32_t done) {
    if (!showProgress) return;
    const std::string text =
        "generating records: " + std::to_string(std::uint64_t{done} * 100 / records) + "%";
    ShowProgress(text.c_str());
  });
  if (showProgress) ShowProgress("writing the file...");
  SaveTableFile(output, table);
  if (showProgress) std::fputs("\r\x1b[K", stderr);
  std::fprintf(stderr, "cdstool: wrote %s records to %s in %.1f s\n",
               WithSeparators(records).c_str(), output.c_str(), SecondsSince(start));
  return 0;
}

int Info(const std::string& path) {
  const ColumnStore table = LoadTableFile(path);
  struct stat info {};
  ::stat(path.c_str(), &info);
  int blocks = 0;
  std::printf("File     %s\nSize     %s bytes\nRecords  %s\nFields   %d\n", path.c_str(),
              WithSeparators(static_cast<std::uint64_t>(info.st_size)).c_str(),
              WithSeparators(table.RowCount()).c_str(), table.FieldCount());
  std::printf("  %-3s %-20s %-8s %5s %12s\n", "#", "Name", "Type", "Size", "Nulls");
  for (int column = 0; column < table.FieldCount(); ++column) {
    const FieldDef& field = table.Field(column);
    std::uint64_t nulls = 0;
    for (std::uint8_t isNull : table.Col(column).nulls) nulls += isNull;
    blocks += field.type == TFieldType::ftString ? 3 : 2;
    std::printf("  %-3d %-20s %-8s %5s %12s\n", column + 1, field.name.c_str(),
                tablefile::TypeName(field.type),
                field.size ? std::to_string(field.size).c_str() : "",
                WithSeparators(nulls).c_str());
  }
  std::printf(
      "Checks   passed: header and %d blocks, their checksums, counts, lengths and offsets\n",
      blocks);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  try {
    if (args.size() >= 1 && args[0] == "generate")
      return Generate(std::vector<std::string_view>(args.begin() + 1, args.end()));
    if (args.size() == 2 && args[0] == "info") return Info(std::string(args[1]));
    return Usage();
  } catch (const Exception& error) {
    std::fprintf(stderr, "cdstool: %s\n", error.what());
    return 1;
  } catch (const std::bad_alloc&) {
    std::fputs("cdstool: out of memory\n", stderr);
    return 1;
  }
}
