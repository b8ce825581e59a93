/*
 * Builds the parts of a parsed filter into Expr values, each pairing an evaluable node (a value or
 * a condition) with its type, offset, printed form and the facts later steps need. A method checks
 * its operands' types, throws at the offending offset when they do not fit, and then moves their
 * nodes into a new one. Values made only of constants are evaluated at once, so that a comparison
 * can treat them like literals. Field marks bare columns, which lets comparisons pick nodes that
 * read the store directly. Comparisons, null tests and lists also record sets and bounds per
 * column, which Logic merges under 'and' and 'or'. Facts have to be gathered before the nodes are
 * moved out.
 */
#include "filter/FilterBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "SysUtils.h"
#include "filter/FilterError.h"
#include "filter/FilterText.h"

namespace {

// These words go into the descriptions and messages the user reads, and not into the printed tree.
std::string TypeName(ValueType type) {
  switch (type) {
    case ValueType::Number:
      return "number";
    case ValueType::Text:
      return "text";
    case ValueType::Date:
      return "date";
    case ValueType::Boolean:
      return "boolean";
    case ValueType::Null:
      return "null";
  }
  return "";
}

// As a function argument is named in messages: "a number", "text", "a date".
std::string TypeWithArticle(ValueType type) {
  return type == ValueType::Text ? "text" : "a " + TypeName(type);
}

// Each field type not listed counts as a number, so a new field type that is not numeric needs its
// own case here.
ValueType TypeOfField(TFieldType type) {
  switch (type) {
    case TFieldType::ftString:
      return ValueType::Text;
    case TFieldType::ftDate:
      return ValueType::Date;
    case TFieldType::ftBoolean:
      return ValueType::Boolean;
    default:
      return ValueType::Number;
  }
}

// A time of day alone, "HH:MM[:SS]", as a date and time on day 0.
std::optional<double> TryStrToTime(std::string_view text) {
  // The fixed date is day 0 of the date count, so only the fraction of a day remains: '06:00'
  // gives 0.25.
  return TryStrToDate("1899-12-30 " + std::string(text));
}

// Takes a fraction of a day: 0.25 * 86400 is 21600 seconds, printed as 06:00:00. Rounding matters
// because most times have no exact binary fraction, and cutting off could print one second less.
std::string TimeToStr(double time) {
  const long seconds = std::lround(time * 86400.0);
  char text[32];  // room for any long, which the compiler cannot rule out
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

// Inner quotes are doubled, so that the result reads as one literal again: it's becomes 'it''s'.
std::string Quote(std::string_view text) {
  std::string quoted = "'";  // appended, not '+': GCC 12 warns falsely on "'" + std::string
  quoted += StringReplace(text, "'", "''");
  quoted += '\'';
  return quoted;
}

// How an operator is printed in the tree.
std::string OperatorText(const Token& op) {
  // The logical words get one fixed spelling; the other operators are printed as they stand in the
  // source.
  switch (op.kind) {
    case TokenKind::And:
      return "and";
    case TokenKind::Or:
      return "or";
    case TokenKind::Not:
      return "not";
    default:
      return std::string(op.source);
  }
}

// Expects a comparison token: any other kind falls to the default and would silently compare for
// equality.
CompareOp ToCompareOp(TokenKind kind) {
  switch (kind) {
    case TokenKind::NotEqual:
      return CompareOp::NotEqual;
    case TokenKind::Less:
      return CompareOp::Less;
    case TokenKind::LessEqual:
      return CompareOp::LessEqual;
    case TokenKind::Greater:
      return CompareOp::Greater;
    case TokenKind::GreaterEqual:
      return CompareOp::GreaterEqual;
    default:
      return CompareOp::Equal;
  }
}

// The operator that holds for (b, a) when `op` holds for (a, b).
CompareOp Mirror(CompareOp op) {
  // Lets a constant on the left be handled as if it stood on the right: 5 < Price becomes Price >
  // 5. Equal and NotEqual read the same both ways and pass through.
  switch (op) {
    case CompareOp::Less:
      return CompareOp::Greater;
    case CompareOp::LessEqual:
      return CompareOp::GreaterEqual;
    case CompareOp::Greater:
      return CompareOp::Less;
    case CompareOp::GreaterEqual:
      return CompareOp::LessEqual;
    default:
      return op;
  }
}

std::string Join(const std::vector<Expr>& parts, const std::string& separator) {
  std::string text;
  for (const Expr& part : parts) {
    if (!text.empty()) text += separator;
    text += part.printed;
  }
  return text;
}

// Gives 0 for no parts, so a call without arguments ends up with height 1.
int MaxHeight(const std::vector<Expr>& parts) {
  int height = 0;
  for (const Expr& part : parts) height = std::max(height, part.height);
  return height;
}

// Sets only what every value has. The marks for a column, a constant or a string literal stay at
// their defaults, and the caller adds those that apply.
Expr MakeValueExpr(ValuePtr value, ValueType type, std::size_t offset, std::string printed,
                   std::string description) {
  Expr expr;
  expr.value = std::move(value);
  expr.type = type;
  expr.offset = offset;
  expr.printed = std::move(printed);
  expr.description = std::move(description);
  return expr;
}

// A filled `cond` is what tells a condition from a value: RequireValue and Condition both test it.
Expr MakeCondExpr(CondPtr cond, std::size_t offset, std::string printed) {
  Expr expr;
  expr.cond = std::move(cond);
  expr.offset = offset;
  expr.printed = std::move(printed);
  expr.description = "condition";
  return expr;
}

// One row of the function table, against which Function checks a call before any node is made.
struct FunctionInfo {
  std::string_view name;
  std::size_t minArgs, maxArgs;
  // Indexed by the argument's position, so maxArgs cannot go above 3 without widening the array.
  // Slots past maxArgs are not read.
  std::array<ValueType, 3> argTypes;
  ValueType result;
};

// In alphabetical order, as the message for an unknown function lists them.
constexpr std::array<FunctionInfo, 15> kFunctions = {{
    {"date", 1, 1, {ValueType::Date}, ValueType::Date},
    {"day", 1, 1, {ValueType::Date}, ValueType::Number},
    {"getdate", 0, 0, {}, ValueType::Date},
    {"hour", 1, 1, {ValueType::Date}, ValueType::Number},
    {"lower", 1, 1, {ValueType::Text}, ValueType::Text},
    {"minute", 1, 1, {ValueType::Date}, ValueType::Number},
    {"month", 1, 1, {ValueType::Date}, ValueType::Number},
    {"second", 1, 1, {ValueType::Date}, ValueType::Number},
    {"substring", 2, 3, {ValueType::Text, ValueType::Number, ValueType::Number}, ValueType::Text},
    {"time", 1, 1, {ValueType::Date}, ValueType::Date},
    {"trim", 1, 2, {ValueType::Text, ValueType::Text}, ValueType::Text},
    {"trimleft", 1, 2, {ValueType::Text, ValueType::Text}, ValueType::Text},
    {"trimright", 1, 2, {ValueType::Text, ValueType::Text}, ValueType::Text},
    {"upper", 1, 1, {ValueType::Text}, ValueType::Text},
    {"year", 1, 1, {ValueType::Date}, ValueType::Number},
}};

std::string FunctionNames() {
  std::string names;
  for (const FunctionInfo& f : kFunctions) {
    if (!names.empty()) names += ", ";
    names += f.name;
  }
  return names;
}

// Goes by the start of the name, so any table entry beginning with "trim" gets the trim rules for
// its second argument.
bool IsTrim(std::string_view name) { return name.starts_with("trim"); }

// `character`: the character a trim removes, empty for spaces and control characters.
ValuePtr MakeFunctionNode(std::string_view name, std::vector<Expr>& args, std::string character) {
  // getdate() is read once, when the expression is parsed, so that every record of a filtering
  // meets the same moment.
  if (name == "getdate") return MakeNumberConstant(Now());
  // Only getdate takes no arguments, and it has returned above; for the others Function has
  // checked the count, so args[0] exists. The names compare exactly because Function passes the
  // table's spelling, not the user's.
  ValuePtr& arg = args[0].value;
  if (name == "upper") return MakeCaseMap(CaseMap::Upper, std::move(arg));
  if (name == "lower") return MakeCaseMap(CaseMap::Lower, std::move(arg));
  if (IsTrim(name)) {
    const TrimSide side = name == "trimleft"    ? TrimSide::Left
                          : name == "trimright" ? TrimSide::Right
                                                : TrimSide::Both;
    return MakeTrim(side, std::move(arg), std::move(character));
  }
  // A third argument left out is passed as a null pointer, which differs from an argument written
  // as null: that one arrives as a node.
  if (name == "substring")
    return MakeSubstring(std::move(arg), std::move(args[1].value),
                         args.size() > 2 ? std::move(args[2].value) : nullptr);
  if (name == "date") return MakeDateOnly(std::move(arg));
  if (name == "time") return MakeTimeOnly(std::move(arg));
  // The last choice is a fallback: a new table entry without a branch of its own in this function
  // would end up as DatePart::Second.
  const DatePart part = name == "year"     ? DatePart::Year
                        : name == "month"  ? DatePart::Month
                        : name == "day"    ? DatePart::Day
                        : name == "hour"   ? DatePart::Hour
                        : name == "minute" ? DatePart::Minute
                                           : DatePart::Second;
  return MakeDatePart(part, std::move(arg));
}

}  // namespace

// Callers count on control not coming back from here: NumberLiteral reads its optional and Field
// uses its column index right after the check.
void FilterBuilder::Fail(std::size_t offset, const std::string& what) const {
  ThrowFilterError(text_, offset, what);
}

// The height of a node is one more than its tallest child's: children of 3 and 5 give 6. The limit
// is checked as each node is built, so the message points at the first operator or call that goes
// past it.
void FilterBuilder::SetHeight(Expr& expr, int childHeight, std::size_t offset) const {
  expr.height = childHeight + 1;
  if (expr.height > kMaxFilterDepth) Fail(offset, "expression nested too deeply");
}

// `next` is the token after the name, or null, and serves only the error message.
Expr FilterBuilder::Field(const Token& name, const Token* next) const {
  // Fields are looked up first, so a field called getdate hides the function. In brackets the name
  // is not a plain one and can only mean a field.
  const int column = store_.FieldIndex(name.value);
  // A plain name that is no field may be getdate, written without its parentheses.
  if (column < 0 && name.kind == TokenKind::Name && SameText(name.value, "getdate"))
    return Function(name, {});
  // Two plain names in a row suggest a field name with a space: for Unit Price the message
  // proposes [Unit Price]. Words such as 'and' have token kinds of their own, so they do not
  // trigger this hint. It has to come before the general message below.
  if (column < 0 && next && next->kind == TokenKind::Name)
    Fail(name.offset, "unknown field '" + name.value +
                          "' (a name with spaces goes in square brackets: [" + name.value + " " +
                          next->value + "])");
  if (column < 0) Fail(name.offset, "unknown field '" + name.value + "'");
  const FieldDef& field = store_.Field(column);
  Expr expr = MakeValueExpr(MakeColumnValue(store_, column), TypeOfField(field.type), name.offset,
                            IsPlainName(field.name) ? field.name : "[" + field.name + "]",
                            std::string(FieldTypeWord(field.type)) + " field '" + field.name + "'");
  // Marks the value as a bare column, which Compare, Like, In and Condition look for. Computed
  // values do not get the mark, even when they read a single field.
  expr.column = column;
  return expr;
}

// Text that is not empty keeps its raw form beside the node, because its meaning is still open:
// the other operand may turn it into a number, date or boolean, and a closing '*' may make it a
// prefix.
Expr FilterBuilder::StringLiteral(const Token& token) const {
  // The empty text is null, as the dataset holds it: '' is the literal null.
  if (token.value.empty()) {
    // Having the type Null and no string literal mark, '' is never converted: Name = '' becomes a
    // null test in Compare.
    Expr expr = MakeValueExpr(MakeNullConstant(), ValueType::Null, token.offset, "''", "text ''");
    expr.constant = true;
    return expr;
  }
  Expr expr = MakeValueExpr(MakeTextConstant(token.value), ValueType::Text, token.offset,
                            Quote(token.value), "text " + Quote(token.value));
  expr.constant = true;
  expr.stringLiteral = true;
  expr.literal = token.value;
  return expr;
}

// Parsed and printed from the source text, so 1.50 stays 1.50 in the tree.
Expr FilterBuilder::NumberLiteral(const Token& token) const {
  const auto number = TryStrToFloat(token.source);
  if (!number) Fail(token.offset, "invalid number " + std::string(token.source));
  Expr expr = MakeValueExpr(MakeNumberConstant(*number), ValueType::Number, token.offset,
                            std::string(token.source), "number " + std::string(token.source));
  expr.constant = true;
  return expr;
}

// Truth values are held as the numbers 1 and 0, so booleans share the number comparisons.
Expr FilterBuilder::BooleanLiteral(const Token& token) const {
  const bool value = token.kind == TokenKind::True;
  Expr expr = MakeValueExpr(MakeNumberConstant(value ? 1 : 0), ValueType::Boolean, token.offset,
                            value ? "true" : "false", value ? "true" : "false");
  expr.constant = true;
  return expr;
}

// Only a null written out, here or as '', has the type Null, which fits beside any type. A
// constant that computes to null, as 1 + null does, keeps its own type and is treated differently
// by Compare and In.
Expr FilterBuilder::NullLiteral(const Token& token) const {
  Expr expr = MakeValueExpr(MakeNullConstant(), ValueType::Null, token.offset, "null", "null");
  expr.constant = true;
  return expr;
}

// Only the offset changes. The marks stay, so a field in parentheses is still a bare column and a
// literal can still be converted. No parentheses are printed, as compound expressions already
// print their own.
Expr FilterBuilder::Parenthesized(Expr inner, std::size_t offset) const {
  inner.offset = offset;
  return inner;
}

// To be called before `expr.value` is used. A boolean field passes, since it stays a value until
// Condition turns it into a test.
void FilterBuilder::RequireValue(const Expr& expr) const {
  if (expr.cond) Fail(expr.offset, "a condition is not a value");
}

// Evaluates a constant expression once and puts the result in place of its node. No column is read
// below it, so the row number 0 is arbitrary and the store may be empty. Operands were folded
// before: in 2 + 3 * 4 the right side is already 12 when the sum becomes 14. `constant` and `type`
// must be set beforehand.
void FilterBuilder::FoldConstant(Expr& expr) const {
  if (!expr.constant) return;
  if (expr.type == ValueType::Text) {
    TextValue text;
    // No text means null. The type stays Text, which is what sets a computed null apart from the
    // literal one.
    if (!expr.value->Text(0, text)) {
      expr.value = MakeNullConstant();
      return;
    }
    std::string result;
    filter_text::Append(result, text);
    expr.value = MakeTextConstant(std::move(result));
  } else {
    double number;
    expr.value = expr.value->Number(0, number) ? MakeNumberConstant(number) : MakeNullConstant();
  }
}

// First settles the result's type and whether the operator applies, then builds the node. The
// literal null fits either side, and the other operand then decides the type; null + null is a
// number.
Expr FilterBuilder::Arithmetic(const Token& op, Expr left, Expr right) const {
  RequireValue(left);
  RequireValue(right);
  auto is = [](const Expr& e, ValueType type) {
    return e.type == type || e.type == ValueType::Null;
  };
  const bool plus = op.kind == TokenKind::Plus, minus = op.kind == TokenKind::Minus;
  const bool leftDate = left.type == ValueType::Date, rightDate = right.type == ValueType::Date;
  // One text operand is enough to make '+' a join, and the other must then be text or null. String
  // literals are not converted here, so Qty + '5' is refused for a number field.
  const bool joinsText = plus && (left.type == ValueType::Text || right.type == ValueType::Text);
  ValueType type = ValueType::Number;
  bool applies;
  if (joinsText) {
    type = ValueType::Text;
    applies = is(left, type) && is(right, type);
  } else if ((plus || minus) && (leftDate || rightDate)) {
    // Days added to a date or taken from it give a date; a date taken from a date gives days.
    if (plus) {
      type = ValueType::Date;
      // Two dates cannot be added; the side that is not the date must be a number or null.
      applies = !(leftDate && rightDate) && is(leftDate ? right : left, ValueType::Number);
    } else if (rightDate) {
      // The type stays Number, the difference in days. A number minus a date is refused here.
      applies = is(left, ValueType::Date);
    } else {
      type = ValueType::Date;
      applies = is(right, ValueType::Number);
    }
  } else {
    // Dates under '*' or '/' come here too and are refused, as both sides must be numbers or null.
    applies = is(left, type) && is(right, type);
  }
  if (!applies)
    Fail(op.offset, "cannot apply '" + std::string(op.source) + "' to " + left.description +
                        " and " + right.description);
  ValuePtr node;
  if (joinsText) {
    node = MakeConcat(std::move(left.value), std::move(right.value));
  } else {
    const ArithmeticOp arithmetic = plus                         ? ArithmeticOp::Add
                                    : minus                      ? ArithmeticOp::Subtract
                                    : op.kind == TokenKind::Star ? ArithmeticOp::Multiply
                                                                 : ArithmeticOp::Divide;
    // A date minus a date has the type Number and so takes the plain arithmetic node; only results
    // that are dates take the other.
    node = type == ValueType::Date
               ? MakeDateArithmetic(arithmetic, std::move(left.value), std::move(right.value))
               : MakeArithmetic(arithmetic, std::move(left.value), std::move(right.value));
  }
  Expr expr = MakeValueExpr(std::move(node), type, left.offset,
                            "(" + left.printed + " " + OperatorText(op) + " " + right.printed + ")",
                            TypeName(type) + " value");
  expr.constant = left.constant && right.constant;
  // The height is set before folding and not lowered afterwards, so the depth limit counts the
  // expression as written.
  SetHeight(expr, std::max(left.height, right.height), op.offset);
  FoldConstant(expr);
  return expr;
}

// Folding turns the minus and the literal in -5 into one constant, so a comparison with a column
// sees -5 as it would see 5.
Expr FilterBuilder::Negate(const Token& op, Expr operand) const {
  RequireValue(operand);
  if (operand.type != ValueType::Number && operand.type != ValueType::Null)
    Fail(op.offset, "cannot apply '-' to " + operand.description);
  Expr expr = MakeValueExpr(MakeNegate(std::move(operand.value)), ValueType::Number, op.offset,
                            "(-" + operand.printed + ")", "number value");
  expr.constant = operand.constant;
  SetHeight(expr, operand.height, op.offset);
  FoldConstant(expr);
  return expr;
}

// Checks the name, the number of arguments and their types in this order, and only then moves the
// arguments into a node. From the lookup on, the table's spelling of the name is used, however the
// user wrote it.
Expr FilterBuilder::Function(const Token& name, std::vector<Expr> args) const {
  const auto info = std::find_if(kFunctions.begin(), kFunctions.end(), [&](const FunctionInfo& f) {
    return SameText(f.name, name.value);
  });
  if (info == kFunctions.end())
    Fail(name.offset,
         "unknown function '" + name.value + "' (the functions are " + FunctionNames() + ")");
  const std::string quotedName = "'" + std::string(info->name) + "'";
  if (args.size() < info->minArgs || args.size() > info->maxArgs) {
    // "n or m" is right only while the maximum is one above the minimum, as with 1 or 2 for trim
    // and 2 or 3 for substring.
    const std::string counts =
        info->maxArgs == 0 ? "no"
        : info->minArgs == info->maxArgs
            ? std::to_string(info->minArgs)
            : std::to_string(info->minArgs) + " or " + std::to_string(info->maxArgs);
    Fail(name.offset, "function " + quotedName + " takes " + counts +
                          (info->maxArgs == 1 ? " argument" : " arguments"));
  }
  // Stays true without arguments, so getdate() counts as a constant and can be compared with a
  // column like a literal.
  bool constant = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    Expr& arg = args[i];
    RequireValue(arg);
    const ValueType need = info->argTypes[i];
    // Worded before any conversion, so that the message describes the argument as the user gave
    // it.
    const std::string failure = "function " + quotedName + " needs " + TypeWithArticle(need) +
                                " as argument " + std::to_string(i + 1) + ", not " +
                                arg.description;
    // The literal null passes for any type. A string literal is converted to the type needed, so
    // year('2024-05-01') works; any other mismatch fails at the argument's own offset.
    if (arg.type != need && arg.type != ValueType::Null) {
      if (!arg.stringLiteral) Fail(arg.offset, failure);
      ConvertLiteral(arg, need, failure, arg.offset);
    }
    constant = constant && arg.constant;
  }
  // The character a trim removes: a constant, one character; a null one makes the result null.
  std::string character;
  bool nullResult = false;
  if (IsTrim(info->name) && args.size() == 2) {
    const Expr& given = args[1];
    if (!given.constant)
      Fail(given.offset,
           "function " + quotedName + " needs a constant as argument 2, not " + given.description);
    // The second argument is constant, so reading it once, at row 0, holds for every record.
    TextValue text;
    nullResult = !given.value->Text(0, text);
    filter_text::Append(character, text);
    // The position just past the end, counted in characters from 1, is 2 when the text holds
    // exactly one. Testing size() instead would count bytes and refuse a character of several
    // bytes.
    if (!nullResult && CharacterPosition(character, character.size()) != 2)
      Fail(given.offset, "function " + quotedName + " needs one character as argument 2, not " +
                             given.description);
  }
  // Printed after the loop above, so converted literals appear in their converted form.
  const std::string printed = std::string(info->name) + "(" + Join(args, ", ") + ")";
  const int height = MaxHeight(args);
  Expr expr = MakeValueExpr(
      nullResult ? MakeNullConstant() : MakeFunctionNode(info->name, args, std::move(character)),
      info->result, name.offset, printed, TypeName(info->result) + " value");
  // With a null trim character the result is null for every record, even when the first argument
  // is a column.
  expr.constant = constant || nullResult;
  SetHeight(expr, height, name.offset);
  FoldConstant(expr);
  return expr;
}

