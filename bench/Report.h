#pragma once
// The side-by-side figures as a printed table, a CSV file and an SVG plot.
#include <cstdio>
#include <string>
#include <vector>

#include "Comparison.h"

void PrintTable(std::FILE* out, const SizeResult& result);

// One line per size and operation: records, operation, SQLite's equivalent, unit (s or bytes),
// engine, SQLite, ratio, and what each side found.
void WriteCsv(const std::string& path, const std::vector<SizeResult>& results);

// Time against record count, log-log: one line per operation and side (engine solid, SQLite
// dashed), the same colour for both sides of an operation.
void WriteSvg(const std::string& path, const std::vector<SizeResult>& results);
