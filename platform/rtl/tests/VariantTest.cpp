/*
 * Pins down the rules of Variant that callers depend on: its string forms, the converting equality
 * of VarEquals, the strict comparison of Identical, array copying and the conversion errors. The
 * two comparisons run over similar tables, so their differences show row by row.
 */
#include <gtest/gtest.h>

#include "Exception.h"
#include "Variant.h"

namespace {

TEST(VariantTest, StringForms) {
  EXPECT_EQ(VarToStr(Variant()), "");
  EXPECT_EQ(VarToStr(Variant(true)), "True");
  EXPECT_EQ(VarToStr(Variant(false)), "False");
  EXPECT_EQ(VarToStr(Variant(-42)), "-42");
  EXPECT_EQ(VarToStr(Variant(1234.5)), "1234.5");
  EXPECT_EQ(VarToStr(Variant(0.1)), "0.1");
  EXPECT_EQ(VarToStr(Variant::FromDate(45000)), "2023-03-15");
  EXPECT_EQ(VarToStr(Variant("text")), "text");
  EXPECT_THROW(VarToStr(Variant::CreateArray(1)), EVariantError);
}

// Shared by two tests: `equal` is the expected result of VarEquals in one and of Identical in the
// other.
struct EqualityCase {
  Variant a, b;
  bool equal;
};

TEST(VariantTest, EqualityFollowsTheRuntimeRules) {
  // The null rows are false even for null against null. "42.0" equals 42 because the text is
  // converted to a number, while two strings must match byte for byte.
  const EqualityCase cases[] = {
      {Variant("Smith"), Variant("Smith"), true},
      {Variant("Smith"), Variant("smith"), false},
      {Variant(""), Variant(""), true},
      {Variant(), Variant(""), false},
      {Variant(), Variant(), false},
      {Variant(42), Variant("42"), true},
      {Variant("42.0"), Variant(42), true},
      {Variant("42.5"), Variant(42), false},
      {Variant(1234.5), Variant("1234.5"), true},
      {Variant(3), Variant(3.0), true},
      {Variant::FromDate(45000), Variant("2023-03-15"), true},
      {Variant(true), Variant("True"), true},
      {Variant(false), Variant("true"), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VarEquals(c.a, c.b), c.equal) << VarToStr(c.a) << " = " << VarToStr(c.b);
}

// Identical: the same type and the same bits, unlike the equality, which converts.
TEST(VariantTest, IdenticalIsTheSameTypeAndBits) {
  // The NaN row is true because the bits are compared, and the two zeros differ for the same
  // reason. An array is not identical even to an equal one.
  const EqualityCase cases[] = {
      {Variant("Smith"), Variant("Smith"), true},
      {Variant("Smith"), Variant("Smitz"), false},
      {Variant(""), Variant(""), true},
      {Variant(), Variant(), true},
      {Variant(), Variant(""), false},
      {Variant(42), Variant("42"), false},
      {Variant(3), Variant(3.0), false},
      {Variant(3), Variant(std::int64_t{3}), true},
      {Variant(0.0), Variant(-0.0), false},
      {Variant(0.0 / 0.0), Variant(0.0 / 0.0), true},
      {Variant::FromDate(45000), Variant(45000.0), false},
      {Variant::FromDate(45000), Variant::FromDate(45000), true},
      {Variant(true), Variant(true), true},
      {Variant(true), Variant(false), false},
      {Variant::CreateArray(1), Variant::CreateArray(1), false},
  };
  // The message is built only when a check fails, so VarToStr, which throws for arrays, is not
  // called while the array row passes.
  for (const auto& c : cases)
    EXPECT_EQ(c.a.Identical(c.b), c.equal) << VarToStr(c.a) << " and " << VarToStr(c.b);
}

TEST(VariantTest, StringThatDoesNotConvertIsRefused) {
  try {
    VarEquals(Variant(7), Variant("seven"));
    FAIL() << "no error";
  } catch (const EVariantError& e) {
    // The message names String as the source although it is the second argument, and Double
    // although the other side is an integer: numbers are compared with text through VarToFloat.
    EXPECT_STREQ(e.what(), "Could not convert variant of type (String) into type (Double)");
  }
  EXPECT_THROW(VarEquals(Variant::FromDate(1), Variant("2023-02-30")), EVariantError);
  // An empty string is not taken as 0.
  EXPECT_THROW(VarEquals(Variant(""), Variant(1)), EVariantError);
}

TEST(VariantTest, ArraysHaveBoundsFromZeroAndCopyDeeply) {
  Variant array = Variant::CreateArray(2);
  EXPECT_EQ(array.HighBound(), 1);
  EXPECT_TRUE(array[0].IsNull());
  array[1] = Variant("b");
  // The copy has its own elements, so changing it must leave the original's "b" in place.
  Variant copy = array;
  copy[1] = Variant("changed");
  EXPECT_EQ(VarToStr(array[1]), "b");
  EXPECT_THROW(array[2], EVariantError);
  EXPECT_EQ(Variant::CreateArray(0).ArrayCount(), 0);
  // A high bound of -1 makes a loop from 0 to HighBound() run zero times.
  EXPECT_EQ(Variant::CreateArray(0).HighBound(), -1);
}

TEST(VariantTest, Conversions) {
  EXPECT_EQ(VarToInteger(Variant("17")), 17);
  EXPECT_DOUBLE_EQ(VarToFloat(Variant("2.5")), 2.5);
  EXPECT_THROW(VarToInteger(Variant("x")), EVariantError);
  // Null is refused, not read as 0.
  EXPECT_THROW(VarToFloat(Variant()), EVariantError);
  EXPECT_TRUE(VarToBoolean(Variant("TRUE")));
}

}  // namespace