// Gives a string literal another type in place, or throws. `failure` is the caller's message for
// text that does not fit, reported at `failureOffset`; a malformed date has its own message at the
// literal. Text and Null are not types to convert to and end in `failure`.
void FilterBuilder::ConvertLiteral(Expr& literal, ValueType type, const std::string& failure,
                                   std::size_t failureOffset) const {
  std::optional<double> value;
  std::string printed;
  switch (type) {
    case ValueType::Number:
      value = TryStrToFloat(literal.literal);
      if (value) printed = FloatToStr(*value);
      break;
    case ValueType::Date:
      value = TryStrToDate(literal.literal);
      // A date, with or without a time, is tried first, then a time alone. '08:30' so becomes a
      // moment on day 0 and is printed back as '08:30:00'.
      if (value) {
        printed = Quote(DateTimeToStr(*value));
      } else if ((value = TryStrToTime(literal.literal))) {
        printed = Quote(TimeToStr(*value));
      } else {
        Fail(literal.offset,
             "invalid date " + Quote(literal.literal) +
                 " (expected 'YYYY-MM-DD', 'YYYY-MM-DD HH:MM[:SS]' or 'HH:MM[:SS]')");
      }
      break;
    case ValueType::Boolean:
      if (const auto truth = TryStrToBool(literal.literal)) {
        value = *truth ? 1 : 0;
        printed = *truth ? "true" : "false";
      }
      break;
    default:
      break;
  }
  if (!value) Fail(failureOffset, failure);
  literal.value = MakeNumberConstant(*value);
  literal.type = type;
  // The text is now a typed constant: without clearing the mark it could be converted again or
  // taken for a prefix.
  literal.stringLiteral = false;
  literal.printed = printed;
  literal.description = TypeName(type) + " " + printed;
}

