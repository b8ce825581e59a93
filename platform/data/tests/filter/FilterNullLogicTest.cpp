// Three-valued logic: every operator with nulls on either side, alone and under 'not', 'and' and
// 'or', against a plain evaluator written here. Each expression runs through row evaluation
// (Matches, as a posted record is tested again), the block scans (Select, with text held as
// dictionaries and as heaps), and the dataset's filtered view and its find operations with
// filtering off (which select from blocks of the view too).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DataSetTestTable.h"
#include "filter/FilterExpression.h"
#include "store/TextEncodings.h"

namespace {

// Ordered so that 'and' is the least and 'or' the greatest of two.
enum class Tri { False, Unknown, True };

Tri Of(bool value) { return value ? Tri::True : Tri::False; }
// Negation leaves Unknown as it is, so a row with an unknown condition is kept by neither the
// condition nor its opposite.
Tri Not(Tri a) { return a == Tri::Unknown ? a : Of(a == Tri::False); }
// The least value wins: False with Unknown is False, while True with Unknown stays Unknown.
Tri And(Tri a, Tri b) { return std::min(a, b); }
// The greatest value wins: True with Unknown is True, while False with Unknown stays Unknown.
Tri Or(Tri a, Tri b) { return std::max(a, b); }

using Number = std::optional<double>;
using Text = std::optional<std::string>;

// A row as the table holds it: S and T may hold the empty text, which is not a null cell.
struct Row {
  // Counts from 1 in the order the rows are added, so the row at position p has id p + 1; IdsAt
  // relies on this.
  int id;
  // Whole numbers or null in both, although the table stores A as an integer and B as a float,
  // which makes A = B a comparison across types.
  Number a, b;
  Text s, t;
  std::optional<bool> f;
};

// How the filter reads a text: the empty text is null.
Text Read(const Text& text) { return text && !text->empty() ? text : std::nullopt; }

// Folds the ASCII letters only, which covers the texts used in Rows and Atoms. Test data with
// other letters would need a wider folding here to keep agreeing with the filter.
std::string Fold(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Of two values, compared when both are there.
template <class T, class Holds>
Tri Compare(const std::optional<T>& x, const std::optional<T>& y, Holds holds) {
  // The comparison runs only when both values are present, so it never reads an empty optional.
  return x && y ? Of(holds(*x, *y)) : Tri::Unknown;
}

// Texts as compared, folded when ignoring case.
Text Form(const Text& text, bool ci) {
  // The empty text becomes null before any folding, so each comparison built on this form is
  // unknown for it.
  const Text read = Read(text);
  return read && ci ? Text(Fold(*read)) : read;
}

// A null test always has a definite answer; it is never Unknown, unlike a comparison.
Tri IsNull(const Number& x) { return Of(!x); }
Tri IsNull(const Text& x) { return Of(!Read(x)); }

// 'in': true when found, unknown when a null item or the value left it open, false otherwise.
template <class T>
Tri In(const std::optional<T>& value, const std::vector<std::optional<T>>& items, bool nullIn) {
  // A null value is found only by a null written in the list, which nullIn stands for. Against any
  // other list it is Unknown, whatever the items are.
  if (!value) return nullIn ? Tri::True : Tri::Unknown;
  // Starts at False and can only rise. With items 2 and a computed null, the value 1 gives False,
  // then Unknown; the value 2 gives True at once and keeps it.
  Tri result = Tri::False;
  for (const std::optional<T>& item : items)
    result = Or(result, Compare(value, item, std::equal_to<>()));
  return result;
}

// Pairs an expression with the same condition worked out by hand. The two have to be changed
// together, since one is the check on the other.
struct Case {
  std::string expression;
  // Takes the case option on each call, so one entry serves both settings.
  std::function<Tri(const Row&, bool ci)> truth;
};

// Lists the basic conditions that Cases negates and combines. Their order decides which ones get
// paired there, so inserting an entry shifts the pairs but keeps text and truth in step.
std::vector<Case> Atoms() {
  using R = const Row&;
  const auto plus = [](const Number& x, double y) { return x ? Number(*x + y) : std::nullopt; };
  const auto upper = [](const Text& x) {
    Text read = Read(x);
    if (read)
      for (char& c : *read)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return read;
  };
  // The text read is never empty, so cutting at index 1 is within range. 'x' leaves nothing, which
  // is read as null again.
  const auto tail = [](const Text& x) {  // substring(x, 2)
    const Text read = Read(x);
    return read ? Read(read->substr(1)) : std::nullopt;
  };
  // One null or empty side makes the whole null, rather than leaving the other side's text.
  const auto joined = [](const Text& x, const Text& y) {
    return Read(x) && Read(y) ? Text(*x + *y) : std::nullopt;
  };
  // Folds the constant in the same way as the cell, as both sides must be in one form. An empty
  // constant would come out as null here.
  const auto text = [](const char* literal, bool ci) { return Form(std::string(literal), ci); };
  // Expects both texts already in compared form, and is unknown when the cell is null. It serves
  // both the '*' and the '%' endings.
  const auto prefix = [](const Text& x, const Text& p) {
    return Compare(x, p, [](auto& a, auto& b) { return a.starts_with(b); });
  };
  return {
      // Numbers, both sides nullable.
      {"A = B", [](R r, bool) { return Compare(r.a, r.b, std::equal_to<>()); }},
      {"A <> B", [](R r, bool) { return Compare(r.a, r.b, std::not_equal_to<>()); }},
      {"A < B", [](R r, bool) { return Compare(r.a, r.b, std::less<>()); }},
      {"A <= B", [](R r, bool) { return Compare(r.a, r.b, std::less_equal<>()); }},
      {"A > B", [](R r, bool) { return Compare(r.a, r.b, std::greater<>()); }},
      {"A >= B", [](R r, bool) { return Compare(r.a, r.b, std::greater_equal<>()); }},
      {"A = 1", [](R r, bool) { return Compare(r.a, Number(1), std::equal_to<>()); }},
      {"A <> 1", [](R r, bool) { return Compare(r.a, Number(1), std::not_equal_to<>()); }},
      {"1 < A", [](R r, bool) { return Compare(Number(1), r.a, std::less<>()); }},
      {"A + 1 = B", [=](R r, bool) { return Compare(plus(r.a, 1), r.b, std::equal_to<>()); }},
      {"A = B / 0", [](R, bool) { return Tri::Unknown; }},
      {"A > null", [](R, bool) { return Tri::Unknown; }},
      {"A = null", [](R r, bool) { return IsNull(r.a); }},
      {"null <> A", [](R r, bool) { return Not(IsNull(r.a)); }},
      {"A is null", [](R r, bool) { return IsNull(r.a); }},
      {"A is not null", [](R r, bool) { return Not(IsNull(r.a)); }},
      {"A in (1, 3)",
       [](R r, bool) {
         return In(r.a, {1.0, 3.0}, false);
       }},
      {"A not in (1, 3)",
       [](R r, bool) {
         // Negating Unknown leaves Unknown, so a row with a null A passes neither 'in' nor 'not
         // in'.
         return Not(In(r.a, {1.0, 3.0}, false));
       }},
      {"A in (1, null)", [](R r, bool) { return In(r.a, {1.0}, true); }},
      {"A not in (1, null)", [](R r, bool) { return Not(In(r.a, {1.0}, true)); }},
      {"A in (2, null + 1)",
       [](R r, bool) {
         // A computed null goes in as an empty item, not through nullIn: it matches no null A, but
         // leaves A = 1 Unknown where it would have been False.
         return In(r.a, {2.0, std::nullopt}, false);
       }},
      {"A not in (2, null + 1)",
       [](R r, bool) {
         // True for no row: A = 2 is found and so False, and any other A is Unknown.
         return Not(In(r.a, {2.0, std::nullopt}, false));
       }},
      {"A in (B, 3)",
       [](R r, bool) {
         // The list depends on the row. With B null, A = 1 is Unknown; with B = 1 it is True.
         return In(r.a, {r.b, 3.0}, false);
       }},
      {"A not in (B, 3)",
       [](R r, bool) {
         return Not(In(r.a, {r.b, 3.0}, false));
       }},
      {"A + 0 in (2, null)", [=](R r, bool) { return In(plus(r.a, 0), {2.0}, true); }},
      // Texts, both sides nullable, and the empty text as null.
      {"S = T",
       [](R r, bool ci) { return Compare(Form(r.s, ci), Form(r.t, ci), std::equal_to<>()); }},
      {"S <> T",
       [](R r, bool ci) { return Compare(Form(r.s, ci), Form(r.t, ci), std::not_equal_to<>()); }},
      {"S < T", [](R r, bool ci) { return Compare(Form(r.s, ci), Form(r.t, ci), std::less<>()); }},
      {"S >= T",
       [](R r, bool ci) { return Compare(Form(r.s, ci), Form(r.t, ci), std::greater_equal<>()); }},
      {"S = 'x'",
       [=](R r, bool ci) { return Compare(Form(r.s, ci), text("x", ci), std::equal_to<>()); }},
      {"S <> 'x'",
       [=](R r, bool ci) { return Compare(Form(r.s, ci), text("x", ci), std::not_equal_to<>()); }},
      {"S > 'x'",
       [=](R r, bool ci) { return Compare(Form(r.s, ci), text("x", ci), std::greater<>()); }},
      {"'xy' > S",
       [=](R r, bool ci) { return Compare(text("xy", ci), Form(r.s, ci), std::greater<>()); }},
      {"S = 'x*'", [=](R r, bool ci) { return prefix(Form(r.s, ci), text("x", ci)); }},
      {"S <> 'x*'", [=](R r, bool ci) { return Not(prefix(Form(r.s, ci), text("x", ci))); }},
      {"S = ''", [](R r, bool) { return IsNull(r.s); }},
      {"'' <> S", [](R r, bool) { return Not(IsNull(r.s)); }},
      {"S in ('')", [](R r, bool) { return IsNull(r.s); }},
      {"S not in ('')", [](R r, bool) { return Not(IsNull(r.s)); }},
      {"S is null", [](R r, bool) { return IsNull(r.s); }},
      {"S > ''", [](R, bool) { return Tri::Unknown; }},
      {"S = T + ''", [](R, bool) { return Tri::Unknown; }},
      {"S in ('x', 'xy')",
       [=](R r, bool ci) {
         return In(Form(r.s, ci), {text("x", ci), text("xy", ci)}, false);
       }},
      {"S in ('x', '')", [=](R r, bool ci) { return In(Form(r.s, ci), {text("x", ci)}, true); }},
      {"S not in ('x', '')",
       [=](R r, bool ci) { return Not(In(Form(r.s, ci), {text("x", ci)}, true)); }},
      {"S in (T, 'x')",
       [=](R r, bool ci) {
         return In(Form(r.s, ci), {Form(r.t, ci), text("x", ci)}, false);
       }},
      {"S not in (T, 'x')",
       [=](R r, bool ci) {
         // With T null or empty and S = 'Xy', the test against T is Unknown and the one against
         // 'x' False, so the row is not kept.
         return Not(In(Form(r.s, ci), {Form(r.t, ci), text("x", ci)}, false));
       }},
      {"S like 'x%'", [=](R r, bool ci) { return prefix(Form(r.s, ci), text("x", ci)); }},
      {"S not like 'x%'", [=](R r, bool ci) { return Not(prefix(Form(r.s, ci), text("x", ci))); }},
      {"S like T",  // T holds no wildcard
       [](R r, bool ci) { return Compare(Form(r.s, ci), Form(r.t, ci), std::equal_to<>()); }},
      {"S like '%'", [](R r, bool) { return Read(r.s) ? Tri::True : Tri::Unknown; }},
      {"S like null", [](R, bool) { return Tri::Unknown; }},
      {"upper(S) = 'XY'",
       [=](R r, bool ci) {
         return Compare(Form(upper(r.s), ci), text("XY", ci), std::equal_to<>());
       }},
      {"S + T = 'xxy'",
       [=](R r, bool ci) {
         // Only S = 'x' with T = 'Xy' comes near: it gives 'xXy', which equals 'xxy' only when
         // case is ignored.
         return Compare(Form(joined(r.s, r.t), ci), text("xxy", ci), std::equal_to<>());
       }},
      {"substring(S, 2) = 'y'",
       [=](R r, bool ci) {
         return Compare(Form(tail(r.s), ci), text("y", ci), std::equal_to<>());
       }},
      {"substring(S, 2) = ''", [=](R r, bool) { return IsNull(tail(r.s)); }},
      {"trim(S, 'x') is null",
       [](R r, bool) {
         // True when S reads as null or consists of 'x' alone. The case option can be left aside:
         // 'Xy' keeps its 'y' whether or not the 'X' is removed.
         return Of(!Read(r.s) || r.s->find_first_not_of('x') == std::string::npos);
       }},
      // Booleans.
      {"F", [](R r, bool) { return r.f ? Of(*r.f) : Tri::Unknown; }},
      {"F = false", [](R r, bool) { return r.f ? Of(!*r.f) : Tri::Unknown; }},
      {"F <> null", [](R r, bool) { return Of(r.f.has_value()); }},
  };
}

// Each atom alone, negated once and twice, and joined with others in every way.
std::vector<Case> Cases() {
  const std::vector<Case> atoms = Atoms();
  std::vector<Case> cases;
  for (const Case& x : atoms) {
    cases.push_back(x);
    cases.push_back(
        {"not (" + x.expression + ")", [=](const Row& r, bool ci) { return Not(x.truth(r, ci)); }});
    // Two negations restore the value, Unknown included, so the atom's own truth serves unchanged.
    cases.push_back({"not not (" + x.expression + ")", x.truth});
  }
  const std::size_t n = atoms.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Pairs each atom with its next neighbour, the seventh after it and the one half the list
    // away, wrapping round at the end. Three forms alone and six for each of the three partners
    // make 21 cases per atom.
    for (const std::size_t step : {std::size_t{1}, std::size_t{7}, n / 2}) {
      const Case& x = atoms[i];
      const Case& y = atoms[(i + step) % n];
      // The parentheses keep each atom whole, so that the 'and', 'or' and 'not' around it cannot
      // regroup its parts.
      const std::string l = "(" + x.expression + ")", r = "(" + y.expression + ")";
      // Captures by value, which copies both atoms into the stored function. That is necessary,
      // since x and y refer to a local vector that is gone when the cases are used.
      const auto both = [=](auto join) {
        return [=](const Row& row, bool ci) { return join(x.truth(row, ci), y.truth(row, ci)); };
      };
      cases.push_back({l + " and " + r, both(And)});
      cases.push_back({l + " or " + r, both(Or)});
      // Negating the joined pair shows whether it was False or Unknown, which the plain form above
      // cannot, as both drop the row.
      cases.push_back(
          {"not (" + l + " and " + r + ")", both([](Tri a, Tri b) { return Not(And(a, b)); })});
      cases.push_back(
          {"not (" + l + " or " + r + ")", both([](Tri a, Tri b) { return Not(Or(a, b)); })});
      // The 'not' belongs to the left atom alone, so the negation is applied before the join.
      cases.push_back(
          {"not " + l + " and " + r, both([](Tri a, Tri b) { return And(Not(a), b); })});
      cases.push_back({l + " or not " + r, both([](Tri a, Tri b) { return Or(a, Not(b)); })});
    }
  }
  return cases;
}

// Every pair of A, B in {null, 1, 2} beside every pair of S, T in {null, '', 'x', 'Xy'}.
std::vector<Row> Rows() {
  const Number numbers[] = {std::nullopt, 1.0, 2.0};
  const Text texts[] = {std::nullopt, std::string(), std::string("x"), std::string("Xy")};
  const std::optional<bool> flags[] = {std::nullopt, true, false};
  std::vector<Row> rows;
  // The index is read as digits, 3 * 3 * 4 * 4 = 144 combinations. Index 40 gives A = 40 % 3 = 1,
  // the second number, B = 13 % 3 = 1, the same, S = 4 % 4 = 0, null, and T = 1, the empty text.
  // The flag is mixed from the same index, so it varies among the rows without being crossed with
  // every combination.
  for (int id = 0; id < 144; ++id)
    rows.push_back({id + 1, numbers[id % 3], numbers[id / 3 % 3], texts[id / 9 % 4],
                    texts[id / 36 % 4], flags[(id / 2 + id / 9) % 3]});
  return rows;
}

// The table of the rows, its text held as a heap when asked.
ColumnStore MakeTable(const std::vector<Row>& rows, bool heaps) {
  // The setters below address columns by number, so the fields have to be added in this order.
  ColumnStore store;
  store.AddField({"Id", TFieldType::ftInteger});
  store.AddField({"A", TFieldType::ftInteger});
  store.AddField({"B", TFieldType::ftFloat});
  store.AddField({"S", TFieldType::ftString, 4});
  store.AddField({"T", TFieldType::ftString, 4});
  store.AddField({"F", TFieldType::ftBoolean});
  for (const Row& r : rows) {
    const std::uint32_t row = store.AppendRow();
    store.SetInt(0, row, r.id);
    // Cells with no value are simply not set, and the expected results count on their being null.
    if (r.a) store.SetInt(1, row, static_cast<std::int32_t>(*r.a));
    if (r.b) store.SetFloat(2, row, *r.b);
    // An empty text is stored as a value, which is how the table comes to hold both null and empty
    // cells.
    if (r.s) store.SetString(3, row, *r.s);
    if (r.t) store.SetString(4, row, *r.t);
    if (r.f) store.SetInt(5, row, *r.f ? 1 : 0);
  }
  // Done once all rows are in, because the encoding is given the final row count. Columns 3 and 4
  // are S and T.
  if (heaps)
    for (int column : {3, 4}) EncodeAsHeap(store.Col(column), store.RowCount());
  return store;
}

using Ids = std::vector<std::string>;

// Keeps the rows whose condition is True, in table order; False and Unknown are dropped alike.
Ids Expected(const Case& c, const std::vector<Row>& rows, bool ci) {
  Ids ids;
  for (const Row& r : rows)
    if (c.truth(r, ci) == Tri::True) ids.push_back(std::to_string(r.id));
  return ids;
}

Ids IdsAt(const std::vector<std::uint32_t>& positions) {
  Ids ids;
  for (const std::uint32_t p : positions) ids.push_back(std::to_string(p + 1));
  return ids;
}

TEST(FilterNullLogicTest, RowEvaluationAndBlockScansKeepWhatIsTrue) {
  const std::vector<Row> rows = Rows();
  const std::vector<Case> cases = Cases();
  // The positions of the whole table, handed to the block scan as its input and walked one by one
  // for row evaluation.
  std::vector<std::uint32_t> all(rows.size());
  for (std::uint32_t p = 0; p < all.size(); ++p) all[p] = p;
  // Each case is parsed anew for both text layouts and both case settings, and the hand-written
  // truth must hold in all four.
  for (const bool heaps : {false, true}) {
    const ColumnStore store = MakeTable(rows, heaps);
    for (const TFilterOptions options : {TFilterOptions{0}, foCaseInsensitive}) {
      const bool ci = options == foCaseInsensitive;
      for (const Case& c : cases) {
        const Ids expected = Expected(c, rows, ci);
        const auto filter = FilterExpression::Parse(c.expression, store, options);
        // Fresh for each case, so no positions are carried over from the one before.
        std::vector<std::uint32_t> matched, selected;
        for (const std::uint32_t p : all)
          if (filter->Matches(p)) matched.push_back(p);
        filter->Select(all.data(), static_cast<std::uint32_t>(all.size()), selected);
        const std::string where =
            c.expression + (heaps ? " (heaps" : " (dictionaries") + (ci ? ", ignoring case)" : ")");
        // Order counts as well as content, since the lists are compared element by element. The
        // first mismatch ends the test, and the message names the expression, the layout and the
        // case setting.
        ASSERT_EQ(IdsAt(matched), expected) << where << ", row evaluation";
        ASSERT_EQ(IdsAt(selected), expected) << where << ", block scan";
      }
    }
  }
}

class FilterNullLogicDataSetTest : public DataSetTest {};

TEST_F(FilterNullLogicDataSetTest, TheFilteredViewAndTheFindsKeepWhatIsTrue) {
  const std::vector<Row> rows = Rows();
  // Uses the dictionary layout and respects case.
  OpenTable(MakeTable(rows, false));
  for (const Case& c : Cases()) {
    const Ids expected = Expected(c, rows, false);
    // Set while filtering is off, so the finds have to pick the matching rows out of the full
    // view.
    ds.SetFilter(c.expression);
    Ids found;
    for (bool more = ds.FindFirst(); more; more = ds.FindNext()) found.push_back(Current("Id"));
    ASSERT_EQ(found, expected) << c.expression << ", FindFirst and FindNext";
    // The same expression now limits the view itself, which must show exactly the rows the finds
    // visited.
    ds.SetFiltered(true);
    ASSERT_EQ(Column("Id"), expected) << c.expression << ", filtered view";
    // Switched off before the next case; otherwise its finds would run inside a filtered view.
    ds.SetFiltered(false);
  }
}

}  // namespace
