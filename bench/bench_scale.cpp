// One large table through the calls the windows make, step by step: the time of each step and
// the resident and peak resident memory after it, against the size of the table file. For tables
// too large to hold twice in memory, so no peer runs beside it.
//   bench_scale [--records N | --table PATH] [--log-records N]
// The last steps post two edits, close, which appends them to the file, open it again to find the
// edit there, close writing the whole table (as a change to every record makes a close do), then
// close N times (default 100) after one edit each, and open the file with its N change records
// against the same table written whole.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchTable.h"
#include "ClientDataSet.h"
#include "Timing.h"
#include "WindowCalls.h"
#include "Workload.h"

namespace {

using namespace workload;
namespace calls = window_calls;

// The peak resident memory of this process so far (VmHWM).
std::uint64_t PeakResidentBytes() {
  // The kernel writes this line as, say, "VmHWM:   2048 kB". stoull skips the blanks after the
  // six-character label and stops at the unit, so 2048 * 1024 gives 2097152 bytes.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  // Reached when the status file cannot be opened or has no such line; the table then shows 0 MiB
  // and a ratio of 0.00.
  return 0;
}

class Steps {
 public:
  explicit Steps(std::uint64_t fileBytes) : fileBytes_(fileBytes) {
    std::printf("| Step | Time | Resident | Peak memory | Peak / file |\n|---|---|---|---|---|\n");
  }
  template <class Op>
  void Run(const char* name, Op&& op) {
    Print(name, SecondsOf(op));
  }
  // The median of `reps` runs of `op`, each followed by `after`, untimed.
  template <class Op, class After>
  void RunMedian(const char* name, int reps, Op&& op, After&& after) {
    std::vector<double> times;
    for (int rep = 0; rep < reps; ++rep) {
      times.push_back(SecondsOf(op));
      if (rep + 1 < reps) after();
    }
    Print(name, Median(times));
  }

 private:
  void Print(const char* name, double seconds) {
    const std::uint64_t peak = PeakResidentBytes();
    std::printf("| %s | %s | %.0f MiB | %.0f MiB | %.2f |\n", name, Duration(seconds).c_str(),
                static_cast<double>(ResidentBytes()) / (1 << 20),
                static_cast<double>(peak) / (1 << 20),
                static_cast<double>(peak) / static_cast<double>(fileBytes_));
    std::fflush(stdout);
  }

  // Picks the unit by size: 1.5 gives "1.50 s", 0.0123 gives "12.3 ms" and 0.00004 gives "40.0
  // us".
  static std::string Duration(double seconds) {
    char text[32];
    if (seconds >= 1)
      std::snprintf(text, sizeof text, "%.2f s", seconds);
    else if (seconds >= 1e-3)
      std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
    else
      std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
    return text;
  }
  std::uint64_t fileBytes_;
};

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string table;
    std::uint32_t records = 1'000'000;
    int logRecords = 100;
    for (int i = 1; i + 1 < argc; i += 2) {
      const std::string flag = argv[i];
      if (flag == "--records")
        records = ParseRecordCount(argv[i + 1]);
      else if (flag == "--table")
        table = argv[i + 1];
      else if (flag == "--log-records")
        logRecords = std::stoi(argv[i + 1]);
      else
        throw std::runtime_error(
            "usage: bench_scale [--records N | --table PATH] [--log-records N]");
    }
    if (table.empty()) table = EnsureSampleTable(BenchDataDir(), records);
    const std::uint64_t fileBytes = FileSize(table);
    std::printf("%s: %.1f MiB\n\n", table.c_str(), static_cast<double>(fileBytes) / (1 << 20));

    TClientDataSet dataSet;
    dataSet.SetFileName(table);
    Steps steps(fileBytes);
    steps.Run("Open the table file", [&] { dataSet.Open(); });
    std::printf("(%d records)\n", dataSet.RecordCount());
    const int lastName = dataSet.FieldByName(kLastName).Index();
    const std::string present = dataSet.CellText(dataSet.RecordCount() / 2, lastName);
    steps.Run("Index on LastName", [&] { dataSet.SetIndexFieldNames(kLastName); });
    bool found = false;
    steps.Run("FindKey on LastName, a held value",
              [&] { found = calls::FindKey(dataSet, present); });
    if (!found) throw std::runtime_error("FindKey did not find " + present);
    steps.Run("FindKey on LastName, a missing value",
              [&] { found = calls::FindKey(dataSet, present + "-missing"); });
    steps.Run("Index on State;City;LastName",
              [&] { dataSet.SetIndexFieldNames(kThreeFieldIndex); });
    int inRange = 0;
    steps.Run("SetRange State CA..CO", [&] {
      calls::SetRange(dataSet, {"CA"}, {"CO"});
      inRange = dataSet.RecordCount();
    });
    std::printf("(%d records in the range)\n", inRange);
    dataSet.CancelRange();
    int filtered = 0;
    steps.Run("Filter State = 'CA' and Balance > 1000",
              [&] { filtered = calls::FilterOn(dataSet, kStateBalanceFilter); });
    std::printf("(%d records pass)\n", filtered);
    steps.Run("Filter off", [&] { dataSet.SetFiltered(false); });