// Leaves both sides with one type, unless one is the literal null, which fits any. Only a string
// literal gives way: Qty = '5' compares with the number 5, while a text field against 5 is an
// error. Two string literals are both text and return at once.
void FilterBuilder::Unify(Expr& left, Expr& right, std::size_t offset) const {
  if (left.type == right.type || left.type == ValueType::Null || right.type == ValueType::Null)
    return;
  const std::string failure = "cannot compare " + left.description + " with " + right.description;
  if (right.stringLiteral && left.type != ValueType::Text)
    ConvertLiteral(right, left.type, failure, offset);
  else if (left.stringLiteral && right.type != ValueType::Text)
    ConvertLiteral(left, right.type, failure, offset);
  else
    Fail(offset, failure);
}

// A string literal ending in '*' matches by its beginning: 'Sm*' stands for texts starting with
// Sm. A lone '*' is ordinary text, as the prefix would be empty, and foNoPartialCompare switches
// the rule off.
bool FilterBuilder::IsPartial(const Expr& expr) const {
  return !(options_ & foNoPartialCompare) && expr.stringLiteral && expr.literal.size() >= 2 &&
         expr.literal.back() == '*';
}

// Requires a constant text. Returns false, with `out` untouched, when it computes to null. The
// text is folded here when case does not count, so the column nodes receive it ready for
// comparison.
bool FilterBuilder::ConstantText(const Expr& expr, std::string& out) const {
  TextValue text;
  if (!expr.value->Text(0, text)) return false;
  out.clear();
  filter_text::Append(out, text);
  if (CaseInsensitive()) out = filter_text::Fold(out);
  return true;
}

