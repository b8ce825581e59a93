// The parsed tree as printed: precedence, grouping and the conversions made while binding.
#include <gtest/gtest.h>

#include "FilterTestStore.h"
#include "filter/FilterExpression.h"

namespace {

// One expression and the exact text its tree must print. Both tests compare the whole string, so
// even a change of spacing or bracketing in ToString fails here.
struct PrintCase {
  const char* expression;
  const char* printed;
};

TEST(FilterParseTest, PrintsTheBracketedTree) {
  // The brackets printed show how operators bind: in the second case "and" takes its two
  // comparisons before "or" does, and the third case overrides that with brackets of its own.
  // CustNo - 1 - 2 nests to the left, while a chain of "or" prints flat inside one pair. Redundant
  // brackets vanish, and an empty expression still gives a tree, which prints as nothing.
  const PrintCase cases[] = {
      {"State = 'CA' and Balance > 1000", "((State = 'CA') and (Balance > 1000))"},
      {"State = 'CA' or State = 'TX' and Balance > 500",
       "((State = 'CA') or ((State = 'TX') and (Balance > 500)))"},
      {"(State = 'CA' or State = 'TX') and Balance > 500",
       "(((State = 'CA') or (State = 'TX')) and (Balance > 500))"},
      {"CustNo = 1 or CustNo = 2 or CustNo = 3", "((CustNo = 1) or (CustNo = 2) or (CustNo = 3))"},
      {"not State = 'CA' and Active", "((not (State = 'CA')) and Active)"},
      {"not not Active", "(not (not Active))"},
      {"NOT Active OR active", "((not Active) or Active)"},
      {"CustNo + 1 * 2 = 5", "((CustNo + (1 * 2)) = 5)"},
      {"CustNo - 1 - 2 = 0", "(((CustNo - 1) - 2) = 0)"},
      {"CustNo / 2 * 3 = 0", "(((CustNo / 2) * 3) = 0)"},
      {"-CustNo = -1", "((-CustNo) = (-1))"},
      {"((State = 'CA'))", "(State = 'CA')"},
      {"LastName is not null", "(LastName is not null)"},
      {"State in ('CA', 'TX')", "(State in ('CA', 'TX'))"},
      {"City not like 'S%'", "(City not like 'S%')"},
      {"UPPER(City) = 'X'", "(upper(City) = 'X')"},
      {"substring(City, 1, 2) + State = 'SaCA'", "((substring(City, 1, 2) + State) = 'SaCA')"},
      {"LastName = 'O''Brien'", "(LastName = 'O''Brien')"},
      {"", ""},
  };
  const ColumnStore store = MakeFilterTestStore();
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each wrong expression,
  // named by the streamed text.
  for (const PrintCase& c : cases)
    EXPECT_EQ(FilterExpression::Parse(c.expression, store, 0)->ToString(), c.printed)
        << c.expression;
}

// Field names are printed as the table spells them, literals as the value they were made.
TEST(FilterParseTest, PrintsBoundNamesAndConvertedLiterals) {
  // A literal is converted to suit what it is compared with: '7.50' beside the integer CustNo
  // becomes 7.5, its fraction kept, and '2020-1-5' beside a date is padded to '2020-01-05'.
  // getdate prints as a call whether or not it was written with brackets.
  const PrintCase cases[] = {
      {"[credit limit] > '5000'", "([Credit Limit] > 5000)"},
      {"[CustNo] = '7.50'", "(CustNo = 7.5)"},
      {"JoinDate >= '2020-1-5'", "(JoinDate >= '2020-01-05')"},
      {"Active = 'TRUE'", "(Active = true)"},
      {"CustNo in ('1', 2)", "(CustNo in (1, 2))"},
      {"year('2020-02-29') = 2020", "(year('2020-02-29') = 2020)"},
      {"time(JoinDate) >= '9:05'", "(time(JoinDate) >= '09:05:00')"},
      {"JoinDate < GetDate()", "(JoinDate < getdate())"},
      {"JoinDate < getdate - 1.5", "(JoinDate < (getdate() - 1.5))"},
      {"trim(City, 'x') = ''", "(trim(City, 'x') = '')"},
  };
  const ColumnStore store = MakeFilterTestStore();
  for (const PrintCase& c : cases)
    EXPECT_EQ(FilterExpression::Parse(c.expression, store, foCaseInsensitive)->ToString(),
              c.printed)
        << c.expression;
}

}  // namespace
