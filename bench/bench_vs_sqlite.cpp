// The engine and SQLite in memory side by side on the same generated table.
//   bench_vs_sqlite [--records N | --sizes N,N,...] [--reps N] [--out DIR]
// Prints one table per size and writes bench_vs_sqlite.csv and bench_vs_sqlite.svg to DIR.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchTable.h"
#include "ClientDataSet.h"
#include "Comparison.h"
#include "Report.h"

namespace {

// Internal: a fresh process prints its resident growth on opening a table, so that no memory
// left over from an earlier size counts in or out.
constexpr const char* kResidentFlag = "--resident-after-open";

struct Arguments {
  std::vector<std::uint32_t> sizes{1'000'000};
  std::string outDir;
  ComparisonOptions options;
};

std::vector<std::uint32_t> ParseSizes(const std::string& list) {
  std::vector<std::uint32_t> sizes;
  std::stringstream items(list);
  for (std::string item; std::getline(items, item, ',');) sizes.push_back(ParseRecordCount(item));
  if (sizes.empty()) throw std::runtime_error("no sizes in --sizes");
  return sizes;
}

Arguments ParseArguments(int argc, char** argv) {
  Arguments args;
  args.outDir = BenchDataDir() + "/results";
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) throw std::runtime_error("usage: bench_vs_sqlite [--records N | --sizes "
                                                "N,N,...] [--reps N] [--out DIR]");
    const std::string value = argv[++i];
    if (flag == "--records") {
      args.sizes = {ParseRecordCount(value)};
    } else if (flag == "--sizes") {
      args.sizes = ParseSizes(value);
    } else if (flag == "--reps") {
      args.options.repetitions = std::max(1, std::stoi(value));
    } else if (flag == "--out") {
      args.outDir = value;
    } else {
      throw std::runtime_error("unknown flag " + flag);
    }
  }
  return args;
}

int PrintResidentGrowth(const std::string& tablePath) {
  TClientDataSet dataSet;
  dataSet.SetFileName(tablePath);
  const std::uint64_t before = ResidentBytes();
  dataSet.Open();
  std::printf("%llu\n", static_cast<unsigned long long>(ResidentBytes() - before));
  return 0;
}

std::uint64_t ResidentAfterOpenInChild(const std::string& tablePath) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = "'" + self + "' " + kResidentFlag + " '" + tablePath + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> child(popen(command.c_str(), "r"), pclose);
  unsigned long long bytes = 0;
  if (!child || std::fscanf(child.get(), "%llu", &bytes) != 1)
    throw std::runtime_error("measuring memory after open failed");
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::strcmp(argv[1], kResidentFlag) == 0) return PrintResidentGrowth(argv[2]);
    const Arguments args = ParseArguments(argc, argv);
    std::vector<SizeResult> results;
    for (const std::uint32_t records : args.sizes) {
      const std::string table = EnsureSampleTable(BenchDataDir(), records);
      const std::uint64_t resident = ResidentAfterOpenInChild(table);
      results.push_back(CompareWithSqlite(table, resident, args.options));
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