// Tries the special cases first: a prefix test for partial literals, then a column against a
// constant, and last a comparison that evaluates both sides.
CondPtr FilterBuilder::TextCompareNode(CompareOp op, Expr& left, Expr& right) const {
  const bool ci = CaseInsensitive();
  const bool negated = op == CompareOp::NotEqual;
  if (op == CompareOp::Equal || op == CompareOp::NotEqual) {
    // Only '=' and '<>' know prefixes; under '<' the star is an ordinary character. When both
    // sides are partial, the right one is the pattern.
    Expr* text = IsPartial(right) ? &left : IsPartial(left) ? &right : nullptr;
    if (text) {
      const Expr& pattern = text == &left ? right : left;
      std::string prefix = pattern.literal.substr(0, pattern.literal.size() - 1);
      if (ci) prefix = filter_text::Fold(prefix);
      if (text->column >= 0)
        return MakeColumnTextPrefix(store_, text->column, std::move(prefix), negated, ci);
      return MakeTextPrefix(std::move(text->value), std::move(prefix), negated, ci);
    }
  }
  // A computed null constant compares with nothing.
  std::string constant;
  if (left.column >= 0 && right.constant) {
    if (!ConstantText(right, constant)) return MakeUnknown();
    return MakeColumnTextCompare(store_, left.column, op, std::move(constant), ci);
  }
  // With the constant on the left the operator is mirrored: 'M' < Name is built as Name > 'M'.
  if (right.column >= 0 && left.constant) {
    if (!ConstantText(left, constant)) return MakeUnknown();
    return MakeColumnTextCompare(store_, right.column, Mirror(op), std::move(constant), ci);
  }
  return MakeTextCompare(op, std::move(left.value), std::move(right.value), ci);
}

