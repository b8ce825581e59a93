/*
 * Tests two values of one type against a comparison operator, which is fixed at compile time in
 * the first form of Holds and chosen at run time in the second. Negating a comparison needs no
 * test of its own: Opposite swaps the operator, and the same Holds then evaluates it.
 */
#pragma once
// The six comparison operators applied to two values of one type, and their opposites.
#include "filter/FilterNodes.h"

// Each instantiation keeps a single return, so a loop over rows does not branch on the operator.
template <CompareOp op, class T>
inline bool Holds(const T& a, const T& b) {
  if constexpr (op == CompareOp::Equal) return a == b;
  if constexpr (op == CompareOp::NotEqual) return a != b;
  if constexpr (op == CompareOp::Less) return a < b;
  if constexpr (op == CompareOp::LessEqual) return a <= b;
  if constexpr (op == CompareOp::Greater) return a > b;
  if constexpr (op == CompareOp::GreaterEqual) return a >= b;
}

template <class T>
inline bool Holds(CompareOp op, const T& a, const T& b) {
  switch (op) {
    case CompareOp::Equal:
      return a == b;
    case CompareOp::NotEqual:
      return a != b;
    case CompareOp::Less:
      return a < b;
    case CompareOp::LessEqual:
      return a <= b;
    case CompareOp::Greater:
      return a > b;
    case CompareOp::GreaterEqual:
      return a >= b;
  }
  // Reached only for a value outside the six operators, which holds for nothing.
  return false;
}

// The operator that holds for two values exactly where `op` does not.
constexpr CompareOp Opposite(CompareOp op) {
  switch (op) {
    case CompareOp::Equal:
      return CompareOp::NotEqual;
    case CompareOp::NotEqual:
      return CompareOp::Equal;
    case CompareOp::Less:
      return CompareOp::GreaterEqual;
    case CompareOp::LessEqual:
      return CompareOp::Greater;
    case CompareOp::Greater:
      return CompareOp::LessEqual;
    case CompareOp::GreaterEqual:
      return CompareOp::Less;
  }
  return op;
}
