#pragma once
// Typing and binding of a filter expression: turns what the parser reads into evaluation
// nodes bound to the store, checking types, converting literals to the type they meet and
// choosing the column scans where a column meets a constant.
//
// Type rules:
//  - A comparison, 'in' and 'like' need two values of one type. A string literal met by a
//    number, date or boolean is converted to it here ('5000', '2020-01-31', 'true'); one that
//    does not convert is an error. Null meets anything: '= null' and '<> null' mean 'is null'
//    and 'is not null', a null in an 'in' list is met by a null value, and any other comparison
//    with null, or with a value that is null (a computed null), is unknown (FilterNodes.h).
//  - The literal '' is the literal null, since an empty text is null.
//  - Arithmetic takes numbers; '+' also joins two texts. A date plus or minus a number is a date
//    that many days later or earlier (a fraction a part of a day), a date minus a date the days
//    between them. Booleans take no arithmetic.
//  - A boolean value is a condition on its own; no other value is, and no condition is a value.
//  - '=' and '<>' with a string literal of two or more characters ending in '*' test the text
//    before the '*' as a prefix, unless foNoPartialCompare is set.
//  - Under foCaseInsensitive every text comparison compares the full Unicode case folding of
//    both sides (FilterText.h); a constant a column is compared with is folded here, once.
//  - trim, trimleft and trimright take as a second argument the one character they remove,
//    a constant; without it they remove spaces and control characters.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "DBTypes.h"
#include "filter/FilterLexer.h"
#include "filter/FilterNodes.h"
#include "store/ColumnStore.h"

// A value or a condition read so far, with what messages and the printed tree need.
struct Expr {
  ValuePtr value;                    // a value, or
  CondPtr cond;                      // a condition
  ValueType type = ValueType::Null;  // of a value
  std::size_t offset = 0;            // where it starts in the text
  int height = 1;                    // of its tree
  int column = -1;                   // a plain field reference
  bool constant = false;             // a value that reads no row
  bool stringLiteral = false;        // a string literal as written
  std::string literal;               // a string literal's text, as written
  std::string printed;               // fully bracketed
  std::string description;           // for messages: "text field 'City'", "number 5"
  // A condition that is a column in (or not in) a set of constants, which 'or' (or 'and') may
  // join with others on the column into one set.
  int setColumn = -1;
  ConstantSet set;
  // A condition that is a column above or below a constant (rangeOp one of < <= > >=, the
  // column on its left), which 'and' (or 'or') may join with others on the column into the
  // tightest (loosest) bound on each side.
  int rangeColumn = -1;
  CompareOp rangeOp = CompareOp::Less;
  double rangeNumber = 0;
  std::string rangeText;  // folded when ignoring case
};

class FilterBuilder {
 public:
  FilterBuilder(std::string_view text, const ColumnStore& store, TFilterOptions options)
      : text_(text), store_(store), options_(options) {}

  // `next`, the token after a plain name, makes the message for an unknown field say how to
  // write a name with spaces when it is another name. A plain name that is no field but getdate
  // is the function getdate().
  Expr Field(const Token& name, const Token* next = nullptr) const;
  Expr StringLiteral(const Token& token) const;
  Expr NumberLiteral(const Token& token) const;
  Expr BooleanLiteral(const Token& token) const;
  Expr NullLiteral(const Token& token) const;
  Expr Parenthesized(Expr inner, std::size_t offset) const;

  Expr Arithmetic(const Token& op, Expr left, Expr right) const;
  Expr Negate(const Token& op, Expr operand) const;
  Expr Function(const Token& name, std::vector<Expr> args) const;

  Expr Compare(const Token& op, Expr left, Expr right) const;
  Expr IsNull(const Token& is, Expr value, bool negated) const;
  Expr Like(const Token& op, Expr value, Expr pattern, bool negated) const;
  Expr In(const Token& op, Expr value, std::vector<Expr> items, bool negated) const;
  // `terms` joined by 'and' or 'or' (op.kind).
  Expr Logic(const Token& op, std::vector<Expr> terms) const;
  Expr Not(const Token& op, Expr operand) const;
  // The expression as a condition; an error unless it is one or a boolean value.
  Expr Condition(Expr expr) const;

  [[noreturn]] void Fail(std::size_t offset, const std::string& what) const;

 private:
  void RequireValue(const Expr& expr) const;
  // Gives both sides one type, converting a string literal to the other side's type.
  void Unify(Expr& left, Expr& right, std::size_t offset) const;
  // Fails with `failure` at `failureOffset` when the text does not convert (dates name the
  // literal instead).
  void ConvertLiteral(Expr& literal, ValueType type, const std::string& failure,
                      std::size_t failureOffset) const;
  // Replaces a constant value by its result.
  void FoldConstant(Expr& expr) const;
  // The text of a constant text value (folded when ignoring case), or false for null.
  bool ConstantText(const Expr& expr, std::string& out) const;
  bool IsPartial(const Expr& expr) const;
  // Whether a value is null (or, negated, is not).
  CondPtr NullTestNode(Expr& value, bool negated) const;
  CondPtr TextCompareNode(CompareOp op, Expr& left, Expr& right) const;
  CondPtr NumberCompareNode(CompareOp op, Expr& left, Expr& right) const;
  // Among terms of 'and' (`tightest`) or 'or', marks in `dropped` each column bound that another
  // bound on the same column and side makes redundant.
  void DropLooserBounds(const std::vector<Expr>& terms, bool tightest,
                        std::vector<bool>& dropped) const;
  // Adds a constant item to a set, or the literal null as `nullIn`; false for an item that is
  // not constant or is a computed null (which no value equals: `unknownIn`).
  bool AddToSet(const Expr& item, ConstantSet& set) const;
  // Sets the height from the children's and refuses a tree deeper than kMaxFilterDepth.
  void SetHeight(Expr& expr, int childHeight, std::size_t offset) const;
  bool CaseInsensitive() const { return (options_ & foCaseInsensitive) != 0; }

  std::string_view text_;
  const ColumnStore& store_;
  TFilterOptions options_;
};