// Serves dates and booleans as well, since their values are numbers. The cases follow
// TextCompareNode, without the prefixes.
CondPtr FilterBuilder::NumberCompareNode(CompareOp op, Expr& left, Expr& right) const {
  double constant;
  if (left.column >= 0 && right.constant) {
    if (!right.value->Number(0, constant)) return MakeUnknown();
    return MakeColumnNumberCompare(store_, left.column, op, constant);
  }
  if (right.column >= 0 && left.constant) {
    if (!left.value->Number(0, constant)) return MakeUnknown();
    return MakeColumnNumberCompare(store_, right.column, Mirror(op), constant);
  }
  return MakeNumberCompare(op, std::move(left.value), std::move(right.value));
}

// Moves the node out of a computed value; for a bare column only the column's index is needed.
CondPtr FilterBuilder::NullTestNode(Expr& value, bool negated) const {
  if (value.column >= 0) return MakeColumnIsNull(store_, value.column, negated);
  return MakeIsNull(std::move(value.value), negated);
}

// Unify comes first because it can change an operand's type and constant. The set or the bound is
// then recorded for Logic, and the node is built last, as building it may move the operands'
// values away.
Expr FilterBuilder::Compare(const Token& op, Expr left, Expr right) const {
  RequireValue(left);
  RequireValue(right);
  Unify(left, right, op.offset);
  const CompareOp compare = ToCompareOp(op.kind);
  const bool equality = compare == CompareOp::Equal || compare == CompareOp::NotEqual;
  // A column (not) equal to a constant is a set of one, to join with others.
  ConstantSet set;
  int setColumn = -1;
  if (equality) {
    // With columns on both sides the left one is taken, and the test for a constant below then
    // rules the set out.
    const Expr* column = left.column >= 0 ? &left : right.column >= 0 ? &right : nullptr;
    const Expr* constant = column == &left ? &right : &left;
    if (column && (constant->constant || constant->type == ValueType::Null)) {
      set.type = column->type;
      set.negated = compare == CompareOp::NotEqual;
      // Price = 5 or Price = 7 starts as two sets of one, which Logic joins to {5, 7}. A constant
      // that computes to null gives no set, and the term stands alone.
      if (AddToSet(*constant, set)) setColumn = column->column;
    }
  }
  // A column above or below a constant is a bound, to join with others.
  int rangeColumn = -1;
  CompareOp rangeOp = compare;
  double rangeNumber = 0;
  std::string rangeText;
  if (!equality && left.type != ValueType::Null && right.type != ValueType::Null) {
    const bool columnLeft = left.column >= 0 && right.constant;
    if (columnLeft || (right.column >= 0 && left.constant)) {
      const Expr& constant = columnLeft ? right : left;
      // The bound is stored as seen from the column: 10 < Price is kept as Price > 10.
      rangeOp = columnLeft ? compare : Mirror(compare);
      const bool known = constant.type == ValueType::Text ? ConstantText(constant, rangeText)
                                                          : constant.value->Number(0, rangeNumber);
      // A constant that computes to null bounds nothing, so no bound is recorded for it.
      if (known) rangeColumn = columnLeft ? left.column : right.column;
    }
  }
  // Two literal nulls are decided here: '=' is true and '<>' false. A computed null does not have
  // the type Null, so it goes on to the comparison nodes below.
  CondPtr node;
  if (left.type == ValueType::Null || right.type == ValueType::Null) {
    // '= null' and '<> null' ask whether the other side is null; an order with null is unknown.
    if (!equality)
      node = MakeUnknown();
    else if (left.type == right.type)
      node = MakeConstant(compare == CompareOp::Equal);
    else
      node =
          NullTestNode(left.type == ValueType::Null ? right : left, compare == CompareOp::NotEqual);
  } else if (left.type == ValueType::Text) {
    node = TextCompareNode(compare, left, right);
  } else {
    node = NumberCompareNode(compare, left, right);
  }
  Expr expr = MakeCondExpr(std::move(node), left.offset,
                           "(" + left.printed + " " + OperatorText(op) + " " + right.printed + ")");
  if (setColumn >= 0) {
    expr.setColumn = setColumn;
    expr.set = std::move(set);
  }
  if (rangeColumn >= 0) {
    expr.rangeColumn = rangeColumn;
    expr.rangeOp = rangeOp;
    expr.rangeNumber = rangeNumber;
    expr.rangeText = std::move(rangeText);
  }
  SetHeight(expr, std::max(left.height, right.height), op.offset);
  return expr;
}

