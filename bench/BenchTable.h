#pragma once
// The generated tables the benchmarks run on, and the process figures they report.
#include <cstdint>
#include <string>

// Where generated tables and scratch files live: $BENCH_DATA_DIR, else <build>/bench-data.
std::string BenchDataDir();

// The path of a generated sample table of `records` records in `dataDir`, written by
// `cdstool generate` (default seed) and reused by later runs until cdstool is rebuilt.
std::string EnsureSampleTable(const std::string& dataDir, std::uint32_t records);

std::uint64_t FileSize(const std::string& path);
// Copies and syncs the copy, so that a timed write that follows does not wait for it to reach disk.
void CopyFileSynced(const std::string& from, const std::string& to);
void RemoveFile(const std::string& path);

// Reads the whole file into a freshly allocated buffer, as a loader would (page faults
// included), and returns the number of bytes read: the floor for opening a table file.
std::uint64_t ReadFileBytes(const std::string& path);

// Resident set size of this process, from /proc/self/statm.
std::uint64_t ResidentBytes();

// The record count asked for by "--records=N" / "--records N" in argv (removed from argv),
// else by $BENCH_RECORDS, else 1,000,000.
std::uint32_t RecordCountArgument(int& argc, char** argv);
std::uint32_t ParseRecordCount(const std::string& text);
