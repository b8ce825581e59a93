/*
 * Turns the counters left by a search or an index build into one line of English, and maps each
 * search to a method for the timings. HowText picks the wording by the kind of search and hands
 * ranges, filters and code lookups to helpers, while IndexBuildHowText joins one phrase per sort
 * step. The functions keep no state, so the same counters and names give the same text.
 */
#include "SearchHow.h"

#include <QLocale>
#include <QStringList>

namespace {

// Takes the singular for exactly 1, so 0 gives "0 records" and 1 gives "1 record".
QString Counted(std::uint64_t count, const char* one, const char* many) {
  return GroupedNumber(count) + u' ' + QString::fromLatin1(count == 1 ? one : many);
}

// The first `count` names of the index list.
QString LeadingFields(const QString& indexFieldNames, int count) {
  // A count past the end takes the names there are: with "A;B;C", 2 gives "A;B" and 5 gives
  // "A;B;C".
  return indexFieldNames.split(u';').mid(0, count).join(u';');
}

QString RangeText(const TSearchCounters& c, const QString& indexFieldNames) {
  const QString records = Counted(c.slice, "record", "records");
  // With no search counted, a range marked byCode goes on to the wording for no bound below.
  if (c.byCode && c.binarySearches > 0)
    return QStringLiteral("range: %1 placed by %2's code%3, ")
               .arg(c.binarySearches == 1 ? QStringLiteral("one bound")
                                          : QStringLiteral("both bounds"),
                    LeadingFields(indexFieldNames, 1),
                    c.keyFields > 1 ? QStringLiteral(" and a binary search in its run")
                                    : QString()) +
           records;
  switch (c.binarySearches) {
    case 0:
      return QStringLiteral("range with no bound: ") + records;
    case 1:
      return QStringLiteral("range: one binary search, %1, ")
                 .arg(Counted(c.steps, "step", "steps")) +
             records;
    // Every count but 0 and 1 is worded as two searches, and the single steps figure is given as
    // that of each search.
    default:
      return QStringLiteral("range: two binary searches, %1 each, ")
                 .arg(Counted(c.steps, "step", "steps")) +
             records;
  }
}

// A key search whose first field's value was found by its code: the run of that value's records
// came from the index's table of runs, and the other key fields, if any, were searched inside it.
QString CodeSearchText(const TSearchCounters& c, const QString& indexFieldNames) {
  const QStringList fields = indexFieldNames.split(u';');
  const QString found =
      QStringLiteral(
          "%1's code looked up in its dictionary, its records in the index's table of runs")
          .arg(fields.value(0));
  if (c.binarySearches == 0) return found;
  // The first field was settled by its code, so the names start at the second: keyFields 3 on
  // "A;B;C;D" gives "B;C".
  return found + QStringLiteral(", then binary search on %1, %2 over %3")
                     .arg(fields.mid(1, c.keyFields - 1).join(u';'),
                          Counted(c.steps, "step", "steps"),
                          Counted(c.searched, "record", "records"));
}

QString FilterText(const TSearchCounters& c) {
  return QStringLiteral("filter over %1 in %2, %3 kept")
      .arg(Counted(c.scanned, "record", "records"), Counted(c.blocks, "block", "blocks"),
           GroupedNumber(c.kept));
}

QString SortStepText(const TIndexSortStep& step, const QStringList& fieldNames) {
  QStringList names;
  // value() gives an empty name for a number outside the list, where indexing would be out of
  // bounds.
  for (const int field : step.fields) names << fieldNames.value(field);
  const QString fields = names.join(u';');
  const QString keys = QStringLiteral("%1-bit keys of %2").arg(step.keyBits).arg(fields);
  switch (step.kind) {
    case TIndexSortKind::isCounting:
      // A distinct count above 0 is worded as a number of codes; otherwise the width of the keys
      // is told instead.
      if (step.distinct > 0)
        return QStringLiteral("counting sort of %1 of %2")
            .arg(Counted(step.distinct, "code", "codes"), fields);
      return QStringLiteral("counting sort of ") + keys;
    case TIndexSortKind::isRadix:
      return QStringLiteral("radix sort of %1 in %2")
          .arg(keys, Counted(static_cast<std::uint64_t>(step.passes), "pass", "passes"));
    case TIndexSortKind::isRadixInPlace:
      return QStringLiteral("in-place radix sort of ") + keys;
    case TIndexSortKind::isTextPrefix:
      return QStringLiteral("radix sort of the texts of %1 by their first 16 bytes").arg(fields);
    case TIndexSortKind::isComparison:
      return QStringLiteral("comparison sort of ") + fields;
  }
  return {};
}

}  // namespace

