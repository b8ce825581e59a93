/*
 * Builds small tables, writes them to the scratch folder and reads them back. Each Stored call
 * reads the file afresh, so a test sees what was saved, not what a dataset holds in memory.
 */
#include "TestTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TTableRows NumberedCustomers(int rows) {
  TTableRows table{{{"CustNo", TFieldType::ftInteger},
                    {"LastName", TFieldType::ftString, 20},
                    {"Balance", TFieldType::ftFloat}},
                   {}};
  // Row 3 is 3, "Name3", 4.5; zero rows leave just the columns.
  for (int i = 1; i <= rows; ++i) table.rows.push_back({i, "Name" + std::to_string(i), i * 1.5});
  return table;
}

void RunPendingEvents() { QCoreApplication::processEvents(); }

int StoredRecords(const QString& path) {
  return static_cast<int>(ReadTableFile(path.toStdString()).rows.size());
}

QString StoredText(const QString& path, int record, int field) {
  // A record or field out of range throws from at(), a negative one too, as it converts to a huge
  // size_t.
  const Variant cell = ReadTableFile(path.toStdString())
                           .rows.at(static_cast<std::size_t>(record))
                           .at(static_cast<std::size_t>(field));
  return cell.IsNull() ? QString() : QString::fromStdString(cell.AsStringRef());
}

TScratchTable::TScratchTable() {
  QDir(Root()).mkpath("bin");
  QDir(Root()).mkpath("bigcds");
}

void TScratchTable::Write(const TTableRows& table) const {
  WriteTableFile(DataPath().toStdString(), table);
}

bool TScratchTable::Exists() const { return QFileInfo::exists(DataPath()); }
