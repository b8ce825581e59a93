/*
 * Rewrites one terminal line in place: a carriage return goes back to its start, and the escape
 * sequence ESC [ K erases whatever a longer earlier text left behind.
 */
#include "Progress.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

ProgressLine::ProgressLine(bool wanted) : enabled_(wanted && ::isatty(STDERR_FILENO)) {}

ProgressLine::~ProgressLine() {
  if (shown_) std::fputs("\r\x1b[K", stderr);
}

void ProgressLine::Show(const std::string& text) {
  if (!enabled_) return;
  std::fprintf(stderr, "\rcdstool: %s\x1b[K", text.c_str());
  shown_ = true;
}

void ProgressLine::ShowPercent(const std::string& stage, std::uint64_t done, std::uint64_t total) {
  // A total of 0 shows 100% instead of dividing by zero.
  if (enabled_) Show(stage + ": " + std::to_string(total ? done * 100 / total : 100) + "%");
}

TProgressEvent ProgressLine::Stage(std::string stage) {
  return [this, stage = std::move(stage)](std::uint64_t done, std::uint64_t total) {
    ShowPercent(stage, done, total);
  };
}
