#pragma once
// The evaluation tree of a filter expression, bound to the columns of a store.
//
// A tree is built once by the parser and then only read. Nodes hold the store and column
// numbers, never pointers into column vectors, so rows appended after parsing are seen.
// Evaluation reads cells in place: a text value is a view into a column's text (or into a
// literal) with a pending case mapping, so upper, lower, trim and substring cost no copies.
// Only concatenation writes text, into a buffer of its node that grows when it first meets a
// longer result and is reused after that (a set of texts folds a mapped or folded text into a
// buffer of the thread); and a column scan of a dictionary-coded text keeps its decision for
// each code, made on first need. Hence evaluation is not thread-safe, except that once
// PrepareShared of the root said so, and until the store changes, several threads may evaluate
// one tree at once.
//
// Logic is three-valued, as in SQL: a comparison, 'like' or 'in' with a null operand is unknown,
// 'not' of unknown is unknown, 'and' is false as soon as one term is false and 'or' true as soon
// as one is true, and a row is kept only where its condition is true. A node answers only
// whether it is true; 'not' negates its operand's nodes (Negate), an 'and' becoming an 'or' of
// the negated terms and a comparison the opposite comparison, which is no more true of a null
// than the first: so unknown needs no third value at run time, and a block scan keeps exactly
// the rows that row evaluation accepts. 'is null', and '= null' and '<> null' with the literal
// null, ask whether a value is null and are never unknown.
//
// An empty text is null, as the dataset holds a text field's empty text and null alike: a text
// value reads as null wherever it would be empty (a cell, a trimmed or cut text), and the literal
// '' is the literal null. Every value of a null is null (upper, trim, substring, '+', arithmetic).
// Arithmetic is in double precision; division by zero, an infinite result and a date outside the
// years 1 to 9999 give null.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "UnicodeCase.h"
#include "filter/FilterExpression.h"
#include "store/ColumnStore.h"

// The deepest a tree may be; the parser refuses anything deeper, so evaluation recursion is
// bounded by it too.
inline constexpr int kMaxFilterDepth = 200;
// Rows evaluated together by a block scan.
inline constexpr std::uint32_t kBlockRows = FilterExpression::kBlockRows;

enum class ValueType : std::uint8_t { Number, Text, Date, Boolean, Null };
enum class CompareOp : std::uint8_t { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
enum class ArithmeticOp : std::uint8_t { Add, Subtract, Multiply, Divide };
enum class DatePart : std::uint8_t { Year, Month, Day, Hour, Minute, Second };
enum class TrimSide : std::uint8_t { Both, Left, Right };

struct TextValue {
  std::string_view text;
  CaseMap map = CaseMap::None;  // applied to each character when it is read (UnicodeCase.h)
};

// A value: numbers, dates (day numbers) and booleans (0 or 1) are read as doubles, text as
// TextValue. Each read returns false for null, and a node answers only the reading of its own
// type (the other returns false).
class ValueNode {
 public:
  virtual ~ValueNode() = default;
  virtual bool Number(std::uint32_t row, double& out) const;
  virtual bool Text(std::uint32_t row, TextValue& out) const;
  // The work of reading the value for one row, children included, in steps (see CondNode).
  virtual int Cost() const { return 1; }
  // Whether reading leaves the node and its children as they were, so that several threads may
  // read it at once.
  virtual bool Shared() const { return true; }
};

// Selection buffers of the block scan for the 'or' nodes, one pair of blocks per nesting level,
// made on first use and reused by every later scan on the same thread.
class BlockScratch {
 public:
  // Two blocks of kBlockRows entries, valid until the matching Release.
  std::uint32_t* Acquire();
  void Release() { --used_; }

