#pragma once
// Tokens of the filter-expression language.
//
//   name        letters, digits and '_' (and any non-ASCII byte), not starting with a digit
//   [name]      any characters but ']'
//   'text'      a doubled quote stands for one quote
//   number      digits, an optional fraction, an optional exponent: 12  0.5  .5  1e3
//   operators   = <> < > <= >= + - * / ( ) ,
//   keywords    and or not is null in like true false, in any case
// Every byte up to the space character separates tokens.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class TokenKind : std::uint8_t {
  End,
  Name,
  BracketName,
  String,
  Number,
  LeftParen,
  RightParen,
  Comma,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  Plus,
  Minus,
  Star,
  Slash,
  And,
  Or,
  Not,
  Is,
  Null,
  In,
  Like,
  True,
  False,
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::size_t offset = 0;   // byte offset of the token's first character in the text
  std::string_view source;  // the token as written
  std::string value;        // a name without brackets, or a string without quotes, undoubled
};

// Whether `name` can be written without brackets: name characters only and no keyword.
bool IsPlainName(std::string_view name);

// How a token is named in messages: "'('", "'and'", "string 'CA'", "number 5", "the end".
std::string DescribeToken(const Token& token);

class FilterLexer {
 public:
  explicit FilterLexer(std::string_view text) : text_(text) {}

  // The next token; End at the end of the text, and from then on. Throws EDBClient on an
  // unterminated string or field name and on a character that starts no token.
  Token Next();

 private:
  Token LexName(std::size_t start);
  Token LexBracketName(std::size_t start);
  Token LexString(std::size_t start);
  Token LexNumber(std::size_t start);
  Token Make(TokenKind kind, std::size_t start, std::size_t end) const;

  std::string_view text_;
  std::size_t pos_ = 0;
};
