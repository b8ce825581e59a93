// Value nodes of the filter evaluator: columns, constants, arithmetic and text functions. A text
// that would be empty reads as null (FilterNodes.h).
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "SysUtils.h"
#include "filter/FilterNodes.h"
#include "filter/FilterText.h"

// Builds the operand side of a filter as a tree whose nodes are asked, row by row, for a number or
// a text. A false return means null, whatever was left in the out argument, and these two defaults
// make a reading that a node does not override null as well. Operations pass a null operand up as
// a null result. Texts travel as views with a case mapping still to be applied, so trim, substring
// and case nodes copy nothing; a join writes characters, into a buffer of its own. The Make
// functions at the end choose and assemble the nodes.
bool ValueNode::Number(std::uint32_t, double&) const { return false; }
bool ValueNode::Text(std::uint32_t, TextValue&) const { return false; }

namespace {

// An operation on values read for a row: a call down the tree and back, which costs more the
// deeper the tree (see CondNode::Cost).
constexpr int kValueCost = 10;
// Each text a join copies into its buffer.
constexpr int kJoinedTextCost = 15;

// Columns by storage: each answers only the reading of its own type.
class IntColumn final : public ValueNode {
 public:
  // Keeps a reference to the store and looks the column up again at each read, so the store must
  // outlive the node.
  IntColumn(const ColumnStore& store, int column) : store_(store), column_(column) {}
  bool Number(std::uint32_t row, double& out) const override {
    const Column& c = store_.Col(column_);
    if (c.IsNull(row)) return false;
    out = c.ints[row];
    return true;
  }

 private:
  const ColumnStore& store_;
  int column_;
};

class FloatColumn final : public ValueNode {
 public:
  FloatColumn(const ColumnStore& store, int column) : store_(store), column_(column) {}
  bool Number(std::uint32_t row, double& out) const override {
    const Column& c = store_.Col(column_);
    if (c.IsNull(row)) return false;
    out = c.floats[row];
    return true;
  }

 private:
  const ColumnStore& store_;
  int column_;
};

class TextColumn final : public ValueNode {
 public:
  TextColumn(const ColumnStore& store, int column) : store_(store), column_(column) {}
  bool Text(std::uint32_t row, TextValue& out) const override {
    out = TextValue{store_.Col(column_).Str(row), CaseMap::None};  // empty for a null cell
    return !out.text.empty();
  }

 private:
  const ColumnStore& store_;
  int column_;
};

class NumberConstant final : public ValueNode {
 public:
  explicit NumberConstant(double value) : value_(value) {}
  bool Number(std::uint32_t, double& out) const override {
    out = value_;
    return true;
  }

 private:
  double value_;
};

class TextConstant final : public ValueNode {
 public:
  explicit TextConstant(std::string value) : value_(std::move(value)) {}
  bool Text(std::uint32_t, TextValue& out) const override {
    out = TextValue{value_, CaseMap::None};
    // An empty constant is null just as an empty cell is, so both kinds of operand follow one
    // rule. The view handed out points into value_ and lives no longer than this node.
    return !value_.empty();
  }

  // Grows with the length of the constant: 100 bytes cost 1 + 100 / 40 = 3.
  int Cost() const override { return 1 + static_cast<int>(value_.size() / 40); }

 private:
  std::string value_;
};

// Whether a day number falls on a date a field can hold, from 0001-01-01 to 9999-12-31.
bool IsDay(double day) {
  // Computed once, at the first call. The end is the day after the last date and is itself
  // excluded, so any time of day on 9999-12-31 still passes.
  static const double first = *EncodeDate(1, 1, 1), end = *EncodeDate(9999, 12, 31) + 1;
  // NaN fails both comparisons and an infinity fails one of them, so date results need no separate
  // test for being finite.
  return day >= first && day < end;
}

class Arithmetic final : public ValueNode {
 public:
  // dateResult says that the result is a day number, which must then fall on a real date and not
  // merely be finite.
  Arithmetic(ArithmeticOp op, ValuePtr left, ValuePtr right, bool dateResult)
      : op_(op), left_(std::move(left)), right_(std::move(right)), dateResult_(dateResult) {}
  bool Number(std::uint32_t row, double& out) const override {
    double a, b;
    // The right operand is not read when the left one is null. Nothing may use a or b unless both
    // reads succeed, as they start uninitialized.
    if (!left_->Number(row, a) || !right_->Number(row, b)) return false;
    switch (op_) {
      case ArithmeticOp::Add:
        out = a + b;
        break;
      case ArithmeticOp::Subtract:
        out = a - b;
        break;
      case ArithmeticOp::Multiply:
        out = a * b;
        break;
      case ArithmeticOp::Divide:
        // Division by zero gives null rather than an error, so one such record does not stop the
        // filter. Negative zero equals 0 and is caught too.
        if (b == 0) return false;
        out = a / b;
        break;
    }
    // Overflow to infinity (or inf - inf) has no value a compare could use, nor a day number
    // that no date has.
    if (dateResult_) return IsDay(out);
    // For example 1e308 * 10 overflows to infinity and reads as null.
    return std::isfinite(out);
  }

