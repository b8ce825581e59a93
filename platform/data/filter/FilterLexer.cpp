/*
 * Cuts a filter expression into tokens, one for each call of Next, which skips blanks, chooses by
 * the next one or two bytes and hands names, bracketed names, strings and numbers to helpers. The
 * position is the only state that changes: a helper is entered with it on the token's first byte
 * and leaves it just past the last. A token's source is a view, so the text must outlive the
 * tokens, while its value is a copy.
 */
#include "filter/FilterLexer.h"

#include <array>
#include <utility>

#include "SysUtils.h"
#include "filter/FilterError.h"

namespace {

// The cast matters: where char is signed, the bytes of a non-ASCII character are negative and
// would pass as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Bytes from 0x80 up are taken without decoding, so a UTF-8 letter of several bytes stays within
// one name.
bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

constexpr std::array<std::pair<std::string_view, TokenKind>, 9> kKeywords = {{
    {"and", TokenKind::And},
    {"or", TokenKind::Or},
    {"not", TokenKind::Not},
    {"is", TokenKind::Is},
    {"null", TokenKind::Null},
    {"in", TokenKind::In},
    {"like", TokenKind::Like},
    {"true", TokenKind::True},
    {"false", TokenKind::False},
}};

}  // namespace

// Uses the same character tests as LexName, so a name accepted here is read back as one Name
// token: 'order' passes, 'Or' does not.
bool IsPlainName(std::string_view name) {
  if (name.empty() || !IsNameStart(name[0])) return false;
  for (char c : name)
    if (!IsNameChar(c)) return false;
  for (const auto& keyword : kKeywords)
    if (SameText(name, keyword.first)) return false;
  return true;
}

std::string DescribeToken(const Token& token) {
  switch (token.kind) {
    case TokenKind::End:
      return "the end";
    case TokenKind::String:
      return "string " + std::string(token.source);
    case TokenKind::Number:
      return "number " + std::string(token.source);
    default: {
      std::string quoted = "'";  // appended, not '+': GCC 12 warns falsely on "'" + std::string
      quoted += token.source;
      quoted += '\'';
      return quoted;
    }
  }
}

Token FilterLexer::Make(TokenKind kind, std::size_t start, std::size_t end) const {
  Token token;
  token.kind = kind;
  token.offset = start;
  token.source = text_.substr(start, end - start);
  return token;
}

Token FilterLexer::Next() {
  while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  const std::size_t start = pos_;
  if (pos_ == text_.size()) return Make(TokenKind::End, start, start);

  const char c = text_[pos_];
  // At the last byte this is a zero, which is no digit and completes no operator, so the tests
  // below need no bounds check.
  const char next = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
  if (IsNameStart(c)) return LexName(start);
  if (IsDigit(c) || (c == '.' && IsDigit(next))) return LexNumber(start);
  if (c == '[') return LexBracketName(start);
  if (c == '\'') return LexString(start);

  auto single = [&](TokenKind kind) {
    pos_ += 1;
    return Make(kind, start, pos_);
  };
  auto pair = [&](TokenKind kind) {
    pos_ += 2;
    return Make(kind, start, pos_);
  };
  switch (c) {
    case '(':
      return single(TokenKind::LeftParen);
    case ')':
      return single(TokenKind::RightParen);
    case ',':
      return single(TokenKind::Comma);
    case '=':
      return single(TokenKind::Equal);
    case '+':
      return single(TokenKind::Plus);
    case '-':
      return single(TokenKind::Minus);
    case '*':
      return single(TokenKind::Star);
    case '/':
      return single(TokenKind::Slash);
    case '<':
      // The longer operators are tried first; '< =' with a blank between gives Less and then
      // Equal.
      if (next == '>') return pair(TokenKind::NotEqual);
      if (next == '=') return pair(TokenKind::LessEqual);
      return single(TokenKind::Less);
    case '>':
      if (next == '=') return pair(TokenKind::GreaterEqual);
      return single(TokenKind::Greater);
    default:
      break;
  }
  // Blanks and bytes from 0x80 up were taken above, so the only code that reaches the second form
  // is 127.
  const auto code = static_cast<unsigned char>(c);
  ThrowFilterError(text_, start,
                   code < 127 ? "unexpected character '" + std::string(1, c) + "'"
                              : "unexpected character (code " + std::to_string(code) + ")");
}

Token FilterLexer::LexName(std::size_t start) {
  while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
  Token token = Make(TokenKind::Name, start, pos_);
  // The whole word is compared, so 'android' stays a name.
  for (const auto& [word, kind] : kKeywords)
    if (SameText(token.source, word)) {
      token.kind = kind;
      return token;
    }
  token.value = std::string(token.source);
  return token;
}

Token FilterLexer::LexBracketName(std::size_t start) {
  // The first ']' closes the name, and blanks inside count: [ a ] has the value ' a '.
  const std::size_t close = text_.find(']', start + 1);
  if (close == std::string_view::npos)
    ThrowFilterError(text_, start, "unterminated field name starting");
  if (close == start + 1) ThrowFilterError(text_, start, "empty field name");
  pos_ = close + 1;
  Token token = Make(TokenKind::BracketName, start, pos_);
  token.value = std::string(text_.substr(start + 1, close - start - 1));
  return token;
}

// Copies byte by byte, since a doubled quote shrinks to one: 'it''s' gives it's. An error points
// at the opening quote, not at the end of the text.
Token FilterLexer::LexString(std::size_t start) {
  std::string value;
  std::size_t i = start + 1;
  for (;;) {
    if (i >= text_.size()) ThrowFilterError(text_, start, "unterminated string starting");
    if (text_[i] == '\'') {
      if (i + 1 < text_.size() && text_[i + 1] == '\'') {
        value += '\'';
        i += 2;
        continue;
      }
      break;
    }
    value += text_[i++];
  }
  pos_ = i + 1;
  Token token = Make(TokenKind::String, start, pos_);
  token.value = std::move(value);
  return token;
}

Token FilterLexer::LexNumber(std::size_t start) {
  while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
  if (pos_ < text_.size() && text_[pos_] == '.') {
    ++pos_;
    while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    // Looks ahead without moving pos_, which advances only when a digit follows: '1e+3' is one
    // number, but '2e' gives the number 2 and then the name e.
    std::size_t exponent = pos_ + 1;
    if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
    if (exponent < text_.size() && IsDigit(text_[exponent])) {
      pos_ = exponent;
      while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
    }
  }
  return Make(TokenKind::Number, start, pos_);
}
