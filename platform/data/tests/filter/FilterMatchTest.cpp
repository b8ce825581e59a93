// Which rows of the fixture each kind of expression keeps (row evaluation).
//
// Fixture (CustNo: LastName, City, State, JoinDate, Balance, Credit Limit, Active):
//   1: Smith     Boston       MA  2019-03-15  1500.5   5000   true
//   2: smithers  Austin       TX  2020-01-31  250      1000   false
//   3: Jones     Sacramento   CA  2021-07-04  3200.75  10000  true
//   4: O'Brien   San Diego    CA  2018-12-01  0        2000   null
//   5: Sm*       Chicago      IL  null        -20.5    null   true
//   6: null      Fresno       ca  2020-02-29  null     7500   false
//   7: "  Lee "  Los Angeles  CA  2022-11-11  999.99   3000   true
//   8: Müller    Dallas       TX  2017-05-20  1000     4000   false
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DBTypes.h"
#include "FilterTestStore.h"

namespace {

// One entry of a test's table. It is filled by position from a brace list, so the order of its
// members matters, and an entry of two values runs with no options set.
struct MatchCase {
  const char* expression;
  // Numbers stand in ascending order with one space between them, since the whole text is
  // compared. An empty text means that no row matches.
  const char* expected;  // CustNo of the matching rows
  // Zero leaves letter case significant and lets a trailing '*' in an equality stand for any
  // ending: 'Sm*' then keeps rows 1 and 5, but not 'smithers' in row 2.
  TFilterOptions options = 0;
};

// Runs each expression over the same fixture and compares the list of customers it keeps. A
// mismatch is recorded without ending the loop, so one run reports every wrong entry of a table.
void ExpectMatches(const std::vector<MatchCase>& cases) {
  const ColumnStore store = MakeFilterTestStore();
  // All entries fail at this one source line, so the message has to carry the expression and its
  // options. The conversion to int prints the options as a number whatever integer type they have.
  for (const MatchCase& c : cases)
    EXPECT_EQ(MatchingCustNos(store, c.expression, c.options), c.expected)
        << c.expression << " (options " << int{c.options} << ")";
}

// Folding reaches letters beyond ASCII too: under this option 'MÜ*' finds 'Müller'.
constexpr TFilterOptions kCI = foCaseInsensitive;
// Makes '*' an ordinary character in '=', '<>' and 'in', so 'Sm*' then equals only the name in row
// 5, which really ends in a star. The two options can be joined with '|'.
constexpr TFilterOptions kNoPartial = foNoPartialCompare;

// Either side may be a constant, a field or a computed value. Row 6 has no Balance and so appears
// under no comparison of Balance with a number, whichever way the operator points.
TEST(FilterMatchTest, ComparisonOperators) {
  // Text order is case-sensitive here: below 'M' come 'Jones' and '  Lee ', whose leading spaces
  // sort before letters, while 'smithers' sorts after the capitals. For Balance = [Credit Limit] /
  // 4, row 2 gives 1000 / 4 = 250 and row 8 gives 4000 / 4 = 1000.
  ExpectMatches({
      {"State = 'CA'", "3 4 7"},
      {"State <> 'CA'", "1 2 5 6 8"},
      {"Balance > 1000", "1 3"},
      {"Balance >= 1000", "1 3 8"},
      {"Balance < 0", "5"},
      {"Balance <= 250", "2 4 5"},
      {"CustNo = 3", "3"},
      {"[Credit Limit] >= 5000", "1 3 6"},
      {"1000 < Balance", "1 3"},
      {"'CA' = State", "3 4 7"},
      {"LastName < 'M'", "3 7"},
      {"City > 'S'", "3 4"},
      {"City >= 'Sacramento' and City <= 'San Diego'", "3 4"},
      {"Balance = [Credit Limit] / 4", "2 8"},
      {"LastName = City", ""},
      {"1 = 1", "1 2 3 4 5 6 7 8"},
  });
}

// 'not' takes in the whole comparison after it and binds tighter than 'and', which binds tighter
// than 'or'. Keywords may be written in either case, and a boolean field can stand alone as a
// condition.
TEST(FilterMatchTest, LogicAndPrecedence) {
  // Row 4 shows the precedence: it is in CA with a Balance of 0, so State = 'CA' alone keeps it,
  // but once parentheses make the Balance test apply to both states it drops out. An expression
  // that is empty or only white space keeps every row.
  ExpectMatches({
      {"State = 'CA' and Balance > 1000", "3"},
      {"State = 'TX' or Balance < 0", "2 5 8"},
      {"not State = 'CA'", "1 2 5 6 8"},
      {"State = 'CA' or State = 'TX' and Balance > 500", "3 4 7 8"},
      {"(State = 'CA' or State = 'TX') and Balance > 500", "3 7 8"},
      {"STATE = 'CA' AND NOT Balance > 500", "4"},
      {"not (State = 'CA' or State = 'TX')", "1 5 6"},
      {"not not Active", "1 3 5 7"},
      {"Active and [Credit Limit] > 4000 or CustNo = 2", "1 2 3"},
      {"true", "1 2 3 4 5 6 7 8"},
      {"false", ""},
      {"", "1 2 3 4 5 6 7 8"},
      {" \t\n ", "1 2 3 4 5 6 7 8"},
  });
}

// Field names are found whatever their case, even with no options set, while the text values
// compared still have to match in case. Brackets are what lets a name hold a space.
TEST(FilterMatchTest, FieldNames) {
  ExpectMatches({
      {"[State] = 'CA'", "3 4 7"},
      {"[credit limit] = 5000", "1"},
      {"state = 'CA' and custno = 3", "3"},
  });
}

// A star at the end of a constant makes '=', '<>' and 'in' test for a prefix, on either side of
// the operator and against computed text as well. Ordering operators take no prefixes.
TEST(FilterMatchTest, PartialCompare) {
  // The star may stand for nothing, so 'Smith*' keeps 'Smith'; a bare '*' keeps no row rather than
  // all. In LastName > 'Sm*' the star is a plain character: 'Smith' is greater because 'i' sorts
  // after '*', and row 5 is equal, so it stays out.
  ExpectMatches({
      {"LastName = 'Sm*'", "1 5"},
      {"LastName = 'Sm*'", "1 2 5", kCI},
      {"LastName = 'Sm*'", "5", kNoPartial},
      {"LastName = 'SM*'", "5", kCI | kNoPartial},
      {"LastName <> 'Sm*'", "2 3 4 7 8"},
      {"'Sm*' = LastName", "1 5"},
      {"LastName = '*'", ""},
      {"LastName = 'Smith*'", "1"},
      {"LastName in ('Jo*', 'Müller')", "3 8"},
      {"LastName in ('Jo*', 'Müller')", "8", kNoPartial},
      {"upper(LastName) = 'SMITH*'", "1 2"},
      {"LastName > 'Sm*'", "1 2"},
  });
}

// Both sides are folded, including constants set against the result of lower() or a concatenation.
// For City < 'c' this changes the order too: only 'Boston' and 'Austin' fall below it, whereas
// unfolded capitals would put all eight cities there. Row 6 shows folding of stored text, as its
// 'ca' now counts as 'CA'.
TEST(FilterMatchTest, CaseInsensitiveAppliesToEveryTextComparison) {
  ExpectMatches({
      {"LastName = 'SMITH'", ""},
      {"LastName = 'SMITH'", "1", kCI},
      {"State <> 'ca'", "1 2 5 8", kCI},
      {"City < 'c'", "1 2", kCI},
      {"LastName like 'sm%'", "1 2 5", kCI},
      {"LastName like 'SM_TH'", "1", kCI},
      {"State in ('ca')", "3 4 6 7", kCI},
      {"lower(City) = 'BOSTON'", "1", kCI},
      {"City + State = 'bostonma'", "1", kCI},
  });
}

// Logic is three-valued: a comparison with a null operand is unknown, and so is 'not' of it, but
// '= null' and '<> null' test for null; an empty text is null, and '' the literal null.
TEST(FilterMatchTest, Nulls) {
  // A false and an unknown condition both drop the row, so only the entries under 'not' tell them
  // apart. CustNo not in (1, null + 1) keeps nothing: for row 2 the test against 1 is false, the
  // one against the computed null unknown, and so is the whole. In not (Balance > 0 and Active),
  // row 4 is kept because 0 > 0 is already false, though Active is null; in not (Balance > 2000 or
  // Active) the same row is unknown and drops out.
  ExpectMatches({
      {"LastName is null", "6"},
      {"LastName is not null", "1 2 3 4 5 7 8"},
      {"Active", "1 3 5 7"},
      {"not Active", "2 6 8"},
      {"Active = true", "1 3 5 7"},
      {"Active = false", "2 6 8"},
      {"Active <> true", "2 6 8"},
      {"Balance = null", "6"},
      {"null = Balance", "6"},
      {"Balance <> null", "1 2 3 4 5 7 8"},
      {"not (Balance = null)", "1 2 3 4 5 7 8"},
      {"Balance > null", ""},
      {"null = null", "1 2 3 4 5 6 7 8"},
      {"null <> null", ""},
      {"LastName = ''", "6"},
      {"'' = LastName", "6"},
      {"LastName <> ''", "1 2 3 4 5 7 8"},
      {"trim(LastName) = ''", "6"},
      {"upper(LastName) <> ''", "1 2 3 4 5 7 8"},
      {"LastName in ('', 'Jones')", "3 6"},
      {"trim(LastName) in ('Jones', '')", "3 6"},
      {"LastName not in ('', 'Jones')", "1 2 4 5 7 8"},
      {"[Credit Limit] in (5000, null)", "1 5"},
      {"[Credit Limit] + 0 in (5000, null)", "1 5"},
      {"[Credit Limit] not in (5000, null)", "2 3 4 6 7 8"},
      // Only null itself asks for null: a computed null equals nothing.
      {"[Credit Limit] in (5000, null + 1)", "1"},
      {"[Credit Limit] = 5000 or [Credit Limit] = null + 1", "1"},
      {"[Credit Limit] <> 5000 and [Credit Limit] <> null + 1", ""},
      {"LastName = 'Jones' or LastName = upper(null)", "3"},
      {"Balance > 100 or Balance is null", "1 2 3 6 7 8"},
      {"LastName <> 'Smith'", "2 3 4 5 7 8"},
      {"not LastName = 'Smith'", "2 3 4 5 7 8"},
      {"[Credit Limit] + 1 is null", "5"},
      {"null is null", "1 2 3 4 5 6 7 8"},
      {"CustNo in (1, null)", "1"},
      {"LastName like null", ""},
      // '' is the literal null, for every operator and type.
      {"LastName > ''", ""},
      {"not (LastName > '')", ""},
      {"LastName like ''", ""},
      {"[Credit Limit] = ''", "5"},
      {"JoinDate <> ''", "1 2 3 4 6 7 8"},
      {"LastName + '' is null", "1 2 3 4 5 6 7 8"},
      {"upper('') is null and trim('  ') is null", "1 2 3 4 5 6 7 8"},
      {"CustNo not in (1, '')", "2 3 4 5 6 7 8"},
      // Null in, null out: a comparison with what is made of a null is unknown both ways.
      {"not (upper(LastName) = 'X')", "1 2 3 4 5 7 8"},
      {"not (substring(LastName, 1, 2) like 'S%')", "2 3 4 7 8"},
      {"not ([Credit Limit] + 1 > 0)", ""},
      {"not (year(JoinDate) = 2020)", "1 3 4 7 8"},
      {"not (LastName + State = 'JonesCA')", "1 2 4 5 7 8"},
      {"CustNo not in (1, null + 1)", ""},
      {"not (CustNo in (1, null + 1))", ""},
      {"not (CustNo not in (1, null + 1))", "1"},
      {"not (null in (1, 2))", ""},
      {"not (null in (1, null))", ""},
      {"null not in (1, null) or null in (1, null)", "1 2 3 4 5 6 7 8"},
      // 'and' is false where a term is false, 'or' true where one is true, whatever the other.
      {"not (Balance > 0 and Active)", "2 4 5 6 8"},
      {"not (Balance > 2000 or Active)", "2 8"},
      {"Balance > 2000 or not Active", "2 3 6 8"},
  });
}

// The value and the items are brought to one type before they are compared: '5' serves as a number
// for CustNo, 1000.0 and 1e3 are the same item, and texts are read as dates beside JoinDate.
TEST(FilterMatchTest, InLists) {
  // Items need not be constants: CustNo in (CustNo) is worked out for each row. A null item takes
  // nothing away from the others, so 'C*' beside null still finds rows 3, 4 and 7.
  ExpectMatches({
      {"State in ('CA', 'TX')", "2 3 4 7 8"},
      {"State not in ('CA', 'TX')", "1 5 6"},
      {"CustNo in (1, 3, '5')", "1 3 5"},
      {"CustNo in (CustNo)", "1 2 3 4 5 6 7 8"},
      {"CustNo + 0 in (2, null, 4)", "2 4"},
      {"upper(State) in ('CA', 'T*')", "2 3 4 6 7 8"},
      {"State in ('C*', null)", "3 4 7"},
      {"Balance in (250, 1000.0, 1e3)", "2 8"},
      {"JoinDate in ('2020-01-31', '2017-05-20')", "2 8"},
  });
}

// In lists of constants, and equalities on one field joined by 'or' (inequalities by 'and'), are
// tested as one set: in turn when small, by hash or binary search when large. Bounds on one field
// joined by 'and' keep the tightest on each side, by 'or' the loosest.
TEST(FilterMatchTest, SetsAndBounds) {
  // Merging must not change which rows are kept. The five Balance bounds joined by 'and' come down
  // to > 250 and <= 1500.5: at an equal value the strict bound is the tighter, so row 2 with 250
  // is out, while row 1 with exactly 1500.5 stays. The four joined by 'or' come down to < 0 or >
  // 3200. Overlapping items such as 'Jo*' and 'J*' list a row once, and Active = true or Active =
  // false still misses row 4, where Active is null.
  ExpectMatches({
      {"State in ('AK','AL','AR','AZ','CO','CT','DE','FL','GA','HI','CA')", "3 4 7"},
      {"State in ('AK','AL','AR','AZ','CO','CT','DE','FL','GA','HI','ca')", "3 4 6 7", kCI},
      {"LastName in ('Jo*','J*','Sm*','Smith*','Mü*','a','b','c','d','e','f','g')", "1 3 5 8"},
      {"LastName in ('Jo*','J*','Sm*','Smith*','MÜ*','a','b','c','d','e','f','g')", "1 2 3 5 8",
       kCI},
      {"Balance in (250, 1000, 0, -20.5, 1, 2, 3, 4, 5, 6, 7, 8)", "2 4 5 8"},
      {"CustNo + 0 in (1, 3, 5, 7, 9, 11, 13, 15, 17, 19)", "1 3 5 7"},
      {"upper(LastName) in ('SMITH','JONES','A','B','C','D','E','F','G','MÜL*')", "1 3 8"},
      {"CustNo = 1 or CustNo = 3 or State = 'TX' or CustNo = 5 or State = 'IL'", "1 2 3 5 8"},
      {"(CustNo = 1 or CustNo = 2) or (CustNo = 7 or Balance < 0)", "1 2 5 7"},
      {"CustNo <> 1 and CustNo <> 3 and CustNo <> 5", "2 4 6 7 8"},
      {"not (CustNo = 1 or CustNo = 2)", "3 4 5 6 7 8"},
      {"CustNo = 2 or LastName = null or LastName = 'Jones'", "2 3 6"},
      {"LastName = '' or LastName = 'Jones'", "3 6"},
      {"LastName <> '' and LastName <> 'Jones'", "1 2 4 5 7 8"},
      {"LastName is null or LastName in ('Jones', 'Lee')", "3 6"},
      {"Active = true or Active = false", "1 2 3 5 6 7 8"},
      {"JoinDate = '2020-01-31' or JoinDate = '2017-05-20'", "2 8"},
      {"State = 'TX' or State = 'T*' or State = 'M*'", "1 2 8"},
      {"Balance > 0 and Balance > 250 and Balance >= 250 and Balance < 3000 and "
       "Balance <= 1500.5",
       "1 7 8"},
      {"Balance < 0 or Balance < -100 or Balance >= 3200.75 or Balance > 3200", "3 5"},
      {"LastName > 'J' and LastName > 'Jones' and LastName >= 'Jones'", "1 2 4 5 8"},
      {"City > 'b' and 'BOSTON' < City and City < 'd'", "5", kCI},
      {"CustNo > 2 and CustNo < 7 and CustNo <> 4 and 3 <= CustNo", "3 5 6"},
  });
}

// The pattern has to cover the whole text: '%' takes any run of characters, also an empty one, and
// '_' takes exactly one. That is one character and not one byte, since 'M_ller' finds 'Müller'.
TEST(FilterMatchTest, Like) {
  // Repeated '%' act as one. 'Bos%ston' needs at least seven characters and 'Boston' has six, so
  // its single 's' cannot serve both ends. Six underscores keep the cities of exactly six letters,
  // and six or more is not enough for seven underscores and '%'. A pattern built from a field is
  // made anew for each row.
  ExpectMatches({
      {"City like 'San%'", "4"},
      {"City like '%o'", "3 4 5 6"},
      {"City like '_us%'", "2"},
      {"City like '%a%a%'", "3 8"},
      {"City not like 'S%'", "1 2 5 6 7 8"},
      {"LastName like 'M_ller'", "8"},
      {"City like 'Boston'", "1"},
      {"City like 'B%%%%n'", "1"},
      {"City like 'S%o'", "3 4"},
      {"City like 'Bos%ston'", ""},  // the two ends may not overlap
      {"City like '_o%o_'", "1"},
      {"City like 'd_L%'", "8", kCI},
      {"City like '%%%o%%'", "1 3 4 5 6 7"},
      {"City like '%%S%%N'", "1 2", kCI},
      {"City like '______'", "1 2 6 8"},
      {"City like '_______%'", "3 4 5 7"},
      {"City like State + '%%%'", ""},
      {"City like '%'", "1 2 3 4 5 6 7 8"},
      {"City like State + '%'", ""},
      {"City like substring(City, 1, 2) + '%'", "1 2 3 4 5 6 7 8"},
  });
}

// Functions may be nested and take fields or constants. An empty result counts as null, so it
// satisfies both = '' and 'is null', and a null argument gives a null result, which is why row 6
// is missing wherever LastName is used without a null test.
TEST(FilterMatchTest, Functions) {
  // Positions count from 1, and substring(City, 0, 2) covers positions 0 and 1, of which only 1
  // exists, leaving 'B'. A start past the end or a negative length leaves nothing. Trimming stops
  // at the first other character, so 'CHICAGO' without 'O' is 'CHICAG'. The JoinDate < getdate
  // entries count on a clock later than row 7's date, and GETDATE = getdate() on both calls giving
  // the same moment.
  ExpectMatches({
      {"upper(LastName) = 'SMITH'", "1"},
      {"lower(State) = 'ca'", "3 4 6 7"},
      {"trim(LastName) = 'Lee'", "7"},
      {"substring(City, 1, 3) = 'San'", "4"},
      {"substring(City, 5) = 'Diego'", "4"},
      {"substring(LastName, 2, 1) = 'ü'", "8"},
      {"substring(City, 0, 2) = 'B'", "1"},
      {"substring(City, 2, -1) = ''", "1 2 3 4 5 6 7 8"},
      {"substring(City, 100) = ''", "1 2 3 4 5 6 7 8"},
      {"upper(substring(City, 1, 2)) = 'SA'", "3 4"},
      {"lower(upper(LastName)) = 'smith'", "1"},
      {"upper(trim(LastName)) = 'LEE'", "7"},
      {"trimleft(LastName) = 'Lee '", "7"},
      {"trimright(LastName) = '  Lee'", "7"},
      {"trimleft(trimright(LastName)) = trim(LastName)", "1 2 3 4 5 7 8"},
      // A second argument names the character to remove, as the text reads.
      {"trim(LastName, ' ') = 'Lee'", "7"},
      {"trimleft(LastName, ' ') = 'Lee '", "7"},
      {"trimright(State, 'A') = 'C'", "3 4 7"},
      {"trim(State, 'Z') = State", "1 2 3 4 5 6 7 8"},
      {"trimleft(lower(State), 'c') = 'a'", "3 4 6 7"},
      {"trim(upper(City), 'O') = 'CHICAG'", "5"},
      {"trimright(substring(LastName, 1, 2), 'ü') = 'M'", "8"},
      {"trim(LastName, '*') = 'Sm'", "5"},
      {"trim(trim(State, 'C'), 'A') is null", "3 4 7"},
      {"trim(LastName, null) is null and trim(LastName, '') is null", "1 2 3 4 5 6 7 8"},
      {"year(JoinDate) = 2020", "2 6"},
      {"month(JoinDate) = 2 and day(JoinDate) = 29", "6"},
      {"year('2020-06-01') = 2020", "1 2 3 4 5 6 7 8"},
      {"hour('2020-06-01 13:45:30') = 13 and minute('2020-06-01 13:45:30') = 45 and "
       "second('2020-06-01 13:45:30') = 30",
       "1 2 3 4 5 6 7 8"},
      {"date('2020-01-31 13:45') = JoinDate", "2"},
      {"time('2020-01-31 13:45') = '13:45'", "1 2 3 4 5 6 7 8"},
      {"time(JoinDate) = '00:00' and hour(JoinDate) = 0", "1 2 3 4 6 7 8"},
      {"JoinDate < getdate()", "1 2 3 4 6 7 8"},
      {"JoinDate < getdate", "1 2 3 4 6 7 8"},
      {"GETDATE = getdate() and date(getdate) <= getdate", "1 2 3 4 5 6 7 8"},
      {"date(getdate()) <= getdate() and time(getdate()) <= '23:59:59'", "1 2 3 4 5 6 7 8"},
      {"LastName + '/' + State = 'Jones/CA'", "3"},
      {"City + (LastName + State) is null", "6"},
      {"upper(City + ' ') + lower(State + '!') = 'BOSTON ma!'", "1"},
      {"upper(City + State) = 'BOSTONMA'", "1"},
  });
}

// Texts beside a date are read as dates, not compared letter by letter, which is why '2020-1-31'
// equals '2020-01-31'. Row 5 has no JoinDate and appears only where the test is for null or does
// not depend on that field.
TEST(FilterMatchTest, Dates) {
  // Adding 366 days takes 2020-01-31 to 2021-01-31 and 2020-02-29 to 2021-03-01, so rows 2 and 6
  // land in 2021. In the last entry, row 6 adds 7500 / 1000 = 7.5 days and reaches noon on
  // 2020-03-07. At the upper limit, 0.99 of a day still falls within 9999-12-31, but a whole day
  // goes past it and gives null.
  ExpectMatches({
      {"JoinDate > '2020-01-31'", "3 6 7"},
      {"JoinDate = '2020-01-31'", "2"},
      {"JoinDate = '2020-1-31'", "2"},
      {"JoinDate < '2019-01-01' or JoinDate is null", "4 5 8"},
      {"'2020-01-01' <= JoinDate", "2 3 6 7"},
      // Days added and taken, fractions as parts of a day; a date from a date gives days.
      {"JoinDate + 1 = '2020-02-01'", "2"},
      {"1 + JoinDate = '2020-02-01'", "2"},
      {"JoinDate - 1 = '2020-01-30'", "2"},
      {"JoinDate + 0.5 = '2020-01-31 12:00'", "2"},
      {"JoinDate - 0.25 = '2020-01-30 18:00'", "2"},
      {"hour(JoinDate + 0.75) = 18", "1 2 3 4 6 7 8"},
      {"year(JoinDate + 366) = 2021", "2 6"},
      {"JoinDate + -31 < '2020-01-01' and JoinDate > '2020-01-01'", "2"},
      {"JoinDate - date('2020-01-31') = 29", "6"},
      {"date('2020-03-01') - JoinDate = 1", "6"},
      {"JoinDate - JoinDate = 0", "1 2 3 4 6 7 8"},
      {"time(JoinDate + 1.5) = '12:00'", "1 2 3 4 6 7 8"},
      {"getdate - 1 < getdate and getdate - getdate = 0", "1 2 3 4 5 6 7 8"},
      // Null outside the years 1 to 9999, and of a null.
      {"date('9999-12-31') + 1 is null and date('9999-12-31') + 0.99 is not null",
       "1 2 3 4 5 6 7 8"},
      {"date('0001-01-01') - 1 is null and JoinDate + 1e300 is null", "1 2 3 4 5 6 7 8"},
      {"JoinDate + null is null", "1 2 3 4 5 6 7 8"},
      {"JoinDate + [Credit Limit] / 1000 > '2020-03-05'", "3 6 7"},
  });
}

// Multiplication and division come before addition and subtraction, and equal ranks group from the
// left: CustNo - 1 - 1 = 1 holds for 3, where grouping from the right would give 1.
TEST(FilterMatchTest, ArithmeticAndLiterals) {
  // Division by zero gives null, so neither the comparison nor its negation keeps a row.
  // Whole-number fields are compared without rounding, hence no row for 2.5. A doubled quote
  // stands for one quote inside a text, and .5e1 * 50 is 5 * 50 = 250, the Balance of row 2.
  ExpectMatches({
      {"Balance * 2 > 3000", "1 3"},
      {"[Credit Limit] - Balance < 1000", "2"},
      {"[Credit Limit] / 1000 = 7.5", "6"},
      {"CustNo / 0 = 1", ""},
      {"not (CustNo / 0 = 1)", ""},
      {"-Balance > 0", "5"},
      {"- -CustNo = 2", "2"},
      {"CustNo + 1 * 2 = 5", "3"},
      {"(CustNo + 1) * 2 = 6", "2"},
      {"CustNo - 1 - 1 = 1", "3"},
      {"[Credit Limit] = '5000'", "1"},
      {"Balance = '-20.5'", "5"},
      {"Active = 'true'", "1 3 5 7"},
      {"LastName = 'O''Brien'", "4"},
      {"Balance = .5e1 * 50", "2"},
      {"CustNo = 2.5", ""},
  });
}

}  // namespace
