#pragma once
// The grammar of the filter-expression language, read by recursive descent:
//
//   filter      := [ or ]                      blank text matches every row
//   or          := and { 'or' and }
//   and         := not { 'and' not }
//   not         := { 'not' } comparison
//   comparison  := sum [ ( '=' | '<>' | '<' | '<=' | '>' | '>=' ) sum
//                      | 'is' [ 'not' ] 'null'
//                      | [ 'not' ] 'like' sum
//                      | [ 'not' ] 'in' '(' or { ',' or } ')' ]
//   sum         := product { ( '+' | '-' ) product }
//   product     := negation { ( '*' | '/' ) negation }
//   negation    := { '-' } primary
//   primary     := number | string | 'true' | 'false' | 'null' | name | '[' name ']'
//                | function '(' [ or { ',' or } ] ')' | 'getdate' | '(' or ')'
//   function    := date | day | getdate | hour | lower | minute | month | second | substring
//                | time | trim | trimleft | trimright | upper | year
//
// A name is a field first: 'getdate' without parentheses is the function where no field has
// that name. The text must be UTF-8; a byte that is not is refused with its position.
//
// So 'not' binds looser than a comparison ("not City = 'Rome'" negates the comparison) and
// tighter than 'and'. Nesting deeper than kMaxFilterDepth is refused.
#include <string>
#include <string_view>

#include "DBTypes.h"
#include "filter/FilterNodes.h"
#include "store/ColumnStore.h"

inline constexpr std::size_t kMaxFilterLength = 1000000;  // characters
// The most work a record's evaluation may take (CondNode::Cost): about a second on a million
// records. Sets and bounds on one field count once, however many terms they join.
inline constexpr int kMaxFilterCost = 500;

struct ParsedFilter {
  CondPtr root;         // null for a blank text
  std::string printed;  // the fully bracketed tree; empty for a blank text
};

// Throws EDBClient saying what is wrong and where, that the text is longer than
// kMaxFilterLength, or that the expression would take more work than kMaxFilterCost.
ParsedFilter ParseFilter(std::string_view text, const ColumnStore& store, TFilterOptions options);
