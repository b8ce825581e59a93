#pragma once
// Opening a table in a process that has done nothing else, as a program does when it starts: no
// memory freed by an earlier open is there to be reused, so page faults are paid in full.
#include <cstdint>
#include <string>

struct ColdStart {
  double readSeconds = 0;               // reading the table file's bytes into fresh memory
  double openSeconds = 0;               // the engine's Open
  double loadSeconds = 0;               // SQLite loading its own db file into memory
  std::uint64_t residentAfterOpen = 0;  // the engine's resident growth on Open
  std::uint64_t sqliteMemory = 0;       // sqlite3_memory_used after the load
};

// Runs this executable once per figure and repetition, alternating the three; keeps the times'
// medians and the last run's memory figures.
ColdStart MeasureColdStart(const std::string& tablePath, const std::string& sqlitePath,
                           int repetitions);

// The child's side: `argv` is {program, kColdStartFlag, what, path}. Prints "seconds bytes".
inline constexpr const char* kColdStartFlag = "--cold-start";
int RunColdStartChild(const std::string& what, const std::string& path);
