// The filter: Filter, Filtered and FilterOptions, and the find operations that use the filter's
// expression whether or not filtering is on.
//
// The expression is parsed when it is first needed and kept until its text or options change:
// at once when the text or options change while filtering is on (a refused text or option is
// then not stored), when filtering is switched on (refused: filtering stays off), or by the first
// find. While filtering is on, the matching order positions are materialised (View.h).
#include <algorithm>

#include "dataset/DataSetEngine.h"

namespace {
// Finds scan in blocks that start small, because a match is often near, and grow to this size.
constexpr std::uint32_t kMaxFindBlock = 1024;
constexpr std::uint32_t kFirstFindBlock = 16;
}  // namespace

const FilterExpression& TClientDataSet::Engine::Expression() {
  if (!view_.HasExpression())
    view_.UseExpression(FilterExpression::Parse(owner_.Filter(), store_, owner_.FilterOptions()));
  return view_.Expression();
}

std::uint32_t TClientDataSet::Engine::NextMatch(std::uint32_t from) {
  const std::uint32_t count = Count();
  if (from >= count) return count;
  if (view_.Filtering()) {
    NoteFindInList();
    return from;
  }
  std::uint32_t block = kFirstFindBlock, blocks = 0;
  for (std::uint32_t p = from; p < count; p += block, block = std::min(block * 2, kMaxFindBlock)) {
    const std::uint32_t n = std::min(block, count - p);
    blockHits_.clear();
    view_.Expression().Select(view_.SliceRows(p, n), n, blockHits_);
    ++blocks;
    if (!blockHits_.empty()) {
      NoteFindScan(p + n - from, blocks, true);
      return p + blockHits_.front();
    }
  }
  NoteFindScan(count - from, blocks, false);
  return count;
}

std::uint32_t TClientDataSet::Engine::PriorMatch(std::uint32_t from) {
  const std::uint32_t count = Count();
  if (from >= count) return count;
  if (view_.Filtering()) {
    NoteFindInList();
    return from;
  }
  std::uint32_t block = kFirstFindBlock, blocks = 0;
  for (std::uint32_t end = from + 1; end > 0; block = std::min(block * 2, kMaxFindBlock)) {
    const std::uint32_t n = std::min(block, end);
    const std::uint32_t p = end - n;
    blockHits_.clear();
    view_.Expression().Select(view_.SliceRows(p, n), n, blockHits_);
    ++blocks;
    if (!blockHits_.empty()) {
      NoteFindScan(from + 1 - p, blocks, true);
      return p + blockHits_.back();
    }
    end = p;
  }
  NoteFindScan(from + 1, blocks, false);
  return count;
}

std::unique_ptr<FilterExpression> TClientDataSet::Engine::ParseFilter(const std::string& text,
                                                                      TFilterOptions options) {
  CheckBrowseMode();
  return FilterExpression::Parse(text, store_, options);
}

void TClientDataSet::Engine::UseExpression(std::unique_ptr<FilterExpression> parsed) {
  view_.UseExpression(std::move(parsed));
  StartOnNewView();
}

void TClientDataSet::Engine::SetFiltering(bool filtering) {
  view_.SetFiltering(filtering);
  StartOnNewView();
}

// --- public operations ---------------------------------------------------------------------

void TClientDataSet::SetFilter(const std::string& text) {
  if (engine_ && filtered_) {
    auto parsed = engine_->ParseFilter(text, filterOptions_);
    filter_ = text;
    engine_->UseExpression(std::move(parsed));
    return;
  }
  if (engine_ && text != filter_) engine_->ForgetExpression();
  filter_ = text;
  NoteSearch(lastSearch_, TSearchKind::skStored);
}

void TClientDataSet::SetFiltered(bool filtered) {
  if (filtered == filtered_) return;
  if (!engine_) {
    filtered_ = filtered;
    return;
  }
  Engine& engine = *engine_;
  engine.CheckBrowseMode();
  if (filtered) engine.Expression();
  filtered_ = filtered;
  engine.SetFiltering(filtered);
}

void TClientDataSet::SetFilterOptions(TFilterOptions options) {
  if (options == filterOptions_) return;
  if (engine_ && filtered_) {
    auto parsed = engine_->ParseFilter(filter_, options);
    filterOptions_ = options;
    engine_->UseExpression(std::move(parsed));
    return;
  }
  if (engine_) engine_->ForgetExpression();
  filterOptions_ = options;
  NoteSearch(lastSearch_, TSearchKind::skStored);
}

bool TClientDataSet::FindFirst() {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseMode();
  engine.Expression();
  return found_ = engine.Land(engine.NextMatch(0));
}

bool TClientDataSet::FindLast() {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseMode();
  engine.Expression();
  const std::uint32_t count = engine.Count();
  return found_ = engine.Land(count == 0 ? 0 : engine.PriorMatch(count - 1));
}

bool TClientDataSet::FindNext() {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseMode();
  engine.Expression();
  return found_ = engine.Land(engine.NextMatch(engine.Cursor() + 1));
}

bool TClientDataSet::FindPrior() {
  Engine& engine = ActiveEngine();
  engine.CheckBrowseMode();
  engine.Expression();
  const std::uint32_t count = engine.Count();
  return found_ =
             engine.Land(engine.Cursor() == 0 ? count : engine.PriorMatch(engine.Cursor() - 1));
}
