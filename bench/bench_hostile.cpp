// Costly filter expressions and index lists on the sample table: what a user could type into
// the edit boxes (up to their 32,767 characters) to make a window wait. Each is timed as the
// window runs it (Apply Filter Expression with filtering on, then the record count; or setting
// the index list), the median of --reps runs, and the slowest is named at the end. A chain of
// terms that the parser refuses as too complex is also timed with the most terms it accepts.
//   bench_hostile [--records N] [--reps N] [--only TEXT]
#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchTable.h"
#include "ClientDataSet.h"
#include "DBErrors.h"
#include "Timing.h"
#include "ViewSetup.h"
#include "WindowCalls.h"

namespace {

// JoinWithinLimit fills an expression up to this length. The texts of 32,000 repeated characters
// keep below it with 767 to spare for the rest of the expression.
constexpr std::size_t kEditBoxLimit = 32767;

std::string Repeat(const std::string& part, std::size_t times) {
  std::string text;
  text.reserve(part.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += part;
  return text;
}

// An expression of `terms` terms, and how to make it with fewer.
struct Chain {
  // Not explicit, so that a plain std::string can be passed where a Chain is expected. `terms`
  // stays 0 and `withTerms` empty, and main calls `withTerms` only when there are at least 2
  // terms.
  Chain(std::string text) : text(std::move(text)) {}  // a single expression: no terms to drop
  Chain(std::string text, int terms, std::function<std::string(int)> withTerms)
      : text(std::move(text)), terms(terms), withTerms(std::move(withTerms)) {}
  std::string text;
  // The number for which `withTerms` gives back `text` itself; the search for the most accepted
  // terms starts from it as the refused end.
  int terms = 0;
  std::function<std::string(int)> withTerms;
};

// Joins terms made by `term(i)` with `joiner` for as long as the whole stays within the limit.
Chain JoinWithinLimit(const std::string& head, const std::string& joiner,
                      const std::function<std::string(int)>& term, const std::string& tail = "") {
  // Captures by copy, because the function is stored in the Chain and called from main long after
  // the arguments here are gone.
  auto join = [=](int terms) {
    std::string text = head + term(0);
    for (int i = 1; i < terms; ++i) text += joiner + term(i);
    return text + tail;
  };
  // Starts with one term and counts the tail from the outset, so the closing text always fits. For
  // "State in (" with 4-character terms this is 10 + 4 + 1 = 15.
  std::size_t size = head.size() + term(0).size() + tail.size();
  int terms = 1;
  // Measures each next term, since terms may grow with their number, as "CustNo<>9" and
  // "CustNo<>10" do. `terms` is both the count so far and the index of the next term. From 15, at
  // 5 characters for each comma and term, 6,550 more fit: 6,551 terms in 32,765 characters.
  while (size + joiner.size() + term(terms).size() <= kEditBoxLimit)
    size += joiner.size() + term(terms++).size();
  return Chain{join(terms), terms, join};
}

// Two characters from letters and digits, cycling through 1,296 codes; 'CA' among them.
std::string Code(int i) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // The first character changes every 36 codes, the second with each one: 72 gives 72 / 36 = 2,
  // 'C', and 72 % 36 = 0, 'A'. Code 1,296 is "AA" again, so longer lists repeat their values.
  return {kChars[(i / 36) % 36], kChars[i % 36]};
}

// The code as a string literal, `suffix` inside the quotes.
std::string QuotedCode(int i, const char* suffix = "") {
  // QuotedCode(0) gives 'AA' and QuotedCode(0, "*") gives 'AA*', both with the quotes.
  std::string text = "'";
  text += Code(i);
  text += suffix;
  text += '\'';
  return text;
}

// One row of the report: what to run, under which filter options, and whether the text goes to the
// filter or to the index list.
struct Case {
  std::string name;
  Chain expression;  // a filter expression, or an index list
  TFilterOptions options = 0;
  bool indexList = false;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  auto filter = [&](std::string name, Chain chain, TFilterOptions options = 0) {
    cases.push_back({std::move(name), std::move(chain), options, false});
  };
  auto index = [&](std::string name, std::string text) {
    cases.push_back({std::move(name), Chain{std::move(text)}, 0, true});
  };
  // Shared by the long-literal cases below, which differ in what they do with the text.
  const std::string longText = Repeat("x", 32000);

