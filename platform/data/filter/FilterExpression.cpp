#include "filter/FilterExpression.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "Parallel.h"
#include "filter/FilterNodes.h"
#include "filter/FilterParser.h"

namespace {

// A long run is split into parts of this many rows, handed out to the threads as they come
// free; a run shorter than the fewest rows worth it stays on the calling thread. A block takes a
// few microseconds; waking the parked threads (Parallel.h) and waiting for them, more.
constexpr std::uint32_t kPartRows = 16 * kBlockRows;
constexpr std::uint32_t kFewestSharedRows = 64 * kBlockRows;

// A parsed expression. A null root (blank text) matches every row.
class BoundFilter final : public FilterExpression {
 public:
  explicit BoundFilter(ParsedFilter parsed) : parsed_(std::move(parsed)) {}

  bool Matches(std::uint32_t row) const override {
    return !parsed_.root || parsed_.root->Eval(row);
  }

  // Evaluates blocks of kBlockRows rows node by node into a selection of positions, so each
  // column scan runs as a tight loop over the rows still in question.
  void Select(const std::uint32_t* rows, std::uint32_t count,
              std::vector<std::uint32_t>& out) const override {
    if (!parsed_.root) {
      const std::size_t first = out.size();
      out.resize(first + count);
      std::iota(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), 0u);
      return;
    }
    // The thread's, so that threads sharing the tree never share a buffer; see FilterNodes.h.
    thread_local BlockScratch scratch;
    std::uint32_t sel[kBlockRows];
    for (std::uint32_t base = 0; base < count; base += kBlockRows) {
      const std::uint32_t size = std::min(kBlockRows, count - base);
      std::iota(sel, sel + size, 0u);
      const std::uint32_t kept = parsed_.root->Filter(rows + base, sel, size, scratch);
      for (std::uint32_t i = 0; i < kept; ++i) out.push_back(base + sel[i]);
    }
  }

  bool PrepareShared() const override { return !parsed_.root || parsed_.root->PrepareShared(); }

  std::string ToString() const override { return parsed_.printed; }

 private:
  ParsedFilter parsed_;
};

// SelectPositions over [first, first + count), block by block, on the calling thread.
void SelectRun(const FilterExpression& filter, const std::uint32_t* rows, std::uint32_t first,
               std::uint32_t count, std::vector<std::uint32_t>& out) {
  std::uint32_t identity[kBlockRows];
  for (std::uint32_t p = 0; p < count; p += kBlockRows) {
    const std::uint32_t n = std::min(kBlockRows, count - p);
    const std::uint32_t q = first + p;
    const std::uint32_t* blockRows = rows ? rows + q : identity;
    if (!rows) std::iota(identity, identity + n, q);
    const std::size_t from = out.size();
    filter.Select(blockRows, n, out);
    for (std::size_t i = from; i < out.size(); ++i) out[i] += q;
  }
}

}  // namespace

std::unique_ptr<FilterExpression> FilterExpression::Parse(std::string_view text,
                                                          const ColumnStore& store,
                                                          TFilterOptions options) {
  return std::make_unique<BoundFilter>(ParseFilter(text, store, options));
}

void FilterExpression::Select(const std::uint32_t* rows, std::uint32_t count,
                              std::vector<std::uint32_t>& out) const {
  for (std::uint32_t p = 0; p < count; ++p)
    if (Matches(rows[p])) out.push_back(p);
}

void FilterExpression::SelectPositions(const std::uint32_t* rows, std::uint32_t first,
                                       std::uint32_t count, std::vector<std::uint32_t>& out) const {
  const std::size_t before = out.size();
  if (count < kFewestSharedRows || !PrepareShared()) {
    try {
      SelectRun(*this, rows, first, count, out);
    } catch (...) {
      out.resize(before);
      throw;
    }
    return;
  }
  // Each part into its own list, joined in order once all are done.
  const std::size_t parts = (std::size_t{count} + kPartRows - 1) / kPartRows;
  std::vector<std::vector<std::uint32_t>> kept(parts);
  ParallelFor(parts, [&](std::size_t part) {
    const auto offset = static_cast<std::uint32_t>(part * kPartRows);
    SelectRun(*this, rows, first + offset, std::min(kPartRows, count - offset), kept[part]);
  });
  std::size_t total = 0;
  for (const std::vector<std::uint32_t>& list : kept) total += list.size();
  out.reserve(before + total);
  for (const std::vector<std::uint32_t>& list : kept)
    out.insert(out.end(), list.begin(), list.end());
}
