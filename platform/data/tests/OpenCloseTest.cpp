// Opening and closing: loading, writing back only what was posted, failures that lose nothing.
#include <filesystem>
#include <fstream>

#include "DataSetTestTable.h"
#include "tablefile/TableFile.h"

namespace fs = std::filesystem;

namespace {

// Marks the file with an old time, so that a test can tell whether it was rewritten.
void Age(const std::string& path) {
  // Call this after the table is opened, since OpenTable itself saves the file and would make it
  // new again.
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24));
}
// Means something only after Age. The day set there and the hour allowed here lie far enough apart
// that coarse file times or a slow run do not blur the answer.
bool Rewritten(const std::string& path) {
  return fs::last_write_time(path) > fs::file_time_type::clock::now() - std::chrono::hours(1);
}

class OpenCloseTest : public DataSetTest {
 protected:
  void SetUp() override {
    ds.AfterOpen = [this] {
      ++opens;
      // Taken inside the handler, so it tells what a handler sees: the dataset already active and
      // on its first record.
      activeInAfterOpen = ds.Active() && ds.RecNo() == 1;
    };
    ds.AfterClose = [this] { ++closes; };
  }
  int opens = 0, closes = 0;
  bool activeInAfterOpen = false;
};

TEST_F(OpenCloseTest, MissingFileIsRefusedAndNothingHappens) {
  ds.SetFileName(folder.File("absent.cds"));
  EXPECT_EQ(MessageOf([&] { ds.Open(); }), "ClientDataSet1: Missing data provider or data packet");
  EXPECT_FALSE(ds.Active());
  // Both counters only go up, so a sum of 0 means that neither event was raised.
  EXPECT_EQ(opens + closes, 0);
  EXPECT_FALSE(fs::exists(folder.File("absent.cds")));
}

TEST_F(OpenCloseTest, OpenLoadsPlacesCursorFirstAndRaisesAfterOpenOnce) {
  OpenCustomers();
  // OpenCustomers has already opened the dataset, so this second call must leave the count at 1.
  ds.Open();  // active: nothing
  EXPECT_EQ(opens, 1);
  EXPECT_TRUE(activeInAfterOpen);
  EXPECT_EQ(ds.RecordCount(), 8);
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Current("CustNo"), "1005");
}

TEST_F(OpenCloseTest, DamagedFileIsRefusedAndLeftAsItWas) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Open reads it.
  std::ofstream(path, std::ios::binary) << "not a table";
  ds.SetFileName(path);
  EXPECT_NE(MessageOf([&] { ds.Open(); }), "no error");
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(opens, 0);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a table");
}

TEST_F(OpenCloseTest, CloseWithoutPostedChangesDoesNotWrite) {
  OpenCustomers();
  Age(path);
  ds.Edit();
  ds.FieldByName("LastName").SetAsString("Dropped");  // never posted
  ds.Close();
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(Rewritten(path));
  ds.Close();  // inactive: nothing
  EXPECT_EQ(closes, 1);
  ds.Open();
  EXPECT_EQ(Current("LastName"), "Smith");
}

TEST_F(OpenCloseTest, PostedChangesAreWrittenOnClose) {
  OpenCustomers();
  Age(path);
  ds.Edit();
  ds.FieldByName("LastName").SetAsString("Changed");
  ds.Post();
  // Moves off the edited record, so that the edit and the deletion touch different ones: the first
  // is renamed, the eighth removed, and 7 are left.
  ds.Last();
  ds.Delete();
  EXPECT_TRUE(ds.ChangesPending());
  ds.Close();
  EXPECT_TRUE(Rewritten(path));
  ds.Open();
  EXPECT_FALSE(ds.ChangesPending());
  EXPECT_EQ(Current("LastName"), "Changed");
  EXPECT_EQ(ds.RecordCount(), 7);
}

TEST_F(OpenCloseTest, AVanishedFileIsWrittenAgain) {
  OpenCustomers();
  fs::remove(path);
  // Nothing was changed, yet Close writes, because the file it would otherwise leave alone is
  // gone.
  ds.Close();
  EXPECT_TRUE(fs::exists(path));
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 8);
}

