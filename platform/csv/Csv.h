#pragma once
// CSV as RFC 4180 describes it, read and written a buffer at a time.
//
// Reading: fields are separated by the delimiter and records by CRLF, LF or a lone CR. A field in
// double quotes may hold delimiters and line breaks, and "" stands for one quote inside it; a
// quote inside an unquoted field is an ordinary character. A UTF-8 byte order mark at the start
// is skipped, and every field must be UTF-8. A line with nothing on it is a record of one empty
// field. Line numbers count line breaks, those inside quoted fields included, as an editor does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Exception.h"

// Malformed input; the message names the line and, where there is one, the column.
class CsvError : public Exception {
 public:
  using Exception::Exception;
};

struct CsvField {
  std::string text;
  bool quoted = false;     // an empty quoted field is empty text, an empty unquoted one a blank
  std::uint64_t line = 0;  // the line the field starts on
};

class CsvReader {
 public:
  // One field longer than this is refused: beyond it a missing closing quote is far more likely
  // than a real value, and memory stays bounded whatever the input.
  static constexpr std::size_t kMaxFieldBytes = std::size_t{64} << 20;

  // REQUIRES: the delimiter is not a quote, CR or LF.
  explicit CsvReader(std::istream& input, char delimiter = ',');

  // Reads the next record. False at the end of the input. Throws CsvError for malformed input
  // and for a read error.
  bool Next();
  // The record's fields, up to the field limit.
  std::span<const CsvField> Fields() const { return {fields_.data(), std::min(count_, limit_)}; }
  // All of the record's fields, those past the limit included.
  std::size_t FieldCount() const { return count_; }
  // Fields past the limit are still read and counted, but their text is not kept, so that a
  // record with far too many fields costs no memory.
  void SetFieldLimit(std::size_t limit) { limit_ = limit; }
  // The line the record read last starts on, from 1.
  std::uint64_t Line() const { return recordLine_; }
  std::uint64_t BytesRead() const { return consumed_ + pos_; }

 private:
  static constexpr int kEnd = -1;

  int Peek();
  int Get();
  bool Fill();
  CsvField& NewField();
  int ReadUnquoted(CsvField& field);
  int ReadQuoted(CsvField& field);
  // Takes the CR LF pair after a CR, and counts a line break.
  void AfterTerminator(int c);
  void Append(CsvField& field, const char* begin, const char* end);
  void CheckUtf8(const CsvField& field) const;
  std::string Where(std::uint64_t line) const;

  std::istream& input_;
  const char delimiter_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0, end_ = 0;
  std::uint64_t consumed_ = 0;  // bytes of the buffers before the current one
  std::uint64_t line_ = 1, recordLine_ = 0;
  std::vector<CsvField> fields_;
  CsvField overflow_;  // where the fields past the limit are read
  std::size_t count_ = 0, limit_ = static_cast<std::size_t>(-1);
};

// Writes records to a sink, a buffer at a time. Records end in LF, as Unix tools expect; readers
// of CSV take LF and CRLF alike.
class CsvWriter {
 public:
  using Sink = std::function<void(std::string_view)>;

  explicit CsvWriter(Sink sink, char delimiter = ',')
      : sink_(std::move(sink)), delimiter_(delimiter) {}

  // An empty unquoted field.
  void Blank();
  // A value, in quotes only where it must be: when it is empty (so that it is not a blank), holds
  // the delimiter, a quote, CR or LF, or starts with U+FEFF (so that it is not taken for a byte
  // order mark at the start of the file).
  void Text(std::string_view text);
  void EndRecord();
  // Hands what is buffered to the sink. Call once after the last record.
  void Flush();

 private:
  void StartField();

  Sink sink_;
  const char delimiter_;
  std::string buffer_;
  bool atRecordStart_ = true;
};
