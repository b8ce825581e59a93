/*
 * Checks how TStringList splits delimited text into items, with a table of cases for the default
 * mode and one test for StrictDelimiter. Each test sets the delimiter and mode first, then the
 * text, and compares the whole item list.
 */
#include <gtest/gtest.h>

#include "StringList.h"

namespace {

struct SplitCase {
  std::string text;
  std::vector<std::string> items;
};

class DelimitedTextTest : public testing::TestWithParam<SplitCase> {};

TEST_P(DelimitedTextTest, SplitsLikeTheRuntime) {
  TStringList list;
  list.Delimiter = ';';
  list.QuoteChar = '"';
  list.SetDelimitedText(GetParam().text);
  EXPECT_EQ(list.Items(), GetParam().items) << "text: [" << GetParam().text << "]";
}

// Blanks and control characters separate items as the delimiter does. A final delimiter adds an
// empty item, yet "State; " with a blank after it does not. An unclosed quote runs to the end, and
// a NUL ends the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, DelimitedTextTest,
    testing::Values(SplitCase{"", {}}, SplitCase{"   ", {}},
                    SplitCase{"State;City", {"State", "City"}},
                    SplitCase{"State City", {"State", "City"}},
                    SplitCase{"  State ;  City  ", {"State", "City"}},
                    SplitCase{"State;;City", {"State", "", "City"}},
                    SplitCase{"State;", {"State", ""}}, SplitCase{"State; ", {"State"}},
                    SplitCase{";State", {"", "State"}},
                    SplitCase{"\"Credit Limit\";State", {"Credit Limit", "State"}},
                    SplitCase{"\"say \"\"hi\"\"\"", {"say \"hi\""}},
                    SplitCase{"\"unclosed;State", {"unclosed;State"}},
                    SplitCase{"\"ab\"cd;e", {"ab", "cd", "e"}},
                    SplitCase{"a\tb\x01"
                              "c",
                              {"a", "b", "c"}},
                    SplitCase{std::string("a\0b", 3), {"a"}}));

// Blanks no longer split or get trimmed, so the second item keeps its leading space.
TEST(StringListTest, StrictDelimiterSplitsOnTheDelimiterOnly) {
  TStringList list;
  list.Delimiter = ';';
  list.StrictDelimiter = true;
  list.SetDelimitedText("Credit Limit; State");
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"Credit Limit", " State"}));
}

}  // namespace
