#include "filter/FilterBuilder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "filter/FilterError.h"
#include "filter/FilterText.h"
#include "SysUtils.h"

namespace {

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

std::string Quote(std::string_view text) { return "'" + StringReplace(text, "'", "''") + "'"; }

// How an operator is printed in the tree.
std::string OperatorText(const Token& op) {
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

int MaxHeight(const std::vector<Expr>& parts) {
  int height = 0;
  for (const Expr& part : parts) height = std::max(height, part.height);
  return height;
}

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

Expr MakeCondExpr(CondPtr cond, std::size_t offset, std::string printed) {
  Expr expr;
  expr.cond = std::move(cond);
  expr.offset = offset;
  expr.printed = std::move(printed);
  expr.description = "condition";
  return expr;
}

struct FunctionInfo {
  std::string_view name;
  std::size_t minArgs, maxArgs;
  std::array<ValueType, 3> argTypes;
  ValueType result;
};

constexpr std::array<FunctionInfo, 7> kFunctions = {{
    {"upper", 1, 1, {ValueType::Text}, ValueType::Text},
    {"lower", 1, 1, {ValueType::Text}, ValueType::Text},
    {"trim", 1, 1, {ValueType::Text}, ValueType::Text},
    {"substring", 2, 3, {ValueType::Text, ValueType::Number, ValueType::Number}, ValueType::Text},
    {"year", 1, 1, {ValueType::Date}, ValueType::Number},
    {"month", 1, 1, {ValueType::Date}, ValueType::Number},
    {"day", 1, 1, {ValueType::Date}, ValueType::Number},
}};

ValuePtr MakeFunctionNode(std::string_view name, std::vector<Expr>& args) {
  if (name == "upper") return MakeCaseMap(CaseMap::Upper, std::move(args[0].value));
  if (name == "lower") return MakeCaseMap(CaseMap::Lower, std::move(args[0].value));
  if (name == "trim") return MakeTrim(std::move(args[0].value));
  if (name == "substring")
    return MakeSubstring(std::move(args[0].value), std::move(args[1].value),
                         args.size() > 2 ? std::move(args[2].value) : nullptr);
  if (name == "year") return MakeDatePart(DatePart::Year, std::move(args[0].value));
  if (name == "month") return MakeDatePart(DatePart::Month, std::move(args[0].value));
  return MakeDatePart(DatePart::Day, std::move(args[0].value));
}

}  // namespace

void FilterBuilder::Fail(std::size_t offset, const std::string& what) const {
  ThrowFilterError(text_, offset, what);
}

void FilterBuilder::SetHeight(Expr& expr, int childHeight, std::size_t offset) const {
  expr.height = childHeight + 1;
  if (expr.height > kMaxFilterDepth) Fail(offset, "expression nested too deeply");
}

Expr FilterBuilder::Field(const Token& name) const {
  const int column = store_.FieldIndex(name.value);
  if (column < 0) Fail(name.offset, "unknown field '" + name.value + "'");
  const FieldDef& field = store_.Field(column);
  Expr expr = MakeValueExpr(MakeColumnValue(store_, column), TypeOfField(field.type), name.offset,
                            IsPlainName(field.name) ? field.name : "[" + field.name + "]",
                            std::string(FieldTypeWord(field.type)) + " field '" + field.name + "'");
  expr.column = column;
  return expr;
}

Expr FilterBuilder::StringLiteral(const Token& token) const {
  Expr expr = MakeValueExpr(
      MakeTextConstant(CaseInsensitive() ? UpperCase(token.value) : token.value), ValueType::Text,
      token.offset, Quote(token.value), "text " + Quote(token.value));
  expr.constant = true;
  expr.stringLiteral = true;
  expr.literal = token.value;
  return expr;
}

Expr FilterBuilder::NumberLiteral(const Token& token) const {
  const auto number = TryStrToFloat(token.source);
  if (!number) Fail(token.offset, "invalid number " + std::string(token.source));
  Expr expr = MakeValueExpr(MakeNumberConstant(*number), ValueType::Number, token.offset,
                            std::string(token.source), "number " + std::string(token.source));
  expr.constant = true;
  return expr;
}

Expr FilterBuilder::BooleanLiteral(const Token& token) const {
  const bool value = token.kind == TokenKind::True;
  Expr expr = MakeValueExpr(MakeNumberConstant(value ? 1 : 0), ValueType::Boolean, token.offset,
                            value ? "true" : "false", value ? "true" : "false");
  expr.constant = true;
  return expr;
}

Expr FilterBuilder::NullLiteral(const Token& token) const {
  Expr expr = MakeValueExpr(MakeNullConstant(), ValueType::Null, token.offset, "null", "null");
  expr.constant = true;
  return expr;
}

Expr FilterBuilder::Parenthesized(Expr inner, std::size_t offset) const {
  inner.offset = offset;
  return inner;
}

void FilterBuilder::RequireValue(const Expr& expr) const {
  if (expr.cond) Fail(expr.offset, "a condition is not a value");
}

void FilterBuilder::FoldConstant(Expr& expr) const {
  if (!expr.constant) return;
  if (expr.type == ValueType::Text) {
    TextValue text;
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

Expr FilterBuilder::Arithmetic(const Token& op, Expr left, Expr right) const {
  RequireValue(left);
  RequireValue(right);
  auto is = [](const Expr& e, ValueType type) {
    return e.type == type || e.type == ValueType::Null;
  };
  const bool joinsText =
      op.kind == TokenKind::Plus && (left.type == ValueType::Text || right.type == ValueType::Text);
  const ValueType type = joinsText ? ValueType::Text : ValueType::Number;
  if (!is(left, type) || !is(right, type))
    Fail(op.offset, "cannot apply '" + std::string(op.source) + "' to " + left.description +
                        " and " + right.description);
  ValuePtr node;
  if (joinsText) {
    node = MakeConcat(std::move(left.value), std::move(right.value));
  } else {
    const ArithmeticOp arithmetic = op.kind == TokenKind::Plus    ? ArithmeticOp::Add
                                    : op.kind == TokenKind::Minus ? ArithmeticOp::Subtract
                                    : op.kind == TokenKind::Star  ? ArithmeticOp::Multiply
                                                                  : ArithmeticOp::Divide;
    node = MakeArithmetic(arithmetic, std::move(left.value), std::move(right.value));
  }
  Expr expr = MakeValueExpr(std::move(node), type, left.offset,
                            "(" + left.printed + " " + OperatorText(op) + " " + right.printed + ")",
                            TypeName(type) + " value");
  expr.constant = left.constant && right.constant;
  SetHeight(expr, std::max(left.height, right.height), op.offset);
  FoldConstant(expr);
  return expr;
}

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

Expr FilterBuilder::Function(const Token& name, std::vector<Expr> args) const {
  const auto info = std::find_if(kFunctions.begin(), kFunctions.end(), [&](const FunctionInfo& f) {
    return SameText(f.name, name.value);
  });
  if (info == kFunctions.end()) Fail(name.offset, "unknown function '" + name.value + "'");
  const std::string quotedName = "'" + std::string(info->name) + "'";
  if (args.size() < info->minArgs || args.size() > info->maxArgs) {
    const std::string counts =
        info->minArgs == info->maxArgs
            ? std::to_string(info->minArgs)
            : std::to_string(info->minArgs) + " or " + std::to_string(info->maxArgs);
    Fail(name.offset, "function " + quotedName + " takes " + counts +
                          (info->maxArgs == 1 ? " argument" : " arguments"));
  }
  bool constant = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    Expr& arg = args[i];
    RequireValue(arg);
    const ValueType need = info->argTypes[i];
    const std::string failure = "function " + quotedName + " needs " + TypeWithArticle(need) +
                                " as argument " + std::to_string(i + 1) + ", not " +
                                arg.description;
    if (arg.type != need && arg.type != ValueType::Null) {
      if (!arg.stringLiteral) Fail(arg.offset, failure);
      ConvertLiteral(arg, need, failure, arg.offset);
    }
    constant = constant && arg.constant;
  }
  const std::string printed = std::string(info->name) + "(" + Join(args, ", ") + ")";
  const int height = MaxHeight(args);
  Expr expr = MakeValueExpr(MakeFunctionNode(info->name, args), info->result, name.offset, printed,
                            TypeName(info->result) + " value");
  expr.constant = constant;
  SetHeight(expr, height, name.offset);
  FoldConstant(expr);
  return expr;
}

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
      if (!value) Fail(literal.offset, "invalid date " + Quote(literal.literal));
      printed = Quote(DateTimeToStr(*value));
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
  literal.stringLiteral = false;
  literal.printed = printed;
  literal.description = TypeName(type) + " " + printed;
}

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

bool FilterBuilder::IsPartial(const Expr& expr) const {
  return !(options_ & foNoPartialCompare) && expr.stringLiteral && expr.literal.size() >= 2 &&
         expr.literal.back() == '*';
}

bool FilterBuilder::ConstantText(const Expr& expr, std::string& out) const {
  TextValue text;
  if (!expr.value->Text(0, text)) return false;
  out.clear();
  filter_text::Append(out, text);
  if (CaseInsensitive()) out = UpperCase(out);
  return true;
}

CondPtr FilterBuilder::TextCompareNode(CompareOp op, Expr& left, Expr& right) const {
  const bool ci = CaseInsensitive();
  if (op == CompareOp::Equal || op == CompareOp::NotEqual) {
    Expr* text = IsPartial(right) ? &left : IsPartial(left) ? &right : nullptr;
    if (text) {
      const Expr& pattern = text == &left ? right : left;
      std::string prefix = pattern.literal.substr(0, pattern.literal.size() - 1);
      if (ci) prefix = UpperCase(prefix);
      const bool negated = op == CompareOp::NotEqual;
      if (text->column >= 0)
        return MakeColumnTextPrefix(store_, text->column, std::move(prefix), negated, ci);
      return MakeTextPrefix(std::move(text->value), std::move(prefix), negated, ci);
    }
  }
  std::string constant;
  if (left.column >= 0 && right.constant) {
    if (!ConstantText(right, constant)) return MakeConstant(false);
    return MakeColumnTextCompare(store_, left.column, op, std::move(constant), ci);
  }
  if (right.column >= 0 && left.constant) {
    if (!ConstantText(left, constant)) return MakeConstant(false);
    return MakeColumnTextCompare(store_, right.column, Mirror(op), std::move(constant), ci);
  }
  return MakeTextCompare(op, std::move(left.value), std::move(right.value), ci);
}

CondPtr FilterBuilder::NumberCompareNode(CompareOp op, Expr& left, Expr& right) const {
  double constant;
  if (left.column >= 0 && right.constant) {
    if (!right.value->Number(0, constant)) return MakeConstant(false);
    return MakeColumnNumberCompare(store_, left.column, op, constant);
  }
  if (right.column >= 0 && left.constant) {
    if (!left.value->Number(0, constant)) return MakeConstant(false);
    return MakeColumnNumberCompare(store_, right.column, Mirror(op), constant);
  }
  return MakeNumberCompare(op, std::move(left.value), std::move(right.value));
}

Expr FilterBuilder::Compare(const Token& op, Expr left, Expr right) const {
  RequireValue(left);
  RequireValue(right);
  Unify(left, right, op.offset);
  const CompareOp compare = ToCompareOp(op.kind);
  CondPtr node;
  if (left.type == ValueType::Null || right.type == ValueType::Null)
    node = MakeConstant(false);
  else if (left.type == ValueType::Text)
    node = TextCompareNode(compare, left, right);
  else
    node = NumberCompareNode(compare, left, right);
  Expr expr = MakeCondExpr(std::move(node), left.offset,
                           "(" + left.printed + " " + OperatorText(op) + " " + right.printed + ")");
  SetHeight(expr, std::max(left.height, right.height), op.offset);
  return expr;
}

Expr FilterBuilder::IsNull(const Token& is, Expr value, bool negated) const {
  RequireValue(value);
  Expr expr = MakeCondExpr(MakeIsNull(std::move(value.value), negated), value.offset,
                           "(" + value.printed + (negated ? " is not null)" : " is null)"));
  SetHeight(expr, value.height, is.offset);
  return expr;
}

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
    node = MakeConstant(false);
  } else if (pattern.constant && !ConstantText(pattern, constant)) {
    node = MakeConstant(false);
  } else if (const auto prefix =
                 pattern.constant ? filter_text::LikePrefix(constant) : std::nullopt;
             prefix && value.column >= 0) {
    node = MakeColumnTextPrefix(store_, value.column, std::string(*prefix), negated, ci);
  } else {
    node = MakeLike(std::move(value.value), std::move(pattern.value), negated, ci);
  }
  Expr expr = MakeCondExpr(
      std::move(node), value.offset,
      "(" + value.printed + (negated ? " not like " : " like ") + pattern.printed + ")");
  SetHeight(expr, std::max(value.height, pattern.height), op.offset);
  return expr;
}

