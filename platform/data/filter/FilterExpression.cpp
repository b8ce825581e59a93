#include "filter/FilterExpression.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "filter/FilterNodes.h"
#include "filter/FilterParser.h"

namespace {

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
    std::uint32_t sel[kBlockRows];
    for (std::uint32_t base = 0; base < count; base += kBlockRows) {
      const std::uint32_t size = std::min(kBlockRows, count - base);
      std::iota(sel, sel + size, 0u);
      const std::uint32_t kept = parsed_.root->Filter(rows + base, sel, size, scratch_);
      for (std::uint32_t i = 0; i < kept; ++i) out.push_back(base + sel[i]);
    }
  }

  std::string ToString() const override { return parsed_.printed; }

 private:
  ParsedFilter parsed_;
  mutable BlockScratch scratch_;  // reused by every Select; see FilterNodes.h
};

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