// On a bare column the test is recorded as a set too, so X is null or X = 5 can become a single
// set in Logic.
Expr FilterBuilder::IsNull(const Token& is, Expr value, bool negated) const {
  RequireValue(value);
  const std::string printed = "(" + value.printed + (negated ? " is not null)" : " is null)");
  const int column = value.column;
  Expr expr = MakeCondExpr(NullTestNode(value, negated), value.offset, printed);
  if (column >= 0) {
    expr.setColumn = column;
    expr.set.type = value.type;
    expr.set.negated = negated;
    expr.set.nullIn = !negated;
  }
  SetHeight(expr, value.height, is.offset);
  return expr;
}

// Takes text or null on both sides and converts nothing, so a number field is refused. Unlike
// Compare it records no set or bound, so Logic keeps each 'like' as a separate term.
Expr FilterBuilder::Like(const Token& op, Expr value, Expr pattern, bool negated) const {
  RequireValue(value);
  RequireValue(pattern);
  for (const Expr* side : {&value, &pattern})
    if (side->type != ValueType::Text && side->type != ValueType::Null)
      Fail(op.offset, "cannot apply 'like' to " + side->description);
  const bool ci = CaseInsensitive();
  CondPtr node;
  std::string constant;
  if (value.type == ValueType::Null || pattern.type == ValueType::Null) {
    node = MakeUnknown();
  } else if (!pattern.constant) {
    // A pattern that varies by record cannot be prepared here, so the node gets it as a value to
    // evaluate.
    node = MakeLike(std::move(value.value), std::move(pattern.value), negated, ci);
  } else if (!ConstantText(pattern, constant)) {
    node = MakeUnknown();
  } else if (constant = filter_text::CollapseWildcardRuns(constant);
             filter_text::LikePrefix(constant) && value.column >= 0) {
    // A pattern such as 'Sm%', which only fixes how the text begins, becomes the same prefix test
    // as = 'Sm*'. The condition above also stores the collapsed pattern in `constant`, so the two
    // branches below work with it as well.
    node = MakeColumnTextPrefix(store_, value.column,
                                std::string(*filter_text::LikePrefix(constant)), negated, ci);
  } else if (value.column >= 0) {
    node = MakeColumnTextLike(store_, value.column, std::move(constant), negated, ci);
  } else {
    node = MakeLikePattern(std::move(value.value), std::move(constant), negated, ci);
  }
  Expr expr = MakeCondExpr(
      std::move(node), value.offset,
      "(" + value.printed + (negated ? " not like " : " like ") + pattern.printed + ")");
  SetHeight(expr, std::max(value.height, pattern.height), op.offset);
  return expr;
}

