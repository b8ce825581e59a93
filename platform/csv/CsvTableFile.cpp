#include "CsvTableFile.h"

#include "CsvImport.h"
#include "tablefile/TableFile.h"

void ImportCsvToTableFile(const std::string& csvPath, const std::string& tablePath, bool replace,
                          const TProgressEvent& reading, const TProgressEvent& writing) {
  ImportOptions options;
  options.delimiter = 0;  // the first line's: a list separated by ';' is common where ',' is the
                          // decimal point
  const ColumnStore table = ImportCsvFile(csvPath, options, reading);
  SaveOptions save = replace ? SaveOptions{} : SaveOptions::AsNewFile();
  save.progress = writing;
  SaveTableFile(tablePath, table, save);
}
