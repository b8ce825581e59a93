/*
 * Turns the text of a filter into a condition tree in one pass, by recursive descent with one
 * token of lookahead. Each level of precedence has its method, from 'or', the loosest, through
 * 'and', 'not', comparisons, sums and products to the leading minus and single values. These
 * methods settle only the order of operations; the builder makes each node once its operands are
 * parsed. Length and encoding are checked before the first token is read, the cost of a row once
 * the tree is complete.
 */
#include "filter/FilterParser.h"

#include <utility>
#include <vector>

#include "DBErrors.h"
#include "Utf8Check.h"
#include "filter/FilterBuilder.h"
#include "filter/FilterError.h"
#include "filter/FilterLexer.h"

namespace {

bool IsCompareOperator(TokenKind kind) {
  switch (kind) {
    case TokenKind::Equal:
    case TokenKind::NotEqual:
    case TokenKind::Less:
    case TokenKind::LessEqual:
    case TokenKind::Greater:
    case TokenKind::GreaterEqual:
      return true;
    default:
      return false;
  }
}

class Parser {
 public:
  Parser(std::string_view text, const ColumnStore& store, TFilterOptions options)
      : lexer_(text), build_(text, store, options) {
    current_ = lexer_.Next();
  }

  ParsedFilter Parse() {
    if (current_.kind == TokenKind::End) return {};
    Expr expr = ParseOr();
    // Catches what no rule took: comparisons do not chain, so 'a = 1 = 2' stops here at the second
    // '='.
    if (current_.kind != TokenKind::End)
      build_.Fail(current_.offset, "unexpected " + DescribeToken(current_));
    expr = build_.Condition(std::move(expr));
    // Cost counts the children too, so asking the root covers the whole tree.
    if (const int cost = expr.cond->Cost(); cost > kMaxFilterCost)
      throw EDBClient("Filter expression: expression too complex: " + std::to_string(cost) +
                      " steps for each record, at most " + std::to_string(kMaxFilterCost));
    return ParsedFilter{std::move(expr.cond), std::move(expr.printed)};
  }

 private:
  // Nesting of parentheses and argument lists, the only recursion of the grammar.
  class DepthGuard {
   public:
    // The outermost ParseOr already counts as one level, so with a limit of 200 this lets 199
    // nested parentheses through and fails at the 200th.
    explicit DepthGuard(Parser& parser) : parser_(parser) {
      if (++parser_.depth_ > kMaxFilterDepth)
        parser_.build_.Fail(parser_.current_.offset, "expression nested too deeply");
    }
    ~DepthGuard() { --parser_.depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

   private:
    Parser& parser_;
  };

  // Reads one token ahead, so a lexer error in the following token is thrown here, before the
  // taken one is used. previous_ views the text itself and stays valid when the token is gone.
  Token Take() {
    Token taken = std::move(current_);
    current_ = lexer_.Next();
    previous_ = taken.source;
    return taken;
  }

  void Expect(TokenKind kind, const std::string& what) {
    if (current_.kind != kind) build_.Fail(current_.offset, "expected " + what);
    Take();
  }

  // The guard sits here because parentheses and list items both come back through this method.
  Expr ParseOr() {
    DepthGuard guard(*this);
    return ParseJoined(TokenKind::Or, &Parser::ParseAnd);
  }

  Expr ParseAnd() { return ParseJoined(TokenKind::And, &Parser::ParseNot); }

  // Gathers a run of one joiner into a flat list: 'a or b or c' makes one Logic call with three
  // terms. A single term goes through Logic as well, with op still a default token.
  Expr ParseJoined(TokenKind joiner, Expr (Parser::*parseTerm)()) {
    std::vector<Expr> terms;
    terms.push_back((this->*parseTerm)());
    Token op;
    while (current_.kind == joiner) {
      op = Take();
      terms.push_back((this->*parseTerm)());
    }
    return build_.Logic(op, std::move(terms));
  }

  // A loop rather than recursion, so a long run of 'not' uses no stack. The last one is applied
  // first, being nearest the operand, and the operand is a whole comparison: 'not a = 1' negates
  // 'a = 1'.
  Expr ParseNot() {
    std::vector<Token> nots;
    while (current_.kind == TokenKind::Not) nots.push_back(Take());
    Expr expr = ParseComparison();
    for (auto op = nots.rbegin(); op != nots.rend(); ++op) expr = build_.Not(*op, std::move(expr));
    return expr;
  }