CondPtr FilterBuilder::ColumnInNode(const Expr& column, const std::vector<Expr>& items,
                                    bool negated) const {
  if (column.type == ValueType::Text) {
    std::vector<ColumnInText> texts;
    for (const Expr& item : items) {
      ColumnInText text;
      if (IsPartial(item)) {
        text.text = item.literal.substr(0, item.literal.size() - 1);
        if (CaseInsensitive()) text.text = UpperCase(text.text);
        text.prefix = true;
      } else if (!ConstantText(item, text.text)) {
        continue;  // null is in no list
      }
      texts.push_back(std::move(text));
    }
    return MakeColumnTextIn(store_, column.column, std::move(texts), negated, CaseInsensitive());
  }
  std::vector<double> numbers;
  for (const Expr& item : items) {
    double number;
    if (item.value->Number(0, number)) numbers.push_back(number);
  }
  return MakeColumnNumberIn(store_, column.column, std::move(numbers), negated);
}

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
  CondPtr node;
  const bool constantItems =
      std::all_of(items.begin(), items.end(), [](const Expr& item) { return item.constant; });
  if (value.type == ValueType::Null) {
    node = MakeConstant(false);
  } else if (value.column >= 0 && constantItems) {
    node = ColumnInNode(value, items, negated);
  } else {
    std::vector<InItem> inItems;
    for (Expr& item : items) {
      if (value.type == ValueType::Text && IsPartial(item)) {
        std::string prefix = item.literal.substr(0, item.literal.size() - 1);
        inItems.push_back(InItem{MakeTextConstant(ci ? UpperCase(prefix) : prefix), true});
      } else {
        inItems.push_back(InItem{std::move(item.value), false});
      }
    }
    node = MakeIn(value.type, std::move(value.value), std::move(inItems), negated, ci);
  }
  Expr expr = MakeCondExpr(std::move(node), value.offset, printed);
  SetHeight(expr, height, op.offset);
  return expr;
}

