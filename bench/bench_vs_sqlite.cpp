// The engine and SQLite in memory side by side on the same generated table.
//   bench_vs_sqlite [--records N | --sizes N,N,...] [--reps N] [--out DIR]
// Prints one table per size and writes bench_vs_sqlite.csv and bench_vs_sqlite.svg to DIR.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchTable.h"
#include "ColdStart.h"
#include "Comparison.h"
#include "Report.h"

namespace {

// Turns the command line into a list of table sizes and runs the comparison for them one after
// another, in the order given. Each result is printed once it is ready and also kept, because both
// report files are written from the whole list at the end. An exception at a later size therefore
// ends the run with exit code 1 after the earlier tables are printed but before either report is
// written.
struct Arguments {
  std::vector<std::uint32_t> sizes{1'000'000};
  std::string outDir;
  ComparisonOptions options;
};

// A trailing comma adds no item, so "1000,2000," gives two sizes, while a doubled comma hands
// ParseRecordCount an empty string.
std::vector<std::uint32_t> ParseSizes(const std::string& list) {
  std::vector<std::uint32_t> sizes;
  std::stringstream items(list);
  for (std::string item; std::getline(items, item, ',');) sizes.push_back(ParseRecordCount(item));
  if (sizes.empty()) throw std::runtime_error("no sizes in --sizes");
  return sizes;
}

// Flags are read in pairs with their values; --records and --sizes both replace the whole list, so
// the later one wins.
Arguments ParseArguments(int argc, char** argv) {
  Arguments args;
  args.outDir = BenchDataDir() + "/results";
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc)
      throw std::runtime_error(
          "usage: bench_vs_sqlite [--records N | --sizes "
          "N,N,...] [--reps N] [--out DIR]");
    const std::string value = argv[++i];
    if (flag == "--records") {
      args.sizes = {ParseRecordCount(value)};
    } else if (flag == "--sizes") {
      args.sizes = ParseSizes(value);
    } else if (flag == "--reps") {
      // Zero or a negative count becomes one repetition.
      args.options.repetitions = std::max(1, std::stoi(value));
    } else if (flag == "--out") {
      args.outDir = value;
    } else {
      throw std::runtime_error("unknown flag " + flag);
    }
  }
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Tested before ParseArguments, which has no branch for this flag and would throw.
    if (argc == 4 && std::strcmp(argv[1], kColdStartFlag) == 0)
      return RunColdStartChild(argv[2], argv[3]);
    const Arguments args = ParseArguments(argc, argv);
    std::vector<SizeResult> results;
    for (const std::uint32_t records : args.sizes) {
      const std::string table = EnsureSampleTable(BenchDataDir(), records);
      results.push_back(CompareWithSqlite(table, args.options));
      PrintTable(stdout, results.back());
      std::fflush(stdout);
    }
    std::filesystem::create_directories(args.outDir);
    WriteCsv(args.outDir + "/bench_vs_sqlite.csv", results);
    WriteSvg(args.outDir + "/bench_vs_sqlite.svg", results);
    std::printf("\nWrote %s/bench_vs_sqlite.csv and .svg\n", args.outDir.c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_vs_sqlite: %s\n", error.what());
    return 1;
  }
  return 0;
}