 private:
  std::vector<std::vector<std::uint32_t>> levels_;
  std::size_t used_ = 0;
};

class CondNode;
using CondPtr = std::unique_ptr<CondNode>;

// A condition: whether it is true for each row.
class CondNode {
 public:
  virtual ~CondNode() = default;
  virtual bool Eval(std::uint32_t row) const = 0;
  // The condition that is true where this one is false, and unknown where it is unknown; made
  // of this node's parts, which it may change or take. REQUIRES: `self` owns this node.
  virtual CondPtr Negate(CondPtr self) = 0;
  // Keeps, in order, the entries p of sel[0, count) for which rows[p] matches and returns how
  // many are kept. REQUIRES: count <= kBlockRows.
  virtual std::uint32_t Filter(const std::uint32_t* rows, std::uint32_t* sel, std::uint32_t count,
                               BlockScratch& scratch) const;
  // The work of deciding one row, children included, in steps of about a nanosecond: a column
  // scan is 1, a condition decided row by row 6, and each value it reads 1 more (a column or a
  // constant) or 10 (an operation; 15 more for each text a join copies).
  virtual int Cost() const = 0;
  // Makes now what evaluating would make on first need (a scan's decisions for the values of a
  // dictionary), and says whether several threads may then evaluate the node at once, until the
  // store changes: not when evaluating writes into it or a child (the buffer of a join).
  virtual bool PrepareShared() const { return true; }
};

using ValuePtr = std::unique_ptr<ValueNode>;

// Values (FilterValues.cpp).
ValuePtr MakeColumnValue(const ColumnStore& store, int column);
ValuePtr MakeNumberConstant(double value);
ValuePtr MakeTextConstant(std::string value);
ValuePtr MakeNullConstant();
ValuePtr MakeArithmetic(ArithmeticOp op, ValuePtr left, ValuePtr right);
// A date plus or minus days: null outside the years 1 to 9999.
ValuePtr MakeDateArithmetic(ArithmeticOp op, ValuePtr left, ValuePtr right);
ValuePtr MakeNegate(ValuePtr operand);
ValuePtr MakeConcat(ValuePtr left, ValuePtr right);
ValuePtr MakeCaseMap(CaseMap map, ValuePtr text);
// Without the repeats of one character on that side (`character`: its UTF-8 bytes), or, with no
// character, without spaces and control characters.
ValuePtr MakeTrim(TrimSide side, ValuePtr text, std::string character);
// `length` may be null: to the end of the text.
ValuePtr MakeSubstring(ValuePtr text, ValuePtr start, ValuePtr length);
ValuePtr MakeDatePart(DatePart part, ValuePtr date);
// The day of a date and time, or its time of day (on day 0).
ValuePtr MakeDateOnly(ValuePtr date);
ValuePtr MakeTimeOnly(ValuePtr date);

// Conditions (FilterConditions.cpp).
CondPtr MakeConstant(bool value);
CondPtr MakeUnknown();                // unknown for every row, and so is its negation
CondPtr MakeTruth(ValuePtr boolean);  // a boolean value that is true (not null)
CondPtr MakeAnd(std::vector<CondPtr> terms);
CondPtr MakeOr(std::vector<CondPtr> terms);
CondPtr MakeNot(CondPtr operand);
CondPtr MakeIsNull(ValuePtr value, bool negated);
CondPtr MakeNumberCompare(CompareOp op, ValuePtr left, ValuePtr right);
CondPtr MakeTextCompare(CompareOp op, ValuePtr left, ValuePtr right, bool caseInsensitive);
// `text` begins (or, negated, does not begin) with `prefix`.
CondPtr MakeTextPrefix(ValuePtr text, std::string prefix, bool negated, bool caseInsensitive);
CondPtr MakeLike(ValuePtr text, ValuePtr pattern, bool negated, bool caseInsensitive);
// 'like' a constant pattern, given with its runs of '%' made one and folded when ignoring case.
CondPtr MakeLikePattern(ValuePtr text, std::string pattern, bool negated, bool caseInsensitive);

// A value in a list of values, computed for each row.
struct InItem {
  ValuePtr value;
  bool prefix = false;  // a text item that matches every text beginning with it
};
// `nullIn`: the list holds the literal null, so that a null value is in it. An item that is null
// for a row makes 'in' unknown there unless the value is found.
CondPtr MakeIn(ValueType type, ValuePtr value, std::vector<InItem> items, bool negated,
               bool caseInsensitive, bool nullIn);

// A value in (or, negated, not in) a set of constants (FilterSets.h).
struct ColumnInText {
  std::string text;     // folded when the comparison ignores case
  bool prefix = false;  // stands for every text beginning with it
};
struct ConstantSet {
  ValueType type = ValueType::Text;
  bool negated = false;
  bool nullIn = false;     // the list holds the literal null: a null value is in the set
  bool unknownIn = false;  // the list holds a computed null: a value not found is unknown
  std::vector<ColumnInText> texts;
  std::vector<double> numbers;
};
CondPtr MakeValueSet(ValuePtr value, ConstantSet set, bool caseInsensitive);

// Column scans for a column compared with a constant (FilterColumnScans.cpp). A text
// constant is given already folded (filter_text::Fold) when the compare ignores case.
CondPtr MakeColumnTruth(const ColumnStore& store, int column);
// A text cell is null when it is empty, too.
CondPtr MakeColumnIsNull(const ColumnStore& store, int column, bool negated);
CondPtr MakeColumnNumberCompare(const ColumnStore& store, int column, CompareOp op, double value);
CondPtr MakeColumnTextCompare(const ColumnStore& store, int column, CompareOp op, std::string value,
                              bool caseInsensitive);
CondPtr MakeColumnTextPrefix(const ColumnStore& store, int column, std::string prefix, bool negated,
                             bool caseInsensitive);
// 'like' a constant pattern, as MakeLikePattern takes it.
CondPtr MakeColumnTextLike(const ColumnStore& store, int column, std::string pattern, bool negated,
                           bool caseInsensitive);
// A column in a set of constants, as ConstantSet says.
CondPtr MakeColumnSet(const ColumnStore& store, int column, ConstantSet set, bool caseInsensitive);