TEST_F(OpenCloseTest, FailedWriteRaisesAndKeepsTheDataSetOpenWithItsChanges) {
  OpenCustomers();
  ds.Edit();
  ds.FieldByName("LastName").SetAsString("Kept");
  ds.Post();
  fs::remove(path);
  fs::create_directory(path);  // nothing can be renamed over a folder
  // The failed write has to come before anything is given up: the dataset stays active, keeps the
  // posted name and raises no AfterClose.
  EXPECT_NE(MessageOf([&] { ds.Close(); }), "no error");
  EXPECT_TRUE(ds.Active());
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(Current("LastName"), "Kept");
  // Removes the empty folder, so the same Close can be tried again and now succeeds with the kept
  // change.
  fs::remove(path);
  ds.Close();
  EXPECT_EQ(closes, 1);
  ds.Open();
  EXPECT_EQ(Current("LastName"), "Kept");
}

TEST_F(OpenCloseTest, CloseForExitAndTheDestructorWriteWithoutAfterClose) {
  OpenCustomers();
  ds.Edit();
  ds.FieldByName("CustNo").SetAsString("1");
  ds.Post();
  ds.CloseForExit();
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(closes, 0);
  {
    // A second dataset in its own scope: reading 1 shows that CloseForExit wrote the file, and the
    // end of the scope runs the destructor, which has to write the 2 before the first dataset
    // opens again.
    TClientDataSet other;
    other.SetFileName(path);
    other.Open();
    EXPECT_EQ(other.FieldByName("CustNo").AsString(), "1");
    other.Edit();
    other.FieldByName("CustNo").SetAsString("2");
    other.Post();
  }
  ds.Open();
  EXPECT_EQ(Current("CustNo"), "2");
}

TEST_F(OpenCloseTest, DestructorSwallowsAFailedWrite) {
  OpenCustomers();
  {
    TClientDataSet other;
    other.SetFileName(path);
    other.Open();
    other.Edit();
    other.FieldByName("CustNo").SetAsString("3");
    other.Post();
    fs::remove(path);
    // The posted change makes the destructor try to write, and the folder in the file's place
    // makes that fail. An exception leaving a destructor would end the whole test program.
    fs::create_directory(path);
  }  // no exception leaves the destructor
  EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(OpenCloseTest, IndexSetWhileClosedAppliesOnOpen) {
  SaveTableFile(path, Customers());
  ds.SetFileName(path);
  // Differs from the field's name in case, and still has to find it.
  ds.SetIndexFieldNames("custno");
  EXPECT_EQ(ds.IndexFieldCount(), 1);
  ds.Open();
  EXPECT_EQ(Current("CustNo"), "1001");
  ds.Close();
  // The setter accepts an unknown name while the dataset is closed; the refusal comes from Open,
  // which leaves the dataset closed.
  ds.SetIndexFieldNames("NoSuchField");
  EXPECT_EQ(MessageOf([&] { ds.Open(); }), "ClientDataSet1: Field 'NoSuchField' not found");
  EXPECT_FALSE(ds.Active());
}

TEST_F(OpenCloseTest, ObserversAreToldOfOpenAndClose) {
  EventLog log;
  ds.AddObserver(&log);
  OpenCustomers();
  ds.Close();
  EXPECT_EQ(log.events, (std::vector<TDataEvent>{TDataEvent::deActiveChange,
                                                 TDataEvent::deActiveChange}));
  // The log is a local and goes before the fixture's dataset, which must not be left with a
  // pointer to it.
  ds.RemoveObserver(&log);
}

}  // namespace

namespace {

TEST_F(OpenCloseTest, OpenReportsTheBytesReadFromNoneToAll) {
  SaveTableFile(path, Customers());
  ds.SetFileName(path);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
  ds.OnOpenProgress = [&](std::uint64_t done, std::uint64_t total) { reports.emplace_back(done, total); };
  ds.Open();
  const std::uint64_t size = std::filesystem::file_size(path);
  // An ASSERT, so that front and back below are not called on an empty vector.
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports.front(), std::make_pair(std::uint64_t{0}, size));
  EXPECT_EQ(reports.back(), std::make_pair(size, size));
  // Starts at 1 to have a report to compare with; the total of report 0 is checked above. Equal
  // neighbours are allowed, steps back are not.
  for (std::size_t i = 1; i < reports.size(); ++i) {
    EXPECT_LE(reports[i - 1].first, reports[i].first);
    EXPECT_EQ(reports[i].second, size);
  }
}

}  // namespace