  int Cost() const override { return kValueCost + left_->Cost() + right_->Cost(); }
  bool Shared() const override { return left_->Shared() && right_->Shared(); }

 private:
  ArithmeticOp op_;
  ValuePtr left_, right_;
  bool dateResult_;
};

class Negate final : public ValueNode {
 public:
  explicit Negate(ValuePtr operand) : operand_(std::move(operand)) {}
  bool Number(std::uint32_t row, double& out) const override {
    if (!operand_->Number(row, out)) return false;
    out = -out;
    return true;
  }

  int Cost() const override { return kValueCost + operand_->Cost(); }
  bool Shared() const override { return operand_->Shared(); }

 private:
  ValuePtr operand_;
};

class Concat final : public ValueNode {
 public:
  // The reserved space survives the clear at each row, so joins that fit in it do not allocate.
  explicit Concat(std::vector<ValuePtr> parts) : parts_(std::move(parts)) { buffer_.reserve(256); }
  // One node for a chain of joins, so that each text of the chain is copied once.
  static ValuePtr Join(ValuePtr left, ValuePtr right) {
    std::vector<ValuePtr> parts;
    // Left is taken before right, which keeps the order of the texts: joining (a + b) with c gives
    // the parts a, b, c. Flattening cannot change the result, because one null part makes the
    // whole join null in either shape.
    for (ValuePtr* side : {&left, &right}) {
      // The parts are moved out of the old chain, which is left hollow and is destroyed with its
      // owner when this function returns.
      if (auto* chain = dynamic_cast<Concat*>(side->get()))
        for (ValuePtr& part : chain->parts_) parts.push_back(std::move(part));
      else
        parts.push_back(std::move(*side));
    }
    return std::make_unique<Concat>(std::move(parts));
  }
  bool Text(std::uint32_t row, TextValue& out) const override {
    buffer_.clear();
    for (const ValuePtr& part : parts_) {
      TextValue text;
      // A part that reads as non-null is never empty, so the joined text needs no test for
      // emptiness at the end.
      if (!part->Text(row, text)) return false;
      filter_text::Append(buffer_, text);
    }
    // Append has already applied the mapping of each part, so the result carries none. The view is
    // valid only until this node is read again, since the next read overwrites the buffer.
    out = TextValue{buffer_, CaseMap::None};
    return true;
  }

  int Cost() const override {
    int cost = kValueCost;
    // A flat chain of three texts costs 10 + 3 * 15 = 55 plus its parts, where two nested joins
    // would come to 80.
    for (const ValuePtr& part : parts_) cost += kJoinedTextCost + part->Cost();
    return cost;
  }
  // Each read writes the buffer, so two threads reading one node would overwrite each other's
  // result. The other operations pass this answer up, so one join anywhere below makes a whole
  // tree unshared.
  bool Shared() const override { return false; }  // the buffer
 private:
  std::vector<ValuePtr> parts_;
  mutable std::string buffer_;  // the last result; see FilterNodes.h
};

class CaseMapped final : public ValueNode {
 public:
  CaseMapped(CaseMap map, ValuePtr text) : map_(map), text_(std::move(text)) {}
  // This mapping after another, as one node.
  static ValuePtr After(CaseMap map, ValuePtr text) {
    // The outer mapping goes first in ComposeCaseMaps and the inner one, applied earlier, second.
    // The operand is taken out of the old node, which is then dropped.
    if (auto* inner = dynamic_cast<CaseMapped*>(text.get()))
      return std::make_unique<CaseMapped>(ComposeCaseMaps(map, inner->map_),
                                          std::move(inner->text_));
    return std::make_unique<CaseMapped>(map, std::move(text));
  }
  bool Text(std::uint32_t row, TextValue& out) const override {
    if (!text_->Text(row, out)) return false;
    // No character is changed here; the mapping is only recorded for whoever compares or copies
    // the text. Composing is still needed at this point because a mapping can arrive through
    // another node, as in lower(trim(upper(x))).
    out.map = ComposeCaseMaps(map_, out.map);
    return true;
  }

