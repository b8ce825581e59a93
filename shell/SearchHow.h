#pragma once
// How the engine went about an operation, in words for the Timings window: "binary search in the
// index on LastName, 20 steps over 1,000,000 records", "scan of 1,000,000 records comparing 1
// field", "filter over 1,000,000 records in 977 blocks, 119,271 kept".
#include <QString>
#include <QStringList>
#include <cstdint>

#include "DBTypes.h"
#include "TimingsLog.h"

// The dataset's note of its last search. `indexFieldNames` is the index in force, whose leading
// fields a binary search compared.
QString HowText(const TSearchCounters& counters, const QString& indexFieldNames);
// A scan the window makes itself, record by record through the cursor.
QString CursorScanHowText(std::uint64_t records);
// The kind of work a search note describes, as the chart colours it.
TTimedMethod MethodOf(const TSearchCounters& counters);
// How an index change ordered the records: "counting sort of 2,974 codes of LastName over
// 1,000,000 records". `fieldNames` are the table's fields in order.
QString IndexBuildHowText(const TIndexBuildNote& note, const QStringList& fieldNames);
// What an operation that searched nothing did.
QString NothingSearchedText();
// 1000000 as "1,000,000", whatever the desktop's locale, so that a saved list reads the same.
QString GroupedNumber(std::uint64_t number);
