// big_table_run: takes a large table file through the steps the windows make and prints how
// long each took and the peak resident memory against the file's size. A manual check, not a
// test: it rewrites the file it is given.
//
//   cdstool generate --records 10000000 big.cds && big_table_run big.cds
//
// Steps: open; index on LastName; index on State;City;LastName; the range 'CA'..'CO' on it; the
// filter State = 'CA' and Balance > 1000; Locate by the three index fields and by two fields
// the index does not begin with; one record's LastName changed and posted; Close, which writes
// the file; and a fresh open that checks the change arrived.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <string>

#include "ClientDataSet.h"

namespace {

// A line of /proc/self/status such as "VmHWM:  123456 kB", in MiB; -1 when absent.
double StatusMiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  return -1;
}

double FileMiB(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) / (1024.0 * 1024.0)
                                          : -1;
}

// Runs one step, then prints its time, what it reports and the memory after it.
void Step(const char* name, const std::function<std::string()>& step) {
  const auto start = std::chrono::steady_clock::now();
  const std::string outcome = step();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-44s %9.3f s   RSS %7.0f MiB   peak %7.0f MiB   %s\n", name, seconds,
              StatusMiB("VmRSS"), StatusMiB("VmHWM"), outcome.c_str());
  std::fflush(stdout);
}

std::string Records(const TClientDataSet& data) {
  return std::to_string(data.RecordCount()) + " records";
}

std::string At(const TClientDataSet& data, bool found) {
  return found ? "found at record " + std::to_string(data.RecNo()) : std::string("NOT FOUND");
}

int Run(const std::string& path) {
  const double fileMiB = FileMiB(path);
  std::printf("%s: %.0f MiB\n", path.c_str(), fileMiB);
  TClientDataSet data;
  data.SetFileName(path);
  Step("Open", [&] {
    data.Open();
    return Records(data);
  });
  const double loadedMiB = StatusMiB("VmHWM");

  // Values of a record near the end of the file, so that walks go nearly all the way.
  data.SetRecNo(data.RecordCount() - 3);
  const std::string state = data.FieldByName("State").AsString();
  const std::string city = data.FieldByName("City").AsString();
  const std::string lastName = data.FieldByName("LastName").AsString();
  const std::string custNo = data.FieldByName("CustNo").AsString();
  std::printf("target record: CustNo %s, %s, %s, %s\n", custNo.c_str(), lastName.c_str(),
              city.c_str(), state.c_str());

  Step("Index on LastName", [&] {
    data.SetIndexFieldNames("LastName");
    return Records(data);
  });
  Step("FindKey on LastName", [&] { return At(data, data.FindKey({Variant(lastName)})); });
  Step("Index on State;City;LastName", [&] {
    data.SetIndexFieldNames("State;City;LastName");
    return Records(data);
  });
  Step("SetRange 'CA'..'CO'", [&] {
    data.SetRange({Variant("CA")}, {Variant("CO")});
    return Records(data);
  });
  Step("Filter State = 'CA' and Balance > 1000", [&] {
    data.SetFilter("State = 'CA' and Balance > 1000");
    data.SetFiltered(true);
    return Records(data);
  });
  Step("Drop filter, cancel range", [&] {
    data.SetFiltered(false);
    data.CancelRange();
    return Records(data);
  });
  Step("Locate State;City;LastName", [&] {
    return At(data, data.Locate(
                        "State;City;LastName",
                        Variant::FromArray({Variant(state), Variant(city), Variant(lastName)}), 0));
  });
  Step("Locate LastName;CustNo (no index to use)", [&] {
    return At(data, data.Locate("LastName;CustNo",
                                Variant::FromArray({Variant(lastName), Variant(custNo)}), 0));
  });
  // A value the record does not hold yet, so that there is a change to write on every run.
  const std::string changed = lastName == "Zzyzx" ? "Zzyzy" : "Zzyzx";
  Step("Edit LastName, Post", [&] {
    data.Edit();
    data.FieldByName("LastName").SetAsString(changed);
    data.Post();
    return "now at record " + std::to_string(data.RecNo());
  });
  Step("Close (writes the file)", [&] {
    data.Close();
    return std::to_string(static_cast<long>(FileMiB(path))) + " MiB written";
  });
  std::printf("peak after loading %.0f MiB = %.2f x the file; peak overall %.0f MiB = %.2f x\n",
              loadedMiB, loadedMiB / fileMiB, StatusMiB("VmHWM"), StatusMiB("VmHWM") / fileMiB);

  TClientDataSet again;
  again.SetFileName(path);
  bool kept = false;
  Step("Open again, find the change", [&] {
    again.Open();
    kept = again.Locate("CustNo", Variant(custNo), 0) &&
           again.FieldByName("LastName").AsString() == changed;
    return kept ? "the change is there" : "THE CHANGE IS MISSING";
  });
  return kept ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: big_table_run TABLE_FILE   (the file is rewritten)\n", stderr);
    return 2;
  }
  try {
    return Run(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "big_table_run: %s\n", error.what());
    return 1;
  }
}