  // The four named in the report that asked for this benchmark.
  filter("like, 32,000 %", "LastName like '" + Repeat("%", 32000) + "'");
  filter("in, 6,000 texts", JoinWithinLimit(
                                "State in (", ",", [](int i) { return QuotedCode(i); }, ")"));
  // The first term has 10 characters and each further one 14 with its " or ", so 1 + (32,767 - 10)
  // / 14 gives 2,340 terms.
  filter("or of 2,340 equalities",
         JoinWithinLimit("", " or ", [](int i) { return "State=" + QuotedCode(i); }));
  index("index Email", "Email");
  index("index Email; x42", Repeat("Email;", 42));

  // Sets and chains of conditions on one field.
  filter("in, 6,000 texts, case-insensitive",
         JoinWithinLimit(
             "State in (", ",", [](int i) { return QuotedCode(i); }, ")"),
         foCaseInsensitive);
  filter("or of equalities, case-insensitive",
         JoinWithinLimit("", " or ", [](int i) { return "City=" + QuotedCode(i); }),
         foCaseInsensitive);
  // Steps of 197 (0, 197, 394, ...) spread the numbers out instead of listing neighbours.
  filter("in, 5,000 numbers",
         JoinWithinLimit(
             "CustNo in (", ",", [](int i) { return std::to_string(i * 197); }, ")"));
  filter("in, prefixes",
         JoinWithinLimit(
             "LastName in (", ",", [](int i) { return QuotedCode(i, "*"); }, ")"),
         foCaseInsensitive);
  // A record whose CustNo is none of the numbers meets every term, so no term settles the chain
  // early for it.
  filter("and of inequalities",
         JoinWithinLimit("", " and ", [](int i) { return "CustNo<>" + std::to_string(i); }));
  // Gives Balance>0 and Balance>-1 and so on: each term follows from the one before, so a record
  // that meets the first meets them all.
  filter("and of ranges on one field",
         JoinWithinLimit("", " and ", [](int i) { return "Balance>" + std::to_string(-i); }));
  // Even terms test CustNo and odd ones Balance, so neighbouring terms never concern the same
  // field.
  filter("and of ranges on two fields", JoinWithinLimit("", " and ", [](int i) {
           return (i % 2 ? "Balance>" : "CustNo>") + std::to_string(-i);
         }));
  filter("and of or-pairs", JoinWithinLimit("", " and ", [](int i) {
           return "(State<>" + QuotedCode(i) + " or Balance<" + std::to_string(-i) + ")";
         }));
  filter("and of computed comparisons",
         JoinWithinLimit("", " and ", [](int i) { return "CustNo+1<>" + std::to_string(-i); }));

  // Nesting, to the parser's depth limit.
  filter("199 parentheses", Repeat("(", 199) + "State = 'CA'" + Repeat(")", 199));
  // Wraps one more comparison around the text at each level: 3 levels give ((State = 'CA' or
  // Balance > 10) and Balance > 20).
  const auto alternating = [](int levels) {
    std::string text = "State = 'CA'";
    for (int i = 1; i < levels; ++i)
      text = "(" + text + (i % 2 ? " or " : " and ") + "Balance > " + std::to_string(i * 10) + ")";
    return text;
  };
  filter("190 alternating and / or", Chain(alternating(190), 190, alternating));
  filter("198 nots", Repeat("not ", 198) + "Active");
  // Each pair adds two nested calls, so 99 pairs nest 198 deep; 2 pairs give
  // upper(lower(upper(lower(LastName)))) = 'SMITH'.
  const auto mapped = [](int pairs) {
    return Repeat("upper(lower(", pairs) + "LastName" + Repeat("))", pairs) + " = 'SMITH'";
  };
  filter("upper(lower(...)) x99", Chain(mapped(99), 99, mapped));
  const auto additions = [](int n) { return "CustNo" + Repeat(" + 1", n) + " > 500000"; };
  filter("190 additions", Chain(additions(190), 190, additions));
  const auto joins = [](int n) { return "City" + Repeat(" + City", n) + " = 'Boston'"; };
  filter("190 concatenations", Chain(joins(190), 190, joins));
  const auto trims = [](int n) { return Repeat("trim(", n) + "City" + Repeat(")", n) + " = 'x'"; };
  filter("trim(trim(...)) x190", Chain(trims(190), 190, trims));
  // Puts each call inside the next: n = 2 gives substring(substring(City, 1, 100), 1, 100).
  const auto years = [](int n) {
    return Repeat("substring(", n) + "City" + Repeat(", 1, 100)", n) + " like '%o%'";
  };
  filter("substring(substring(...)) x190", Chain(years(190), 190, years));

