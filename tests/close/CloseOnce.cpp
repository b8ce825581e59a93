// Opens a table file, posts an edit to one record (`one`) or to every record (`every`), says
// "closing" on standard output, closes the table, which writes the edits back (one change record
// appended, or the whole table written anew), and says "closed". For the test that kills it at
// random moments of that close (kill_during_close.sh).
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "ClientDataSet.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[2], "one") != 0 && std::strcmp(argv[2], "every") != 0)) {
    std::fputs("usage: close_once FILE one|every\n", stderr);
    return 2;
  }
  try {
    TClientDataSet dataSet;
    dataSet.SetFileName(argv[1]);
    dataSet.Open();
    TField& balance = dataSet.FieldByName("Balance");
    const auto edit = [&] {
      dataSet.Edit();
      balance.SetAsString(balance.AsString() == "1.25" ? "2.5" : "1.25");
      dataSet.Post();
    };
    if (std::strcmp(argv[2], "one") == 0) {
      dataSet.SetRecNo(dataSet.RecordCount() / 2);
      edit();
    } else {
      const TControlsDisabledScope quiet(dataSet);
      for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) edit();
    }
    std::puts("closing");
    std::fflush(stdout);
    dataSet.Close();
    std::puts("closed");
    std::fflush(stdout);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "close_once: %s\n", error.what());
    return 1;
  }
  return 0;
}