  int Cost() const override { return kValueCost + text_->Cost(); }
  bool Shared() const override { return text_->Shared(); }

 private:
  CaseMap map_;
  ValuePtr text_;
};

// Without spaces and control characters, or without the repeats of one character.
class Trimmed final : public ValueNode {
 public:
  Trimmed(TrimSide side, ValuePtr text, std::string character)
      : side_(side), text_(std::move(text)), character_(std::move(character)) {}
  bool Text(std::uint32_t row, TextValue& out) const override {
    if (!text_->Text(row, out)) return false;
    // This test must stay ahead of TrimCharacter: every text starts with the empty string, so an
    // empty character would make its loop run forever.
    if (!character_.empty())
      out = filter_text::TrimCharacter(out, character_, side_);
    else
      out = side_ == TrimSide::Left    ? filter_text::TrimLeft(out)
            : side_ == TrimSide::Right ? filter_text::TrimRight(out)
                                       : filter_text::Trim(out);
    // A text made up entirely of trimmed characters ends up empty and so becomes null.
    return !out.text.empty();
  }

  int Cost() const override { return kValueCost + 5 + text_->Cost(); }
  bool Shared() const override { return text_->Shared(); }

 private:
  TrimSide side_;
  ValuePtr text_;
  std::string character_;  // its UTF-8 bytes; empty: spaces and control characters
};

// A character count from a double, clamped so that sums of two stay far from overflow.
bool ToCount(double value, std::int64_t& out) {
  // NaN would pass through the clamp unchanged, and converting it to an integer is undefined.
  if (std::isnan(value)) return false;
  constexpr double kLimit = 1e15;
  // The clamp also keeps the conversion within the range of the integer. Fractions are cut toward
  // zero: 2.9 counts as 2 and -0.5 as 0.
  out = static_cast<std::int64_t>(std::trunc(std::clamp(value, -kLimit, kLimit)));
  return true;
}

class Substring final : public ValueNode {
 public:
  Substring(ValuePtr text, ValuePtr start, ValuePtr length)
      : text_(std::move(text)), start_(std::move(start)), length_(std::move(length)) {}
  bool Text(std::uint32_t row, TextValue& out) const override {
    double start, length = 0;
    std::int64_t startCount, lengthCount = 0;
    if (!text_->Text(row, out) || !start_->Number(row, start) || !ToCount(start, startCount))
      return false;
    // An absent length (no node) means up to the end of the text, while a length that is there but
    // reads as null makes the result null.
    if (length_ && (!length_->Number(row, length) || !ToCount(length, lengthCount))) return false;
    // Start 2 and length 3 take 'ell' from 'Hello'. Start 0 and length 3 take only 'He', as the
    // position before the first character uses up one of the three.
    out = filter_text::Substring(out, startCount,
                                 length_ ? std::optional<std::int64_t>(lengthCount) : std::nullopt);
    return !out.text.empty();
  }

  int Cost() const override {
    // Counting characters walks the text.
    return kValueCost + 20 + text_->Cost() + start_->Cost() + (length_ ? length_->Cost() : 0);
  }
  bool Shared() const override {
    return text_->Shared() && start_->Shared() && (!length_ || length_->Shared());
  }

 private:
  ValuePtr text_, start_, length_;
};

class DatePartValue final : public ValueNode {
 public:
  DatePartValue(DatePart part, ValuePtr date) : part_(part), date_(std::move(date)) {}
  bool Number(std::uint32_t row, double& out) const override {
    double day;
    if (!date_->Number(row, day)) return false;
    int year, month, dayOfMonth;
    DecodeDate(day, year, month, dayOfMonth);
    // Rounded to the second, as dates and times are written.
    const long seconds = std::lround((day - std::floor(day)) * 86400.0) % 86400;
    // The remainder above wraps a fraction that rounds up to a full day back to 0, so the hour
    // never reaches 24. As an example, 45296 seconds give hour 12, minute 34 and second 56.
    switch (part_) {
      case DatePart::Year:
        out = year;
        break;
      case DatePart::Month:
        out = month;
        break;
      case DatePart::Day:
        out = dayOfMonth;
        break;
      case DatePart::Hour:
        out = static_cast<double>(seconds / 3600);
        break;
      case DatePart::Minute:
        out = static_cast<double>(seconds / 60 % 60);
        break;
      case DatePart::Second:
        out = static_cast<double>(seconds % 60);
        break;
    }
    return true;
  }