  // Patterns.
  filter("like, % and _ alternating", "LastName like '" + Repeat("%_", 16000) + "'");
  filter("like, _ x32,000", "LastName like '" + Repeat("_", 32000) + "'");
  filter("like, 32,000 literal characters", "LastName like '%" + longText + "%'");
  // The std::string is spelled out because a bare literal would need two conversions, to
  // std::string and then to Chain, and C++ applies only one of them by itself.
  filter("like '%A_B%'", std::string("LastName like '%A_B%'"));
  filter("like '%A_B%', case-insensitive", std::string("LastName like '%A_B%'"), foCaseInsensitive);
  filter("like, many terms with _",
         JoinWithinLimit("", " or ",
                         [](int i) {
                           // Splits the code around the "_": code 1, "AB", becomes '%A_B%'.
                           return "LastName like '%" + Code(i).substr(0, 1) + "_" +
                                  Code(i).substr(1) + "%'";
                         }),
         foCaseInsensitive);
  // FirstName is part of the pattern, so the pattern differs from record to record and is not a
  // constant of the expression.
  filter("like, pattern made per record", "LastName like FirstName + '" + Repeat("%", 32000) + "'");

  // Long literals.
  filter("equal to a 32,000-character text", "LastName = '" + longText + "'");
  filter("equal to a 32,000-character text, case-insensitive", "LastName = '" + longText + "'",
         foCaseInsensitive);
  filter("below a 32,000-character text, case-insensitive", "LastName < '" + longText + "'",
         foCaseInsensitive);
  filter("joined with a 32,000-character text", "LastName + '" + longText + "' = 'Smith'");
  // The start position comes from a field, so it changes with the record: a Credit Limit of 5,000
  // takes two characters from position 50.
  filter("substring of a 32,000-character text",
         "substring('" + longText + "', [Credit Limit] / 100, 2) = 'xx'");
  filter("upper of a joined 32,000-character text", "upper(City + '" + longText + "') = 'BOSTON'",
         foCaseInsensitive);
  return cases;
}

struct Outcome {
  double seconds = 0;
  std::string result;  // the record count, or what refused the expression
  bool tooComplex = false;
};

// Runs the text `reps` times from the same start: physical order, no range, no expression, the
// case's options. The text is passed apart from the case so that main can try shorter chains under
// the same options.
Outcome Run(TClientDataSet& dataSet, const Case& c, const std::string& text, int reps) {
  std::vector<double> times;
  Outcome outcome;
  // Stops at the first refusal as too complex, since the same text would be refused again.
  for (int rep = 0; rep < reps && !outcome.tooComplex; ++rep) {
    Plain(dataSet).SetFilter("");
    dataSet.SetFilterOptions(c.options);
    try {
      int records = 0;
      times.push_back(SecondsOf([&] {
        if (c.indexList)
          dataSet.SetIndexFieldNames(text);
        else
          records = window_calls::FilterOn(dataSet, text);
      }));
      outcome.result = c.indexList ? "indexed" : std::to_string(records) + " records";
    } catch (const Exception& error) {
      // The throw skipped the push_back above, so a 0 stands for the refused run; Median then has
      // a reading even when all runs fail, and a refusal never counts as slow.
      times.push_back(0);
      outcome.result = "refused: " + error.Message().substr(0, 70);
      // Looks in the whole message, not in the 70 characters kept for the table.
      outcome.tooComplex = error.Message().find("too complex") != std::string::npos;
    }
  }
  dataSet.SetFiltered(false);
  // The options would otherwise outlast the case, as Plain resets only the filter switch, the
  // range and the index.
  dataSet.SetFilterOptions(0);
  outcome.seconds = Median(times);
  return outcome;
}

void Print(const std::string& name, std::size_t chars, const Outcome& outcome) {
  std::printf("| %-52s | %6zu | %8.1f ms | %-40s |\n", name.c_str(), chars, outcome.seconds * 1000,
              outcome.result.c_str());
  // Shows each row as soon as it is measured, so a slow case can be told from one that has not
  // begun.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::uint32_t records = 1'000'000;
    int reps = 3;
    std::string only;
    // Arguments are read in pairs, a flag and its value.
    for (int i = 1; i + 1 < argc; i += 2) {
      const std::string flag = argv[i], value = argv[i + 1];
      if (flag == "--records")
        records = ParseRecordCount(value);
      else if (flag == "--reps")
        reps = std::max(1, std::stoi(value));
      else if (flag == "--only")
        only = value;
      else
        throw std::runtime_error("usage: bench_hostile [--records N] [--reps N] [--only TEXT]");
    }
    TClientDataSet dataSet;
    dataSet.SetFileName(EnsureSampleTable(BenchDataDir(), records));
    dataSet.Open();
    std::printf("%u records, median of %d\n\n", records, reps);
    std::printf("| %-52s | %6s | %10s | %-40s |\n", "Expression", "Chars", "Time", "Result");
    std::printf("|%s|%s|%s|%s|\n", std::string(54, '-').c_str(), std::string(8, '-').c_str(),
                std::string(12, '-').c_str(), std::string(42, '-').c_str());
    std::string slowest;
    // Below any possible time, so the first case is noted even when it was refused and counts 0
    // seconds.
    double slowestSeconds = -1;
    auto note = [&](const std::string& name, const Outcome& outcome) {
      if (outcome.seconds > slowestSeconds) {
        slowestSeconds = outcome.seconds;
        slowest = name;
      }
    };
    for (const Case& c : Cases()) {
      // A case-sensitive search within the name: "like" picks all cases with "like" in their name,
      // and no --only runs every case.
      if (!only.empty() && c.name.find(only) == std::string::npos) continue;
      const Outcome outcome = Run(dataSet, c, c.expression.text, reps);
      Print(c.name, c.expression.text.size(), outcome);
      note(c.name, outcome);
      // Only a chain refused as too complex is worth shortening, and a single expression has no
      // `withTerms` to call.
      if (!outcome.tooComplex || c.expression.terms < 2) continue;
      // The most terms accepted: at least `accepted`, fewer than `refused`.
      int accepted = 0, refused = c.expression.terms;
      while (refused - accepted > 1) {
        const int terms = accepted + (refused - accepted) / 2;
        (Run(dataSet, c, c.expression.withTerms(terms), 1).tooComplex ? refused : accepted) = terms;
      }
      // Not even one term was accepted, so there is nothing shorter to time.
      if (accepted == 0) continue;
      const std::string fewer = c.expression.withTerms(accepted);
      const std::string name = "  the same, " + std::to_string(accepted) + " terms";
      // The search above ran each length once, for the verdict alone; the length it settled on is
      // now timed with the full number of runs.
      const Outcome most = Run(dataSet, c, fewer, reps);
      Print(name, fewer.size(), most);
      // Noted under the full case name, because "the same" would say nothing in the closing line.
      note(c.name + ", " + std::to_string(accepted) + " terms", most);
    }
    std::printf("\nSlowest: %s, %.1f ms\n", slowest.c_str(), slowestSeconds * 1000);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_hostile: %s\n", error.what());
    return 1;
  }
  return 0;
}
