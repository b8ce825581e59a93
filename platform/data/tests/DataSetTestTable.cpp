/*
 * Builds small tables from cell texts, saves them as table files in a scratch folder and opens a
 * dataset on them. MakeStore fills a store, and Customers uses it for the shared table. OpenTable
 * then saves a store and opens the dataset on that file, so a test reads what has gone through the
 * file rather than the store it built. Column reads the opened view back as texts for comparison.
 */
#include "DataSetTestTable.h"

#include <filesystem>
#include <random>

#include "TextEncodingUnderTest.h"
#include "store/FieldValue.h"
#include "tablefile/TableFile.h"

ColumnStore MakeStore(const std::vector<FieldDef>& fields,
                      const std::vector<std::vector<std::string>>& rows) {
  ColumnStore store;
  for (const FieldDef& field : fields) store.AddField(field);
  for (const auto& texts : rows) {
    const std::uint32_t row = store.AppendRow();
    for (int f = 0; f < store.FieldCount(); ++f) {
      Cell cell;
      // A row with fewer texts than fields makes at throw; surplus texts are ignored.
      TextToCell(store.Field(f), texts.at(static_cast<std::size_t>(f)), cell);
      WriteCell(store, f, row, cell);
    }
  }
  // Has to follow the last append, because it converts the rows the store holds by then.
  ApplyTextEncodingUnderTest(store);
  return store;
}

ColumnStore Customers() {
  return MakeStore({{"CustNo", TFieldType::ftInteger},
                    {"LastName", TFieldType::ftString, 20},
                    {"State", TFieldType::ftString, 2},
                    {"Balance", TFieldType::ftFloat},
                    {"Joined", TFieldType::ftDate},
                    {"Active", TFieldType::ftBoolean},
                    {"Credit Limit", TFieldType::ftInteger}},
                   {
                       {"1005", "Smith", "CA", "120.5", "2020-03-01", "True", "5000"},
                       {"1001", "Jones", "NY", "-3.25", "2019-07-15", "False", "1000"},
                       {"1008", "Smithers", "CA", "0", "2021-01-10", "True", ""},
                       {"1003", "", "TX", "99.99", "", "True", "2500"},
                       {"1002", "Adams", "CA", "1500", "2018-11-30", "False", "5000"},
                       {"1007", "Smith", "NY", "42", "2022-05-05", "True", "1000"},
                       {"1004", "Brown", "TX", "", "2020-03-01", "", "2500"},
                       {"1006", "Smithson-Longname", "CA", "7.5", "2017-02-02", "True", "7500"},
                   });
}

ScratchFolder::ScratchFolder() {
  std::random_device random;
  path_ = (std::filesystem::temp_directory_path() /
           ("dataset-test-" + std::to_string(random()) + std::to_string(random())))
              .string();
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  // The error_code form keeps a failed removal from throwing out of the destructor. DataSetTest
  // declares its dataset after the folder, so the dataset goes first and can still write its table
  // here.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

void DataSetTest::OpenTable(const ColumnStore& store, const std::string& indexFieldNames) {
  SaveTableFile(path, store);
  ds.SetFileName(path);
  ds.SetIndexFieldNames(indexFieldNames);
  // Open does nothing on an active dataset, so a test must close before it opens another table.
  ds.Open();
}

std::vector<std::string> DataSetTest::Column(const std::string& field) {
  std::vector<std::string> values;
  const int index = ds.FieldByName(field).Index();
  for (int recNo = 1; recNo <= ds.RecordCount(); ++recNo)
    values.push_back(ds.CellText(recNo, index));
  return values;
}