Expr FilterBuilder::Logic(const Token& op, std::vector<Expr> terms) const {
  if (terms.size() == 1) return std::move(terms.front());
  std::vector<CondPtr> nodes;
  for (Expr& term : terms) {
    term = Condition(std::move(term));
    nodes.push_back(std::move(term.cond));
  }
  const std::string printed = "(" + Join(terms, " " + OperatorText(op) + " ") + ")";
  Expr expr =
      MakeCondExpr(op.kind == TokenKind::And ? MakeAnd(std::move(nodes)) : MakeOr(std::move(nodes)),
                   terms.front().offset, printed);
  SetHeight(expr, MaxHeight(terms), op.offset);
  return expr;
}

Expr FilterBuilder::Not(const Token& op, Expr operand) const {
  operand = Condition(std::move(operand));
  Expr expr =
      MakeCondExpr(MakeNot(std::move(operand.cond)), op.offset, "(not " + operand.printed + ")");
  SetHeight(expr, operand.height, op.offset);
  return expr;
}

Expr FilterBuilder::Condition(Expr expr) const {
  if (expr.cond) return expr;
  if (expr.type != ValueType::Boolean) Fail(expr.offset, expr.description + " is not a condition");
  CondPtr node;
  if (expr.column >= 0) {
    node = MakeColumnTruth(store_, expr.column);
  } else if (expr.constant) {
    double truth;
    node = MakeConstant(expr.value->Number(0, truth) && truth != 0);
  } else {
    node = MakeTruth(std::move(expr.value));
  }
  Expr condition = MakeCondExpr(std::move(node), expr.offset, std::move(expr.printed));
  condition.height = expr.height;
  return condition;
}