TTimedMethod MethodOf(const TSearchCounters& c) {
  switch (c.kind) {
    case TSearchKind::skKeySearch:
      return TTimedMethod::tmKeySearch;
    case TSearchKind::skRecordScan:
      return TTimedMethod::tmLocate;
    case TSearchKind::skView:
      // Tested before the range, so a view with both counts as a filter, though HowText still
      // describes both.
      if (c.filtered) return TTimedMethod::tmFilter;
      return c.ranged ? TTimedMethod::tmRange : TTimedMethod::tmOther;
    case TSearchKind::skFindScan:
    case TSearchKind::skFindInList:
      return TTimedMethod::tmFilter;
    case TSearchKind::skNone:
    case TSearchKind::skStored:
      break;
  }
  return TTimedMethod::tmOther;
}

QString IndexBuildHowText(const TIndexBuildNote& note, const QStringList& fieldNames) {
  const QString records = Counted(note.records, "record", "records");
  if (note.steps.empty()) return QStringLiteral("no index: the table's own order of ") + records;
  QStringList steps;
  // Remembers whether the previous step ran inside runs, so the prefix is written once per
  // stretch: steps outside, inside, inside read "X, then in each run of one A: Y, then Z over 5
  // records".
  bool inRuns = false;
  for (const TIndexSortStep& step : note.steps) {
    QString text = SortStepText(step, fieldNames);
    if (step.inRuns && !inRuns)  // the runs of the first step's field
      text = QStringLiteral("in each run of one %1: ")
                 .arg(fieldNames.value(note.steps.front().fields.front())) +
             text;
    inRuns = step.inRuns;
    steps << text;
  }
  return steps.join(QStringLiteral(", then ")) + QStringLiteral(" over ") + records;
}

QString GroupedNumber(std::uint64_t number) {
  return QLocale(QLocale::English, QLocale::UnitedStates).toString(static_cast<qulonglong>(number));
}

QString NothingSearchedText() { return QStringLiteral("nothing searched"); }

QString CursorScanHowText(std::uint64_t records) {
  return QStringLiteral("scan of %1 through the cursor").arg(Counted(records, "record", "records"));
}

// Some counters are read differently by kind: kept is a number of records for a filtered view, a
// yes or no for skFindScan, and the length of the list for skFindInList.
QString HowText(const TSearchCounters& c, const QString& indexFieldNames) {
  switch (c.kind) {
    case TSearchKind::skNone:
      return NothingSearchedText();
    case TSearchKind::skStored:
      return QStringLiteral("stored for when filtering is switched on; nothing filtered");
    case TSearchKind::skKeySearch:
      if (c.byCode) return CodeSearchText(c, indexFieldNames);
      return QStringLiteral("binary search in the index on %1, %2 over %3")
          .arg(LeadingFields(indexFieldNames, c.keyFields), Counted(c.steps, "step", "steps"),
               Counted(c.searched, "record", "records"));
    case TSearchKind::skRecordScan:
      return QStringLiteral("scan of %1 comparing %2")
          .arg(Counted(c.scanned, "record", "records"), Counted(c.keyFields, "field", "fields"));
    case TSearchKind::skView: {
      // The range comes first and "; " joins it to the filter, as in "range with no bound: 50
      // records; filter over 50 records in 1 block, 7 kept".
      QStringList parts;
      if (c.ranged) parts << RangeText(c, indexFieldNames);
      if (c.filtered) parts << FilterText(c);
      if (parts.isEmpty())
        return QStringLiteral("no range or filter: all %1, nothing searched")
            .arg(Counted(c.slice, "record", "records"));
      return parts.join(QStringLiteral("; "));
    }
    case TSearchKind::skFindScan:
      return QStringLiteral("filter over %1 in %2 from the cursor, %3")
          .arg(Counted(c.scanned, "record", "records"), Counted(c.blocks, "block", "blocks"),
               c.kept > 0 ? QStringLiteral("match found") : QStringLiteral("no match"));
    case TSearchKind::skFindInList:
      return QStringLiteral("one step in the filtered view's list of %1")
          .arg(Counted(c.kept, "match", "matches"));
  }
  // Reached only by a kind with no case above, since each case returns.
  return NothingSearchedText();
}
