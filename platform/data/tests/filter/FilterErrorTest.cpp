// Every message of the parser, pinned whole, and the limits that keep bad input harmless.
#include <gtest/gtest.h>

#include <string>

#include "DBErrors.h"
#include "FilterTestStore.h"
#include "filter/FilterExpression.h"

namespace {

// Parses an expression against a store and turns the outcome into text, so that a test can compare
// a whole error message, its position included, in one equality check. An EDBClient error gives
// its message, and success gives "(parsed)", which cannot be mistaken for an error because those
// begin with "Filter expression: ". Any other exception passes through and fails the test. The
// tests feed it malformed input first and then input that is too deep, too costly or too long,
// while MatchingCustNos confirms that expressions at or under the limits still select the right
// rows.
std::string ParseError(const ColumnStore& store, const std::string& expression) {
  try {
    // The filter is discarded, since only whether parsing throws matters. Options are 0, so no row
    // depends on a filter option.
    FilterExpression::Parse(expression, store, 0);
  } catch (const EDBClient& e) {
    return e.Message();
  }
  return "(parsed)";
}

// One bad expression and its message. Positions count from 1 and in characters: in "City = 'é' or
// Foo = 1" the unknown name is at 15, though é takes two bytes and a byte count would give 16.
struct ErrorCase {
  const char* expression;
  const char* message;  // after "Filter expression: "
};

// The position tells which part is blamed. A missing value is reported where it should have begun,
// so "State =", seven characters long, gives 8. A type mismatch points at the operator, as 6 in
// "City = 5", and a bad argument points at that argument.
TEST(FilterErrorTest, SaysWhatAndWhere) {
  // Spelling, punctuation and position are all compared, so rewording a parser message means
  // changing its row here. The literal holding \xe9 is split in two because a hex escape takes in
  // every hex digit that follows, and the "d" of "dit" is one.
  const ErrorCase cases[] = {
      // Tokens.
      {"City = 'Bos", "unterminated string starting at position 8"},
      {"[Credit Limit = 1", "unterminated field name starting at position 1"},
      {"[] = 1", "empty field name at position 1"},
      {"City = 'a' #", "unexpected character '#' at position 12"},
      {"City != 'a'", "unexpected character '!' at position 6"},
      {"City = 'a' \x7f", "unexpected character (code 127) at position 12"},
      // Text that is not UTF-8, wherever it stands.
      {"State='\xc3*'", "text that is not UTF-8 (code 195) at position 8"},
      {"City = 'é\xa9'", "text that is not UTF-8 (code 169) at position 10"},
      {"Ci\xfft = 1", "text that is not UTF-8 (code 255) at position 3"},
      {"City = '\xed\xa0\x80'", "text that is not UTF-8 (code 237) at position 9"},
      {"[Cr\xe9"
       "dit] = 1",
       "text that is not UTF-8 (code 233) at position 4"},
      {"Balance > 1e999", "invalid number 1e999 at position 11"},
      // Grammar.
      {"State =", "expected a value after '=' at position 8"},
      {"City = 'a' and", "expected a value after 'and' at position 15"},
      {") = 1", "expected a value at position 1"},
      {"(City = 'a'", "expected ')' at position 12"},
      {"City 'a'", "unexpected string 'a' at position 6"},
      {"CustNo = 1 = 2", "unexpected '=' at position 12"},
      {"CustNo = 1 2", "unexpected number 2 at position 12"},
      {"City is 5", "expected 'null' or 'not null' after 'is' at position 9"},
      {"City is not 5", "expected 'null' after 'not' at position 13"},
      {"City not = 'a'", "expected 'like' or 'in' after 'not' at position 10"},
      {"City in 'a'", "expected '(' after 'in' at position 9"},
      {"City in ('a' 'b')", "expected ',' or ')' at position 14"},
      {"City in ()", "expected a value after '(' at position 10"},
      // Names.
      {"Foo = 1", "unknown field 'Foo' at position 1"},
      {"[Credit] = 1", "unknown field 'Credit' at position 1"},
      {"City = 'é' or Foo = 1", "unknown field 'Foo' at position 15"},
      {"Credit Limit = 1000",
       "unknown field 'Credit' (a name with spaces goes in square brackets: [Credit Limit]) at "
       "position 1"},
      {"City = 'a' and Join Date > '2020-01-01'",
       "unknown field 'Join' (a name with spaces goes in square brackets: [Join Date]) at "
       "position 16"},
      {"foo(City) = 1",
       "unknown function 'foo' (the functions are date, day, getdate, hour, lower, minute, "
       "month, second, substring, time, trim, trimleft, trimright, upper, year) at position 1"},
      {"getdate(JoinDate) > 0", "function 'getdate' takes no arguments at position 1"},
      {"[getdate] > 0", "unknown field 'getdate' at position 1"},
      {"trim(City, 'a', 'b') = 'a'", "function 'trim' takes 1 or 2 arguments at position 1"},
      {"trim(City, 'ab') = 'a'",
       "function 'trim' needs one character as argument 2, not text 'ab' at position 12"},
      {"trimleft(City, State) = 'a'",
       "function 'trimleft' needs a constant as argument 2, not text field 'State' at position 16"},
      {"trimright(City, 1) = 'a'",
       "function 'trimright' needs text as argument 2, not number 1 at position 17"},
      {"upper() = 'a'", "function 'upper' takes 1 argument at position 1"},
      {"upper(City, 1) = 'a'", "function 'upper' takes 1 argument at position 1"},
      {"substring(City) = 'a'", "function 'substring' takes 2 or 3 arguments at position 1"},
      // Types.
      {"City = 5", "cannot compare text field 'City' with number 5 at position 6"},
      {"5 = City", "cannot compare number 5 with text field 'City' at position 3"},
      {"City = JoinDate",
       "cannot compare text field 'City' with date field 'JoinDate' at position 6"},
      {"CustNo = 'abc'", "cannot compare integer field 'CustNo' with text 'abc' at position 8"},
      {"Balance < 'x*'", "cannot compare float field 'Balance' with text 'x*' at position 9"},
      {"JoinDate = '2020-02-30'",
       "invalid date '2020-02-30' (expected 'YYYY-MM-DD', 'YYYY-MM-DD HH:MM[:SS]' or 'HH:MM[:SS]') "
       "at position 12"},
      {"time(JoinDate) = '25:00'",
       "invalid date '25:00' (expected 'YYYY-MM-DD', 'YYYY-MM-DD HH:MM[:SS]' or 'HH:MM[:SS]') at "
       "position 18"},
      {"JoinDate = 5", "cannot compare date field 'JoinDate' with number 5 at position 10"},
      {"Active = 1", "cannot compare boolean field 'Active' with number 1 at position 8"},
      {"Active = 'maybe'", "cannot compare boolean field 'Active' with text 'maybe' at position 8"},
      {"City in ('a', 5)", "cannot compare text field 'City' with number 5 at position 15"},
      {"City = State + 1", "cannot apply '+' to text field 'State' and number 1 at position 14"},
      {"JoinDate + JoinDate > 0",
       "cannot apply '+' to date field 'JoinDate' and date field 'JoinDate' at position 10"},
      {"1 - JoinDate > 0", "cannot apply '-' to number 1 and date field 'JoinDate' at position 3"},
      {"JoinDate * 2 > 0", "cannot apply '*' to date field 'JoinDate' and number 2 at position 10"},
      {"JoinDate + 1 > 0", "cannot compare date value with number 0 at position 14"},
      {"Balance * 'a' > 0", "cannot apply '*' to float field 'Balance' and text 'a' at position 9"},
      {"-City = 'a'", "cannot apply '-' to text field 'City' at position 1"},
      {"CustNo like '1%'", "cannot apply 'like' to integer field 'CustNo' at position 8"},
      {"upper(CustNo) = 'a'",
       "function 'upper' needs text as argument 1, not integer field 'CustNo' at position 7"},
      {"year(City) = 1",
       "function 'year' needs a date as argument 1, not text field 'City' at position 6"},
      {"substring(City, 'x') = 'a'",
       "function 'substring' needs a number as argument 2, not text 'x' at position 17"},
      {"year('2020-13-01') = 1",
       "invalid date '2020-13-01' (expected 'YYYY-MM-DD', 'YYYY-MM-DD HH:MM[:SS]' or 'HH:MM[:SS]') "
       "at position 6"},
      {"hour(City) = 1",
       "function 'hour' needs a date as argument 1, not text field 'City' at position 6"},
      // Conditions and values.
      {"City", "text field 'City' is not a condition at position 1"},
      {"Balance + 1", "number value is not a condition at position 1"},
      {"City = 'a' and Balance", "float field 'Balance' is not a condition at position 16"},
      {"null", "null is not a condition at position 1"},
      {"(CustNo = 1) + 1 = 2", "a condition is not a value at position 1"},
      {"upper(City = 'a') = 'A'", "a condition is not a value at position 7"},
  };
  // One store serves every row, since parsing only needs its fields to resolve names and types.
  const ColumnStore store = MakeFilterTestStore();
  // The expression is printed on failure, because all rows share this one check and the line
  // number would not tell them apart.
  for (const ErrorCase& c : cases)
    EXPECT_EQ(ParseError(store, c.expression), std::string("Filter expression: ") + c.message)
        << c.expression;
}

// Returns the part joined to itself the given number of times, or an empty text for zero or less.
// The length is the part's length times the count, which the expected positions below are worked
// out from.
std::string Repeat(const std::string& part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

// The depth limit is 200 levels, and each expected position is that of the element making level
// 201. The inputs go far past it, so a parser that recursed without a limit would risk exhausting
// the stack rather than just giving a wrong message.
TEST(FilterErrorTest, RefusesDeepNestingWithoutOverflowingTheStack) {
  const ColumnStore store = MakeFilterTestStore();
  const std::string tooDeep = "Filter expression: expression nested too deeply at position ";
  // Each parenthesis is one character and one level, so the 201st, at position 201, is refused.
  EXPECT_EQ(ParseError(store, Repeat("(", 100000) + "Active"), tooDeep + "201");
  // upper( takes level 1 and positions 1 to 6. The 200th trim( is then level 201 and begins at 7 +
  // 199 * 5 = 1002.
  EXPECT_EQ(ParseError(store, "upper(" + Repeat("trim(", 100000)), tooDeep + "1002");
  // The list's own parenthesis, at position 11, counts as a level, so the 200th one after it is
  // refused, at 11 + 200 = 211.
  EXPECT_EQ(ParseError(store, "CustNo in (" + Repeat("(", 100000)), tooDeep + "211");
  // 'not' and '-' are read in a loop; the tree they make is what is too deep.
  EXPECT_EQ(ParseError(store, Repeat("not ", 100000) + "Active"), tooDeep + "399201");
  // The tree grows from the operand outwards, so the count starts at the innermost sign. CustNo is
  // level 1 and the 200th minus from the right is level 201, at 100000 - 199 = 99801. The 'not'
  // case above works alike with four characters a term: 99800 * 4 + 1 = 399201.
  EXPECT_EQ(ParseError(store, Repeat("-", 100000) + "CustNo = 1"), tooDeep + "99801");
  // A left-leaning chain of operators is as deep as it is long.
  EXPECT_EQ(ParseError(store, "CustNo" + Repeat(" + 1", 300) + " = 0"), tooDeep + "804");
  // The first '+' is at position 6 and the others follow every six characters, so the 200th is at
  // 6 + 199 * 6 = 1200. With City as level 1, it makes level 201. Joining texts is thus limited
  // just as adding numbers is.
  EXPECT_EQ(ParseError(store, "City" + Repeat(" + 'a'", 300) + " = ''"), tooDeep + "1200");
}

// The counterpart of the test above: it guards against a limit that is too strict, and checks the
// rows selected, not merely that parsing succeeds.
TEST(FilterErrorTest, AcceptsNestingUpToTheLimit) {
  const ColumnStore store = MakeFilterTestStore();
  // 199 parentheses around a comparison still parse, and the grouping does not change the result.
  EXPECT_EQ(MatchingCustNos(store, Repeat("(", 199) + "CustNo = 1" + Repeat(")", 199)), "1");
  // An even number of negations cancels out, so the rows are those where Active is true; a lost or
  // extra 'not' would select others.
  EXPECT_EQ(MatchingCustNos(store, Repeat("not ", 198) + "Active"), "1 3 5 7");
  // 'and' and 'or' take any number of terms at one level.
  EXPECT_EQ(MatchingCustNos(store, "CustNo = 2" + Repeat(" or CustNo = 9", 5000)), "2");
}

// Whatever the parser accepts takes a bounded time a record; sets and bounds on one field count
// once however many terms they join.
TEST(FilterErrorTest, RefusesWorkBeyondTheBudget) {
  const ColumnStore store = MakeFilterTestStore();
  // Builds a chain of the given number of terms that excludes no row, since CustNo + 1 is above
  // zero for every customer here. Each term compares a sum and not the bare field, so the terms
  // cannot be merged into one set and each adds its full cost.
  const auto computed = [](int terms) {
    std::string text = "CustNo + 1 <> 0";
    // The first term is already in the text, so the loop starts at 1. Each term gets its own
    // constant: -1, -2 and so on.
    for (int i = 1; i < terms; ++i) text += " and CustNo + 1 <> " + std::to_string(-i);
    return text;
  };
  // Each term 20 steps (a computed comparison 19, its place in the 'and' 1), the 'and' 1 more;
  // '-CustNo' costs a step less than 'CustNo + 1'. So the limit itself is accepted.
  EXPECT_EQ(MatchingCustNos(store, computed(24)), "1 2 3 4 5 6 7 8");
  // 24 terms cost 24 * 20 + 1 = 481 steps, and the negated term adds 19, which makes exactly 500.
  // That term also drops customer 1, which shows it is really evaluated.
  EXPECT_EQ(MatchingCustNos(store, computed(24) + " and -CustNo <> -1"), "2 3 4 5 6 7 8");
  // A full term of 20 in place of the 19 gives 501, one step over the limit.
  EXPECT_EQ(ParseError(store, computed(24) + " and CustNo + 1 <> 1"),
            "Filter expression: expression too complex: 501 steps for each record, at most 500");
  // The helper's own 25th term reaches the same total: 25 * 20 + 1 = 501.
  EXPECT_EQ(ParseError(store, computed(25)),
            "Filter expression: expression too complex: 501 steps for each record, at most 500");
  // The cost also depends on text length: a single '+' and one comparison exceed the budget
  // because the joined constant has 20,000 characters.
  EXPECT_EQ(ParseError(store, "City + '" + Repeat("x", 20000) + "' = 'x'"),
            "Filter expression: expression too complex: 549 steps for each record, at most 500");
  // Makes 5,999 terms on just two bare fields, far beyond 500 steps if each were charged by
  // itself.
  std::string bounds = "CustNo > 0";
  for (int i = 1; i < 3000; ++i)
    bounds += " and CustNo <> " + std::to_string(i * 3) + " and Balance > " + std::to_string(-i);
  // Customers 3 and 6 are removed as multiples of 3. Customer 5 is not one, so it falls to the
  // Balance bounds, of which Balance > -1 is the tightest.
  EXPECT_EQ(MatchingCustNos(store, bounds), "1 2 4 7 8");
}

// The limit applies to the whole expression, trailing blanks included: the first input has 10 +
// 1,000,000 characters. The second has 8 + 999,990 + 1 = 999,999 and parses, although each é is
// two bytes and the text is nearly two million bytes long.
TEST(FilterErrorTest, RefusesOverlongText) {
  const ColumnStore store = MakeFilterTestStore();
  EXPECT_EQ(ParseError(store, "CustNo = 1" + Repeat(" ", 1000000)),
            "Filter expression: expression longer than 1000000 characters");
  // Counted in characters, not bytes.
  EXPECT_EQ(ParseError(store, "City = '" + Repeat("é", 999990) + "'"), "(parsed)");
}

}  // namespace