// Returns whether the item went into the set; `set.type` must be filled in beforehand. An item
// that is not constant leaves the set unchanged. Compare records a set only on true, while In
// ignores the result and keeps what the flags say.
bool FilterBuilder::AddToSet(const Expr& item, ConstantSet& set) const {
  if (item.type == ValueType::Null) {
    set.nullIn = true;
    return true;
  }
  if (!item.constant) return false;
  if (set.type == ValueType::Text) {
    ColumnInText text;
    // 'Sm*' goes in as Sm with the prefix mark, folded the same way ConstantText folds whole
    // texts.
    if (IsPartial(item)) {
      text.text = item.literal.substr(0, item.literal.size() - 1);
      if (CaseInsensitive()) text.text = filter_text::Fold(text.text);
      text.prefix = true;
    } else if (!ConstantText(item, text.text)) {
      set.unknownIn = true;  // a computed null, which equals nothing
      return false;
    }
    set.texts.push_back(std::move(text));
    return true;
  }
  // Dates and booleans are collected here too, as their numbers.
  double number;
  if (!item.value->Number(0, number)) {
    set.unknownIn = true;
    return false;
  }
  set.numbers.push_back(number);
  return true;
}

// Each item is brought to the value's type first, so Qty in (1, '2') holds the numbers 1 and 2,
// and an item that does not fit is reported at its own place. Then a set is used if all items are
// constant, or else a list evaluated item by item.
Expr FilterBuilder::In(const Token& op, Expr value, std::vector<Expr> items, bool negated) const {
  RequireValue(value);
  for (Expr& item : items) {
    RequireValue(item);
    Unify(value, item, item.offset);
  }
  const std::string printed =
      "(" + value.printed + (negated ? " not in (" : " in (") + Join(items, ", ") + "))";
  const int height = std::max(value.height, MaxHeight(items));
  const bool ci = CaseInsensitive();
  // A list of constants is a set; a null value is in it when it holds the literal null.
  ConstantSet set;
  set.type = value.type;
  set.negated = negated;
  bool constantItems = true;
  for (const Expr& item : items) {
    // Items that are not constant stay out of the set; `constantItems` then turns false, and of
    // the set only `nullIn` is still used.
    AddToSet(item, set);
    constantItems = constantItems && item.constant;
  }
  CondPtr node;
  int setColumn = -1;
  if (value.type == ValueType::Null) {
    // A literal null before 'in' matches only a literal null in the list; without one the answer
    // is unknown.
    node = set.nullIn ? MakeConstant(!negated) : MakeUnknown();
  } else if (constantItems && value.column >= 0) {
    setColumn = value.column;
    // The set is copied into the node because the expression keeps it for Logic to join. In the
    // next branch no column is known, so nothing can join it and it is moved.
    node = MakeColumnSet(store_, value.column, set, ci);
  } else if (constantItems) {
    node = MakeValueSet(std::move(value.value), std::move(set), ci);
  } else {
    std::vector<InItem> inItems;
    for (Expr& item : items) {
      if (item.type == ValueType::Null) continue;  // the literal null: nullIn
      if (value.type == ValueType::Text && IsPartial(item)) {
        std::string prefix = item.literal.substr(0, item.literal.size() - 1);
        inItems.push_back(InItem{MakeTextConstant(ci ? filter_text::Fold(prefix) : prefix), true});
      } else {
        inItems.push_back(InItem{std::move(item.value), false});
      }
    }
    // The literal nulls skipped in the loop reach the node through `set.nullIn`.
    node = MakeIn(value.type, std::move(value.value), std::move(inItems), negated, ci, set.nullIn);
  }
  Expr expr = MakeCondExpr(std::move(node), value.offset, printed);
  if (setColumn >= 0) {
    expr.setColumn = setColumn;
    expr.set = std::move(set);
  }
  SetHeight(expr, height, op.offset);
  return expr;
}

// Marks bounds that another bound on the same column and side makes needless. Under 'and' the
// tightest stays: of Price > 5 and Price > 8 the first is dropped. Under 'or' the loosest stays,
// and the second is dropped. `dropped` needs one entry per term.
void FilterBuilder::DropLooserBounds(const std::vector<Expr>& terms, bool tightest,
                                     std::vector<bool>& dropped) const {
  // The best bound so far on each column and side (lower: > >=, upper: < <=).
  std::vector<std::size_t> best(2 * static_cast<std::size_t>(store_.FieldCount()), terms.size());
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const Expr& term = terms[i];
    if (term.rangeColumn < 0) continue;
    const bool lower =
        term.rangeOp == CompareOp::Greater || term.rangeOp == CompareOp::GreaterEqual;
    // Two slots per column: column 3 uses 6 for its upper and 7 for its lower bound. A slot equal
    // to terms.size() is still empty.
    std::size_t& slot = best[2 * static_cast<std::size_t>(term.rangeColumn) + (lower ? 1 : 0)];
    if (slot == terms.size()) {
      slot = i;
      continue;
    }
    const Expr& other = terms[slot];
    // Below 0 when this term's constant is the smaller, which for an upper bound means tighter. A
    // lower bound works the other way round: 8 against 5 gives 1, and the sign change below makes
    // it -1.
    int order =
        store_.Field(term.rangeColumn).type == TFieldType::ftString
            ? filter_text::Compare(TextValue{term.rangeText}, TextValue{other.rangeText},
                                   CaseInsensitive())
            : (term.rangeNumber < other.rangeNumber ? -1 : term.rangeNumber > other.rangeNumber);
    if (lower) order = -order;  // below 0: this bound lets fewer values through
    const bool strict = term.rangeOp == CompareOp::Greater || term.rangeOp == CompareOp::Less;
    const bool otherStrict =
        other.rangeOp == CompareOp::Greater || other.rangeOp == CompareOp::Less;
    // With equal constants the strict operator is the tighter: Price > 5 lets less through than
    // Price >= 5. Two identical bounds stay at 0, and the later one is dropped.
    if (order == 0) order = strict == otherStrict ? 0 : (strict ? -1 : 1);
    const bool better = tightest ? order < 0 : order > 0;
    dropped[better ? slot : i] = true;
    if (better) slot = i;
  }
}