  int Cost() const override { return kValueCost + 5 + date_->Cost(); }
  bool Shared() const override { return date_->Shared(); }

 private:
  DatePart part_;
  ValuePtr date_;
};

class DateOrTime final : public ValueNode {
 public:
  DateOrTime(bool timeOfDay, ValuePtr date) : timeOfDay_(timeOfDay), date_(std::move(date)) {}
  // Floor goes to the earlier day for negative numbers too, so the time of day is never negative:
  // 10.75 splits into day 10 and 0.75, and -0.25 into day -1 and 0.75.
  bool Number(std::uint32_t row, double& out) const override {
    double day;
    if (!date_->Number(row, day)) return false;
    // The time of day to the second, as times are written, so that it equals a literal time.
    out = timeOfDay_ ? static_cast<double>(std::lround((day - std::floor(day)) * 86400.0) % 86400) /
                           86400.0
                     : std::floor(day);
    return true;
  }

  int Cost() const override { return kValueCost + date_->Cost(); }
  bool Shared() const override { return date_->Shared(); }

 private:
  bool timeOfDay_;
  ValuePtr date_;
};

}  // namespace

ValuePtr MakeColumnValue(const ColumnStore& store, int column) {
  // Text and float fields have their own storage; every other field type is read from the integer
  // storage and compared as a number.
  switch (store.Field(column).type) {
    case TFieldType::ftString:
      return std::make_unique<TextColumn>(store, column);
    case TFieldType::ftFloat:
      return std::make_unique<FloatColumn>(store, column);
    default:
      return std::make_unique<IntColumn>(store, column);
  }
}
ValuePtr MakeNumberConstant(double value) { return std::make_unique<NumberConstant>(value); }
ValuePtr MakeTextConstant(std::string value) {
  return std::make_unique<TextConstant>(std::move(value));
}
// A bare ValueNode answers false to both readings, so it is null as a number and as a text. This
// needs ValueNode to stay a class that can be instantiated.
ValuePtr MakeNullConstant() { return std::make_unique<ValueNode>(); }
ValuePtr MakeArithmetic(ArithmeticOp op, ValuePtr left, ValuePtr right) {
  return std::make_unique<Arithmetic>(op, std::move(left), std::move(right), false);
}
// Differs from MakeArithmetic in the check on the result: adding 1 to 9999-12-31 gives null here.
ValuePtr MakeDateArithmetic(ArithmeticOp op, ValuePtr left, ValuePtr right) {
  return std::make_unique<Arithmetic>(op, std::move(left), std::move(right), true);
}
ValuePtr MakeNegate(ValuePtr operand) { return std::make_unique<Negate>(std::move(operand)); }
ValuePtr MakeConcat(ValuePtr left, ValuePtr right) {
  return Concat::Join(std::move(left), std::move(right));
}
ValuePtr MakeCaseMap(CaseMap map, ValuePtr text) { return CaseMapped::After(map, std::move(text)); }
// An empty character selects the trimming of spaces and control characters.
ValuePtr MakeTrim(TrimSide side, ValuePtr text, std::string character) {
  return std::make_unique<Trimmed>(side, std::move(text), std::move(character));
}
// Pass a null pointer as length when the expression gives none; text and start must be real nodes,
// as they are read without a check.
ValuePtr MakeSubstring(ValuePtr text, ValuePtr start, ValuePtr length) {
  return std::make_unique<Substring>(std::move(text), std::move(start), std::move(length));
}
ValuePtr MakeDatePart(DatePart part, ValuePtr date) {
  return std::make_unique<DatePartValue>(part, std::move(date));
}
ValuePtr MakeDateOnly(ValuePtr date) {
  return std::make_unique<DateOrTime>(false, std::move(date));
}
ValuePtr MakeTimeOnly(ValuePtr date) { return std::make_unique<DateOrTime>(true, std::move(date)); }
