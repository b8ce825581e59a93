/*
 * Pins the text, number and date helpers at their edges: what is refused, what is left alone and
 * where a result changes sign. The TryStr functions return an optional, so comparing one with a
 * plain value also checks that it holds something.
 */
#include <gtest/gtest.h>

#include "SysUtils.h"

namespace {

TEST(SysUtilsTest, TrimRemovesSpacesAndControlCharacters) {
  EXPECT_EQ(Trim("  Smith \t\r\n"), "Smith");
  EXPECT_EQ(Trim(std::string("\x01 a b \x1f", 7)), "a b");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
}

TEST(SysUtilsTest, StringReplaceReplacesAllLeftToRightWithoutOverlap) {
  EXPECT_EQ(StringReplace("a ; b ; c", " ;", ";"), "a; b; c");
  EXPECT_EQ(StringReplace("a  ;b", " ;", ";"), "a ;b");  // one pass leaves the new pair
  // The match at the start uses up two letters and the one left over is no match. An empty
  // pattern, below, changes nothing.
  EXPECT_EQ(StringReplace("aaa", "aa", "b"), "ba");
  EXPECT_EQ(StringReplace("Aa", "a", "x"), "Ax");
  EXPECT_EQ(StringReplace("abc", "", "x"), "abc");
}

TEST(SysUtilsTest, NumberTexts) {
  EXPECT_EQ(UIntToStr(4294967295u), "4294967295");
  EXPECT_EQ(TryStrToInt64("-12"), -12);
  EXPECT_EQ(TryStrToInt64("+12"), 12);
  EXPECT_FALSE(TryStrToInt64(" 12"));
  EXPECT_FALSE(TryStrToInt64("12x"));
  // Too large for 64 bits: refused, not wrapped or clamped.
  EXPECT_FALSE(TryStrToInt64("99999999999999999999"));
  EXPECT_FALSE(TryStrToInt64(""));
  EXPECT_EQ(TryStrToFloat("1e3"), 1000.0);
  EXPECT_EQ(TryStrToFloat("-.5"), -0.5);
  EXPECT_FALSE(TryStrToFloat("inf"));
  EXPECT_FALSE(TryStrToFloat("nan"));
  EXPECT_FALSE(TryStrToFloat("1e999"));
  EXPECT_EQ(FloatToStr(1000.25), "1000.25");
}

TEST(SysUtilsTest, DatesRoundTripAndInvalidDatesAreRefused) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  // Day 0 is 1899-12-30 and day 1 is 1899-12-31, which makes this day 2.
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_EQ(DateTimeToStr(*EncodeDate(2024, 2, 29)), "2024-02-29");
  EXPECT_EQ(TryStrToDate("2024-02-29"), EncodeDate(2024, 2, 29));
  EXPECT_FALSE(TryStrToDate("2023-02-29"));
  EXPECT_FALSE(TryStrToDate("2023-13-01"));
  EXPECT_FALSE(TryStrToDate("23-01-01"));
  EXPECT_FALSE(TryStrToDate("2023-01-01x"));
  EXPECT_EQ(DateTimeToStr(*TryStrToDate("2023-01-01 13:45:10")), "2023-01-01 13:45:10");
  // Before day 0, so the day number is negative.
  EXPECT_EQ(DateTimeToStr(*EncodeDate(1850, 6, 1)), "1850-06-01");
}

TEST(SysUtilsTest, CaseInsensitiveComparison) {
  EXPECT_TRUE(SameText("CustNo", "custno"));
  EXPECT_FALSE(SameText("Cust", "CustNo"));
  // Byte order would say the opposite, as 'a' (97) comes after 'A' (65).
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  // Only ASCII letters change; the bytes of 'é' stay.
  EXPECT_EQ(UpperCase("Smith-é"), "SMITH-é");
}

}  // namespace