// Joins the terms of one 'and' or 'or', merging sets and bounds on the same column before any node
// is combined. Needs at least one term.
Expr FilterBuilder::Logic(const Token& op, std::vector<Expr> terms) const {
  // A single term passes through unchecked and may still be a plain value, so the caller has to
  // apply Condition where a condition is needed.
  if (terms.size() == 1) return std::move(terms.front());
  for (Expr& term : terms) term = Condition(std::move(term));
  // Printed before the merging, so the tree shows the terms as written.
  const std::string printed = "(" + Join(terms, " " + OperatorText(op) + " ") + ")";
  const int height = MaxHeight(terms);
  const std::size_t offset = terms.front().offset;
  // Sets on one column join: 'in' sets under 'or', 'not in' sets under 'and'.
  const bool joinNegated = op.kind == TokenKind::And;
  std::vector<std::size_t> joinedInto(terms.size());  // the term that holds each term's set
  std::vector<int> joined(terms.size(), 0);           // sets each term holds beside its own
  std::vector<std::size_t> firstOfColumn(static_cast<std::size_t>(store_.FieldCount()),
                                         terms.size());
  for (std::size_t i = 0; i < terms.size(); ++i) {
    joinedInto[i] = i;
    Expr& term = terms[i];
    // The direction must fit the operator: X = 1 or X = 2 is X in (1, 2), and X <> 1 and X <> 2 is
    // X not in (1, 2). X = 1 and X = 2 is no such union, so its terms stay apart.
    if (term.setColumn < 0 || term.set.negated != joinNegated) continue;
    std::size_t& first = firstOfColumn[static_cast<std::size_t>(term.setColumn)];
    if (first == terms.size()) {
      first = i;
      continue;
    }
    // In A = 5 or B = 1 or A = 7 the third term's 7 goes into the first term's set. Two nodes
    // remain, and the first is rebuilt below from {5, 7}.
    ConstantSet& into = terms[first].set;
    into.nullIn = into.nullIn || term.set.nullIn;
    into.unknownIn = into.unknownIn || term.set.unknownIn;
    for (ColumnInText& text : term.set.texts) into.texts.push_back(std::move(text));
    into.numbers.insert(into.numbers.end(), term.set.numbers.begin(), term.set.numbers.end());
    joinedInto[i] = first;
    ++joined[first];
  }
  std::vector<bool> dropped(terms.size(), false);
  // A term records a set or a bound, never both, so no term dropped here is one that other sets
  // were joined into.
  DropLooserBounds(terms, op.kind == TokenKind::And, dropped);
  std::vector<CondPtr> nodes;
  std::size_t kept = 0;  // a term whose node is kept
  for (std::size_t i = 0; i < terms.size(); ++i) {
    if (joinedInto[i] != i || dropped[i]) continue;
    kept = i;
    Expr& term = terms[i];
    // Only a set that took in others needs a new node; the rest keep the one they were built with.
    if (joined[i] > 0)
      term.cond = MakeColumnSet(store_, term.setColumn, term.set, CaseInsensitive());
    nodes.push_back(std::move(term.cond));
  }
  if (nodes.size() == 1) {
    // All one set or bound, which a further 'and' or 'or' may still join.
    Expr expr = std::move(terms[kept]);
    // The loop above moved the condition out of the term, so it is put back here. The term's set
    // or bound is still in place and goes along with it.
    expr.cond = std::move(nodes.front());
    expr.offset = offset;
    expr.printed = printed;
    SetHeight(expr, height, op.offset);
    return expr;
  }
  Expr expr =
      MakeCondExpr(op.kind == TokenKind::And ? MakeAnd(std::move(nodes)) : MakeOr(std::move(nodes)),
                   offset, printed);
  SetHeight(expr, height, op.offset);
  return expr;
}

// Condition comes first, so a boolean field can be negated directly. The result carries no set or
// bound, so Logic does not join what stands under 'not'.
Expr FilterBuilder::Not(const Token& op, Expr operand) const {
  operand = Condition(std::move(operand));
  Expr expr =
      MakeCondExpr(MakeNot(std::move(operand.cond)), op.offset, "(not " + operand.printed + ")");
  SetHeight(expr, operand.height, op.offset);
  return expr;
}

// Returns a condition unchanged, with its set or bound, and turns a boolean value into a test of
// its truth. Numbers, texts and the literal null are refused; the string literal 'true' is not
// converted.
Expr FilterBuilder::Condition(Expr expr) const {
  if (expr.cond) return expr;
  if (expr.type != ValueType::Boolean) Fail(expr.offset, expr.description + " is not a condition");
  CondPtr node;
  if (expr.column >= 0) {
    node = MakeColumnTruth(store_, expr.column);
  } else if (expr.constant) {
    double truth;
    node = expr.value->Number(0, truth) ? MakeConstant(truth != 0) : MakeUnknown();
  } else {
    node = MakeTruth(std::move(expr.value));
  }
  Expr condition = MakeCondExpr(std::move(node), expr.offset, std::move(expr.printed));
  // The height is taken over without adding a level: using a value as a condition does not count
  // as nesting.
  condition.height = expr.height;
  return condition;
}
