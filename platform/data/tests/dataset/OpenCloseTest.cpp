// Opening and closing: loading, writing back only what was posted, failures that lose nothing.
#include <filesystem>
#include <fstream>

#include "DBErrors.h"
#include "DataSetTestTable.h"
#include "tablefile/PosixFile.h"
#include "tablefile/TableFile.h"

namespace fs = std::filesystem;

namespace {

// Marks the file with an old time, so that a test can tell whether it was rewritten.
void Age(const std::string& path) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24));
}
bool Rewritten(const std::string& path) {
  return fs::last_write_time(path) > fs::file_time_type::clock::now() - std::chrono::hours(1);
}

// The message of the ETableFileChanged that `action` raises; "no error", or what else it raised.
template <class Action>
std::string ChangedError(Action&& action) {
  try {
    action();
  } catch (const ETableFileChanged& error) {
    return error.Message();
  } catch (const std::exception& error) {
    return std::string("not ETableFileChanged: ") + error.what();
  }
  return "no error";
}

class OpenCloseTest : public DataSetTest {
 protected:
  void SetUp() override {
    ds.AfterOpen = [this] {
      ++opens;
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
  EXPECT_EQ(opens + closes, 0);
  EXPECT_FALSE(fs::exists(folder.File("absent.cds")));
}

TEST_F(OpenCloseTest, OpenLoadsPlacesCursorFirstAndRaisesAfterOpenOnce) {
  OpenCustomers();
  ds.Open();  // active: nothing
  EXPECT_EQ(opens, 1);
  EXPECT_TRUE(activeInAfterOpen);
  EXPECT_EQ(ds.RecordCount(), 8);
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Current("CustNo"), "1005");
}

TEST_F(OpenCloseTest, DamagedFileIsRefusedAndLeftAsItWas) {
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
  SaveTableFile(path, Customers());
  Age(path);  // before opening: a file changed after is not written over
  ds.SetFileName(path);
  ds.Open();
  ds.Edit();
  ds.FieldByName("LastName").SetAsString("Changed");
  ds.Post();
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

void PostLastName(TClientDataSet& ds, const std::string& name) {
  ds.Edit();
  ds.FieldByName("LastName").SetAsString(name);
  ds.Post();
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A vanished file is written again, with the edits, once the caller says so: it may have been
// moved aside on purpose.
TEST_F(OpenCloseTest, AVanishedFileWithEditsIsWrittenAgainWhenAskedTo) {
  OpenCustomers();
  PostLastName(ds, "Edited");
  fs::remove(path);
  EXPECT_EQ(ChangedError([&] { ds.Close(); }), "The table file '" + path + "' is no longer there");
  EXPECT_TRUE(ds.Active());
  EXPECT_FALSE(fs::exists(path));
  ds.SetWriteBack(TWriteBack::wbOverwrite);
  ds.Close();
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 8);
  EXPECT_EQ(Current("LastName"), "Edited");
}

// Without edits nothing can be lost: a vanished file is written back unasked, where nothing is.
// A file that takes its place while the table is written is kept, and the caller told.
TEST_F(OpenCloseTest, AVanishedFileWithoutEditsIsWrittenBackWhereNothingIs) {
  OpenCustomers();
  fs::remove(path);
  ds.Close();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(LoadTableFile(path).RowCount(), 8u);

  ds.Open();
  fs::remove(path);
  tablefile::FileSystemSeam seam;
  seam.sync = [&](int) {
    if (!fs::exists(path)) std::ofstream(path) << "another program's file";
    return 0;
  };
  tablefile::SetFileSystemSeam(std::move(seam));
  const std::string changed = ChangedError([&] { ds.Close(); });
  tablefile::SetFileSystemSeam({});
  EXPECT_EQ(changed, "The table file '" + path +
                         "' has changed since it was opened (another program may have written it)");
  EXPECT_TRUE(ds.Active());
  EXPECT_EQ(FileText(path), "another program's file");
  // Told to write over it, the table replaces what was found there.
  ds.SetWriteBack(TWriteBack::wbOverwrite);
  ds.Close();
  EXPECT_EQ(LoadTableFile(path).RowCount(), 8u);
}

// "Write over it" is an answer about the file that was found: when another program writes the
// file once more before it is carried out, the caller is asked again.
TEST_F(OpenCloseTest, WriteOverItReplacesOnlyTheFileThatWasFound) {
  OpenCustomers();
  PostLastName(ds, "Mine");
  ColumnStore other = Customers();
  other.SetString(1, 0, "Other");
  SaveTableFile(path, other);
  EXPECT_NE(ChangedError([&] { ds.Close(); }), "no error");
  other.SetString(1, 0, "Other again");
  SaveTableFile(path, other);
  ds.SetWriteBack(TWriteBack::wbOverwrite);
  EXPECT_NE(ChangedError([&] { ds.Close(); }), "no error");
  EXPECT_EQ(LoadTableFile(path).Str(1, 0), "Other again");
  ds.SetWriteBack(TWriteBack::wbOverwrite);
  ds.Close();
  EXPECT_EQ(LoadTableFile(path).Str(1, 0), "Mine");
}

// A copy saved beside a private table is private too: it takes the table's mode, also when the
// table itself has gone.
TEST_F(OpenCloseTest, ACopySavedBesideTakesTheTablesMode) {
  SaveTableFile(path, Customers());
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  ds.SetFileName(path);
  ds.Open();
  PostLastName(ds, "Edited");
  fs::remove(path);
  const std::string beside = ds.BesideFileName();
  ds.SetWriteBack(TWriteBack::wbBeside, beside);
  ds.Close();
  EXPECT_EQ(fs::status(beside).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(LoadTableFile(beside).Str(1, 0), "Edited");
  EXPECT_EQ(ds.BesideFileName(folder.File("elsewhere")),
            folder.File("elsewhere/table-edits-1.cds"));
}

// Two datasets on one file, as two programs would be: the second to close is told, and each
// answer keeps one of the two tables whole and loses nothing unasked.
TEST_F(OpenCloseTest, TheSecondOfTwoDataSetsOnOneFileChooses) {
  for (const TWriteBack answer :
       {TWriteBack::wbOverwrite, TWriteBack::wbBeside, TWriteBack::wbDiscard}) {
    SCOPED_TRACE(static_cast<int>(answer));
    SaveTableFile(path, Customers());
    TClientDataSet first, second;
    for (TClientDataSet* dataSet : {&first, &second}) {
      dataSet->SetFileName(path);
      dataSet->Open();
    }
    first.Edit();
    first.FieldByName("LastName").SetAsString("First's edit");
    first.Post();
    first.Close();
    second.Last();
    second.Edit();
    second.FieldByName("LastName").SetAsString("Second's edit");
    second.Post();
    EXPECT_EQ(ChangedError([&] { second.Close(); }),
              "The table file '" + path +
                  "' has changed since it was opened (another program may have written it)");
    EXPECT_TRUE(second.Active());
    EXPECT_TRUE(second.ChangesPending());

    const std::string beside = second.BesideFileName();
    EXPECT_EQ(beside, folder.File("table-edits-1.cds"));
    second.SetWriteBack(answer, beside);
    second.Close();
    EXPECT_FALSE(second.Active());
    ds.SetFileName(path);
    ds.Open();
    const std::vector<std::string> names = Column("LastName");
    ds.Close();
    const bool overwritten = answer == TWriteBack::wbOverwrite;
    EXPECT_EQ(names.front(), overwritten ? "Smith" : "First's edit");
    EXPECT_EQ(names.back(), overwritten ? "Second's edit" : "Smithson-Longname");
    EXPECT_EQ(fs::exists(beside), answer == TWriteBack::wbBeside);
    if (answer == TWriteBack::wbBeside) {
      ds.SetFileName(beside);
      ds.Open();
      EXPECT_EQ(Column("LastName").front(), "Smith");
      EXPECT_EQ(Column("LastName").back(), "Second's edit");
      ds.Close();
      fs::remove(beside);
    }
  }
}

// cdstool import writes a new table over the file; closing with edits must not put the old one
// back unasked.
TEST_F(OpenCloseTest, AFileReplacedWhileOpenIsNotOverwritten) {
  OpenCustomers();
  ds.Edit();
  ds.FieldByName("LastName").SetAsString("Edited");
  ds.Post();
  ColumnStore imported = Customers();
  imported.SetString(1, 0, "Imported");
  SaveTableFile(path, imported);
  EXPECT_NE(ChangedError([&] { ds.CloseForExit(); }), "no error");
  EXPECT_TRUE(ds.Active());
  // The answer holds for one attempt only: the next close checks again.
  ds.SetWriteBack(TWriteBack::wbBeside, folder.File("taken.cds"));
  std::ofstream(folder.File("taken.cds")) << "someone's file";
  EXPECT_EQ(MessageOf([&] { ds.Close(); }), "Cannot write table file '" + folder.File("taken.cds") +
                                                "': a file of that name exists already");
  EXPECT_NE(ChangedError([&] { ds.Close(); }), "no error");
  EXPECT_EQ(LoadTableFile(path).Str(1, 0), "Imported");
  EXPECT_EQ(ds.BesideFileName(), folder.File("table-edits-1.cds"));
  std::ofstream(folder.File("table-edits-1.cds")) << "taken too";
  EXPECT_EQ(ds.BesideFileName(), folder.File("table-edits-2.cds"));
  ds.SetWriteBack(TWriteBack::wbDiscard);
  ds.Close();
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(LoadTableFile(path).Str(1, 0), "Imported");
}

TEST_F(OpenCloseTest, FailedWriteRaisesAndKeepsTheDataSetOpenWithItsChanges) {
  OpenCustomers();
  ds.Edit();
  ds.FieldByName("LastName").SetAsString("Kept");
  ds.Post();
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(MessageOf([&] { ds.Close(); }),
            "Cannot write table file '" + path + "': the file is read-only");
  EXPECT_TRUE(ds.Active());
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(Current("LastName"), "Kept");
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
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
    fs::create_directory(path);
  }  // no exception leaves the destructor
  EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(OpenCloseTest, IndexSetWhileClosedAppliesOnOpen) {
  SaveTableFile(path, Customers());
  ds.SetFileName(path);
  ds.SetIndexFieldNames("custno");
  EXPECT_EQ(ds.IndexFieldCount(), 1);
  ds.Open();
  EXPECT_EQ(Current("CustNo"), "1001");
  ds.Close();
  ds.SetIndexFieldNames("NoSuchField");
  EXPECT_EQ(MessageOf([&] { ds.Open(); }), "ClientDataSet1: Field 'NoSuchField' not found");
  EXPECT_FALSE(ds.Active());
}

TEST_F(OpenCloseTest, ObserversAreToldOfOpenAndClose) {
  EventLog log;
  ds.AddObserver(&log);
  OpenCustomers();
  ds.Close();
  EXPECT_EQ(log.events,
            (std::vector<TDataEvent>{TDataEvent::deActiveChange, TDataEvent::deActiveChange}));
  ds.RemoveObserver(&log);
}

}  // namespace

namespace {

TEST_F(OpenCloseTest, OpenReportsTheBytesReadFromNoneToAll) {
  SaveTableFile(path, Customers());
  ds.SetFileName(path);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
  ds.OnOpenProgress = [&](std::uint64_t done, std::uint64_t total) {
    reports.emplace_back(done, total);
  };
  ds.Open();
  const std::uint64_t size = std::filesystem::file_size(path);
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports.front(), std::make_pair(std::uint64_t{0}, size));
  EXPECT_EQ(reports.back(), std::make_pair(size, size));
  for (std::size_t i = 1; i < reports.size(); ++i) {
    EXPECT_LE(reports[i - 1].first, reports[i].first);
    EXPECT_EQ(reports[i].second, size);
  }
}

}  // namespace
