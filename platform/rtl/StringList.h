#pragma once
// TStringList: an ordered list of strings with the runtime's delimited-text splitting.
#include <string>
#include <string_view>
#include <vector>

class TStringList {
 public:
  char Delimiter = ',';
  char QuoteChar = '"';
  // Strict: only the delimiter separates. Non-strict: characters 1..32 separate as well.
  bool StrictDelimiter = false;

  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& operator[](int index) const { return items_.at(static_cast<size_t>(index)); }
  void Add(std::string item) { items_.push_back(std::move(item)); }
  void Clear() { items_.clear(); }
  const std::vector<std::string>& Items() const { return items_; }

  // Replaces the list with the items of `text`, which a character 0 ends:
  //  1. skip leading characters 1..32 (non-strict);
  //  2. read an item: a quoted item up to its closing quote, a doubled quote standing for one
  //     (an unclosed quote takes the rest of the text); else up to the next delimiter or, in
  //     non-strict mode, the next character 0..32;
  //  3. add it; skip characters 1..32 (non-strict);
  //  4. at a delimiter: if it is the last character, add a final empty item; step over it and
  //     any following characters 1..32 (non-strict);
  //  5. repeat from 2 while characters remain.
  void SetDelimitedText(std::string_view text);

 private:
  std::vector<std::string> items_;
};