    steps.Run("Last record, every cell read (the grid at its end)", [&] {
      dataSet.Last();
      for (int field = 0; field < dataSet.FieldCount(); ++field)
        (void)dataSet.CellText(dataSet.RecNo(), field);
    });
    // A record near the end of the view, so that a search record by record walks nearly all of it.
    const auto cell = [&](int recNo, const char* field) {
      return dataSet.CellText(recNo, dataSet.FieldByName(field).Index());
    };
    const int target = std::max(1, dataSet.RecordCount() - 2);
    const std::string state = cell(target, kState), city = cell(target, kCity),
                      name = cell(target, kLastName), custNo = cell(target, kCustNo);
    steps.Run("Locate State;City;LastName (the index's fields)", [&] {
      found = calls::Locate(dataSet, kThreeFieldIndex, calls::KeyValues({state, city, name}));
    });
    if (!found) throw std::runtime_error("Locate did not find " + state + ";" + city + ";" + name);
    steps.Run("Locate LastName;CustNo (no index begins with them)", [&] {
      found = calls::Locate(dataSet, "LastName;CustNo", calls::KeyValues({name, custNo}));
    });
    if (!found) throw std::runtime_error("Locate did not find " + name + ";" + custNo);
    std::printf("(found at record %d)\n", dataSet.RecNo());

    steps.Run("Edit and post Balance", [&] { calls::EditBalance(dataSet); });
    // A value the record does not hold yet, so that every run has a change to write.
    const std::string changed = name == "Zzyzx" ? "Zzyzy" : "Zzyzx";
    steps.Run("Edit and post LastName (the record moves in the index)", [&] {
      dataSet.Edit();
      dataSet.FieldByName(kLastName).SetAsString(changed);
      dataSet.Post();
    });
    steps.Run("Close after those changes: appended to the file, synced twice",
              [&] { dataSet.Close(); });

    TClientDataSet again;
    again.SetFileName(table);
    steps.Run("Open again, Locate the edited record by CustNo", [&] {
      again.Open();
      found = calls::Locate(again, kCustNo, Variant(custNo)) &&
              again.FieldByName(kLastName).AsString() == changed;
    });
    if (!found) throw std::runtime_error("the edit of CustNo " + custNo + " was not written back");
    calls::EditBalance(again);
    // What a change to every record makes Close do, and Write over it and compaction too.
    again.SetWriteBack(TWriteBack::wbOverwrite);
    steps.Run("Close writing the whole table (synced, renamed into place)", [&] { again.Close(); });

    // One edit a close, each appended: the log an everyday use leaves behind.
    const auto seconds = [](auto&& op) { return SecondsOf(op); };
    double appending = 0;
    for (int close = 0; close < logRecords; ++close) {
      again.Open();
      again.SetRecNo(1 +
                     static_cast<int>((std::uint64_t{static_cast<std::uint32_t>(close)} * 7919) %
                                      static_cast<std::uint32_t>(again.RecordCount())));
      calls::EditBalance(again);
      appending += seconds([&] { again.Close(); });
    }
    std::printf("(%d closes after one edit each: %.2f ms a close)\n", logRecords,
                appending * 1e3 / std::max(1, logRecords));
    // Medians of three opens: each a fresh read of the file, the memory of the one before given
    // back on its thread meanwhile.
    const auto close = [&] { again.Close(); };
    steps.RunMedian(
        "Open with those change records in the log (median of 3)", 3, [&] { again.Open(); }, close);
    const int lastRecord = again.RecordCount();
    again.SetWriteBack(TWriteBack::wbOverwrite);
    again.Close();
    steps.RunMedian(
        "Open the same table written whole (median of 3)", 3, [&] { again.Open(); }, close);
    if (again.RecordCount() != lastRecord) throw std::runtime_error("the whole table differs");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_scale: %s\n", error.what());
    return 1;
  }
  return 0;
}
