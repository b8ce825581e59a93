#pragma once
// The tables of MakeStore and of the filter tests' fixtures hold their text as the store chooses
// it (small tables: dictionaries), or with TEST_TEXT_ENCODING=heap every text column as a heap.
// The suites built on them run both ways, so that each search, index, filter and edit is seen on
// both kinds of text.
#include <cstdlib>
#include <string_view>

#include "store/ColumnStore.h"
#include "store/TextEncodings.h"

inline bool TextsAsHeapUnderTest() {
  const char* wanted = std::getenv("TEST_TEXT_ENCODING");
  return wanted != nullptr && std::string_view(wanted) == "heap";
}

inline void ApplyTextEncodingUnderTest(ColumnStore& store) {
  if (!TextsAsHeapUnderTest()) return;
  for (int column = 0; column < store.FieldCount(); ++column)
    if (store.Field(column).type == TFieldType::ftString)
      EncodeAsHeap(store.Col(column), store.RowCount());
}
