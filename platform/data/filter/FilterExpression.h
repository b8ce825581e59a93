#pragma once
// A filter expression parsed once and bound to the columns of a store.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DBTypes.h"
#include "store/ColumnStore.h"

class FilterExpression {
 public:
  // Rows evaluated together: a view is selected from in blocks of this many.
  static constexpr std::uint32_t kBlockRows = 1024;

  virtual ~FilterExpression() = default;

  // Parses `text` against the fields of `store` with the given options. Throws EDBClient (no
  // component prefix) saying what was wrong and where, that it is too long, or that evaluating
  // it would take too much work a record (FilterParser.h). An empty or blank text is valid and
  // matches every row.
  // The language: FilterParser.h (grammar), FilterBuilder.h (types), FilterText.h (texts). The
  // store must outlive the expression; rows added later are evaluated too.
  static std::unique_ptr<FilterExpression> Parse(std::string_view text, const ColumnStore& store,
                                                 TFilterOptions options);

  // REQUIRES: row < store.RowCount(). Never allocates, except that text joined with '+' grows a
  // buffer of the expression the first time it meets a longer result. Not thread-safe.
  virtual bool Matches(std::uint32_t row) const = 0;

  // Appends to `out` the positions p in [0, count) whose rows[p] matches, ascending. Not
  // thread-safe, but see PrepareShared.
  virtual void Select(const std::uint32_t* rows, std::uint32_t count,
                      std::vector<std::uint32_t>& out) const;

  // Makes now what evaluating would make on first need, and says whether Select may then run on
  // several threads at once until the store changes. False unless the expression knows.
  virtual bool PrepareShared() const { return false; }

  // Appends to `out` each position q in [first, first + count) whose row matches, ascending; the
  // row at q is rows[q], or q itself when rows is null. A long run is evaluated in parts on
  // several threads when PrepareShared allows. When evaluating throws, the exception the first
  // failing part threw reaches the caller, once, and `out` is as it was.
  void SelectPositions(const std::uint32_t* rows, std::uint32_t first, std::uint32_t count,
                       std::vector<std::uint32_t>& out) const;

  // The parsed tree in a fully bracketed form, for tests and messages.
  virtual std::string ToString() const = 0;
};
