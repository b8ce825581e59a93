#pragma once
// A progress line for long work: one line on a terminal, rewritten in place, and nothing at all
// when standard error is not a terminal (a build log, a pipe).
#include <cstdint>
#include <string>

#include "DBTypes.h"

class ProgressLine {
 public:
  // Shows nothing unless `wanted` and standard error is a terminal.
  explicit ProgressLine(bool wanted);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  // Clears the line.
  ~ProgressLine();

  void Show(const std::string& text);
  // "<stage>: <done * 100 / total>%".
  void ShowPercent(const std::string& stage, std::uint64_t done, std::uint64_t total);
  // What a long call is told, shown as ShowPercent with `stage`. REQUIRES: the line outlives it.
  TProgressEvent Stage(std::string stage);

 private:
  bool enabled_;
  bool shown_ = false;
};