  Expr ParseComparison() {
    Expr left = ParseSum();
    if (IsCompareOperator(current_.kind)) {
      const Token op = Take();
      return build_.Compare(op, std::move(left), ParseSum());
    }
    if (current_.kind == TokenKind::Is) {
      const Token is = Take();
      const bool negated = current_.kind == TokenKind::Not;
      if (negated) Take();
      Expect(TokenKind::Null, negated ? "'null' after 'not'" : "'null' or 'not null' after 'is'");
      return build_.IsNull(is, std::move(left), negated);
    }
    bool negated = false;
    if (current_.kind == TokenKind::Not) {
      Take();
      negated = true;
      // A leading 'not' was taken by ParseNot; this one follows a value, so 'a not = 1' is
      // refused.
      if (current_.kind != TokenKind::Like && current_.kind != TokenKind::In)
        build_.Fail(current_.offset, "expected 'like' or 'in' after 'not'");
    }
    if (current_.kind == TokenKind::Like) {
      const Token op = Take();
      return build_.Like(op, std::move(left), ParseSum(), negated);
    }
    if (current_.kind == TokenKind::In) {
      const Token op = Take();
      Expect(TokenKind::LeftParen, "'(' after '" + std::string(op.source) + "'");
      std::vector<Expr> items = ParseList();
      return build_.In(op, std::move(left), std::move(items), negated);
    }
    // With no operator the operand passes through unchanged, which lets a parenthesized condition
    // stand as a term of 'and' or 'or'.
    return left;
  }

  // Items separated by ',' up to and including the closing ')'.
  std::vector<Expr> ParseList() {
    std::vector<Expr> items;
    for (;;) {
      // An item is required after '(' and after each ',', so 'in ()' fails with "expected a value
      // after '('". Calls without arguments are handled in ParsePrimary.
      items.push_back(ParseOr());
      if (current_.kind == TokenKind::RightParen) break;
      Expect(TokenKind::Comma, "',' or ')'");
    }
    Take();
    return items;
  }

  Expr ParseSum() {
    Expr left = ParseProduct();
    while (current_.kind == TokenKind::Plus || current_.kind == TokenKind::Minus) {
      const Token op = Take();
      // Folding into left groups from the left: '10 - 4 - 3' is (10 - 4) - 3 = 3, not 9.
      left = build_.Arithmetic(op, std::move(left), ParseProduct());
    }
    return left;
  }

  Expr ParseProduct() {
    Expr left = ParseNegation();
    while (current_.kind == TokenKind::Star || current_.kind == TokenKind::Slash) {
      const Token op = Take();
      left = build_.Arithmetic(op, std::move(left), ParseNegation());
    }
    return left;
  }

  // Binds tighter than '*' and '/', and also serves the right operand: in '2 - -3' ParseSum takes
  // the first minus and this the second.
  Expr ParseNegation() {
    std::vector<Token> minuses;
    while (current_.kind == TokenKind::Minus) minuses.push_back(Take());
    Expr expr = ParsePrimary();
    for (auto op = minuses.rbegin(); op != minuses.rend(); ++op)
      expr = build_.Negate(*op, std::move(expr));
    return expr;
  }

  Expr ParsePrimary() {
    switch (current_.kind) {
      case TokenKind::Number:
        return build_.NumberLiteral(Take());
      case TokenKind::String:
        return build_.StringLiteral(Take());
      case TokenKind::True:
      case TokenKind::False:
        return build_.BooleanLiteral(Take());
      case TokenKind::Null:
        return build_.NullLiteral(Take());
      case TokenKind::BracketName:
        return build_.Field(Take());
      case TokenKind::Name: {
        const Token name = Take();
        // Only a plain name directly followed by '(' is a call; a bracketed name is always a
        // field.
        if (current_.kind != TokenKind::LeftParen) return build_.Field(name, &current_);
        Take();
        if (current_.kind != TokenKind::RightParen) return build_.Function(name, ParseList());
        Take();
        return build_.Function(name, {});
      }
      case TokenKind::LeftParen: {
        const std::size_t offset = Take().offset;
        Expr inner = ParseOr();
        Expect(TokenKind::RightParen, "')'");
        return build_.Parenthesized(std::move(inner), offset);
      }
      // previous_ is empty only before the first Take, so the shorter message means the expression
      // itself began wrongly.
      default:
        build_.Fail(current_.offset,
                    previous_.empty() ? std::string("expected a value")
                                      : "expected a value after '" + std::string(previous_) + "'");
    }
  }

  FilterLexer lexer_;
  FilterBuilder build_;
  Token current_;
  std::string_view previous_;  // the token before current_, as written
  int depth_ = 0;
};

}  // namespace

ParsedFilter ParseFilter(std::string_view text, const ColumnStore& store, TFilterOptions options) {
  // The position just past the end, less one, is the number of characters: for 'abc' it is 4 - 1 =
  // 3. The limit therefore counts characters, not bytes, and a text of exactly that length passes.
  if (CharacterPosition(text, text.size()) - 1 > kMaxFilterLength)
    throw EDBClient("Filter expression: expression longer than " +
                    std::to_string(kMaxFilterLength) + " characters");
  // As the table refuses it: text that is not UTF-8 has no characters to compare.
  if (const std::size_t bad = FindMalformedUtf8(text); bad != std::string_view::npos)
    ThrowFilterError(text, bad,
                     "text that is not UTF-8 (code " +
                         std::to_string(static_cast<unsigned char>(text[bad])) + ")");
  // Must come after both checks, as the constructor already reads the first token and the lexer
  // takes non-ASCII bytes as they are.
  return Parser(text, store, options).Parse();
}
