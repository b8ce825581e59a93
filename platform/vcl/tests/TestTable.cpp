#include "TestTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "tablefile/TableFile.h"

void RunPendingEvents() { QCoreApplication::processEvents(); }

ColumnStore NumberedCustomers(int rows) {
  ColumnStore store;
  store.AddField({"CustNo", TFieldType::ftInteger});
  store.AddField({"LastName", TFieldType::ftString, 20});
  store.AddField({"Balance", TFieldType::ftFloat});
  for (int i = 1; i <= rows; ++i) {
    const std::uint32_t row = store.AppendRow();
    store.SetInt(0, row, i);
    store.SetString(1, row, "Name" + std::to_string(i));
    store.SetFloat(2, row, i * 1.5);
  }
  return store;
}

TScratchTable::TScratchTable() {
  QDir(Root()).mkpath("bin");
  QDir(Root()).mkpath("bigcds");
}

void TScratchTable::Write(const ColumnStore& store) const {
  SaveTableFile(DataPath().toStdString(), store);
}

bool TScratchTable::Exists() const { return QFileInfo::exists(DataPath()); }
