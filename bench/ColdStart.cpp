/*
 * Measures what opening a table costs by running this same program again as a short-lived child,
 * once per figure. MeasureColdStart is the parent's side: it starts the children through RunChild
 * and reduces their times to medians. RunColdStartChild is the child's side, and the one line it
 * prints is what RunChild parses, so the two formats must change together.
 */
#include "ColdStart.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "BenchTable.h"
#include "ClientDataSet.h"
#include "SqliteDb.h"
#include "Timing.h"

namespace {

struct Figure {
  double seconds = 0;
  std::uint64_t bytes = 0;
};

Figure RunChild(const char* what, const std::string& path) {
  // Resolved here, because in the shell that popen starts /proc/self would name another process.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = "'" + self + "' " + kColdStartFlag + " " + what + " '" + path + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> child(popen(command.c_str(), "r"), pclose);
  Figure figure;
  unsigned long long bytes = 0;
  // A child given an unknown word returns 2 and prints nothing, so its failure shows up here as a
  // failed parse.
  if (!child || std::fscanf(child.get(), "%lf %llu", &figure.seconds, &bytes) != 2)
    throw std::runtime_error(std::string("the cold-start run '") + what + "' failed");
  figure.bytes = bytes;
  return figure;
}

}  // namespace

ColdStart MeasureColdStart(const std::string& tablePath, const std::string& sqlitePath,
                           int repetitions) {
  std::vector<double> reads, opens, loads;
  ColdStart result;
  for (int rep = 0; rep < repetitions; ++rep) {
    reads.push_back(RunChild("read", tablePath).seconds);
    const Figure open = RunChild("engine", tablePath);
    opens.push_back(open.seconds);
    result.residentAfterOpen = open.bytes;
    const Figure load = RunChild("sqlite", sqlitePath);
    loads.push_back(load.seconds);
    result.sqliteMemory = load.bytes;
  }
  result.readSeconds = Median(reads);
  result.openSeconds = Median(opens);
  result.loadSeconds = Median(loads);
  return result;
}

int RunColdStartChild(const std::string& what, const std::string& path) {
  Figure figure;
  if (what == "read") {
    figure.seconds = SecondsOf([&] { figure.bytes = ReadFileBytes(path); });
  } else if (what == "engine") {
    TClientDataSet dataSet;
    dataSet.SetFileName(path);
    // Sampled once the data set exists and has its file name, so that their cost stays out of the
    // difference.
    const std::uint64_t before = ResidentBytes();
    figure.seconds = SecondsOf([&] { dataSet.Open(); });
    figure.bytes = ResidentBytes() - before;
  } else if (what == "sqlite") {
    std::unique_ptr<SqliteDb> db;
    // The database is declared outside the timed call, so it is still loaded when its memory is
    // read below.
    figure.seconds = SecondsOf([&] { db = LoadIntoMemory(path); });
    figure.bytes = static_cast<std::uint64_t>(sqlite3_memory_used());
  } else {
    return 2;
  }
  std::printf("%.9f %llu\n", figure.seconds, static_cast<unsigned long long>(figure.bytes));
  return 0;
}
